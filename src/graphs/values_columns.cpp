#include "graphs/values_columns.h"

namespace tavrix {

const std::array<ValueColumn, kValueListColumns>& ValueColumns() {
    static const QColor white(255, 255, 255);
    static const QColor yellow(255, 255, 0);
    static const QColor green(0, 255, 0);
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

QString ValuesHeading() {
    return QString(5, QLatin1Char(' ')) + QStringLiteral("ABSOLUTE VALUES") +
           QString(41, QLatin1Char(' ')) + QStringLiteral("CONCENTRIC PHASE") +
           QString(64, QLatin1Char(' ')) + QStringLiteral("ECCENTRIC PHASE");
}

}  // namespace tavrix
