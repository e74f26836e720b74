#include "application/application.h"

#include <QCoreApplication>
#include <QDir>
#include <QMenuBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QSysInfo>
#include <QUuid>

#include "acquisition/ui/frm_intestazione.h"
#include "application/about.h"
#include "application/calculator.h"
#include "application/frm_apertura.h"
#include "chrono/frm_crono.h"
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
#include "history/set_rating_editor.h"
#include "insight/set_insight.h"
#include "insight/set_panel.h"
#include "live/live_view.h"
#include "log/log_target.h"
#include "log/stopped_set.h"
#include "log/training_log.h"
#include "log/ui/training_log_dialog.h"
#include "main_window/window_geometry.h"
#include "tavrix/version.h"
#include "ui_base/twips.h"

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
      board_(session_, link_, status_, clock_,
             seams.hidBackend ? std::move(seams.hidBackend) : std::make_unique<HidapiBackend>()),
      discovery_(board_.Serial(), board_.Commands(), link_, status_, store_, ports_, prompts_) {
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

    const InsightMenuItems insightItems{
        main_->mnuVisualizzaSerie(), main_->mnuVisualizzaPropulsiva(),
        main_->mnuImpostazioniTaglio(), main_->mnuImpostazioniToni()};
    const InsightGraphs insightGraphs{*graphs_, *graphs_, *graphs_->Grafico()[1],
                                      *graphs_->ValuesModel()};
    insight_ = std::make_unique<SetInsight>(insightGraphs, test_, setup_, settings_, *main_,
                                            insightItems, client, seams.tones);
    // The set's figures decide first; the training log's edit, connected later, follows them.
    connect(graphs_, &Frm_grafici::countToggled, insight_.get(), &SetInsight::ToggleCounted);
    session_.ShowOn(insight_->Display());
    // The set panel takes the time graph's place: showing it puts TIME out, and TIME pressed
    // takes the panel away, so the button always says what is in that place.
    connect(insight_->PanelAction(), &QAction::toggled, this, [this](bool shown) {
        if (shown && panel_->Button_Tempo()->value()) {
            panel_->Button_Tempo()->setValue(false);
            graphs_->SwitchTimeGraph(false);
        }
    });
    reception_ = std::make_unique<BlockReception>(session_, *header_, *graphs_, locale_);
    receiver_ = std::make_unique<SerialReceiver>(board_.Serial(), session_, *reception_);
    control_ = std::make_unique<AcquisitionControl>(
        session_, link_, board_.Serial(), board_.Commands(), prompts_, *insight_, *panel_);
    files_ = std::make_unique<MeasurementFilesWriter>(
        session_.State(), test_, setup_, [this] { return graphs_->ValueRows(); }, prompts_,
        qlocale_);
    control_->SetMeasurementFiles(files_.get());
    // Owned by the main window; it carries out File > "Export graph...".
    auto* exporter = new GraphExporter(
        *graphs_, prompts_, [this] { return files_->DefaultFolder(); }, main_.get());
    exporter->UseMenuItem(*main_->mnuFileEsporta_grafico());
    control_->SetBoardIdentification(&discovery_, &status_);
    files_->SetTrainingSet(&insight_->Set());
    // Once a stopped set's set file is written, the set can be typed and rated.
    connect(files_.get(), &MeasurementFilesWriter::fileWritten, this, [this](const QString& path) {
        if (path.endsWith(QStringLiteral("_set.csv")))
            insight_->SetFileWritten(path);
    });
    progress_ = std::make_unique<Frm_progress>(main_.get());
    files_->SetProgressWindow(progress_.get());
    opener_ = std::make_unique<RecordingOpener>(RecordingOpenerServices{
        session_, status_.DeviceSamplingTime, test_, insight_->Display(), *graphs_, prompts_,
        locale_,
        [this] {
            control_->ResetAcquisitionData();
            header_->RefreshHeader();  // the header follows what is shown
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
            if (!massBeforeReplay_)
                massBeforeReplay_ = MassInForce{test_.LoadKg, test_.BodyMassKg};
            test_.LoadKg = loadKg;
            test_.BodyMassKg = 0;
        },
        [this] {
            std::vector<std::int32_t> numbers;
            for (const SetRow& row : insight_->Display().Set().Rows())
                numbers.push_back(row.number);
            return numbers;
        },
        [this](const QString& setPath) { insight_->SetFileShown(setPath); }});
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
    portDialog_ =
        std::make_unique<PortSettingsDialog>(board_.Serial(), store_, ports_, discovery_, *main_,
                                             prompts_, session_.State(), main_.get());
    setupHost_ = std::make_unique<SetupDialogHost>(
        SetupServices{setup_, test_, settings_, prompts_, *graphs_, *header_}, main_.get());

    portDialog_->SetBoardUseGate(control_.get());
    setupHost_->SetApplyGate(
        [this] { return control_->Request(UserAction::SetupOk, [] {}) == Effect::Done; });
    connect(control_.get(), &AcquisitionControl::readyToClose, main_.get(), &QWidget::close);

    liveView_ = std::make_unique<LiveView>(session_, *insight_, test_, settings_);
    if (!options_.station.isEmpty())
        liveView_->NameStationForThisRun(options_.station);
    liveView_->UseMenuItem(*main_->mnuImpostazioniLive(), main_.get());
    if (options_.liveView)
        liveView_->ServeForThisRun(*options_.liveView);

    control_->SetSetStopped([this] { LogStoppedSet(); });
    // A note typed after the stop goes to the set already logged; during the set, the stop
    // takes it with the rest.
    connect(graphs_, &Frm_grafici::noteEntered, this, [this](int repetition, const QString& note) {
        if (session_.Acquiring() || shownSetId_.empty())
            return;
        log_->Edit(LogEdit::NoteOf(shownSetId_, repetition, Latin1(note)));
    });
    // So does a repetition taken out or put back by hand (the set insight, connected first,
    // has decided it by now), and the type and rating the set panel saves in the set file.
    connect(graphs_, &Frm_grafici::countToggled, this, [this](std::int32_t repetition) {
        if (session_.Acquiring() || shownSetId_.empty())
            return;
        if (const SetRow* row = insight_->Set().Find(repetition))
            log_->Edit(LogEdit::ExclusionOf(shownSetId_, repetition, !row->valid));
    });
    connect(insight_->Panel().Rating(), &SetRatingEditor::SaveRequested, this,
            [this](const SetAnnotation& annotation) {
                if (!shownSetId_.empty())
                    log_->Edit(LogEdit::RatingOf(shownSetId_, annotation));
            });
    connect(main_->mnuImpostazioniRegistro(), &QAction::triggered, this,
            &Application::TrainingLogSettings);
    StartLog();

    connect(header_, &Frm_intestazione::configureRequested, this,
            [this] { setupHost_->ShowSetup(); });
    connect(graphs_, &Frm_grafici::viewChecksChanged, main_.get(), &Frm_main::SetViewChecks);
}

Application::~Application() {
    log_.reset();  // the last set reaches the outbox before the program ends
    board_.CloseUsb();
    portDialog_.reset();
}

void Application::Main() {
    status_.LinkStatus = QStringLiteral(" unplugged");
    status_.ReplyTimeoutMs = 1000;
    link_.Kind = LinkKind::None;
    control_->BeginBoardUse(BoardUse::StartUp);

    // USB first: an attached board reports itself within half a second.
    board_.LookForUsbBoard(*hidReceiver_, *main_, prompts_, [this](bool seen) {
        if (seen) {
            connect(board_.Hid(), &HidTransport::BoardLost, control_.get(),
                    &AcquisitionControl::OnHidBoardLost);
            QuietAndIdentifyBoard();
            return;
        }
        SerialFallBack([this] { QuietAndIdentifyBoard(); });
    });
}

void Application::SerialFallBack(std::function<void()> done) {
    link_.Kind = LinkKind::Serial;
    portDialog_->setWindowTitle(QStringLiteral("Testing..."));
    portDialog_->setEnabled(false);
    store_.LoadPortSettings(board_.Serial());
    // A port given for this run is not the port of the next start.
    const bool givenPort = !options_.port.isEmpty();
    if (givenPort)
        board_.Serial().SetPortName(options_.port);
    const auto finish = [this, done] {
        portDialog_->setEnabled(true);
        portDialog_->hide();
        done();
    };
    discovery_.ProbePort(givenPort ? Discovery::RememberPort::No : Discovery::RememberPort::Yes,
                         [this, finish](bool found) {
                             if (found) {
                                 finish();
                                 return;
                             }
                             // No board on the stored port: the dialog shows the search while it
                             // runs.
                             portDialog_->show();
                             portDialog_->RunSearch(finish);
                         });
}

void Application::QuietAndIdentifyBoard() {
    portDialog_->hide();
    // A board left streaming by an earlier run is told to stop before it is asked anything.
    Exchange quiet;
    quiet.command = QByteArrayLiteral("$T");
    quiet.replyBytes = link_.SerialLink() ? 2 : 0;
    board_.Commands().Queue(quiet, [this](const ExchangeResult& result) {
        if (!result.Sent())
            prompts_.Message(*result.failure);
        discovery_.QueryDeviceType(
            false, [this](bool) { discovery_.QueryDeviceInfo([this] { FinishStartUp(); }); });
    });
}

void Application::FinishStartUp() {
    control_->EndBoardUse();
    if (control_->Closing())
        return;  // closed during the look for the board: nothing more to show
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

void Application::ShowMainWindow() {
    main_->show();
    LayOut();
    emit started();
}

void Application::OpenRecording() {
    // A recording replayed into the displays of a running acquisition would mix the two.
    if (!control_->BeginReplay())
        return;
    shownSetId_.clear();  // the list is about to show a recording, not the logged set
    graphs_->BeginReplay();
    insight_->BeginReplay();
    // Ended by `opened` once the file is in, now or after its last slice; until then the
    // control is replaying and refuses what would mix with it.
    if (opener_->OpenRecording() == RecordingOpener::Kind::None)
        EndReplays();
}

void Application::EndReplays() {
    graphs_->EndReplay();
    insight_->EndReplay();
    control_->EndReplay();
    if (massBeforeReplay_) {
        test_.LoadKg = massBeforeReplay_->loadKg;
        test_.BodyMassKg = massBeforeReplay_->bodyMassKg;
        massBeforeReplay_.reset();
    }
}

void Application::LayOut() {
    const double width = main_->InnerWidthTwips();
    const double height = main_->InnerHeightTwips();
    header_->FitToMainWindow(width, height);
    graphs_->FitToMainWindow(width, height);
    insight_->FitToMainWindow(width, height);
    const TwipsScale scale = TwipsScale::For(main_.get());
    panel_->FitToMainWindow(width, height, scale.ToTwips(graphs_->y() + graphs_->height()));
}

void Application::StartOrStop(bool value) {
    if (value) {
        header_->RefreshHeader();  // a reopened set's caption gives way to the test
        setPending_ = true;
        shownSetId_.clear();
        setStarted_ = QDateTime::currentDateTime();
    }
    control_->StartOrStop(value);
}

void Application::SwitchRecording(bool value) {
    if (control_->Request(UserAction::Recording, [this, value] { SetRecording(value); }) ==
        Effect::Refused)
        panel_->SetMemoButtonValue(!value);
}

void Application::SetRecording(bool value) {
    // The time graph, drawing from the samples, is told by the session before they change.
    if (value) {
        session_.SetRecording(true);
        return;
    }
    session_.SetRecording(false);
    QDir().mkpath(setup_.programFolder + QStringLiteral("/misure_auto"));
}

void Application::ZeroPosition() {
    control_->ZeroPosition();
}

void Application::ResetData() {
    control_->Request(UserAction::Reset, [this] {
        shownSetId_.clear();
        insight_->AcquisitionStarting();
        control_->ResetAcquisitionData();
        header_->RefreshHeader();  // a reopened set's caption goes with the set
    });
}

void Application::ShowRepetitionGraph() {
    graphs_->ShowRepetitionGraph();
}

void Application::TimeButtonClicked() {
    graphs_->TimeButtonClicked();
}

void Application::SwitchTimeGraph(bool value) {
    graphs_->SwitchTimeGraph(value);
    if (value)
        insight_->PanelAction()->setChecked(false);
}

void Application::TimeButtonReleased(Qt::MouseButton button) {
    if (button == Qt::RightButton)
        graphs_->TimeView();
}

void Application::ShowBothGraphs() {
    graphs_->ShowBothGraphs();
}

void Application::ViewTimeGraph() {
    // The menu item gives the time view, as the right-button release on TIME does.
    graphs_->TimeView();
}

void Application::ShowChronometer() {
    if (!crono_) {
        crono_ = new Frm_crono(prompts_, {}, main_.get());
        crono_->setWindowFlag(Qt::Tool);
    }
    crono_->show();
    crono_->raise();
    crono_->activateWindow();
}

void Application::ShowAthleteHistory() {
    // The current set-up's athlete; the window's lists reach every other one.
    if (!history_) {
        history_ = new AthleteHistoryWindow(setup_.programFolder, settings_, prompts_, main_.get());
        history_->SetLog(log_.get(), LogChosen());
    }
    history_->ShowAthlete(files_->DefaultFolder());
    history_->show();
    history_->raise();
    history_->activateWindow();
}

void Application::ShowAbout() {
    prompts_.Message(AboutText(setup_.programFolder, settings_.fileName()),
                     MessageIcon::Information, QStringLiteral("Info about Tavrix"));
}

QString Application::Station() const {
    return options_.station.isEmpty() ? QSysInfo::machineHostName() : options_.station;
}

void Application::StartLog() {
    log_.reset();
    if (history_)
        history_->SetLog(nullptr, false);
    log_ = std::make_unique<TrainingLog>(
        EffectiveLogUri(options_.logUri, settings_, setup_.programFolder),
        OutboxPath(setup_.programFolder));
    connect(log_.get(), &TrainingLog::statusChanged, this, &Application::ShowLogStatus);
    liveView_->ShareThroughClubLog(log_->Uri());
    if (history_)
        history_->SetLog(log_.get(), LogChosen());
    ShowLogStatus(log_->Status().Text());
}

bool Application::LogChosen() const {
    // A log set up on purpose (a club's server) is where the history is read from; the
    // program folder's own log is offered beside the folders.
    return !options_.logUri.isEmpty() ||
           !settings_.value(QLatin1String(kLogUriKey)).toString().isEmpty();
}

void Application::ShowLogStatus(const QString& text) {
    // The status bar shows only while the log has something to say: sets waiting and why.
    if (logStatus_ == nullptr) {
        if (text.isEmpty())
            return;
        logStatus_ = new QLabel(main_.get());
        logStatus_->setObjectName(QStringLiteral("lblLogStatus"));
        main_->statusBar()->addWidget(logStatus_, 1);
    }
    logStatus_->setText(text);
    main_->statusBar()->setVisible(!text.isEmpty());
}

void Application::LogStoppedSet() {
    if (!setPending_)
        return;
    setPending_ = false;
    SetAtStop stopped;
    stopped.rows = graphs_->ValueRows();
    if (stopped.rows.empty())
        return;  // a set without a repetition has nothing to keep
    stopped.station = Latin1(Station());
    stopped.test = test_;
    stopped.notes = Latin1(setup_.Notes);
    stopped.repetitions = session_.State().Repetitions;
    stopped.figures = insight_->Set().Rows();
    stopped.locale = locale_;
    stopped.started = DateTimeFrom(setStarted_);
    stopped.ended = DateTimeFrom(QDateTime::currentDateTime());
    stopped.recorded = session_.Recording();
    if (stopped.recorded)
        stopped.repetitionsFile = PathBytes(files_->lastWritten());
    shownSetId_ = Latin1(QUuid::createUuid().toString(QUuid::WithoutBraces));
    log_->Log(LoggedSetOf(stopped, shownSetId_));
}

void Application::TrainingLogSettings() {
    auto* dialog = new TrainingLogDialog(settings_, setup_.programFolder, options_.logUri,
                                         log_->Status().Text(), main_.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this] {
        if (EffectiveLogUri(options_.logUri, settings_, setup_.programFolder) != log_->Uri())
            StartLog();
    });
    dialog->open();
}

void Application::LaunchCalculator() {
    RunCalculator(settings_, prompts_);
}

void Application::SaveSamplesAs() {
    if (!files_->SamplesToSave())
        return;
    if (control_->Request(UserAction::Save, [] {}) != Effect::Done)
        return;
    FileDialogRequest request;
    request.title = QStringLiteral("Save full file as");
    request.folder = files_->DefaultFolder();
    request.fileName = QFileInfo(files_->DefaultSamplesPath()).fileName();
    request.filter = QStringLiteral("*.csv; *.csv");
    if (auto name = prompts_.SaveFileName(request))
        files_->WriteSamplesFile(*name);
}

void Application::SaveRepetitionsAs() {
    if (control_->Request(UserAction::Save, [] {}) != Effect::Done)
        return;
    FileDialogRequest request;
    request.title = QStringLiteral("Save file as");
    request.folder = files_->DefaultFolder();
    request.defaultSuffix = QStringLiteral("csv");
    request.fileName = QFileInfo(files_->DefaultRepetitionsPath()).fileName();
    request.filter = QStringLiteral("*.csv");
    if (auto name = prompts_.SaveFileName(request))
        files_->WriteRepetitionsFile(*name);
}

void Application::ShowSetupDialog() {
    setupHost_->ShowSetup();
}

void Application::ShowPortDialog() {
    portDialog_->show();
    portDialog_->raise();
    portDialog_->activateWindow();
}

bool Application::AskToClose() {
    // Closing ends a running set as its stop does: the board stops streaming and what was
    // recorded is written; a start under way is let finish and then stopped. The window
    // closes once that is through (readyToClose).
    if (!control_->RequestExit())
        return false;
    if (session_.Recording()) {
        panel_->SetMemoButtonValue(false);
        SetRecording(false);
    }
    return true;
}

void Application::ShutDown() {
    // The last set's files are finished before the program goes, their failures shown.
    files_->WaitForWrites();
    SaveWindowGeometry(*main_, settings_);
    if (crono_)
        crono_->close();
    if (setupHost_->dialog())
        setupHost_->dialog()->close();
    portDialog_->hide();
    board_.CloseUsb();
}

}  // namespace tavrix
