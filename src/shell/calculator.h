#pragma once

// Starts the desktop's calculator without waiting for it. The command comes from the
// setting "Tools/Calculator" when set, otherwise from the first known calculator found on
// PATH. A calculator that cannot be started is ignored: the button simply does nothing.

#include <QSettings>
#include <QString>

namespace tavrix {

inline constexpr const char* kCalculatorSetting = "Tools/Calculator";

// The command that would be started; empty when there is none.
QString CalculatorCommand(const QSettings& settings);

// True when a calculator was started.
bool StartCalculator(const QSettings& settings);

}  // namespace tavrix
