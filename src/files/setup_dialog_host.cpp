#include "files/setup_dialog_host.h"

#include "files/last_setup_store.h"

namespace tavrix {

Frm_utente* SetupDialogHost::ShowSetup() {
    if (dialog_ == nullptr || !dialog_->isVisible()) {
        if (dialog_ != nullptr)
            dialog_->deleteLater();  // closed, waiting for its deferred delete
        dialog_ = new Frm_utente(services_, parent_.data());
        dialog_->setAttribute(Qt::WA_DeleteOnClose);
        dialog_->SetApplyGate(mayApply_);
        dialog_->LoadFromStores();
    }
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
    return dialog_.data();
}

bool SetupDialogHost::ApplyRememberedSetup() {
    const LastSetup last = LastSetupStore(services_.settings).Read();
    if (last.team.isEmpty() && last.athlete.isEmpty())
        return false;
    Frm_utente setup(services_, parent_.data());
    setup.LoadFromStores();
    setup.ApplySetup();
    if (setup.result() == QDialog::Accepted)
        return true;
    setup.reject();  // a refused OK (the message shown) leaves the set-up as it was
    return false;
}

}  // namespace tavrix
