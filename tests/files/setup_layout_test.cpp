// How the set-up dialog looks and how it is opened.

#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "files/setup_dialog_host.h"
#include "setup_fixture.h"

namespace tavrix::test {
namespace {

using SetupLayoutTest = SetupFixture;

// Reads the layout back from a shown dialog: per-row captions, tooltips and buttons, the spacing
// and alignment of the eight list rows, the hidden ninth row, the notes box, the help band and the
// OK and Cancel buttons.
TEST_F(SetupLayoutTest, RowsShowTheirCaptionsTooltipsAndButtonsInOrder) {
    WriteLists({{"Blue"}, {"60", "80"}, {"Squat"}, {"1000"}, {"110"}, {"90"}, {"30"}, {}});
    auto dialog = Open();
    dialog->show();
    // Processing events after show lets the widgets take their final geometry before it is
    // measured.
    QCoreApplication::processEvents();

    EXPECT_EQ(dialog->windowTitle(), "Setting the test's data");
    const Qt::WindowFlags flags = dialog->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());  // a fixed border

    const char* captions[] = {"Team",
                              "Athlete ID",
                              "Load             (Kg)",
                              "Exercise ID",
                              "Maximum speed (mm/s)",
                              "Upper Limit   (%)",
                              "Lower Limit   (%)",
                              "Minimum shift width(mm)",
                              "Notes"};
    const char* tooltips[] = {"",
                              "Insert first name and second name",
                              "Enter load lifted by the athlete",
                              "Enter identifier of the type of exercise",
                              "Enter the value of maximum speed, related with the above load, "
                              "Which Will be lifted during the exercise",
                              "Enter percentage of Vmax above which will activate an alarm",
                              "Enter percentage of Vmax value below which will activate an alarm",
                              "Enter permissible value of shift to consider valid the exercise"};
    // 150 twips between rows: 10 pixels at the offscreen screen's 96 dpi.
    const int spacing = qRound(150 * dialog->logicalDpiY() / 1440.0);
    // Rows 0 to 7 are list rows, each with a caption, a list that cannot be edited, and New and
    // Delete buttons laid out left to right.
    for (int row = 0; row < 8; ++row) {
        SCOPED_TRACE(row);
        const QComboBox* list = dialog->txt_utente(row);
        EXPECT_EQ(dialog->Lbl_utente(row)->text(), captions[row]);
        EXPECT_EQ(list->toolTip(), tooltips[row]);
        EXPECT_FALSE(list->isEditable());
        EXPECT_EQ(dialog->Cmd_add(row)->text(), "New");
        EXPECT_EQ(dialog->Cmd_elimina(row)->text(), "Delete");
        EXPECT_TRUE(list->isVisible() && dialog->Cmd_add(row)->isVisible());
        const QRect caption = dialog->Lbl_utente(row)->geometry();
        const QRect box = list->geometry();
        EXPECT_LT(caption.right(), box.left());
        EXPECT_LT(box.right(), dialog->Cmd_add(row)->geometry().left());
        EXPECT_LT(dialog->Cmd_add(row)->geometry().right(),
                  dialog->Cmd_elimina(row)->geometry().left());
        const QRect next =
            row < 7 ? dialog->txt_utente(row + 1)->geometry() : dialog->Txt_nota()->geometry();
        // QRect::bottom() is top + height - 1, hence the extra 1: a box at top 20 with height 22
        // ends at 41, and a next row at 52 leaves 52 - 41 - 1 = 10 pixels.
        EXPECT_EQ(next.top() - box.bottom() - 1, spacing);
        EXPECT_EQ(next.left(), box.left());
        EXPECT_EQ(next.width(), box.width());
    }
    // Row 8 keeps its caption but takes notes in Txt_nota instead of a list, so its list and
    // buttons stay hidden.
    EXPECT_EQ(dialog->Lbl_utente(8)->text(), "Notes");
    EXPECT_FALSE(dialog->txt_utente(8)->isVisible());
    EXPECT_FALSE(dialog->Cmd_add(8)->isVisible());
    EXPECT_FALSE(dialog->Cmd_elimina(8)->isVisible());
    EXPECT_EQ(dialog->Txt_nota()->toPlainText(), "");  // a set carries only notes written
    EXPECT_EQ(dialog->Txt_nota()->toolTip(), "Enter any general notes");

    const QRect ok = dialog->Cmd_ok()->geometry();
    const QRect cancel = dialog->Cmd_annulla()->geometry();
    EXPECT_EQ(dialog->Cmd_ok()->text(), "&Ok");
    EXPECT_EQ(dialog->Cmd_annulla()->text(), "&Cancel");
    EXPECT_GT(ok.top(), dialog->Txt_nota()->geometry().bottom());
    // The band's meaning between the rows and the buttons, whole.
    const QLabel& help = *dialog->BandHelp();
    EXPECT_TRUE(help.isVisible());
    EXPECT_GT(help.geometry().top(), dialog->Txt_nota()->geometry().bottom());
    EXPECT_LT(help.geometry().bottom(), ok.top());
    EXPECT_GE(help.height(), help.heightForWidth(help.width()));
    EXPECT_EQ(ok.top(), cancel.top());
    EXPECT_LT(ok.right(), cancel.left());
    // OK sits in the right half of the dialog, to the left of Cancel.
    EXPECT_GT(ok.left(), dialog->width() / 2);

    const QImage image = dialog->grab().toImage();
    // grab returns device pixels, so the image is the dialog's size scaled by the pixel ratio;
    // setting TAVRIX_SETUP_SCREENSHOT saves it to that path.
    EXPECT_EQ(image.size(), dialog->size() * dialog->devicePixelRatio());
    const QString shot = qEnvironmentVariable("TAVRIX_SETUP_SCREENSHOT");
    if (!shot.isEmpty()) {
        EXPECT_TRUE(image.save(shot));
    }
}

// While a dialog is open, ShowSetup returns that same dialog with its unsaved entries; once it is
// closed and deleted, the next call builds a fresh one from the stores.
TEST_F(SetupLayoutTest, ShowSetupBringsTheOpenDialogForwardWithoutRebuildingIt) {
    WriteLists({{"Blue"}, {}, {}, {}, {}, {}, {}, {}});
    SetupDialogHost host(Services());
    Frm_utente* first = host.ShowSetup();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    prompts.inputAnswers = {QStringLiteral("Red")};
    // Red goes into the list only; the reopened dialog below shows it was never written to a
    // store.
    first->AddListEntry(0);

    EXPECT_EQ(host.ShowSetup(), first);
    EXPECT_EQ(Entries(first->txt_utente(0)), (QStringList{"Blue", "Red"}));  // not rebuilt

    first->close();  // the close box cancels
    // The dialog's deletion is deferred; delivering DeferredDelete events lets it go, after which
    // the host no longer holds it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(host.dialog(), nullptr);
    // Cancelling applied nothing: no axis range and no header refresh were recorded.
    EXPECT_TRUE(targets.events.empty());

    Frm_utente* second = host.ShowSetup();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Entries(second->txt_utente(0)), QStringList{"Blue"});  // from the stores again
    second->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace tavrix::test
