#pragma once

// Starts the desktop's calculator without waiting for it. The command comes from the
// setting "Tools/Calculator" when set, otherwise from the first known calculator found on
// PATH. When none can be started the user is told so and may choose the program, which the
// setting then keeps.

#include <QSettings>
#include <QString>

#include "interfaces/prompts.h"

namespace tavrix {

inline constexpr const char* kCalculatorSetting = "Tools/Calculator";

// The command that would be started; empty when there is none.
QString CalculatorCommand(const QSettings& settings);

// True when a calculator was started.
bool StartCalculator(const QSettings& settings);

// Why no calculator started: none found, or the command could not be run; says that the user
// may choose one, and names the setting and the file it is kept in.
QString CalculatorNotStarted(const QSettings& settings);

// The calculator button and menu: starts the calculator; when none starts, says why and offers
// a file dialog to choose the program, which is kept in the setting and started. True when a
// calculator was started.
bool RunCalculator(QSettings& settings, Prompts& prompts);

}  // namespace tavrix
