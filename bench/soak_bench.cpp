// The whole program's live path for a long set: the board streams at its link's full rate, the
// program takes it through its transport, acquisition, block processing and analysis into the
// graph window (offscreen) with recording on, then the stop writes the files. Prints, one a
// line: samples sent, samples recorded, samples lost, repetitions, the largest backlog left in
// the serial port after a block, resident bytes per recorded sample, and wall time. Goals: no
// sample lost, a backlog under 400 bytes, at most 32 resident bytes per recorded sample.
//
//   tavrix-bench-soak [--minutes M] [--link serial|hid] [--stuck-live-clients N]
//
// --stuck-live-clients N serves the live pages on loopback and opens N live connections to
// them that never read a byte, for comparing the figures with and without them.
//
// serial: the simulated board on a pseudo-terminal at the line's 1,920 records a second, in
// real time. hid: a board at 8,000 samples a second whose clock the benchmark moves on as soon
// as the program has read what is due, so the hour passes as fast as the program can take it.
//
// Over serial a backlog comes from the program, busy elsewhere, or from the machine, which now
// and then runs neither the board nor the program for tens of milliseconds. To tell them apart
// it also prints the user-interface thread's events of 35 ms or more, the longest time between
// two reads of the port, and the machine's pauses as a second process sees them: one that
// sleeps a millisecond at a time at real-time priority, so that nothing but the machine itself
// keeps it from running. The largest backlog is printed once more leaving out the arrivals
// that came right after such a pause. TAVRIX_SOAK_LOG_MS=N logs every event and every wait
// between reads of N ms or more, every arrival of bytes that left 400 or more behind, and every
// pause, with their times on the monotonic clock.
// The load runs 30 m up and down at the speed that gives those rates (board type 3: a count is
// a millimetre), which keeps every record a moving one.

#include <sched.h>
#include <sys/prctl.h>
#include <time.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "application/application.h"
#include "engine/acquisition_session.h"
#include "engine/board.h"
#include "graphs/frm_grafici.h"
#include "live/live_view.h"
#include "resident_memory.h"
#include "simulation/record_encoding.h"
#include "simulation/record_source.h"
#include "support/board_sim_process.h"
#include "support/fake_hid_board.h"
#include "support/program_waits.h"
#include "support/quiet_prompts.h"

namespace tavrix {
namespace {

constexpr int kBoardType = 3;
constexpr double kSerialRecordsPerSecond = 115200.0 / 10 / 6;  // 10 bits a byte, 6 a record
constexpr double kHidRecordsPerSecond = 8000;
constexpr double kLegMm = 30000;   // within the 16-bit position count
constexpr double kHidStep = 0.01;  // s of board time the clock moves at once

// The clock of every time the benchmark logs, and of the pause watcher's.
double MonotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A wake this much later than asked for is a pause of the machine.
constexpr double kPauseSeconds = 0.010;

// The watcher process (--watch-pauses): says "real-time" or "normal" for the priority it got,
// then prints "from to", in monotonic seconds, for every pause.
int WatchPauses() {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    sched_param priority{};
    priority.sched_priority = 1;
    const bool realTime = sched_setscheduler(0, SCHED_FIFO, &priority) == 0;
    std::printf("%s\n", realTime ? "real-time" : "normal");
    std::fflush(stdout);
    constexpr double kSleep = 0.001;
    double last = MonotonicSeconds();
    for (;;) {
        const timespec sleep{0, static_cast<long>(kSleep * 1e9)};
        nanosleep(&sleep, nullptr);
        const double now = MonotonicSeconds();
        if (now - last >= kSleep + kPauseSeconds) {
            std::printf("%.6f %.6f\n", last + kSleep, now);
            std::fflush(stdout);
        }
        last = now;
    }
}

// The pauses the watcher process saw, as they come in.
class MachinePauses {
  public:
    bool Start(const QString& program) {
        watcher_.start(program, {QStringLiteral("--watch-pauses")});
        if (!watcher_.waitForStarted(10000) || !watcher_.waitForReadyRead(10000))
            return false;
        realTime_ = watcher_.readLine().trimmed() == "real-time";
        QObject::connect(&watcher_, &QProcess::readyReadStandardOutput, [this] { Read(); });
        return true;
    }
    void Stop() {
        Read();
        watcher_.kill();
        watcher_.waitForFinished(10000);
    }
    // Logs each pause as it is read, its time counted from `origin` (monotonic seconds).
    void Log(double origin) { logOrigin_ = origin; }

    bool RealTime() const { return realTime_; }
    std::size_t Count() const { return pauses_.size(); }
    double Longest() const {
        double longest = 0;
        for (const auto& [from, to] : pauses_)
            longest = std::max(longest, to - from);
        return longest;
    }
    // Whether the machine paused at some time within [from, to].
    bool Within(double from, double to) const {
        for (const auto& [start, end] : pauses_) {
            if (start <= to && end >= from)
                return true;
        }
        return false;
    }

  private:
    void Read() {
        while (watcher_.canReadLine()) {
            double from = 0, to = 0;
            if (std::sscanf(watcher_.readLine().constData(), "%lf %lf", &from, &to) != 2)
                continue;
            pauses_.emplace_back(from, to);
            if (logOrigin_ >= 0)
                std::fprintf(stderr, "%.3f s: the machine paused for %.0f ms\n", from - logOrigin_,
                             (to - from) * 1000);
        }
    }

    QProcess watcher_;
    bool realTime_ = false;
    double logOrigin_ = -1;
    std::vector<std::pair<double, double>> pauses_;
};

// Times every event the user-interface thread delivers from its loop: one that takes longer
// than the serial line's 400 bytes (about 35 ms) leaves a backlog behind it.
class TimedApplication final : public QApplication {
  public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (depth_ > 0)
            return QApplication::notify(receiver, event);
        ++depth_;
        const double start = MonotonicSeconds();
        const bool serialRead = reception_ != nullptr && event->type() == QEvent::SockAct &&
                                receiver->parent() != nullptr &&
                                receiver->parent()->inherits("QSerialPort");
        const qint64 blocksBefore = serialRead ? reception_->BlocksReceived() : 0;
        if (serialRead) {
            if (lastRead_ > 0) {
                const double gap = start - lastRead_;
                longestGap_ = std::max(longestGap_, gap);
                if (gap * 1000 >= logMs_)
                    std::fprintf(stderr, "%.3f s: %.0f ms since the last read of the port\n",
                                 start - origin_, gap * 1000);
            }
            lastRead_ = start;
        }
        const bool done = QApplication::notify(receiver, event);
        const double end = MonotonicSeconds();
        const double ms = (end - start) * 1000;
        --depth_;
        if (serialRead && reception_->BlocksReceived() > blocksBefore)
            Arrived(start, end, reception_->LastArrivalBacklog());
        if (ms >= logMs_)
            std::fprintf(stderr, "%.3f s: %.0f ms in %s\n", start - origin_, ms,
                         Describe(receiver, event).toLocal8Bit().constData());
        if (ms >= kLongMs) {
            ++longEvents_;
            if (ms > longestMs_) {
                longestMs_ = ms;
                longest_ = Describe(receiver, event);
            }
        }
        return done;
    }

    // The serial port's reads and the backlog each leaves, from now on.
    void WatchArrivals(const SerialReceiver& reception) {
        reception_ = &reception;
        lastRead_ = 0;
        longestGap_ = 0;
        origin_ = MonotonicSeconds();
        if (logMs_ < kNoLog)
            std::fprintf(stderr, "the times logged count from %.3f s on the monotonic clock\n",
                         origin_);
    }
    // The board has stopped moving and sends a record only now and then.
    void StopWatching() { reception_ = nullptr; }
    double Origin() const { return origin_; }
    // The longest time between two reads of the serial port: what the thread spent elsewhere,
    // in events or not running at all, or the board sent nothing.
    double LongestGapMs() const { return longestGap_ * 1000; }

    // The largest backlog after a block, leaving out the arrivals that came right after a
    // pause of the machine: one within the time the line took to fill the backlog, or while
    // the arrival was read.
    qint64 LargestBacklogAwayFrom(const MachinePauses& pauses) const {
        qint64 largest = largestUnkept_;
        for (const Arrival& a : kept_) {
            if (!AfterAPause(a, pauses))
                largest = std::max(largest, a.backlog);
        }
        return largest;
    }
    // Arrivals that left 400 bytes or more behind, and how many of them came after a pause.
    std::pair<qint64, qint64> ArrivalsBehind(const MachinePauses& pauses) const {
        qint64 behind = 0, afterPause = 0;
        for (const Arrival& a : kept_) {
            if (a.backlog < kBehindBytes)
                continue;
            ++behind;
            afterPause += AfterAPause(a, pauses);
        }
        return {behind, afterPause};
    }

    static constexpr double kLongMs = 35;
    qint64 LongEvents() const { return longEvents_; }
    double LongestMs() const { return longestMs_; }
    QString Longest() const { return longest_; }

  private:
    struct Arrival {
        double start, end;  // monotonic seconds of the read
        qint64 backlog;     // bytes behind after its blocks
    };
    static constexpr qint64 kBehindBytes = 400;
    // Arrivals below this are only counted: there are millions, and none is behind.
    static constexpr qint64 kKeptBytes = 200;
    static constexpr double kLineBytesPerSecond = 115200.0 / 10;

    void Arrived(double start, double end, qint64 backlog) {
        if (backlog < kKeptBytes) {
            largestUnkept_ = std::max(largestUnkept_, backlog);
            return;
        }
        kept_.push_back({start, end, backlog});
        if (backlog >= kBehindBytes && logMs_ < kNoLog)
            std::fprintf(stderr, "%.3f s: an arrival left %lld bytes behind\n", start - origin_,
                         static_cast<long long>(backlog));
    }
    static bool AfterAPause(const Arrival& a, const MachinePauses& pauses) {
        constexpr double kSlack = 0.010;
        const double filling = static_cast<double>(a.backlog) / kLineBytesPerSecond;
        return pauses.Within(a.start - filling - kSlack, a.end);
    }

    // A timer or a notifier says little; its owner says where the work was.
    static QString Describe(QObject* receiver, QEvent* event) {
        QString text = QString::fromLatin1(receiver->metaObject()->className());
        if (!receiver->objectName().isEmpty())
            text += QStringLiteral(" \"%1\"").arg(receiver->objectName());
        if (const QObject* owner = receiver->parent())
            text +=
                QStringLiteral(" in %1").arg(QString::fromLatin1(owner->metaObject()->className()));
        return text + QStringLiteral(", event %1").arg(static_cast<int>(event->type()));
    }

    // TAVRIX_SOAK_LOG_MS=N logs, with their times, the events and the waits between reads of
    // N ms or more, and the arrivals that left 400 bytes or more behind.
    static constexpr double kNoLog = std::numeric_limits<double>::max();
    const double logMs_ = qEnvironmentVariableIsSet("TAVRIX_SOAK_LOG_MS")
                              ? qEnvironmentVariableIntValue("TAVRIX_SOAK_LOG_MS")
                              : kNoLog;
    int depth_ = 0;
    const SerialReceiver* reception_ = nullptr;
    double origin_ = 0;
    double lastRead_ = 0;
    double longestGap_ = 0;
    std::vector<Arrival> kept_;
    qint64 largestUnkept_ = 0;
    qint64 longEvents_ = 0;
    double longestMs_ = 0;
    QString longest_;
};

class NoPorts final : public PortEnumerator {
  public:
    QStringList PortsPresent() const override { return {}; }
};

// The load running up and down at a constant speed for `seconds`, then resting for `rest`.
QByteArray ProfileCsv(double speedMmPerS, double seconds, double rest) {
    QByteArray text = "time_s,position_mm\n0,0\n";
    const double legSeconds = kLegMm / speedMmPerS;
    for (int leg = 1;; ++leg) {
        const bool last = leg * legSeconds >= seconds;
        const double t = last ? seconds : leg * legSeconds;
        const double from = leg % 2 ? 0 : kLegMm;
        const double to = leg % 2 ? kLegMm : 0;
        const double position = from + (to - from) * (t - (leg - 1) * legSeconds) / legSeconds;
        const QByteArray at = "," + QByteArray::number(position, 'f', 3) + "\n";
        text += QByteArray::number(t, 'f', 6) + at;
        if (last)
            return rest > 0 ? text + QByteArray::number(t + rest, 'f', 6) + at : text;
    }
}

// What a link that lost nothing records: every record of the profile through block processing
// and the analysis, with recording on. Only a count and a digest of the samples are kept, so
// the check costs no memory.
class SampleDigest {
  public:
    void Add(const SampleRecord& sample) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&sample);
        for (std::size_t i = 0; i < sizeof sample; ++i)
            hash_ = (hash_ ^ bytes[i]) * 0x100000001b3ULL;
        ++count_;
    }
    std::uint64_t count() const { return count_; }
    bool operator==(const SampleDigest&) const = default;

  private:
    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
    std::uint64_t count_ = 0;
};

struct Expectation {
    std::uint64_t sent = 0;  // records up to the profile's end
    SampleDigest recorded;   // the samples that stay recorded
};

class ClearWatch final : public AnalysisDisplay {
  public:
    void RepetitionFinished(const FinishedRepetition&) override {}
    void TimeGraphCleared() override { cleared = true; }
    void CursorsMoved(float, float) override {}
    bool cleared = false;
};

Expectation Expect(const sim::MotionProfile& profile, bool hid, const TestParameters& test) {
    LinkState link;
    UseBoardScales(link, ScalesForBoardType(kBoardType));
    link.Kind = hid ? LinkKind::Hid : LinkKind::Serial;
    ClearWatch watch;
    const TextLocale locale = TextLocale::C();
    AcquisitionSession session(link, test, locale, watch);
    session.Begin();
    session.SetRecording(true);

    sim::RecordSource source(profile, kBoardType,
                             hid ? sim::RecordLink::Hid : sim::RecordLink::Serial,
                             hid ? sim::IdleMode::Silent : sim::IdleMode::Records);
    Expectation expected;
    const std::size_t perBlock = hid ? sim::kHidRecordsPerReport : 2;
    std::vector<sim::BoardRecord> records;
    std::vector<std::uint8_t> bytes;
    for (bool more = true; more;) {
        records.clear();
        while (records.size() < perBlock) {
            const auto record = source.Next();
            if (!record || record->time > profile.Duration()) {
                more = false;
                break;
            }
            records.push_back(*record);
        }
        if (records.empty())
            break;
        SampleBlock block;
        if (hid) {
            const sim::HidReportData data = sim::EncodeHidReport(records);
            HidReportBuffer buffer{};
            std::copy(data.begin(), data.end(), buffer.begin() + 1);
            block = DecodeHidReport(buffer, link);
        } else {
            bytes.clear();
            for (const auto& record : records) {
                const auto encoded = sim::EncodeSerialRecord(record);
                bytes.insert(bytes.end(), encoded.begin(), encoded.end());
            }
            block = DecodeSerialBlock(bytes, link);
        }
        expected.sent += records.size();
        watch.cleared = false;
        session.TakeBlock(block, 0, false);
        // The first lift that counts empties the recording: what stays is what came after.
        if (watch.cleared)
            expected.recorded = SampleDigest();
        session.Samples().for_each(
            [&](const SampleRecord& sample) { expected.recorded.Add(sample); });
        session.SetRecording(true);  // digested: the next block's samples alone are kept
    }
    return expected;
}

// The first `count` samples the program recorded.
SampleDigest Recorded(const SampleStore& samples, std::uint64_t count) {
    SampleDigest digest;
    samples.for_each([&](const SampleRecord& sample) {
        if (digest.count() < count)
            digest.Add(sample);
    });
    return digest;
}

// The serial program must not find a USB board.
class NoHid final : public HidBackend {
  public:
    std::vector<HidDeviceInfo> Enumerate() override { return {}; }
    std::unique_ptr<HidConnection> Open(std::uint16_t, std::uint16_t, HidOpenFailure*) override {
        return nullptr;
    }
};

// Live connections that take their handshake and then never read: what the station sends
// them piles up on their side.
std::vector<std::unique_ptr<QTcpSocket>> StuckLiveClients(quint16 port, int count) {
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (int i = 0; i < count; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->setReadBufferSize(1);
        socket->connectToHost(QHostAddress::LocalHost, port);
        if (!socket->waitForConnected(5000))
            continue;
        socket->write(
            "GET /live HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
            "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
            "Sec-WebSocket-Version: 13\r\n\r\n");
        socket->waitForBytesWritten(5000);
        clients.push_back(std::move(socket));
    }
    return clients;
}

int Run(double minutes, bool hid, int stuckClients) {
    const double seconds = minutes * 60;
    const double speed = hid ? kHidRecordsPerSecond : 6 * kSerialRecordsPerSecond;
    // Over serial a block is taken only once a byte more than a block waits, so the last one
    // of the motion needs the still board's records after it.
    const QByteArray profileText = ProfileCsv(speed, seconds, hid ? 0 : 2);
    std::string error;
    const auto profile =
        sim::MotionProfile::FromCsvText(profileText.toStdString(), "soak profile", &error);
    if (!profile) {
        std::fprintf(stderr, "soak profile: %s\n", error.c_str());
        return 1;
    }

    QTemporaryDir data;
    QTemporaryDir profileDir;
    QuietPrompts prompts;
    NoPorts ports;
    ProgramOptions options;
    options.dataDir = data.path();
    options.splash = false;
    Application::Seams seams;
    seams.prompts = &prompts;
    seams.ports = &ports;

    std::optional<test::BoardSimProcess> board;
    MachinePauses pauses;
    test::FakeHidBoard* paced = nullptr;
    if (hid) {
        auto backend =
            std::make_unique<test::FakeHidBoard>(kBoardType, *profile, sim::IdleMode::Silent);
        backend->PaceByClock();
        backend->Plug();
        paced = backend.get();
        seams.hidBackend = std::move(backend);
        options.port = data.filePath("no-serial-port");
    } else {
        QFile file(profileDir.filePath("profile.csv"));
        if (!file.open(QIODevice::WriteOnly) || file.write(profileText) < 0)
            return 1;
        file.close();
        board.emplace(
            QStringList{"--type", QString::number(kBoardType), "--profile", file.fileName()});
        if (board->PortPath().isEmpty()) {
            std::fprintf(stderr, "the simulated board did not start\n");
            return 1;
        }
        options.port = board->PortPath();
        seams.hidBackend = std::make_unique<NoHid>();
        if (!pauses.Start(QCoreApplication::applicationFilePath())) {
            std::fprintf(stderr, "the pause watcher did not start\n");
            return 1;
        }
    }

    auto app = std::make_unique<Application>(options, std::move(seams));
    app->Main();
    test::RunStartUp(*app);
    if (hid ? !app->Link().HidLink() : !app->Link().SerialLink()) {
        std::fprintf(stderr, "the program did not find the board\n");
        return 1;
    }
    std::vector<std::unique_ptr<QTcpSocket>> stuck;
    if (stuckClients > 0) {
        app->Live().ServeForThisRun(*ParseLiveEndpoint(QStringLiteral("0")));
        QElapsedTimer wait;
        wait.start();
        while (!app->Live().Serving() && wait.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!app->Live().Serving()) {
            std::fprintf(stderr, "the live pages were not served\n");
            return 1;
        }
        stuck = StuckLiveClients(app->Live().Port(), stuckClients);
    }
    TestParameters& test = app->Test();
    test.Vmax = 1000;
    test.UpperLimitPct = 80;
    test.LowerLimitPct = 40;
    test.MinShiftMm = 100;
    // The time graph in view, so that it takes every point charted.
    app->GraphWindow().SwitchTimeGraph(true);

    Frm_cmd& panel = app->CommandPanel();
    QTest::mouseClick(panel.Button_Memo(), Qt::LeftButton);
    QCoreApplication::processEvents();
    const long residentBefore = ResidentBytes();
    QElapsedTimer wall;
    wall.start();
    QTest::mouseClick(panel.Button_start(), Qt::LeftButton);
    test::SettleControl(*app);
    if (!app->State().Acquiring || !app->State().MemoOn) {
        std::fprintf(stderr, "the acquisition did not start with recording on\n");
        return 1;
    }

    auto* timed = dynamic_cast<TimedApplication*>(QCoreApplication::instance());
    if (timed != nullptr && !hid) {
        timed->WatchArrivals(app->SerialReception());
        if (qEnvironmentVariableIsSet("TAVRIX_SOAK_LOG_MS"))
            pauses.Log(timed->Origin());
    }
    QTimer wake;  // no wait for events lasts longer than this
    wake.start(50);
    if (hid) {
        while (!paced->Finished()) {
            if (paced->Drained())
                paced->AdvanceTo(paced->Now() + kHidStep);
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        // The last reports read may still be on their way to the user-interface thread.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    } else {
        // The board plays the profile in real time from "$F"; the stop comes when it has
        // ended and the still board has sent a few records more.
        while (wall.elapsed() < seconds * 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (timed != nullptr)
            timed->StopWatching();
        while (wall.elapsed() < (profile->Duration() + 0.5) * 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    const double wallSeconds = wall.nsecsElapsed() / 1e9;
    const long residentAfter = ResidentBytes();
    const std::int64_t recorded = app->State().SampleCount();
    // The profile's own samples come first in the recording, the still board's after them.
    const TestParameters used = app->Test();
    const Expectation expected = Expect(*profile, hid, used);
    const SampleDigest live = Recorded(app->State().Samples, expected.recorded.count());
    const int repetitions = app->GraphWindow().RowCount();
    const qint64 backlog = hid ? 0 : app->SerialReception().MaxBacklog();
    const qint64 blocks = hid ? 0 : app->SerialReception().BlocksReceived();
    const qint64 behind = hid ? 0 : app->SerialReception().BlocksBehind();
    const std::uint64_t boardSent = hid ? paced->RecordsSent() : 0;

    QElapsedTimer stop;
    stop.start();
    QTest::mouseClick(panel.Button_start(), Qt::LeftButton);
    test::SettleControl(*app);
    const double stopSeconds = stop.nsecsElapsed() / 1e9;
    const auto written = QDir(data.path()).entryList({"*.csv"}, QDir::Files).size();
    app.reset();
    if (!hid) {
        board.reset();
        pauses.Stop();
    }

    // Over serial the board's own count is not seen: it sends the records the profile makes.
    const std::uint64_t sent = hid ? boardSent : expected.sent;
    const double perSample =
        recorded > 0 ? static_cast<double>(residentAfter - residentBefore) / recorded : 0;
    std::printf("link: %s, %.1f minutes of board time, %.0f samples a second\n",
                hid ? "hid" : "serial", minutes,
                hid ? kHidRecordsPerSecond : kSerialRecordsPerSecond);
    std::printf("samples sent: %llu\n", static_cast<unsigned long long>(sent));
    std::printf("samples recorded: %lld\n", static_cast<long long>(recorded));
    if (live == expected.recorded) {
        std::printf("samples lost: 0 (goal 0)\n");
    } else if (live.count() < expected.recorded.count()) {
        std::printf("samples lost: %llu (goal 0)\n",
                    static_cast<unsigned long long>(expected.recorded.count() - live.count()));
    } else {
        std::printf("samples lost: some (goal 0): the samples recorded differ from those sent\n");
    }
    std::printf("repetitions: %d\n", repetitions);
    if (stuckClients > 0)
        std::printf("live connections that never read: %zu\n", stuck.size());
    std::printf("largest backlog after a block: %lld bytes (goal < 400)%s\n",
                static_cast<long long>(backlog), hid ? ", the serial port is closed over USB" : "");
    if (!hid) {
        std::printf("blocks with 400 bytes or more behind: %lld of %lld\n",
                    static_cast<long long>(behind), static_cast<long long>(blocks));
    }
    if (timed != nullptr) {
        std::printf("events of %.0f ms or more on the user-interface thread: %lld",
                    TimedApplication::kLongMs, static_cast<long long>(timed->LongEvents()));
        if (timed->LongEvents() > 0)
            std::printf(", the longest %.0f ms (%s)", timed->LongestMs(),
                        timed->Longest().toLocal8Bit().constData());
        std::printf("\n");
    }
    if (timed != nullptr && !hid) {
        std::printf("longest time between two reads of the serial port: %.0f ms\n",
                    timed->LongestGapMs());
        std::printf(
            "machine pauses of %.0f ms or more (a %s-priority process kept from "
            "running): %zu, the longest %.0f ms\n",
            kPauseSeconds * 1000, pauses.RealTime() ? "real-time" : "normal", pauses.Count(),
            pauses.Longest() * 1000);
        const auto [arrivalsBehind, afterPause] = timed->ArrivalsBehind(pauses);
        std::printf(
            "arrivals that left 400 bytes or more behind: %lld, %lld of them right after "
            "a machine pause\n",
            static_cast<long long>(arrivalsBehind), static_cast<long long>(afterPause));
        std::printf(
            "largest backlog after a block, arrivals right after a machine pause left "
            "out: %lld bytes (goal < 400)\n",
            static_cast<long long>(timed->LargestBacklogAwayFrom(pauses)));
    }
    std::printf("resident bytes per recorded sample: %.1f (goal <= 32; %.0f MB grown)\n", perSample,
                (residentAfter - residentBefore) / 1e6);
    std::printf("wall time: %.1f s (%.2f x the board's time)\n", wallSeconds,
                seconds / wallSeconds);
    std::printf("stop writing the files: %.1f s, %lld files\n", stopSeconds,
                static_cast<long long>(written));
    return 0;
}

}  // namespace
}  // namespace tavrix

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--watch-pauses") == 0)
        return tavrix::WatchPauses();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's settings go to a throw-away home, never the user's.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath("data").toLocal8Bit());
    tavrix::TimedApplication app(argc, argv);

    double minutes = 60;
    bool hid = false;
    int stuckClients = 0;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        bool ok = true;
        if (args[i] == "--minutes" && i + 1 < args.size()) {
            minutes = args[++i].toDouble(&ok);
            ok = ok && minutes > 0;
        } else if (args[i] == "--link" && i + 1 < args.size()) {
            const QString link = args[++i];
            ok = link == "serial" || link == "hid";
            hid = link == "hid";
        } else if (args[i] == "--stuck-live-clients" && i + 1 < args.size()) {
            stuckClients = args[++i].toInt(&ok);
            ok = ok && stuckClients >= 0 && stuckClients <= 100;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr,
                         "usage: tavrix-bench-soak [--minutes M] [--link serial|hid] "
                         "[--stuck-live-clients N]\n");
            return 2;
        }
    }
    return tavrix::Run(minutes, hid, stuckClients);
}
