#pragma once

// The program itself: the program-wide state (one object per concern), the link, the
// windows, and the start-up that finds the board. It routes the command panel and the menus
// to the operations behind them.

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QSettings>
#include <functional>
#include <memory>
#include <optional>

#include "acquisition/acquisition_control.h"
#include "application/frm_apertura.h"
#include "chrono/frm_crono.h"
#include "device/block_reception.h"
#include "device/board_link.h"
#include "device/comm_port.h"
#include "device/command_layer.h"
#include "device/device_status.h"
#include "device/discovery.h"
#include "device/hid_backend.h"
#include "device/port_enumerator.h"
#include "device/port_settings_store.h"
#include "device/qt_serial_port_io.h"
#include "device/serial_receiver.h"
#include "engine/acquisition_session.h"
#include "engine/model.h"
#include "files/setup_state.h"
#include "live/live_endpoint.h"
#include "main_window/frm_cmd.h"
#include "main_window/frm_main.h"
#include "ui_base/qt_prompts.h"

namespace tavrix {

class AthleteHistoryWindow;
class Frm_grafici;
class Frm_intestazione;
class HidBackend;
class HidReceiver;
class HidTransport;
class Frm_progress;
class MeasurementFilesWriter;
class RecordingOpener;
class PortSettingsDialog;
class SetupDialogHost;
class SetInsight;
class LiveView;
class ToneOutput;
class TrainingLog;

struct ProgramOptions {
    QString dataDir;  // the program folder; empty for the per-user default
    QString port;     // a serial port to use instead of the stored one
    bool splash = true;
    // The live pages for this run, whatever the settings say.
    std::optional<LiveEndpoint> liveView;
    QString logUri;   // the training log for this run; empty for the one of the settings
    QString station;  // the station's name in the log; empty for the computer's name
};

// What tests replace: the questions to the user, the serial ports present and the USB back
// end. Null members take the real ones.
struct ApplicationSeams {
    Prompts* prompts = nullptr;
    const PortEnumerator* ports = nullptr;
    std::unique_ptr<HidBackend> hidBackend;
    ToneOutput* tones = nullptr;  // the set's sounds; null plays them on the sound device
};

// The per-user data folder: $TAVRIX_DATA_DIR, or ~/.local/share/Tavrix.
QString DefaultProgramFolder();

class Application : public QObject, public CommandPanelActions, public MainWindowActions {
    Q_OBJECT

  public:
    using Seams = ApplicationSeams;

    explicit Application(ProgramOptions options, Seams seams = Seams());
    ~Application() override;

    // The start-up: finds the board (USB HID first, then the serial port), stops it, asks its
    // type and channels, then shows the splash and the main window. It runs on the event
    // loop; started() tells when the main window is shown.
    void Main();

    Frm_main& MainWindow() { return *main_; }
    Frm_grafici& GraphWindow() { return *graphs_; }
    Frm_cmd& CommandPanel() { return *panel_; }
    Frm_intestazione& Header() { return *header_; }
    PortSettingsDialog& PortDialog() { return *portDialog_; }
    const AcquisitionState& State() const { return session_.State(); }
    AcquisitionControl& Control() { return *control_; }
    AcquisitionSession& Session() { return session_; }
    LinkState& Link() { return link_; }
    TestParameters& Test() { return test_; }
    DeviceStatus& Status() { return status_; }
    SetupState& Setup() { return setup_; }
    SetupDialogHost& SetupHost() { return *setupHost_; }
    MeasurementFilesWriter& Files() { return *files_; }
    RecordingOpener& Opener() { return *opener_; }
    Frm_crono* Chronometer() { return crono_; }
    SetInsight& Insight() { return *insight_; }
    LiveView& Live() { return *liveView_; }
    TrainingLog& Log() { return *log_; }
    // The station's name in the training log.
    QString Station() const;
    // The receiving ends of the two links, for their figures.
    const SerialReceiver& SerialReception() const { return *receiver_; }
    const HidReceiver& HidReception() const { return *hidReceiver_; }

    // Lays the three child windows out in the main window's client area.
    void LayOut();

    // CommandPanelActions
    void StartOrStop(bool value) override;
    void SwitchRecording(bool value) override;
    void ZeroPosition() override;
    void ResetData() override;
    void ShowRepetitionGraph() override;
    void TimeButtonClicked() override;
    void SwitchTimeGraph(bool value) override;
    void TimeButtonReleased(Qt::MouseButton button) override;
    void ShowBothGraphs() override;
    void ShowChronometer() override;
    void LaunchCalculator() override;

    // MainWindowActions
    void OpenRecording() override;
    void SaveRepetitionsAs() override;
    void SaveSamplesAs() override;
    void ShowSetupDialog() override;
    void ShowPortDialog() override;
    void ViewRepetitionGraph() override { ShowRepetitionGraph(); }
    void ViewTimeGraph() override;
    void ViewBothGraphs() override { ShowBothGraphs(); }
    void OpenChronometer() override { ShowChronometer(); }
    void OpenCalculator() override { LaunchCalculator(); }
    void ShowAthleteHistory() override;
    void ShowAbout() override;
    // Settings, "Training log...".
    void TrainingLogSettings();
    void LayOutChildren() override { LayOut(); }
    bool AskToClose() override;
    void ShutDown() override;

  signals:
    // The start-up has ended with the main window shown.
    void started();

  private:
    void ShowMainWindow();
    // The serial port given, stored or found by the search; then done.
    void SerialFallBack(std::function<void()> done);
    // The board found (or not): it is told to stop, asked its type and channels.
    void QuietAndIdentifyBoard();
    void FinishStartUp();
    void SetRecording(bool on);
    // The log of the settings (or of --log), started again when the settings change it.
    void StartLog();
    void ShowLogStatus(const QString& text);
    bool LogChosen() const;
    // At every stop: the set, as it stands, to the training log.
    void LogStoppedSet();
    // A file opened (or its opening given up): the displays show again as usual.
    void EndReplays();

    ProgramOptions options_;
    QLocale qlocale_;
    TextLocale locale_;

    LinkState link_;
    TestParameters test_;
    AcquisitionSession session_{link_, test_, locale_};
    DeviceStatus status_;
    SetupState setup_;
    QSettings settings_;

    std::unique_ptr<QtPrompts> ownPrompts_;
    Prompts& prompts_;
    MonotonicClock clock_;
    SystemPortEnumerator systemPorts_;
    const PortEnumerator& ports_;
    PortSettingsStore store_;
    BoardLink board_;
    Discovery discovery_;

    std::unique_ptr<Frm_main> main_;
    Frm_intestazione* header_ = nullptr;
    Frm_grafici* graphs_ = nullptr;
    Frm_cmd* panel_ = nullptr;

    // Before the insight it follows, so it goes after it.
    std::unique_ptr<LiveView> liveView_;
    std::unique_ptr<SetInsight> insight_;
    std::unique_ptr<BlockReception> reception_;
    std::unique_ptr<SerialReceiver> receiver_;
    std::unique_ptr<AcquisitionControl> control_;
    std::unique_ptr<MeasurementFilesWriter> files_;
    std::unique_ptr<Frm_progress> progress_;
    std::unique_ptr<RecordingOpener> opener_;
    std::unique_ptr<PortSettingsDialog> portDialog_;
    std::unique_ptr<SetupDialogHost> setupHost_;
    std::unique_ptr<HidReceiver> hidReceiver_;
    QPointer<Frm_crono> crono_;
    QPointer<AthleteHistoryWindow> history_;
    QPointer<frm_apertura> splash_;
    std::unique_ptr<TrainingLog> log_;
    QLabel* logStatus_ = nullptr;
    bool setPending_ = false;  // a start was pressed and its set not logged yet
    // The set the values list shows, as the log knows it; empty once the list shows another.
    std::string shownSetId_;
    QDateTime setStarted_;
    // The set-up's load and body mass while a reopened set's load is used without a body: a
    // samples file does not say whose body moved, its set file keeps the mass it was worked
    // out for.
    struct MassInForce {
        float loadKg = 0, bodyMassKg = 0;
    };
    std::optional<MassInForce> massBeforeReplay_;
};

}  // namespace tavrix
