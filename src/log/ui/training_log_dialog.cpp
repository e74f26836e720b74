/*
 * Lets the user choose the training log and its TLS mode, both kept in QSettings. The constructor
 * shows the saved values, the log this run actually uses when one was given, and the current
 * status. accept goes through Apply, which checks a non-empty URI with ParseLogUri before saving
 * both settings, so the dialog stays open while the URI does not parse.
 */
#include "log/ui/training_log_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "log/log_target.h"

namespace tavrix {

TrainingLogDialog::TrainingLogDialog(QSettings& settings, QString programFolder, QString runUri,
                                     QString status, QWidget* parent)
    : QDialog(parent), settings_(settings), programFolder_(std::move(programFolder)) {
    setObjectName(QStringLiteral("TrainingLogDialog"));
    setWindowTitle(QStringLiteral("Training log"));
    txtUri_ = new QLineEdit(this);
    txtUri_->setObjectName(QStringLiteral("txtUri"));
    // The default log's URI shows only as a hint; the field holds the saved setting, which is
    // empty when none is saved.
    txtUri_->setPlaceholderText(DefaultLogUri(programFolder_));
    txtUri_->setText(settings_.value(QLatin1String(kLogUriKey)).toString());
    cmbSslMode_ = new QComboBox(this);
    cmbSslMode_->setObjectName(QStringLiteral("cmbSslMode"));
    // The six sslmode values that PostgreSQL's libpq accepts.
    cmbSslMode_->addItems({QStringLiteral("disable"), QStringLiteral("allow"),
                           QStringLiteral("prefer"), QStringLiteral("require"),
                           QStringLiteral("verify-ca"), QStringLiteral("verify-full")});
    // A saved text that is not in the list leaves the first item, disable, selected.
    cmbSslMode_->setCurrentText(ConfiguredSslMode(settings_));
    lblError_ = new QLabel(this);
    lblError_->setObjectName(QStringLiteral("lblError"));
    lblError_->setWordWrap(true);
    lblError_->setStyleSheet(QStringLiteral("color: #b00000"));

    auto* help = new QLabel(
        QStringLiteral(
            "Every set goes to the training log at its stop, recorded or not. Leave the log "
            "empty for the log of this computer; for a club's server give a PostgreSQL URI "
            "such as postgresql://tavrix@clubhost/tavrix.\n\n"
            "Tavrix never asks for a password nor keeps one: put it in ~/.pgpass (or a "
            "service file, or PGPASSWORD) on this computer. TLS is used as sslmode says "
            "when the URI names none."),
        this);
    help->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Log:"), txtUri_);
    form->addRow(QStringLiteral("sslmode:"), cmbSslMode_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(help);
    layout->addLayout(form);
    // runUri is the log given with --log for this run; a change made here takes effect only at the
    // next start.
    if (!runUri.isEmpty()) {
        auto* run = new QLabel(
            QStringLiteral("This run logs to %1 (--log); the setting applies from the next "
                           "start.")
                .arg(runUri),
            this);
        run->setWordWrap(true);
        layout->addWidget(run);
    }
    // The status text is shown as it was passed in when the dialog opened and is not updated while
    // the dialog is open.
    if (!status.isEmpty()) {
        auto* now = new QLabel(status, this);
        now->setObjectName(QStringLiteral("lblStatus"));
        now->setWordWrap(true);
        layout->addWidget(now);
    }
    layout->addWidget(lblError_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(560, sizeHint().height());
}

bool TrainingLogDialog::Apply() {
    // Surrounding spaces are dropped before checking and saving; an empty URI is saved as it is
    // and needs no parsing.
    const QString uri = txtUri_->text().trimmed();
    if (!uri.isEmpty()) {
        LogTarget target;
        QString error;
        // An invalid URI saves nothing, neither the URI nor the sslmode, and leaves its error in
        // the label.
        if (!ParseLogUri(uri, &target, &error)) {
            lblError_->setText(error);
            return false;
        }
    }
    settings_.setValue(QLatin1String(kLogUriKey), uri);
    settings_.setValue(QLatin1String(kLogSslModeKey), cmbSslMode_->currentText());
    // Clears a message left by an earlier failed attempt.
    lblError_->clear();
    return true;
}

// Overrides accept so that OK closes the dialog only after Apply succeeds.
void TrainingLogDialog::accept() {
    if (Apply())
        QDialog::accept();
}

}  // namespace tavrix
