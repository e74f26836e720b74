/*
 * A QCustomPlot plottable that draws a MinMaxEnvelope series. It draws either a polyline through
 * the points or, when the view holds many points per pixel column, a vertical bar per column
 * spanning the column's lowest and highest y. draw picks the mode on each frame from the number of
 * points in the visible key range. drawBars takes its columns from a ColumnCache kept between
 * frames, paints the bars into a reused QImage, and then adds joining lines. drawnLinePoints_ and
 * drawnBars_ record what the last draw did.
 */
#include "graphs/kit/envelope_plottable.h"

#include <algorithm>
#include <cmath>

namespace tavrix::kit {

EnvelopePlottable::EnvelopePlottable(QCPAxis* keyAxis, QCPAxis* valueAxis,
                                     const MinMaxEnvelope& series)
    : QCPAbstractPlottable(keyAxis, valueAxis), series_(series) {
    setSelectable(QCP::stNone);
}

// Returning -1 means clicks never hit this plottable.
double EnvelopePlottable::selectTest(const QPointF&, bool, QVariant*) const {
    return -1;
}

QCPRange EnvelopePlottable::getKeyRange(bool& foundRange, QCP::SignDomain) const {
    foundRange = !series_.empty();
    return foundRange ? QCPRange(series_.x(0), series_.lastX()) : QCPRange();
}

QCPRange EnvelopePlottable::getValueRange(bool& foundRange, QCP::SignDomain,
                                          const QCPRange&) const {
    foundRange = !series_.empty();
    if (!foundRange) {
        return {};
    }
    const auto all = series_.overall();
    // The value range covers every point of the series, not only those in view. The key range
    // argument is not used.
    return {all.min, all.max};
}

void EnvelopePlottable::draw(QCPPainter* painter) {
    drawnLinePoints_ = 0;
    drawnBars_ = 0;
    QCPAxis* keyAxis = mKeyAxis.data();
    QCPAxis* valueAxis = mValueAxis.data();
    if (!keyAxis || !valueAxis || series_.empty() || mPen.style() == Qt::NoPen) {
        return;
    }
    const QRect area = keyAxis->axisRect()->rect();
    const QCPRange view = keyAxis->range();
    const std::size_t begin = series_.lowerIndex(view.lower);
    const std::size_t end = series_.upperIndex(view.upper, begin);
    // For example, with a plot area 800 pixels wide, up to 800 times kLinePointsPerColumn points
    // in view are still drawn as a line.
    const bool fewPoints =
        end - begin <= std::size_t(kLinePointsPerColumn) * std::size_t(std::max(area.width(), 1));
    // Reversed or vertical key axes always get the line, since the bar mapping assumes columns
    // that run left to right.
    if (fewPoints || keyAxis->rangeReversed() || keyAxis->orientation() != Qt::Horizontal) {
        // The nearest point outside each end takes the line to the edges of the view.
        drawLine(painter, begin > 0 ? begin - 1 : 0, end < series_.size() ? end + 1 : end);
    } else {
        drawBars(painter, view.lower, view.upper, area);
    }
}

void EnvelopePlottable::drawLine(QCPPainter* painter, std::size_t first, std::size_t last) {
    QCPAxis* keyAxis = mKeyAxis.data();
    QCPAxis* valueAxis = mValueAxis.data();
    line_.resize(static_cast<qsizetype>(last - first));
    for (std::size_t i = first; i < last; ++i) {
        line_[static_cast<qsizetype>(i - first)] =
            QPointF(keyAxis->coordToPixel(series_.x(i)), valueAxis->coordToPixel(series_.y(i)));
    }
    applyDefaultAntialiasingHint(painter);
    painter->setPen(mPen);
    painter->setBrush(Qt::NoBrush);
    // A single point would make no visible polyline, so it is drawn as a point.
    if (line_.size() == 1) {
        painter->drawPoint(line_.front());
    } else {
        painter->drawPolyline(line_.constData(), static_cast<int>(line_.size()));
    }
    drawnLinePoints_ = static_cast<int>(line_.size());
}

void EnvelopePlottable::drawBars(QCPPainter* painter, double x0, double x1, const QRect& area) {
    QCPAxis* keyAxis = mKeyAxis.data();
    QCPAxis* valueAxis = mValueAxis.data();
    const auto& columns = cache_.update(series_, x0, x1, area.width());
    if (columns.empty()) {
        return;
    }
    // Grid column n lands on pixel column `shift + n` of the plot area.
    const std::int64_t shift =
        static_cast<std::int64_t>(std::floor(double(cache_.from()) - x0 / cache_.width() + 0.5)) -
        cache_.from();
    // A pen of width 3 gives a reach of 1 pixel each side; a width of 1 or 2 gives 0.
    const int thickness = std::max(1, static_cast<int>(std::lround(mPen.widthF())));
    const int reach = (thickness - 1) / 2;  // extra pixels each way for a thick line
    auto pixelY = [&](double v) {
        // Values far outside the view are cut to just beyond it.
        return std::clamp(valueAxis->coordToPixel(v), area.top() - 2.0, area.bottom() + 2.0);
    };

    // The bar of every column in pixel rows, cut to the plot area.
    bars_.clear();
    int highest = area.bottom();
    int lowest = area.top();
    double previousLast = 0;
    // Starting two below the first index means the first column is never treated as adjacent to a
    // column before it.
    std::int64_t previousColumn = columns.front().index - 2;
    for (const MinMaxEnvelope::Column& col : columns) {
        double lo = col.extremes.min;
        double hi = col.extremes.max;
        if (previousColumn == col.index - 1) {
            // Reach the last value of the column before, so the line has no breaks.
            lo = std::min(lo, previousLast);
            hi = std::max(hi, previousLast);
        }
        previousColumn = col.index;
        // The last y is recorded even for columns skipped below, so the next visible column still
        // joins up.
        previousLast = series_.y(col.last - 1);
        const std::int64_t x = col.index + shift;
        if (x < 0 || x >= area.width()) {
            continue;
        }
        const double y1 = pixelY(hi);
        const double y2 = pixelY(lo);
        // Larger values have smaller pixel rows. A bar lying wholly outside the area ends with top
        // greater than bottom and is dropped.
        const int top = std::max(area.top(), int(std::floor(std::min(y1, y2))) - reach);
        const int bottom = std::min(area.bottom(), int(std::ceil(std::max(y1, y2))) + reach);
        if (top <= bottom) {
            bars_.push_back({static_cast<int>(x), top, bottom});
            highest = std::min(highest, top);
            lowest = std::max(lowest, bottom);
        }
    }

    // The bars are written straight into an image of the rows they use and the image drawn
    // once: several times faster than filling hundreds of rectangles one pixel wide.
    if (!bars_.empty()) {
        // The image spans the full width but only the rows from the highest to the lowest bar. It
        // is reallocated only when that size changes.
        const QSize size(area.width(), lowest - highest + 1);
        if (image_.size() != size) {
            image_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
        }
        image_.fill(Qt::transparent);
        const QRgb color = qPremultiply(mPen.color().rgba());
        auto* pixels = reinterpret_cast<QRgb*>(image_.bits());
        // The stride is counted in pixels, not bytes, for the pointer steps below.
        const qsizetype stride = image_.bytesPerLine() / qsizetype(sizeof(QRgb));
        for (const Bar& bar : bars_) {
            // A thick pen widens each bar by reach columns on each side, cut at the area's edges.
            const int from = std::max(0, bar.column - reach);
            const int to = std::min(area.width() - 1, bar.column + reach);
            for (int x = from; x <= to; ++x) {
                QRgb* p = pixels + (bar.top - highest) * stride + x;
                for (int y = bar.top; y <= bar.bottom; ++y, p += stride) {
                    *p = color;
                }
            }
        }
        painter->drawImage(QPoint(area.left(), highest), image_);
    }

    // Joins across gaps in x, and lines from the points just outside the view.
    painter->setAntialiasing(false);
    painter->setPen(QPen(mPen.color(), thickness));
    // Gives the horizontal centre of the pixel column that a grid column lands on.
    auto columnX = [&](std::int64_t column) { return area.left() + double(column + shift) + 0.5; };
    for (std::size_t k = 1; k < columns.size(); ++k) {
        // A jump in column index means the columns between hold no points. A line joins the
        // earlier column's last point to the later column's first point.
        if (columns[k].index != columns[k - 1].index + 1) {
            painter->drawLine(
                QPointF(columnX(columns[k - 1].index), pixelY(series_.y(columns[k - 1].last - 1))),
                QPointF(columnX(columns[k].index), pixelY(series_.y(columns[k].first))));
        }
    }
    // Points before the first column lie left of the view. The nearest one is joined to the first
    // column.
    if (columns.front().first > 0) {
        const std::size_t i = columns.front().first - 1;
        painter->drawLine(
            QPointF(keyAxis->coordToPixel(series_.x(i)), pixelY(series_.y(i))),
            QPointF(columnX(columns.front().index), pixelY(series_.y(columns.front().first))));
    }
    const std::size_t after = columns.back().last;
    // Likewise for the first point after the last column.
    if (after < series_.size()) {
        painter->drawLine(
            QPointF(columnX(columns.back().index), pixelY(series_.y(after - 1))),
            QPointF(keyAxis->coordToPixel(series_.x(after)), pixelY(series_.y(after))));
    }
    drawnBars_ = static_cast<int>(bars_.size());
}

// The legend shows a horizontal line across the icon's middle in the plot's pen.
void EnvelopePlottable::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
    applyDefaultAntialiasingHint(painter);
    painter->setPen(mPen);
    painter->drawLine(QLineF(rect.left(), rect.center().y(), rect.right(), rect.center().y()));
}

}  // namespace tavrix::kit
