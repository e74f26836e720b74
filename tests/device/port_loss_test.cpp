// The port going away under the program: the far end hangs up, as a pulled cable or a board
// that disappears does.

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "support/link_rig.h"
#include "support/raw_pty_peer.h"
#include "support/wait.h"

namespace tavrix::test {
namespace {

TEST(PortLossTest, HangUpDuringAnAcquisitionStopsItAndNamesThePort) {
    auto peer = std::make_unique<RawPtyPeer>();
    LinkRig rig;
    ASSERT_TRUE(rig.OpenOn(peer->PortPath()));
    rig.session.Begin();
    rig.session.SetSerialStream(true);
    rig.views.startButton = true;

    QElapsedTimer elapsed;
    elapsed.start();
    peer->Close();
    ASSERT_TRUE(WaitUntil([&] { return !rig.state.Acquiring; }));
    std::cout << "acquisition stopped " << elapsed.elapsed() << " ms after the hang-up\n";

    EXPECT_FALSE(rig.views.startButton);
    EXPECT_FALSE(rig.port.IsOpen());
    ASSERT_EQ(rig.prompts.messages.size(), 1u);
    EXPECT_TRUE(rig.prompts.messages[0].text.contains(peer->PortPath()));
    EXPECT_EQ(rig.prompts.messages[0].icon, MessageIcon::Critical);
}

TEST(PortLossTest, HangUpWhileIdleClosesThePortQuietly) {
    RawPtyPeer peer;
    LinkRig rig;
    ASSERT_TRUE(rig.OpenOn(peer.PortPath()));
    peer.Close();
    ASSERT_TRUE(WaitUntil([&] { return !rig.port.IsOpen(); }));
    EXPECT_TRUE(rig.prompts.messages.empty());
}

}  // namespace
}  // namespace tavrix::test
