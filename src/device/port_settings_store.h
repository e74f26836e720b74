#pragma once

// The port settings kept in the per-user settings store, section "Properties": "Settings"
// (the settings text), "CommPort" (the port's system name), "Handshaking" and "Echo".

#include <QSettings>
#include <QString>

#include "device/comm_port.h"
#include "interfaces/prompts.h"

namespace tavrix {

// The program passes QSettings("Tavrix", "Tavrix"); tests pass a store of their own.
class PortSettingsStore {
  public:
    PortSettingsStore(QSettings& settings, Prompts& prompts)
        : settings_(settings), prompts_(prompts) {}

    // Applies the stored settings text and port to the port (not opened here) and turns
    // handshaking off. An invalid stored value is reported and stops the rest.
    void LoadPortSettings(CommPort& port);

    // Remembers the port where the board answered.
    void StoreCommPort(const QString& portName);
    QString StoredCommPort() const;

    // What the port dialog writes when confirmed.
    void StoreProperties(const QString& settingsText, const QString& portName,
                         Handshaking handshaking);

  private:
    QSettings& settings_;
    Prompts& prompts_;
};

}  // namespace tavrix
