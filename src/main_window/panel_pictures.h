#pragma once

// The pictures of the command panel's buttons, drawn in code: a disk drive, a waste bin, a
// chart, a sine wave, a clock and a calculator.

#include <QPixmap>

namespace tavrix {

enum class PanelPicture { DiskDrive, WasteBin, Chart, SineWave, Clock, Calculator };

QPixmap PanelPixmap(PanelPicture picture, int side = 64);

}  // namespace tavrix
