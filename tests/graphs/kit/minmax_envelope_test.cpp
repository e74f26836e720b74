/*
 * Checks MinMaxEnvelope, a series of x, y points whose x never decreases. It answers min and max
 * over index ranges, binary searches on x, nearest-point lookups and per-column extremes for
 * drawing. Every query is compared with a brute-force scan or with the standard library. The
 * series are random with repeated x, some grown point by point and some read from an outside point
 * source. Helpers build these series and compute the expected answers by visiting every point.
 */
#include "graphs/kit/minmax_envelope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <tuple>

using tavrix::kit::MinMaxEnvelope;

namespace {

// A series like the live data: time steps of varying size, some of them 0, noisy values.
MinMaxEnvelope randomSeries(std::size_t n, std::mt19937& rng) {
    std::uniform_real_distribution<double> value(-1000, 1000);
    // Steps of 0 to 4 thousandths, so about one step in five is zero and runs of equal x appear.
    std::uniform_int_distribution<int> step(0, 4);
    MinMaxEnvelope e;
    double x = 0;
    for (std::size_t i = 0; i < n; ++i) {
        e.append(x, value(rng));
        x += step(rng) * 0.001;
    }
    return e;
}

// Reference min and max over the half-open range [first, last). first must be a valid index, since
// its value seeds the result.
MinMaxEnvelope::Extremes bruteForce(const MinMaxEnvelope& e, std::size_t first, std::size_t last) {
    MinMaxEnvelope::Extremes r{e.y(first), e.y(first)};
    for (std::size_t i = first + 1; i < last; ++i) {
        r.min = std::min(r.min, e.y(i));
        r.max = std::max(r.max, e.y(i));
    }
    return r;
}

void expectSame(const MinMaxEnvelope::Extremes& got, const MinMaxEnvelope::Extremes& want) {
    EXPECT_EQ(got.min, want.min);
    EXPECT_EQ(got.max, want.max);
}

// Every column of [from, to] that holds points, found by looking at every point.
std::vector<MinMaxEnvelope::Column> bruteColumns(const MinMaxEnvelope& e, double width,
                                                 std::int64_t from, std::int64_t to) {
    std::vector<MinMaxEnvelope::Column> result;
    for (std::size_t i = 0; i < e.size(); ++i) {
        const double x = e.x(i);
        // Column n covers [n*width, (n+1)*width). Rounding in x/width can put the floor one off,
        // so the two loops nudge n until the product tests agree.
        auto n = static_cast<std::int64_t>(std::floor(x / width));
        while (static_cast<double>(n + 1) * width <= x) {
            ++n;
        }
        while (static_cast<double>(n) * width > x) {
            --n;
        }
        if (n < from || n > to) {
            continue;
        }
        // Points arrive in x order, so each one either extends the last column or opens the next
        // non-empty one; empty columns never appear.
        if (result.empty() || result.back().index != n) {
            // first and last form a half-open index range over the points in the column.
            result.push_back({n, i, i + 1, {e.y(i), e.y(i)}});
        } else {
            auto& c = result.back();
            c.last = i + 1;
            c.extremes.min = std::min(c.extremes.min, e.y(i));
            c.extremes.max = std::max(c.extremes.max, e.y(i));
        }
    }
    return result;
}

void expectSameColumns(const std::vector<MinMaxEnvelope::Column>& got,
                       const std::vector<MinMaxEnvelope::Column>& want) {
    // A size mismatch stops the comparison, since indexing the shorter vector would run past its
    // end.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
        ASSERT_EQ(got[k].index, want[k].index) << "column " << k;
        ASSERT_EQ(got[k].first, want[k].first) << "column " << want[k].index;
        ASSERT_EQ(got[k].last, want[k].last) << "column " << want[k].index;
        expectSame(got[k].extremes, want[k].extremes);
    }
}

}  // namespace

TEST(MinMaxEnvelope, IndexRangesMatchBruteForceAcrossEveryLevel) {
    std::mt19937 rng(7);
    // Long enough for whole buckets of 64, 4096 and 262144 points inside one range.
    const MinMaxEnvelope e = randomSeries(700'000, rng);
    std::uniform_int_distribution<std::size_t> index(0, e.size() - 1);
    for (int trial = 0; trial < 300; ++trial) {
        // Ranges are taken as [a, b+1), so every range holds at least one point.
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
        expectSame(e.extremes(a, b), bruteForce(e, a, b));
    }
}

TEST(MinMaxEnvelope, RangesUpToTheNewestPointHoldWhileTheSeriesGrows) {
    // A bucket reaches the level above only when it is whole: every query reaching the newest
    // point, just before, on and after bucket edges of every size, must still see it all.
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> value(-1000, 1000);
    MinMaxEnvelope e;
    std::uniform_int_distribution<std::size_t> back(1, 40'000);
    for (std::size_t n = 1; n <= 300'000; ++n) {
        e.append(static_cast<double>(n), value(rng));
        // Queries only near the edges of 4096-point buckets, where n mod 4096 is 0, 1, 2, 4094 or
        // 4095, plus every 997th point, keeping the run short.
        const std::size_t edge = n & 4095;
        if (edge > 2 && edge < 4094 && n % 997 != 0) {
            continue;
        }
        // Once the series is long, ranges start 1 to 40000 points back from the newest.
        const std::size_t first = n > 40'000 ? n - back(rng) : 0;
        SCOPED_TRACE(testing::Message() << "range " << first << ".." << n);
        expectSame(e.extremes(first, n), bruteForce(e, first, n));
        // The range over the whole series must agree with overall().
        expectSame(e.extremes(0, n), e.overall());
    }
}

// lowerIndex and upperIndex must return what std::lower_bound and std::upper_bound return, with
// and without a hint.
TEST(MinMaxEnvelope, SearchesFindTheSameEdgesAsTheStandardLibrary) {
    std::mt19937 rng(5);
    const MinMaxEnvelope e = randomSeries(50'000, rng);  // runs of equal x included
    std::vector<double> xs;
    for (std::size_t i = 0; i < e.size(); ++i) {
        xs.push_back(e.x(i));
    }
    std::uniform_int_distribution<std::size_t> index(0, e.size() - 1);
    std::uniform_real_distribution<double> offset(-0.0015, 0.0015);
    for (int trial = 0; trial < 2000; ++trial) {
        // Values on points, between them and beyond both ends; hints at or before the answer.
        const double v = trial % 3 == 0 ? e.x(index(rng)) : e.x(index(rng)) + offset(rng) * 100;
        const auto lower = std::size_t(std::lower_bound(xs.begin(), xs.end(), v) - xs.begin());
        const auto upper = std::size_t(std::upper_bound(xs.begin(), xs.end(), v) - xs.begin());
        // The hint is drawn from 0 to lower, so it never passes the answer.
        const std::size_t hint = lower == 0 ? 0 : index(rng) % (lower + 1);
        ASSERT_EQ(e.lowerIndex(v), lower) << v;
        ASSERT_EQ(e.lowerIndex(v, hint), lower) << v << " from " << hint;
        ASSERT_EQ(e.upperIndex(v), upper) << v;
        ASSERT_EQ(e.upperIndex(v, hint), upper) << v << " from " << hint;
    }
    // Below the first x gives 0. The upper index of the last x, and the lower index past it from a
    // hint equal to size, both give size.
    EXPECT_EQ(e.lowerIndex(-1), 0u);
    EXPECT_EQ(e.upperIndex(e.lastX()), e.size());
    EXPECT_EQ(e.lowerIndex(e.lastX() + 1, e.size()), e.size());
}

// Views run from 10% before the data to 10% past it, at 1 to 1500 columns, so some lie partly
// outside the points or hold none.
TEST(MinMaxEnvelope, ColumnsMatchBruteForceForArbitraryViews) {
    std::mt19937 rng(11);
    const MinMaxEnvelope e = randomSeries(200'000, rng);
    const double end = e.lastX();
    std::uniform_real_distribution<double> at(-0.1 * end, 1.1 * end);
    std::uniform_int_distribution<int> pixels(1, 1500);
    for (int trial = 0; trial < 40; ++trial) {
        double x0 = at(rng);
        double x1 = at(rng);
        if (x0 > x1) {
            std::swap(x0, x1);
        }
        const double width = (x1 - x0) / pixels(rng);
        // Views before x 0 give negative column numbers, which columns() must accept.
        const std::int64_t from = MinMaxEnvelope::columnOf(x0, width);
        const std::int64_t to = MinMaxEnvelope::columnOf(x1, width);
        SCOPED_TRACE(testing::Message() << "columns " << from << ".." << to << " of " << width);
        expectSameColumns(e.columns(width, from, to), bruteColumns(e, width, from, to));
    }
}

// A million points of unit noise with one spike of 1000 and one dip of -1000. At every scale, the
// column holding each must report it as its max or min.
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
    // The whole series on few or many columns, and a zoom around the spike: the columns
    // holding the spike and the dip show them.
    for (auto [x0, x1, pixels] : {std::tuple{0.0, e.lastX(), 1200}, std::tuple{0.0, e.lastX(), 37},
                                  std::tuple{75.0, 80.0, 800}}) {
        SCOPED_TRACE(testing::Message() << "view " << x0 << ".." << x1);
        const double width = (x1 - x0) / pixels;
        const auto columns = e.columns(width, MinMaxEnvelope::columnOf(x0, width),
                                       MinMaxEnvelope::columnOf(x1, width));
        // At most one column per pixel plus one, since a view's ends need not fall on column
        // edges.
        EXPECT_LE(columns.size(), std::size_t(pixels) + 1);
        for (auto [index, value] : {std::pair{spike, 1000.0}, std::pair{dip, -1000.0}}) {
            // The spike sits near x 76.5 and the dip near 9.7, so the 75..80 zoom must hold the
            // spike and leave the dip out of every column.
            const bool inView = e.x(index) >= x0 && e.x(index) <= x1;
            const auto holder = std::find_if(
                columns.begin(), columns.end(),
                [&, index = index](const auto& c) { return c.first <= index && index < c.last; });
            ASSERT_EQ(holder != columns.end(), inView);
            if (inView) {
                EXPECT_EQ(value > 0 ? holder->extremes.max : holder->extremes.min, value);
            }
        }
    }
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
    // Points 1 to 3 share x 1.0 and point 4 is at 3.0. Ties go to the earlier point: 0.5, halfway
    // between 0 and 1, gives 0, and 2.0, halfway between 1 and 3, gives 1. At 2.01, point 4 is
    // nearer.
    for (Case c : {Case{-5, 0}, Case{0.4, 0}, Case{0.5, 0}, Case{0.6, 1}, Case{1.0, 1},
                   Case{2.0, 1}, Case{2.01, 4}, Case{99, 4}}) {
        EXPECT_EQ(e.nearestIndex(c.x), c.want) << "x = " << c.x;
    }
    EXPECT_EQ(e.overall().min, 1);
    EXPECT_EQ(e.overall().max, 5);

    // After clear, the envelope is empty and a new first point alone sets both the overall
    // extremes and the range extremes.
    e.clear();
    EXPECT_TRUE(e.empty());
    e.append(2.0, -7);
    EXPECT_EQ(e.overall().min, -7);
    EXPECT_EQ(e.overall().max, -7);
    EXPECT_EQ(e.extremes(0, 1).min, -7);
}

namespace {

// Points kept elsewhere, as a shared series or a recording keeps them.
class VectorPoints final : public tavrix::kit::PointSourceOf<VectorPoints> {
  public:
    std::size_t size() const final { return ys.size(); }
    double x(std::size_t i) const final { return xs[i]; }
    double y(std::size_t i) const final { return ys[i]; }
    // The envelope reads this count; the test raises it when it replaces the points, marking
    // earlier summaries as stale.
    std::uint64_t generation() const final { return clears; }

    std::vector<double> xs;
    std::vector<float> ys;
    std::uint64_t clears = 0;
};

}  // namespace

// An envelope attached to a source reads the source's points and throws std::logic_error on
// append. Its answers must match a separate envelope given the same points by append.
TEST(MinMaxEnvelope, AnEnvelopeOverASourceAnswersAsOneOverItsOwnPoints) {
    std::mt19937 rng(13);
    std::uniform_real_distribution<double> value(-1000, 1000);
    std::uniform_int_distribution<int> step(0, 4);
    VectorPoints points;
    MinMaxEnvelope over(points);
    MinMaxEnvelope own;
    EXPECT_TRUE(over.attached());
    EXPECT_THROW(over.append(0, 0), std::logic_error);

    double x = 0;
    // Grown in uneven steps across bucket edges of every size up to 4096; the envelope sees
    // only what it was told of.
    for (std::size_t target : {1u, 7u, 8u, 9u, 513u, 4096u, 4097u, 70'001u, 300'000u}) {
        while (points.size() < target) {
            const double y = value(rng);
            points.xs.push_back(x);
            points.ys.push_back(static_cast<float>(y));
            own.append(x, y);
            x += step(rng) * 0.001;
        }
        // Before update, the envelope knows fewer points than the source now holds.
        EXPECT_LT(over.size(), target);
        over.update();
        ASSERT_EQ(over.size(), target);
        SCOPED_TRACE(testing::Message() << target << " points");
        expectSame(over.overall(), own.overall());
        std::uniform_int_distribution<std::size_t> index(0, target - 1);
        for (int trial = 0; trial < 50; ++trial) {
            std::size_t a = index(rng);
            std::size_t b = index(rng);
            if (a > b) {
                std::swap(a, b);
            }
            expectSame(over.extremes(a, b + 1), bruteForce(own, a, b + 1));
            const double v = own.x(a) + (trial % 2 ? 0.0005 : 0.0);
            ASSERT_EQ(over.lowerIndex(v), own.lowerIndex(v)) << v;
            ASSERT_EQ(over.lowerIndex(v, a / 2), own.lowerIndex(v)) << v;
            ASSERT_EQ(over.upperIndex(v, a / 2), own.upperIndex(v)) << v;
            ASSERT_EQ(over.nearestIndex(v), own.nearestIndex(v)) << v;
        }
        // About 700 columns across the data, with a floor on the width for when every x is 0. The
        // query reaches three columns past both ends.
        const double width = std::max(own.lastX(), 0.001) / 700;
        const std::int64_t to = MinMaxEnvelope::columnOf(own.lastX(), width);
        expectSameColumns(over.columns(width, -3, to + 3), bruteColumns(own, width, -3, to + 3));
    }

    // A source cleared and filled again is summed up afresh, and the cached results of the
    // earlier data can tell they are stale.
    const std::uint64_t before = over.generation();
    points.xs.assign({5.0, 6.0});
    points.ys.assign({3.0f, -4.0f});
    ++points.clears;
    EXPECT_EQ(over.size(), 2u);  // until the update, what the source still holds
    over.update();
    EXPECT_GT(over.generation(), before);
    ASSERT_EQ(over.size(), 2u);
    EXPECT_EQ(over.overall().min, -4);
    EXPECT_EQ(over.overall().max, 3);
    // 5.6 is nearer 6.0, the second point.
    EXPECT_EQ(over.nearestIndex(5.6), 1u);

    // Back to points of its own: empty, and appending works again.
    over.attach(nullptr);
    EXPECT_FALSE(over.attached());
    EXPECT_TRUE(over.empty());
    over.append(1.0, 2.0);
    EXPECT_EQ(over.y(0), 2.0);
}
