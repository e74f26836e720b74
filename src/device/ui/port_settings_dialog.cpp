/*
 * A non-modal dialog that edits the serial port's name, line settings and handshaking, and starts
 * the board search and the board test. Each showing refills the controls from the port through
 * LoadPropertySettings. OK builds a settings text from the lists, applies the name, settings and
 * handshaking to the port, and stores them only if every step succeeds. Any change to the line,
 * and each search or test, first passes BeginUse and ends with EndUse. The search and test buttons
 * stay disabled until the discovery callback runs.
 */
#include "device/ui/port_settings_dialog.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QVBoxLayout>

namespace tavrix {

namespace {

const QStringList kSpeeds = {"110",   "300",    "600",    "1200",  "2400",  "4800",
                             "9600",  "14400",  "19200",  "28800", "38400", "56000",
                             "57600", "115200", "128000", "256000"};
// "4" is listed here, but ParseSerialSettings accepts only 5 to 8.
const QStringList kDataBits = {"4", "5", "6", "7", "8"};
// The order matches the letters "eonms" that ShowPortSettings uses to pick an index.
const QStringList kParities = {"Even", "Odd", "None", "Mark", "Space"};
const QStringList kStopBits = {"1", "1.5", "2"};
// The index of each entry is the button id and the Handshaking value, 0 to 3.
const QStringList kFlows = {"None", "Xon/Xoff", "RTS", "Xon/RTS"};

// Selects the entry with exactly this text; a text not in the list changes nothing.
void SelectText(QComboBox* list, const QString& text) {
    // MatchFixedString alone ignores case, so MatchCaseSensitive is added to make the match exact.
    const int index = list->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index >= 0)
        list->setCurrentIndex(index);
}

QComboBox* NewList(QWidget* parent, const char* name) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    return list;
}

}  // namespace

PortSettingsDialog::PortSettingsDialog(CommPort& port, PortSettingsStore& store,
                                       const PortEnumerator& ports, Discovery& discovery,
                                       CaptionView& caption, Prompts& prompts,
                                       const AcquisitionState& state, QWidget* parent)
    : QDialog(parent),
      port_(port),
      store_(store),
      ports_(ports),
      discovery_(discovery),
      caption_(caption),
      prompts_(prompts),
      state_(state) {
    setObjectName(QStringLiteral("frm_seriale"));
    setWindowTitle(QStringLiteral("Properties communications port"));
    setModal(false);
    // Closing it never ends the program, even while it is the only window shown.
    setAttribute(Qt::WA_QuitOnClose, false);
    // The controls must exist before the settings are loaded into them. The window must be laid
    // out before it can be centred.
    BuildControls();
    CentreOnScreen();
    // The stored settings go into the port first, so LoadPropertySettings shows them.
    store_.LoadPortSettings(port_);
    LoadPropertySettings();
}

void PortSettingsDialog::BuildControls() {
    fraConnection_ = new QGroupBox(QStringLiteral("Connection settings"), this);
    fraConnection_->setObjectName(QStringLiteral("fraConnection"));
    cboPort_ = NewList(fraConnection_, "cboPort");
    cboPort_->setEditable(true);  // a port not listed (a link, a pseudo-terminal) is typed
    cboPort_->setInsertPolicy(QComboBox::NoInsert);
    cboPort_->setMinimumContentsLength(16);
    cboDataBits_ = NewList(fraConnection_, "cboDataBits");
    cboParity_ = NewList(fraConnection_, "cboParity");
    cboStopBits_ = NewList(fraConnection_, "cboStopBits");
    auto* connection = new QFormLayout(fraConnection_);
    connection->addRow(QStringLiteral("Port:"), cboPort_);
    connection->addRow(QStringLiteral("Data bits:"), cboDataBits_);
    connection->addRow(QStringLiteral("Parity:"), cboParity_);
    connection->addRow(QStringLiteral("Stop bit:"), cboStopBits_);

    Frame1_ = new QGroupBox(QStringLiteral("Maximum speed"), this);
    Frame1_->setObjectName(QStringLiteral("Frame1"));
    cboSpeed_ = NewList(Frame1_, "cboSpeed");
    (new QVBoxLayout(Frame1_))->addWidget(cboSpeed_);

    Frame5_ = new QGroupBox(QStringLiteral("Stream control"), this);
    Frame5_->setObjectName(QStringLiteral("Frame5"));
    optFlowGroup_ = new QButtonGroup(this);
    auto* flow = new QVBoxLayout(Frame5_);
    // The loop count comes from optFlow_ (4), and kFlows gives each button its text.
    for (int i = 0; i < static_cast<int>(optFlow_.size()); ++i) {
        auto* option = new QRadioButton(kFlows[i], Frame5_);
        option->setObjectName(QStringLiteral("optFlow_%1").arg(i));
        optFlowGroup_->addButton(option, i);
        flow->addWidget(option);
        optFlow_[static_cast<std::size_t>(i)] = option;
    }
    connect(optFlowGroup_, &QButtonGroup::idClicked, this, &PortSettingsDialog::SelectHandshaking);

    auto button = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // No button becomes the default on focus, so Enter always triggers OK.
        b->setAutoDefault(false);
        return b;
    };
    cmdOK_ = button(QStringLiteral("OK"), "cmdOK");
    cmdOK_->setDefault(true);
    cmdCancel_ = button(QStringLiteral("Cancel"), "cmdCancel");
    Cmd_Auto_ = button(QStringLiteral("Auto set"), "Cmd_Auto");
    Cmd_test_ = button(QStringLiteral("TEST DAQ Board"), "Cmd_test");
    connect(cmdOK_, &QPushButton::clicked, this, &PortSettingsDialog::ApplyPortSettings);
    connect(cmdCancel_, &QPushButton::clicked, this, &PortSettingsDialog::CancelPortSettings);
    connect(Cmd_Auto_, &QPushButton::clicked, this, &PortSettingsDialog::SearchPorts);
    connect(Cmd_test_, &QPushButton::clicked, this, &PortSettingsDialog::TestBoard);

    Lbl_info_ = new QLabel(this);
    Lbl_info_->setObjectName(QStringLiteral("Lbl_info"));
    Lbl_info_->setFrameShape(QFrame::Panel);
    Lbl_info_->setFrameShadow(QFrame::Sunken);
    Lbl_info_->setWordWrap(true);  // a search that failed says why on several lines

    auto* grid = new QGridLayout(this);
    grid->addWidget(fraConnection_, 0, 0, 2, 1);
    grid->addWidget(Frame1_, 0, 1);
    grid->addWidget(Frame5_, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Cmd_Auto_);
    buttons->addWidget(Cmd_test_);
    buttons->addStretch();
    buttons->addWidget(cmdOK_);
    buttons->addWidget(cmdCancel_);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->addWidget(Lbl_info_, 3, 0, 1, 2);
}

void PortSettingsDialog::CentreOnScreen() {
    // adjustSize gives the window its laid-out size before the centre is worked out. For a
    // 1920x1080 screen at 0,0 and a 600x400 dialog, it moves to (660,340).
    adjustSize();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect area = screen->geometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

void PortSettingsDialog::FillFixedLists() {
    // LoadPropertySettings runs on every showing; without this flag each showing would append the
    // lists again.
    if (listsFilled_)
        return;
    cboSpeed_->addItems(kSpeeds);
    cboDataBits_->addItems(kDataBits);
    cboParity_->addItems(kParities);
    cboStopBits_->addItems(kStopBits);
    listsFilled_ = true;
}

void PortSettingsDialog::RefreshPortList() {
    // Read before clear(), which empties the edit text.
    const QString typed = cboPort_->currentText().trimmed();
    QStringList names = ports_.PortsPresent();
    // The port's own name is listed even when the enumerator no longer reports it, for example an
    // unplugged or typed port.
    if (!port_.PortName().isEmpty() && !names.contains(port_.PortName()))
        names << port_.PortName();
    cboPort_->clear();
    cboPort_->addItems(names);
    // What was chosen or typed stays in the box, listed or not.
    cboPort_->setCurrentIndex(cboPort_->findText(typed));
    if (cboPort_->currentIndex() < 0)
        cboPort_->setEditText(typed);
}

void PortSettingsDialog::LoadPropertySettings() {
    FillFixedLists();
    RefreshPortList();
    ShowPortSettings(port_.Settings());
    // This overrides the typed text RefreshPortList kept, so each showing starts from the port's
    // real name. An empty name gives index -1, no selection.
    cboPort_->setCurrentIndex(port_.PortName().isEmpty() ? -1
                                                         : cboPort_->findText(port_.PortName()));
    const int flow = static_cast<int>(port_.GetHandshaking());
    // The value must be 0 to 3; at() throws for anything else.
    optFlow_.at(static_cast<std::size_t>(flow))->setChecked(true);
    // setChecked does not emit idClicked, so handshaking_ has to be set here by hand.
    SelectHandshaking(flow);
}

void PortSettingsDialog::ShowPortSettings(const QString& s) {
    // Read by position from the end, as the port writes the text: the stop bits take two
    // places more when they have a point.
    const qsizetype length = s.size();
    // Example "9600,n,8,1": length 10, d 0, speed is left(4) "9600", parity is s[5] 'n', data bits
    // s[7] '8', stop right(1) "1". With "9600,n,8,1.5": length 12, d 2, and the same positions
    // come out, with stop right(3) "1.5".
    const qsizetype d = s.contains(QLatin1Char('.')) ? 2 : 0;
    // A text too short to hold a speed digit changes nothing.
    if (length - 6 - d < 1)
        return;
    SelectText(cboSpeed_, s.left(length - 6 - d));
    const QChar parity = s.at(length - 4 - d - 1);
    const int parityIndex = QStringLiteral("eonms").indexOf(parity, 0, Qt::CaseSensitive);
    if (parityIndex >= 0)
        cboParity_->setCurrentIndex(parityIndex);
    SelectText(cboDataBits_, QString(s.at(length - 2 - d - 1)));
    SelectText(cboStopBits_, s.right(d + 1));
}

void PortSettingsDialog::SetStatusText(const QString& text) {
    Lbl_info_->setText(text);
}

void PortSettingsDialog::SetSearchButtonCaption(const QString& caption) {
    Cmd_Auto_->setText(caption);
}

bool PortSettingsDialog::BeginUse(BoardUse use, const QString& what) {
    // With a gate, it alone decides. Without one, only a running acquisition refuses. EndUse then
    // has nothing to end.
    if (gate_ != nullptr)
        return gate_->BeginBoardUse(use);
    if (!state_.Acquiring)
        return true;
    prompts_.Message(QStringLiteral("Stop the acquisition before %1.").arg(what),
                     MessageIcon::Exclamation);
    return false;
}

void PortSettingsDialog::EndUse() {
    if (gate_ != nullptr)
        gate_->EndBoardUse();
}

void PortSettingsDialog::ApplyPortSettings() {
    const QString oldPort = port_.PortName();
    const QString newPort = cboPort_->currentText().trimmed();
    QString failure;
    if (newPort.isEmpty()) {
        prompts_.Message(QStringLiteral("No port chosen"), MessageIcon::Exclamation);
        return;
    }
    // Parity contributes only its first letter, upper case ("None" gives "N"). The parser lowers
    // it, so "9600,N,8,1.5" is compared as "9600,n,8,1.5".
    const QString settings = cboSpeed_->currentText().trimmed() + QLatin1Char(',') +
                             cboParity_->currentText().left(1) + QLatin1Char(',') +
                             cboDataBits_->currentText().trimmed() + QLatin1Char(',') +
                             cboStopBits_->currentText().trimmed();
    const auto parsed = ParseSerialSettings(settings);
    // A text that fails to parse counts as a change, so the gate is asked and SetSettings reports
    // the failure.
    const bool lineChanges = newPort != oldPort || !parsed ||
                             SerialSettingsText(*parsed) != port_.Settings() ||
                             static_cast<Handshaking>(handshaking_) != port_.GetHandshaking();
    if (lineChanges &&
        !BeginUse(BoardUse::ChangeLine, QStringLiteral("changing the port or its settings")))
        return;
    // The line is changed here and now, nothing waits: the use ends with this call.
    const auto ended = qScopeGuard([this, lineChanges] {
        if (lineChanges)
            EndUse();
    });
    if (newPort != oldPort) {
        // The port is closed before renaming and reopened only if it was open.
        const bool reopen = port_.IsOpen();
        if (reopen)
            port_.Close();
        bool ok = port_.SetPortName(newPort, &failure);
        if (ok && reopen) {
            ok = port_.OpenPort();
            if (!ok)
                failure = port_.LastOpenFailure();
        }
        if (!ok) {
            prompts_.Message(failure, MessageIcon::Exclamation);
            // Closed now; a probe, a search or another OK opens it again.
            port_.SetPortName(oldPort);
            return;
        }
        // A new port may have a different board, so the type found earlier is dropped.
        discovery_.ForgetBoardType();
    }

    // Kept so a handshaking failure can restore the line to the settings it ran at.
    const QString settingsBefore = port_.Settings();
    if (!port_.SetSettings(settings, &failure)) {
        prompts_.Message(failure, MessageIcon::Exclamation);
        return;
    }
    if (!port_.SetHandshaking(static_cast<Handshaking>(handshaking_), &failure)) {
        // All or nothing: the line goes back to the settings it ran at.
        port_.SetSettings(settingsBefore);
        prompts_.Message(failure, MessageIcon::Exclamation);
        return;
    }
    // Stored only after the name, settings and handshaking have all been applied, and read back
    // from the port.
    store_.StoreProperties(port_.Settings(), port_.PortName(), port_.GetHandshaking());
    hide();
}

void PortSettingsDialog::SetBoardButtonsEnabled(bool enabled) {
    Cmd_Auto_->setEnabled(enabled);
    Cmd_test_->setEnabled(enabled);
}

void PortSettingsDialog::SearchPorts() {
    if (!BeginUse(BoardUse::Search, QStringLiteral("searching for the board")))
        return;
    // EndUse runs from the search's completion callback, not on return, because the search
    // finishes later.
    RunSearch([this] { EndUse(); });
}

void PortSettingsDialog::RunSearch(std::function<void()> done) {
    // Re-enabled in the callback, so a second click cannot start another wait while one runs.
    SetBoardButtonsEnabled(false);
    // The dialog itself is the PortSearchView the search reports to.
    discovery_.SearchPorts(*this, caption_, [this, done = std::move(done)](bool) {
        SetBoardButtonsEnabled(true);
        if (done)
            done();
    });
}

void PortSettingsDialog::TestBoard() {
    if (!BeginUse(BoardUse::Test, QStringLiteral("testing the board")))
        return;
    SetBoardButtonsEnabled(false);
    discovery_.TestBoard([this](bool) {
        SetBoardButtonsEnabled(true);
        EndUse();
    });
}

void PortSettingsDialog::showEvent(QShowEvent* event) {
    // The port in use and the settings it runs at, whatever was chosen and not applied before;
    // a port plugged in since the last showing is listed.
    LoadPropertySettings();
    QDialog::showEvent(event);
}

void PortSettingsDialog::closeEvent(QCloseEvent* event) {
    // Only hidden; the dialog and the port it shows stay alive for the next showing.
    hide();
    event->accept();
}

}  // namespace tavrix
