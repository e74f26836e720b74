#pragma once

// The program's bold sans-serif texts. Arial and its metric twins come first, so the
// lines laid out for them fit; any sans-serif face stands in where none is installed.

#include <QFont>

namespace tavrix {

QFont SansSerifFont(qreal points, bool bold = true);

}  // namespace tavrix
