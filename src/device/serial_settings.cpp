/*
 * Parses and writes the port's settings text. Parsing returns nothing as soon as any of the four
 * fields fails its check. Writing turns the stop-bit code 15 back into "1.5", so a parsed text
 * writes out the same way, apart from case and spaces.
 */
#include "device/serial_settings.h"

#include <QStringList>

namespace tavrix {

std::optional<SerialSettings> ParseSerialSettings(const QString& text) {
    const QStringList fields = text.split(QLatin1Char(','));
    // A missing or extra field fails: "9600,n,8" has three and "9600,n,8,1," has five.
    if (fields.size() != 4)
        return std::nullopt;
    SerialSettings s;
    bool ok = false;
    s.baud = fields[0].trimmed().toInt(&ok);
    if (!ok || s.baud <= 0)
        return std::nullopt;

    const QString parity = fields[1].trimmed().toLower();
    // The length check is needed because contains() looks for a substring, so "eo" or "ms" would
    // pass without it.
    if (parity.size() != 1 || !QStringLiteral("neoms").contains(parity))
        return std::nullopt;
    s.parity = parity[0].toLatin1();

    s.dataBits = fields[2].trimmed().toInt(&ok);
    if (!ok || s.dataBits < 5 || s.dataBits > 8)
        return std::nullopt;

    const QString stop = fields[3].trimmed();
    if (stop == QLatin1String("1"))
        s.stopBits = 1;
    else if (stop == QLatin1String("1.5"))
        s.stopBits = 15;
    else if (stop == QLatin1String("2"))
        s.stopBits = 2;
    else
        return std::nullopt;
    return s;
}

QString SerialSettingsText(const SerialSettings& s) {
    const QString stop = s.stopBits == 15 ? QStringLiteral("1.5") : QString::number(s.stopBits);
    return QStringLiteral("%1,%2,%3,%4")
        .arg(s.baud)
        .arg(QLatin1Char(s.parity))
        .arg(s.dataBits)
        .arg(stop);
}

}  // namespace tavrix
