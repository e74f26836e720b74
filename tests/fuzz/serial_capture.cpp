// A serial capture: 6-byte records back to back.

#include "capture_replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrix::fuzz::ReplayInput(data, size, tavrix::LinkKind::Serial);
    return 0;
}
