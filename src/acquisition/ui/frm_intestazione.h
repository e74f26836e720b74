#pragma once

// The header across the top of the main window: the current test on two lines, the live
// shift of the load, and the button that opens the test set-up.

#include <QWidget>

#include "engine/model.h"
#include "interfaces/live_views.h"
#include "interfaces/setup_targets.h"

class QLabel;
class QToolButton;

namespace tavrix {

class Frm_intestazione : public QWidget, public LiveShiftLabel, public HeaderView {
    Q_OBJECT

  public:
    // Reads the test parameters whenever the lines are rewritten; they must outlive the window.
    explicit Frm_intestazione(const TestParameters& parameters, QWidget* parent = nullptr);

    // Numbers are written with the default QLocale's decimal separator.
    void RefreshHeader() override;

    // Places the header across the top of the main window and lays out its controls, from the
    // main window's inner width and height in twips. The main window calls it when it shows
    // the header and on every resize.
    void FitToMainWindow(double mainInnerWidthTwips, double mainInnerHeightTwips);

    void ShowShift(const QString& text) override;

    // A reopened set in place of the current test: its athlete, load and exercise, and the
    // file. The next rewrite of the lines brings the current test back.
    void ShowOpenedSet(const QString& caption, const QString& path);

  signals:
    // Every change of the configure button's value: its press and its release (by mouse or
    // key) each raise it. Showing the set-up dialog again only brings it forward.
    void configureRequested();

  private:
    void ConfigureButtonChanged(bool value);
    void LayOutControls();

    const TestParameters& parameters_;
    QToolButton* Button_Configura;
    QLabel* Lbl_intestazione;
    QLabel* Lbl_intestazione1;
    QLabel* Lbl_spostamento;
};

}  // namespace tavrix
