/*
 * Checks MinMaxEnvelope against plain linear scans over the same points. The scans cover three
 * things: index-range extremes, per-pixel columns for a view, and the decimated index list a plot
 * draws. randomSeries builds long seeded series, and bruteForce serves as the reference answer
 * that expectSame compares field by field. The last test pins down the rules for x: it never
 * decreases, the nearest-point lookup breaks ties toward the earlier point, and clear resets the
 * overall extremes.
 */
#include "graphs/kit/minmax_envelope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using tavrix::kit::MinMaxEnvelope;

namespace {

// A series like the live data: time steps of varying size, some of them 0, noisy values.
MinMaxEnvelope randomSeries(std::size_t n, std::mt19937& rng) {
    std::uniform_real_distribution<double> value(-1000, 1000);
    std::uniform_int_distribution<int> step(0, 4);
    MinMaxEnvelope e;
    e.reserve(n);
    double x = 0;
    for (std::size_t i = 0; i < n; ++i) {
        e.append(x, value(rng));
        x += step(rng) * 0.001;
    }
    return e;
}

// Scans the half-open range [first, last) and needs first < last, since it seeds from e.y(first).
// Strict comparisons keep the earliest index when values tie.
MinMaxEnvelope::Extremes bruteForce(const MinMaxEnvelope& e, std::size_t first, std::size_t last) {
    MinMaxEnvelope::Extremes r{e.y(first), e.y(first), first, first};
    for (std::size_t i = first + 1; i < last; ++i) {
        if (e.y(i) < r.min) {
            r.min = e.y(i);
            r.minIndex = i;
        }
        if (e.y(i) > r.max) {
            r.max = e.y(i);
            r.maxIndex = i;
        }
    }
    return r;
}

void expectSame(const MinMaxEnvelope::Extremes& got, const MinMaxEnvelope::Extremes& want) {
    EXPECT_EQ(got.min, want.min);
    EXPECT_EQ(got.max, want.max);
    EXPECT_EQ(got.minIndex, want.minIndex);
    EXPECT_EQ(got.maxIndex, want.maxIndex);
}

}  // namespace

TEST(MinMaxEnvelope, IndexRangesMatchBruteForceAcrossEveryLevel) {
    std::mt19937 rng(7);
    // Long enough for whole buckets of 64, 4096 and 262144 points inside one range.
    const MinMaxEnvelope e = randomSeries(700'000, rng);
    // The end is passed as b + 1, so a == b still gives a one-point range.
    std::uniform_int_distribution<std::size_t> index(0, e.size() - 1);
    for (int trial = 0; trial < 300; ++trial) {
        std::size_t a = index(rng);
        std::size_t b = index(rng);
        if (a > b) {
            std::swap(a, b);
        }
        SCOPED_TRACE(testing::Message() << "range " << a << ".." << b + 1);
        expectSame(e.extremes(a, b + 1), bruteForce(e, a, b + 1));
    }
    // Edges of the buckets themselves.
    for (auto [a, b] : {std::pair<std::size_t, std::size_t>{0, 1},
                        {0, 64},
                        {63, 65},
                        {64, 4096},
                        {4095, 262145},
                        {0, 700'000},
                        {262144, 524288}}) {
        SCOPED_TRACE(testing::Message() << "range " << a << ".." << b);
        // Ends are exclusive: {63, 65} straddles the first 64-point boundary, and {0, 700'000} is
        // the whole series.
        expectSame(e.extremes(a, b), bruteForce(e, a, b));
    }
}

TEST(MinMaxEnvelope, ColumnsMatchBruteForceForArbitraryViews) {
    std::mt19937 rng(11);
    const MinMaxEnvelope e = randomSeries(300'000, rng);
    const double end = e.lastX();
    // Views may start or end up to 10% outside the data, so columns holding no points occur and
    // are dropped from the expected list.
    std::uniform_real_distribution<double> at(-0.1 * end, 1.1 * end);
    std::uniform_int_distribution<int> pixels(1, 1500);
    for (int trial = 0; trial < 60; ++trial) {
        double x0 = at(rng);
        double x1 = at(rng);
        if (x0 > x1) {
            std::swap(x0, x1);
        }
        const int count = pixels(rng);
        SCOPED_TRACE(testing::Message() << "view " << x0 << ".." << x1 << " on " << count);

        // Brute force: every point of the view goes to the column whose left edge it reached,
        // edges computed as the envelope computes them.
        const double width = (x1 - x0) / count;
        std::vector<std::vector<std::size_t>> byColumn(static_cast<std::size_t>(count));
        for (std::size_t i = 0; i < e.size(); ++i) {
            const double x = e.x(i);
            if (x < x0 || x > x1) {
                continue;
            }
            // Division gives a first guess. The two loops then move c until x0 + width * c <= x <
            // x0 + width * (c + 1), so rounding in the division cannot put a point in the wrong
            // column.
            int c = std::clamp(static_cast<int>((x - x0) / width), 0, count - 1);
            while (c + 1 < count && x >= x0 + width * (c + 1)) {
                ++c;
            }
            while (c > 0 && x < x0 + width * c) {
                --c;
            }
            byColumn[static_cast<std::size_t>(c)].push_back(i);
        }
        std::vector<MinMaxEnvelope::Column> want;
        for (const auto& points : byColumn) {
            if (!points.empty()) {
                // Because x never decreases, a column's points are contiguous, and each Column
                // records first and one-past-last indices.
                want.push_back({points.front(), points.back() + 1,
                                bruteForce(e, points.front(), points.back() + 1)});
            }
        }

        const auto got = e.columns(x0, x1, count);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t k = 0; k < got.size(); ++k) {
            ASSERT_EQ(got[k].first, want[k].first);
            ASSERT_EQ(got[k].last, want[k].last);
            expectSame(got[k].extremes, want[k].extremes);
        }
    }
}

TEST(MinMaxEnvelope, PeaksSurviveDecimation) {
    std::mt19937 rng(3);
    std::normal_distribution<double> noise(0, 1);
    MinMaxEnvelope e;
    const std::size_t n = 1'000'000;
    const std::size_t spike = 612'345;
    const std::size_t dip = 77'777;
    for (std::size_t i = 0; i < n; ++i) {
        const double y = i == spike ? 1000.0 : i == dip ? -1000.0 : noise(rng);
        e.append(i * 0.000125, y);
    }
    // The whole series and a zoom around the spike: each keeps the extreme points.
    struct View {
        double x0, x1;
        int pixels;
    };
    // At 37 pixels, each column spans about 27,000 points. The spike lies at x = 612345 * 0.000125
    // = 76.543125, inside the 70..80 zoom. The dip, at 9.722125, lies outside it, so its expected
    // count there is 0.
    for (View v : {View{0, e.lastX(), 1200}, View{0, e.lastX(), 37}, View{70, 80, 800}}) {
        SCOPED_TRACE(testing::Message() << "view " << v.x0 << ".." << v.x1);
        std::vector<std::size_t> drawn;
        e.visibleIndices(v.x0, v.x1, v.pixels, drawn);
        // The bound allows four indices per pixel column plus two more.
        EXPECT_LE(drawn.size(), 4u * v.pixels + 2);
        EXPECT_TRUE(std::is_sorted(drawn.begin(), drawn.end()));
        const bool spikeInView = e.x(spike) >= v.x0 && e.x(spike) <= v.x1;
        const bool dipInView = e.x(dip) >= v.x0 && e.x(dip) <= v.x1;
        // A count of exactly one means the extreme point is drawn and not repeated.
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), spike), spikeInView ? 1 : 0);
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), dip), dipInView ? 1 : 0);
    }
}

TEST(MinMaxEnvelope, FewPointsAreDrawnAsTheyAreWithTheirNeighboursOutside) {
    MinMaxEnvelope e;
    for (int i = 0; i < 100; ++i) {
        e.append(i, i % 7);
    }
    std::vector<std::size_t> drawn;
    // The ten points 11..20 are fewer than the 500 pixels, so all are kept, along with 10 and 21
    // just outside the view.
    e.visibleIndices(10.5, 20.5, 500, drawn);
    std::vector<std::size_t> want{10};
    for (std::size_t i = 11; i <= 20; ++i) {
        want.push_back(i);
    }
    want.push_back(21);
    EXPECT_EQ(drawn, want);

    // A view past the end still reaches back to the last point so the line runs into it.
    e.visibleIndices(200, 300, 500, drawn);
    EXPECT_EQ(drawn, std::vector<std::size_t>{99});
}

TEST(MinMaxEnvelope, XNeverGoesBackAndNearestPrefersTheEarlierPoint) {
    MinMaxEnvelope e;
    e.append(0.0, 1);
    e.append(1.0, 2);
    e.append(0.5, 3);  // raised to 1.0
    e.append(1.0, 4);  // a zero step
    e.append(3.0, 5);
    EXPECT_EQ(e.x(2), 1.0);

    struct Case {
        double x;
        std::size_t want;
    };
    // At 0.5, the tie between x = 0 and x = 1 goes to index 0. At 2.0, the tie between x = 1.0
    // (indices 1 to 3) and x = 3.0 goes to index 1, the first point of that run.
    for (Case c : {Case{-5, 0}, Case{0.4, 0}, Case{0.5, 0}, Case{0.6, 1}, Case{1.0, 1},
                   Case{2.0, 1}, Case{2.01, 4}, Case{99, 4}}) {
        EXPECT_EQ(e.nearestIndex(c.x), c.want) << "x = " << c.x;
    }
    EXPECT_EQ(e.overall().min, 1);
    EXPECT_EQ(e.overall().max, 5);

    // After clear, a single point is both the minimum and the maximum.
    e.clear();
    EXPECT_TRUE(e.empty());
    e.append(2.0, -7);
    EXPECT_EQ(e.overall().min, -7);
    EXPECT_EQ(e.overall().max, -7);
    EXPECT_EQ(e.extremes(0, 1).min, -7);
}
