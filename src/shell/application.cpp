#include "shell/application.h"

#include <QCoreApplication>
#include <QDir>
#include <QMenuBar>
#include <QStandardPaths>
#include <QStatusBar>

#include "acquisition/ui/frm_intestazione.h"
#include "device/hid_probe.h"
#include "device/hid_receiver.h"
#include "device/hid_transport.h"
#include "device/hidapi_backend.h"
#include "device/ui/port_settings_dialog.h"
#include "engine/atomic_file.h"
#include "engine/csv_files.h"
#include "files/frm_progress.h"
#include "files/measurement_files.h"
#include "files/recording_opener.h"
#include "files/setup_dialog_host.h"
#include "files/starting_lists.h"
#include "files/text_locale.h"
#include "graphs/frm_edit_grafici.h"
#include "graphs/frm_grafici.h"
#include "graphs/graph_export.h"
#include "history/athlete_history_window.h"
#include "insight/set_insight.h"
#include "shell/calculator.h"
#include "shell/frm_apertura.h"
#include "shell/twips.h"
#include "shell/window_geometry.h"
#include "tavrix/version.h"
#include "tools/frm_crono.h"

namespace tavrix {

QString DefaultProgramFolder() {
    const QString fromEnvironment = qEnvironmentVariable("TAVRIX_DATA_DIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Tavrix");
}

namespace {

QString ProgramFolderOf(const ProgramOptions& options) {
    const QString folder = options.dataDir.isEmpty() ? DefaultProgramFolder() : options.dataDir;
    QDir().mkpath(folder);
    return QDir(folder).absolutePath();
}

}  // namespace

namespace {

const QString kStoppedSetNotWritten = QStringLiteral(
    "This set has not been written: DATA STORAGE was off. File, \"Save file As...\" keeps it.");

// A reopened repetitions file names its own set: a save writes its athlete, exercise, load
// and date, and is proposed beside it under its name.
ShownSetIdentity IdentityOfRepetitionsFile(const RepetitionsFile& file, const QString& path) {
    ShownSetIdentity identity;
    identity.athlete = file.athlete;
    identity.exercise = file.exercise;
    identity.loadKg = static_cast<float>(file.loadKg);
    const DateTime& w = file.written;
    identity.when = QDateTime(QDate(w.year, w.month, w.day), QTime(w.hour, w.minute, w.second));
    const QFileInfo info(path);
    identity.folder = info.absolutePath();
    identity.fileName = info.fileName();
    return identity;
}

std::unique_ptr<QtPrompts> OwnPromptsUnless(Prompts* given) {
    return given ? nullptr : std::make_unique<QtPrompts>();
}

}  // namespace

Application::Application(ProgramOptions options, Seams seams)
    : options_(std::move(options)),
      locale_(TextLocaleFrom(qlocale_)),
      setup_(ProgramFolderOf(options_)),
      settings_(QStringLiteral("Tavrix"), QStringLiteral("Tavrix")),
      ownPrompts_(OwnPromptsUnless(seams.prompts)),
      prompts_(seams.prompts ? *seams.prompts : *ownPrompts_),
      ports_(seams.ports ? *seams.ports : systemPorts_),
      store_(settings_, prompts_),
      port_(io_),
      commands_(port_, session_, link_, status_, clock_),
      discovery_(port_, commands_, link_, status_, store_, ports_, prompts_),
      hidBackend_(seams.hidBackend ? std::move(seams.hidBackend)
                                   : std::make_unique<HidapiBackend>()) {
    // What a program killed in the middle of a write left of its files.
    RemoveLeftoverTemporaryFiles(PathBytes(setup_.programFolder));
    QString listsError;
    if (!WriteStartingListsIfMissing(setup_, &listsError))
        qWarning("%s", qPrintable(listsError));  // the set-up dialog starts with empty lists

    main_ = std::make_unique<Frm_main>(*this, QString::fromStdString(VersionCaption()));
    RestoreWindowGeometry(*main_, settings_, QSize(1200, 800));
    QWidget* client = main_->ClientArea();
    header_ = new Frm_intestazione(test_, client);
    graphs_ = new Frm_grafici(test_, session_, prompts_, setup_.programFolder, client);
    panel_ = new Frm_cmd(*this, client);

    insight_ = std::make_unique<SetInsight>(*graphs_, test_, setup_, settings_, *main_, client,
                                            seams.tones);
    session_.ShowOn(insight_->Display());
    reception_ = std::make_unique<BlockReception>(session_, *header_, *graphs_, locale_);
    receiver_ = std::make_unique<SerialReceiver>(port_, session_, *reception_);
    control_ = std::make_unique<AcquisitionControl>(session_, link_, port_, commands_, prompts_,
                                                    *insight_, *panel_);
    files_ = std::make_unique<MeasurementFilesWriter>(
        session_.State(), test_, setup_, [this] { return graphs_->ValueRows(); }, prompts_,
        qlocale_);
    control_->SetMeasurementFiles(files_.get());
    // Owned by the graph window; its File menu item goes before Exit.
    auto* exporter = new GraphExporter(
        *graphs_, prompts_, [this] { return files_->DefaultFolder(); }, main_.get());
    exporter->AddToMenu(*main_->menuBar()->actions().constFirst()->menu(),
                        main_->findChild<QAction*>(QStringLiteral("mnuSepara")));
    control_->SetBoardIdentification(&discovery_, &status_);
    files_->SetTrainingSet(&insight_->Set());
    progress_ = std::make_unique<Frm_progress>(main_.get());
    files_->SetProgressWindow(progress_.get());
    opener_ = std::make_unique<RecordingOpener>(RecordingOpenerServices{
        session_, status_.DeviceSamplingTime, test_, insight_->Display(), *graphs_, prompts_,
        locale_,
        [this] {
            control_->ResetAcquisitionData();
            header_->Aggiorna_intestazione();  // the header follows what is shown
        },
        [this] { return files_->DefaultFolder(); }, main_.get(),
        [this](const QString& caption, const QString& path) {
            header_->ShowOpenedSet(caption, path);
        },
        graphs_,
        [this](const RepetitionsFile& file, const QString& path) {
            files_->ShowSet(IdentityOfRepetitionsFile(file, path));
        },
        [this](const std::vector<SetRow>& rows) { insight_->Display().ShowSet(rows); },
        [this](float loadKg) {
            // The set's own load for its powers; the set-up's comes back with the replay's end.
            if (!loadBeforeReplay_)
                loadBeforeReplay_ = test_.LoadKg;
            test_.LoadKg = loadKg;
        }});
    connect(opener_.get(), &RecordingOpener::opened, this, [this] { EndReplays(); });
    connect(files_.get(), &MeasurementFilesWriter::stoppedSetUnsavedChanged, this,
            [this](bool unsaved) {
                if (unsaved)
                    main_->statusBar()->showMessage(kStoppedSetNotWritten);
                else if (main_->statusBar()->currentMessage() == kStoppedSetNotWritten)
                    main_->statusBar()->clearMessage();
            });
    hidReceiver_ = std::make_unique<HidReceiver>(session_, *reception_);

    // Creating the port dialog applies the stored settings and fills its lists.
    portDialog_ = std::make_unique<PortSettingsDialog>(port_, store_, ports_, discovery_, *main_,
                                                       prompts_, session_.State(), main_.get());
    setupHost_ = std::make_unique<SetupDialogHost>(
        SetupServices{setup_, test_, settings_, prompts_, *graphs_, *header_}, main_.get());

    connect(header_, &Frm_intestazione::configureRequested, this,
            [this] { setupHost_->ShowSetup(); });
    connect(graphs_, &Frm_grafici::viewChecksChanged, main_.get(), &Frm_main::SetViewChecks);
}

Application::~Application() {
    hid_.reset();
    portDialog_.reset();
}

void Application::Main() {
    status_.LinkStatus = QStringLiteral(" unplugged");
    status_.ReplyTimeoutMs = 1000;
    link_.Kind = LinkKind::None;

    // USB first: an attached board reports itself within half a second.
    hid_ = ProbeHid(std::make_unique<HidTransport>(*hidBackend_, link_, status_, *hidReceiver_,
                                                   *main_, prompts_),
                    commands_, link_, prompts_);
    if (hid_)
        connect(hid_.get(), &HidTransport::BoardLost, control_.get(),
                &AcquisitionControl::OnHidBoardLost);
    else
        SerialFallBack();

    QCoreApplication::processEvents();
    portDialog_->hide();
    control_->StopAcquisition();
    discovery_.QueryDeviceType();
    discovery_.QueryDeviceInfo();

    main_->RefreshCaption(status_.LinkStatus);
    if (options_.splash) {
        splash_ = new frm_apertura();
        splash_->setAttribute(Qt::WA_DeleteOnClose);
        connect(splash_, &frm_apertura::showMainWindow, this, &Application::ShowMainWindow);
        connect(splash_, &frm_apertura::showSetupDialog, this, [this] { setupHost_->ShowSetup(); });
        splash_->show();
    } else {
        ShowMainWindow();
        // Without the splash no set-up dialog opens: the remembered set-up is put in force
        // as its OK would, so the header and the files name the athlete.
        setupHost_->ApplyRememberedSetup();
    }
}

void Application::SerialFallBack() {
    link_.Kind = LinkKind::Serial;
    portDialog_->setWindowTitle(QStringLiteral("Testing..."));
    portDialog_->setEnabled(false);
    store_.Leggi_impostazioni(port_);
    // A port given for this run is not the port of the next start.
    const bool givenPort = !options_.port.isEmpty();
    if (givenPort)
        port_.SetPortName(options_.port);
    if (!discovery_.ProbePort(givenPort ? Discovery::RememberPort::No
                                        : Discovery::RememberPort::Yes)) {
        // No board on the stored port: the dialog shows the search while it runs.
        portDialog_->show();
        portDialog_->Cmd_Auto_Click();
    }
    portDialog_->setEnabled(true);
    portDialog_->hide();
}

void Application::ShowMainWindow() {
    main_->show();
    LayOut();
    emit started();
}

void Application::mnuFileApri_Click() {
    // A recording replayed into the displays of a running acquisition would mix the two.
    if (session_.Acquiring() || control_->Starting()) {
        prompts_.Message(QStringLiteral("Stop the acquisition before opening a recording."),
                         MessageIcon::Exclamation);
        return;
    }
    if (opener_->Busy())
        return;  // its bar is up; the main window takes no click meanwhile
    graphs_->BeginReplay();
    insight_->BeginReplay();
    // Ended by `opened` once the file is in, now or after its last slice.
    if (opener_->mnuFileApri_Click() == RecordingOpener::Kind::None)
        EndReplays();
}

void Application::EndReplays() {
    graphs_->EndReplay();
    insight_->EndReplay();
    if (loadBeforeReplay_) {
        test_.LoadKg = *loadBeforeReplay_;
        loadBeforeReplay_.reset();
    }
}

void Application::LayOut() {
    const double width = main_->InnerWidthTwips();
    const double height = main_->InnerHeightTwips();
    header_->riposiziona(width, height);
    graphs_->riposiziona(width, height);
    insight_->riposiziona(width, height);
    const TwipsScale scale = TwipsScale::For(main_.get());
    panel_->riposiziona(width, height, scale.ToTwips(graphs_->y() + graphs_->height()));
}

void Application::Button_start_ValueChanged(bool value) {
    if (value && opener_->Busy()) {
        panel_->SetStartButtonValue(false);
        prompts_.Message(QStringLiteral("A recording is being opened: wait for it, or cancel it, "
                                        "before the acquisition."),
                         MessageIcon::Exclamation);
        return;
    }
    if (value)
        header_->Aggiorna_intestazione();  // a reopened set's caption gives way to the test
    control_->Button_start_ValueChanged(value);
}

void Application::Button_Memo_ValueChanged(bool value) {
    // The time graph may be drawing from the samples. A new recording empties them, and one
    // switched off during a set stops adding to them: the graph keeps a copy of what it shows.
    if (value || session_.Acquiring())
        graphs_->DetachSamples(true);
    if (value) {
        session_.SetRecording(true);
        return;
    }
    session_.SetRecording(false);
    QDir().mkpath(setup_.programFolder + QStringLiteral("/misure_auto"));
}

void Application::Button_Segnale_ValueChanged() {
    control_->Button_Segnale_ValueChanged();
}

void Application::Button_Reset_ValueChanged() {
    insight_->AcquisitionStarting();
    control_->Button_Reset_ValueChanged();
    header_->Aggiorna_intestazione();  // a reopened set's caption goes with the set
}

void Application::Button_Ripetizioni_Click() {
    graphs_->Button_Ripetizioni_Click();
}

void Application::Button_Tempo_Click() {
    graphs_->Button_Tempo_Click();
}

void Application::Button_Tempo_ValueChanged(bool value) {
    graphs_->Button_Tempo_ValueChanged(value);
}

void Application::Button_Tempo_MouseUp(Qt::MouseButton button) {
    if (button == Qt::RightButton)
        graphs_->TimeView();
}

void Application::Button_Grafici_Click() {
    graphs_->Button_Grafici_Click();
}

void Application::mnuVisualizzaTempo_Click() {
    // The menu item gives the time view, as the right-button release on TIME does.
    graphs_->TimeView();
}

void Application::Button_Crono_ValueChanged() {
    if (!crono_) {
        crono_ = new Frm_crono(prompts_, {}, main_.get());
        crono_->setWindowFlag(Qt::Tool);
    }
    crono_->show();
    crono_->raise();
    crono_->activateWindow();
}

void Application::mnuStrumentiStorico_Click() {
    // The current set-up's athlete; the window's lists reach every other one.
    if (!history_)
        history_ = new AthleteHistoryWindow(setup_.programFolder, settings_, prompts_, main_.get());
    history_->ShowAthlete(setup_.AthleteDir.isEmpty() ? setup_.programFolder : setup_.AthleteDir);
    history_->show();
    history_->raise();
    history_->activateWindow();
}

void Application::Button_Calcolatrice_Click() {
    if (!StartCalculator(settings_))
        prompts_.Message(CalculatorNotStarted(settings_), MessageIcon::Exclamation);
}

void Application::mnuFileSalva_intero_Click() {
    if (!files_->SamplesToSave())
        return;
    FileDialogRequest request;
    request.title = QStringLiteral("Save full file as");
    request.folder = files_->DefaultFolder();
    request.fileName = QFileInfo(files_->DefaultSamplesPath()).fileName();
    request.filter = QStringLiteral("*.csv; *.csv");
    if (auto name = prompts_.SaveFileName(request))
        files_->Save_Full_File_csv(*name);
}

void Application::mnuFileSalva_parziale_Click() {
    FileDialogRequest request;
    request.title = QStringLiteral("Save file as");
    request.folder = files_->DefaultFolder();
    request.defaultSuffix = QStringLiteral("csv");
    request.fileName = QFileInfo(files_->DefaultRepetitionsPath()).fileName();
    request.filter = QStringLiteral("*.csv");
    if (auto name = prompts_.SaveFileName(request))
        files_->Save_Data_File_csv(*name);
}

void Application::mnuImpostazioniConfigura_Click() {
    setupHost_->ShowSetup();
}

void Application::mnuImpostazioniParametri_Porta_Click() {
    portDialog_->show();
    portDialog_->raise();
    portDialog_->activateWindow();
}

void Application::Form_QueryUnload() {
    // Closing ends a running set as its stop does: the board stops streaming and what was
    // recorded is written.
    if (session_.Acquiring()) {
        panel_->SetStartButtonValue(false);
        control_->Button_start_ValueChanged(false);
    }
    if (session_.Recording()) {
        panel_->SetMemoButtonValue(false);
        Button_Memo_ValueChanged(false);
    }
}

void Application::Form_Unload() {
    // The last set's files are finished before the program goes, their failures shown.
    files_->WaitForWrites();
    SaveWindowGeometry(*main_, settings_);
    if (crono_)
        crono_->close();
    if (setupHost_->dialog())
        setupHost_->dialog()->close();
    portDialog_->hide();
    if (hid_)
        hid_->DisconnectFromHID();
}

}  // namespace tavrix
