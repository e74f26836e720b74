#pragma once

// The program's frame window: its client area holds the header, the graph window and the
// command panel, and its menus reach the dialogs and tools. It decides nothing itself: every
// menu item, the resize and the close are handed to MainWindowActions.

#include <QAction>
#include <QMainWindow>

#include "device/discovery.h"

namespace tavrix {

class MainWindowActions {
  public:
    virtual ~MainWindowActions() = default;
    virtual void OpenRecording() = 0;
    virtual void SaveRepetitionsAs() = 0;
    virtual void SaveSamplesAs() = 0;
    virtual void ShowSetupDialog() = 0;
    virtual void ShowPortDialog() = 0;
    virtual void ViewRepetitionGraph() = 0;
    virtual void ViewTimeGraph() = 0;
    virtual void ViewBothGraphs() = 0;
    virtual void OpenChronometer() = 0;
    virtual void OpenCalculator() = 0;
    virtual void ShowAthleteHistory() {}
    virtual void ShowAbout() {}
    // The client area changed size: the three child windows lay themselves out again.
    virtual void LayOutChildren() = 0;
    // The window is closing: recording is switched off, the other windows are unloaded.
    // False while what is under way must end first; the close comes again once it has.
    virtual bool AskToClose() = 0;
    virtual void ShutDown() = 0;
};

class Frm_main : public QMainWindow, public CaptionView {
    Q_OBJECT

  public:
    Frm_main(MainWindowActions& actions, QString versionCaption, QWidget* parent = nullptr);

    // The client area the child windows are placed in, and its size in twips.
    QWidget* ClientArea() const { return client_; }
    double InnerWidthTwips() const;
    double InnerHeightTwips() const;

    // VersionCaption followed directly by LinkStatus.
    void RefreshCaption(const QString& linkStatus) override;
    // The check marks of the "&Show" menu.
    void SetViewChecks(bool timeGraph, bool repetitionGraph, bool both);

    QAction* mnuFileApri;
    QAction* mnuFileSalva_parziale;
    QAction* mnuFileSalva_intero;
    QAction* mnuFileEsci;
    QAction* mnuImpostazioniConfigura;
    QAction* mnuImpostazioniParametri_Porta;
    QAction* mnuVisualizzaRipetizioni;
    QAction* mnuVisualizzaTempo;
    QAction* mnuVisualizzaGrafico;
    QAction* mnuStrumentiCronometro;
    QAction* mnuStrumentiCalcolatrice;
    QAction* mnuStrumentiStorico;
    QAction* mnuHelpInformazioni;

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    MainWindowActions& actions_;
    QString versionCaption_;
    QWidget* client_;
    bool closing_ = false;
};

}  // namespace tavrix
