#pragma once

// The USB HID devices of the machine as the link needs them: a list of what is plugged, and
// a connection to one device that reads input reports and writes output reports. hidapi
// provides it on a real system; tests plug in a fake board.

#include <QString>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tavrix {

// The board's USB identifiers: only a device with both is taken as the board.
inline constexpr std::uint16_t kBoardVendorId = 0x0461;
inline constexpr std::uint16_t kBoardProductId = 0x0020;

struct HidDeviceInfo {
    QString path;  // what tells two plugged devices apart, e.g. /dev/hidraw3
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;

    bool IsBoard() const { return vendorId == kBoardVendorId && productId == kBoardProductId; }
    friend bool operator==(const HidDeviceInfo&, const HidDeviceInfo&) = default;
};

enum class HidOpenError { NotFound, PermissionDenied, Other };

struct HidOpenFailure {
    HidOpenError kind = HidOpenError::Other;
    QString path;    // the device that could not be opened, when one was found
    QString reason;  // the system's account of it
};

// One open device. Reads come from the reader thread and writes from the user-interface
// thread, possibly at the same moment; an implementation must allow exactly that.
class HidConnection {
  public:
    virtual ~HidConnection() = default;
    // Waits up to timeoutMs for one input report and copies its data (without a report ID)
    // into data. The number of bytes, 0 when nothing came in time, -1 when the device failed
    // or went away.
    virtual int ReadTimeout(std::span<std::uint8_t> data, int timeoutMs) = 0;
    // Writes one output report, report ID first. The bytes written, or -1.
    virtual int Write(std::span<const std::uint8_t> report) = 0;
};

class HidBackend {
  public:
    virtual ~HidBackend() = default;
    // Every HID device plugged in now.
    virtual std::vector<HidDeviceInfo> Enumerate() = 0;
    // Opens the first device with these identifiers; nothing, and why in *failure, when it
    // cannot.
    virtual std::unique_ptr<HidConnection> Open(std::uint16_t vendorId, std::uint16_t productId,
                                                HidOpenFailure* failure) = 0;
};

}  // namespace tavrix
