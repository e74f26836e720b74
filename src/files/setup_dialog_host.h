#pragma once

// Opens the set-up dialog without blocking the main window: a new dialog built from the
// stores, or the one already open brought to the front as it is.

#include <QPointer>
#include <QWidget>
#include <functional>

#include "files/setup_dialog.h"

namespace tavrix {

class SetupDialogHost {
  public:
    explicit SetupDialogHost(const SetupServices& services, QWidget* parent = nullptr)
        : services_(services), parent_(parent) {}

    Frm_utente* ShowSetup();
    // Puts the remembered set-up (the last team and athlete, with the athlete's stored
    // choices) in force as the dialog's OK would, without showing the dialog. Nothing
    // happens when no set-up was ever confirmed. True when a set-up was put in force.
    bool ApplyRememberedSetup();
    // Passed on to every dialog the host opens (Frm_utente::SetApplyGate).
    void SetApplyGate(std::function<bool()> mayApply) { mayApply_ = std::move(mayApply); }
    // The open dialog; null when none is open.
    Frm_utente* dialog() const { return dialog_.data(); }

  private:
    SetupServices services_;
    QPointer<QWidget> parent_;
    QPointer<Frm_utente> dialog_;
    std::function<bool()> mayApply_;
};

}  // namespace tavrix
