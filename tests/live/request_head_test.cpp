// The live pages' door reads request heads from anyone on the network.

#include <gtest/gtest.h>

#include <string>

#include "live/live_endpoint.h"
#include "live/request_head.h"

namespace tavrix {
namespace {

struct HeadCase {
    const char* what;
    std::string bytes;
    HeadStatus status;
    const char* path = "";
    const char* key = "";
    bool hasKey = false;
};

TEST(RequestHead, TakesThePathAndTheKeyAndRefusesWhatIsNotAHead) {
    const std::string big(kMaxRequestHeadBytes, 'a');
    const HeadCase cases[] = {
        {"plain page", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", HeadStatus::Complete, "/"},
        {"key in the query", "GET /team?key=Ab_9-z HTTP/1.1\r\nHost: x\r\n\r\n",
         HeadStatus::Complete, "/team", "Ab_9-z", true},
        {"key among others, last wins", "GET /live?a=1&key=one&key=two HTTP/1.1\r\n\r\n",
         HeadStatus::Complete, "/live", "two", true},
        {"key of a foreign shape is never compared", "GET /?key=%27or%271 HTTP/1.1\r\n\r\n",
         HeadStatus::Complete, "/", "", true},
        {"empty key", "GET /?key= HTTP/1.1\r\n\r\n", HeadStatus::Complete, "/", "", true},
        {"body after the head", "GET / HTTP/1.0\r\n\r\nrest", HeadStatus::Complete, "/"},
        {"half a head", "GET / HTTP/1.1\r\nHost: x\r\n", HeadStatus::Incomplete},
        {"nothing yet", "", HeadStatus::Incomplete},
        {"empty request line", "\r\n\r\n", HeadStatus::Malformed},
        {"no version", "GET /\r\n\r\n", HeadStatus::Malformed},
        {"other protocol", "GET / SIP/2.0\r\n\r\n", HeadStatus::Malformed},
        {"target not a path", "GET http://evil/ HTTP/1.1\r\n\r\n", HeadStatus::Malformed},
        {"space in target", "GET /a b HTTP/1.1\r\n\r\n", HeadStatus::Malformed},
        {"control byte in header", std::string("GET / HTTP/1.1\r\nX: a\x01z\r\n\r\n"),
         HeadStatus::Malformed},
        {"header without colon", "GET / HTTP/1.1\r\nHost x\r\n\r\n", HeadStatus::Malformed},
        {"bare LF inside a line", "GET / HTTP/1.1\r\nA: b\nC: d\r\n\r\n", HeadStatus::Malformed},
        {"binary junk", std::string("\x16\x03\x01\x02\x00\r\n\r\n", 9), HeadStatus::Malformed},
        {"endless header", "GET / HTTP/1.1\r\nX: " + big, HeadStatus::TooLarge},
        {"long but complete", "GET / HTTP/1.1\r\nX: " + big + "\r\n\r\n", HeadStatus::TooLarge},
        {"too many lines",
         "GET / HTTP/1.1\r\n" +
             [] {
                 std::string s;
                 for (int i = 0; i < 100; ++i)
                     s += "A: b\r\n";
                 return s;
             }() +
             "\r\n",
         HeadStatus::TooLarge},
    };
    for (const HeadCase& c : cases) {
        SCOPED_TRACE(c.what);
        const RequestHead head = ParseRequestHead(c.bytes);
        EXPECT_EQ(head.status, c.status);
        if (c.status != HeadStatus::Complete)
            continue;
        EXPECT_EQ(head.path, c.path);
        EXPECT_EQ(head.key, c.key);
        EXPECT_EQ(head.hasKey, c.hasKey);
        EXPECT_EQ(head.method, "GET");
        EXPECT_EQ(c.bytes.substr(head.length), c.bytes.substr(c.bytes.find("\r\n\r\n") + 4));
    }
}

TEST(RequestHead, KnowsALoopbackHostFromAnyOther) {
    EXPECT_EQ(ParseRequestHead("GET / HTTP/1.1\r\nhOsT:  127.0.0.1:8080 \r\n\r\n").host,
              "127.0.0.1:8080");
    const std::pair<const char*, bool> hosts[] = {
        {"127.0.0.1", true},
        {"127.0.0.1:8080", true},
        {"127.1.2.3:1", true},
        {"localhost:8080", true},
        {"LOCALHOST", true},
        {"[::1]:8080", true},
        {"[::1]", true},
        {"127.0.0.1.evil.example", false},
        {"evil.example:8080", false},
        {"localhost.evil.example", false},
        {"[::1]x", false},
        {"[::2]:80", false},
        {"127.0.0:80", false},
        {"10.0.0.1:8080", false},
        {"", false},
    };
    for (const auto& [host, loopback] : hosts)
        EXPECT_EQ(IsLoopbackHost(host), loopback) << host;
}

TEST(LiveEndpoint, ReadsPortAndAddressAndStaysOnLoopbackByDefault) {
    struct Case {
        const char* text;
        bool ok;
        const char* address;
        quint16 port;
    };
    const Case cases[] = {
        {"8080", true, "127.0.0.1", 8080},
        {"0", true, "127.0.0.1", 0},
        {"localhost:81", true, "127.0.0.1", 81},
        {"0.0.0.0:8080", true, "0.0.0.0", 8080},
        {"192.168.1.20:9000", true, "192.168.1.20", 9000},
        {"[::1]:8080", true, "::1", 8080},
        {"[::]:8080", true, "::", 8080},
        {"::1:8080", false, "", 0},
        {"example.org:80", false, "", 0},
        {":8080", false, "", 0},
        {"65536", false, "", 0},
        {"-1", false, "", 0},
        {"80a", false, "", 0},
        {"", false, "", 0},
        {"[::1]8080", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto endpoint = ParseLiveEndpoint(QString::fromLatin1(c.text));
        ASSERT_EQ(endpoint.has_value(), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(endpoint->address, QHostAddress(QString::fromLatin1(c.address)));
        EXPECT_EQ(endpoint->port, c.port);
        EXPECT_EQ(endpoint->NeedsKey(), !endpoint->address.isLoopback());
    }
    EXPECT_FALSE(LiveEndpoint().NeedsKey());
    EXPECT_EQ(LiveEndpoint().address, QHostAddress(QHostAddress::LocalHost));

    LiveEndpoint network{QHostAddress(QStringLiteral("10.1.2.3")), 8080};
    EXPECT_EQ(PageAddress(network, 8080, "/team", "K3y"), "http://10.1.2.3:8080/team?key=K3y");
    EXPECT_EQ(PageAddress(LiveEndpoint(), 81, "/", "K3y"), "http://127.0.0.1:81/");
}

}  // namespace
}  // namespace tavrix
