/*
 * Holds the fixed description of the values table's fifteen columns: each column's title and
 * background, a tooltip per column explaining how its phase is delimited, and a space-padded
 * heading naming the three column groups.
 */
#include "graphs/values_columns.h"

namespace tavrix {

// The static locals are built on the first call, and the returned reference stays valid
// afterwards.
const std::array<ValueColumn, kValueListColumns>& ValueColumns() {
    static const QColor white(255, 255, 255);
    static const QColor yellow(255, 255, 0);
    static const QColor green(0, 255, 0);
    // Index order: 0 the repetition number, 1 the time, 2–7 the concentric phase in yellow, 8–13
    // the eccentric phase in white, 14 the note in green. ValueColumnTip relies on the same index
    // ranges.
    static const std::array<ValueColumn, kValueListColumns> columns = {{
        {"N\xB0Rep", white},
        {"Time", white},
        {"Duration", yellow},
        {"Shift", yellow},
        {"AVGspeed", yellow},
        {"MAXspeed", yellow},
        {"TonMAXspeed", yellow},
        {"SonMAXspeed", yellow},
        {"Duration", white},
        {"Shift", white},
        {"AVGspeed", white},
        {"MAXspeed", white},
        {"TonMAXspeed", white},
        {"SonMAXspeed", white},
        {"NOTE", green},
    }};
    return columns;
}

QString ValueColumnTip(int column) {
    const QString lift = QStringLiteral(
        "Lift: from the first record faster than 20 mm/s after the bottom to the first slower "
        "than 15 mm/s after it.\nThe set panel, the set file and the history time each phase "
        "from rest to rest instead (where the bar turns).");
    const QString lowering = QStringLiteral(
        "Lowering: from the top the repetition began at (a rest there included) to the first "
        "record faster than 20 mm/s after the bottom.\nThe set panel, the set file and the "
        "history time the descent alone, from rest to rest.");
    // Each index outside 0–13, negative ones included, falls through to the note's tip.
    if (column == 0)
        return QStringLiteral(
            "Repetition number: every lift of more than the minimum shift. "
            "Greyed: not counted (a partial lift, or excluded by hand: X or "
            "the right button)");
    if (column == 1)
        return QStringLiteral("Time the repetition began, from the set's first movement");
    if (column >= 2 && column <= 7)
        return lift;
    if (column >= 8 && column <= 13)
        return lowering;
    return QStringLiteral("Note typed for the repetition (double-click the row number)");
}

QString ValuesHeading() {
    // The runs of spaces place each group name over its columns, making the heading 5 + 15 + 41 +
    // 16 + 64 + 15 = 156 characters long.
    return QString(5, QLatin1Char(' ')) + QStringLiteral("ABSOLUTE VALUES") +
           QString(41, QLatin1Char(' ')) + QStringLiteral("CONCENTRIC PHASE") +
           QString(64, QLatin1Char(' ')) + QStringLiteral("ECCENTRIC PHASE");
}

}  // namespace tavrix
