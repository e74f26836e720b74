/*
 * Checks the main window built over a MainWindowActions object: menu captions, access keys, item
 * order, enabled and check states, the title, how items reach the actions object, closing, and
 * relayout on resize. It also checks the About text. LoggingActions records the name of each
 * callback it receives, so a test triggers menu items and compares the log. Shown removes
 * access-key markers so captions can be compared as a menu displays them. Each window test
 * declares its LoggingActions before the window, so the actions object is destroyed after the
 * window.
 */
#include "main_window/frm_main.h"

#include "application/about.h"
#include "tavrix/version.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace tavrix {
namespace {

// Answers each callback by appending a fixed name to log. LayOutChildren is the exception: it only
// increments resizes. Tests can then check which callbacks ran and in what order.
class LoggingActions : public MainWindowActions {
  public:
    void OpenRecording() override { log << "open"; }
    void SaveRepetitionsAs() override { log << "save repetitions"; }
    void SaveSamplesAs() override { log << "save samples"; }
    void ShowSetupDialog() override { log << "configure"; }
    void ShowPortDialog() override { log << "port"; }
    void ViewRepetitionGraph() override { log << "repetitions view"; }
    void ViewTimeGraph() override { log << "time view"; }
    void ViewBothGraphs() override { log << "both view"; }
    void OpenChronometer() override { log << "chronometer"; }
    void OpenCalculator() override { log << "calculator"; }
    void ShowAthleteHistory() override { log << "history"; }
    void ShowAbout() override { log << "about"; }
    void LayOutChildren() override { ++resizes; }
    // Returning true lets a close go on to ShutDown; the exit test relies on this to see both
    // names logged.
    bool AskToClose() override {
        log << "query unload";
        return true;
    }
    void ShutDown() override { log << "unload"; }
    QStringList log;
    int resizes = 0;
};

// A caption as a menu shows it: "&x" marks x as the access key, "&&" is an ampersand.
QString Shown(const QString& caption) {
    QString shown;
    // Walks the caption once. On a '&' with a character after it, the marker is skipped and that
    // character is kept, so "&File" gives "File" and "&&" gives one '&'. A '&' at the very end has
    // nothing after it and is kept.
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size())
            ++i;
        shown += caption[i];
    }
    return shown;
}

TEST(MainWindow, MenusCarryTheirCaptionsAndStates) {
    LoggingActions actions;
    Frm_main window(actions, "TAVRIX 1.3.5");
    QStringList menus;
    // Menu-bar texts are read raw, markers included, so the access-key letters are checked as well
    // as the words.
    for (QAction* m : window.menuBar()->actions())
        menus << m->text();
    EXPECT_EQ(menus, QStringList({"&File", "&Settings", "&Show", "&Tools", "&?"}));  // access keys
    struct Item {
        QAction* action;
        const char* caption;
        bool enabled;
    } items[] = {
        {window.mnuFileApri(), "Open...", true},
        {window.mnuFileSalva_parziale(), "Save file As...", true},
        {window.mnuFileSalva_intero(), "Save full file as...", true},
        {window.mnuFileEsci(), "Exit", true},
        {window.mnuImpostazioniConfigura(), "Configure...", true},
        {window.mnuImpostazioniParametri_Porta(), "Comm. Port Param....", true},
        {window.mnuVisualizzaRipetizioni(), "Repetition Graph", true},
        {window.mnuVisualizzaTempo(), "Time Graph", true},
        {window.mnuVisualizzaGrafico(), "Repetizions & Time Graph", true},  // shown as written
        {window.mnuStrumentiCronometro(), "Chronometer", true},
        {window.mnuStrumentiCalcolatrice(), "Calculator", true},
        {window.mnuStrumentiStorico(), "Athlete history...", true},
        {window.mnuHelpInformazioni(), "Info about...", true},
        {window.mnuFileEsporta_grafico(), "Export graph...", true},
        {window.mnuImpostazioniTaglio(), "Velocity Loss Cut-off...", true},
        {window.mnuImpostazioniToni(), "Tone per Repetition", true},
        {window.mnuImpostazioniLive(), "Live view in a browser...", true},
        {window.mnuImpostazioniRegistro(), "Training log...", true},
        {window.mnuVisualizzaSerie(), "Set Panel", true},
        {window.mnuVisualizzaPropulsiva(), "Propulsive Velocity on the Panel", true},
    };
    // Each item's text goes through Shown before the comparison, so the expectations hold captions
    // without markers. The caption is streamed on failure to name the failing item.
    for (const auto& i : items) {
        EXPECT_EQ(Shown(i.action->text()), i.caption);
        EXPECT_EQ(i.action->isEnabled(), i.enabled) << i.caption;
    }
    // The items other parts carry out stand in their place among the window's own.
    auto order = [&](int menu) {
        // Collects the object names of the actions in the menu at the given menu-bar position, in
        // display order.
        QStringList names;
        for (QAction* a : window.menuBar()->actions()[menu]->menu()->actions())
            names << a->objectName();
        return names;
    };
    // In the File menu, the export item sits after the two save items, and mnuSepara comes between
    // it and Exit.
    EXPECT_EQ(order(0), QStringList({"mnuFileApri", "mnuFileSalva_parziale", "mnuFileSalva_intero",
                                     "mnuFileEsporta_grafico", "mnuSepara", "mnuFileEsci"}));
    EXPECT_EQ(order(1), QStringList({"mnuImpostazioniConfigura", "mnuImpostazioniParametri_Porta",
                                     "mnuImpostazioniTaglio", "mnuImpostazioniToni",
                                     "mnuImpostazioniLive", "mnuImpostazioniRegistro"}));
    EXPECT_EQ(order(2),
              QStringList({"mnuVisualizzaRipetizioni", "mnuVisualizzaTempo", "mnuVisualizzaGrafico",
                           "mnuVisualizzaSerie", "mnuVisualizzaPropulsiva"}));
    // These three items are toggles; the message names whichever one is not.
    for (QAction* checkable : {window.mnuImpostazioniToni(), window.mnuVisualizzaSerie(),
                               window.mnuVisualizzaPropulsiva()})
        EXPECT_TRUE(checkable->isCheckable()) << checkable->objectName().toStdString();
    // At start, the combined repetition-and-time view is checked and the time view alone is not.
    EXPECT_TRUE(window.mnuVisualizzaGrafico()->isChecked());
    EXPECT_FALSE(window.mnuVisualizzaTempo()->isChecked());
    EXPECT_EQ(window.windowTitle(), "TAVRIX 1.3.5");
    // RefreshCaption adds its argument after the title with no separator of its own. The
    // argument's leading space is what separates the two parts in the expected title.
    window.RefreshCaption(" connected on ttyUSB0 DAQ-Board type 1");
    EXPECT_EQ(window.windowTitle(), "TAVRIX 1.3.5 connected on ttyUSB0 DAQ-Board type 1");
}

TEST(MainWindow, ItemsReachTheirActionsAndViewsOwnTheCheckMarks) {
    LoggingActions actions;
    Frm_main window(actions, "TAVRIX");
    // Every listed item is triggered in turn. The log must match that order one for one, so each
    // item reaches exactly one callback.
    for (QAction* a : {window.mnuFileSalva_parziale(), window.mnuFileSalva_intero(),
                       window.mnuImpostazioniConfigura(), window.mnuImpostazioniParametri_Porta(),
                       window.mnuVisualizzaRipetizioni(), window.mnuVisualizzaTempo(),
                       window.mnuVisualizzaGrafico(), window.mnuStrumentiCronometro(),
                       window.mnuStrumentiCalcolatrice(), window.mnuStrumentiStorico(),
                       window.mnuHelpInformazioni()}) {
        a->trigger();
    }
    EXPECT_EQ(actions.log, QStringList({"save repetitions", "save samples", "configure", "port",
                                        "repetitions view", "time view", "both view", "chronometer",
                                        "calculator", "history", "about"}));
    // Triggering an item leaves its mark to the view it runs.
    EXPECT_TRUE(window.mnuVisualizzaGrafico()->isChecked());
    // Triggering the repetitions item did not check it; the mark stays where the window last set
    // it.
    EXPECT_FALSE(window.mnuVisualizzaRipetizioni()->isChecked());
    // With only the second flag true, the repetitions item becomes checked and the combined item
    // is cleared.
    window.SetViewChecks(false, true, false);
    EXPECT_TRUE(window.mnuVisualizzaRipetizioni()->isChecked());
    EXPECT_FALSE(window.mnuVisualizzaGrafico()->isChecked());
}

TEST(MainWindow, ExitClosesThroughQueryUnloadAndUnloadOnce) {
    LoggingActions actions;
    Frm_main window(actions, "TAVRIX");
    window.show();
    // Exit goes through the window's close path. AskToClose is asked first; because it answers
    // yes, ShutDown runs once and the window hides.
    window.mnuFileEsci()->trigger();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(actions.log, QStringList({"query unload", "unload"}));
}

TEST(MainWindow, ResizingTheClientAreaLaysTheChildrenOutAgain) {
    LoggingActions actions;
    Frm_main window(actions, "TAVRIX");
    window.resize(800, 600);
    window.show();
    // Showing the window may already lay the children out, so the count is taken after show and
    // only growth is checked.
    const int before = actions.resizes;
    window.resize(1200, 800);
    // Lets any queued resize event reach the window before the count is read.
    QCoreApplication::processEvents();
    EXPECT_GT(actions.resizes, before);
    // The client area of a 1200 by 800 window is wider than it is high, so its width in twips
    // exceeds its height.
    EXPECT_GT(window.InnerWidthTwips(), window.InnerHeightTwips());
}

// AboutText is given a data folder and a settings file path. The result must contain the version
// caption, the licence wording and both paths exactly as given.
TEST(MainWindow, InfoAboutGivesTheVersionTheLicenceAndTheFolders) {
    const QString text =
        AboutText("/home/coach/.local/share/Tavrix", "/home/coach/.config/Tavrix/Tavrix.conf");
    for (const QString& part :
         {QString::fromStdString(VersionCaption()), QStringLiteral("GNU General Public License"),
          QStringLiteral("version 3 or later"), QStringLiteral("/home/coach/.local/share/Tavrix"),
          QStringLiteral("/home/coach/.config/Tavrix/Tavrix.conf")}) {
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << " in\n" << text.toStdString();
    }
}

}  // namespace
}  // namespace tavrix
