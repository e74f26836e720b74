#pragma once

// Why this user may not open a device file, and what gives access: on Linux a serial port
// belongs to a group (usually "dialout") whose members may open it.

#include <QString>

namespace tavrix {

// Empty when the user may read and write the device, or when it is missing (no permission
// question then); otherwise the step that gives access, naming the group that owns it.
QString PortAccessRemedy(const QString& path);

}  // namespace tavrix
