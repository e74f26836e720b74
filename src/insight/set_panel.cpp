/*
 * Builds the set panel: a black frame of labels in a three-column grid for the figures, with a
 * light review strip below for rating the stopped set and asking the profile for a target load.
 * ShowRepetition fills every figure from one row and the set's tracker, and Clear returns them to
 * their empty state, including the stopped set's file. The profile given by SetProfile feeds both
 * the target text and the %1RM zone shown with each repetition. Font sizes are recomputed on every
 * resize from the panel's height and thirds of its width, so the texts shrink rather than get cut
 * off.
 */
#include "insight/set_panel.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <cmath>

#include "engine/set_annotation.h"
#include "files/setup_state.h"
#include "files/text_locale.h"
#include "graphs/graph_window_layout.h"
#include "history/set_rating_editor.h"

namespace tavrix {

namespace {

QString Fixed(double v, int decimals) {
    // Formatted in the user's locale, so the decimal separator may be a comma.
    return QLocale().toString(v, 'f', decimals);
}

// A mass to the 0.1 kg loads and body masses are entered to, without a ".0": "80", "72.5".
QString Kilograms(double kg) {
    // Rounded to 0.1 kg first: 72.46 becomes 724.6, rounds to 725, then 72.5; the shortest form
    // then writes 80.0 as "80".
    return QLocale().toString(std::round(kg * 10) / 10, 'f', QLocale::FloatingPointShortest);
}

QString ColourStyle(const QColor& c) {
    return QStringLiteral("color: %1;").arg(c.name());
}

// "0.8", or a zone "0.75-1.00"; a decimal comma is taken as a point.
bool ParseVelocities(QString text, double* low, double* high) {
    // Commas are replaced before parsing, so the C locale reads every number: "0,75 - 1,00"
    // becomes the parts "0.75 " and " 1.00", giving 0.75 and 1.00.
    text = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    const QStringList parts = text.split(QLatin1Char('-'));
    // A minus sign splits too, so "-1" yields an empty first part that fails to parse, and three
    // parts are refused outright.
    if (parts.size() > 2)
        return false;
    double v[2] = {};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        v[i] = QLocale::c().toDouble(parts[i].trimmed(), &ok);
        // Each velocity must lie strictly between 0 and 10 m/s; the negated comparisons also
        // refuse NaN.
        if (!ok || !(v[i] > 0) || !(v[i] < 10))
            return false;
    }
    *low = v[0];
    *high = parts.size() == 2 ? v[1] : v[0];
    return true;
}

}  // namespace

SetPanel::SetPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("SetPanel"));
    setAutoFillBackground(true);
    // Light figures on black read best from afar and keep the band colours vivid.
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);
    setFrameShape(QFrame::Box);

    auto label = [this](const char* name, Qt::Alignment align) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setAlignment(align);
        // The panel's shares decide the sizes, never the texts.
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        return l;
    };
    lossCaption_ = label("LossCaption", Qt::AlignLeft | Qt::AlignBottom);
    lossCaption_->setText(QStringLiteral("Velocity loss"));
    loss_ = label("Loss", Qt::AlignLeft | Qt::AlignVCenter);
    velocityCaption_ = label("VelocityCaption", Qt::AlignRight | Qt::AlignBottom);
    velocityCaption_->setText(VelocityCaption(false));
    velocity_ = label("Velocity", Qt::AlignRight | Qt::AlignVCenter);
    count_ = label("Count", Qt::AlignLeft | Qt::AlignVCenter);
    bestAndMean_ = label("BestAndMean", Qt::AlignHCenter | Qt::AlignVCenter);
    power_ = label("Power", Qt::AlignRight | Qt::AlignVCenter);
    mass_ = label("Mass", Qt::AlignRight | Qt::AlignVCenter);
    mass_->setToolTip(
        QStringLiteral("The mass the powers are worked out for: the load on the bar, then the "
                       "part of the athlete's body mass that moves with it in this exercise."));
    banner_ = label("Banner", Qt::AlignCenter);
    // The banner fills its own background red so it stands out from the black panel when the
    // cut-off is reached.
    banner_->setAutoFillBackground(true);
    QPalette b = banner_->palette();
    b.setColor(QPalette::Window, QColor(200, 0, 0));
    b.setColor(QPalette::WindowText, Qt::white);
    banner_->setPalette(b);

    zone_ = label("Zone", Qt::AlignRight | Qt::AlignVCenter);
    zone_->setStyleSheet(ColourStyle(QColor(150, 200, 255)));

    // The review strip keeps the ordinary colours: it holds controls, read from up close.
    review_ = new QWidget(this);
    review_->setObjectName(QStringLiteral("SetReview"));
    review_->setAutoFillBackground(true);
    // A default palette overrides the black one inherited from the panel.
    review_->setPalette(QPalette());
    rating_ = new SetRatingEditor(review_);
    // Rating stays disabled until a stopped set's file is given by SetStoppedSet.
    rating_->setEnabled(false);
    ratingStatus_ = new QLabel(review_);
    ratingStatus_->setObjectName(QStringLiteral("RatingStatus"));
    target_ = new QLineEdit(review_);
    target_->setObjectName(QStringLiteral("edtPanelTarget"));
    target_->setPlaceholderText(QStringLiteral("target m/s"));
    target_->setMaximumWidth(110);
    targetLoad_ = new QLabel(review_);
    targetLoad_->setObjectName(QStringLiteral("PanelTargetLoad"));
    auto* strip = new QGridLayout(review_);
    strip->setContentsMargins(4, 2, 4, 2);
    strip->addWidget(rating_, 0, 0, 1, 2);
    strip->addWidget(ratingStatus_, 0, 2);
    strip->addWidget(target_, 1, 0);
    strip->addWidget(targetLoad_, 1, 1, 1, 2);
    strip->setColumnStretch(1, 1);
    connect(rating_, &SetRatingEditor::SaveRequested, this, &SetPanel::SaveRating);
    connect(target_, &QLineEdit::textChanged, this, &SetPanel::ShowTarget);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setVerticalSpacing(0);
    grid->addWidget(lossCaption_, 0, 0, 1, 2);
    grid->addWidget(velocityCaption_, 0, 2);
    grid->addWidget(loss_, 1, 0, 1, 2);
    grid->addWidget(velocity_, 1, 2);
    grid->addWidget(count_, 2, 0);
    grid->addWidget(bestAndMean_, 2, 1);
    grid->addWidget(power_, 2, 2);
    grid->addWidget(banner_, 3, 0, 1, 3);
    // Under the power, the mass it was worked out for; where the velocity sits on today's
    // profile beside it.
    grid->addWidget(zone_, 4, 0, 1, 2);
    grid->addWidget(mass_, 4, 2);
    grid->addWidget(review_, 5, 0, 1, 3);
    // Heights in shares of 1, 6, 2, 2 and 1; the review strip, row 5, has no stretch and keeps its
    // own height. The three equal column stretches are what FitFonts assumes with its thirds of
    // the width.
    grid->setRowStretch(0, 1);
    grid->setRowStretch(1, 6);
    grid->setRowStretch(2, 2);
    grid->setRowStretch(3, 2);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    // The labels start from the same "--" and "Rep 0" state a new set returns to.
    Clear();
}

void SetPanel::Clear() {
    loss_->setText(QStringLiteral("--"));
    loss_->setStyleSheet(ColourStyle(Qt::gray));
    velocity_->setText(QStringLiteral("--"));
    velocity_->setStyleSheet(ColourStyle(Qt::gray));
    count_->setText(QStringLiteral("Rep 0"));
    bestAndMean_->setText(QString());
    power_->setText(QString());
    mass_->clear();
    banner_->setText(QString());
    banner_->setVisible(false);
    zone_->clear();
    // A new set: the one before can no longer be rated here (the history window can).
    stoppedSetFile_.clear();
    rating_->Show({});
    rating_->setEnabled(false);
    ratingStatus_->clear();
}

void SetPanel::SetProfile(std::optional<ExerciseProfile> profile) {
    profile_ = std::move(profile);
    // The target text is worked out again with the new profile; the zone changes only with the
    // next repetition shown.
    ShowTarget();
}

void SetPanel::SetStoppedSet(const QString& setFilePath) {
    stoppedSetFile_ = setFilePath;
    SetAnnotation existing;
    // A file whose set line cannot be read leaves the editor with a default annotation.
    if (auto line = ReadSetFileLine(PathBytes(setFilePath), nullptr))
        existing = AnnotationOf(*line);
    rating_->Show(existing);
    rating_->setEnabled(true);
    ratingStatus_->setText(QStringLiteral("Type and rate the set, then Save."));
}

void SetPanel::SaveRating() {
    if (stoppedSetFile_.isEmpty())
        return;
    std::string error;
    if (AnnotateSetFile(PathBytes(stoppedSetFile_), rating_->Annotation(), &error))
        ratingStatus_->setText(QStringLiteral("Saved."));
    else
        ratingStatus_->setText(
            QStringLiteral("Not saved: %1").arg(QString::fromLocal8Bit(error.c_str())));
}

void SetPanel::ShowTarget() {
    double low = 0, high = 0;
    // Checked in this order: an empty field clears the answer, then a missing profile and a text
    // that will not parse are each explained in the answer's place.
    if (target_->text().trimmed().isEmpty()) {
        targetLoad_->clear();
        return;
    }
    if (!profile_) {
        targetLoad_->setText(QStringLiteral("no profile of today for this exercise"));
        return;
    }
    if (!ParseVelocities(target_->text(), &low, &high)) {
        targetLoad_->setText(QStringLiteral("a velocity in m/s, or two for a zone"));
        return;
    }
    targetLoad_->setText(QString::fromStdString(
        TargetText(*profile_, low, high, TextLocaleFrom(QLocale()), "\u2013")));
}

void SetPanel::ShowZone(double velocity) {
    // Empty when there is no profile or the profile gives no percentage for this velocity.
    const auto pct = profile_ ? profile_->PercentOfOneRm(velocity) : std::nullopt;
    zone_->setText(pct ? QStringLiteral("%1 % 1RM").arg(Fixed(*pct, 0)) : QString());
}

void SetPanel::ShowRepetition(const SetRow& row, const SetTracker& set, float cutoffPct) {
    if (row.valid) {
        loss_->setText(Fixed(row.velocityLoss, 1) + QStringLiteral(" %"));
        // Coloured against the cut-off in force, as LossColour describes.
        loss_->setStyleSheet(ColourStyle(LossColour(row.velocityLoss, cutoffPct)));
    } else {
        // A partial lift or one the coach left out: no loss, and it is said why.
        loss_->setText(QStringLiteral("not counted"));
        loss_->setStyleSheet(ColourStyle(Qt::gray));
    }
    velocity_->setText(
        Fixed(propulsive_ ? row.figures.meanPropulsiveVelocity : row.figures.meanVelocity, 2) +
        QStringLiteral(" m/s"));
    velocity_->setStyleSheet(ColourStyle(
        row.valid ? QColor(row.colour.red, row.colour.green, row.colour.blue) : QColor(Qt::gray)));
    const std::size_t counted = set.ValidCount();
    const std::size_t left = set.Rows().size() - counted;
    // For 7 rows with 5 counted this reads "Rep 5 (2 not counted)"; with none left out, just "Rep
    // 5".
    count_->setText(left == 0 ? QStringLiteral("Rep %1").arg(counted)
                              : QStringLiteral("Rep %1 (%2 not counted)").arg(counted).arg(left));
    // Where the velocity sits on today's line; the profile's points are mean velocities.
    ShowZone(row.figures.meanVelocity);
    bestAndMean_->setText(QStringLiteral("Best %1  Mean %2 m/s")
                              .arg(Fixed(set.Best(), 2), Fixed(set.MeanOfMeans(), 2)));
    power_->setText(Fixed(row.figures.meanPower, 0) + QStringLiteral(" W"));
    mass_->setText(MassText(row.figures));
    // Hidden first, then shown again if any row carries the first cut-off flag; with several
    // flagged, the number of the last one is shown.
    banner_->setVisible(false);
    for (const SetRow& r : set.Rows()) {
        if (!r.firstCutOff)
            continue;
        // The repetition that reached the cut-off stays named while the set goes on.
        banner_->setText(QStringLiteral("Cut-off reached at rep %1: end the set").arg(r.number));
        banner_->setVisible(true);
    }
}

void SetPanel::ShowSet(const SetTracker& set, float cutoffPct) {
    if (set.Rows().empty())
        Clear();
    else
        ShowRepetition(set.Rows().back(), set, cutoffPct);
}

QString SetPanel::MassText(const RepetitionFigures& figures) {
    // A total that is not positive, including NaN, shows no mass.
    if (!(figures.massKg > 0))
        return {};  // a set file from before the mass was written
    if (!(figures.bodyKg > 0))
        return QStringLiteral("at %1 kg").arg(Kilograms(figures.massKg));
    // The load is the total less the body part: 152.5 kg with 72.5 kg of body mass reads "at 80 +
    // 72.5 kg".
    return QStringLiteral("at %1 + %2 kg")
        .arg(Kilograms(figures.massKg - figures.bodyKg), Kilograms(figures.bodyKg));
}

QString SetPanel::VelocityCaption(bool propulsive) {
    // The panel's phases run from rest to rest, the values list's between speed thresholds:
    // the caption says so, for a coach who compares the two.
    return propulsive ? QStringLiteral("Propulsive velocity, from rest")
                      : QStringLiteral("Mean velocity, from rest");
}

void SetPanel::SetPropulsive(bool on) {
    propulsive_ = on;
    velocityCaption_->setText(VelocityCaption(on));
}

QColor SetPanel::LossColour(double lossPct, float cutoffPct) {
    // With a cut-off of 30: a loss of 14.9 is green, 15 amber and 30 red. A cut-off of 0 uses 20,
    // so 10 is already amber.
    const double cutoff = cutoffPct > 0 ? cutoffPct : 20.0;
    if (lossPct >= cutoff)
        return QColor(255, 40, 40);
    if (lossPct >= cutoff / 2)
        return QColor(255, 190, 0);
    return QColor(0, 230, 0);
}

QRectF SetPanel::PanelRect(double mainInnerWidthTwips, double mainInnerHeightTwips) {
    const QRectF window = GraphWindowRect(mainInnerWidthTwips, mainInnerHeightTwips);
    // The layout gives the time graph's place relative to the graph window, so it is moved by the
    // window's corner into client-area twips.
    const GraphWindowControls c = LayOutGraphWindow(window.width(), window.height());
    return c.timeGraph.translated(window.topLeft());
}

void SetPanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    FitFonts();
}

// Sizes follow the panel: the loss takes most of its height. Each text gets the largest
// size up to its share of the height at which the widest text it will show fits its share
// of the width, so nothing is cut off whatever the panel's shape.
void SetPanel::FitFonts() {
    const QRect area = contentsRect();
    // Floors of 60 px in height and 20 px per third keep the starting sizes workable on a very
    // small panel.
    const int h = std::max(area.height(), 60);
    const int third = std::max(area.width() / 3 - 12, 20);
    auto fit = [this](QLabel* l, int pixels, int width, const QString& widest, bool bold) {
        QFont f = font();
        f.setBold(bold);
        // Starts at the label's share of the height and steps down one pixel at a time until the
        // widest sample fits; it never goes below 8 px, even if the text still does not fit.
        for (pixels = std::max(pixels, 8); pixels > 8; --pixels) {
            f.setPixelSize(pixels);
            if (QFontMetrics(f).horizontalAdvance(widest) <= width)
                break;
        }
        f.setPixelSize(pixels);
        l->setFont(f);
    };
    // Each sample uses 8s as the widest digits and the longest text the label can hold. The loss
    // gets 36 % of the height across two thirds of the width: at 400 px high it starts from 144
    // px.
    fit(lossCaption_, h / 16, 2 * third, QStringLiteral("Velocity loss"), false);
    // The propulsive caption is passed because it is the longer of the two.
    fit(velocityCaption_, h / 16, third, VelocityCaption(true), false);
    fit(loss_, h * 36 / 100, 2 * third, QStringLiteral("88.8 %"), true);
    fit(velocity_, h * 16 / 100, third, QStringLiteral("8.88 m/s"), true);
    fit(count_, h / 10, third, QStringLiteral("Rep 88 (88 not counted)"), true);
    fit(bestAndMean_, h / 10, third, QStringLiteral("Best 8.88  Mean 8.88 m/s"), false);
    fit(power_, h / 10, third, QStringLiteral("8888 W at 188.8 kg"), true);
    // The banner spans the whole width, all three thirds.
    fit(banner_, h / 10, 3 * third, QStringLiteral("Cut-off reached at rep 88: end the set"), true);
    fit(zone_, h / 14, third, QStringLiteral("188 % 1RM"), true);
    fit(mass_, h / 14, third, QStringLiteral("at 888.8 + 188.8 kg"), false);
}

}  // namespace tavrix
