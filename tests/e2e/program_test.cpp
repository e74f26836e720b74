// The whole program against the simulated board: start-up, an acquisition, closing.

#include <gtest/gtest.h>

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "acquisition/ui/frm_intestazione.h"
#include "device/ui/port_settings_dialog.h"
#include "files/setup_dialog.h"
#include "files/setup_dialog_host.h"
#include "files/text_locale.h"
#include "graphs/frm_edit_grafici.h"
#include "graphs/frm_grafici.h"
#include "shell/application.h"
#include "support/board_sim_process.h"
#include "support/fake_hid_board.h"
#include "support/scripted_prompts.h"
#include "support/widget_lookup.h"
#include "tavrix/version.h"

namespace tavrix {
namespace {

class NoPorts final : public PortEnumerator {
  public:
    QStringList PortsPresent() const override { return {}; }
};

class ProgramTest : public ::testing::Test {
  protected:
    ProgramTest() {
        QSettings(QStringLiteral("Tavrix"), QStringLiteral("Tavrix")).clear();
        options.dataDir = data.path();
        options.splash = false;
    }

    std::unique_ptr<Application> Start(std::unique_ptr<test::FakeHidBoard> hid = {}) {
        Application::Seams seams;
        seams.prompts = &prompts;
        seams.ports = &ports;
        seams.hidBackend = hid ? std::move(hid) : std::make_unique<test::FakeHidBoard>();
        auto app = std::make_unique<Application>(options, std::move(seams));
        app->Main();
        return app;
    }

    QTemporaryDir data;
    ProgramOptions options;
    test::ScriptedPrompts prompts;
    NoPorts ports;
};

TEST_F(ProgramTest, StartUpFindsTheBoardOnTheGivenPort) {
    test::BoardSimProcess board({"--type", "1"});
    ASSERT_FALSE(board.PortPath().isEmpty()) << board.Diagnostics().toStdString();
    options.port = board.PortPath();
    auto app = Start();
    EXPECT_TRUE(app->Link().SerialLink);
    EXPECT_FALSE(app->Link().HidLink);
    EXPECT_EQ(app->MainWindow().windowTitle(), QString::fromStdString(VersionCaption()) +
                                                   " connected on " + board.PortPath() +
                                                   " DAQ-Board type 1");
    EXPECT_TRUE(app->MainWindow().isVisible());
    EXPECT_FALSE(app->PortDialog().isVisible());
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(ProgramTest, WithoutABoardTheSearchIsShownAndTheMainWindowStillComes) {
    options.port = data.filePath("no-such-port");
    auto app = Start();
    EXPECT_TRUE(app->MainWindow().isVisible());
    EXPECT_EQ(app->PortDialog().windowTitle(), "Testing...");
    EXPECT_FALSE(app->PortDialog().isVisible());
    // The type query had no answer: its failure is reported, the caption stays unplugged.
    EXPECT_TRUE(app->MainWindow().windowTitle().endsWith(" unplugged"));
}

TEST_F(ProgramTest, UsbBoardIsTakenFirstWithABeep) {
    auto hid = std::make_unique<test::FakeHidBoard>(1);
    hid->Plug();
    auto app = Start(std::move(hid));
    EXPECT_TRUE(app->Link().HidLink);
    EXPECT_FALSE(app->Link().SerialLink);
    EXPECT_EQ(prompts.beeps, 1);
    EXPECT_EQ(app->MainWindow().windowTitle(),
              QString::fromStdString(VersionCaption()) + " Plugged via HID DAQ-Board type 1");
}

TEST_F(ProgramTest, AcquisitionListsTheRepetitionsTheAnalysisPublished) {
    test::BoardSimProcess board({"--fast", "--reps", "5", "--pause", "0.3"});
    ASSERT_FALSE(board.PortPath().isEmpty());
    options.port = board.PortPath();
    auto app = Start();
    app->Test().MinShiftMm = 100;

    Frm_cmd& panel = app->CommandPanel();
    QTest::mouseClick(panel.Button_Memo, Qt::LeftButton);
    QTest::mouseClick(panel.Button_start, Qt::LeftButton);
    ASSERT_TRUE(app->State().Acquiring);
    ASSERT_TRUE(
        test::ProcessEventsUntil([&] { return app->GraphWindow().RowCount() >= 4; }, 30000));
    // Opening a recording now would mix it with the live set: refused, nothing asked.
    app->MainWindow().mnuFileApri->trigger();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text,
              QStringLiteral("Stop the acquisition before opening a recording."));
    EXPECT_TRUE(prompts.fileRequests.empty());
    EXPECT_TRUE(app->State().Acquiring);
    QTest::mouseClick(panel.Button_start, Qt::LeftButton);
    EXPECT_FALSE(app->State().Acquiring);

    const auto rows = app->GraphWindow().ValueRows();
    ASSERT_EQ(static_cast<int>(rows.size()), app->State().RepIndex - 1);
    const TextLocale locale = TextLocaleFrom(QLocale());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto k = static_cast<std::int32_t>(r + 1);
        EXPECT_EQ(rows[r], ValueRowOf(k, app->State().Repetitions[r + 1], locale)) << "row " << r;
    }
    // The stop while recording wrote both files to the program folder.
    const QStringList written = QDir(data.path()).entryList({"*.csv"}, QDir::Files);
    EXPECT_EQ(written.size(), 2) << written.join(", ").toStdString();
}

TEST_F(ProgramTest, SetUpRecordStopAndReopenTheRecording) {
    test::BoardSimProcess board({"--fast", "--reps", "6", "--pause", "0.3"});
    ASSERT_FALSE(board.PortPath().isEmpty());
    options.port = board.PortPath();
    auto app = Start();

    // The set-up, as a coach types it: one new entry a row, then OK.
    Frm_utente* setup = app->SetupHost().ShowSetup();
    ASSERT_NE(setup, nullptr);
    const std::pair<int, const char*> entries[] = {{0, "Blue"},  {1, "Anna"}, {2, "120"},
                                                   {3, "Squat"}, {4, "1000"}, {5, "110"},
                                                   {6, "90"},    {7, "100"}};
    for (const auto& [row, value] : entries) {
        prompts.inputAnswers.push_back(QString::fromLatin1(value));
        setup->Cmd_add_Click(row);
    }
    setup->Cmd_ok_Click();
    ASSERT_TRUE(prompts.messages.empty()) << prompts.messages[0].text.toStdString();
    EXPECT_EQ(app->Test().AthleteName, "Anna");
    EXPECT_EQ(app->Test().Vmax, 1000);
    const QString athleteDir = data.filePath("Blue/Anna");
    EXPECT_EQ(QDir(app->Setup().AthleteDir).absolutePath(), QDir(athleteDir).absolutePath());

    Frm_cmd& panel = app->CommandPanel();
    QTest::mouseClick(panel.Button_Memo, Qt::LeftButton);
    QTest::mouseClick(panel.Button_start, Qt::LeftButton);
    ASSERT_TRUE(
        test::ProcessEventsUntil([&] { return app->GraphWindow().RowCount() >= 4; }, 30000));
    QTest::mouseClick(panel.Button_start, Qt::LeftButton);
    const auto live = app->GraphWindow().ValueRows();

    // Both files are in the athlete's folder: the samples and one line a listed repetition.
    const QStringList files = QDir(athleteDir).entryList({"*.csv"}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 2) << files.join(", ").toStdString();
    const QString repetitions =
        athleteDir + "/" + *std::find_if(files.begin(), files.end(), [](const QString& f) {
            return f.startsWith("Squat_");
        });
    QFile repetitionsFile(repetitions);
    ASSERT_TRUE(repetitionsFile.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = repetitionsFile.readAll().split('\n');
    EXPECT_EQ(lines.size(), 2 + static_cast<qsizetype>(live.size()) + 1);  // the last is empty
    EXPECT_TRUE(lines[2].startsWith("Anna;Squat;120"));
    const QString samples =
        athleteDir + "/" + (files[0].startsWith("Squat_") ? files[1] : files[0]);

    // Reopening the samples file brings the same values list back.
    QTest::mouseClick(panel.Button_Reset, Qt::LeftButton);
    EXPECT_EQ(app->GraphWindow().RowCount(), 0);
    prompts.fileAnswers.push_back(samples);
    app->MainWindow().mnuFileApri->trigger();
    EXPECT_EQ(app->GraphWindow().ValueRows(), live);
}

TEST_F(ProgramTest, ChildWindowsTileTheMainWindowAtEverySize) {
    options.port = data.filePath("no-such-port");
    auto app = Start();
    for (const QSize size : {QSize(1000, 700), QSize(1600, 1000)}) {
        app->MainWindow().resize(size);
        QCoreApplication::processEvents();
        const QWidget* client = app->MainWindow().ClientArea();
        const int w = client->width(), h = client->height();
        const QRect header = app->Header().geometry();
        const QRect graphs = app->GraphWindow().geometry();
        const QRect panel = app->CommandPanel().geometry();
        SCOPED_TRACE(w);
        // Header 12 %, graph window 75 %, command panel 13 % of the inner height, stacked.
        EXPECT_EQ(header.top(), 0);
        EXPECT_NEAR(header.height(), 0.12 * h, 1);
        EXPECT_NEAR(graphs.top(), header.bottom() + 1, 1);
        EXPECT_NEAR(graphs.height(), 0.75 * h, 1);
        EXPECT_NEAR(panel.top(), graphs.bottom() + 1, 1);
        EXPECT_NEAR(panel.height(), 0.13 * h, 1);
        for (const QRect& r : {header, graphs, panel}) {
            EXPECT_EQ(r.left(), 0);
            EXPECT_NEAR(r.width(), w, 1);
        }
        const auto buttons = app->CommandPanel().Buttons();
        EXPECT_NEAR(buttons[0]->width(), w / 9.0, 1);
        EXPECT_NEAR(buttons[8]->width(), w / 8.7, 1);
        EXPECT_LE(buttons[8]->geometry().right(), w);
    }
}

TEST_F(ProgramTest, ClosingWhileRecordingSwitchesRecordingOff) {
    options.port = data.filePath("no-such-port");
    auto app = Start();
    QTest::mouseClick(app->CommandPanel().Button_Memo, Qt::LeftButton);
    ASSERT_TRUE(app->State().MemoOn);
    app->MainWindow().close();
    EXPECT_FALSE(app->State().MemoOn);
    EXPECT_FALSE(app->CommandPanel().Button_Memo->value());
    EXPECT_TRUE(QDir(data.filePath("misure_auto")).exists());
    EXPECT_TRUE(QDir(data.path()).entryList({"*.csv"}, QDir::Files).isEmpty());
}

}  // namespace
}  // namespace tavrix
