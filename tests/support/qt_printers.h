#pragma once

// Lets test failures show Qt strings as text.

#include <ostream>

#include <QString>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
