// A new user's first minute with the whole program: a set-up confirmed as offered, a set
// recorded, the window's place kept, every text whole, graphs exported, and the calculator
// button explaining itself.

#include <gtest/gtest.h>

#include <qcustomplot.h>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <algorithm>

#include "acquisition/ui/frm_intestazione.h"
#include "application/application.h"
#include "application/calculator.h"
#include "engine/analysis.h"
#include "files/setup_dialog.h"
#include "files/setup_dialog_host.h"
#include "graphs/frm_grafici.h"
#include "graphs/graph_export.h"
#include "graphs/kit/text_fit.h"
#include "graphs/kit/toggle_button.h"
#include "insight/set_insight.h"
#include "insight/set_panel.h"
#include "program_fixture.h"
#include "support/board_sim_process.h"
#include "support/fake_hid_board.h"
#include "support/scripted_prompts.h"
#include "support/widget_lookup.h"

namespace tavrix {
namespace {

// Every start gets a program folder that does not exist yet and a port path that names nothing, so
// each test begins as a first run with no board unless it sets its own port.
class FirstMinuteTest : public test::ProgramFixture {
  protected:
    FirstMinuteTest() {
        options.dataDir = data.filePath("Tavrix");  // not there yet: a new program folder
        options.port = data.filePath("no-such-port");
    }

    // A test writes this file before a start to stand for a lists file the user already has.
    QString ListsFile() const { return options.dataDir + "/ini/mazo.ini"; }

    // An unreadable or missing file gives an empty array, which compares unequal to any non-empty
    // expected content.
    static QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// The fourth row of the set-up offered is the exercise; applying it unchanged must raise no
// message and no input prompt, and must fill the test parameters checked below.
TEST_F(FirstMinuteTest, ANewUserConfirmsTheSetUpAsOfferedAndRecordsASet) {
    test::BoardSimProcess board({"--fast", "--reps", "5", "--pause", "0.3"});
    ASSERT_FALSE(board.PortPath().isEmpty()) << board.Diagnostics().toStdString();
    options.port = board.PortPath();
    auto app = Start();

    Frm_utente* setup = app->SetupHost().ShowSetup();
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->RowValue(3), "Squat");
    setup->ApplySetup();
    // The streamed text is built only when the assertion fails, that is when a message exists, so
    // reading the first one is in range.
    ASSERT_TRUE(prompts.messages.empty()) << prompts.messages[0].text.toStdString();
    EXPECT_TRUE(prompts.inputPrompts.empty());
    EXPECT_FALSE(setup->isVisible());
    const TestParameters& test = app->Test();
    EXPECT_EQ(test.ExerciseId, "Squat");
    EXPECT_EQ(test.LoadKg, 20);
    EXPECT_EQ(test.Vmax, 1000);
    EXPECT_EQ(test.UpperLimitPct, 110);
    EXPECT_EQ(test.LowerLimitPct, 30);
    EXPECT_EQ(test.MinShiftMm, 100);
    // The band follows from Vmax and the limits: 30 % of 1000 is 300 and 110 % is 1100, and the
    // larger number is formatted with the locale's grouping, hence QLocale.
    EXPECT_TRUE(
        setup->BandHelp()->text().contains("from 300 to " + QLocale().toString(1100) + " mm/s"))
        << setup->BandHelp()->text().toStdString();
    EXPECT_TRUE(test::Control<QLabel>(app->Header(), "Lbl_intestazione")
                    ->text()
                    .contains("Exercise: Squat"));

    ASSERT_NO_FATAL_FAILURE(StartRecordedSet(*app));
    ASSERT_NO_FATAL_FAILURE(WaitForRows(*app, 4));
    ASSERT_NO_FATAL_FAILURE(StopSet(*app));
    // The repetitions and the set's figures.
    const QStringList written = QDir(options.dataDir).entryList({"Squat_*.csv"}, QDir::Files);
    EXPECT_EQ(written.size(), 2) << written.join(", ").toStdString();
    EXPECT_TRUE(prompts.messages.empty());
    // The simulated squats go up at 0.5 m/s: inside the band offered, so the bar is green.
    const auto& reps = app->State().Repetitions;
    ASSERT_GE(app->GraphWindow().RowCount(), 4);
    // Rows are matched to Repetitions from index 1 up to RowCount, so the state must hold at least
    // RowCount plus one entries; entry 0 is not checked.
    for (int k = 1; k <= app->GraphWindow().RowCount(); ++k) {  // the rows listed
        const RepetitionRecord& rep = reps[static_cast<std::size_t>(k)];
        EXPECT_EQ(BandColourOf(rep.ConcAvgSpeed, test).Packed(), kInBand.Packed())
            << "repetition " << k << " at " << rep.ConcAvgSpeed << " mm/s";
    }
}

// The set panel and the TIME toggle take turns over the time graph: showing one hides the other
// and clears the other's checked state.
TEST_F(FirstMinuteTest, TimeBringsTheTimeGraphBackFromUnderTheSetPanel) {
    auto app = Start();
    SetInsight& insight = app->Insight();
    const kit::Graph& time = *app->GraphWindow().Grafico()[0];
    kit::ToggleButton& button = *app->CommandPanel().Button_Tempo();
    insight.PanelAction()->trigger();
    ASSERT_TRUE(insight.Panel().isVisible());
    ASSERT_FALSE(button.value());

    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(button.value());
    EXPECT_TRUE(time.isVisible());
    EXPECT_FALSE(insight.Panel().isVisible());
    EXPECT_FALSE(insight.PanelAction()->isChecked());

    // The panel shown again covers the graph, and TIME goes out with it.
    insight.PanelAction()->trigger();
    EXPECT_TRUE(insight.Panel().isVisible());
    EXPECT_FALSE(button.value());
    EXPECT_FALSE(time.isVisible());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(time.isVisible());
    EXPECT_FALSE(insight.Panel().isVisible());
}

// Each case writes a lists file, starts the program, opens the set-up and cancels it; the file
// must then match byte for byte, line endings and spaces included.
TEST_F(FirstMinuteTest, AnExistingListsFileIsNeverChanged) {
    const QByteArray cases[] = {
        // Every list empty: the user deleted the entries offered.
        " 8 \r\n-1 \r\n-1 \r\n-1 \r\n-1 \r\n-1 \r\n-1 \r\n-1 \r\n-1 \r\n",
        " 8 \r\n 0 \r\nBlue\r\n 0 \r\n 75 \r\n 0 \r\nSnatch\r\n 0 \r\n 1800 \r\n-1 \r\n-1 \r\n"
        "-1 \r\n-1 \r\n",
    };
    for (const QByteArray& lists : cases) {
        SCOPED_TRACE(lists.toStdString());
        ASSERT_TRUE(QDir().mkpath(options.dataDir + "/ini"));
        QFile file(ListsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(lists);
        file.close();

        auto app = Start();
        Frm_utente* setup = app->SetupHost().ShowSetup();
        ASSERT_NE(setup, nullptr);
        // The fourth list holds one entry only when the file has one, so entries from the file are
        // read and no defaults are added to it.
        EXPECT_EQ(setup->txt_utente(3)->count(), lists.contains("Snatch") ? 1 : 0);
        setup->CancelSetup();
        // The program is destroyed before the file is read, so anything it would write on shutdown
        // is already on disk.
        app.reset();
        EXPECT_EQ(Read(ListsFile()), lists);
    }
}

TEST_F(FirstMinuteTest, TheWindowComesBackWhereItWasLeft) {
    QRect left;
    {
        auto app = Start();
        Frm_main& window = app->MainWindow();
        // A first run fits the screen.
        const QRect screen = window.screen()->availableGeometry();
        EXPECT_LE(window.width(), screen.width());
        EXPECT_LE(window.height(), screen.height());
        // processEvents lets the move and resize settle before the geometry is read back as the
        // one to expect.
        window.setGeometry(QRect(screen.topLeft() + QPoint(20, 30), QSize(700, 500)));
        QCoreApplication::processEvents();
        left = window.geometry();
        // The window is closed and the program destroyed at the closing brace, before the second
        // start reads the place back.
        window.close();
    }
    auto app = Start();
    EXPECT_EQ(app->MainWindow().geometry(), left);
    // The child windows are laid out for the size restored.
    EXPECT_NEAR(app->CommandPanel().width(), app->MainWindow().ClientArea()->width(), 1);
}

// Every caption, column title and button text at its full width, at the program's own size,
// at a common laptop size and at a small one.
TEST_F(FirstMinuteTest, NoTextIsCutAtTheCommonWindowSizes) {
    auto app = Start();
    Frm_main& window = app->MainWindow();
    for (const QSize size : {QSize(1200, 800), QSize(1280, 720), QSize(1024, 700)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        window.resize(size);
        QCoreApplication::processEvents();

        for (const QLabel* label : window.findChildren<QLabel*>()) {
            // Hidden and empty labels cannot be cut, and word-wrapped ones break their lines
            // instead of running past the edge.
            if (!label->isVisible() || label->text().isEmpty() || label->wordWrap())
                continue;
            SCOPED_TRACE(label->objectName().toStdString());
            // A negative indent makes QLabel choose its own, so it is clamped to zero for the room
            // check.
            const int indent = std::max(0, label->indent());
            const int advance = label->fontMetrics().horizontalAdvance(label->text());
            EXPECT_LE(advance, label->contentsRect().width() - indent);
            // Nor may the window the label sits in cut it.
            if (label->alignment() & Qt::AlignLeft) {
                EXPECT_LE(label->x() + label->contentsRect().left() + indent + advance,
                          label->parentWidget()->width());
            }
        }
        for (const QLineEdit* title : app->GraphWindow().Txt_dettaglio()) {
            EXPECT_LE(QFontMetrics(title->font()).horizontalAdvance(title->text()),
                      kit::LineEditTextWidth(*title))
                << title->text().toStdString();
        }
        // The caption and both state texts must each fit the button's text width, each measured in
        // its own font.
        for (const kit::ToggleButton* button : app->CommandPanel().Buttons()) {
            const int room = button->textWidth();
            EXPECT_LE(QFontMetrics(button->captionFont()).horizontalAdvance(button->caption()),
                      room)
                << button->caption().toStdString();
            for (const QString& state : {button->onText(), button->offText()})
                EXPECT_LE(QFontMetrics(button->stateFont()).horizontalAdvance(state), room)
                    << state.toStdString();
        }
        const auto* configure = test::Control<QToolButton>(app->Header(), "Button_Configura");
        EXPECT_LE(configure->fontMetrics().horizontalAdvance(configure->text()),
                  configure->width() - 6);
    }
}

TEST_F(FirstMinuteTest, GraphsAreExportedFromTheFileMenu) {
    auto app = Start();
    // Cleared so that the final check sees only messages raised by the exports.
    prompts.messages.clear();  // those of the search for a board
    auto* item = app->MainWindow().findChild<QAction*>("mnuFileEsporta_grafico");
    ASSERT_NE(item, nullptr);
    // The magic bytes are compared with the first four bytes of the written file.
    const struct {
        int format;  // in the dialog's list: 0 PNG, 1 PDF
        bool chosenSize;
        const char* file;
        const char* magic;
    } cases[] = {
        {0, false, "shown.png", "\x89PNG"},
        {0, true, "chosen.png", "\x89PNG"},
        {1, true, "chosen.pdf", "%PDF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        item->trigger();
        GraphExportDialog* dialog = app->GraphWindow().findChild<GraphExporter*>()->dialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->isVisible());
        // The chosen size is set every time but applies only when the box is checked; otherwise a
        // PNG must come out at the shown plot's own size.
        dialog->formatList()->setCurrentIndex(c.format);
        dialog->chosenSize()->setChecked(c.chosenSize);
        dialog->widthBox()->setValue(640);
        dialog->heightBox()->setValue(480);
        // Read before accept, since the graph index is needed after the dialog is gone.
        const GraphPictureChoice choice = dialog->Choice();
        // Queued before accept, which asks for the file name through the scripted prompts.
        prompts.fileAnswers.push_back(data.filePath(c.file));
        dialog->accept();
        EXPECT_EQ(Read(data.filePath(c.file)).left(4), QByteArray(c.magic));
        if (c.format == 0) {
            const QImage image(data.filePath(c.file));
            EXPECT_EQ(image.size(), c.chosenSize
                                        ? QSize(640, 480)
                                        : app->GraphWindow()
                                              .Grafico()[static_cast<std::size_t>(choice.graph)]
                                              ->customPlot()
                                              ->size());
        }
    }
    // The last request was the PDF case, so its default suffix follows the format chosen.
    EXPECT_EQ(prompts.fileRequests.back().defaultSuffix, "pdf");
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(FirstMinuteTest, CalculatorWithoutACalculatorOffersToChooseOne) {
    // PATH points at the empty temporary folder so no calculator is found, and it is restored
    // right after the click, before any assertion could return early and leave it changed.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", data.path().toLocal8Bit());
    auto app = Start();
    prompts.messages.clear();  // those of the search for a board
    QTest::mouseClick(app->CommandPanel().Button_Calcolatrice(), Qt::LeftButton);
    qputenv("PATH", path);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].text.startsWith("No calculator program was found."));
    EXPECT_TRUE(prompts.messages[0].text.contains(kCalculatorSetting));
    // No file answer is queued, so the scripted prompt cancels the request.
    ASSERT_EQ(prompts.fileRequests.size(), 1u);  // cancelled here
    EXPECT_EQ(prompts.fileRequests[0].title, "Choose the calculator program");
}

}  // namespace
}  // namespace tavrix
