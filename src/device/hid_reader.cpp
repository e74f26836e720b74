/*
 * Runs Run on a jthread that polls the connection with a short time-out and emits each report that
 * has bytes as a copied QByteArray. A read error ends the thread after Failed is emitted.
 */
#include "device/hid_reader.h"

#include <array>

namespace tavrix {

HidReader::HidReader(HidConnection& connection, QObject* parent)
    : QObject(parent), connection_(connection) {}

HidReader::~HidReader() {
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
}

void HidReader::Start() {
    // Start does nothing while the thread already exists.
    if (!thread_.joinable())
        thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

void HidReader::Run(std::stop_token stop) {
    std::array<std::uint8_t, kReportBytes> data{};
    while (!stop.stop_requested()) {
        const int count = connection_.ReadTimeout(data, kReadTimeoutMs);
        if (count < 0) {
            emit Failed();
            return;
        }
        if (count > 0)
            emit ReportRead(QByteArray(reinterpret_cast<const char*>(data.data()), count));
    }
}

}  // namespace tavrix
