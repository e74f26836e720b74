#include "graphs/kit/plot_picture.h"

#include <qcustomplot.h>

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>

namespace tavrix::kit {

namespace {

constexpr QSize kReferenceSize(800, 500);
constexpr double kSmallestScale = 0.6;

// The title's lines, each centred, in the plot's own font a little larger and bold.
int TitleHeight(const QFont& font, const QStringList& lines) {
    return lines.isEmpty() ? 0
                           : QFontMetrics(font).lineSpacing() * static_cast<int>(lines.size()) + 8;
}

// Draws the title and the plot in logical units: `logical` is the whole picture's size at the
// screen's scale; the painter's window maps it onto the device.
void DrawPicture(QCustomPlot& plot, QCPPainter& painter, QSize logical, const QStringList& lines) {
    QFont font = plot.font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() > 0 ? font.pointSizeF() * 1.2 : 11);
    painter.setFont(font);
    const int titleHeight = TitleHeight(font, lines);
    painter.fillRect(QRect(QPoint(0, 0), logical), Qt::white);
    if (titleHeight > 0) {
        painter.setPen(Qt::black);
        const int line = QFontMetrics(font).lineSpacing();
        for (int i = 0; i < lines.size(); ++i)
            painter.drawText(QRect(0, 4 + i * line, logical.width(), line), Qt::AlignCenter,
                             lines[i]);
    }
    painter.save();
    painter.translate(0, titleHeight);
    plot.toPainter(&painter, logical.width(), std::max(1, logical.height() - titleHeight));
    painter.restore();
}

}  // namespace

double PictureScale(QSize picture, QSize shown) {
    if (shown.width() < 100 || shown.height() < 60)
        shown = kReferenceSize;
    const double ratio = std::min(static_cast<double>(picture.width()) / shown.width(),
                                  static_cast<double>(picture.height()) / shown.height());
    // A picture much smaller than the screen's plot still needs room for its axes and legend.
    return std::max(kSmallestScale, ratio);
}

bool SavePlotPicture(QCustomPlot& plot, const QString& path, PictureKind kind, QSize size,
                     const QString& title, QString* error) {
    if (size.width() < 1 || size.height() < 1) {
        if (error)
            *error = QStringLiteral("The picture has no size.");
        return false;
    }
    const double scale = PictureScale(size, plot.size());
    const QSize logical(std::max(1, static_cast<int>(std::lround(size.width() / scale))),
                        std::max(1, static_cast<int>(std::lround(size.height() / scale))));
    const QStringList lines =
        title.isEmpty() ? QStringList() : title.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QRect oldViewport = plot.viewport();
    // Reduced, a one-pixel line would be smeared over two rows of pale pixels: plotted lines are
    // drawn sharp instead.
    const QCP::AntialiasedElements oldSharp = plot.notAntialiasedElements();
    if (scale < 1)
        plot.setNotAntialiasedElements(oldSharp | QCP::aePlottables);
    bool saved = false;
    if (kind == PictureKind::Png) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QCPPainter painter;
        if (painter.begin(&image)) {
            painter.setMode(QCPPainter::pmNoCaching);
            // Lines grow with the text; in a reduced picture they stay a pixel wide.
            painter.setMode(QCPPainter::pmNonCosmetic, scale > 1);
            painter.setWindow(QRect(QPoint(0, 0), logical));
            DrawPicture(plot, painter, logical, lines);
            painter.end();
            saved = image.save(path, "PNG");
        }
    } else {
        QPdfWriter writer(path);
        writer.setCreator(QStringLiteral("Tavrix"));
        writer.setTitle(lines.isEmpty() ? QString() : lines.front());
        writer.setResolution(96);
        writer.setPageLayout(
            QPageLayout(QPageSize(QSizeF(size), QPageSize::Point, QString(), QPageSize::ExactMatch),
                        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QCPPainter painter;
        if (painter.begin(&writer)) {
            painter.setMode(QCPPainter::pmVectorized);
            painter.setMode(QCPPainter::pmNoCaching);
            painter.setMode(QCPPainter::pmNonCosmetic, scale > 1);
            painter.setWindow(QRect(QPoint(0, 0), logical));
            DrawPicture(plot, painter, logical, lines);
            saved = painter.end();
        }
    }
    plot.setNotAntialiasedElements(oldSharp);
    // Drawing at another size leaves the plot laid out for it until its next frame.
    plot.setViewport(oldViewport);
    plot.replot(QCustomPlot::rpQueuedReplot);
    if (!saved && error)
        *error = QStringLiteral("The picture could not be written to %1.").arg(path);
    return saved;
}

}  // namespace tavrix::kit
