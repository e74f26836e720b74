/*
 * Implements the Graph widget on a QCustomPlot, keeping axes, plots, cursors and annotations in
 * vectors addressed by 1-based numbers or by name. Calls that change data or looks never draw:
 * they start a single-shot frame timer, whose tick replots a visible widget or leaves a pending
 * frame for showEvent. Before each replot, beforeFrame sets the ranges of auto-scaled axes from
 * the plots' envelopes and then places the cursors. Ranges set by the code go through
 * setRangeQuietly, whose settingRange_ flag lets the rangeChanged handlers tell them from the
 * user's zoom or pan, which end auto scaling. A style is checked in full before any part of it is
 * applied.
 */
#include "graphs/kit/graph.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <qcustomplot.h>
#include <QVBoxLayout>

#include "graphs/kit/envelope_plottable.h"
#include "graphs/kit/graph_annotation.h"
#include "graphs/kit/graph_cursor.h"
#include "graphs/kit/graph_interaction.h"
#include "graphs/kit/graph_plot.h"
#include "graphs/kit/minmax_envelope.h"

namespace tavrix::kit {

namespace {

// Maps a 1-based number to its element and returns a reference, so callers can change it (or
// dereference it, for vectors of unique_ptr). For example, index 2 returns items[1], while 0 or 3
// on a two-element vector throws std::out_of_range with a message such as "no such plot: 3".
template <typename Vector>
auto& itemAt(Vector& items, int index, const char* what) {
    if (index < 1 || index > static_cast<int>(items.size())) {
        throw std::out_of_range(std::string("no such ") + what + ": " + std::to_string(index));
    }
    return items[static_cast<std::size_t>(index - 1)];
}

// A linear search that returns the 1-based position of the first item whose name matches, so with
// duplicate names the earliest added wins. It returns 0 when nothing matches, which callers test
// with ! or with < 2.
template <typename Vector, typename NameOf>
int indexOf(const Vector& items, const QString& name, NameOf nameOf) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (nameOf(items[i]) == name) {
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

}  // namespace

Graph::Graph(QWidget* parent)
    : QWidget(parent), plot_(new QCustomPlot(this)), interaction_(new GraphInteraction(plot_)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plot_);

    // Dragging repaints at full rate; smoothing edges then costs more than it shows.
    plot_->setNoAntialiasingOnDrag(true);
    // Axis 1 is always the bottom x axis and starts without auto scaling. The other three default
    // axes are hidden until addYAxis takes the left or right one.
    axes_.push_back({QStringLiteral("X"), plot_->xAxis});
    plot_->yAxis->setVisible(false);
    plot_->yAxis2->setVisible(false);
    plot_->xAxis2->setVisible(false);

    // The timer is single-shot with a fixed interval: the first request starts it and later
    // requests add nothing, so a burst of appends yields one frame per interval.
    frameTimer_.setSingleShot(true);
    frameTimer_.setInterval(kFrameIntervalMs);
    // A hidden widget does not draw; the frame is recorded as owed and showEvent draws it.
    connect(&frameTimer_, &QTimer::timeout, this, [this] {
        if (isVisible()) {
            plot_->replot();
        } else {
            framePending_ = true;
        }
    });
    // beforeReplot fires ahead of every replot, including those QCustomPlot starts itself during
    // drags and zooms, so ranges and cursors are updated before each one.
    connect(plot_, &QCustomPlot::beforeReplot, this, &Graph::beforeFrame);
    connect(plot_, &QCustomPlot::mouseDoubleClick, this, [this] { emit doubleClicked(); });
    connect(interaction_, &GraphInteraction::cursorDragged, this, &Graph::onUserCursorDrag);
    // The interaction gets a function instead of a copy, so it always reads the cursors' current x
    // values; list index 0 is cursor 1.
    interaction_->setCursorPositions([this] {
        QList<double> xs;
        for (const auto& c : cursors_) {
            xs.append(c->x());
        }
        return xs;
    });
    // A range change not made through setRangeQuietly comes from the user's zoom or pan, so it
    // ends auto scaling of the x axis.
    connect(plot_->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, [this] {
        if (!settingRange_)
            axes_[0].autoScale = false;
    });
    updateInteractionAxes();
}

Graph::~Graph() {
    // Items belong to the plot; remove them while it is still alive.
    annotations_.clear();
    cursors_.clear();
}

// --- Design ---------------------------------------------------------------------------------

void Graph::setCaption(const QString& caption) {
    // The first call inserts row 0 above the axis rect for the title; later calls only change its
    // text, so the row is added once.
    if (!title_) {
        plot_->plotLayout()->insertRow(0);
        title_ = new QCPTextElement(plot_, caption, QFont(font().family(), 10, QFont::Bold));
        plot_->plotLayout()->addElement(0, 0, title_);
    }
    title_->setText(caption);
}

QString Graph::caption() const {
    return title_ ? title_->text() : QString();
}

void Graph::setXAxis(const QString& name, const QString& caption) {
    axes_[0].name = name;
    axes_[0].axis->setLabel(caption);
}

int Graph::addYAxis(const QString& name, const QString& caption, Side side) {
    QCPAxisRect* rect = plot_->axisRect();
    const QCPAxis::AxisType type = side == Side::Left ? QCPAxis::atLeft : QCPAxis::atRight;
    QCPAxis* axis = nullptr;
    // The rect starts with one hidden axis on each side; use it before adding more.
    QCPAxis* first = rect->axis(type, 0);
    // The first axis on this side is reused only while no entry in axes_ points at it. For
    // example, the first Left axis takes the default left axis, and the second gets a new one from
    // addAxis.
    bool firstUsed = false;
    for (const Axis& a : axes_) {
        firstUsed = firstUsed || a.axis == first;
    }
    axis = firstUsed ? rect->addAxis(type) : first;
    axis->setVisible(true);
    axis->setLabel(caption);
    axis->setTickLabels(true);
    axes_.push_back({name, axis});
    // The lambda captures the axis pointer and searches axes_ on each change, because the vector
    // may have grown or moved since. As for x, a change from outside setRangeQuietly ends auto
    // scaling of this axis only.
    connect(axis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, [this, axis] {
        if (settingRange_) {
            return;
        }
        for (Axis& a : axes_) {
            if (a.axis == axis) {
                a.autoScale = false;
            }
        }
    });
    updateInteractionAxes();
    // The new axis was appended last, so its number equals the count.
    return axisCount();
}

int Graph::addPlot(const QString& name, const QString& yAxis, const QColor& color) {
    // A result of 0 means no such axis and 1 is the x axis; neither can carry a plot.
    const int axis = axisIndex(yAxis);
    if (axis < 2) {
        throw std::invalid_argument("no such y axis: " + yAxis.toStdString());
    }
    plots_.push_back(std::make_unique<GraphPlot>(name, axes_[0].axis, axisAt(axis).axis));
    plots_.back()->plottable()->setPen(QPen(color, 1));
    return plotCount();
}

int Graph::addCursor(const QString& name, const QColor& color, int plot) {
    cursors_.push_back(std::make_unique<GraphCursor>(plot_, name, color, plot));
    return cursorCount();
}

int Graph::addAnnotation(const QString& name, const QString& text, const QPointF& where) {
    annotations_.push_back(std::make_unique<GraphAnnotation>(plot_, name, text, where));
    return annotationCount();
}

// --- Axes -----------------------------------------------------------------------------------

Graph::Axis& Graph::axisAt(int axis) {
    return itemAt(axes_, axis, "axis");
}

const Graph::Axis& Graph::axisAt(int axis) const {
    return itemAt(axes_, axis, "axis");
}

int Graph::axisCount() const {
    return static_cast<int>(axes_.size());
}

int Graph::axisIndex(const QString& name) const {
    return indexOf(axes_, name, [](const Axis& a) { return a.name; });
}

QString Graph::axisName(int axis) const {
    return axisAt(axis).name;
}

QString Graph::axisCaption(int axis) const {
    return axisAt(axis).axis->label();
}

double Graph::axisMinimum(int axis) const {
    return axisAt(axis).axis->range().lower;
}

double Graph::axisMaximum(int axis) const {
    return axisAt(axis).axis->range().upper;
}

bool Graph::setAxisRange(int axis, double minimum, double maximum) {
    Axis& a = axisAt(axis);
    // axisAt runs first, so an unknown axis throws before a bad range is refused. Equal ends fail
    // the minimum < maximum test too.
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || !(minimum < maximum)) {
        return false;
    }
    // Auto scaling is switched off here because setRangeQuietly suppresses the handler that would
    // otherwise do it.
    a.autoScale = false;
    setRangeQuietly(a.axis, minimum, maximum);
    requestRepaint();
    return true;
}

// The flag is on only around this one call, so the rangeChanged emitted synchronously inside
// setRange is the only one treated as coming from the code.
void Graph::setRangeQuietly(QCPAxis* axis, double minimum, double maximum) {
    settingRange_ = true;
    axis->setRange(minimum, maximum);
    settingRange_ = false;
}

void Graph::setAxisAutoScale(int axis, bool on) {
    axisAt(axis).autoScale = on;
    requestRepaint();
}

bool Graph::axisAutoScale(int axis) const {
    return axisAt(axis).autoScale;
}

void Graph::setAxisVisible(int axis, bool visible) {
    axisAt(axis).axis->setVisible(visible);
    requestRepaint();
}

// Axis 1 is passed as the key axis and the rest, in number order, as value axes. This is rerun
// after each y axis is added so the interaction sees them all.
void Graph::updateInteractionAxes() {
    QList<QCPAxis*> ys;
    for (std::size_t i = 1; i < axes_.size(); ++i) {
        ys.append(axes_[i].axis);
    }
    interaction_->setAxes(axes_[0].axis, ys);
}

// --- Plots ----------------------------------------------------------------------------------

GraphPlot& Graph::plotAt(int plot) const {
    return *itemAt(plots_, plot, "plot");
}

QCPAxis* Graph::plotAxis(int plot) const {
    return plotAt(plot).plottable()->valueAxis();
}

int Graph::plotCount() const {
    return static_cast<int>(plots_.size());
}

int Graph::plotIndex(const QString& name) const {
    return indexOf(plots_, name, [](const auto& p) { return p->name(); });
}

QString Graph::plotName(int plot) const {
    return plotAt(plot).name();
}

QColor Graph::plotColor(int plot) const {
    return plotAt(plot).plottable()->pen().color();
}

void Graph::setPlotColor(int plot, const QColor& color) {
    EnvelopePlottable* g = plotAt(plot).plottable();
    QPen pen = g->pen();
    pen.setColor(color);
    g->setPen(pen);
    requestRepaint();
}

void Graph::appendValue(int plot, double value, float xIncrement) {
    plotAt(plot).append(value, xIncrement);
    requestRepaint();
}

void Graph::appendToAll(std::span<const float> values) {
    // For example, three values and two plots append the first two; two values and three plots
    // leave the third plot unchanged.
    const std::size_t n = std::min(values.size(), plots_.size());
    for (std::size_t i = 0; i < n; ++i) {
        plots_[i]->append(values[i], 1.0);
    }
    requestRepaint();
}

void Graph::countXFromOne() {
    // Only plots that exist now start at x = 1. countingX_ also switches beforeFrame to whole-item
    // scaling for the x axis.
    countingX_ = true;
    for (auto& p : plots_)
        p->setFirstX(1);
    auto ticker = QSharedPointer<QCPAxisTickerFixed>::create();
    ticker->setTickStep(1);
    ticker->setScaleStrategy(QCPAxisTickerFixed::ssMultiples);  // 1, 2, 5, 10... never 0.25
    axes_[0].axis->setTicker(ticker);
    axes_[0].axis->setNumberFormat(QStringLiteral("f"));  // 10, not 1·10¹
    axes_[0].axis->setNumberPrecision(0);
}

void Graph::replaceLast(std::span<const float> values) {
    const std::size_t n = std::min(values.size(), plots_.size());
    for (std::size_t i = 0; i < n; ++i)
        plots_[i]->replaceLast(values[i]);
    requestRepaint();
}

void Graph::clearPlots() {
    for (auto& p : plots_) {
        p->clear();
    }
    requestRepaint();
}

void Graph::clearPlot(int plot) {
    plotAt(plot).clear();
    requestRepaint();
}

void Graph::sharePlot(int plot, SharedXSeries& series, int column) {
    plotAt(plot).share(series, column);
    requestRepaint();
}

void Graph::attachPlot(int plot, const PointSource& points) {
    plotAt(plot).attach(points);
    requestRepaint();
}

// Each plot takes in the points added to its shared series or source before the frame is asked
// for.
void Graph::pointsAdded() {
    for (auto& p : plots_) {
        p->update();
    }
    requestRepaint();
}

const MinMaxEnvelope& Graph::plotData(int plot) const {
    return plotAt(plot).series();
}

double Graph::plotValueAt(int plot, double x) const {
    return plotAt(plot).valueNear(x);
}

EnvelopePlottable* Graph::plottable(int plot) const {
    return plotAt(plot).plottable();
}

// --- Cursors --------------------------------------------------------------------------------

GraphCursor& Graph::cursorAt(int cursor) const {
    return *itemAt(cursors_, cursor, "cursor");
}

int Graph::cursorCount() const {
    return static_cast<int>(cursors_.size());
}

int Graph::cursorIndex(const QString& name) const {
    return indexOf(cursors_, name, [](const auto& c) { return c->name(); });
}

QString Graph::cursorName(int cursor) const {
    return cursorAt(cursor).name();
}

void Graph::setCursorX(int cursor, double x) {
    if (!std::isfinite(x)) {
        return;
    }
    cursorAt(cursor).setX(x);
    requestRepaint();
}

double Graph::cursorX(int cursor) const {
    return cursorAt(cursor).x();
}

double Graph::cursorY(int cursor) const {
    const GraphCursor& c = cursorAt(cursor);
    // A cursor whose plot number is out of range reads 0 instead of throwing.
    if (c.plot() < 1 || c.plot() > plotCount()) {
        return 0.0;
    }
    return plotValueAt(c.plot(), c.x());
}

int Graph::cursorPlot(int cursor) const {
    return cursorAt(cursor).plot();
}

void Graph::setCursorPlot(int cursor, int plot) {
    cursorAt(cursor).setPlot(plot);
    requestRepaint();
}

void Graph::onUserCursorDrag(int cursor, double x, bool tracking) {
    // This is checked rather than thrown because the call comes from a signal of the interaction.
    // y is read after the move, so it belongs to the new x.
    if (cursor < 1 || cursor > cursorCount() || !std::isfinite(x)) {
        return;
    }
    cursorAt(cursor).setX(x);
    requestRepaint();
    emit cursorMoved(cursor, x, cursorY(cursor), tracking);
}

// --- Annotations ----------------------------------------------------------------------------

GraphAnnotation& Graph::annotationAt(int annotation) const {
    return *itemAt(annotations_, annotation, "annotation");
}

int Graph::annotationCount() const {
    return static_cast<int>(annotations_.size());
}

int Graph::annotationIndex(const QString& name) const {
    return indexOf(annotations_, name, [](const auto& a) { return a->name(); });
}

QString Graph::annotationText(int annotation) const {
    return annotationAt(annotation).text();
}

void Graph::setAnnotationText(int annotation, const QString& text) {
    annotationAt(annotation).setText(text);
    requestRepaint();
}

// --- Drawing --------------------------------------------------------------------------------

void Graph::requestRepaint() {
    // A running timer is not restarted, so a steady stream of requests cannot postpone the frame.
    if (!frameTimer_.isActive()) {
        frameTimer_.start();
    }
}

void Graph::repaintNow() {
    // Stopping the timer keeps a pending tick from drawing the same frame again right after.
    frameTimer_.stop();
    framePending_ = false;
    plot_->replot();
}

void Graph::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (framePending_) {
        framePending_ = false;
        plot_->replot();
    }
}

void Graph::beforeFrame() {
    // Ranges first: the layout that follows sizes the tick labels from them.
    for (Axis& a : axes_) {
        if (!a.autoScale) {
            continue;
        }
        bool any = false;
        double lo = 0;
        double hi = 0;
        for (const auto& p : plots_) {
            const MinMaxEnvelope& s = p->series();
            // Every plot counts toward the x axis; for a y axis only the plots drawn on it count.
            const bool onAxis = (&a == &axes_[0]) || p->plottable()->valueAxis() == a.axis;
            if (!onAxis || s.empty()) {
                continue;
            }
            // x spans the first to the last x of each series, and y spans the envelope's overall
            // min and max. Empty series are skipped, and an axis with no data keeps its range.
            const double from = (&a == &axes_[0]) ? s.x(0) : s.overall().min;
            const double to = (&a == &axes_[0]) ? s.lastX() : s.overall().max;
            lo = any ? std::min(lo, from) : from;
            hi = any ? std::max(hi, to) : to;
            any = true;
        }
        if (!any) {
            continue;
        }
        if (&a == &axes_[0] && countingX_) {
            // For example, data at x 1..4 gives lo 0.5 and hi max(4, 10) + 0.5 = 10.5, so items
            // 1..10 are shown with half a step free at each end.
            lo -= 0.5;
            hi = std::max(hi, lo + 9.5) + 0.5;
        } else if (&a == &axes_[0]) {
            // Time runs on: leave a quarter of the width free ahead of the data and move the
            // end only when the data reach it, so the scale holds still for many frames and the
            // columns drawn before can be reused.
            const double current = a.axis->range().lower;
            const double end = a.axis->range().upper;
            // For example, data over x 0..80 gives wanted 100 and a range of 0..100, which stays
            // while hi <= 100. At hi = 101 the range becomes 0..126.25. A single point gives a
            // width of 1.25. A range more than twice the wanted width, or one not starting at the
            // data's first x, is reset.
            const double wanted = (hi > lo ? hi - lo : 1.0) * 1.25;
            if (current == lo && hi <= end && end - current <= 2 * wanted) {
                continue;
            }
            hi = lo + wanted;
        } else {
            // A 5% margin on each side: 10..20 becomes 9.5..20.5. Flat data such as 3..3 gets no
            // margin from this, so it widens to 2..4 instead.
            const double margin = (hi - lo) * 0.05;
            lo -= margin;
            hi += margin;
            if (!(hi > lo)) {
                lo -= 1;
                hi += 1;
            }
        }
        setRangeQuietly(a.axis, lo, hi);
    }
    // Cursors are placed after the ranges so they use this frame's ranges. A cursor that tracks no
    // plot goes on the last axis at value 0.
    for (const auto& c : cursors_) {
        const int p = c->plot();
        const bool tracked = p >= 1 && p <= plotCount();
        c->place(axes_[0].axis, tracked ? plotAxis(p) : axes_.back().axis,
                 tracked ? plotValueAt(p, c->x()) : 0.0);
    }
}

// --- Interaction ----------------------------------------------------------------------------

bool Graph::setInteractionMode(int mode) {
    // The mode is checked before anything changes, so an unknown number leaves the current mode in
    // place.
    const auto m = interactionModeFromNumber(mode);
    if (!m) {
        return false;
    }
    interaction_->setMode(*m);
    return true;
}

int Graph::interactionMode() const {
    return static_cast<int>(interaction_->mode());
}

// --- Style ----------------------------------------------------------------------------------

GraphStyle Graph::style() const {
    GraphStyle s;
    s.caption = caption();
    s.interactionMode = interactionMode();
    for (const Axis& a : axes_) {
        s.axes.append({a.name, a.axis->label(), a.axis->range().lower, a.axis->range().upper,
                       a.autoScale, a.axis->visible()});
    }
    // A plot's axis name comes from matching its value axis against axes_; if no axis matches, the
    // name stays empty.
    for (const auto& p : plots_) {
        QString axisName;
        for (const Axis& a : axes_) {
            if (a.axis == p->plottable()->valueAxis()) {
                axisName = a.name;
            }
        }
        const QPen pen = p->plottable()->pen();
        s.plots.append({p->name(), axisName, pen.color(), pen.widthF()});
    }
    for (const auto& c : cursors_) {
        s.cursors.append({c->name(), c->x(), c->color(), c->plot()});
    }
    for (const auto& a : annotations_) {
        s.annotations.append({a->name(), a->text(), a->position()});
    }
    return s;
}

bool Graph::applyStyle(const GraphStyle& style, QString* error) {
    // The reason is stored only when the caller passed somewhere to put it; the lambda always
    // returns false so each check can return its result.
    auto refuse = [error](const QString& why) {
        if (error) {
            *error = why;
        }
        return false;
    };
    const auto mode = interactionModeFromNumber(style.interactionMode);
    if (!mode) {
        return refuse(QStringLiteral("unknown interaction mode"));
    }
    // Check everything before changing anything.
    for (const AxisStyle& a : style.axes) {
        if (!axisIndex(a.name)) {
            return refuse(QStringLiteral("no axis \"%1\"").arg(a.name));
        }
        if (!std::isfinite(a.minimum) || !std::isfinite(a.maximum) || !(a.minimum < a.maximum)) {
            return refuse(QStringLiteral("axis \"%1\": bad range").arg(a.name));
        }
    }
    for (const PlotStyle& p : style.plots) {
        if (!plotIndex(p.name)) {
            return refuse(QStringLiteral("no plot \"%1\"").arg(p.name));
        }
        // As in addPlot, 0 is an unknown axis and 1 is the x axis, so both are refused.
        if (axisIndex(p.yAxis) < 2) {
            return refuse(QStringLiteral("plot \"%1\": no y axis \"%2\"").arg(p.name, p.yAxis));
        }
        if (!p.color.isValid()) {
            return refuse(QStringLiteral("plot \"%1\": bad colour").arg(p.name));
        }
    }
    for (const CursorStyle& c : style.cursors) {
        if (!cursorIndex(c.name)) {
            return refuse(QStringLiteral("no cursor \"%1\"").arg(c.name));
        }
        if (!std::isfinite(c.x) || !c.color.isValid()) {
            return refuse(QStringLiteral("cursor \"%1\": bad position or colour").arg(c.name));
        }
    }
    for (const AnnotationStyle& a : style.annotations) {
        if (!annotationIndex(a.name)) {
            return refuse(QStringLiteral("no annotation \"%1\"").arg(a.name));
        }
    }

    // An empty caption clears an existing title's text but does not create a title row that only
    // holds an empty string.
    if (!style.caption.isEmpty() || title_) {
        setCaption(style.caption);
    }
    for (const AxisStyle& s : style.axes) {
        Axis& a = axisAt(axisIndex(s.name));
        a.axis->setLabel(s.caption);
        a.axis->setVisible(s.visible);
        // The range is applied quietly, so auto scaling takes exactly the style's value. With auto
        // scaling on, the next frame replaces the range anyway.
        setRangeQuietly(a.axis, s.minimum, s.maximum);
        a.autoScale = s.autoScale;
    }
    for (const PlotStyle& s : style.plots) {
        EnvelopePlottable* g = plotAt(plotIndex(s.name)).plottable();
        g->setValueAxis(axisAt(axisIndex(s.yAxis)).axis);
        g->setPen(QPen(s.color, s.lineWidth));
    }
    for (const CursorStyle& s : style.cursors) {
        GraphCursor& c = cursorAt(cursorIndex(s.name));
        c.setX(s.x);
        c.setColor(s.color);
        c.setPlot(s.plot);
    }
    for (const AnnotationStyle& s : style.annotations) {
        GraphAnnotation& a = annotationAt(annotationIndex(s.name));
        a.setText(s.text);
        a.setPosition(s.position);
    }
    interaction_->setMode(*mode);
    requestRepaint();
    return true;
}

bool Graph::saveStyle(const QString& path, QString* error) const {
    return writeStyleFile(path, style(), error);
}

bool Graph::loadStyle(const QString& path, QString* error) {
    // The style is applied only when the file was read; error holds the reason from whichever step
    // failed.
    const auto s = readStyleFile(path, error);
    return s && applyStyle(*s, error);
}

}  // namespace tavrix::kit
