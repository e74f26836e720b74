#pragma once

// Fonts made smaller until their texts fit: captions and titles keep their words whole on a
// small window instead of losing their ends.

#include <QFont>
#include <QLineEdit>
#include <QStringList>

namespace tavrix::kit {

// `font`, or the largest smaller size down to `smallestPoints` (in half points), at which every
// one of `texts` is at most `width` pixels wide. Below that size the smallest is returned.
QFont FittingFont(QFont font, const QStringList& texts, int width, qreal smallestPoints = 6.0);

// The width a line edit sets its text in: inside its frame and its text margins.
int LineEditTextWidth(const QLineEdit& edit);

}  // namespace tavrix::kit
