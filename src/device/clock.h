#pragma once

// The monotonic clock the waits measure their deadlines with; injectable so a link under
// test can run on another clock.

#include <QElapsedTimer>
#include <chrono>

namespace tavrix {

class Clock {
  public:
    virtual ~Clock() = default;
    virtual std::chrono::nanoseconds Now() const = 0;
};

// Never wraps and never jumps with the wall clock.
class MonotonicClock final : public Clock {
  public:
    MonotonicClock() { timer_.start(); }
    std::chrono::nanoseconds Now() const override {
        return std::chrono::nanoseconds(timer_.nsecsElapsed());
    }

  private:
    QElapsedTimer timer_;
};

}  // namespace tavrix
