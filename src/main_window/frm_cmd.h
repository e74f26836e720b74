#pragma once

// The command panel: nine big buttons across the bottom of the main window. It lays them out
// and hands each button's event to the operation behind it; it decides nothing itself.

#include <QRectF>
#include <QWidget>
#include <array>

#include "graphs/kit/toggle_button.h"
#include "interfaces/acquisition_views.h"

namespace tavrix {

// What the buttons do, carried out elsewhere: acquisition control, recording, the views of
// the graph window, the chronometer and the calculator.
class CommandPanelActions {
  public:
    virtual ~CommandPanelActions() = default;
    virtual void StartOrStop(bool value) = 0;
    virtual void SwitchRecording(bool value) = 0;
    virtual void ZeroPosition() = 0;
    virtual void ResetData() = 0;
    virtual void ShowRepetitionGraph() = 0;
    virtual void TimeButtonClicked() = 0;
    virtual void SwitchTimeGraph(bool value) = 0;
    virtual void TimeButtonReleased(Qt::MouseButton button) = 0;
    virtual void ShowBothGraphs() = 0;
    virtual void ShowChronometer() = 0;
    virtual void LaunchCalculator() = 0;
};

inline constexpr int kPanelButtons = 9;

// The panel and its buttons in twips: the panel in the main window's client area, the
// buttons inside the panel, left to right.
struct CommandPanelGeometry {
    QRectF panel;
    std::array<QRectF, kPanelButtons> buttons;
};

// mainWidth and mainHeight are the main window's inner size, graphBottom the bottom edge
// of the graph window (its top plus its height), all in twips.
CommandPanelGeometry CommandPanelLayout(double mainWidth, double mainHeight, double graphBottom);

class Frm_cmd : public QWidget, public StartButtonView {
    Q_OBJECT

  public:
    explicit Frm_cmd(CommandPanelActions& actions, QWidget* parent = nullptr);

    void FitToMainWindow(double mainWidthTwips, double mainHeightTwips, double graphBottomTwips);

    // Sets the start button from code, without running the start or the stop.
    void SetStartButtonValue(bool on) override { Button_start_->setValue(on); }
    void SetMemoButtonValue(bool on) { Button_Memo_->setValue(on); }

    kit::ToggleButton* Button_start() const { return Button_start_; }
    kit::ToggleButton* Button_Memo() const { return Button_Memo_; }
    kit::ToggleButton* Button_Segnale() const { return Button_Segnale_; }
    kit::ToggleButton* Button_Reset() const { return Button_Reset_; }
    kit::ToggleButton* Button_Ripetizioni() const { return Button_Ripetizioni_; }
    kit::ToggleButton* Button_Tempo() const { return Button_Tempo_; }
    kit::ToggleButton* Button_Grafici() const { return Button_Grafici_; }
    kit::ToggleButton* Button_Crono() const { return Button_Crono_; }
    kit::ToggleButton* Button_Calcolatrice() const { return Button_Calcolatrice_; }

    // Left to right, as laid out.
    std::array<kit::ToggleButton*, kPanelButtons> Buttons() const;

  private:
    // The controls, reached through the accessors above.
    kit::ToggleButton* Button_start_;
    kit::ToggleButton* Button_Memo_;
    kit::ToggleButton* Button_Segnale_;
    kit::ToggleButton* Button_Reset_;
    kit::ToggleButton* Button_Ripetizioni_;
    kit::ToggleButton* Button_Tempo_;
    kit::ToggleButton* Button_Grafici_;
    kit::ToggleButton* Button_Crono_;
    kit::ToggleButton* Button_Calcolatrice_;

    kit::ToggleButton* MakeButton(const QString& caption, const QString& onText,
                                  const QString& offText, const QString& tooltip);
    // A button that acts once per press: its value springs back at once, silently.
    void MakeMomentary(kit::ToggleButton* button, void (CommandPanelActions::*action)());

    CommandPanelActions& actions_;
};

}  // namespace tavrix
