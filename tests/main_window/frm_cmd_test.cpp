#include "main_window/frm_cmd.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "ui_base/twips.h"

namespace tavrix {
namespace {

class CountingActions : public CommandPanelActions {
  public:
    void StartOrStop(bool v) override { log << QString("start %1").arg(v); }
    void SwitchRecording(bool v) override { log << QString("memo %1").arg(v); }
    void ZeroPosition() override { log << "zero"; }
    void ResetData() override { log << "reset"; }
    void ShowRepetitionGraph() override { log << "repetitions"; }
    void TimeButtonClicked() override { log << "time click"; }
    void SwitchTimeGraph(bool v) override { log << QString("time %1").arg(v); }
    void TimeButtonReleased(Qt::MouseButton b) override {
        if (b == Qt::RightButton)
            log << "time view";
    }
    void ShowBothGraphs() override { log << "both"; }
    void ShowChronometer() override { log << "chrono"; }
    void LaunchCalculator() override { log << "calculator"; }
    QStringList log;
};

TEST(CommandPanelLayout, ButtonsFollowTheMainWindowsSize) {
    struct Case {
        double width, height, graphBottom;
    } cases[] = {{15000, 9000, 7830}, {28800, 16200, 14094}};
    for (const auto& c : cases) {
        const CommandPanelGeometry g = CommandPanelLayout(c.width, c.height, c.graphBottom);
        EXPECT_EQ(g.panel, QRectF(0, c.graphBottom, c.width, 0.13 * c.height));
        const double w = c.width;
        const double widths[] = {w / 9,  w / 10, w / 10, w / 10, w / 10,
                                 w / 10, w / 10, w / 10, w / 8.7};
        double left = 0;
        for (int i = 0; i < kPanelButtons; ++i) {
            const QRectF& b = g.buttons[static_cast<std::size_t>(i)];
            if (i == 3 || i == 4 || i == 7)
                left += 200;  // the gaps between the groups
            EXPECT_DOUBLE_EQ(b.left(), left) << i;
            EXPECT_DOUBLE_EQ(b.width(), widths[i]) << i;
            EXPECT_EQ(b.top(), 0);
            EXPECT_DOUBLE_EQ(b.height(), 0.13 * c.height);
            left += widths[i];
        }
        // The groups leave free room on the right of the panel.
        EXPECT_DOUBLE_EQ(left, w / 9 + 7 * w / 10 + w / 8.7 + 600);
        EXPECT_LT(left, w);
    }
}

TEST(CommandPanel, WidgetsTakeTheLayoutInPixels) {
    CountingActions actions;
    QWidget main;
    main.resize(1000, 600);
    Frm_cmd panel(actions, &main);
    const TwipsScale scale = TwipsScale::For(&panel);
    const double w = scale.ToTwips(1000), h = scale.ToTwips(600);
    panel.FitToMainWindow(w, h, 0.87 * h);
    EXPECT_EQ(panel.geometry(), scale.ToPixels(0, 0.87 * h, w, 0.13 * h));
    const auto buttons = panel.Buttons();
    for (std::size_t i = 1; i < buttons.size(); ++i) {
        EXPECT_GE(buttons[i]->x(), buttons[i - 1]->geometry().right());
        EXPECT_EQ(buttons[i]->height(), panel.height());
    }
    EXPECT_LT(buttons[8]->geometry().right(), panel.width());
}

TEST(CommandPanel, CaptionsTextsAndTooltips) {
    CountingActions actions;
    Frm_cmd panel(actions);
    struct Expect {
        kit::ToggleButton* button;
        const char *caption, *on, *off, *tooltip;
    } expected[] = {
        {panel.Button_start(), "ACQUISITION", "Acquiring", "START", "Start/Stop Acquisition"},
        {panel.Button_Memo(), "DATA STORAGE", "RECORD", "OFF",
         "Data Storage/Simple data visualization"},
        {panel.Button_Segnale(), "Reset Pos", "", "", "Imposes 0-value to the shift"},
        {panel.Button_Reset(), "DATA RESET", "DELETE", "RESET", "Data acquired reset"},
        {panel.Button_Ripetizioni(), "REPETITIONS", "", "",
         "Shows only the graph of the variables depending on repetitions"},
        {panel.Button_Tempo(), "TIME", "", "",
         "Shows only the graph of the acquired variables depending on time"},
        {panel.Button_Grafici(), "GRAPHS T&R", "", "",
         "Show the acquired variables depending both on repetitions and time"},
        {panel.Button_Crono(), "CHRONO", "", "", "Show Chronometer"},
        {panel.Button_Calcolatrice(), "CALCULATOR", "", "", "Show calculator"},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(e.button->caption(), e.caption);
        EXPECT_EQ(e.button->onText(), e.on);
        EXPECT_EQ(e.button->offText(), e.off);
        EXPECT_EQ(e.button->toolTip(), e.tooltip);
    }
    EXPECT_EQ(panel.Button_start()->look(), kit::ToggleButton::Look::Lamp);
    EXPECT_EQ(panel.Button_Memo()->look(), kit::ToggleButton::Look::Picture);
}

TEST(CommandPanel, EachButtonRunsItsActionOncePerPress) {
    CountingActions actions;
    QWidget main;
    main.resize(1200, 700);
    Frm_cmd panel(actions, &main);
    const TwipsScale scale = TwipsScale::For(&panel);
    panel.FitToMainWindow(scale.ToTwips(1200), scale.ToTwips(700), scale.ToTwips(600));
    main.show();

    for (auto* b : panel.Buttons())
        QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(actions.log, QStringList({"start 1", "memo 1", "zero", "reset", "repetitions",
                                        "time 1", "time click", "both", "chrono", "calculator"}));
    // Switches stay on; the others spring back so the next press acts again.
    EXPECT_TRUE(panel.Button_start()->value());
    EXPECT_TRUE(panel.Button_Memo()->value());
    EXPECT_TRUE(panel.Button_Tempo()->value());
    for (auto* b : {panel.Button_Segnale(), panel.Button_Reset(), panel.Button_Crono()}) {
        EXPECT_FALSE(b->value());
    }
    actions.log.clear();
    QTest::mouseClick(panel.Button_Reset(), Qt::LeftButton);
    QTest::mouseClick(panel.Button_start(), Qt::LeftButton);
    EXPECT_EQ(actions.log, QStringList({"reset", "start 0"}));
}

TEST(CommandPanel, StopFromCodeDoesNotRunTheStopAgain) {
    CountingActions actions;
    Frm_cmd panel(actions);
    panel.Button_start()->setValue(true);
    StartButtonView& view = panel;
    view.SetStartButtonValue(false);
    EXPECT_FALSE(panel.Button_start()->value());
    EXPECT_TRUE(actions.log.isEmpty());
}

TEST(CommandPanel, OnlyTheRightButtonReleaseOnTimeGivesTheTimeView) {
    CountingActions actions;
    QWidget main;
    main.resize(1200, 700);
    Frm_cmd panel(actions, &main);
    panel.FitToMainWindow(18000, 10500, 9000);
    main.show();
    QTest::mouseClick(panel.Button_Tempo(), Qt::RightButton);
    EXPECT_EQ(actions.log, QStringList({"time view"}));
    EXPECT_FALSE(panel.Button_Tempo()->value());  // the right button does not switch it
}

}  // namespace
}  // namespace tavrix
