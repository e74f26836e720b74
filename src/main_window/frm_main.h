#pragma once

// The program's frame window: its client area holds the header, the graph window and the
// command panel, and its menus reach the dialogs and tools. It decides nothing itself: its own
// menu items, the resize and the close are handed to MainWindowActions; the items of the set
// panel, the graph export, the live view and the training log are made here, in their place,
// and carried out by those parts, which connect to them.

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

    QAction* mnuFileApri() const { return mnuFileApri_; }
    QAction* mnuFileSalva_parziale() const { return mnuFileSalva_parziale_; }
    QAction* mnuFileSalva_intero() const { return mnuFileSalva_intero_; }
    QAction* mnuFileEsci() const { return mnuFileEsci_; }
    QAction* mnuImpostazioniConfigura() const { return mnuImpostazioniConfigura_; }
    QAction* mnuImpostazioniParametri_Porta() const { return mnuImpostazioniParametri_Porta_; }
    QAction* mnuVisualizzaRipetizioni() const { return mnuVisualizzaRipetizioni_; }
    QAction* mnuVisualizzaTempo() const { return mnuVisualizzaTempo_; }
    QAction* mnuVisualizzaGrafico() const { return mnuVisualizzaGrafico_; }
    QAction* mnuStrumentiCronometro() const { return mnuStrumentiCronometro_; }
    QAction* mnuStrumentiCalcolatrice() const { return mnuStrumentiCalcolatrice_; }
    QAction* mnuStrumentiStorico() const { return mnuStrumentiStorico_; }
    QAction* mnuHelpInformazioni() const { return mnuHelpInformazioni_; }
    // Carried out by other parts of the program.
    QAction* mnuFileEsporta_grafico() const {
        return mnuFileEsporta_grafico_;
    }  // "Export graph...", the graph window's exporter
    QAction* mnuImpostazioniTaglio() const {
        return mnuImpostazioniTaglio_;
    }  // "Velocity Loss Cut-off...", the set insight
    QAction* mnuImpostazioniToni() const {
        return mnuImpostazioniToni_;
    }  // "Tone per Repetition" (checkable), the set insight
    QAction* mnuImpostazioniLive() const {
        return mnuImpostazioniLive_;
    }  // "Live view in a browser...", the live view
    QAction* mnuImpostazioniRegistro() const {
        return mnuImpostazioniRegistro_;
    }  // "Training log...", the training log's dialog
    QAction* mnuVisualizzaSerie() const {
        return mnuVisualizzaSerie_;
    }  // "Set Panel" (checkable), the set insight
    QAction* mnuVisualizzaPropulsiva() const {
        return mnuVisualizzaPropulsiva_;
    }  // "Propulsive Velocity on the Panel" (checkable)

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The controls, reached through the accessors above.
    QAction* mnuFileApri_;
    QAction* mnuFileSalva_parziale_;
    QAction* mnuFileSalva_intero_;
    QAction* mnuFileEsci_;
    QAction* mnuImpostazioniConfigura_;
    QAction* mnuImpostazioniParametri_Porta_;
    QAction* mnuVisualizzaRipetizioni_;
    QAction* mnuVisualizzaTempo_;
    QAction* mnuVisualizzaGrafico_;
    QAction* mnuStrumentiCronometro_;
    QAction* mnuStrumentiCalcolatrice_;
    QAction* mnuStrumentiStorico_;
    QAction* mnuHelpInformazioni_;
    QAction* mnuFileEsporta_grafico_;
    QAction* mnuImpostazioniTaglio_;
    QAction* mnuImpostazioniToni_;
    QAction* mnuImpostazioniLive_;
    QAction* mnuImpostazioniRegistro_;
    QAction* mnuVisualizzaSerie_;
    QAction* mnuVisualizzaPropulsiva_;
    MainWindowActions& actions_;
    QString versionCaption_;
    QWidget* client_;

    bool closing_ = false;
};

}  // namespace tavrix
