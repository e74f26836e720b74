/*
 * Builds a fixed-size frameless splash window that hands over at most once. Showing it centres the
 * window and starts a one-second timer; the first tick calls Dismiss with the set-up dialog, while
 * a key or a completed left click on the frame calls it without. Dismiss closes the window and
 * emits the signals, and handedOver_ stops later ticks, keys or clicks from emitting again.
 * Closing the window any other way only stops the timer.
 */
#include "application/frm_apertura.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

#include "interfaces/prompts.h"
#include "tavrix/version.h"
#include "ui_base/artwork.h"
#include "ui_base/fonts.h"

namespace tavrix {

namespace {

constexpr int kTimerIntervalMs = 1000;
constexpr int kLogoSide = 150;

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, qreal points) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(SansSerifFont(points));
    // A click on a label is not a click on the frame behind it.
    label->setAttribute(Qt::WA_NoMousePropagation);
    return label;
}

}  // namespace

frm_apertura::frm_apertura(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frm_apertura"));
    setWindowTitle(kApplicationTitle);
    setFocusPolicy(Qt::StrongFocus);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::Box);
    Frame1->setFrameShadow(QFrame::Raised);
    Frame1->setLineWidth(2);
    Frame1->installEventFilter(this);

    imgLogo = new QLabel(Frame1);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setPixmap(LogoPixmap(kLogoSide, devicePixelRatioF()));
    imgLogo->setAttribute(Qt::WA_NoMousePropagation);

    const QString name = QStringLiteral("Tavrix");
    Label1 = MakeLabel(Frame1, "Label1", name, 25.5);
    lblProductName = MakeLabel(Frame1, "lblProductName", name, 19.5);
    lblCompanyProduct = MakeLabel(Frame1, "lblCompanyProduct", name, 18);
    lblVersion = MakeLabel(Frame1, "lblVersion",
                           QStringLiteral("Version %1.%2.%3")
                               .arg(kVersionMajor)
                               .arg(kVersionMinor)
                               .arg(kVersionRevision),
                           12);
    lblCompanyProduct->setForegroundRole(QPalette::PlaceholderText);

    // Each control keeps its own size, so the frame shows around and between them.
    auto* grid = new QGridLayout(Frame1);
    grid->setContentsMargins(24, 18, 24, 18);
    grid->setHorizontalSpacing(28);
    grid->setVerticalSpacing(6);
    grid->addWidget(lblCompanyProduct, 0, 0, 1, 2, Qt::AlignLeft | Qt::AlignTop);
    // The logo spans rows 1 to 3 of the left column; row 3 is empty on the right and takes all
    // spare height, which pushes the version to the bottom.
    grid->addWidget(imgLogo, 1, 0, 3, 1, Qt::AlignCenter);
    grid->addWidget(Label1, 1, 1, Qt::AlignLeft | Qt::AlignBottom);
    grid->addWidget(lblProductName, 2, 1, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(lblVersion, 4, 0, 1, 2, Qt::AlignRight | Qt::AlignBottom);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);

    auto* outer = new QGridLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->addWidget(Frame1, 0, 0);
    // The window has a fixed size, so the grid cannot resize it and the stretch row takes up the
    // difference.
    setFixedSize(520, 300);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kTimerIntervalMs);
    connect(Timer1, &QTimer::timeout, this, &frm_apertura::SplashTick);
}

void frm_apertura::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A later show, such as after a restore, neither recentres nor restarts the timer, and after
    // the hand-over it does nothing more.
    if (handedOver_ || Timer1->isActive())
        return;
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    activateWindow();
    setFocus();
    Timer1->start();
}

void frm_apertura::SplashTick() {
    // Adds the timer interval in seconds; at 1000 ms the first tick brings the total to exactly
    // 1.0, which ends the splash.
    splashSeconds_ += static_cast<float>(Timer1->interval()) / 1000.0f;
    if (splashSeconds_ == 1.0f)
        Dismiss(true);
}

void frm_apertura::keyPressEvent(QKeyEvent* event) {
    // Any key ends the splash, without the set-up dialog.
    event->accept();
    Dismiss(false);
}

bool frm_apertura::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Frame1 && event->type() == QEvent::MouseButtonPress) {
        // Only a left press arms the frame and is consumed; any other button disarms it and is
        // passed on.
        frameArmed_ = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        return frameArmed_;
    }
    if (watched == Frame1 && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A click needs the armed press and a left release still inside the frame, so dragging out
        // before letting go cancels it.
        const bool click = frameArmed_ && mouse->button() == Qt::LeftButton &&
                           Frame1->rect().contains(mouse->position().toPoint());
        frameArmed_ = false;
        if (click)
            Dismiss(false);
        return click;
    }
    return QWidget::eventFilter(watched, event);
}

void frm_apertura::closeEvent(QCloseEvent* event) {
    Timer1->stop();
    QWidget::closeEvent(event);
}

void frm_apertura::Dismiss(bool withSetupDialog) {
    if (handedOver_)
        return;
    handedOver_ = true;
    Timer1->stop();
    // Closing first means the splash is already gone when the receivers run.
    close();
    emit showMainWindow();
    if (withSetupDialog)
        emit showSetupDialog();
}

}  // namespace tavrix
