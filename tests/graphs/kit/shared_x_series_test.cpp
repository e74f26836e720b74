#include "graphs/kit/shared_x_series.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "graphs/kit/minmax_envelope.h"

using tavrix::kit::MinMaxEnvelope;
using tavrix::kit::SharedXSeries;

namespace {

// What a plot of its own points holds: the first value at 0, then the previous x plus the
// increment, a negative or non-finite increment counting as 0.
struct OwnPlot {
    std::vector<double> xs;
    std::vector<float> ys;

    void append(double y, double increment) {
        const double step = (std::isfinite(increment) && increment > 0) ? increment : 0.0;
        xs.push_back(xs.empty() ? 0.0 : xs.back() + step);
        ys.push_back(static_cast<float>(y));
    }
    void clear() {
        xs.clear();
        ys.clear();
    }
};

void expectSamePoints(const SharedXSeries& series, int column, const OwnPlot& want) {
    const auto& points = series.points(column);
    ASSERT_EQ(points.size(), want.ys.size()) << "column " << column;
    for (std::size_t i = 0; i < want.ys.size(); ++i) {
        ASSERT_EQ(points.x(i), want.xs[i]) << "column " << column << " point " << i;
        ASSERT_EQ(points.y(i), want.ys[i]) << "column " << column << " point " << i;
    }
}

}  // namespace

TEST(SharedXSeries, EveryColumnHoldsWhatAPlotOfItsOwnWould) {
    // Mostly values in pairs at the same increment, as the live data come, mixed with what a
    // caller may also do: a value for one column alone, other increments, a clear of one
    // column or of all.
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> action(0, 99);
    std::uniform_real_distribution<double> value(-2000, 2000);
    const std::vector<double> increments = {0.000125, 0.000125,     0.0001, 0.0,     -0.5,
                                            0.25,     std::nan(""), 1e-7,   0.000125};
    std::uniform_int_distribution<std::size_t> pick(0, increments.size() - 1);
    SharedXSeries series(2);
    std::vector<OwnPlot> plots(2);
    for (int round = 0; round < 4000; ++round) {
        const int a = action(rng);
        if (a < 85) {
            const double increment = increments[pick(rng)];
            const std::vector<double> row = {value(rng), value(rng)};
            if (a % 2) {
                series.appendRow(increment, row);
            } else {
                series.append(0, row[0], increment);
                series.append(1, row[1], increment);
            }
            plots[0].append(row[0], increment);
            plots[1].append(row[1], increment);
        } else if (a < 97) {
            const int c = a % 2;
            const double y = value(rng);
            const double increment = increments[pick(rng)];
            series.append(c, y, increment);
            plots[static_cast<std::size_t>(c)].append(y, increment);
        } else if (a < 99) {
            series.clear(a % 2);
            plots[static_cast<std::size_t>(a % 2)].clear();
        } else {
            series.clear();
            plots[0].clear();
            plots[1].clear();
        }
        if (round % 97 == 0 || round > 3900) {
            SCOPED_TRACE(testing::Message() << "round " << round);
            expectSamePoints(series, 0, plots[0]);
            expectSamePoints(series, 1, plots[1]);
        }
    }
}

TEST(SharedXSeries, ColumnsInStepKeepTheirXOnce) {
    SharedXSeries series(2);
    const std::size_t n = 3'000'000;
    for (std::size_t i = 0; i < n; ++i) {
        const double row[] = {std::sin(i * 1e-3) * 500, std::cos(i * 1e-3) * 900};
        series.appendRow(0.000125f, row);
    }
    // 8 bytes of x and 4 of each y a point, in chunks of 2 MiB: no second x.
    const std::size_t chunk = std::size_t{2} << 20;
    EXPECT_LE(series.bytesHeld(), n * (8 + 4 + 4) + 4 * chunk);
    EXPECT_EQ(series.points(1).x(n - 1), series.points(0).x(n - 1));
}

TEST(SharedXSeries, EnvelopesOverItsColumnsFollowAppendsAndClears) {
    SharedXSeries series(2);
    MinMaxEnvelope position(series.points(0));
    MinMaxEnvelope speed(series.points(1));
    for (int i = 0; i < 1000; ++i) {
        series.append(0, i, 0.01);
        series.append(1, -i, 0.01);
    }
    position.update();
    speed.update();
    ASSERT_EQ(position.size(), 1000u);
    EXPECT_EQ(position.overall().max, 999);
    EXPECT_EQ(speed.overall().min, -999);
    EXPECT_NEAR(speed.lastX(), 9.99, 1e-9);
    EXPECT_EQ(speed.y(speed.nearestIndex(5.0)), -500);

    // Cleared and refilled to the same length: the envelope must not keep the old summary.
    const std::uint64_t before = position.generation();
    series.clear(0);
    for (int i = 0; i < 1000; ++i) {
        series.append(0, 5000 + i, 0.01);
    }
    position.update();
    speed.update();
    EXPECT_GT(position.generation(), before);
    EXPECT_EQ(position.overall().min, 5000);
    EXPECT_EQ(position.x(999), speed.x(999));
    EXPECT_EQ(speed.size(), 1000u);
}
