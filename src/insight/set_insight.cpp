#include "insight/set_insight.h"

#include <QAction>
#include <QInputDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "graphs/frm_grafici.h"
#include "graphs/values_table_model.h"
#include "insight/cut_off_marker.h"
#include "insight/insight_feedback.h"
#include "insight/set_panel.h"
#include "insight/tones.h"
#include "shell/twips.h"

namespace tavrix {

namespace {

const QString kPanelKey = QStringLiteral("Insight/SetPanel");
const QString kTonesKey = QStringLiteral("Insight/Tones");
const QString kPropulsiveKey = QStringLiteral("Insight/PropulsiveOnPanel");

QMenu* MenuTitled(QMainWindow& main, const QString& title) {
    for (QAction* a : main.menuBar()->actions()) {
        if (a->menu() && a->text() == title)
            return a->menu();
    }
    return main.menuBar()->addMenu(title);
}

}  // namespace

SetInsight::SetInsight(Frm_grafici& graphs, TestParameters& test, const SetupState& setup,
                       QSettings& settings, QMainWindow& main, QWidget* client, ToneOutput* tones)
    : graphs_(graphs),
      test_(test),
      settings_(settings),
      main_(main),
      cutoffs_(setup),
      ownTones_(tones ? nullptr : std::make_unique<AudioTones>()),
      display_(std::make_unique<InsightDisplay>(graphs, test)),
      panel_(new SetPanel(client)),
      marker_(std::make_unique<CutOffMarker>(*graphs.Grafico[1])) {
    feedback_ =
        std::make_unique<InsightFeedback>(test_, *panel_, *marker_, tones ? *tones : *ownTones_);
    display_->SetListener(feedback_.get());
    // The values list greys what does not count, and excludes or includes a repetition by
    // hand.
    feedback_->SetOnChange([this](const SetTracker& set) {
        std::vector<bool> counted;
        for (const SetRow& r : set.Rows()) {
            if (r.number < 1)
                continue;
            const auto row = static_cast<std::size_t>(r.number - 1);
            if (counted.size() <= row)
                counted.resize(row + 1, true);
            counted[row] = r.valid;
        }
        graphs_.ValuesModel()->SetCounted(counted);
    });
    connect(&graphs_, &Frm_grafici::countToggled, this, [this](std::int32_t number) {
        if (const SetRow* row = display_->Set().Find(number))
            display_->DecideByHand(number, !row->valid);
    });
    test_.VelocityLossCutoffPct = cutoffs_.CutoffFor(test_.ExerciseId);

    panelAction_ =
        MenuTitled(main, QStringLiteral("&Show"))->addAction(QStringLiteral("Set Panel"));
    panelAction_->setObjectName(QStringLiteral("mnuVisualizzaSerie"));
    panelAction_->setCheckable(true);
    connect(panelAction_, &QAction::toggled, this, &SetInsight::ShowPanel);
    propulsiveAction_ = MenuTitled(main, QStringLiteral("&Show"))
                            ->addAction(QStringLiteral("Propulsive Velocity on the Panel"));
    propulsiveAction_->setObjectName(QStringLiteral("mnuVisualizzaPropulsiva"));
    propulsiveAction_->setCheckable(true);
    connect(propulsiveAction_, &QAction::toggled, this, [this](bool on) {
        panel_->SetPropulsive(on);
        settings_.setValue(kPropulsiveKey, on);
    });
    propulsiveAction_->setChecked(settings_.value(kPropulsiveKey, false).toBool());

    QMenu* settingsMenu = MenuTitled(main, QStringLiteral("&Settings"));
    cutoffAction_ = settingsMenu->addAction(QStringLiteral("Velocity Loss Cut-off..."));
    cutoffAction_->setObjectName(QStringLiteral("mnuImpostazioniTaglio"));
    connect(cutoffAction_, &QAction::triggered, this, &SetInsight::EditCutoff);
    tonesAction_ = settingsMenu->addAction(QStringLiteral("Tone per Repetition"));
    tonesAction_->setObjectName(QStringLiteral("mnuImpostazioniToni"));
    tonesAction_->setCheckable(true);
    connect(tonesAction_, &QAction::toggled, this, [this](bool on) {
        feedback_->SetTonesOn(on);
        settings_.setValue(kTonesKey, on);
    });

    tonesAction_->setChecked(settings_.value(kTonesKey, false).toBool());
    const bool shown = settings_.value(kPanelKey, false).toBool();
    panelAction_->setChecked(shown);
    panel_->setVisible(shown);
}

SetInsight::~SetInsight() = default;

void SetInsight::riposiziona(double mainInnerWidthTwips, double mainInnerHeightTwips) {
    const TwipsScale scale = TwipsScale::For(panel_);
    const QRectF r = SetPanel::PanelRect(mainInnerWidthTwips, mainInnerHeightTwips);
    panel_->setGeometry(scale.ToPixels(r.left(), r.top(), r.width(), r.height()));
    panel_->raise();
}

void SetInsight::ShowPanel(bool shown) {
    panel_->setVisible(shown);
    if (shown)
        panel_->raise();
    settings_.setValue(kPanelKey, shown);
}

void SetInsight::AcquisitionStarting() {
    test_.VelocityLossCutoffPct = cutoffs_.CutoffFor(test_.ExerciseId);
    display_->StartSet();
}

void SetInsight::AcquisitionDataReset() {
    graphs_.AcquisitionDataReset();
    AcquisitionStarting();
}

void SetInsight::BeginReplay() {
    // The panel empties with the reset that only a file taken makes: a cancelled dialog or a
    // refused file leaves it as it was.
    feedback_->SetQuiet(true);
}

void SetInsight::EndReplay() {
    feedback_->SetQuiet(false);
}

void SetInsight::EditCutoff() {
    auto* dialog = new QInputDialog(&main_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("CutoffDialog"));
    dialog->setWindowTitle(QStringLiteral("Velocity Loss Cut-off"));
    const QString test = test_.ExerciseId.empty() ? QStringLiteral("this test")
                                                  : QString::fromLatin1(test_.ExerciseId.c_str());
    dialog->setLabelText(
        QStringLiteral("Velocity loss at which the set should end, for %1 (%, 0 for none):")
            .arg(test));
    dialog->setInputMode(QInputDialog::DoubleInput);
    dialog->setDoubleRange(0, 100);
    dialog->setDoubleDecimals(1);
    dialog->setDoubleValue(test_.VelocityLossCutoffPct);
    connect(dialog, &QInputDialog::doubleValueSelected, this, [this](double pct) {
        if (cutoffs_.SetCutoff(test_.ExerciseId, static_cast<float>(pct)))
            test_.VelocityLossCutoffPct = static_cast<float>(pct);
    });
    dialog->open();
}

}  // namespace tavrix
