/*
 * Wraps hidapi as a HidBackend. The backend starts the library once, lists every HID device as
 * path, vendor and product, and opens a device by vendor and product id. An open yields a
 * connection holding two handles on the first matching path, one for reads and one for writes.
 * When an open fails, the cause goes to HidOpenFailure, and the file's access tells a permission
 * refusal from other failures.
 */
#include "device/hidapi_backend.h"

#include <hidapi.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavrix {

namespace {

// A null text from hid_error gives an empty string, so callers test isEmpty rather than null.
QString LastError(hid_device* device) {
    const wchar_t* text = hid_error(device);
    return text != nullptr ? QString::fromWCharArray(text) : QString();
}

// hidapi keeps each handle's error text unguarded, so a read and a write on one handle at
// the same moment could race on it. Each thread gets a handle of its own on the same device.
class HidapiConnection final : public HidConnection {
  public:
    HidapiConnection(hid_device* reader, hid_device* writer) : reader_(reader), writer_(writer) {}
    // The connection owns both handles from construction on and closes each exactly once here.
    ~HidapiConnection() override {
        hid_close(reader_);
        hid_close(writer_);
    }
    HidapiConnection(const HidapiConnection&) = delete;
    HidapiConnection& operator=(const HidapiConnection&) = delete;

    // Returns hid_read_timeout's result as it stands: the byte count read, 0 on timeout, -1 on
    // error.
    int ReadTimeout(std::span<std::uint8_t> data, int timeoutMs) override {
        return hid_read_timeout(reader_, data.data(), data.size(), timeoutMs);
    }
    int Write(std::span<const std::uint8_t> report) override {
        return hid_write(writer_, report.data(), report.size());
    }

  private:
    hid_device* reader_;
    hid_device* writer_;
};

}  // namespace

// initialised_ records whether hid_init succeeded; the destructor calls hid_exit only in that
// case.
HidapiBackend::HidapiBackend() : initialised_(hid_init() == 0) {}

HidapiBackend::~HidapiBackend() {
    if (initialised_)
        hid_exit();
}

std::vector<HidDeviceInfo> HidapiBackend::Enumerate() {
    std::vector<HidDeviceInfo> devices;
    if (!initialised_)
        return devices;
    // Ids of 0 and 0 list every device; the linked list is freed after its entries are copied.
    hid_device_info* all = hid_enumerate(0, 0);
    for (const hid_device_info* d = all; d != nullptr; d = d->next)
        devices.push_back({QString::fromLocal8Bit(d->path), d->vendor_id, d->product_id});
    hid_free_enumeration(all);
    return devices;
}

std::unique_ptr<HidConnection> HidapiBackend::Open(std::uint16_t vendorId, std::uint16_t productId,
                                                   HidOpenFailure* failure) {
    HidOpenFailure why;
    std::unique_ptr<HidConnection> connection;
    if (!initialised_) {
        why = {HidOpenError::Other, {}, QStringLiteral("the HID library could not start")};
    } else {
        // When several devices match, only the first entry's path is opened.
        hid_device_info* found = hid_enumerate(vendorId, productId);
        if (found == nullptr) {
            why = {HidOpenError::NotFound, {}, QStringLiteral("no such device is plugged in")};
        } else {
            // The path is copied because the enumeration it points into is freed further down.
            const QByteArray path(found->path);
            hid_device* reader = hid_open_path(path.constData());
            // The writer is opened only after the reader, so a null writer covers both failures.
            hid_device* writer = reader != nullptr ? hid_open_path(path.constData()) : nullptr;
            if (writer != nullptr) {
                connection = std::make_unique<HidapiConnection>(reader, writer);
            } else {
                // errno is saved at once, since the calls that follow may overwrite it.
                const int openErrno = errno;
                why.path = QString::fromLocal8Bit(path);
                // hid_error with a null device gives the library's last error text; strerror of
                // the saved errno is used only when that text is empty.
                why.reason = LastError(nullptr);
                if (why.reason.isEmpty())
                    why.reason = QString::fromLocal8Bit(std::strerror(openErrno));
                // hidapi does not say why an open failed; the file's access does.
                const bool denied = ::access(path.constData(), R_OK | W_OK) != 0 &&
                                    (errno == EACCES || errno == EPERM);
                // Only EACCES or EPERM from access counts as denied; a path that has vanished
                // (ENOENT) is reported as Other.
                why.kind = denied ? HidOpenError::PermissionDenied : HidOpenError::Other;
                // Without this close, a reader opened when the writer failed would leak.
                if (reader != nullptr)
                    hid_close(reader);
            }
        }
        hid_free_enumeration(found);
    }
    // The caller's failure is written only when no connection is returned.
    if (!connection && failure != nullptr)
        *failure = why;
    return connection;
}

}  // namespace tavrix
