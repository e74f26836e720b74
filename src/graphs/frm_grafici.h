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

#include "acquisition/acquisition_views.h"
#include "device/live_views.h"
#include "device/prompts.h"
#include "engine/acquisition_session.h"
#include "engine/analysis.h"
#include "engine/model.h"
#include "files/setup_targets.h"
#include "graphs/graph_files.h"
#include "graphs/graph_window_layout.h"
#include "graphs/kit/graph.h"
#include "graphs/kit/numeric_box.h"
#include "graphs/kit/shared_x_series.h"
#include "graphs/kit/slide.h"
#include "graphs/sample_points.h"
#include "graphs/values_columns.h"
#include "graphs/values_table_model.h"
#include "graphs/values_table_view.h"

namespace tavrix {

class frm_edit_grafici;

class Frm_grafici : public QWidget,
                    public AnalysisDisplay,
                    public AcquisitionDisplays,
                    public LiveTimeGraph,
                    public GraphAxes {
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
    // Points are appended at once; the graph draws them at its next frame. While the session
    // records and the graph shows nothing but what it recorded since the last reset or clear,
    // the graph draws from the recorded samples instead (see AttachSamples) and the points
    // only tell it that more have come.
    void ChartBlock(std::span<const ChartPoint> points) override;

    // The time graph draws position and speed straight from `store` from now on (x = Time),
    // keeping only their envelopes; ChartBlock is then ignored, until DetachSamples. With
    // fromOrigin the samples follow the point a reset leaves at 0. The store must outlive the
    // window or the attachment.
    void AttachSamples(const SampleStore& store, bool fromOrigin);
    // The attached store holds n samples now: the time graph takes in the new ones and draws
    // them at its next frame. Fewer than before: the store was cleared and filled again.
    void SamplesAppended(std::size_t n);
    // Back to points of the time graph's own, for the rest of the set. With keepPoints the
    // samples shown so far are copied into them first, for a store about to be emptied under
    // the graph or to stop growing (the recording switched on or off).
    void DetachSamples(bool keepPoints = false);
    bool ChartFromSamples(const SampleStore& samples) override;
    void SamplesAdded(std::size_t count) override { SamplesAppended(count); }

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
    kit::Slide* Slide;
    std::array<kit::Graph*, kGraphCount> Grafico;
    kit::NumericBox* Num_vel;
    QLabel* Lbl_valori;
    std::array<QLineEdit*, kValueListColumns> Txt_dettaglio;

  signals:
    // The user asked to exclude or include repetition `number` from the set's figures.
    void countToggled(std::int32_t number);
    // The check marks of the Show menu: time graph alone, repetition graph alone, both.
    void viewChecksChanged(bool timeGraph, bool repetitionGraph, bool both);
    // The user typed a note for a repetition of the list (numbered from 1).
    void noteEntered(int repetition, const QString& note);

  private:
    void LayOutControls();
    // The attached samples were cleared: the time graph shows none until told again.
    void RestartSamples();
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
    // Or the recorded samples, once attached.
    std::unique_ptr<SamplePoints> positionSamples_;
    std::unique_ptr<SamplePoints> speedSamples_;
    // What a replay has published so far (the model holds the rows): the last row and speed.
    struct HeldRepetitions {
        int row = -1;
        float speed = 0;
        BandColour colour{};
    };
    bool replaying_ = false;
    // The graph holds nothing the session's samples lack (it was reset or cleared with them
    // and the recording has not been switched since), so it may draw from them.
    bool mayFollowSamples_ = false;
    bool originShown_ = false;      // the reset's point at 0 leads the graph (no clear since)
    std::uint64_t listResets_ = 0;  // how often the table has been emptied
    HeldRepetitions held_;
};

}  // namespace tavrix
