/*
 * Makes and checks the live pages' access key: NewAccessKey encodes 16 system-random bytes as
 * unpadded base64url, and SameKey compares keys.
 */
#include "live/access_key.h"

#include <QByteArray>
#include <QRandomGenerator>

namespace tavrix {

QString NewAccessKey() {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    const QByteArray bytes(reinterpret_cast<const char*>(words), sizeof words);
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool SameKey(const QString& given, const QString& expected) {
    // An empty expected key never matches, so an unset key admits nobody.
    if (expected.isEmpty() || given.size() != expected.size())
        return false;
    unsigned difference = 0;
    for (qsizetype i = 0; i < given.size(); ++i)
        difference |= given[i].unicode() ^ expected[i].unicode();
    return difference == 0;
}

}  // namespace tavrix
