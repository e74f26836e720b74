#pragma once

// A QR code of a text as a black-on-white picture, for a phone to scan the page's address
// off the screen.

#include <QImage>
#include <QString>

namespace tavrix {

// Each module `scale` pixels square, with the four-module quiet zone scanners need; a null
// image when the text cannot be encoded.
QImage QrImage(const QString& text, int scale = 6);

}  // namespace tavrix
