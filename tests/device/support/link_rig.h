#pragma once

// The program's serial link and acquisition control, wired as the program wires them, with
// the user, the windows and the settings store answered in code.

#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "acquisition/acquisition_control.h"
#include "device/block_reception.h"
#include "device/comm_port.h"
#include "device/command_layer.h"
#include "device/discovery.h"
#include "device/port_settings_store.h"
#include "device/qt_serial_port_io.h"
#include "device/serial_receiver.h"
#include "engine/acquisition_session.h"
#include "support/exchange_wait.h"
#include "support/scripted_prompts.h"
#include "support/wait.h"

namespace tavrix::test {

using RecordingPrompts = ScriptedPrompts;

class ListedPorts final : public PortEnumerator {
  public:
    QStringList PortsPresent() const override { return ports; }
    QStringList ports;
};

// What the graph window and the header would show.
class RecordingViews final : public AnalysisDisplay,
                             public LiveShiftLabel,
                             public LiveTimeGraph,
                             public AcquisitionDisplays,
                             public StartButtonView,
                             public PortSearchView,
                             public CaptionView {
  public:
    void RepetitionFinished(const FinishedRepetition& repetition) override {
        rows.push_back(repetition);
    }
    void TimeGraphCleared() override { ++timeGraphClears; }
    void CursorsMoved(float, float) override {}

    void ShowShift(const QString& text) override { shift = text; }
    bool TimeGraphVisible() const override { return timeGraphVisible; }
    void ChartBlock(std::span<const ChartPoint> points) override {
        chartedPoints += static_cast<int>(points.size());
    }

    void AcquisitionDataReset() override {
        rows.clear();
        ++displayResets;
    }
    void SetStartButtonValue(bool on) override { startButton = on; }

    void SetStatusText(const QString& text) override { statusTexts << text; }
    void SetSearchButtonCaption(const QString& caption) override { searchCaption = caption; }
    void LoadPropertySettings() override { ++propertyLoads; }
    void HideDialog() override { dialogHidden = true; }
    void RefreshCaption(const QString& linkStatus) override { caption = linkStatus; }

    std::vector<FinishedRepetition> rows;
    int timeGraphClears = 0;
    QString shift;
    bool timeGraphVisible = true;
    int chartedPoints = 0;
    int displayResets = 0;
    bool startButton = false;
    QStringList statusTexts;
    QString searchCaption;
    int propertyLoads = 0;
    bool dialogHidden = false;
    QString caption;
};

class LinkRig {
  public:
    LinkRig();

    // Points the serial port at path (closed first) and opens it.
    bool OpenOn(const QString& path);

    // The user pressing the start button: its value changes, then its handler runs, then
    // what it set going with the board runs to its end.
    void PressStart() {
        views.startButton = true;
        control.StartOrStop(true);
        Settle();
    }
    void PressZero() {
        control.ZeroPosition();
        Settle();
    }
    // The probe and the type query run to their end: whether the board answered.
    bool Probe(Discovery::RememberPort remember = Discovery::RememberPort::Yes) {
        return Await<bool>([&](auto done) { discovery.ProbePort(remember, done); }).value_or(false);
    }
    bool QueryType(bool quiet = false) {
        return Await<bool>([&](auto done) { discovery.QueryDeviceType(quiet, done); })
            .value_or(false);
    }
    // Control is back at rest: acquiring, or idle.
    bool Settle() {
        return WaitUntil([this] {
            return control.State() == ControlState::Idle ||
                   control.State() == ControlState::Acquiring;
        });
    }
    // What an earlier set leaves: one recorded sample, repetition 2 in progress.
    void LeaveAnEarlierSet();
    // Blocks taken as in an acquisition streaming over serial, recording on, without a board.
    void StreamWithoutABoard() {
        session.SetRecording(true);
        session.Begin();
        session.SetSerialStream(true);
    }

    void PressStop() {
        views.startButton = false;
        control.StartOrStop(false);
        Settle();
    }

    TextLocale locale = TextLocale::C();
    LinkState link;
    TestParameters test;
    DeviceStatus status;
    MonotonicClock clock;
    RecordingPrompts prompts;
    RecordingViews views;
    AcquisitionSession session;
    const AcquisitionState& state = session.State();
    ListedPorts ports;

    QTemporaryDir settingsDir;
    QSettings settings;
    PortSettingsStore store;

    QtSerialPortIo io;
    CommPort port;
    CommandLayer commands;
    BlockReception reception;
    SerialReceiver receiver;
    Discovery discovery;
    AcquisitionControl control;
};

}  // namespace tavrix::test
