#pragma once

// Draws one series straight from its min/max envelope, on the pixel grid of its axes.
//
// A view with few points per pixel column is drawn as a smooth line through the points. A denser
// view is drawn as one vertical bar per pixel column, from the column's lowest to its highest
// value and stretched to reach the last value of the column before: the pixels a one-pixel line
// through every point would cover. Either way the work depends on the width in pixels, not on
// the length of the series.

#include <vector>

#include <qcustomplot.h>

#include "graphs/kit/column_cache.h"
#include "graphs/kit/minmax_envelope.h"

namespace tavrix::kit {

class EnvelopePlottable : public QCPAbstractPlottable {
  public:
    // With more points than this per pixel column a view is drawn as bars.
    static constexpr int kLinePointsPerColumn = 2;

    EnvelopePlottable(QCPAxis* keyAxis, QCPAxis* valueAxis, const MinMaxEnvelope& series);

    // How the last frame was drawn: the points of the line, or the number of bars and how many
    // columns had to be computed for them.
    int drawnLinePoints() const { return drawnLinePoints_; }
    int drawnBars() const { return drawnBars_; }
    std::size_t computedColumns() const { return cache_.computed(); }

    double selectTest(const QPointF& pos, bool onlySelectable,
                      QVariant* details = nullptr) const override;
    QCPRange getKeyRange(bool& foundRange,
                         QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange& inKeyRange = QCPRange()) const override;

  protected:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

  private:
    void drawLine(QCPPainter* painter, std::size_t first, std::size_t last);
    void drawBars(QCPPainter* painter, double x0, double x1, const QRect& area);

    struct Bar {
        int column;  // from the left edge of the plot area
        int top;     // pixel rows, top <= bottom unless cut away entirely
        int bottom;
    };

    const MinMaxEnvelope& series_;
    ColumnCache cache_;
    std::vector<Bar> bars_;
    QImage image_;
    QVector<QPointF> line_;
    int drawnLinePoints_ = 0;
    int drawnBars_ = 0;
};

}  // namespace tavrix::kit
