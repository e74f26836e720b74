/*
 * Tests QtPrompts against real Qt dialogs. Each prompt blocks in its dialog's modal loop, so
 * WhenModalShows is armed before the call. Its timer then fires inside that loop and answers the
 * box as a user would. Each case records what the box showed, such as title, text, icon, starting
 * text, start folder or accept mode. It then checks these and the value the prompt returned on
 * accept and on reject, where reject gives std::nullopt.
 */
#include "ui_base/qt_prompts.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

namespace tavrix {
namespace {

// Acts on the next modal box as soon as it is up, the way a user would answer it. A box the
// action left open is a failure, closed after a while, never a test that waits forever.
void WhenModalShows(std::function<void(QWidget*)> act) {
    // The timer has no parent and frees itself with deleteLater once a box is up. It only fires
    // while an event loop runs, which here is the modal loop the prompt starts.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        // This is null until the prompt has shown its box, so each 10 ms tick before that just
        // returns.
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr)
            return;
        // The timer is stopped before acting so it cannot fire again and act on the same box a
        // second time.
        poll->stop();
        poll->deleteLater();
        act(modal);
        // The box is the context of this check, so the check is dropped if the box is destroyed
        // within 5000 ms. Otherwise it records a failure and rejects the box so the blocked prompt
        // returns.
        QTimer::singleShot(5000, modal, [modal] {
            ADD_FAILURE() << "the box was left open: " << modal->windowTitle().toStdString();
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        });
    });
    poll->start();
}

TEST(QtPrompts, MessageBoxesCarryTheIconTheTitleAndAnOkButton) {
    const std::pair<MessageIcon, QMessageBox::Icon> cases[] = {
        {MessageIcon::None, QMessageBox::NoIcon},
        {MessageIcon::Information, QMessageBox::Information},
        {MessageIcon::Exclamation, QMessageBox::Warning},
        {MessageIcon::Critical, QMessageBox::Critical},
    };
    QtPrompts prompts;
    for (const auto& [icon, expected] : cases) {
        QString title, text;
        QMessageBox::Icon shownIcon{};
        QList<QAbstractButton*> buttons;
        WhenModalShows([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            // Inside the void lambda, ASSERT_NE only returns from the lambda. A box of the wrong
            // type then stays up until the 5 s check rejects it.
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            shownIcon = box->icon();
            buttons = box->buttons();
            // Clicking OK ends the modal loop, so Message returns and the checks below see the
            // captured values.
            box->button(QMessageBox::Ok)->click();
        });
        prompts.Message("Unplugged or turned-off device!", icon, "Port");
        // Streaming the MessageIcon's integer value names the failing case, e.g. Exclamation must
        // show QMessageBox::Warning.
        EXPECT_EQ(shownIcon, expected) << static_cast<int>(icon);
        EXPECT_EQ(title, "Port");
        EXPECT_EQ(text, "Unplugged or turned-off device!");
        EXPECT_EQ(buttons.size(), 1);
    }

    // With no title given, the box is expected to carry "Tavrix".
    QString title;
    WhenModalShows([&](QWidget* modal) {
        title = modal->windowTitle();
        qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
    });
    prompts.Message("text");
    EXPECT_EQ(title, "Tavrix");
}

TEST(QtPrompts, InputBoxGivesTheTextOnOkAndNothingOnCancel) {
    QtPrompts prompts;
    QString label, title;
    WhenModalShows([&](QWidget* modal) {
        auto* box = qobject_cast<QInputDialog*>(modal);
        ASSERT_NE(box, nullptr);
        label = box->labelText();
        title = box->windowTitle();
        // The third argument of InputBox is the text the box starts with.
        EXPECT_EQ(box->textValue(), "5");
        box->setTextValue("12");
        box->accept();
    });
    EXPECT_EQ(prompts.InputBox("Enter value in seconds:", "Tavrix", "5"), QString("12"));
    EXPECT_EQ(label, "Enter value in seconds:");
    EXPECT_EQ(title, "Tavrix");

    // A rejected box gives no value rather than an empty string.
    WhenModalShows([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_EQ(prompts.InputBox("Enter value in seconds:"), std::nullopt);
}

TEST(QtPrompts, FileDialogsStartWhereAskedAndGiveTheChosenPath) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QtPrompts prompts;

    FileDialogRequest save{"Save file as", folder.path(), "Squat_240101", "*.csv", "csv"};
    QString title, directory;
    WhenModalShows([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        // Both sides go through absolutePath, so differently written forms of the same temporary
        // folder still compare equal.
        directory = dialog->directory().absolutePath();
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        // QFileDialog's own accept is protected. Calling it through QDialog still reaches it by
        // virtual dispatch, so the name is taken as the OK button would.
        static_cast<QDialog*>(dialog)->accept();  // as OK does
    });
    // Accepting without typing gives the suggested name with the default suffix in the start
    // folder: Squat_240101 becomes Squat_240101.csv.
    EXPECT_EQ(prompts.SaveFileName(save), folder.filePath("Squat_240101.csv"));
    EXPECT_EQ(title, "Save file as");
    EXPECT_EQ(directory, QDir(folder.path()).absolutePath());

    WhenModalShows([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_EQ(prompts.SaveFileName(save), std::nullopt);

    // An empty data.txt is created so the open dialog has an existing file to pick.
    QFile existing(folder.filePath("data.txt"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    WhenModalShows([](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
        // Typed into the name box, as the user does. selectFile() would leave the box alone
        // once the dialog is active and the box has the focus, which depends on how soon this
        // runs after the dialog shows.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        QTest::keyClicks(name, QStringLiteral("data.txt"));
        static_cast<QDialog*>(dialog)->accept();  // as OK does
    });
    // Only the title and start folder are set; the other three fields are left empty.
    EXPECT_EQ(prompts.OpenFileName({"Open", folder.path(), {}, {}, {}}),
              folder.filePath("data.txt"));
}

}  // namespace
}  // namespace tavrix
