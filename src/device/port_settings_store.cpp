/*
 * Reads and writes the "Properties" keys in the injected QSettings. LoadPortSettings applies the
 * stored settings text, then the port name, then turns handshaking off, stopping at the first
 * refusal and showing its account as an exclamation message. Every store call syncs at once.
 */
#include "device/port_settings_store.h"

namespace tavrix {

namespace {
const QString kSettingsKey = QStringLiteral("Properties/Settings");
const QString kCommPortKey = QStringLiteral("Properties/CommPort");
const QString kHandshakingKey = QStringLiteral("Properties/Handshaking");
const QString kEchoKey = QStringLiteral("Properties/Echo");
}  // namespace

void PortSettingsStore::LoadPortSettings(CommPort& port) {
    QString failure;
    const QString text = settings_.value(kSettingsKey, QString()).toString();
    // An empty stored text leaves the port's current settings; invalid text returns before the
    // port name is touched.
    if (!text.isEmpty() && !port.SetSettings(text, &failure)) {
        prompts_.Message(failure, MessageIcon::Exclamation);
        return;
    }
    // "0" is what a store written for numbered ports holds when no port was chosen.
    const QString name = settings_.value(kCommPortKey, QString()).toString().trimmed();
    bool ok = true;
    // An empty name or "0" leaves the port name unchanged, and ok stays true so handshaking is
    // still turned off.
    if (!name.isEmpty() && name != QLatin1String("0"))
        ok = port.SetPortName(name, &failure);
    if (ok)
        ok = port.SetHandshaking(Handshaking::None, &failure);
    if (!ok)
        prompts_.Message(failure, MessageIcon::Exclamation);
}

void PortSettingsStore::StoreCommPort(const QString& portName) {
    settings_.setValue(kCommPortKey, portName);
    settings_.sync();
}

QString PortSettingsStore::StoredCommPort() const {
    const QString name = settings_.value(kCommPortKey, QString()).toString().trimmed();
    // Maps "0" to empty, as LoadPortSettings does.
    return name == QLatin1String("0") ? QString() : name;
}

void PortSettingsStore::StoreProperties(const QString& settingsText, const QString& portName,
                                        Handshaking handshaking) {
    settings_.setValue(kSettingsKey, settingsText);
    settings_.setValue(kCommPortKey, portName);
    // Handshaking is stored as the enum's integer value, and Echo as "False" every time.
    settings_.setValue(kHandshakingKey, QString::number(static_cast<int>(handshaking)));
    settings_.setValue(kEchoKey, QStringLiteral("False"));
    settings_.sync();
}

}  // namespace tavrix
