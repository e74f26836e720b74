#pragma once

// Starts the desktop's calculator without waiting for it. The command comes from the
// setting "Tools/Calculator" when set, otherwise from the first known calculator found on
// PATH. When none can be started the user is told so, with the setting that chooses one.

#include <QSettings>
#include <QString>

namespace tavrix {

inline constexpr const char* kCalculatorSetting = "Tools/Calculator";

// The command that would be started; empty when there is none.
QString CalculatorCommand(const QSettings& settings);

// True when a calculator was started.
bool StartCalculator(const QSettings& settings);

// Why no calculator started: none found, or the command could not be run; names the setting
// and the file it is kept in.
QString CalculatorNotStarted(const QSettings& settings);

}  // namespace tavrix
