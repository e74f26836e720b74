/*
 * HidBackend on hidapi; copying is deleted because the object owns the library's start and exit.
 */
#pragma once

// HidBackend on hidapi (the hidraw back end on Linux).

#include "device/hid_backend.h"

namespace tavrix {

class HidapiBackend final : public HidBackend {
  public:
    HidapiBackend();
    ~HidapiBackend() override;
    HidapiBackend(const HidapiBackend&) = delete;
    HidapiBackend& operator=(const HidapiBackend&) = delete;

    std::vector<HidDeviceInfo> Enumerate() override;
    std::unique_ptr<HidConnection> Open(std::uint16_t vendorId, std::uint16_t productId,
                                        HidOpenFailure* failure) override;

  private:
    // When false, Enumerate returns nothing and Open fails with HidOpenError::Other.
    bool initialised_ = false;
};

}  // namespace tavrix
