#pragma once

// A graph window inside a stand-in main window, laid out and shown on the offscreen platform,
// with its graph files in a temporary folder and scripted prompts. Stream() plays a set of
// squats from the simulated board through the real block processing and analysis into it.

#include <gtest/gtest.h>

#include <qcustomplot.h>

#include <QApplication>
#include <QLocale>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <sstream>
#include <string>

#include "engine/acquisition_session.h"
#include "engine/board.h"
#include "files/text_locale.h"
#include "graphs/frm_grafici.h"
#include "simulation/captures.h"
#include "support/scripted_prompts.h"
#include "ui_base/twips.h"

namespace tavrix::test {

class GraphWindowFixture : public ::testing::Test {
  protected:
    static constexpr int kMainWidth = 1200;
    static constexpr int kMainHeight = 800;

    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        ASSERT_TRUE(dir.isValid());
        parameters.Vmax = 500;
        parameters.UpperLimitPct = 110;
        parameters.LowerLimitPct = 90;
        parameters.MinShiftMm = 100;
        Open(dir.path());
    }

    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // A fresh window on `folder`, laid out and restored as the main window does at its load.
    void Open(const QString& folder) {
        main.reset();
        main = std::make_unique<QWidget>();
        main->resize(kMainWidth, kMainHeight);
        w = new Frm_grafici(parameters, session, prompts, folder, main.get());
        LayOut(kMainWidth, kMainHeight);
        w->LoadGraphFiles();
        main->show();
        QApplication::processEvents();
    }

    void LayOut(int widthPx, int heightPx) {
        main->resize(widthPx, heightPx);
        const TwipsScale scale = TwipsScale::For(w);
        w->FitToMainWindow(scale.ToTwips(widthPx), scale.ToTwips(heightPx));
    }

    // Plays `reps` squats as the serial board sends them, charting while the time graph is
    // visible, as the receive handler does.
    void Stream(int reps, double noiseMm = 0) {
        sim::SquatSet set;
        set.reps = reps;
        set.depthMm = 500;
        set.concentricSpeed = 500;
        set.eccentricSpeed = 400;
        set.noiseMm = noiseMm;
        const auto bytes = sim::SerialCapture(sim::MotionProfile::Squats(set), 1);
        UseBoardScales(link, ScalesForBoardType(1));
        link.Kind = LinkKind::Serial;

        session.Begin();
        w->AcquisitionDataReset();
        session.ShowOn(*w);
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        session.ReplayCapture(in, LinkKind::Serial, [this](std::span<const ChartPoint> points) {
            if (w->TimeGraphVisible())
                w->ChartBlock(points);
        });
        QApplication::processEvents();
    }

    // Rows for repetitions that start at the given times: Repetitions(k).StartTime = times[k],
    // and one published row for every element from 1 up to the one before the last, which
    // stays the repetition in progress.
    void Publish(const std::vector<float>& startTimes) {
        std::vector<RepetitionRecord> repetitions(startTimes.size());
        for (std::size_t k = 0; k < startTimes.size(); ++k) {
            repetitions[k].StartTime = startTimes[k];
            repetitions[k].ConcAvgSpeed = 400.0f + 10.0f * static_cast<float>(k);
            repetitions[k].ConcLasting = 1.0f;
        }
        session.LoadRepetitions(std::move(repetitions));
        for (std::int32_t k = 1; k < session.State().RepIndex; ++k) {
            w->RepetitionFinished(FinishedRepetitionOf(
                k, session.Repetitions()[static_cast<std::size_t>(k)], parameters, locale));
        }
    }

    // For each column, the row selected in it (-1 for none).
    std::vector<int> SelectedRows() const {
        const ValuesTableView& table = *w->ValuesTable();
        std::vector<int> rows;
        for (int c = 0; c < kValueListColumns; ++c) {
            int selected = -1;
            for (int r = 0; r < w->RowCount(); ++r) {
                if (table.IsSelected(r, c))
                    selected = r;
            }
            rows.push_back(selected);
        }
        return rows;
    }
    static std::vector<int> All(int row) { return std::vector<int>(kValueListColumns, row); }

    QTemporaryDir dir;
    TestParameters parameters;
    LinkState link;
    TextLocale locale = TextLocale::C();
    AcquisitionSession session{link, parameters, locale};
    const AcquisitionState& state = session.State();
    ScriptedPrompts prompts;
    std::unique_ptr<QWidget> main;
    Frm_grafici* w = nullptr;
};

// Sends one mouse event straight to a widget, with the buttons held given explicitly.
inline void SendMouse(QWidget* target, QEvent::Type type, QPointF pos, Qt::MouseButton button,
                      Qt::MouseButtons held) {
    QMouseEvent e(type, pos, target->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

// A left-button drag on a graph's plot from one x to another, at mid height.
inline void DragOnGraph(kit::Graph& graph, double fromX, double toX) {
    graph.repaintNow();
    QCustomPlot* plot = graph.customPlot();
    const double y = plot->axisRect()->center().y();
    const QPointF from(plot->xAxis->coordToPixel(fromX), y);
    const QPointF to(plot->xAxis->coordToPixel(toX), y);
    SendMouse(plot, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i)
        SendMouse(plot, QEvent::MouseMove, from + (to - from) * (i / 4.0), Qt::NoButton,
                  Qt::LeftButton);
    SendMouse(plot, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

}  // namespace tavrix::test
