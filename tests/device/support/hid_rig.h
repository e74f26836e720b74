#pragma once

// The program's HID link on a fake board, beside the serial link and acquisition control of
// a LinkRig, wired as the program wires them in HID mode: the serial port stays closed.

#include "device/hid_receiver.h"
#include "device/hid_transport.h"
#include "support/fake_hid_board.h"
#include "support/link_rig.h"

namespace tavrix::test {

class HidRig {
  public:
    explicit HidRig(int boardType = 1,
                    const sim::MotionProfile& profile = sim::MotionProfile::Squats({}))
        : board(boardType, profile),
          receiver(rig.session, rig.reception),
          hid(board, rig.link, rig.status, receiver, rig.views, rig.prompts) {
        rig.link.Kind = LinkKind::None;
        rig.commands.SetHidDevice(&hid);
        QObject::connect(&hid, &HidTransport::BoardLost, &rig.control,
                         &AcquisitionControl::OnHidBoardLost);
    }

    LinkRig rig;
    FakeHidBoard board;
    HidReceiver receiver;
    HidTransport hid;
};

}  // namespace tavrix::test
