/*
 * Lists the system names of the serial ports that Qt reports as available, in Qt's order.
 */
#include "device/port_enumerator.h"

#include <QSerialPortInfo>

namespace tavrix {

QStringList SystemPortEnumerator::PortsPresent() const {
    QStringList names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        names << info.portName();
    return names;
}

}  // namespace tavrix
