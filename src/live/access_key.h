#pragma once

// The access key of the live pages on a network address: part of the page's address, so a
// phone that scanned the code needs nothing else, and nobody who merely reaches the port sees
// anything. It is not a password: it is shown in the dialog and renewed at will.

#include <QString>

namespace tavrix {

// 128 random bits from the system's source, as 22 URL-safe characters.
QString NewAccessKey();

// Compares in a time that does not depend on where the two first differ.
bool SameKey(const QString& given, const QString& expected);

}  // namespace tavrix
