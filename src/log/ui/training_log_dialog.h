#pragma once

// Settings, "Training log...": where the station's sets go. Empty keeps the SQLite log in the
// program folder; a PostgreSQL URI sends them to a club's server. The dialog says how the
// password is given, since Tavrix never asks for one nor keeps it.

#include <QDialog>
#include <QSettings>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;

namespace tavrix {

class TrainingLogDialog : public QDialog {
    Q_OBJECT

  public:
    // `runUri`: the log of this run when --log chose it (the setting then applies from the
    // next start); `status` what the log says now.
    TrainingLogDialog(QSettings& settings, QString programFolder, QString runUri, QString status,
                      QWidget* parent = nullptr);

    // Checks the URI and stores both settings; false, with the reason shown, when the URI
    // is not one.
    bool Apply();
    void accept() override;

    QLineEdit* txtUri() const { return txtUri_; }
    QComboBox* cmbSslMode() const { return cmbSslMode_; }
    QLabel* lblError() const { return lblError_; }

  private:
    // The controls, reached through the accessors above.
    QLineEdit* txtUri_;
    QComboBox* cmbSslMode_;
    QLabel* lblError_;
    QSettings& settings_;
    QString programFolder_;
};

}  // namespace tavrix
