/*
 * Draws the history window's plots onto a QCustomPlot and writes the texts shown beside the
 * load-velocity profile. Each Draw function first clears the plot's graphs and items, then sets
 * its own axis ticker and labels, adds graphs, sets the ranges and replots. This lets one plot
 * switch between a trend, a profile and readiness in any order. Dates are plotted as seconds and
 * read by a date-time ticker set to UTC. The text functions only read the profile and format its
 * numbers with the given locale.
 */
#include "history/history_plots.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "files/setup_state.h"

namespace tavrix {

namespace {

QColor SeriesColour(int index) {
    static const QColor colours[] = {
        QColor(31, 119, 180),  QColor(214, 39, 40), QColor(44, 160, 44),   QColor(255, 127, 14),
        QColor(148, 103, 189), QColor(140, 86, 75), QColor(227, 119, 194), QColor(23, 190, 207)};
    // Eight colours in turn: series 8 gets the first colour again, and series 9 the second. The
    // trend's dots and lines both use this, so a series keeps one colour.
    return colours[index % static_cast<int>(std::size(colours))];
}

QString Kilos(double kg, const TextLocale& locale) {
    // One decimal, so loads that round alike give one name: 102.46 and 102.54 kg both read "102.5
    // kg" and fall in one per-load series.
    return QString::fromStdString(FormatFixed(kg, 1, locale)) + QStringLiteral(" kg");
}

// Dates on the trend's axis: a tick at midnight (UTC, as the sets' times are plotted) of whole
// days only, so no day is labelled twice however narrow the range.
class DayTicker : public QCPAxisTickerDateTime {
  protected:
    // Rounds the base class's step up to whole days, at least one. A step of 1.5 days becomes 2
    // days. The 1e-9 stops a step that is a whole number of days, off by rounding error, from
    // being raised a full day.
    double getTickStep(const QCPRange& range) override {
        const double step = QCPAxisTickerDateTime::getTickStep(range);
        constexpr double kDay = 86400;
        return std::max(kDay, std::ceil(step / kDay - 1e-9) * kDay);
    }
};

// Of one series' sets on one day, the one its line goes through: the heaviest, and of those
// the fastest. The others are the day's lighter sets (warm-ups, back-off sets), which would
// draw a near-vertical stroke between them if joined.
const SetSummary* TopSetOfDay(const std::vector<const SetSummary*>& day) {
    // Callers pass only non-empty days, since front() needs one set. Loads within 0.05 kg count as
    // equal: 100 kg at 0.50 m/s gives way to 100.02 kg at 0.55 m/s.
    const SetSummary* top = day.front();
    for (const SetSummary* s : day) {
        if (s->loadKg > top->loadKg + 0.05 ||
            (std::abs(s->loadKg - top->loadKg) <= 0.05 && s->bestVelocity > top->bestVelocity))
            top = s;
    }
    return top;
}

}  // namespace

void DrawTrend(QCustomPlot& plot, const std::vector<SetSummary>& sets, TrendSeries by,
               const TextLocale& locale) {
    plot.clearGraphs();
    plot.clearItems();
    // By series name, the sets oldest first.
    std::map<QString, std::vector<const SetSummary*>> series;
    for (auto it = sets.rbegin(); it != sets.rend(); ++it) {
        QString name = FromLatin1(it->exercise);
        if (by == TrendSeries::PerLoad)
            name += QStringLiteral(" ") + Kilos(it->loadKg, locale);
        // std::map orders the series by name, so the legend and colours follow the alphabet rather
        // than the order in which series first appear.
        series[name].push_back(&*it);
    }
    auto ticker = QSharedPointer<DayTicker>::create();
    ticker->setDateTimeFormat(QStringLiteral("yyyy-MM-dd"));
    // UTC here matches the x values, which are the sets' SecondsOf times; a local spec would shift
    // a late set onto the next day's label.
    ticker->setDateTimeSpec(Qt::UTC);
    plot.xAxis->setTicker(ticker);
    plot.xAxis->setLabel(QStringLiteral("Date"));
    plot.yAxis->setLabel(QStringLiteral("Best mean velocity (m/s)"));
    // Every set a dot, graphs 0 to n - 1 in the order of the legend; then, in the same order,
    // each series' line through the top set of each day.
    int index = 0;
    for (const auto& [name, points] : series) {
        QCPGraph* dots = plot.addGraph();
        dots->setName(name);
        dots->setLineStyle(QCPGraph::lsNone);
        dots->setPen(QPen(SeriesColour(index), 1.5));
        dots->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 6));
        for (const SetSummary* s : points)
            dots->addData(static_cast<double>(SecondsOf(s->date)), s->bestVelocity);
        ++index;
    }
    index = 0;
    // The same map is walked again, so line i gets the same index, and so the same colour, as dot
    // graph i.
    for (const auto& [name, points] : series) {
        QCPGraph* line = plot.addGraph();
        line->setName(name);
        // The series already has an entry from its dot graph, so each name appears once in the
        // legend.
        line->removeFromLegend();
        line->setPen(QPen(SeriesColour(index), 1.5));
        std::vector<const SetSummary*> day;
        auto endOfDay = [&] {
            if (day.empty())
                return;
            const SetSummary* top = TopSetOfDay(day);
            // The point sits at the top set's own time, not at midnight, so it lies on that set's
            // dot.
            line->addData(static_cast<double>(SecondsOf(top->date)), top->bestVelocity);
            day.clear();
        };
        for (const SetSummary* s : points) {
            // Days are gathered from runs of neighbouring sets. This needs each series in date
            // order, or one day's sets would be split into several points.
            if (!day.empty() && DayNumber(day.front()->date) != DayNumber(s->date))
                endOfDay();
            day.push_back(s);
        }
        endOfDay();
        ++index;
    }
    // With no sets there is nothing to name, so the legend is hidden rather than shown empty.
    plot.legend->setVisible(!series.empty());
    plot.rescaleAxes();
    if (!sets.empty()) {
        // A little room around the points, and a day either side of a single date.
        const QCPRange x = plot.xAxis->range();
        // Five percent of the span, but never under a day. A 40-day span gets 2 days each side; a
        // single date has no span and gets one day.
        const double pad = std::max(86400.0, x.size() * 0.05);
        plot.xAxis->setRange(x.lower - pad, x.upper + pad);
        // The velocity axis always starts at zero. A fastest point of 0.80 m/s gives a top of
        // 0.93.
        plot.yAxis->setRange(0, plot.yAxis->range().upper * 1.1 + 0.05);
    }
    plot.replot();
}

void DrawProfile(QCustomPlot& plot, const ExerciseProfile& profile) {
    plot.clearGraphs();
    plot.clearItems();
    // A plain numeric ticker replaces any date ticker left by a trend drawn on this plot before,
    // so loads are not printed as dates.
    plot.xAxis->setTicker(QSharedPointer<QCPAxisTicker>::create());
    plot.xAxis->setLabel(QStringLiteral("Load (kg)"));
    plot.yAxis->setLabel(QStringLiteral("Best mean velocity (m/s)"));

    QCPGraph* points = plot.addGraph();
    points->setName(QStringLiteral("Best velocity at each load"));
    points->setLineStyle(QCPGraph::lsNone);
    points->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssDisc, QColor(31, 119, 180), QColor(31, 119, 180), 8));
    // The threshold seeds the maximum, so its dashed line stays inside the y range even when every
    // point is faster.
    double maxLoad = 0, maxVelocity = profile.threshold.value_or(0);
    for (const LoadPoint& p : profile.points) {
        points->addData(p.loadKg, p.velocity);
        maxLoad = std::max(maxLoad, p.loadKg);
        maxVelocity = std::max(maxVelocity, p.velocity);
    }
    // At least 10 kg, and 10 % past the heaviest load. If there is a 1RM, the axis also reaches 5
    // % past its upper bound, or past the estimate itself when there is none: heaviest 100 kg and
    // upper bound 140 kg give 147 kg.
    double right = std::max(maxLoad * 1.1, 10.0);
    if (profile.oneRm)
        right = std::max(right, profile.oneRm->high.value_or(profile.oneRm->loadKg) * 1.05);

    if (profile.fit) {
        const LineFit& fit = *profile.fit;
        QCPGraph* line = plot.addGraph();
        line->setName(QStringLiteral("Least-squares line"));
        line->setPen(QPen(QColor(214, 39, 40), 1.5));
        // A straight line needs only its two ends, at zero load and at the right edge.
        line->addData(0, fit.intercept);
        line->addData(right, fit.VelocityAt(right));
        // The intercept is the line's velocity at zero load, the highest on a falling line, so it
        // bounds the y range.
        maxVelocity = std::max(maxVelocity, fit.intercept);
        if (fit.n >= 3) {
            // The 95 % prediction band, curved: sampled across the plot.
            QCPGraph* upper = plot.addGraph();
            upper->setName(QStringLiteral("95 % prediction band"));
            QCPGraph* lower = plot.addGraph();
            lower->removeFromLegend();
            for (QCPGraph* edge : {upper, lower})
                edge->setPen(QPen(QColor(214, 39, 40, 110), 1, Qt::DashLine));
            constexpr int kSteps = 60;
            for (int i = 0; i <= kSteps; ++i) {
                // Sixty-one evenly spaced loads from 0 to the right edge: with a right edge of 120
                // kg, one every 2 kg.
                const double load = right * i / kSteps;
                const double half = PredictionHalfWidth(fit, load);
                upper->addData(load, fit.VelocityAt(load) + half);
                lower->addData(load, fit.VelocityAt(load) - half);
            }
        }
    }
    if (profile.threshold) {
        QCPGraph* threshold = plot.addGraph();
        threshold->setName(QStringLiteral("Minimum velocity threshold"));
        threshold->setPen(QPen(QColor(90, 90, 90), 1, Qt::DashLine));
        threshold->addData(0, *profile.threshold);
        threshold->addData(right, *profile.threshold);
    }
    // The mark and its interval are drawn at the threshold's height, so without a threshold there
    // is nowhere to put them.
    if (profile.oneRm && profile.threshold) {
        QCPGraph* mark = plot.addGraph();
        mark->setName(QStringLiteral("Estimated 1RM"));
        mark->setLineStyle(QCPGraph::lsNone);
        mark->setScatterStyle(
            QCPScatterStyle(QCPScatterStyle::ssCrossCircle, QColor(214, 39, 40), 12));
        mark->addData(profile.oneRm->loadKg, *profile.threshold);
        if (profile.oneRm->low && profile.oneRm->high) {
            QCPGraph* interval = plot.addGraph();
            interval->setName(QStringLiteral("1RM interval"));
            interval->setPen(QPen(QColor(214, 39, 40), 3));
            interval->addData(*profile.oneRm->low, *profile.threshold);
            interval->addData(*profile.oneRm->high, *profile.threshold);
        }
    }
    plot.legend->setVisible(true);
    plot.xAxis->setRange(0, right);
    plot.yAxis->setRange(0, maxVelocity * 1.1 + 0.05);
    plot.replot();
}

namespace {

QString Counted(std::size_t n, const char* thing) {
    // Adds "s" for every count but one: "1 set", "0 sets", "4 loads".
    return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(thing)).arg(n == 1 ? "" : "s");
}

}  // namespace

QString ProfileSource(const ExerciseProfile& profile) {
    const QString counts = Counted(static_cast<std::size_t>(profile.sets), "set") +
                           QStringLiteral(", ") + Counted(profile.points.size(), "load");
    // Without a chosen day, the points are the best of every shown set at each load.
    if (!profile.hasDay)
        return QStringLiteral("From every set shown: %1 (the best at each load)").arg(counts);
    return QStringLiteral("From %1: %2%3")
        .arg(QString::fromStdString(SessionText(profile)), counts,
             profile.testSetsOnly ? QStringLiteral(" (the day's test sets)") : QString());
}

QString ProfileSummary(const ExerciseProfile& profile, const TextLocale& locale) {
    auto number = [&](double v, int decimals) {
        return QString::fromStdString(FormatFixed(v, decimals, locale));
    };
    if (!profile.fit)
        return QString::fromLatin1(kNotEnoughLoads);
    const LineFit& f = *profile.fit;
    // The sign is printed apart and the slope unsigned: a slope of -0.00871 reads "- 0.00871", not
    // "+ -0.00871".
    return QStringLiteral("v = %1 %2 %3 \u00D7 load    R\u00B2 = %4")
        .arg(number(f.intercept, 3), f.slope < 0 ? QStringLiteral("-") : QStringLiteral("+"),
             number(std::abs(f.slope), 5), number(f.r2, 3));
}

QString OneRmSummary(const ExerciseProfile& profile, const TextLocale& locale) {
    // Empty when there is no line, since ProfileSummary already gives the reason.
    if (!profile.fit)
        return {};
    if (!profile.threshold)
        return QStringLiteral("1RM: none until the exercise has a minimum velocity threshold");
    QString text = QString::fromStdString(OneRmText(profile, locale, "\u2013")) +
                   QStringLiteral(" at %1 m/s")
                       .arg(QString::fromStdString(FormatFixed(*profile.threshold, 2, locale)));
    if (profile.oneRm && profile.oneRm->low && profile.oneRm->high)
        text += QStringLiteral(", 95 % prediction interval");
    // The warning names the heaviest load among the profile's points, the one the 80 % comparison
    // is about.
    if (profile.extrapolated) {
        double heaviest = 0;
        for (const LoadPoint& p : profile.points)
            heaviest = std::max(heaviest, p.loadKg);
        text +=
            QStringLiteral(".  Extrapolated: the heaviest load, %1 kg, is under 80 % of this 1RM.")
                .arg(QString::fromStdString(FormatFixed(heaviest, 1, locale)));
    }
    return text;
}

void DrawReadiness(QCustomPlot& plot, const std::vector<ReadinessSession>& sessions) {
    plot.clearGraphs();
    plot.clearItems();
    auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
    ticker->setDateTimeFormat(QStringLiteral("yyyy-MM-dd"));
    ticker->setDateTimeSpec(Qt::UTC);
    plot.xAxis->setTicker(ticker);
    plot.xAxis->setLabel(QStringLiteral("Session"));
    plot.yAxis->setLabel(QStringLiteral("Best mean velocity (m/s)"));
    QCPGraph* best = plot.addGraph();
    best->setName(QStringLiteral("Best at the load"));
    best->setPen(QPen(QColor(31, 119, 180), 1.5));
    best->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 7));
    QCPGraph* baseline = plot.addGraph();
    baseline->setName(QStringLiteral("Baseline of the sessions before"));
    baseline->setPen(QPen(QColor(90, 90, 90), 1, Qt::DashLine));
    QCPGraph* flagged = plot.addGraph();
    flagged->setName(QStringLiteral("Change beyond the noise"));
    flagged->setLineStyle(QCPGraph::lsNone);
    flagged->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(QColor(214, 39, 40), 2), Qt::NoBrush, 13));
    double top = 0;
    for (const ReadinessSession& s : sessions) {
        // The day number is turned into seconds, the unit the date ticker reads, so each session
        // falls on its day.
        const double x = static_cast<double>(DayNumber(s.day)) * 86400.0;
        best->addData(x, s.bestVelocity);
        top = std::max(top, s.bestVelocity);
        // Sessions without a baseline are skipped, so the dashed line starts only where a baseline
        // exists.
        if (s.hasBaseline)
            baseline->addData(x, s.baselineMean);
        if (s.Flagged())
            flagged->addData(x, s.bestVelocity);
    }
    plot.legend->setVisible(true);
    plot.rescaleAxes();
    const QCPRange x = plot.xAxis->range();
    // Two days of room on each side, so the first and last sessions do not sit on the plot's
    // edges.
    plot.xAxis->setRange(x.lower - 86400.0 * 2, x.upper + 86400.0 * 2);
    plot.yAxis->setRange(0, top * 1.15 + 0.05);
    plot.replot();
}

}  // namespace tavrix
