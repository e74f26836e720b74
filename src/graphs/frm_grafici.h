#pragma once

// The graph window: the speed bar, the time graph with the big numeric speed over it, the
// repetition graph, and the values list with its notes. The analysis, block processing, a reset
// and a confirmed set-up feed it through the interfaces it implements; the window itself lays
// out its controls, restores and saves the graphs' looks, shows the cursor readouts, keeps the
// list in step with the graphs and switches between views.

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

#include "engine/acquisition_session.h"
#include "engine/analysis.h"
#include "engine/model.h"
#include "graphs/graph_files.h"
#include "graphs/graph_window_layout.h"
#include "graphs/kit/graph.h"
#include "graphs/kit/numeric_box.h"
#include "graphs/kit/shared_x_series.h"
#include "graphs/kit/slide.h"
#include "graphs/sample_points.h"
#include "graphs/time_graph_feed.h"
#include "graphs/values_columns.h"
#include "graphs/values_table_model.h"
#include "graphs/values_table_view.h"
#include "interfaces/acquisition_views.h"
#include "interfaces/live_views.h"
#include "interfaces/prompts.h"
#include "interfaces/setup_targets.h"

namespace tavrix {

class frm_edit_grafici;

class Frm_grafici : public QWidget,
                    public AnalysisDisplay,
                    public AcquisitionDisplays,
                    public LiveTimeGraph,
                    public GraphAxes,
                    private TimeGraphCanvas {
    Q_OBJECT

  public:
    // All references must outlive the window. The list reads the session's repetitions and a
    // note typed for row r goes to its repetition r + 1; graph files live in programFolder.
    Frm_grafici(const TestParameters& test, AcquisitionSession& session, Prompts& prompts,
                QString programFolder, QWidget* parent = nullptr);
    ~Frm_grafici() override;

    // --- Layout and looks ---------------------------------------------------------------------
    // Places the window below the header and lays out its controls for the two-graph view, from
    // the main window's inner size in twips. Visibility is left as it is.
    void FitToMainWindow(double mainInnerWidthTwips, double mainInnerHeightTwips);
    // Loads both graphs from their files (a missing or bad file leaves a graph as it is) and
    // scales the speed bar to the time graph's speed axis.
    void LoadGraphFiles();

    // --- Published by the analysis, block processing and acquisition control ------------------
    void RepetitionFinished(const FinishedRepetition& repetition) override;
    void TimeGraphCleared() override;
    void CursorsMoved(float cursor1X, float cursor2X) override;
    void AcquisitionDataReset() override;
    bool TimeGraphVisible() const override;
    // Points are appended at once; the graph draws them at its next frame. What the time graph
    // draws (its own points, or the session's recorded samples) is the feed's decision
    // (graphs/time_graph_feed.h).
    void ChartBlock(std::span<const ChartPoint> points) override;
    bool ChartFromSamples(const SampleStore& samples) override;
    void SamplesAdded(std::size_t count) override { feed_.SamplesAdded(count); }
    const TimeGraphFeed& TimeFeed() const { return feed_; }

    // A recording being reopened: the graphs draw as it comes in, the table takes its rows in
    // one go at the end, selecting and showing the last one as if it had come live.
    void BeginReplay();
    void EndReplay();

    // Applies a range to one axis and saves that graph's file. A bad graph or axis, a minimum
    // not below the maximum, or a file that cannot be written are reported and change nothing.
    bool ApplyAxisRange(int graph, int axis, double minimum, double maximum) override;

    // --- Views --------------------------------------------------------------------------------
    void ShowBothGraphs();
    void ShowRepetitionGraph();
    void TimeButtonClicked() {}
    // The time toggle: the time graph or the numeric display.
    void SwitchTimeGraph(bool value);
    // The time graph alone (the right-button release on the time button).
    void TimeView();

    // --- Values table -------------------------------------------------------------------------
    // Brings the graphs in step with the row selected in the table; index is the column in
    // which the user acted, and only the first column moves anything.
    void FollowSelectedRow(int index);
    // The texts of every row, notes included, in table order.
    std::vector<ValueRow> ValueRows() const;
    int RowCount() const;
    ValuesTableView* ValuesTable() const { return table_; }
    ValuesTableModel* ValuesModel() const { return model_; }

    // --- Graph properties ---------------------------------------------------------------------
    // Shows the properties dialog (created on first use) and selects graph `graph` in it.
    void ShowGraphProperties(int graph);
    frm_edit_grafici* PropertiesDialog() const;

    QString GraphFile(int graph) const { return GraphFilePath(programFolder_, graph); }
    const TestParameters& Test() const { return test_; }

    // Controls, by their names in the rest of the program.
    kit::Slide* Slide() const { return Slide_; }
    const std::array<kit::Graph*, kGraphCount>& Grafico() const { return Grafico_; }
    kit::NumericBox* Num_vel() const { return Num_vel_; }
    QLabel* Lbl_valori() const { return Lbl_valori_; }
    const std::array<QLineEdit*, kValueListColumns>& Txt_dettaglio() const {
        return Txt_dettaglio_;
    }

  signals:
    // The user asked to exclude or include repetition `number` from the set's figures.
    void countToggled(std::int32_t number);
    // The check marks of the Show menu: time graph alone, repetition graph alone, both.
    void viewChecksChanged(bool timeGraph, bool repetitionGraph, bool both);
    // The user typed a note for a repetition of the list (numbered from 1).
    void noteEntered(int repetition, const QString& note);

  private:
    // The controls, reached through the accessors above.
    kit::Slide* Slide_;
    std::array<kit::Graph*, kGraphCount> Grafico_;
    kit::NumericBox* Num_vel_;
    QLabel* Lbl_valori_;
    std::array<QLineEdit*, kValueListColumns> Txt_dettaglio_;

    void LayOutControls();
    // --- TimeGraphCanvas: the time graph drawn as the feed decides ----------------------------
    void DrawSamples(const SampleStore& store, bool fromOrigin) override;
    void ShowSamplesUpTo(std::size_t n) override;
    void RestartSamples() override;
    void DrawOwnPoints(bool keepShown) override;
    void AppendPoints(std::span<const ChartPoint> points) override;
    void SetUpColumns();
    void FitNumericFont();
    void FitHeadingFont();
    void ShowCursorReadouts(double x, double y);
    void RepetitionCursorMoved(double x);
    // A note for row `row` of the table, asked for in an input box.
    void NoteEntry(int row);
    // Selects row `row` and scrolls it into view.
    void ShowListRow(int row);
    // The speed bar and the numeric display at a repetition's mean concentric speed.
    void ShowSpeed(float speed, BandColour colour);
    const RepetitionRecord* RepetitionAt(int index) const;
    // The rectangle of a graph for the views, in twips: left edge at the speed bar's right.
    void PlaceGraph(kit::Graph* graph, double left, double width);

    const TestParameters& test_;
    AcquisitionSession& session_;
    Prompts& prompts_;
    QString programFolder_;
    GraphWindowControls layout_;  // the last layout, in twips
    QPointer<frm_edit_grafici> propertiesDialog_;
    ValuesTableModel* model_;
    ValuesTableView* table_;
    // The time graph's position and speed, which always arrive together: their x is kept once.
    kit::SharedXSeries timeSeries_{2};
    // Or the recorded samples, while the feed has the graph draw them.
    std::unique_ptr<SamplePoints> positionSamples_;
    std::unique_ptr<SamplePoints> speedSamples_;
    TimeGraphFeed feed_{session_, *this};
    // What a replay has published so far (the model holds the rows): the last row and speed.
    struct HeldRepetitions {
        int row = -1;
        float speed = 0;
        BandColour colour{};
    };
    bool replaying_ = false;
    std::uint64_t listResets_ = 0;  // how often the table has been emptied
    HeldRepetitions held_;
};

}  // namespace tavrix
