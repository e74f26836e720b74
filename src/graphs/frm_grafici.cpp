#include "graphs/frm_grafici.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "engine/text_format.h"
#include "files/text_locale.h"
#include "graphs/frm_edit_grafici.h"
#include "graphs/graph_designs.h"
#include "graphs/kit/kit_color.h"
#include "graphs/kit/text_fit.h"
#include "graphs/list_alignment.h"
#include "ui_base/fonts.h"
#include "ui_base/twips.h"

namespace tavrix {

namespace {

constexpr double kNumericPoints = 120;

// The time graph's shared series: position and speed at the same x.
constexpr int kPositionColumn = 0;
constexpr int kSpeedColumn = 1;

const QString kNoteNotLatin1 = QStringLiteral(
    "The note \"%1\" was not kept: a note can hold only the letters and signs of "
    "Western European languages (Latin-1), as the files store them.");

QString Fixed(double value, int decimals) {
    return QString::fromStdString(FormatFixed(value, decimals, TextLocaleFrom(QLocale())));
}

}  // namespace

Frm_grafici::Frm_grafici(const TestParameters& test, AcquisitionSession& session, Prompts& prompts,
                         QString programFolder, QWidget* parent)
    : QWidget(parent),
      test_(test),
      session_(session),
      prompts_(prompts),
      programFolder_(std::move(programFolder)) {
    setObjectName(QStringLiteral("Frm_grafici"));
    setWindowTitle(QStringLiteral("GRAPHS"));
    setAutoFillBackground(true);

    Slide_ = new kit::Slide(this);
    Slide_->setObjectName(QStringLiteral("Slide"));
    BuildSpeedBar(*Slide_);

    for (int i = 0; i < kGraphCount; ++i) {
        auto* graph = new kit::Graph(this);
        graph->setObjectName(QStringLiteral("Grafico_%1").arg(i));
        Grafico_[static_cast<std::size_t>(i)] = graph;
        connect(graph, &kit::Graph::doubleClicked, this, [this, i] { ShowGraphProperties(i); });
    }
    BuildTimeGraph(*Grafico_[0]);
    Grafico_[0]->sharePlot(kTimePositionPlot, timeSeries_, kPositionColumn);
    Grafico_[0]->sharePlot(kTimeSpeedPlot, timeSeries_, kSpeedColumn);
    BuildRepetitionGraph(*Grafico_[1]);
    connect(Grafico_[0], &kit::Graph::cursorMoved, this,
            [this](int, double x, double y, bool) { ShowCursorReadouts(x, y); });
    connect(Grafico_[1], &kit::Graph::cursorMoved, this,
            [this](int, double x, double, bool) { RepetitionCursorMoved(x); });

    Num_vel_ = new kit::NumericBox(this);
    Num_vel_->setObjectName(QStringLiteral("Num_vel"));
    Num_vel_->setReadOnly(true);
    Num_vel_->setFocusPolicy(Qt::NoFocus);
    Num_vel_->setAlignment(Qt::AlignCenter);
    Num_vel_->setFont(SansSerifFont(kNumericPoints, true));
    Num_vel_->setDecimals(0);

    Lbl_valori_ = new QLabel(this);
    Lbl_valori_->setObjectName(QStringLiteral("Lbl_valori"));
    Lbl_valori_->setFont(SansSerifFont(8, true));
    Lbl_valori_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    for (int i = 0; i < kValueListColumns; ++i) {
        const auto k = static_cast<std::size_t>(i);
        auto* title = new QLineEdit(this);
        title->setObjectName(QStringLiteral("Txt_dettaglio_%1").arg(i));
        title->setReadOnly(true);
        title->setFocusPolicy(Qt::NoFocus);
        title->setAlignment(Qt::AlignCenter);
        title->setFont(SansSerifFont(7.5, true));
        title->setTextMargins(0, 0, 0, 0);
        Txt_dettaglio_[k] = title;
    }

    model_ = new ValuesTableModel(
        session_.Repetitions(), session_.Locale(),
        [this](std::int32_t repetition, const std::string& note) {
            session_.SetNote(repetition, note);
        },
        this);
    table_ = new ValuesTableView(this);
    table_->setObjectName(QStringLiteral("Tbl_valori"));
    table_->setModel(model_);
    connect(table_, &ValuesTableView::keyReleased, this, &Frm_grafici::FollowSelectedRow);
    connect(table_, &ValuesTableView::leftPressed, this, &Frm_grafici::FollowSelectedRow);
    connect(table_, &ValuesTableView::countToggled, this,
            [this](int row) { emit countToggled(row + 1); });
    connect(table_, &ValuesTableView::cellDoubleClicked, this, [this](int column, int row) {
        if (column == 0)
            NoteEntry(row);
    });

    // As designed: the numeric display stands in for the time graph until the time toggle
    // switches the graph in.
    Grafico_[0]->hide();
    Num_vel_->raise();
    SetUpColumns();

    // The user's saved looks, once, from the start: a set-up confirmed later saves the time
    // graph whole, and would otherwise write the design look over the one saved.
    LoadGraphFiles();
    // Told before the recorded samples are emptied or stop growing under the time graph.
    session_.SetSamplesListener(&feed_);
}

Frm_grafici::~Frm_grafici() {
    session_.SetSamplesListener(nullptr);
    delete propertiesDialog_.data();
    // The time graph reads timeSeries_, which goes before the children do.
    delete Grafico_[0];
}

// --- Layout --------------------------------------------------------------------------------

void Frm_grafici::FitToMainWindow(double mainInnerWidthTwips, double mainInnerHeightTwips) {
    const TwipsScale scale = TwipsScale::For(this);
    const QRectF r = GraphWindowRect(mainInnerWidthTwips, mainInnerHeightTwips);
    setGeometry(scale.ToPixels(r.left(), r.top(), r.width(), r.height()));
    LayOutControls();
}

void Frm_grafici::LayOutControls() {
    const TwipsScale scale = TwipsScale::For(this);
    layout_ = LayOutGraphWindow(scale.ToTwips(width()), scale.ToTwips(height()));
    const auto place = [&scale](QWidget* w, const QRectF& r) {
        w->setGeometry(scale.ToPixels(r.left(), r.top(), r.width(), r.height()));
    };
    place(Slide_, layout_.slide);
    place(Grafico_[0], layout_.timeGraph);
    place(Num_vel_, layout_.numericDisplay);
    place(Grafico_[1], layout_.repetitionGraph);
    place(Lbl_valori_, layout_.heading);
    for (std::size_t i = 0; i < Txt_dettaglio_.size(); ++i) {
        place(Txt_dettaglio_[i], layout_.titles[i]);
        Txt_dettaglio_[i]->setVisible(true);
    }
    std::array<QRect, kValueListColumns> columns;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const QRectF& r = layout_.lists[i];
        columns[i] = scale.ToPixels(r.left(), r.top(), r.width(), r.height());
    }
    table_->PlaceColumns(columns);
    table_->setVisible(true);
    FitNumericFont();
    SetUpColumns();
    FitHeadingFont();
    // The titles share one size: the largest at which the longest fits its column.
    QStringList titles;
    for (const QLineEdit* title : Txt_dettaglio_)
        titles << title->text();
    const QFont titleFont = kit::FittingFont(SansSerifFont(7.5, true), titles,
                                             kit::LineEditTextWidth(*Txt_dettaglio_[0]), 5.0);
    for (QLineEdit* title : Txt_dettaglio_)
        title->setFont(titleFont);
}

void Frm_grafici::FitHeadingFont() {
    // The heading's blanks space its three names out over their groups of columns when the line
    // runs across about four fifths of the width, whatever the font's proportions.
    QFont font = SansSerifFont(8, true);
    const int target = Lbl_valori_->width() * 4 / 5;
    const int at8 = QFontMetrics(font).horizontalAdvance(Lbl_valori_->text());
    if (at8 > 0 && target > 0)
        font.setPointSizeF(std::clamp(8.0 * target / at8, 6.0, 14.0));
    Lbl_valori_->setFont(font);
}

void Frm_grafici::SetUpColumns() {
    const auto& columns = ValueColumns();
    std::array<QColor, kValueListColumns> backgrounds;
    for (std::size_t i = 0; i < columns.size(); ++i)
        backgrounds[i] = columns[i].background;
    table_->SetColumnBackgrounds(backgrounds);
    QPalette palette = table_->palette();
    palette.setColor(QPalette::Text, Qt::black);
    table_->setPalette(palette);
    Lbl_valori_->setText(ValuesHeading());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        Txt_dettaglio_[i]->setText(QString::fromLatin1(columns[i].title));
        Txt_dettaglio_[i]->setToolTip(ValueColumnTip(static_cast<int>(i)));
    }
}

void Frm_grafici::FitNumericFont() {
    // 120 points where the box is tall enough; a smaller box keeps the digits whole.
    QFont font = SansSerifFont(kNumericPoints, true);
    const int fitting = static_cast<int>(Num_vel_->height() * 0.75);
    if (QFontMetrics(font).height() > fitting && fitting > 0)
        font.setPixelSize(std::max(8, fitting * 3 / 4));
    Num_vel_->setFont(font);
}

void Frm_grafici::LoadGraphFiles() {
    for (int i = 0; i < kGraphCount; ++i)
        Grafico_[static_cast<std::size_t>(i)]->loadStyle(GraphFile(i));
    Slide_->setAxisRange(0, Grafico_[0]->axisMaximum(kTimeSpeedAxis));
}

// --- What the acquisition publishes -----------------------------------------------------------

void Frm_grafici::RepetitionFinished(const FinishedRepetition& repetition) {
    if (repetition.replacesShown) {
        // A lift that went on after a stall: its row and its point change, nothing is added.
        model_->Refresh(repetition.number - 1);
        Grafico_[1]->replaceLast(repetition.repetitionGraph);
        if (!replaying_)
            ShowSpeed(repetition.concAvgSpeed, repetition.colour);
        return;
    }
    model_->Append();
    if (replaying_) {
        held_.row = repetition.number - 1;
        held_.speed = repetition.concAvgSpeed;
        held_.colour = repetition.colour;
    } else {
        ShowListRow(repetition.number - 1);
        ShowSpeed(repetition.concAvgSpeed, repetition.colour);
    }
    Grafico_[1]->appendToAll(repetition.repetitionGraph);
}

void Frm_grafici::ShowListRow(int row) {
    table_->SelectRow(row);
    if (row >= 0 && row < model_->rowCount())
        table_->scrollTo(model_->index(row, 0));
}

void Frm_grafici::ShowSpeed(float speed, BandColour colour) {
    Slide_->setValue(speed);
    Slide_->setPointerColor(QColor(colour.red, colour.green, colour.blue));
    Num_vel_->setValue(speed);
    Num_vel_->setColor(Slide_->pointerColor());
}

void Frm_grafici::BeginReplay() {
    replaying_ = true;
    held_ = HeldRepetitions{};
    model_->BeginReplay();
    // The graphs go on drawing: a long file is replayed in slices, between which the
    // window is alive.
}

void Frm_grafici::EndReplay() {
    if (!replaying_)
        return;
    replaying_ = false;
    model_->EndReplay();
    if (held_.row >= 0) {
        ShowListRow(held_.row);
        ShowSpeed(held_.speed, held_.colour);
    }
    held_ = HeldRepetitions{};
}

void Frm_grafici::TimeGraphCleared() {
    feed_.GraphCleared();
    Grafico_[0]->clearPlots();
}

void Frm_grafici::DrawSamples(const SampleStore& store, bool fromOrigin) {
    // The plots leave the points they read before they go.
    auto position = std::make_unique<SamplePoints>(store, &SampleRecord::Position, fromOrigin);
    auto speed = std::make_unique<SamplePoints>(store, &SampleRecord::Speed, fromOrigin);
    Grafico_[0]->attachPlot(kTimePositionPlot, *position);
    Grafico_[0]->attachPlot(kTimeSpeedPlot, *speed);
    positionSamples_ = std::move(position);
    speedSamples_ = std::move(speed);
    timeSeries_.clear();
    ShowSamplesUpTo(store.size());
}

void Frm_grafici::ShowSamplesUpTo(std::size_t n) {
    if (!positionSamples_)
        return;
    positionSamples_->ShowUpTo(n);
    speedSamples_->ShowUpTo(n);
    Grafico_[0]->pointsAdded();
}

bool Frm_grafici::ChartFromSamples(const SampleStore& /*samples*/) {
    feed_.DrawFromSamples();  // the session's samples, which the opener fills
    return true;
}

void Frm_grafici::DrawOwnPoints(bool keepShown) {
    if (!positionSamples_)
        return;
    kit::Graph& time = *Grafico_[0];
    timeSeries_.clear();
    if (keepShown) {
        // As the points would have come, each at its time.
        std::array<double, 2> row{};
        double previous = 0;
        for (std::size_t i = 0; i < positionSamples_->size(); ++i) {
            row[kPositionColumn] = positionSamples_->y(i);
            row[kSpeedColumn] = speedSamples_->y(i);
            timeSeries_.appendRow(positionSamples_->x(i) - previous, row);
            previous = positionSamples_->x(i);
        }
    }
    // The plots leave the samples before the samples go.
    time.sharePlot(kTimePositionPlot, timeSeries_, kPositionColumn);
    time.sharePlot(kTimeSpeedPlot, timeSeries_, kSpeedColumn);
    positionSamples_.reset();
    speedSamples_.reset();
    time.pointsAdded();
}

void Frm_grafici::RestartSamples() {
    if (!positionSamples_)
        return;
    positionSamples_->Restart();
    speedSamples_->Restart();
}

void Frm_grafici::CursorsMoved(float cursor1X, float cursor2X) {
    kit::Graph& g = *Grafico_[0];
    g.setCursorX(g.cursorIndex(QStringLiteral("Cursor_1")), cursor1X);
    g.setCursorX(g.cursorIndex(QStringLiteral("Cursor_2")), cursor2X);
}

void Frm_grafici::AcquisitionDataReset() {
    ++listResets_;
    model_->Clear();
    held_ = HeldRepetitions{};
    Grafico_[1]->clearPlots();
    Slide_->setValue(0);
    kit::Graph& time = *Grafico_[0];
    feed_.GraphReset();
    time.clearPlots();
    time.appendValue(kTimeSpeedPlot, 0, 0);
    time.appendValue(kTimePositionPlot, 0, 0);
    // A new acquisition is followed from its start again, whatever window was browsed last.
    time.setAxisAutoScale(kTimeAxis, true);
    time.repaintNow();
}

bool Frm_grafici::TimeGraphVisible() const {
    return !Grafico_[0]->isHidden();
}

void Frm_grafici::ChartBlock(std::span<const ChartPoint> points) {
    feed_.Chart(points);
}

void Frm_grafici::AppendPoints(std::span<const ChartPoint> points) {
    std::array<double, 2> row{};
    for (const ChartPoint& p : points) {
        row[kPositionColumn] = p.position;
        row[kSpeedColumn] = p.speed;
        timeSeries_.appendRow(p.dx, row);
    }
    Grafico_[0]->pointsAdded();
}

// --- Axes and graph files ---------------------------------------------------------------------

bool Frm_grafici::ApplyAxisRange(int graph, int axis, double minimum, double maximum) {
    if (graph < 0 || graph >= kGraphCount) {
        prompts_.Message(QStringLiteral("There is no graph %1.").arg(graph),
                         MessageIcon::Exclamation);
        return false;
    }
    kit::Graph& g = *Grafico_[static_cast<std::size_t>(graph)];
    if (axis < 1 || axis > g.axisCount()) {
        prompts_.Message(QStringLiteral("The graph has no axis %1.").arg(axis),
                         MessageIcon::Exclamation);
        return false;
    }
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || !(minimum < maximum)) {
        prompts_.Message(QStringLiteral("The minimum must be below the maximum."),
                         MessageIcon::Exclamation);
        return false;
    }

    // Write the file first, with the new range in it, so a file that cannot be written leaves
    // both the graph and the file as they were.
    kit::GraphStyle style = g.style();
    kit::AxisStyle& saved = style.axes[axis - 1];
    saved.minimum = minimum;
    saved.maximum = maximum;
    saved.autoScale = false;
    QString error;
    if (!kit::writeStyleFile(GraphFile(graph), style, &error)) {
        prompts_.Message(QStringLiteral("The graph settings could not be saved to %1:\n%2")
                             .arg(GraphFile(graph), error),
                         MessageIcon::Exclamation);
        return false;
    }
    g.setAxisRange(axis, minimum, maximum);

    if (graph == 0 && axis == kTimeSpeedAxis) {
        Slide_->setAxisRange(0, maximum);
        // The marks frame the band the bar's colours use, reckoned as the analysis reckons it
        // (single precision): the bar's pointer changes colour where it passes a mark.
        const float upper = test_.UpperLimitPct / 100.0f * test_.Vmax;
        const float lower = test_.LowerLimitPct / 100.0f * test_.Vmax;
        Slide_->setValuePairValue(kSpeedBarMinMark, lower);
        Slide_->setValuePairValue(kSpeedBarMaxMark, upper);
        kit::Graph& reps = *Grafico_[1];
        reps.setAxisRange(reps.axisIndex(QStringLiteral("Y_speed")), 0, maximum);
    }
    return true;
}

// --- Views ------------------------------------------------------------------------------------

void Frm_grafici::PlaceGraph(kit::Graph* graph, double left, double width) {
    const TwipsScale scale = TwipsScale::For(this);
    const double top = scale.ToTwips(graph->y());
    graph->setGeometry(scale.ToPixels(left, top, width, layout_.slide.height()));
    graph->show();
    graph->raise();
}

void Frm_grafici::ShowBothGraphs() {
    const double E = layout_.slide.left() + layout_.slide.width();
    const double W = layout_.heading.width();
    PlaceGraph(Grafico_[0], E, 0.45 * W);
    PlaceGraph(Grafico_[1], E + 0.45 * W, 0.45 * W);
    emit viewChecksChanged(false, false, true);
}

void Frm_grafici::ShowRepetitionGraph() {
    const double E = layout_.slide.left() + layout_.slide.width();
    const double W = layout_.heading.width();
    Grafico_[0]->hide();
    PlaceGraph(Grafico_[1], E, W - E);
    emit viewChecksChanged(false, true, false);
}

void Frm_grafici::TimeView() {
    const double E = layout_.slide.left() + layout_.slide.width();
    const double W = layout_.heading.width();
    Grafico_[1]->hide();
    PlaceGraph(Grafico_[0], E, W - E);
    emit viewChecksChanged(true, false, false);
}

void Frm_grafici::SwitchTimeGraph(bool value) {
    Grafico_[0]->setVisible(value);
    Num_vel_->setVisible(!value);
}

// --- Cursors ----------------------------------------------------------------------------------

void Frm_grafici::ShowCursorReadouts(double x, double y) {
    const kit::Graph& g = *Grafico_[0];
    const float dt = static_cast<float>(g.cursorX(2)) - static_cast<float>(g.cursorX(1));
    const float dy = static_cast<float>(g.cursorY(2)) - static_cast<float>(g.cursorY(1));
    Grafico_[0]->setAnnotationText(
        1, QStringLiteral("T: ") + Fixed(x, 2) + QLatin1Char(' ') + Fixed(y, 1));
    Grafico_[0]->setAnnotationText(
        2, QStringLiteral("DT: ") + Fixed(dt, 2) + QStringLiteral(" DY: ") + Fixed(dy, 2));
}

void Frm_grafici::RepetitionCursorMoved(double x) {
    if (const auto row = RowAtCursor(x, model_->rowCount()))
        table_->SelectRow(*row);
}

// --- Values table ------------------------------------------------------------------------------

const RepetitionRecord* Frm_grafici::RepetitionAt(int index) const {
    const std::vector<RepetitionRecord>& repetitions = session_.Repetitions();
    if (index < 0 || static_cast<std::size_t>(index) >= repetitions.size())
        return nullptr;
    return &repetitions[static_cast<std::size_t>(index)];
}

void Frm_grafici::FollowSelectedRow(int index) {
    // The row is selected across the table already; a click or key in another column leaves
    // it and the graphs as they are.
    if (index != 0)
        return;
    const int r = table_->CurrentRow();

    kit::Graph& reps = *Grafico_[1];
    reps.setCursorX(1, r + 1);  // row r is repetition r + 1

    kit::Graph& time = *Grafico_[0];
    if (const RepetitionRecord* above = RepetitionAt(r)) {
        if (const auto window = TimeWindowFor(time.axisMinimum(kTimeAxis),
                                              time.axisMaximum(kTimeAxis), above->StartTime))
            time.setAxisRange(kTimeAxis, window->first, window->second);
    }
    if (const RepetitionRecord* selected = RepetitionAt(r + 1))
        time.setCursorX(time.cursorIndex(QStringLiteral("Cursor_1")), selected->StartTime);
    if (const RepetitionRecord* next = RepetitionAt(r + 2))
        time.setCursorX(time.cursorIndex(QStringLiteral("Cursor_2")), next->StartTime);
    time.repaintNow();
}

void Frm_grafici::NoteEntry(int r) {
    if (r < 0 || r >= model_->rowCount())
        return;  // no row to write a note for
    // Repetitions keep arriving while the box is open and move the selection to the newest
    // row: the note goes to the row clicked, unless the list was emptied meanwhile.
    const std::uint64_t listBefore = listResets_;
    const std::optional<QString> note = prompts_.InputBox(QStringLiteral("Insert text"));
    if (!note || listResets_ != listBefore)
        return;  // a cancel keeps the note as it was
    // The files hold 8-bit text: a note they would change is refused, so the list and the
    // file never disagree.
    if (std::any_of(note->begin(), note->end(), [](QChar c) { return c.unicode() > 0xFF; })) {
        prompts_.Message(kNoteNotLatin1.arg(*note), MessageIcon::Exclamation);
        return;
    }
    model_->SetNote(r, note->toLatin1().toStdString());
    emit noteEntered(r + 1, *note);
}

int Frm_grafici::RowCount() const {
    return model_->rowCount();
}

std::vector<ValueRow> Frm_grafici::ValueRows() const {
    return model_->Rows();
}

// --- Graph properties -------------------------------------------------------------------------

frm_edit_grafici* Frm_grafici::PropertiesDialog() const {
    return propertiesDialog_.data();
}

void Frm_grafici::ShowGraphProperties(int graph) {
    if (!propertiesDialog_)
        propertiesDialog_ = new frm_edit_grafici(*this, this);
    propertiesDialog_->show();
    propertiesDialog_->raise();
    propertiesDialog_->SelectGraph(graph);
}

}  // namespace tavrix
