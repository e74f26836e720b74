// The stop writing its files onto a disk that fills up: the user is told why, the files of
// earlier sets stay as they were, nothing half-written is left, and the set is still in
// memory to be saved elsewhere from the File menu.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include "application/application.h"
#include "files/measurement_files.h"
#include "full_disk.h"
#include "graphs/frm_grafici.h"
#include "support/board_sim_process.h"
#include "support/fake_hid_board.h"
#include "support/program_waits.h"
#include "support/scripted_prompts.h"
#include "support/widget_lookup.h"

namespace tavrix {
namespace {

class NoPorts final : public PortEnumerator {
  public:
    QStringList PortsPresent() const override { return {}; }
};

QMap<QString, QByteArray> FilesIn(const QString& folder) {
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        QFile file(folder + "/" + name);
        if (file.open(QIODevice::ReadOnly))
            files[name] = file.readAll();
    }
    return files;
}

qsizetype LinesIn(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : -1;
}

class FullDiskTest : public ::testing::TestWithParam<std::size_t> {
  protected:
    FullDiskTest() {
        options.dataDir = data.path();
        options.splash = false;
    }
    ~FullDiskTest() override { test::Fill({}, 0); }

    // A set recorded from the simulated board, ended with the stop.
    void RecordASet(Application& app) {
        Frm_cmd& panel = app.CommandPanel();
        if (!app.State().MemoOn)
            QTest::mouseClick(panel.Button_Memo(), Qt::LeftButton);
        QTest::mouseClick(panel.Button_start(), Qt::LeftButton);
        ASSERT_TRUE(test::SettleControl(app));
        ASSERT_TRUE(app.State().Acquiring);
        ASSERT_TRUE(
            test::ProcessEventsUntil([&] { return app.GraphWindow().RowCount() >= 3; }, 30000));
        QTest::mouseClick(panel.Button_start(), Qt::LeftButton);
        ASSERT_TRUE(test::SettleControl(app));
        ASSERT_FALSE(app.State().Acquiring);
        // The files are written on their own thread, still in front of the full disk.
        ASSERT_TRUE(test::ProcessEventsUntil([&] { return !app.Files().Busy(); }, 60000));
    }

    QTemporaryDir data;
    QTemporaryDir elsewhere;
    ProgramOptions options;
    test::ScriptedPrompts prompts;
    NoPorts ports;
};

// The room left on the disk when the stop starts writing: none, or part of a file.
INSTANTIATE_TEST_SUITE_P(RoomLeft, FullDiskTest, ::testing::Values(0u, 3000u));

TEST_P(FullDiskTest, StopOnAFullDiskKeepsTheSetForTheFileMenu) {
    test::BoardSimProcess board({"--fast", "--reps", "40", "--pause", "0.3"});
    ASSERT_FALSE(board.PortPath().isEmpty()) << board.Diagnostics().toStdString();
    options.port = board.PortPath();
    Application::Seams seams;
    seams.prompts = &prompts;
    seams.ports = &ports;
    seams.hidBackend = std::make_unique<test::FakeHidBoard>();
    Application app(options, std::move(seams));
    app.Main();
    ASSERT_TRUE(test::RunStartUp(app));
    app.Test().MinShiftMm = 100;

    RecordASet(app);
    ASSERT_TRUE(prompts.messages.empty()) << prompts.messages[0].text.toStdString();
    const QMap<QString, QByteArray> before = FilesIn(data.path());
    ASSERT_EQ(before.size(), 3);  // samples, repetitions and the set's figures

    QTest::qWait(1100);  // the next set's default names differ by the second
    test::Fill(data.path().toStdString(), GetParam());
    RecordASet(app);
    test::Fill({}, 0);

    // Both files were refused, each with the system's reason.
    ASSERT_EQ(prompts.messages.size(), 2u);
    for (const auto& message : prompts.messages)
        EXPECT_TRUE(message.text.contains("No space left on device")) << message.text.toStdString();
    // The earlier set's files are as they were, and nothing of the new set is on the disk.
    EXPECT_EQ(FilesIn(data.path()), before);

    // The set is still there, whole, and goes elsewhere from the File menu.
    const qsizetype samples = app.State().SampleCount();
    const int rows = app.GraphWindow().RowCount();
    ASSERT_GT(samples, 0);
    const QString samplesPath = elsewhere.filePath("samples.csv");
    const QString repetitionsPath = elsewhere.filePath("repetitions.csv");
    prompts.fileAnswers = {samplesPath, repetitionsPath};
    app.MainWindow().mnuFileSalva_intero()->trigger();
    app.MainWindow().mnuFileSalva_parziale()->trigger();
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return !app.Files().Busy(); }, 60000));
    EXPECT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(LinesIn(samplesPath), 2 + samples);   // signature and titles, one a sample
    EXPECT_EQ(LinesIn(repetitionsPath), 2 + rows);  // two heading lines, one a row
}

}  // namespace
}  // namespace tavrix
