/*
 * Builds the text font from a family list that is tried in order, with a sans-serif style hint as
 * the last fallback.
 */
#include "ui_base/fonts.h"

#include <QStringList>

namespace tavrix {

QFont SansSerifFont(qreal points, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Nimbus Sans"), QStringLiteral("Helvetica")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

}  // namespace tavrix
