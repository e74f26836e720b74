#include "graphs/kit/text_fit.h"

#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <cmath>

namespace tavrix::kit {

namespace {

int Widest(const QFont& font, const QStringList& texts) {
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    return widest;
}

}  // namespace

QFont FittingFont(QFont font, const QStringList& texts, int width, qreal smallestPoints) {
    const qreal points = font.pointSizeF();
    if (points <= 0 || Widest(font, texts) <= width)
        return font;  // fits, or sized in pixels and left to its owner
    // Glyphs snap to whole pixels, so widths do not follow the size smoothly: half-point steps
    // down from the size given find the largest that fits.
    for (qreal size = std::floor(2 * points) / 2; size > smallestPoints; size -= 0.5) {
        font.setPointSizeF(size);
        if (Widest(font, texts) <= width)
            return font;
    }
    font.setPointSizeF(smallestPoints);
    return font;
}

int LineEditTextWidth(const QLineEdit& edit) {
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.lineWidth = edit.hasFrame()
                           ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit)
                           : 0;
    const QRect contents =
        edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    // A line edit keeps two pixels clear on either side of its text.
    constexpr int kLineEditMargin = 2;
    const QMargins margins = edit.textMargins();
    return std::max(0, contents.width() - margins.left() - margins.right() - 2 * kLineEditMargin);
}

}  // namespace tavrix::kit
