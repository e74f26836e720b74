#pragma once

// The head of an HTTP request as it arrives on a live page's connection: the request line and
// the header lines up to the blank line. Only what the door needs is taken out (the method, the
// path and the access key of the query); the rest is checked for shape and left alone. Plain
// C++ so it can be fuzzed on its own.

#include <cstddef>
#include <string>
#include <string_view>

namespace tavrix {

// No browser sends a head this long for a page like ours; anything longer is refused.
inline constexpr std::size_t kMaxRequestHeadBytes = 8 * 1024;
inline constexpr std::size_t kMaxHeaderLines = 64;

enum class HeadStatus {
    Incomplete,  // the blank line has not come yet and the head is still within bounds
    Complete,
    Malformed,
    TooLarge,
};

struct RequestHead {
    HeadStatus status = HeadStatus::Incomplete;
    std::string method;
    std::string path;  // as sent, without the query; never decoded
    std::string key;   // the value of `key=` in the query; empty when absent or unusable
    bool hasKey = false;
    std::string host;        // the Host header's value, trimmed; empty when absent
    std::size_t length = 0;  // bytes of the head, blank line included, once Complete
};

// Reads the head at the start of `bytes`, which may hold more than the head (a body, a
// pipelined request) or less (Incomplete).
RequestHead ParseRequestHead(std::string_view bytes);

// Whether a Host header names this computer's loopback ("localhost", 127.x.x.x or [::1], with
// or without a port). A page on loopback answers only such requests, so a page elsewhere that
// makes the browser resolve its own name to 127.0.0.1 cannot read the figures.
bool IsLoopbackHost(std::string_view host);

// Whether `key` is made only of the characters our keys use (letters, digits, '-' and '_'),
// with a sane length; a key of any other shape is never compared.
bool IsKeyShaped(std::string_view key);

}  // namespace tavrix
