/*
 * Encodes the text as UTF-8 bytes with libqrencode at error-correction level M, letting the
 * library pick the smallest fitting version. It then paints each dark module as a black square on
 * white, shifted by the quiet zone. For example, a 25-module code at scale 4 gives (25 + 8) × 4 =
 * 132 pixels a side.
 */
#include "live/qr_image.h"

#include <qrencode.h>

#include <QPainter>

namespace tavrix {

QImage QrImage(const QString& text, int scale) {
    const QByteArray utf8 = text.toUtf8();
    QRcode* code = QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!code)
        return {};
    constexpr int kQuietZone = 4;
    const int modules = code->width + 2 * kQuietZone;
    QImage image(modules * scale, modules * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // The low bit of each module byte marks a dark module; the other bits are ignored.
            if (code->data[y * code->width + x] & 1)
                painter.fillRect((x + kQuietZone) * scale, (y + kQuietZone) * scale, scale, scale,
                                 Qt::black);
        }
    }
    painter.end();
    QRcode_free(code);
    return image;
}

}  // namespace tavrix
