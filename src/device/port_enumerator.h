#pragma once

// The serial ports present on the system, by system name; injectable so a search can be
// run over chosen ports.

#include <QStringList>

namespace tavrix {

class PortEnumerator {
  public:
    virtual ~PortEnumerator() = default;
    virtual QStringList PortsPresent() const = 0;
};

class SystemPortEnumerator final : public PortEnumerator {
  public:
    QStringList PortsPresent() const override;
};

}  // namespace tavrix
