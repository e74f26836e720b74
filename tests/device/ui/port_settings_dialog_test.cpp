// The port settings dialog: what it shows, what OK applies and stores, and the search and the
// type test against the simulated board on a pseudo-terminal.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <functional>
#include <memory>

#include "device/ui/port_settings_dialog.h"
#include "support/board_sim_process.h"
#include "support/exchange_wait.h"
#include "support/link_rig.h"
#include "support/raw_pty_peer.h"
#include "support/wait.h"

namespace tavrix::test {
namespace {

// Skips, rather than fails, a test that needs the simulated board when the build has none; written
// as the first statement so GTEST_SKIP leaves the test body.
#define REQUIRE_BOARD_SIM()            \
    if (!BoardSimProcess::Available()) \
    GTEST_SKIP() << "the simulated board is not part of this build"

// A path that cannot exist, so opening it fails; the auto-set test expects "No such file or
// directory" in its message.
const QString kMissingPort = QStringLiteral("/nonexistent/ttyTAVRIX0");

// Collects a combo box's entries in order, so a whole list can be compared at once.
QStringList Items(const QComboBox* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

// Holds one rig and creates the dialog only on first use, so a test can set the listed ports or
// the stored values before the dialog reads them.
class PortDialogTest : public ::testing::Test {
  protected:
    // The dialog as the program creates it: it reads the store when it is created.
    PortSettingsDialog& Dialog() {
        if (!dialog) {
            dialog = std::make_unique<PortSettingsDialog>(
                rig.port, rig.store, rig.ports, rig.discovery, rig.views, rig.prompts, rig.state);
            // The acquisition control is set as the gate the dialog consults before the board is
            // used; dialogs built directly in a test have no gate.
            dialog->SetBoardUseGate(&rig.control);
        }
        return *dialog;
    }
    // sync writes pending changes to the INI file and reads it again, so the value seen is what
    // the next run would read; the dialog's keys live in the Properties group.
    QString Stored(const char* key) {
        rig.settings.sync();
        return rig.settings.value(QStringLiteral("Properties/") + key).toString();
    }
    // True only when the settings file has no group and no key at all.
    bool NothingStored() {
        rig.settings.sync();
        return rig.settings.childGroups().isEmpty() && rig.settings.allKeys().isEmpty();
    }
    // An ASSERT inside a void helper returns only from the helper; the test goes on, with the
    // missing text printed in the failure.
    void Choose(QComboBox* list, const QString& text) {
        const int index = list->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        list->setCurrentIndex(index);
    }

    LinkRig rig;
    std::unique_ptr<PortSettingsDialog> dialog;
};

// Checks the dialog as built: name, title, each list, the flow and button texts, the group boxes
// and labels, then the defaults of a port not yet configured.
TEST_F(PortDialogTest, ControlsCarryTheirTexts) {
    PortSettingsDialog& d = Dialog();
    EXPECT_EQ(d.objectName(), QStringLiteral("frm_seriale"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Properties communications port"));
    EXPECT_FALSE(d.isVisible());

    EXPECT_EQ(Items(d.cboSpeed()),
              QStringList({"110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200",
                           "28800", "38400", "56000", "57600", "115200", "128000", "256000"}));
    EXPECT_EQ(Items(d.cboDataBits()), QStringList({"4", "5", "6", "7", "8"}));
    EXPECT_EQ(Items(d.cboParity()), QStringList({"Even", "Odd", "None", "Mark", "Space"}));
    EXPECT_EQ(Items(d.cboStopBits()), QStringList({"1", "1.5", "2"}));
    const QStringList flows = {"None", "Xon/Xoff", "RTS", "Xon/RTS"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(d.optFlow(i)->text(), flows[i]);
    EXPECT_EQ(d.cmdOK()->text(), QStringLiteral("OK"));
    EXPECT_EQ(d.cmdCancel()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(d.Cmd_Auto()->text(), QStringLiteral("Auto set"));
    EXPECT_EQ(d.Cmd_test()->text(), QStringLiteral("TEST DAQ Board"));
    EXPECT_TRUE(d.Lbl_info()->text().isEmpty());

    // Group boxes are sorted by "name=title" so the check does not depend on child order.
    QStringList frames;
    for (const QGroupBox* frame : d.findChildren<QGroupBox*>())
        frames << frame->objectName() + "=" + frame->title();
    frames.sort();
    EXPECT_EQ(frames, QStringList({"Frame1=Maximum speed", "Frame5=Stream control",
                                   "fraConnection=Connection settings"}));
    QSet<QString> labels;
    for (const QLabel* label : d.findChildren<QLabel*>())
        labels << label->text();
    for (const char* text : {"Port:", "Data bits:", "Parity:", "Stop bit:"})
        EXPECT_TRUE(labels.contains(text)) << text;

    // The port's initial settings, 115200,n,8,1, no handshaking, no port chosen yet.
    EXPECT_EQ(d.cboSpeed()->currentText(), QStringLiteral("115200"));
    EXPECT_EQ(d.cboParity()->currentText(), QStringLiteral("None"));
    EXPECT_EQ(d.cboDataBits()->currentText(), QStringLiteral("8"));
    EXPECT_EQ(d.cboStopBits()->currentText(), QStringLiteral("1"));
    EXPECT_TRUE(d.optFlow(0)->isChecked());
    EXPECT_TRUE(d.cboPort()->currentText().isEmpty());
    EXPECT_TRUE(d.cboPort()->isEditable());
}

// Listed ports come first in the enumerator's order; the stored path, not among them, is appended
// and chosen.
TEST_F(PortDialogTest, PortsPresentAreListedByNameAndTheStoredOneIsChosen) {
    rig.ports.ports = {"ttyS0", "ttyUSB0"};
    rig.settings.setValue("Properties/CommPort", "/dev/serial/by-id/tavrix-board");
    PortSettingsDialog& d = Dialog();
    EXPECT_EQ(Items(d.cboPort()),
              QStringList({"ttyS0", "ttyUSB0", "/dev/serial/by-id/tavrix-board"}));
    EXPECT_EQ(d.cboPort()->currentText(), QStringLiteral("/dev/serial/by-id/tavrix-board"));

    // A port plugged in later is listed the next time the dialog is shown.
    rig.ports.ports << "ttyACM0";
    // Showing rereads the enumerator; the chosen port stays the stored one.
    d.show();
    EXPECT_TRUE(Items(d.cboPort()).contains("ttyACM0"));
    EXPECT_EQ(d.cboPort()->currentText(), QStringLiteral("/dev/serial/by-id/tavrix-board"));
}

TEST_F(PortDialogTest, OneAndAHalfStopBitsAreStoredAndReadBack) {
    PortSettingsDialog& d = Dialog();
    d.cboPort()->setEditText(kMissingPort);  // closed: only used when opened
    Choose(d.cboSpeed(), "9600");
    Choose(d.cboStopBits(), "1.5");
    // Called directly rather than through OK; no message means it succeeded, and if there is one
    // its text is printed. The stored text is speed, lower-case parity, data bits, stop bits, e.g.
    // "9600,n,8,1.5"; handshaking is stored as the flow index "0".
    d.ApplyPortSettings();
    ASSERT_TRUE(rig.prompts.messages.empty()) << rig.prompts.messages[0].text.toStdString();
    EXPECT_EQ(Stored("Settings"), QStringLiteral("9600,n,8,1.5"));
    EXPECT_EQ(Stored("CommPort"), kMissingPort);
    EXPECT_EQ(Stored("Handshaking"), QStringLiteral("0"));
    EXPECT_EQ(Stored("Echo"), QStringLiteral("False"));

    // A dialog created anew (the next run) reads it back.
    LinkRig next;
    // Only the two values are copied into a fresh rig's store, standing for the file the next run
    // starts with.
    next.settings.setValue("Properties/Settings", Stored("Settings"));
    next.settings.setValue("Properties/CommPort", Stored("CommPort"));
    // Creating the dialog is expected to give the stored settings to the port, so the port reports
    // "9600,n,8,1.5" before anything is shown.
    PortSettingsDialog again(next.port, next.store, next.ports, next.discovery, next.views,
                             next.prompts, next.state);
    EXPECT_EQ(next.port.Settings(), QStringLiteral("9600,n,8,1.5"));
    EXPECT_EQ(again.cboSpeed()->currentText(), QStringLiteral("9600"));
    EXPECT_EQ(again.cboParity()->currentText(), QStringLiteral("None"));
    EXPECT_EQ(again.cboDataBits()->currentText(), QStringLiteral("8"));
    EXPECT_EQ(again.cboStopBits()->currentText(), QStringLiteral("1.5"));
    EXPECT_EQ(again.cboPort()->currentText(), kMissingPort);
}

// The four comma-separated fields are read by position. Parity matches only in lower case:
// "9600,M,8,1" leaves the Even chosen before it, while speed, data bits and stop bits still
// change.
TEST_F(PortDialogTest, SettingsTextIsReadByPositionAndParityCaseSensitively) {
    PortSettingsDialog& d = Dialog();
    struct Case {
        QString text;
        QString speed, parity, dataBits, stopBits;
    };
    // Each case starts from Even; a letter not known in lower case leaves it there.
    const Case cases[] = {
        {"9600,e,8,1", "9600", "Even", "8", "1"},       {"1200,o,7,2", "1200", "Odd", "7", "2"},
        {"115200,n,8,1", "115200", "None", "8", "1"},   {"300,m,5,1.5", "300", "Mark", "5", "1.5"},
        {"57600,s,6,1", "57600", "Space", "6", "1"},    {"9600,M,8,1", "9600", "Even", "8", "1"},
        {"19200,N,7,1.5", "19200", "Even", "7", "1.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Resetting to Even before each case shows whether its letter changed the parity at all.
        Choose(d.cboParity(), "Even");
        d.ShowPortSettings(c.text);
        EXPECT_EQ(d.cboSpeed()->currentText(), c.speed);
        EXPECT_EQ(d.cboParity()->currentText(), c.parity);
        EXPECT_EQ(d.cboDataBits()->currentText(), c.dataBits);
        EXPECT_EQ(d.cboStopBits()->currentText(), c.stopBits);
    }

    // The port writes its parity in lower case, so a stored mark parity comes back as Mark.
    ASSERT_TRUE(rig.port.SetSettings("9600,m,8,1"));
    d.LoadPropertySettings();
    EXPECT_EQ(d.cboParity()->currentText(), QStringLiteral("Mark"));
}

// Loading twice must not append the fixed lists again (16 speeds, 5 data bits, 5 parities, 3 stop
// bits), while the port list is rebuilt from the enumerator with ttyS0 only.
TEST_F(PortDialogTest, ListsAreFilledOnce) {
    PortSettingsDialog& d = Dialog();
    rig.ports.ports = {"ttyS0"};
    d.LoadPropertySettings();
    d.LoadPropertySettings();
    EXPECT_EQ(d.cboSpeed()->count(), 16);
    EXPECT_EQ(d.cboDataBits()->count(), 5);
    EXPECT_EQ(d.cboParity()->count(), 5);
    EXPECT_EQ(d.cboStopBits()->count(), 3);
    EXPECT_EQ(Items(d.cboPort()), QStringList({"ttyS0"}));
}

TEST_F(PortDialogTest, OkWithTheSamePortKeepsItOpenAndAppliesTheSettings) {
    RawPtyPeer peer;
    // The port is opened on the peer before the dialog exists, so showing it must present that
    // path as current.
    ASSERT_TRUE(rig.OpenOn(peer.PortPath()));
    PortSettingsDialog& d = Dialog();
    d.show();
    EXPECT_EQ(d.cboPort()->currentText(), peer.PortPath());
    // Bytes waiting in the port: closing and reopening it would throw them away.
    peer.Write("abc");
    // Waits until the port holds the three bytes; they still being there after OK shows the port
    // was not closed and reopened.
    ASSERT_TRUE(WaitUntil([&] { return rig.port.InBufferCount() == 3; }));

    Choose(d.cboSpeed(), "9600");
    Choose(d.cboStopBits(), "2");
    // The second flow button is handshaking 1, which the port reports as XonXoff and the store
    // keeps as "1".
    d.optFlow(1)->click();
    EXPECT_EQ(d.ChosenHandshaking(), 1);
    // OK on the same port applies 9600 and 2 stop bits in place, stores them and hides the dialog.
    d.cmdOK()->click();

    ASSERT_TRUE(rig.prompts.messages.empty()) << rig.prompts.messages[0].text.toStdString();
    EXPECT_TRUE(rig.port.IsOpen());
    EXPECT_EQ(rig.port.InBufferCount(), 3) << "not reopened";
    EXPECT_EQ(rig.port.Settings(), QStringLiteral("9600,n,8,2"));
    EXPECT_EQ(rig.port.GetHandshaking(), Handshaking::XonXoff);
    EXPECT_EQ(Stored("Settings"), QStringLiteral("9600,n,8,2"));
    EXPECT_EQ(Stored("CommPort"), peer.PortPath());
    EXPECT_EQ(Stored("Handshaking"), QStringLiteral("1"));
    EXPECT_EQ(Stored("Echo"), QStringLiteral("False"));
    EXPECT_FALSE(d.isVisible());
}

// The port starts open on the first peer; OK with the second path typed in must leave it open on
// the second and store that path.
TEST_F(PortDialogTest, OkWithAnotherPortMovesTheOpenPortThere) {
    RawPtyPeer first;
    RawPtyPeer second;
    ASSERT_TRUE(rig.OpenOn(first.PortPath()));
    PortSettingsDialog& d = Dialog();
    d.show();
    d.cboPort()->setEditText(second.PortPath());
    d.cmdOK()->click();

    ASSERT_TRUE(rig.prompts.messages.empty()) << rig.prompts.messages[0].text.toStdString();
    EXPECT_TRUE(rig.port.IsOpen());
    EXPECT_EQ(rig.port.PortName(), second.PortPath());
    EXPECT_EQ(Stored("CommPort"), second.PortPath());
    // The port written to is the new one.
    ASSERT_FALSE(SendCommand(rig.commands, "$T"));
    ASSERT_TRUE(WaitUntil([&] { return second.TakeReceived() == "$T"; }));
}

// Each case gets its own peer and rig so a refusal leaves nothing for the next. Every case expects
// one exclamation message naming the problem, the old port name and 115200,n,8,1 back, nothing
// stored and the dialog still shown.
TEST_F(PortDialogTest, UnusableEntryIsRefusedAndNothingIsStored) {
    struct Case {
        const char* what;
        std::function<void(PortSettingsDialog&)> choose;
        QString messagePart;
        bool portStaysOpen;
    };
    // Chooses 9600 first, so the two settings cases also show that a speed the line took is put
    // back.
    const auto speed = [](PortSettingsDialog& d) {
        d.cboSpeed()->setCurrentIndex(d.cboSpeed()->findText("9600"));
    };
    // Only the port that cannot be opened ends with the old port closed.
    const Case cases[] = {
        {"a port that cannot be opened",
         [](PortSettingsDialog& d) { d.cboPort()->setEditText(kMissingPort); }, kMissingPort,
         false},
        {"no port chosen", [](PortSettingsDialog& d) { d.cboPort()->setEditText(QString()); },
         QStringLiteral("No port chosen"), true},
        {"data bits no port takes",
         [&](PortSettingsDialog& d) {
             speed(d);
             // Index 0 is 4 data bits; the message is expected to quote the settings as
             // "9600,N,4,1".
             d.cboDataBits()->setCurrentIndex(0);
         },
         QStringLiteral("9600,N,4,1"), true},
        // A pseudo-terminal keeps 8 data bits without parity whatever it is asked; the speed
        // it takes, and that is set first.
        {"parity this port does not take",
         [&](PortSettingsDialog& d) {
             speed(d);
             // Index 0 is Even; the message is expected to quote "9600,e,8,1".
             d.cboParity()->setCurrentIndex(0);
         },
         QStringLiteral("9600,e,8,1"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawPtyPeer peer;
        LinkRig r;
        ASSERT_TRUE(r.OpenOn(peer.PortPath()));
        // Built directly, so this dialog has no board-use gate.
        PortSettingsDialog d(r.port, r.store, r.ports, r.discovery, r.views, r.prompts, r.state);
        d.show();
        c.choose(d);
        d.cmdOK()->click();

        ASSERT_EQ(r.prompts.messages.size(), 1u);
        EXPECT_EQ(r.prompts.messages[0].icon, MessageIcon::Exclamation);
        EXPECT_TRUE(r.prompts.messages[0].text.contains(c.messagePart))
            << r.prompts.messages[0].text.toStdString();
        EXPECT_EQ(r.port.PortName(), peer.PortPath()) << "the old port is back";
        EXPECT_EQ(r.port.IsOpen(), c.portStaysOpen);
        EXPECT_EQ(r.port.Settings(), QStringLiteral("115200,n,8,1"));
        // LineBaud reads the program's side through the master, so 115200 there shows the speed
        // itself went back, not only the reported text.
        if (c.portStaysOpen) {
            EXPECT_EQ(peer.LineBaud(), 115200) << "the line runs at the settings reported";
        }
        r.settings.sync();
        EXPECT_TRUE(r.settings.allKeys().isEmpty()) << "nothing stored";
        EXPECT_TRUE(d.isVisible()) << "the dialog stays for another choice";
    }
}

// The dialog exists before the port is opened and set to 57600, as at start-up; each showing must
// present the port in use and what it reports now.
TEST_F(PortDialogTest, EachShowingPresentsThePortInUseAndItsActualSettings) {
    REQUIRE_BOARD_SIM();
    BoardSimProcess board({});
    ASSERT_FALSE(board.PortPath().isEmpty()) << board.Diagnostics().toStdString();
    RawPtyPeer other;
    PortSettingsDialog& d = Dialog();  // created before the port is chosen, as at start-up
    ASSERT_TRUE(rig.OpenOn(board.PortPath()));
    ASSERT_TRUE(rig.port.SetSettings("57600,n,8,1"));
    // QPointer turns null if the dialog is deleted, so the checks below show that Cancel and the
    // close box only hide it.
    QPointer<PortSettingsDialog> alive(&d);

    d.show();
    EXPECT_EQ(d.cboPort()->currentText(), board.PortPath()) << "the port in use";
    EXPECT_EQ(d.cboSpeed()->currentText(), QStringLiteral("57600"));

    // Choices left without OK, by Cancel and by the close box: nothing applied, nothing kept.
    const std::function<void()> leaves[] = {[&] { d.cmdCancel()->click(); },
                                            [&] { EXPECT_TRUE(d.close()); }};
    for (const auto& leave : leaves) {
        d.cboPort()->setEditText(other.PortPath());
        Choose(d.cboSpeed(), "300");
        Choose(d.cboStopBits(), "2");
        Choose(d.cboParity(), "Odd");
        d.optFlow(2)->click();
        leave();
        EXPECT_FALSE(alive.isNull());
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(rig.port.Settings(), QStringLiteral("57600,n,8,1")) << "nothing applied";
        EXPECT_EQ(rig.port.PortName(), board.PortPath());
        EXPECT_TRUE(Stored("Settings").isEmpty()) << "nothing stored";
        EXPECT_TRUE(rig.port.IsOpen());
        // Probe is true only if the board answers, so the line was left as it was.
        EXPECT_TRUE(rig.Probe()) << "the board still answers";

        // Showing again must reset every control to the port's state, with flow button 0 and
        // handshaking 0.
        d.show();
        EXPECT_EQ(d.cboPort()->currentText(), board.PortPath());
        EXPECT_EQ(d.cboSpeed()->currentText(), QStringLiteral("57600"));
        EXPECT_EQ(d.cboStopBits()->currentText(), QStringLiteral("1"));
        EXPECT_EQ(d.cboParity()->currentText(), QStringLiteral("None"));
        EXPECT_TRUE(d.optFlow(0)->isChecked());
        EXPECT_EQ(d.ChosenHandshaking(), 0);
    }
    EXPECT_TRUE(rig.prompts.messages.empty());
}

// With an acquisition running, each of four actions must be refused with its own message and leave
// the port, its settings and the link status as they were.
TEST_F(PortDialogTest, NothingTalksToTheBoardOrChangesItsLineDuringAnAcquisition) {
    REQUIRE_BOARD_SIM();
    // The board streams 30 repetitions; the last check bounds each finished repetition's
    // concentric shift between 340 and 410.
    BoardSimProcess board({"--reps", "30", "--depth", "400", "--conc-speed", "600", "--ecc-speed",
                           "600", "--pause", "0.2"});
    ASSERT_FALSE(board.PortPath().isEmpty()) << board.Diagnostics().toStdString();
    RawPtyPeer other;
    rig.ports.ports = {other.PortPath(), board.PortPath()};
    // Only the name is set; Probe is expected to reach the board and remember the port, which is
    // why CommPort is stored before any case.
    ASSERT_TRUE(rig.port.SetPortName(board.PortPath()));
    ASSERT_TRUE(rig.Probe());
    // The result is not checked; the status checked below expects type 1.
    rig.QueryType();
    PortSettingsDialog& d = Dialog();
    // PressStart returns once control is at rest; the ASSERT then requires that rest to be
    // acquiring, not idle.
    rig.PressStart();
    ASSERT_TRUE(rig.state.Acquiring);

    struct Case {
        const char* what;
        std::function<void()> act;
        QString message;
    };
    const QString changeRefused =
        QStringLiteral("Stop the acquisition before changing the port or its settings.");
    const Case cases[] = {
        {"Auto set", [&] { d.Cmd_Auto()->click(); },
         "Stop the acquisition before searching for the board."},
        {"TEST DAQ Board", [&] { d.Cmd_test()->click(); },
         "Stop the acquisition before testing the board."},
        {"OK on another port",
         [&] {
             d.cboPort()->setEditText(other.PortPath());
             d.cmdOK()->click();
         },
         changeRefused},
        {"OK on another speed",
         [&] {
             Choose(d.cboSpeed(), "9600");
             d.cmdOK()->click();
         },
         changeRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.prompts.messages.clear();
        // Hiding and showing again makes each case start from the port's settings, not the last
        // case's edits.
        d.hide();  // each showing starts from the port's settings
        d.show();
        c.act();
        ASSERT_EQ(rig.prompts.messages.size(), 1u);
        EXPECT_EQ(rig.prompts.messages[0].text, c.message);
        EXPECT_EQ(rig.prompts.messages[0].icon, MessageIcon::Exclamation);
        EXPECT_TRUE(rig.state.Acquiring);
        EXPECT_EQ(rig.port.PortName(), board.PortPath());
        EXPECT_EQ(rig.port.Settings(), QStringLiteral("115200,n,8,1"));
        EXPECT_EQ(rig.status.LinkStatus,
                  QStringLiteral(" connected on ") + board.PortPath() + " DAQ-Board type 1");
    }
    // The other peer heard nothing, so no action sent a probe there.
    EXPECT_TRUE(other.TakeReceived().isEmpty()) << "no probe went to the other port";
    EXPECT_TRUE(Stored("Settings").isEmpty()) << "nothing stored";
    // CommPort still holds the board path stored by the earlier Probe.
    EXPECT_EQ(Stored("CommPort"), board.PortPath());

    // OK with nothing changed only closes the dialog.
    rig.prompts.messages.clear();
    d.hide();
    d.show();
    d.cmdOK()->click();
    EXPECT_TRUE(rig.prompts.messages.empty());
    EXPECT_FALSE(d.isVisible());

    // The stream kept its framing: the repetitions that follow come out as lifted.
    ASSERT_TRUE(WaitUntil([&] { return rig.views.rows.size() >= 3; }));
    rig.PressStop();
    for (const FinishedRepetition& row : rig.views.rows) {
        const RepetitionRecord& rep = rig.state.Repetitions[static_cast<std::size_t>(row.number)];
        EXPECT_GT(rep.ConcShift, 340) << row.number;
        EXPECT_LT(rep.ConcShift, 410) << row.number;
    }
}

// The missing port is listed first, so the search must get past a port that fails to open and find
// the board on the second.
TEST_F(PortDialogTest, AutoSetFindsTheSimulatedBoard) {
    REQUIRE_BOARD_SIM();
    BoardSimProcess board({});
    ASSERT_FALSE(board.PortPath().isEmpty()) << board.Diagnostics().toStdString();
    rig.ports.ports = {kMissingPort, board.PortPath()};
    PortSettingsDialog& d = Dialog();
    d.show();

    d.Cmd_Auto()->click();
    // Checked before Settle lets the search finish: the button is disabled while it runs.
    EXPECT_FALSE(d.Cmd_Auto()->isEnabled()) << "one search at a time";
    ASSERT_TRUE(rig.Settle());

    EXPECT_EQ(d.Lbl_info()->text(), QStringLiteral("DAQ Board connected on ") + board.PortPath());
    // After a search the caption reads "Auto Set", unlike the "Auto set" shown at creation.
    EXPECT_EQ(d.Cmd_Auto()->text(), QStringLiteral("Auto Set"));
    EXPECT_TRUE(d.Cmd_Auto()->isEnabled());
    EXPECT_FALSE(d.isVisible());
    // A board found gives one beep, no message, a hidden dialog and the found port stored and
    // open.
    EXPECT_EQ(rig.prompts.beeps, 1);
    EXPECT_TRUE(rig.prompts.messages.empty());
    const QString status =
        QStringLiteral(" connected on ") + board.PortPath() + " DAQ-Board type 1";
    EXPECT_EQ(rig.status.LinkStatus, status);
    EXPECT_EQ(rig.views.caption, status);
    EXPECT_EQ(Stored("CommPort"), board.PortPath());
    EXPECT_TRUE(rig.port.IsOpen());

    // The lists show the port found, each entry once.
    EXPECT_EQ(d.cboPort()->currentText(), board.PortPath());
    const QStringList ports = Items(d.cboPort());
    // A set built from the list is smaller than the list only if the found port was added a second
    // time.
    EXPECT_EQ(QSet<QString>(ports.begin(), ports.end()).size(), ports.size());
    EXPECT_EQ(d.cboSpeed()->count(), 16);
    EXPECT_EQ(d.cboDataBits()->count(), 5);
    EXPECT_EQ(d.cboParity()->count(), 5);
    EXPECT_EQ(d.cboStopBits()->count(), 3);
}

// With only a port that cannot be opened, the info label must carry the open error, the dialog
// stays, no beep sounds and the caption reads " unplugged".
TEST_F(PortDialogTest, AutoSetWithoutABoardSaysSoAndStays) {
    rig.ports.ports = {kMissingPort};
    PortSettingsDialog& d = Dialog();
    d.show();
    d.Cmd_Auto()->click();
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(d.Lbl_info()->text(), QStringLiteral("DAQ Board not found\nCannot open port ") +
                                        kMissingPort + ": No such file or directory");
    EXPECT_EQ(d.Cmd_Auto()->text(), QStringLiteral("Auto Set"));
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(rig.prompts.beeps, 0);
    EXPECT_EQ(rig.views.caption, QStringLiteral(" unplugged"));
}

TEST_F(PortDialogTest, TestButtonAsksTheBoardItsType) {
    REQUIRE_BOARD_SIM();
    // A board of type 2; the test button must set the link status to type 2 and the scales
    // expected for it: position 1.0, period 0.0002.
    BoardSimProcess board({"--type", "2"});
    ASSERT_FALSE(board.PortPath().isEmpty()) << board.Diagnostics().toStdString();
    PortSettingsDialog& d = Dialog();  // created first, as at start-up
    ASSERT_TRUE(rig.port.SetPortName(board.PortPath()));
    ASSERT_TRUE(rig.Probe());
    // A marker caption shows that the test button changes the status but leaves the caption as it
    // was.
    rig.views.caption = QStringLiteral("as before");
    d.show();

    d.Cmd_test()->click();
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(rig.status.LinkStatus,
              QStringLiteral(" connected on ") + board.PortPath() + " DAQ-Board type 2");
    EXPECT_FLOAT_EQ(rig.link.PositionScale, 1.0f);
    EXPECT_FLOAT_EQ(rig.link.PeriodScale, 0.0002f);
    EXPECT_EQ(rig.views.caption, QStringLiteral("as before")) << "the caption waits";
    // The button is enabled again once the type query has ended.
    EXPECT_TRUE(d.Cmd_test()->isEnabled());
    EXPECT_TRUE(rig.prompts.messages.empty());
}

}  // namespace
}  // namespace tavrix::test
