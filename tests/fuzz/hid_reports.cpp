// USB input reports: 64 bytes each, eight records, back to back.

#include "capture_replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrix::fuzz::ReplayInput(data, size, tavrix::LinkKind::Hid);
    return 0;
}
