#pragma once

// The board's one link: the serial port, the USB link when a USB board is in use, and the
// command layer every command goes through, owned together so that nothing else opens, closes
// or writes to the board. The command layer queues the exchanges and tells their replies,
// time-outs and losses from the event loop; nothing here blocks or spins it.

#include <functional>
#include <memory>

#include "device/comm_port.h"
#include "device/command_layer.h"
#include "device/hid_backend.h"
#include "device/qt_serial_port_io.h"

namespace tavrix {

class AcquisitionSession;
class CaptionView;
class HidReceiver;
class HidTransport;
class Prompts;
struct DeviceStatus;
struct LinkState;

class BoardLink {
  public:
    BoardLink(AcquisitionSession& session, LinkState& link, DeviceStatus& status,
              const Clock& clock, std::unique_ptr<HidBackend> hidBackend);
    ~BoardLink();
    BoardLink(const BoardLink&) = delete;
    BoardLink& operator=(const BoardLink&) = delete;

    CommPort& Serial() { return port_; }
    CommandLayer& Commands() { return commands_; }
    // The USB link while a USB board is in use; null on the serial link or before the look.
    HidTransport* Hid() const { return hid_.get(); }

    // Looks for a USB board (it reports itself within the probe's wait), its reports going to
    // `receiver`. seen(true): the commands go over USB from now on; seen(false): the USB link
    // is gone again and the serial port is the board's.
    void LookForUsbBoard(HidReceiver& receiver, CaptionView& caption, Prompts& prompts,
                         std::function<void(bool seen)> seen);
    // Lets the USB board go (the program ending).
    void CloseUsb();

  private:
    LinkState& link_;
    DeviceStatus& status_;
    QtSerialPortIo io_;
    CommPort port_;
    CommandLayer commands_;
    std::unique_ptr<HidBackend> hidBackend_;
    std::unique_ptr<HidTransport> hid_;
};

}  // namespace tavrix
