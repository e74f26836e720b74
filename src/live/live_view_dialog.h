#pragma once

// "Live view in a browser...": whether the station serves its live pages, where, under which
// station name, and the pages' addresses with a code a phone can scan. On a network address it
// warns that anyone there with the address can see the figures, and the address carries an
// access key that "New key" replaces.

#include <QDialog>

#include "live/live_view.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tavrix {

class LiveViewDialog : public QDialog {
    Q_OBJECT

  public:
    LiveViewDialog(LiveView& live, QWidget* parent = nullptr);

    // What the fields say, as OK would put it in force.
    LiveViewSettings Entered() const;

    QCheckBox* ServeBox() const { return serve_; }
    QComboBox* AddressBox() const { return address_; }
    QSpinBox* PortBox() const { return port_; }
    QLineEdit* StationEdit() const { return station_; }
    QLabel* Warning() const { return warning_; }
    QLabel* Addresses() const { return addresses_; }
    QLabel* Code() const { return code_; }
    QLabel* Status() const { return status_; }
    QPushButton* NewKeyButton() const { return newKey_; }

  private:
    void ShowAddresses();
    void ShowStatus();

    LiveView& live_;
    QString key_;
    QCheckBox* serve_;
    QLineEdit* station_;
    QComboBox* address_;
    QSpinBox* port_;
    QLabel* warning_;
    QLabel* addresses_;
    QLabel* code_;
    QLabel* status_;
    QPushButton* newKey_;
};

}  // namespace tavrix
