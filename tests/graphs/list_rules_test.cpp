// The arithmetic behind the window: the layout in twips, the time window that follows the
// selected row, and the row a repetition graph cursor points at.

#include <gtest/gtest.h>

#include "graphs/graph_window_layout.h"
#include "graphs/list_alignment.h"

namespace tavrix {
namespace {

TEST(TimeWindow, MovesTenSecondsWideOnlyWhenTheStartLiesOutside) {
    struct Case {
        double t;
        bool moves;
        double minimum, maximum;
    };
    const Case cases[] = {
        {12.0, true, 11.0, 21.0},  // before the window: one second inside its left edge
        {33.5, true, 24.5, 34.5},  // after it: one second inside its right edge
        {25.0, false, 20, 30},     // inside: the window stays
        {20.0, false, 20, 30},     // on an edge counts as inside
        {30.0, false, 20, 30},
    };
    for (const Case& c : cases) {
        const auto window = TimeWindowFor(20, 30, c.t);
        ASSERT_EQ(window.has_value(), c.moves) << "t = " << c.t;
        if (window) {
            EXPECT_DOUBLE_EQ(window->first, c.minimum) << "t = " << c.t;
            EXPECT_DOUBLE_EQ(window->second, c.maximum) << "t = " << c.t;
        }
    }
}

TEST(RowAtCursor, TheRepetitionNumberRoundedHalvesToEvenKeepsToTheRows) {
    struct Case {
        double x;
        int rows;
        std::optional<int> row;
    };
    const Case cases[] = {
        {1.0, 10, 0},  // repetition 1 is the first row
        {2.5, 10, 1},  // repetition 2
        {3.5, 10, 3},  // repetition 4
        {1.49, 10, 0},
        {1.51, 10, 1},
        {10.0, 10, 9},
        {25.0, 10, 9},  // beyond the last row: the last row
        {1e12, 10, 9},  // beyond any row index there could be
        {0.4, 10, 0},   // before the first: the first
        {-3.0, 10, 0},
        {4.0, 0, std::nullopt},  // nothing to select
        {std::nan(""), 5, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RowAtCursor(c.x, c.rows), c.row) << "x = " << c.x << ", rows " << c.rows;
}

TEST(GraphWindowLayout, SitsBelowTheHeaderAndSharesOutTheArea) {
    const QRectF window = GraphWindowRect(15000, 9000);
    EXPECT_EQ(window, QRectF(0, 1080, 15000, 6750));

    const double W = 15000, H = 6750;
    const GraphWindowControls c = LayOutGraphWindow(W, H);
    EXPECT_EQ(c.slide, QRectF(0, 0, 1500, 0.7 * H));
    EXPECT_EQ(c.timeGraph, QRectF(1500, 0, 6750, 0.7 * H));
    EXPECT_EQ(c.numericDisplay, c.timeGraph);
    EXPECT_EQ(c.repetitionGraph, QRectF(8250, 0, 6750, 0.7 * H));
    EXPECT_EQ(c.heading, QRectF(0, 0.7 * H, W, H / 26));
    for (int i = 0; i < kValueListColumns; ++i) {
        const auto k = static_cast<std::size_t>(i);
        EXPECT_DOUBLE_EQ(c.titles[k].left(), i * W / 15);
        EXPECT_DOUBLE_EQ(c.titles[k].top(), 0.7 * H + H / 26);
        EXPECT_DOUBLE_EQ(c.titles[k].height(), H / 26);
        EXPECT_DOUBLE_EQ(c.lists[k].left(), i * W / 15);
        EXPECT_DOUBLE_EQ(c.lists[k].top(), 0.7 * H + 2 * H / 26);
        EXPECT_DOUBLE_EQ(c.lists[k].top() + c.lists[k].height(), H);  // down to the bottom
    }
}

}  // namespace
}  // namespace tavrix
