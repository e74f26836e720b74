/*
 * Plays a HID board in memory for tests: Enumerate and Open play the device list and opening, and
 * each opened Connection reads and writes through one State shared with the FakeHidBoard the test
 * controls. Every field sits behind one mutex, and the condition variable wakes readers when
 * reports are queued, a command is written, the clock moves, a hold is released or connections
 * break. Writing "$F" starts a RecordSource over the profile, and ReadTimeout returns any queued
 * reports first, then the next stream report once it is due. A generation number, raised by Unplug
 * and BreakConnections, makes every Connection opened before it fail.
 */
#include "support/fake_hid_board.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>

#include <optional>

namespace tavrix::test {

struct FakeHidBoard::State {
    // Mutable so the const query methods can lock it.
    mutable std::mutex mutex;
    std::condition_variable arrived;

    int boardType = 1;
    sim::MotionProfile profile;
    sim::IdleMode idle = sim::IdleMode::Records;
    bool plugged = false;
    int generation = 0;  // raised by every unplug
    bool denied = false;
    bool writesFail = false;
    // Zero means no command fails; otherwise a write of "$" and this letter returns -1 and is not
    // recorded.
    char failingCommand = 0;
    bool answersType = true;
    // A non-empty reason makes Open of the plugged board fail as Other with this text.
    QString openFailure;
    std::vector<HidDeviceInfo> others;

    // Reports read ahead of any stream report: "$D" answers and those from SendReport.
    std::deque<sim::HidReportData> pending;
    bool streaming = false;
    // Set only when the source runs out, while streaming is also cleared by "$T" and Unplug.
    bool finished = false;
    std::optional<sim::RecordSource> source;
    std::vector<sim::BoardRecord> next;  // the records of the next report, while streaming
    std::size_t streamed = 0;            // reports of the stream since "$F"
    std::uint64_t recordsSent = 0;
    // Stream reports stop being due once this many were sent since "$F"; the maximum means no
    // hold.
    std::size_t holdAt = std::numeric_limits<std::size_t>::max();
    // When false a report is due as soon as it is ready; when true only once the clock reaches its
    // last record's time.
    bool paced = false;
    double clock = 0;        // s, the board's own when paced
    double streamStart = 0;  // the clock at "$F"

    std::vector<QByteArray> written;
    int opens = 0;
    int enumerations = 0;
    std::optional<std::size_t> profileReports;  // counted once, when first asked

    State(int type, const sim::MotionProfile& motion, sim::IdleMode idleMode)
        : boardType(type), profile(motion), idle(idleMode) {}

    // The next record of the stream; with idle records the profile's end ends it.
    std::optional<sim::BoardRecord> NextRecord(sim::RecordSource& from) const {
        auto record = from.Next();
        // With IdleMode::Records the source goes on sending idle records after the profile, so the
        // first record past Duration ends the stream here; in Silent mode the source's own end
        // does.
        if (record && idle == sim::IdleMode::Records && record->time > profile.Duration())
            return std::nullopt;
        return record;
    }
    void StartStream() {
        streaming = true;
        finished = false;
        streamed = 0;
        // Stream times count from the clock at "$F", so a restarted stream is paced from its own
        // start.
        streamStart = clock;
        // emplace replaces any earlier source, so each "$F" plays the profile from its beginning.
        source.emplace(profile, boardType, sim::RecordLink::Hid, idle);
        PrepareNext();
    }
    // Takes the next report's records from the source; none left ends the stream.
    void PrepareNext() {
        next.clear();
        // The last report of a stream may hold fewer records than kHidRecordsPerReport.
        while (next.size() < sim::kHidRecordsPerReport) {
            const auto record = NextRecord(*source);
            if (!record)
                break;
            next.push_back(*record);
        }
        if (next.empty()) {
            streaming = false;
            finished = true;
        }
    }
    bool ReportDue() const {
        // For example a report whose last record is at 0.25 s, after a "$F" at clock 1.0, is due
        // from clock 1.25 when paced.
        return streaming && !next.empty() && streamed < holdAt &&
               (!paced || streamStart + next.back().time <= clock);
    }
    sim::HidReportData TakeReport() {
        const sim::HidReportData report = sim::EncodeHidReport(next);
        // recordsSent counts records over the board's life; streamed counts reports since "$F" and
        // is what holdAt is compared with.
        recordsSent += next.size();
        ++streamed;
        // Preparing the next report at once keeps ReportDue, Drained and Finished current for
        // waiting readers.
        PrepareNext();
        return report;
    }
};

class FakeHidBoard::Connection final : public HidConnection {
  public:
    Connection(std::shared_ptr<State> state, int generation)
        : state_(std::move(state)), generation_(generation) {}

    int ReadTimeout(std::span<std::uint8_t> data, int timeoutMs) override {
        std::unique_lock lock(state_->mutex);
        State& s = *state_;
        const auto ready = [&] {
            // An unplug or broken connection also wakes the reader, so it gives up at once instead
            // of waiting out its timeout.
            return s.generation != generation_ || !s.pending.empty() || s.ReportDue();
        };
        s.arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
        // A connection from an earlier generation reads -1 from then on, like a device gone away.
        if (s.generation != generation_)
            return -1;
        sim::HidReportData report;
        if (!s.pending.empty()) {
            report = s.pending.front();
            s.pending.pop_front();
        } else if (s.ReportDue()) {
            report = s.TakeReport();
        } else {
            // Zero bytes means the timeout passed with nothing to read.
            return 0;
        }
        // A caller buffer shorter than the report gets only its first bytes; the rest is dropped.
        const auto count = std::min(data.size(), report.size());
        std::copy_n(report.begin(), count, data.begin());
        lock.unlock();
        s.arrived.notify_all();  // a paced caller waits for the reports due to be read
        return static_cast<int>(count);
    }

    int Write(std::span<const std::uint8_t> report) override {
        std::lock_guard lock(state_->mutex);
        State& s = *state_;
        // Writes on an old connection or while writesFail is set return -1 and are not recorded.
        if (s.generation != generation_ || s.writesFail)
            return -1;
        if (s.failingCommand != 0 && report.size() >= 3 && report[1] == '$' &&
            report[2] == static_cast<std::uint8_t>(s.failingCommand))
            return -1;
        // Every accepted write is kept whole, report ID included, for Written.
        s.written.emplace_back(reinterpret_cast<const char*>(report.data()),
                               static_cast<qsizetype>(report.size()));
        // The command follows the report ID; only two-character commands mean something.
        if (report.size() >= 3 && report[1] == '$') {
            switch (report[2]) {
                case 'D': {
                    if (!s.answersType)
                        break;
                    sim::HidReportData answer{};
                    answer[1] = static_cast<std::uint8_t>(s.boardType);  // buffer index 2
                    // Queued in pending so the next read returns it ahead of any stream report.
                    s.pending.push_back(answer);
                    break;
                }
                case 'F':
                    s.StartStream();
                    break;
                case 'T':
                    // Stops the stream without clearing the source or setting finished.
                    s.streaming = false;
                    break;
                default:
                    break;
            }
        }
        s.arrived.notify_all();
        return static_cast<int>(report.size());
    }

  private:
    std::shared_ptr<State> state_;
    int generation_;
};

FakeHidBoard::FakeHidBoard(int boardType, const sim::MotionProfile& profile, sim::IdleMode idle)
    : state_(std::make_shared<State>(boardType, profile, idle)) {}

FakeHidBoard::~FakeHidBoard() {
    // Readers still waiting give up at once.
    Unplug();
}

// Plug only lists the board again; a fresh Open is needed, since earlier connections belong to an
// older generation.
void FakeHidBoard::Plug() {
    std::lock_guard lock(state_->mutex);
    state_->plugged = true;
}

// Clears queued reports and raises the generation, so every open Connection fails its next read
// and write.
void FakeHidBoard::Unplug() {
    std::lock_guard lock(state_->mutex);
    state_->plugged = false;
    state_->streaming = false;
    state_->pending.clear();
    ++state_->generation;
    state_->arrived.notify_all();
}

void FakeHidBoard::PlugOther(std::uint16_t vendorId, std::uint16_t productId) {
    std::lock_guard lock(state_->mutex);
    state_->others.push_back(
        {QStringLiteral("/dev/hidraw-fake-%1").arg(state_->others.size()), vendorId, productId});
}

void FakeHidBoard::DenyAccess(bool denied) {
    std::lock_guard lock(state_->mutex);
    state_->denied = denied;
}

void FakeHidBoard::FailWrites(bool fail) {
    std::lock_guard lock(state_->mutex);
    state_->writesFail = fail;
}

void FakeHidBoard::FailCommand(char letter) {
    std::lock_guard lock(state_->mutex);
    state_->failingCommand = letter;
}

void FakeHidBoard::AnswerTypeQuery(bool answers) {
    std::lock_guard lock(state_->mutex);
    state_->answersType = answers;
}

// Old connections fail but the board stays plugged and listed, so it can be opened again.
void FakeHidBoard::BreakConnections() {
    std::lock_guard lock(state_->mutex);
    ++state_->generation;
    state_->arrived.notify_all();
}

void FakeHidBoard::FailOpens(const QString& reason) {
    std::lock_guard lock(state_->mutex);
    state_->openFailure = reason;
}

void FakeHidBoard::SendReport(const sim::HidReportData& data) {
    std::lock_guard lock(state_->mutex);
    state_->pending.push_back(data);
    state_->arrived.notify_all();
}

void FakeHidBoard::HoldStreamAt(std::size_t reports) {
    std::lock_guard lock(state_->mutex);
    // Compared with streamed, which restarts at each "$F", so the hold counts from the latest
    // start.
    state_->holdAt = reports;
}

void FakeHidBoard::ReleaseStream() {
    std::lock_guard lock(state_->mutex);
    state_->holdAt = std::numeric_limits<std::size_t>::max();
    state_->arrived.notify_all();
}

std::vector<QByteArray> FakeHidBoard::Written() const {
    std::lock_guard lock(state_->mutex);
    return state_->written;
}

int FakeHidBoard::Opens() const {
    std::lock_guard lock(state_->mutex);
    return state_->opens;
}

int FakeHidBoard::Enumerations() const {
    std::lock_guard lock(state_->mutex);
    return state_->enumerations;
}

bool FakeHidBoard::Streaming() const {
    std::lock_guard lock(state_->mutex);
    return state_->streaming;
}

std::size_t FakeHidBoard::ReportsStreamed() const {
    std::lock_guard lock(state_->mutex);
    return state_->streamed;
}

std::size_t FakeHidBoard::ProfileReports() const {
    std::lock_guard lock(state_->mutex);
    if (!state_->profileReports) {
        // Counted once on a stream of its own (the profile never changes): tests ask for it
        // over and over while they wait.
        sim::RecordSource source(state_->profile, state_->boardType, sim::RecordLink::Hid,
                                 state_->idle);
        std::size_t records = 0;
        while (state_->NextRecord(source))
            ++records;
        state_->profileReports =
            (records + sim::kHidRecordsPerReport - 1) / sim::kHidRecordsPerReport;
    }
    return *state_->profileReports;
}

void FakeHidBoard::PaceByClock() {
    std::lock_guard lock(state_->mutex);
    state_->paced = true;
}

void FakeHidBoard::AdvanceTo(double seconds) {
    {
        std::lock_guard lock(state_->mutex);
        // The clock never moves back; an earlier time leaves it unchanged.
        state_->clock = std::max(state_->clock, seconds);
    }
    state_->arrived.notify_all();
}

double FakeHidBoard::Now() const {
    std::lock_guard lock(state_->mutex);
    return state_->clock;
}

bool FakeHidBoard::Drained() const {
    std::lock_guard lock(state_->mutex);
    // A held or paced stream whose next report is not yet due also counts as drained.
    return !state_->ReportDue() && state_->pending.empty();
}

bool FakeHidBoard::Finished() const {
    std::lock_guard lock(state_->mutex);
    return state_->finished;
}

std::uint64_t FakeHidBoard::RecordsSent() const {
    std::lock_guard lock(state_->mutex);
    return state_->recordsSent;
}

std::vector<HidDeviceInfo> FakeHidBoard::Enumerate() {
    std::lock_guard lock(state_->mutex);
    ++state_->enumerations;
    std::vector<HidDeviceInfo> devices = state_->others;
    if (state_->plugged)
        devices.push_back({kBoardPath, kBoardVendorId, kBoardProductId});
    return devices;
}

std::unique_ptr<HidConnection> FakeHidBoard::Open(std::uint16_t vendorId, std::uint16_t productId,
                                                  HidOpenFailure* failure) {
    std::lock_guard lock(state_->mutex);
    const bool board = vendorId == kBoardVendorId && productId == kBoardProductId;
    HidOpenFailure why{HidOpenError::NotFound, {}, QStringLiteral("no such device")};
    // Without matching ids and a plugged board the answer is NotFound; an open failure reason is
    // checked before denial, so it wins over PermissionDenied.
    if (board && state_->plugged) {
        if (!state_->openFailure.isEmpty()) {
            why = {HidOpenError::Other, kBoardPath, state_->openFailure};
        } else if (!state_->denied) {
            ++state_->opens;
            // The connection keeps the generation at open and stays valid until the next Unplug or
            // BreakConnections.
            return std::make_unique<Connection>(state_, state_->generation);
        } else
            why = {HidOpenError::PermissionDenied, kBoardPath, QStringLiteral("Permission denied")};
    }
    // A null failure pointer just skips the report of why.
    if (failure != nullptr)
        *failure = why;
    return nullptr;
}

}  // namespace tavrix::test
