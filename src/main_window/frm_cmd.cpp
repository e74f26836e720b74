/*
 * Lays out the nine-button command panel and passes each button's events to a CommandPanelActions
 * object. CommandPanelLayout works only in twips: the panel sits under the graph window, and the
 * buttons are placed left to right inside it. FitToMainWindow turns those rectangles into pixels
 * with the widget's TwipsScale. It pairs them, index by index, with the buttons in the order
 * Buttons() returns, so that order must match the layout tables. The constructor builds the
 * buttons. Two-state ones pass their new value to an action, and momentary ones fall back to off
 * and then call an action with no argument.
 */
#include "main_window/frm_cmd.h"

#include "main_window/panel_pictures.h"
#include "ui_base/twips.h"

namespace tavrix {

CommandPanelGeometry CommandPanelLayout(double mainWidth, double mainHeight, double graphBottom) {
    CommandPanelGeometry g;
    // The panel starts at the graph window's bottom edge, spans the full width and is 13% of the
    // window's height tall; for a height of 9000 twips that is 1170.
    g.panel = QRectF(0, graphBottom, mainWidth, 0.13 * mainHeight);
    const double w = g.panel.width(), h = g.panel.height();
    // Widths scale with the panel, but the 200-twip gaps do not; for w = 12000 the row is 1333 +
    // 7×1200 + 1379 wide plus 600 of gaps, so it ends near 11713.
    const double widths[kPanelButtons] = {w / 9,  w / 10, w / 10, w / 10, w / 10,
                                          w / 10, w / 10, w / 10, w / 8.7};
    // Gaps part the groups: acquisition, reset, views, tools.
    const double gapBefore[kPanelButtons] = {0, 0, 0, 200, 200, 0, 0, 200, 0};
    double left = 0;
    for (int i = 0; i < kPanelButtons; ++i) {
        // A gap goes before its button, so RESET starts 200 twips after the right edge of "Reset
        // Pos".
        left += gapBefore[i];
        // Button rectangles are relative to the panel, since the buttons are its children, so
        // every top is 0 and every height is the panel's.
        g.buttons[static_cast<std::size_t>(i)] = QRectF(left, 0, widths[i], h);
        left += widths[i];
    }
    return g;
}

Frm_cmd::Frm_cmd(CommandPanelActions& actions, QWidget* parent)
    : QWidget(parent), actions_(actions) {
    setObjectName(QStringLiteral("Frm_cmd"));
    setAutoFillBackground(true);

    // The arguments are the caption, the text shown when on, the text shown when off, and the
    // tooltip.
    Button_start_ = MakeButton("ACQUISITION", "Acquiring", "START", "Start/Stop Acquisition");
    Button_start_->setLamp(QColor(40, 230, 40));
    Button_Memo_ =
        MakeButton("DATA STORAGE", "RECORD", "OFF", "Data Storage/Simple data visualization");
    Button_Memo_->setPicture(PanelPixmap(PanelPicture::DiskDrive));
    Button_Segnale_ = MakeButton("Reset Pos", "", "", "Imposes 0-value to the shift");
    Button_Segnale_->setLamp(QColor(240, 200, 40));
    Button_Reset_ = MakeButton("DATA RESET", "DELETE", "RESET", "Data acquired reset");
    Button_Reset_->setPicture(PanelPixmap(PanelPicture::WasteBin));
    Button_Ripetizioni_ = MakeButton(
        "REPETITIONS", "", "", "Shows only the graph of the variables depending on repetitions");
    Button_Ripetizioni_->setPicture(PanelPixmap(PanelPicture::Chart));
    Button_Tempo_ = MakeButton("TIME", "", "",
                               "Shows only the graph of the acquired variables depending on time");
    Button_Tempo_->setPicture(PanelPixmap(PanelPicture::SineWave));
    Button_Grafici_ = MakeButton(
        "GRAPHS T&R", "", "", "Show the acquired variables depending both on repetitions and time");
    Button_Grafici_->setPicture(PanelPixmap(PanelPicture::Chart));
    Button_Crono_ = MakeButton("CHRONO", "", "", "Show Chronometer");
    Button_Crono_->setPicture(PanelPixmap(PanelPicture::Clock));
    Button_Calcolatrice_ = MakeButton("CALCULATOR", "", "", "Show calculator");
    Button_Calcolatrice_->setPicture(PanelPixmap(PanelPicture::Calculator));

    // Two-state switches: the new value is the order.
    connect(Button_start_, &kit::ToggleButton::valueChanged, this,
            [this](bool v) { actions_.StartOrStop(v); });
    connect(Button_Memo_, &kit::ToggleButton::valueChanged, this,
            [this](bool v) { actions_.SwitchRecording(v); });
    connect(Button_Tempo_, &kit::ToggleButton::valueChanged, this,
            [this](bool v) { actions_.SwitchTimeGraph(v); });
    // TIME alone is wired three ways: its new value, its click and the mouse button released on it
    // each go to a separate action.
    connect(Button_Tempo_, &QAbstractButton::clicked, this,
            [this] { actions_.TimeButtonClicked(); });
    connect(Button_Tempo_, &kit::ToggleButton::mouseUp, this,
            [this](Qt::MouseButton b) { actions_.TimeButtonReleased(b); });

    // Buttons that act once per press.
    MakeMomentary(Button_Segnale_, &CommandPanelActions::ZeroPosition);
    MakeMomentary(Button_Reset_, &CommandPanelActions::ResetData);
    MakeMomentary(Button_Crono_, &CommandPanelActions::ShowChronometer);
    MakeMomentary(Button_Ripetizioni_, &CommandPanelActions::ShowRepetitionGraph);
    MakeMomentary(Button_Grafici_, &CommandPanelActions::ShowBothGraphs);
    MakeMomentary(Button_Calcolatrice_, &CommandPanelActions::LaunchCalculator);
}

kit::ToggleButton* Frm_cmd::MakeButton(const QString& caption, const QString& onText,
                                       const QString& offText, const QString& tooltip) {
    // With the panel as parent, Qt deletes the button with the panel, and setGeometry places it in
    // panel coordinates.
    auto* b = new kit::ToggleButton(this);
    b->setCaption(caption);
    b->setOnText(onText);
    b->setOffText(offText);
    b->setToolTip(tooltip);
    return b;
}

void Frm_cmd::MakeMomentary(kit::ToggleButton* button, void (CommandPanelActions::*action)()) {
    // The lambda ignores the value the signal carries, so a press acts the same way every time.
    // The button is set back to off before the action runs, so the action always finds it off.
    connect(button, &kit::ToggleButton::valueChanged, this, [this, button, action] {
        button->setValue(false);
        (actions_.*action)();
    });
}

std::array<kit::ToggleButton*, kPanelButtons> Frm_cmd::Buttons() const {
    // The order must match, slot for slot, the `widths` and `gapBefore` tables in
    // CommandPanelLayout; swapping two entries would give each button the other's size and gap.
    return {Button_start_,   Button_Memo_,        Button_Segnale_,
            Button_Reset_,   Button_Ripetizioni_, Button_Tempo_,
            Button_Grafici_, Button_Crono_,       Button_Calcolatrice_};
}

void Frm_cmd::FitToMainWindow(double mainWidthTwips, double mainHeightTwips,
                              double graphBottomTwips) {
    // The scale is taken from this widget on every call, so a move to a screen with another
    // density is picked up at the next fit.
    const TwipsScale scale = TwipsScale::For(this);
    const CommandPanelGeometry g =
        CommandPanelLayout(mainWidthTwips, mainHeightTwips, graphBottomTwips);
    // The panel rectangle is in the main window's client area coordinates, and the loop below uses
    // the panel's own.
    setGeometry(scale.ToPixels(g.panel.left(), g.panel.top(), g.panel.width(), g.panel.height()));
    const auto buttons = Buttons();
    for (int i = 0; i < kPanelButtons; ++i) {
        const QRectF& r = g.buttons[static_cast<std::size_t>(i)];
        buttons[static_cast<std::size_t>(i)]->setGeometry(
            scale.ToPixels(r.left(), r.top(), r.width(), r.height()));
    }
}

}  // namespace tavrix
