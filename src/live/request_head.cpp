/*
 * Parses an HTTP request head in place, copying out only the fields it keeps. ParseRequestHead
 * finds the blank line, enforces the size bounds and splits the head into CRLF lines. The first
 * line goes to ParseRequestLine, which takes the method, the path and the query's key through
 * TakeKey. Every later line goes to TakeHeaderLine, which checks its shape and keeps Host. Any
 * failed line stops parsing with Malformed. IsLoopbackHost and IsKeyShaped stand alone for
 * callers, and TakeKey also uses IsKeyShaped.
 */
#include "live/request_head.h"

#include <algorithm>
#include <cctype>

namespace tavrix {

namespace {

constexpr std::size_t kMaxKeyLength = 64;

bool IsTokenChar(char c) {
    // RFC 9110's tchar.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Header values may hold tab and every byte from space upward except DEL, bytes of 0x80 and above
// included.
bool IsVisibleOrSpace(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u == '\t' || (u >= 0x20 && u != 0x7f);
}

// Only printable ASCII without space may appear in a target, so raw spaces, control bytes and
// non-ASCII bytes all make the request line malformed.
bool IsTargetChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u < 0x7f;
}

// "key" among the query's name=value pairs; the last one wins, as a browser's URL parser
// would have it.
void TakeKey(std::string_view query, RequestHead& head) {
    // For example "a=1&key=ab&key=x!y" leaves hasKey true and key empty, because the last pair
    // wins and "x!y" is not key-shaped; a bare "key" with no '=' also gives an empty key.
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        const std::size_t eq = pair.find('=');
        if (pair.substr(0, eq) != "key")
            continue;
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
        head.hasKey = true;
        head.key = IsKeyShaped(value) ? std::string(value) : std::string();
    }
}

bool ParseRequestLine(std::string_view line, RequestHead& head) {
    // The request line must be exactly method, target and version joined by single spaces: sp1 ==
    // 0 refuses an empty method, and sp2 == sp1 + 1 an empty target, which is what makes
    // target.front() below safe to call.
    const std::size_t sp1 = line.find(' ');
    if (sp1 == std::string_view::npos || sp1 == 0)
        return false;
    const std::size_t sp2 = line.find(' ', sp1 + 1);
    if (sp2 == std::string_view::npos || sp2 == sp1 + 1)
        return false;
    const std::string_view method = line.substr(0, sp1);
    const std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    // Everything after the second space is the version, so a third space or trailing text fails
    // the comparison below.
    const std::string_view version = line.substr(sp2 + 1);
    if (!std::all_of(method.begin(), method.end(), IsTokenChar))
        return false;
    if (target.front() != '/' || !std::all_of(target.begin(), target.end(), IsTargetChar))
        return false;
    if (version != "HTTP/1.1" && version != "HTTP/1.0")
        return false;
    head.method = method;
    // The path is cut at '?' and then at '#', and the query at '#': "/team?key=ab#x" gives path
    // "/team" and query "key=ab".
    const std::size_t q = target.find('?');
    const std::string_view path = target.substr(0, q);
    head.path = path.substr(0, path.find('#'));
    if (q != std::string_view::npos) {
        std::string_view query = target.substr(q + 1);
        TakeKey(query.substr(0, query.find('#')), head);
    }
    return true;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // Each char goes through unsigned char before tolower, because a negative char would be
    // undefined behaviour there.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trimmed(std::string_view s) {
    // Only space and tab are trimmed, the optional whitespace around a header value.
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool TakeHeaderLine(std::string_view line, RequestHead& head) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = line.substr(colon + 1);
    // The name must be all token characters, so "Host : x", with a space before the colon, is
    // malformed; a later Host header replaces an earlier one.
    if (!std::all_of(name.begin(), name.end(), IsTokenChar) ||
        !std::all_of(value.begin(), value.end(), IsVisibleOrSpace))
        return false;
    if (EqualsIgnoringCase(name, "host"))
        head.host = Trimmed(value);
    return true;
}

}  // namespace

bool IsLoopbackHost(std::string_view host) {
    std::string_view name = host;
    // A bracketed host is loopback only when it is exactly "[::1]", optionally followed by a colon
    // and port; any other text after ']' refuses it.
    if (name.starts_with('[')) {
        const std::size_t close = name.find(']');
        if (close == std::string_view::npos)
            return false;
        const std::string_view rest = name.substr(close + 1);
        if (!rest.empty() && !rest.starts_with(':'))
            return false;
        return name.substr(1, close - 1) == "::1";
    }
    // Otherwise everything from the last colon on is taken as a port: "localhost:8080" is checked
    // as "localhost".
    if (const std::size_t colon = name.rfind(':'); colon != std::string_view::npos)
        name = name.substr(0, colon);
    if (EqualsIgnoringCase(name, "localhost"))
        return true;
    if (!name.starts_with("127."))
        return false;
    int dots = 0;
    for (char c : name) {
        if (c == '.')
            ++dots;
        else if (c < '0' || c > '9')
            return false;
    }
    return dots == 3;
}

bool IsKeyShaped(std::string_view key) {
    // Between 1 and kMaxKeyLength (64) characters.
    if (key.empty() || key.size() > kMaxKeyLength)
        return false;
    return std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_';
    });
}

RequestHead ParseRequestHead(std::string_view bytes) {
    RequestHead head;
    const std::size_t end = bytes.find("\r\n\r\n");
    // The head must end in CR LF CR LF.
    if (end == std::string_view::npos) {
        // Lines ending in a bare LF are not ours to guess at: the head must end properly
        // within the bound, or it is refused.
        head.status =
            bytes.size() >= kMaxRequestHeadBytes ? HeadStatus::TooLarge : HeadStatus::Incomplete;
        return head;
    }
    // length counts the blank line's four bytes: a terminator found at offset 100 gives length
    // 104. A head whose blank line ends past 8192 bytes is refused even though it is complete.
    head.length = end + 4;
    if (head.length > kMaxRequestHeadBytes) {
        head.status = HeadStatus::TooLarge;
        return head;
    }
    // Every line here ends in CR LF, so each find below succeeds; the empty line of the terminator
    // is left out.
    std::string_view rest = bytes.substr(0, end + 2);  // every line with its CR LF
    std::size_t lineNumber = 0;
    while (!rest.empty()) {
        const std::size_t eol = rest.find("\r\n");
        const std::string_view line = rest.substr(0, eol);
        rest = rest.substr(eol + 2);
        // A stray CR or LF inside a line (a bare LF line ending, for instance) makes the whole
        // head Malformed.
        if (line.find('\r') != std::string_view::npos ||
            line.find('\n') != std::string_view::npos) {
            head.status = HeadStatus::Malformed;
            return head;
        }
        const bool ok = lineNumber == 0 ? ParseRequestLine(line, head) : TakeHeaderLine(line, head);
        if (!ok) {
            head.status = HeadStatus::Malformed;
            return head;
        }
        // Counted after each line is parsed: the request line plus 64 headers pass, and a 65th
        // header line makes the head TooLarge.
        if (++lineNumber > kMaxHeaderLines + 1) {
            head.status = HeadStatus::TooLarge;
            return head;
        }
    }
    head.status = HeadStatus::Complete;
    return head;
}

}  // namespace tavrix
