#include "files/setup_dialog_host.h"

namespace tavrix {

Frm_utente* SetupDialogHost::ShowSetup() {
    if (dialog_ == nullptr || !dialog_->isVisible()) {
        if (dialog_ != nullptr)
            dialog_->deleteLater();  // closed, waiting for its deferred delete
        dialog_ = new Frm_utente(services_, parent_.data());
        dialog_->setAttribute(Qt::WA_DeleteOnClose);
        dialog_->Form_Load();
    }
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
    return dialog_.data();
}

}  // namespace tavrix
