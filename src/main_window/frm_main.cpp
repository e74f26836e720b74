/*
 * Builds the frame window. Its central client widget is watched for resizes, which go to
 * MainWindowActions::LayOutChildren. The four menus hold two kinds of item. Some call a
 * MainWindowActions member when triggered. Others are created unconnected and reached through
 * accessors, so other parts of the program can attach to them. The title is the version caption,
 * with the link status appended by RefreshCaption. A close goes through AskToClose and then
 * ShutDown, and ShutDown runs at most once.
 */
#include "main_window/frm_main.h"

#include <QCloseEvent>
#include <QMenuBar>

#include "ui_base/twips.h"

namespace tavrix {

Frm_main::Frm_main(MainWindowActions& actions, QString versionCaption, QWidget* parent)
    : QMainWindow(parent), actions_(actions), versionCaption_(std::move(versionCaption)) {
    setObjectName(QStringLiteral("Frm_main"));
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("ClientArea"));
    // The filter watches the client area rather than the frame, so its resize events are the ones
    // that count for the child windows' layout.
    client_->installEventFilter(this);
    setCentralWidget(client_);

    // `handler` is a pointer to a MainWindowActions member, captured by value, and each trigger
    // calls it on `actions_`. The object name lets other code find the item with findChild.
    auto item = [this](QMenu* menu, const char* name, const QString& caption, auto handler) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, [this, handler] { (actions_.*handler)(); });
        return action;
    };
    using A = MainWindowActions;
    // An item another part carries out: it connects to the action.
    auto other = [](QMenu* menu, const char* name, const QString& caption, bool checkable) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        action->setCheckable(checkable);
        return action;
    };

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFileApri_ = item(file, "mnuFileApri", QStringLiteral("Open..."), &A::OpenRecording);
    mnuFileSalva_parziale_ = item(file, "mnuFileSalva_parziale", QStringLiteral("Save file As..."),
                                  &A::SaveRepetitionsAs);
    mnuFileSalva_intero_ = item(file, "mnuFileSalva_intero", QStringLiteral("Save full file as..."),
                                &A::SaveSamplesAs);
    mnuFileEsporta_grafico_ =
        other(file, "mnuFileEsporta_grafico", QStringLiteral("Export graph..."), false);
    // Application finds this separator by its name and puts the graph export item in front of it,
    // just above Exit.
    file->addSeparator()->setObjectName(QStringLiteral("mnuSepara"));
    // Exit has no action of its own: QWidget::close sends it through closeEvent, the same path as
    // the close box.
    mnuFileEsci_ = file->addAction(QStringLiteral("Exit"));
    mnuFileEsci_->setObjectName(QStringLiteral("mnuFileEsci"));
    // Exit closes the window the way its close box does: recording off, windows unloaded.
    connect(mnuFileEsci_, &QAction::triggered, this, &QWidget::close);

    QMenu* settings = menuBar()->addMenu(QStringLiteral("&Settings"));
    mnuImpostazioniConfigura_ = item(settings, "mnuImpostazioniConfigura",
                                     QStringLiteral("Configure..."), &A::ShowSetupDialog);
    mnuImpostazioniParametri_Porta_ =
        item(settings, "mnuImpostazioniParametri_Porta", QStringLiteral("Comm. Port Param...."),
             &A::ShowPortDialog);
    mnuImpostazioniTaglio_ =
        other(settings, "mnuImpostazioniTaglio", QStringLiteral("Velocity Loss Cut-off..."), false);
    mnuImpostazioniToni_ =
        other(settings, "mnuImpostazioniToni", QStringLiteral("Tone per Repetition"), true);
    mnuImpostazioniLive_ =
        other(settings, "mnuImpostazioniLive", QStringLiteral("Live view in a browser..."), false);
    mnuImpostazioniRegistro_ =
        other(settings, "mnuImpostazioniRegistro", QStringLiteral("Training log..."), false);

    QMenu* show = menuBar()->addMenu(QStringLiteral("&Show"));
    // The views set the check marks themselves: a click must not toggle its own mark first.
    auto view = [&](const char* name, const QString& caption, void (A::*handler)()) {
        QAction* action = show->addAction(caption);
        action->setObjectName(QLatin1String(name));
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, action, handler] {
            action->setChecked(!action->isChecked());
            (actions_.*handler)();
        });
        return action;
    };
    mnuVisualizzaRipetizioni_ = view("mnuVisualizzaRipetizioni", QStringLiteral("Repetition Graph"),
                                     &A::ViewRepetitionGraph);
    mnuVisualizzaTempo_ =
        view("mnuVisualizzaTempo", QStringLiteral("Time Graph"), &A::ViewTimeGraph);
    mnuVisualizzaGrafico_ = view("mnuVisualizzaGrafico",
                                 QStringLiteral("Repetizions && Time Graph"), &A::ViewBothGraphs);
    // At start the combined view is the one checked.
    SetViewChecks(false, false, true);
    mnuVisualizzaSerie_ = other(show, "mnuVisualizzaSerie", QStringLiteral("Set Panel"), true);
    mnuVisualizzaPropulsiva_ = other(show, "mnuVisualizzaPropulsiva",
                                     QStringLiteral("Propulsive Velocity on the Panel"), true);

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    mnuStrumentiCronometro_ =
        item(tools, "mnuStrumentiCronometro", QStringLiteral("Chronometer"), &A::OpenChronometer);
    mnuStrumentiCalcolatrice_ =
        item(tools, "mnuStrumentiCalcolatrice", QStringLiteral("Calculator"), &A::OpenCalculator);
    mnuStrumentiStorico_ = item(tools, "mnuStrumentiStorico", QStringLiteral("Athlete history..."),
                                &A::ShowAthleteHistory);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&?"));
    mnuHelpInformazioni_ =
        item(help, "mnuHelpInformazioni", QStringLiteral("Info about..."), &A::ShowAbout);

    // Until RefreshCaption is first called, the title is the version caption alone.
    setWindowTitle(versionCaption_);
}

double Frm_main::InnerWidthTwips() const {
    // The client widget's width in pixels, converted with this window's scale; the height below
    // works the same way.
    return TwipsScale::For(this).ToTwips(client_->width());
}

double Frm_main::InnerHeightTwips() const {
    return TwipsScale::For(this).ToTwips(client_->height());
}

void Frm_main::RefreshCaption(const QString& linkStatus) {
    // The status is appended with no separator, so it carries its own leading space, as in "
    // unplugged", which gives versionCaption_ + " unplugged".
    setWindowTitle(versionCaption_ + linkStatus);
}

void Frm_main::SetViewChecks(bool timeGraph, bool repetitionGraph, bool both) {
    mnuVisualizzaTempo_->setChecked(timeGraph);
    mnuVisualizzaRipetizioni_->setChecked(repetitionGraph);
    mnuVisualizzaGrafico_->setChecked(both);
}

bool Frm_main::eventFilter(QObject* watched, QEvent* event) {
    // Only the client area's resize triggers a relayout. The event is still passed to the base
    // class and is not consumed here.
    if (watched == client_ && event->type() == QEvent::Resize)
        actions_.LayOutChildren();
    return QMainWindow::eventFilter(watched, event);
}

void Frm_main::closeEvent(QCloseEvent* event) {
    // Closing is never refused, only put off while a set is stopped and written.
    if (!closing_) {
        if (!actions_.AskToClose()) {
            event->ignore();
            return;
        }
        closing_ = true;
        actions_.ShutDown();
    }
    event->accept();
}

}  // namespace tavrix
