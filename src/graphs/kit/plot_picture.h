#pragma once

// A plot saved as a picture to be read away from the program: a PNG image of exactly the size
// asked for, or a PDF page of that many points, with a title line above the plot saying what it
// shows. A picture of another size than the plot on the screen is drawn as the screen's plot
// enlarged or reduced, text and lines with it, so its labels keep their place in the picture.

#include <QSize>
#include <QString>

class QCustomPlot;

namespace tavrix::kit {

enum class PictureKind { Png, Pdf };

// How much larger than `shown` (the plot's size on the screen) the picture is drawn: the
// smaller of the two ratios, never below 0.6, where text is still legible; `shown` empty or
// tiny counts as 800 x 500.
double PictureScale(QSize picture, QSize shown);

// Draws `plot` into `path` at `size` (PNG pixels, PDF points) with `title` (lines parted by
// "\n"; none when empty) above it. The plot's own layout on the screen is left as it was. False,
// with the reason, when the file cannot be written or the size is empty.
bool SavePlotPicture(QCustomPlot& plot, const QString& path, PictureKind kind, QSize size,
                     const QString& title, QString* error = nullptr);

}  // namespace tavrix::kit
