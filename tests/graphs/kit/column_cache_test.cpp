/*
 * Checks that ColumnCache::update always returns the same columns as a fresh
 * MinMaxEnvelope::columns over the cache's width and range, while computed() counts the columns it
 * had to redo. Pans and appends are expected to redo few columns. Zooms, resizes and refilled
 * series are expected to redo nearly all of them.
 */
#include "graphs/kit/column_cache.h"

#include <gtest/gtest.h>

#include <random>

using tavrix::kit::ColumnCache;
using tavrix::kit::MinMaxEnvelope;

namespace {

// Compares index, first, last, min and max of every column. ASSERT stops at the first mismatch, so
// a failure names one column.
void expectFresh(const ColumnCache& cache, const std::vector<MinMaxEnvelope::Column>& got,
                 const MinMaxEnvelope& series) {
    const auto want = series.columns(cache.width(), cache.from(), cache.to());
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
        ASSERT_EQ(got[k].index, want[k].index);
        ASSERT_EQ(got[k].first, want[k].first) << "column " << want[k].index;
        ASSERT_EQ(got[k].last, want[k].last) << "column " << want[k].index;
        ASSERT_EQ(got[k].extremes.min, want[k].extremes.min) << "column " << want[k].index;
        ASSERT_EQ(got[k].extremes.max, want[k].extremes.max) << "column " << want[k].index;
    }
}

class ColumnCacheTest : public ::testing::Test {
  protected:
    // Steps of 0 to 3 thousandths mean a step of 0 repeats an x, so the series holds duplicate x
    // values.
    void append(int count) {
        for (int i = 0; i < count; ++i) {
            series.append(x, value(rng));
            x += step(rng) * 0.001;
        }
    }

    // The fixed seed makes the series and the drags the same on every run.
    std::mt19937 rng{17};
    std::uniform_real_distribution<double> value{-500, 500};
    std::uniform_int_distribution<int> step{0, 3};
    MinMaxEnvelope series;
    double x = 0;
    ColumnCache cache;
};

TEST_F(ColumnCacheTest, PansReuseColumnsAndGiveWhatAFreshComputationGives) {
    append(100'000);
    const int pixels = 500;
    double x0 = 10;
    double x1 = 40;
    expectFresh(cache, cache.update(series, x0, x1, pixels), series);
    EXPECT_GT(cache.computed(), std::size_t(pixels));

    // Drags of a few pixels either way, as the mouse gives them: both ends move by the same
    // amount, so the scale is kept even where rounding makes the width differ in its last bit.
    std::uniform_int_distribution<int> drag(-40, 40);
    const double pixel = (x1 - x0) / pixels;
    for (int k = 0; k < 50; ++k) {
        const int d = drag(rng);
        x0 += d * pixel;
        x1 += d * pixel;
        expectFresh(cache, cache.update(series, x0, x1, pixels), series);
        // A drag of d pixels brings about d new columns into view, plus two for the edges: a drag
        // of -7 may redo 9.
        EXPECT_LE(cache.computed(), std::size_t(std::abs(d) + 2)) << "drag " << d;
    }
}

TEST_F(ColumnCacheTest, AppendsRecomputeOnlyTheColumnsTheyReach) {
    append(50'000);
    const double x0 = 0;
    const double x1 = x * 1.25;  // room ahead of the data, as the time axis leaves
    const int pixels = 800;
    expectFresh(cache, cache.update(series, x0, x1, pixels), series);
    for (int k = 0; k < 30; ++k) {
        // Every fourth frame appends nothing, so an unchanged series must still match.
        append(k % 4 == 0 ? 0 : 37);
        expectFresh(cache, cache.update(series, x0, x1, pixels), series);
        EXPECT_LE(cache.computed(), std::size_t(pixels / 4)) << "frame " << k;
    }
}

TEST_F(ColumnCacheTest, ZoomResizeAndClearStartAfresh) {
    append(20'000);
    // A zoom is expected to redo at least 400 of these 401 columns.
    const std::size_t all = 401;
    cache.update(series, 1, 11, 400);
    cache.update(series, 1, 11, 400);
    EXPECT_LE(cache.computed(), 2u);

    expectFresh(cache, cache.update(series, 1, 6, 400), series);  // zoom
    EXPECT_GE(cache.computed(), all - 1);
    expectFresh(cache, cache.update(series, 1, 6, 300), series);  // narrower widget
    EXPECT_GE(cache.computed(), 300u);

    series.clear();
    x = 0;
    // A cache that reused columns from the old series would then give wrong values, and
    // expectFresh would catch it.
    append(30'000);  // more points than before the clear, all different
    expectFresh(cache, cache.update(series, 1, 6, 300), series);
    EXPECT_GE(cache.computed(), 300u);

    series.clear();
    EXPECT_TRUE(cache.update(series, 1, 6, 300).empty());
}

}  // namespace
