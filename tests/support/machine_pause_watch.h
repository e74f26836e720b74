#pragma once

// The machine's own pauses: a thread that sleeps a period at a time keeps the longest interval
// between its wake-ups. A busy machine holds any thread up now and then; what is measured beside
// it (a timer on an event loop while a file is written) is to add nothing to that.

#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace tavrix::test {

class MachinePauseWatch {
  public:
    explicit MachinePauseWatch(std::chrono::milliseconds period = std::chrono::milliseconds(20))
        : thread_([this, period] {
              QElapsedTimer watch;
              watch.start();
              qint64 before = 0;
              while (watching_) {
                  std::this_thread::sleep_for(period);
                  const qint64 now = watch.elapsed();
                  longest_ = std::max(longest_.load(), now - before);
                  before = now;
              }
          }) {}
    ~MachinePauseWatch() { Stop(); }
    MachinePauseWatch(const MachinePauseWatch&) = delete;
    MachinePauseWatch& operator=(const MachinePauseWatch&) = delete;

    // Ends the watch; the longest interval seen, ms.
    qint64 Stop() {
        watching_ = false;
        if (thread_.joinable())
            thread_.join();
        return longest_;
    }

  private:
    std::atomic<bool> watching_ = true;
    std::atomic<qint64> longest_ = 0;
    std::thread thread_;
};

}  // namespace tavrix::test
