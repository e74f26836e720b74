/*
 * Parses the endpoint text the user gives and builds the page address shown for it.
 * ParseLiveEndpoint accepts a bare port, host:port, localhost:port or [IPv6]:port. PageAddress
 * replaces a wildcard bind address with one this machine can be reached at, and adds the key when
 * the endpoint needs one.
 */
#include "live/live_endpoint.h"

#include <QNetworkInterface>

namespace tavrix {

namespace {

std::optional<quint16> PortOf(const QString& text) {
    bool ok = false;
    const uint port = text.toUInt(&ok);
    // The first-digit check keeps out a leading sign or space; an empty text fails too.
    if (!ok || port > 65535 || text.isEmpty() || !text[0].isDigit())
        return std::nullopt;
    return static_cast<quint16>(port);
}

bool IsWildcard(const QHostAddress& a) {
    return a == QHostAddress(QHostAddress::Any) || a == QHostAddress(QHostAddress::AnyIPv4) ||
           a == QHostAddress(QHostAddress::AnyIPv6);
}

// IPv6 goes in brackets so the colon before the port stays unambiguous in the URL.
QString ReachableHost(const QHostAddress& address) {
    if (!IsWildcard(address)) {
        return address.protocol() == QAbstractSocket::IPv6Protocol
                   ? QLatin1Char('[') + address.toString() + QLatin1Char(']')
                   : address.toString();
    }
    // A wildcard bind is shown as the first non-loopback IPv4 address found, else loopback.
    for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
        if (!a.isLoopback() && a.protocol() == QAbstractSocket::IPv4Protocol)
            return a.toString();
    }
    return QStringLiteral("127.0.0.1");
}

}  // namespace

std::optional<LiveEndpoint> ParseLiveEndpoint(const QString& text) {
    const QString t = text.trimmed();
    LiveEndpoint endpoint;
    QString host;
    QString port = t;
    if (t.startsWith(QLatin1Char('['))) {
        // "[::1]:8080" gives close = 4, host "::1", port "8080".
        const qsizetype close = t.indexOf(QLatin1String("]:"));
        if (close < 0)
            return std::nullopt;
        host = t.mid(1, close - 1);
        port = t.mid(close + 2);
    } else if (const qsizetype colon = t.lastIndexOf(QLatin1Char(':')); colon >= 0) {
        host = t.left(colon);
        port = t.mid(colon + 1);
        if (host.contains(QLatin1Char(':')))  // IPv6 without brackets: the port is unclear
            return std::nullopt;
    }
    const auto number = PortOf(port);
    if (!number)
        return std::nullopt;
    endpoint.port = *number;
    // ":8080" has a colon but no host and is refused.
    if (host.isEmpty() && t.contains(QLatin1Char(':')))
        return std::nullopt;
    // "localhost" in any case becomes the IPv4 loopback address; any other non-empty host must be
    // a literal address.
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        endpoint.address = QHostAddress(QHostAddress::LocalHost);
    } else if (!host.isEmpty()) {
        QHostAddress address;
        if (!address.setAddress(host))
            return std::nullopt;
        endpoint.address = address;
    }
    return endpoint;
}

QString AddressText(const QHostAddress& address) {
    return address.toString();
}

QString PageAddress(const LiveEndpoint& endpoint, quint16 port, const QString& path,
                    const QString& key) {
    QString url =
        QStringLiteral("http://%1:%2%3").arg(ReachableHost(endpoint.address)).arg(port).arg(path);
    // The key goes in the query as ?key=, matching what the gate looks for.
    if (endpoint.NeedsKey())
        url += QStringLiteral("?key=") + key;
    return url;
}

}  // namespace tavrix
