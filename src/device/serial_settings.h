#pragma once

// The port's settings text: speed in baud, parity letter, data bits, stop bits, separated by
// commas ("115200,n,8,1").

#include <QString>
#include <optional>

namespace tavrix {

struct SerialSettings {
    qint32 baud = 115200;
    char parity = 'n';  // n none, e even, o odd, m mark, s space
    int dataBits = 8;   // 5 to 8
    int stopBits = 1;   // 1, 2, or 15 for one and a half

    friend bool operator==(const SerialSettings&, const SerialSettings&) = default;
};

// Nothing when the text is not a valid settings text.
std::optional<SerialSettings> ParseSerialSettings(const QString& text);
QString SerialSettingsText(const SerialSettings& settings);

// 0 none, 1 XON/XOFF, 2 RTS, 3 RTS and XON/XOFF.
enum class Handshaking { None = 0, XonXoff = 1, Rts = 2, RtsXonXoff = 3 };

}  // namespace tavrix
