/*
 * Simulates a HID board whose input reports are released by a clock the caller advances. The board
 * and every connection share one State behind its mutex. Write turns "$D", "$F" and "$T" into
 * queued answers or stream changes, and ReadTimeout waits on the condition variable for an answer,
 * a due report or closing. AdvanceTo moves the clock and wakes waiting readers. The destructor
 * marks the state closed so blocked reads return -1, and only one report's records are held at a
 * time.
 */
#include "paced_hid_board.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "simulation/record_encoding.h"
#include "simulation/record_source.h"

namespace tavrix {

// Held by shared_ptr in the board and each Connection, so a connection that outlives the board
// still finds the state, marked closed.
struct PacedHidBoard::State {
    mutable std::mutex mutex;
    std::condition_variable changed;

    const sim::MotionProfile* profile = nullptr;
    int boardType = 1;
    double clock = 0;
    bool closed = false;

    std::deque<sim::HidReportData> answers;
    bool streaming = false;
    bool finished = false;
    double streamStart = 0;
    std::optional<sim::RecordSource> source;
    std::vector<sim::BoardRecord> next;  // the records of the next report, when streaming
    std::uint64_t recordsSent = 0;

    // Takes the next report's records from the source; none left ends the stream.
    void PrepareNext() {
        next.clear();
        // Stops short when the source runs dry, so the last report can carry fewer records than a
        // full one.
        while (next.size() < sim::kHidRecordsPerReport) {
            const auto record = source->Next();
            if (!record)
                break;
            next.push_back(*record);
        }
        // Empty only when the source gave no record at all; the stream then ends as finished
        // rather than merely stopped.
        if (next.empty()) {
            streaming = false;
            finished = true;
        }
    }
    // Record times are relative to streamStart. Example: streaming began at clock 2.0 and the last
    // record is at 0.5 s, so the report is due once the clock reaches 2.5.
    bool ReportDue() const {
        return streaming && !next.empty() && streamStart + next.back().time <= clock;
    }
};

class PacedHidBoard::Connection final : public HidConnection {
  public:
    explicit Connection(std::shared_ptr<State> state) : state_(std::move(state)) {}

    int ReadTimeout(std::span<std::uint8_t> data, int timeoutMs) override {
        std::unique_lock lock(state_->mutex);
        State& s = *state_;
        // The predicate is rechecked on every wake; a timeout with nothing ready falls through and
        // returns 0.
        s.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return s.closed || !s.answers.empty() || s.ReportDue(); });
        if (s.closed)
            return -1;
        sim::HidReportData report;
        // Queued answers go out before any due stream report.
        if (!s.answers.empty()) {
            report = s.answers.front();
            s.answers.pop_front();
        } else if (s.ReportDue()) {
            report = sim::EncodeHidReport(s.next);
            s.recordsSent += s.next.size();
            // Fetches the following report now, so the next ReportDue check has records to time.
            s.PrepareNext();
        } else {
            return 0;
        }
        // Copies at most the caller's buffer size and returns that count.
        const auto count = std::min(data.size(), report.size());
        std::copy_n(report.begin(), count, data.begin());
        lock.unlock();
        s.changed.notify_all();
        return static_cast<int>(count);
    }

    int Write(std::span<const std::uint8_t> report) override {
        std::lock_guard lock(state_->mutex);
        State& s = *state_;
        if (s.closed)
            return -1;
        // Only the byte at index 2 picks the command; any other write is accepted and reported as
        // fully written.
        if (report.size() >= 3 && report[1] == '$') {
            switch (report[2]) {
                case 'D': {
                    sim::HidReportData answer{};
                    answer[1] = static_cast<std::uint8_t>(s.boardType);  // buffer index 2
                    s.answers.push_back(answer);
                    break;
                }
                case 'F':
                    s.streaming = true;
                    s.finished = false;
                    // Anchors the stream to the clock at the moment "$F" arrives.
                    s.streamStart = s.clock;
                    // Rebuilds the source, so each "$F" restarts the profile from its beginning.
                    s.source.emplace(*s.profile, s.boardType, sim::RecordLink::Hid,
                                     sim::IdleMode::Silent);
                    s.PrepareNext();
                    break;
                case 'T':
                    // Leaves next and finished as they are; ReportDue is false until a new "$F".
                    s.streaming = false;
                    break;
                default:
                    break;
            }
        }
        s.changed.notify_all();
        return static_cast<int>(report.size());
    }

  private:
    std::shared_ptr<State> state_;
};

PacedHidBoard::PacedHidBoard(int boardType, const sim::MotionProfile& profile)
    : state_(std::make_shared<State>()) {
    state_->profile = &profile;
    state_->boardType = boardType;
}

PacedHidBoard::~PacedHidBoard() {
    std::lock_guard lock(state_->mutex);
    state_->closed = true;
    state_->changed.notify_all();
}

void PacedHidBoard::AdvanceTo(double seconds) {
    {
        std::lock_guard lock(state_->mutex);
        // Keeps the clock from moving backwards when given an earlier time.
        state_->clock = std::max(state_->clock, seconds);
    }
    state_->changed.notify_all();
}

double PacedHidBoard::Now() const {
    std::lock_guard lock(state_->mutex);
    return state_->clock;
}

bool PacedHidBoard::Drained() const {
    std::lock_guard lock(state_->mutex);
    return !state_->ReportDue() && state_->answers.empty();
}

bool PacedHidBoard::Finished() const {
    std::lock_guard lock(state_->mutex);
    return state_->finished;
}

bool PacedHidBoard::Streaming() const {
    std::lock_guard lock(state_->mutex);
    return state_->streaming;
}

std::uint64_t PacedHidBoard::RecordsSent() const {
    std::lock_guard lock(state_->mutex);
    return state_->recordsSent;
}

std::vector<HidDeviceInfo> PacedHidBoard::Enumerate() {
    // Always lists the same single device.
    return {{QStringLiteral("/dev/hidraw-paced-board"), kBoardVendorId, kBoardProductId}};
}

std::unique_ptr<HidConnection> PacedHidBoard::Open(std::uint16_t vendorId, std::uint16_t productId,
                                                   HidOpenFailure* failure) {
    // Every matching open shares this board's state, so all connections read from one stream.
    if (vendorId == kBoardVendorId && productId == kBoardProductId)
        return std::make_unique<Connection>(state_);
    if (failure != nullptr)
        *failure = {HidOpenError::NotFound, {}, QStringLiteral("no such device")};
    return nullptr;
}

}  // namespace tavrix
