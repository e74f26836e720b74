// A live page's request head, as anyone on the network may send it.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "live/request_head.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const tavrix::RequestHead head = tavrix::ParseRequestHead(bytes);
    if (head.status == tavrix::HeadStatus::Complete) {
        // What the door acts on must hold what it promises.
        if (head.length > size || head.length > tavrix::kMaxRequestHeadBytes)
            __builtin_trap();
        if (head.path.empty() || head.path.front() != '/')
            __builtin_trap();
        if (!head.key.empty() && !tavrix::IsKeyShaped(head.key))
            __builtin_trap();
    }
    return 0;
}
