/*
 * Builds the chronometer window and, on every 100 ms tick of its timer, passes the time since
 * Start to ChronoTickAt, shows the digits it returns and beeps through Prompts when it says so.
 * The armed flag is carried from tick to tick, so each matching second beeps once. The interval
 * comes from an input box, is checked by ParseAlarmInterval and is shown in the current locale.
 * Start moves the origin; Stop only halts the timer and leaves the last digits on screen.
 */
#include "chrono/frm_crono.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "chrono/chrono_tick.h"
#include "engine/text_format.h"
#include "files/text_locale.h"
#include "ui_base/fonts.h"

namespace tavrix {

namespace {

// One tick a tenth of a second, the finest digit shown.
constexpr int kTickMs = 100;

MillisecondClock MonotonicClock() {
    // Shared so that every copy of the returned function reads the same started timer and keeps it
    // alive.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return static_cast<std::int64_t>(timer->elapsed()); };
}

QLineEdit* MakeField(QWidget* parent, const char* name, const QString& text) {
    // Read-only, unfocusable display fields; they show their placeholder text until the first
    // tick.
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(QLatin1String(name));
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    field->setAlignment(Qt::AlignCenter);
    const QFont font = SansSerifFont(13.5);
    field->setFont(font);
    // Room for three digits (a run past 99 minutes) with some air.
    field->setFixedWidth(QFontMetrics(font).horizontalAdvance(QStringLiteral("0000")) + 16);
    return field;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    // Keeps the buttons from becoming the default button when they have focus.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

Frm_crono::Frm_crono(Prompts& prompts, MillisecondClock clock, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::Tool),
      prompts_(prompts),
      clock_(clock ? std::move(clock) : MonotonicClock()) {
    setObjectName(QStringLiteral("Frm_crono"));
    setWindowTitle(QStringLiteral("Time functions"));

    Fre_crono = new QGroupBox(QStringLiteral("Chronometer"), this);
    Fre_crono->setObjectName(QStringLiteral("Fre_crono"));
    Txt_minuti = MakeField(Fre_crono, "Txt_minuti", QStringLiteral("min"));
    Txt_secondi = MakeField(Fre_crono, "Txt_secondi", QStringLiteral("sec"));
    Txt_decimi = MakeField(Fre_crono, "Txt_decimi", QStringLiteral("dec"));
    auto* fields = new QHBoxLayout(Fre_crono);
    fields->addWidget(Txt_minuti);
    fields->addWidget(Txt_secondi);
    fields->addWidget(Txt_decimi);

    Command1 = MakeButton(this, "Command1", QStringLiteral("Start"));
    Command2 = MakeButton(this, "Command2", QStringLiteral("Stop"));
    connect(Command1, &QPushButton::clicked, this, &Frm_crono::StartChronometer);
    connect(Command2, &QPushButton::clicked, this, &Frm_crono::StopChronometer);

    Chk_avviso_acustico = new QCheckBox(QStringLiteral("Activate audible alarm"), this);
    Chk_avviso_acustico->setObjectName(QStringLiteral("Chk_avviso_acustico"));

    Fre_conto_rovescia = new QGroupBox(QStringLiteral("Audible alarm"), this);
    Fre_conto_rovescia->setObjectName(QStringLiteral("Fre_conto_rovescia"));
    txt_valore_cv = new QLineEdit(Fre_conto_rovescia);
    txt_valore_cv->setObjectName(QStringLiteral("txt_valore_cv"));
    txt_valore_cv->setReadOnly(true);
    txt_valore_cv->setFocusPolicy(Qt::NoFocus);
    txt_valore_cv->setAlignment(Qt::AlignCenter);
    cmd_conto_rovescia =
        MakeButton(Fre_conto_rovescia, "cmd_conto_rovescia", QStringLiteral("Set frequency"));
    connect(cmd_conto_rovescia, &QPushButton::clicked, this, &Frm_crono::AskAlarmInterval);
    auto* alarm = new QHBoxLayout(Fre_conto_rovescia);
    alarm->addWidget(txt_valore_cv, 1);
    alarm->addWidget(cmd_conto_rovescia);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto* column = new QVBoxLayout(this);
    column->addWidget(Fre_crono);
    column->addLayout(buttons);
    column->addSpacing(6);
    column->addWidget(Chk_avviso_acustico);
    column->addWidget(Fre_conto_rovescia);
    column->setSizeConstraint(QLayout::SetFixedSize);

    Timer_1 = new QTimer(this);
    Timer_1->setObjectName(QStringLiteral("Timer_1"));
    // The digits are recomputed from the clock on every tick, so a late tick only delays the
    // display and never makes it drift.
    Timer_1->setTimerType(Qt::PreciseTimer);
    Timer_1->setInterval(kTickMs);
    connect(Timer_1, &QTimer::timeout, this, &Frm_crono::Tick);

    // The frame follows the check box however it changes.
    connect(Chk_avviso_acustico, &QCheckBox::toggled, this, &Frm_crono::AlarmCheckChanged);
    // setChecked emits toggled only when the state changes, so the direct call below sets the
    // frame either way.
    Chk_avviso_acustico->setChecked(true);
    AlarmCheckChanged();
    // Shows the default interval of 5 seconds before any is entered.
    ShowInterval();
}

bool Frm_crono::Running() const {
    return Timer_1->isActive();
}

void Frm_crono::StartChronometer() {
    // The armed flag is not reset here, so it carries over from an earlier run.
    startTicks_ = clock_();
    Timer_1->start();
}

void Frm_crono::StopChronometer() {
    // The digits and the armed flag stay as the last tick left them.
    Timer_1->stop();
}

void Frm_crono::AlarmCheckChanged() {
    Fre_conto_rovescia->setEnabled(Chk_avviso_acustico->isChecked());
}

void Frm_crono::AskAlarmInterval() {
    const std::optional<QString> answer =
        prompts_.InputBox(QStringLiteral("Enter value in seconds:"));
    // A cancelled box leaves the interval as it was.
    if (!answer)
        return;
    const std::optional<float> interval =
        ParseAlarmInterval(answer->toStdString(), TextLocaleFrom(QLocale()));
    // An answer that is not a valid interval is ignored without a message.
    if (!interval)
        return;
    // Kept unrounded; ChronoTickAt rounds it again on every tick.
    alarmInterval_ = *interval;
    ShowInterval();
}

void Frm_crono::ShowInterval() {
    txt_valore_cv->setText(
        QString::fromStdString(FormatGeneral(alarmInterval_, TextLocaleFrom(QLocale()))) +
        QStringLiteral(" sec"));
}

void Frm_crono::Tick() {
    const ChronoTick tick = ChronoTickAt(clock_() - startTicks_, alarmInterval_, alarmArmed_,
                                         Chk_avviso_acustico->isChecked());
    if (tick.beep)
        prompts_.Beep();
    // Carried to the next tick so a multiple reached while disarmed does not beep again.
    alarmArmed_ = tick.armed;
    Txt_secondi->setText(QString::fromStdString(tick.seconds));
    Txt_minuti->setText(QString::fromStdString(tick.minutes));
    Txt_decimi->setText(QString::number(tick.tenths));
}

void Frm_crono::closeEvent(QCloseEvent* event) {
    // Stops the ticks so a closed window neither updates nor beeps.
    Timer_1->stop();
    QWidget::closeEvent(event);
}

}  // namespace tavrix
