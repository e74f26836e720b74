// Cost of one frame of the time graph against the length of its series.
//
// A time graph of two plots (speed and position, 8000 samples a second) is drawn at 1200 x 500
// with 10 thousand, 1 million and 5 million points a plot. Before every frame one more point is
// appended to each plot, as during an acquisition. Three cases:
//   full  the whole series in view (the x axis scaling itself to the data);
//   zoom  a new zoom into about a tenth of the series before every frame, so every frame
//         computes all its pixel columns afresh;
//   pan   that zoom dragged along by 5 % of its width before every frame.
// "columns" is the time to compute every pixel column of the full view afresh, both plots. For
// comparison the same data are drawn by QCustomPlot alone, holding the whole series and using its
// own adaptive sampling.
//
// Prints the median frame time of each case and the ratio of 5 million to 10 thousand points.
// Times are the CPU time of the drawing thread, so other programs taking turns on a busy machine
// do not count; the time for the series to be appended is wall time, as is the longest time
// any thousand rows took to append (a series that grew by copying itself would show there).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include <qcustomplot.h>
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>

#include "graphs/kit/graph.h"

using tavrix::kit::Graph;

namespace {

constexpr double kStep = 1.0 / 8000;  // s between samples at the board's highest rate
constexpr int kWidth = 1200;
constexpr int kHeight = 500;
constexpr int kFrames = 60;

// Squat-like motion: position swings through repetitions of about 3 s, speed is its slope.
struct Motion {
    std::mt19937 rng{1};
    std::normal_distribution<double> noise{0, 3};
    std::size_t i = 0;
    double position() const { return 300 + 250 * std::sin(2 * M_PI * i * kStep / 3.0); }
    double speed() {
        return 250 * 2 * M_PI / 3.0 * std::cos(2 * M_PI * i * kStep / 3.0) + noise(rng);
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double threadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Median time of a frame, `prepare` run before each frame outside the timing.
double timeFrames(const std::function<void(int)>& prepare, const std::function<void()>& frame) {
    for (int k = 0; k < 3; ++k) {
        prepare(-1 - k);
        frame();
    }
    std::vector<double> ms;
    for (int k = 0; k < kFrames; ++k) {
        prepare(k);
        const double start = threadMs();
        frame();
        ms.push_back(threadMs() - start);
    }
    return median(ms);
}

struct Figures {
    double appendNs;
    double worstThousandMs;
    double decimate;
    double full;
    double zoom;
    double pan;
    double plain;
};

Figures measure(std::size_t points) {
    Figures f{};
    Graph g;
    g.setCaption("Time");
    g.setXAxis("X_time", "Sec");
    g.addYAxis("Y_shift", "Shift (mm)", Graph::Side::Left);
    g.addYAxis("Y_speed", "Speed (mm/sec)", Graph::Side::Right);
    const int speed = g.addPlot("shift", "Y_speed", Qt::red);
    const int position = g.addPlot("Plot-1", "Y_shift", Qt::blue);
    g.addCursor("Cursor_1", Qt::darkGreen, speed);
    g.addCursor("Cursor_2", Qt::darkMagenta, speed);
    g.addAnnotation("Coordinates", "T: 1.44 -494.2", {0.02, 0.03});
    g.setAxisRange(2, 0, 600);
    g.setAxisRange(3, -1200, 1200);
    g.setAxisAutoScale(1, true);
    g.resize(kWidth, kHeight);
    g.show();
    QCoreApplication::processEvents();

    Motion m;
    QElapsedTimer t;
    QElapsedTimer thousand;
    t.start();
    thousand.start();
    for (; m.i < points; ++m.i) {
        g.appendValue(position, m.position(), kStep);
        g.appendValue(speed, m.speed(), kStep);
        if (m.i % 1000 == 999) {
            f.worstThousandMs = std::max(f.worstThousandMs, thousand.nsecsElapsed() / 1e6);
            thousand.start();
        }
    }
    f.appendNs = t.nsecsElapsed() / double(2 * points);
    g.setCursorX(1, points * kStep * 0.4);
    g.setCursorX(2, points * kStep * 0.45);

    auto appendOne = [&](int) {
        g.appendValue(position, m.position(), kStep);
        g.appendValue(speed, m.speed(), kStep);
        ++m.i;
    };
    auto frame = [&] { g.repaintNow(); };
    f.full = timeFrames(appendOne, frame);

    // Finding the lowest and highest value of every pixel column of the full view afresh.
    std::vector<tavrix::kit::MinMaxEnvelope::Column> picked;
    const int columns = g.customPlot()->axisRect()->width();
    f.decimate = timeFrames(appendOne, [&] {
        for (int p : {speed, position}) {
            const auto& s = g.plotData(p);
            const double width = s.lastX() / columns;
            picked.clear();
            s.columns(width, 0, columns, picked);
        }
    });

    const double span = points * kStep;
    f.zoom = timeFrames(
        [&](int k) {
            appendOne(k);
            const double width = span * (0.1 + 0.001 * (k % 10));
            g.setAxisRange(1, span * 0.3, span * 0.3 + width);
        },
        frame);
    f.pan = timeFrames(
        [&](int k) {
            appendOne(k);
            const double shift = span * 0.005 * (k + 4);
            g.setAxisRange(1, span * 0.3 + shift, span * 0.4 + shift);
        },
        frame);

    // QCustomPlot alone with the whole series and its own adaptive sampling.
    QCustomPlot plain;
    plain.resize(kWidth, kHeight);
    plain.yAxis2->setVisible(true);
    for (int p = 0; p < 2; ++p) {
        QCPGraph* graph = plain.addGraph(plain.xAxis, p ? plain.yAxis : plain.yAxis2);
        graph->setPen(QPen(p ? Qt::blue : Qt::red));
        const auto& s = g.plotData(p ? position : speed);
        QVector<QCPGraphData> data;
        data.reserve(qsizetype(s.size()));
        for (std::size_t i = 0; i < s.size(); ++i) {
            data.append(QCPGraphData(s.x(i), s.y(i)));
        }
        graph->data()->set(data, true);
    }
    plain.xAxis->setRange(0, span);
    plain.yAxis->setRange(0, 600);
    plain.yAxis2->setRange(-1200, 1200);
    plain.show();
    QCoreApplication::processEvents();
    f.plain = timeFrames([](int) {}, [&] { plain.replot(); });
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);

    std::printf("Time graph, two plots, %d x %d, median of %d frames (ms)\n", kWidth, kHeight,
                kFrames);
    std::printf("%12s %10s %12s %10s %10s %10s %10s %14s\n", "points/plot", "append ns",
                "1k rows max", "columns", "full", "zoom", "pan", "qcp alone");
    std::map<std::size_t, Figures> all;
    for (std::size_t n : {std::size_t{10'000}, std::size_t{1'000'000}, std::size_t{5'000'000}}) {
        const Figures f = measure(n);
        all[n] = f;
        std::printf("%12zu %10.1f %12.2f %10.2f %10.2f %10.2f %10.2f %14.2f\n", n, f.appendNs,
                    f.worstThousandMs, f.decimate, f.full, f.zoom, f.pan, f.plain);
        std::fflush(stdout);
    }
    const Figures& a = all[10'000];
    const Figures& b = all[5'000'000];
    std::printf("ratio 5M / 10k: full %.2f, zoom %.2f, pan %.2f (goal <= 1.5)\n", b.full / a.full,
                b.zoom / a.zoom, b.pan / a.pan);
    const double worst = std::max({b.full, b.zoom, b.pan});
    std::printf("slowest frame at 5M: %.2f ms (goal < 16 ms)\n", worst);
    return 0;
}
