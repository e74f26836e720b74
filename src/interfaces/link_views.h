#pragma once

// What finding the board shows outside the link: the port dialog's search status and the main
// window's caption. The port dialog and the main window implement these.

#include <QString>

namespace tavrix {

// What the automatic search shows; the port dialog implements it.
class PortSearchView {
  public:
    virtual ~PortSearchView() = default;
    // The dialog's status line (Lbl_info).
    virtual void SetStatusText(const QString& text) = 0;
    virtual void SetSearchButtonCaption(const QString& caption) = 0;
    // Refreshes the dialog's lists from the port's current settings.
    virtual void LoadPropertySettings() = 0;
    virtual void HideDialog() = 0;
};

// The main window's caption: the version caption followed by LinkStatus.
class CaptionView {
  public:
    virtual ~CaptionView() = default;
    virtual void RefreshCaption(const QString& linkStatus) = 0;
};

}  // namespace tavrix
