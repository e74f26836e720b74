/*
 * Builds the row of toggle buttons below the graph, sends their presses to a CommandPanelActions
 * object, and works out where the panel and its buttons sit. CommandPanelLayout works only in
 * twips, from the main window's size and the graph's bottom edge. FitToMainWindow converts its
 * result to pixels for this widget and its buttons. Buttons() lists the buttons in the same order
 * as the layout's width and gap arrays, and FitToMainWindow pairs the two by index.
 */
#include "shell/frm_cmd.h"

#include "shell/panel_pictures.h"
#include "shell/twips.h"

namespace tavrix {

CommandPanelGeometry CommandPanelLayout(double mainWidth, double mainHeight, double graphBottom) {
    CommandPanelGeometry g;
    // The panel spans the full width, starts at the graph's bottom edge and is 13% of the main
    // height tall. For example, a main height of 9000 twips gives a panel 1170 twips tall.
    g.panel = QRectF(0, graphBottom, mainWidth, 0.13 * mainHeight);
    const double w = g.panel.width(), h = g.panel.height();
    const double widths[kPanelButtons] = {w / 9,  w / 10, w / 10, w / 10, w / 10,
                                          w / 10, w / 10, w / 10, w / 8.7};
    // Gaps part the groups: acquisition, reset, views, tools.
    const double gapBefore[kPanelButtons] = {0, 0, 0, 200, 200, 0, 0, 200, 0};
    // Buttons are placed left to right, each after the previous one plus its gap. With w = 9000,
    // the buttons start at 0, 1000, 1900, 3000 (after a 200 gap), 4100 and so on, and the row ends
    // near 8934, just inside the panel.
    double left = 0;
    for (int i = 0; i < kPanelButtons; ++i) {
        left += gapBefore[i];
        // The rectangles have top 0 and are relative to the panel, because the buttons are its
        // children.
        g.buttons[static_cast<std::size_t>(i)] = QRectF(left, 0, widths[i], h);
        left += widths[i];
    }
    return g;
}

Frm_cmd::Frm_cmd(CommandPanelActions& actions, QWidget* parent)
    : QWidget(parent), actions_(actions) {
    setObjectName(QStringLiteral("Frm_cmd"));
    setAutoFillBackground(true);

    Button_start = MakeButton("ACQUISITION", "Acquiring", "START", "Start/Stop Acquisition");
    Button_start->setLamp(QColor(40, 230, 40));
    Button_Memo =
        MakeButton("DATA STORAGE", "RECORD", "OFF", "Data Storage/Simple data visualization");
    Button_Memo->setPicture(PanelPixmap(PanelPicture::DiskDrive));
    Button_Segnale = MakeButton("Reset Pos", "", "", "Imposes 0-value to the shift");
    Button_Segnale->setLamp(QColor(240, 200, 40));
    Button_Reset = MakeButton("DATA RESET", "DELETE", "RESET", "Data acquired reset");
    Button_Reset->setPicture(PanelPixmap(PanelPicture::WasteBin));
    Button_Ripetizioni = MakeButton(
        "REPETITIONS", "", "", "Shows only the graph of the variables depending on repetitions");
    Button_Ripetizioni->setPicture(PanelPixmap(PanelPicture::Chart));
    Button_Tempo = MakeButton("TIME", "", "",
                              "Shows only the graph of the acquired variables depending on time");
    Button_Tempo->setPicture(PanelPixmap(PanelPicture::SineWave));
    Button_Grafici = MakeButton(
        "GRAPHS T&R", "", "", "Show the acquired variables depending both on repetitions and time");
    Button_Grafici->setPicture(PanelPixmap(PanelPicture::Chart));
    Button_Crono = MakeButton("CHRONO", "", "", "Show Chronometer");
    Button_Crono->setPicture(PanelPixmap(PanelPicture::Clock));
    Button_Calcolatrice = MakeButton("CALCULATOR", "", "", "Show calculator");
    Button_Calcolatrice->setPicture(PanelPixmap(PanelPicture::Calculator));

    // Two-state switches: the new value is the order.
    connect(Button_start, &kit::ToggleButton::valueChanged, this,
            [this](bool v) { actions_.StartOrStop(v); });
    connect(Button_Memo, &kit::ToggleButton::valueChanged, this,
            [this](bool v) { actions_.SwitchRecording(v); });
    connect(Button_Tempo, &kit::ToggleButton::valueChanged, this,
            [this](bool v) { actions_.SwitchTimeGraph(v); });
    // Besides its new value, the time button also forwards each click and the mouse button that
    // was released. A single press can therefore reach several methods of actions_.
    connect(Button_Tempo, &QAbstractButton::clicked, this,
            [this] { actions_.TimeButtonClicked(); });
    connect(Button_Tempo, &kit::ToggleButton::mouseUp, this,
            [this](Qt::MouseButton b) { actions_.TimeButtonReleased(b); });

    // Buttons that act once per press.
    MakeMomentary(Button_Segnale, &CommandPanelActions::ZeroPosition);
    MakeMomentary(Button_Reset, &CommandPanelActions::ResetData);
    MakeMomentary(Button_Crono, &CommandPanelActions::ShowChronometer);
    MakeMomentary(Button_Ripetizioni, &CommandPanelActions::ShowRepetitionGraph);
    MakeMomentary(Button_Grafici, &CommandPanelActions::ShowBothGraphs);
    MakeMomentary(Button_Calcolatrice, &CommandPanelActions::LaunchCalculator);
}

kit::ToggleButton* Frm_cmd::MakeButton(const QString& caption, const QString& onText,
                                       const QString& offText, const QString& tooltip) {
    // The button is parented to the panel, so it is deleted with the panel and its geometry is in
    // panel coordinates.
    auto* b = new kit::ToggleButton(this);
    b->setCaption(caption);
    b->setOnText(onText);
    b->setOffText(offText);
    b->setToolTip(tooltip);
    return b;
}

// Makes a toggle act as a push button: on a value change it puts the button back to off and then
// calls the given member action on actions_, so the button does not stay on.
void Frm_cmd::MakeMomentary(kit::ToggleButton* button, void (CommandPanelActions::*action)()) {
    connect(button, &kit::ToggleButton::valueChanged, this, [this, button, action] {
        button->setValue(false);
        (actions_.*action)();
    });
}

// This order must match the widths and gaps in CommandPanelLayout, because FitToMainWindow pairs
// them by index.
std::array<kit::ToggleButton*, kPanelButtons> Frm_cmd::Buttons() const {
    return {Button_start, Button_Memo,    Button_Segnale, Button_Reset,       Button_Ripetizioni,
            Button_Tempo, Button_Grafici, Button_Crono,   Button_Calcolatrice};
}

void Frm_cmd::FitToMainWindow(double mainWidthTwips, double mainHeightTwips,
                              double graphBottomTwips) {
    // The layout is computed in twips and converted to pixels only here, with the scale obtained
    // for this widget.
    const TwipsScale scale = TwipsScale::For(this);
    const CommandPanelGeometry g =
        CommandPanelLayout(mainWidthTwips, mainHeightTwips, graphBottomTwips);
    // The panel's rectangle is in the parent's coordinates, while each button's rectangle below is
    // relative to the panel.
    setGeometry(scale.ToPixels(g.panel.left(), g.panel.top(), g.panel.width(), g.panel.height()));
    const auto buttons = Buttons();
    for (int i = 0; i < kPanelButtons; ++i) {
        const QRectF& r = g.buttons[static_cast<std::size_t>(i)];
        buttons[static_cast<std::size_t>(i)]->setGeometry(
            scale.ToPixels(r.left(), r.top(), r.width(), r.height()));
    }
}

}  // namespace tavrix
