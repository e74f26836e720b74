/*
 * Shows the program's prompts as modal Qt dialogs: message boxes, a beep, a text input box, and
 * open and save file dialogs. Each dialog blocks in exec() until it is closed. Its owner is the
 * stored parent, or the active window when parent_ is null. A cancelled dialog comes back as
 * nullopt.
 */
#include "ui_base/qt_prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace tavrix {

namespace {

// MessageIcon::None, and any value not listed, fall through to NoIcon.
QMessageBox::Icon BoxIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Exclamation:
            return QMessageBox::Warning;
        case MessageIcon::Critical:
            return QMessageBox::Critical;
        case MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

std::optional<QString> RunFileDialog(QWidget* owner, const FileDialogRequest& request,
                                     QFileDialog::AcceptMode mode) {
    QFileDialog dialog(owner, request.title);
    // Qt's own dialog behaves the same on every desktop and under test.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The program's save commands replace an existing file without asking.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(mode);
    // Opening requires an existing file, while saving also accepts a new name.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    if (!request.folder.isEmpty())
        dialog.setDirectory(request.folder);
    if (!request.filter.isEmpty())
        dialog.setNameFilters(request.filter.split(QStringLiteral(";;")));
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    // An accepted dialog with no selection is treated like a cancel.
    if (files.isEmpty())
        return std::nullopt;
    return files.first();
}

}  // namespace

QWidget* QtPrompts::Owner() const {
    return parent_ != nullptr ? parent_.data() : QApplication::activeWindow();
}

void QtPrompts::Message(const QString& text, MessageIcon icon, const QString& title) {
    QMessageBox box(BoxIcon(icon), title, text, QMessageBox::Ok, Owner());
    box.exec();
}

void QtPrompts::Beep() {
    QApplication::beep();
}

std::optional<QString> QtPrompts::InputBox(const QString& prompt, const QString& title,
                                           const QString& defaultText) {
    QInputDialog dialog(Owner());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Accepting an empty field returns an empty string, which callers can tell apart from a
    // cancel.
    return dialog.textValue();
}

std::optional<QString> QtPrompts::SaveFileName(const FileDialogRequest& request) {
    return RunFileDialog(Owner(), request, QFileDialog::AcceptSave);
}

std::optional<QString> QtPrompts::OpenFileName(const FileDialogRequest& request) {
    return RunFileDialog(Owner(), request, QFileDialog::AcceptOpen);
}

}  // namespace tavrix
