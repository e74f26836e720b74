// An hour's recording written as the stop writes it: 28.8 million samples (an hour of the
// fastest board) into a samples file of about 1 GB, on the writer's thread, while the event
// loop runs a 20 ms timer. Prints the write's time and rate, the file's size, the timer's
// longest gap and, for comparison, the longest sleep of a thread waking every 20 ms (the
// machine's own pauses). Usage: tavrix-bench-samples-file [SAMPLES] [FOLDER]

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <string>

#include "files/measurement_files.h"
#include "support/machine_pause_watch.h"
#include "support/quiet_prompts.h"

using namespace tavrix;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::size_t samples = argc > 1 ? std::stoull(argv[1]) : 28'800'000;
    QTemporaryDir scratch(argc > 2 ? QString::fromLocal8Bit(argv[2]) + "/tavrix-bench-XXXXXX"
                                   : QDir::tempPath() + "/tavrix-bench-XXXXXX");
    if (!scratch.isValid()) {
        std::fprintf(stderr, "no scratch folder\n");
        return 1;
    }

    AcquisitionState state;
    for (std::size_t i = 0; i < samples; ++i) {
        // Positions of a set of squats in mm, speeds in mm/s, a record every 125 us.
        const float t = static_cast<float>(i) * 0.000125f;
        state.Samples.push_back({static_cast<float>(i % 700), 0.000125f, t, 123.4567f});
    }
    TestParameters test;
    test.AthleteName = "Anna";
    test.ExerciseId = "squat";
    SetupState setup(scratch.path());
    QuietPrompts prompts;
    MeasurementFilesWriter writer(
        state, test, setup, [] { return std::vector<ValueRow>{}; }, prompts, QLocale::c());

    QElapsedTimer clock;
    qint64 last = 0, longestGap = 0;
    int ticks = 0;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 at = clock.elapsed();
        longestGap = std::max(longestGap, at - last);
        last = at;
        ++ticks;
    });
    QEventLoop loop;
    QObject::connect(&writer, &MeasurementFilesWriter::idle, &loop, &QEventLoop::quit);
    const QString path = scratch.filePath("hour.csv");
    test::MachinePauseWatch machine;
    clock.start();
    timer.start();
    writer.WriteSamplesFile(path);
    const qint64 handedOver = clock.elapsed();  // the copy taken on the event loop's thread

    state.Samples.clear();  // the next set: the write has its own copy
    loop.exec();
    const qint64 took = clock.elapsed();
    timer.stop();
    const qint64 machineGap = machine.Stop();

    const double megabytes = static_cast<double>(QFileInfo(path).size()) / 1e6;
    std::printf(
        "samples file: %zu samples, %.0f MB written in %.1f s (%.0f MB/s); "
        "the save call returned after %lld ms\n",
        samples, megabytes, static_cast<double>(took) / 1000.0,
        megabytes / (static_cast<double>(took) / 1000.0), static_cast<long long>(handedOver));
    std::printf(
        "event loop meanwhile: %d ticks of a 20 ms timer, longest gap %lld ms; "
        "a thread sleeping 20 ms at a time: longest interval %lld ms\n",
        ticks, static_cast<long long>(longestGap), static_cast<long long>(machineGap));
    return writer.lastWritten() == path ? 0 : 1;
}
