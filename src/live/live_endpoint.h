#pragma once

// Where the live pages listen, as the user writes it: "PORT" (this computer only),
// "ADDRESS:PORT" or "[IPV6]:PORT". Only addresses, never host names to look up, bar
// "localhost".

#include <QHostAddress>
#include <QString>
#include <optional>

namespace tavrix {

inline constexpr quint16 kDefaultLivePort = 8080;

struct LiveEndpoint {
    QHostAddress address{QHostAddress::LocalHost};
    quint16 port = kDefaultLivePort;  // 0: any free port

    // Off the loopback address anyone on the network could look: a key is needed.
    bool NeedsKey() const { return !address.isLoopback(); }
};

std::optional<LiveEndpoint> ParseLiveEndpoint(const QString& text);

// The address as the user reads it back ("127.0.0.1", "0.0.0.0", "::1").
QString AddressText(const QHostAddress& address);

// The address of a page as a browser elsewhere reaches it: a wildcard address becomes this
// computer's first network address. path starts with '/'; the key is added when needed.
QString PageAddress(const LiveEndpoint& endpoint, quint16 port, const QString& path,
                    const QString& key);

}  // namespace tavrix
