/*
 * Keeps the board's HID connection in step with the plug watch. A board appearing makes HID the
 * active link and sets the status; after each look that changes the list, the connection is opened
 * or closed to match. An open connection gets a reader thread whose reports arrive queued on this
 * thread; each is copied into the input buffer behind a zero report ID, counted and handed to the
 * receiver. Commands leave through the output buffer in the same layout. Each reader gets a
 * generation number, so a failure from a replaced reader is dropped; a live failure closes the
 * connection, looks again and tries one quiet reopen before the board is declared lost.
 */
#include "device/hid_transport.h"

#include <algorithm>

namespace tavrix {

// A failure without a path names the device only in general terms.
QString HidPermissionMessage(const QString& devicePath) {
    return QStringLiteral(
               "The DAQ Board is plugged in via USB, but this user may not open it (%1: "
               "permission denied).\n\n"
               "Install the udev rule shipped with Tavrix, "
               "packaging/60-tavrix-daq-board.rules:\n"
               "    sudo cp 60-tavrix-daq-board.rules /etc/udev/rules.d/\n"
               "    sudo udevadm control --reload\n"
               "    sudo udevadm trigger\n"
               "then unplug the board and plug it in again.")
        .arg(devicePath.isEmpty() ? QStringLiteral("the hidraw device") : devicePath);
}

HidTransport::HidTransport(HidBackend& backend, LinkState& link, DeviceStatus& status,
                           HidReceiver& receiver, CaptionView& caption, Prompts& prompts,
                           QObject* parent)
    : QObject(parent),
      backend_(backend),
      link_(link),
      status_(status),
      receiver_(receiver),
      caption_(caption),
      prompts_(prompts),
      watch_(backend) {
    watch_.setParent(this);
    // In each look, Plugged and Unplugged come before Changed, so the link and status are set
    // before OnChanged opens or closes the connection.
    connect(&watch_, &HidPlugWatch::Plugged, this, &HidTransport::OnPlugged);
    connect(&watch_, &HidPlugWatch::Unplugged, this, &HidTransport::OnUnplugged);
    connect(&watch_, &HidPlugWatch::Changed, this, &HidTransport::OnChanged);
}

HidTransport::~HidTransport() {
    CloseBoard();
}

bool HidTransport::ConnectToHID() {
    watch_.Start();
    // Always true: a board is only noticed later, by the watch's first look.
    return true;
}

bool HidTransport::DisconnectFromHID() {
    watch_.Stop();
    CloseBoard();
    return true;
}

void HidTransport::OnPlugged(const HidDeviceInfo& device) {
    if (!device.IsBoard())
        return;
    link_.Kind = LinkKind::Hid;
    problem_.clear();
    status_.BoardType.reset();  // maybe another board than before
    status_.LinkStatus = QStringLiteral(" Plugged via HID");
    caption_.RefreshCaption(status_.LinkStatus);
}

void HidTransport::OnUnplugged(const HidDeviceInfo& device) {
    if (!device.IsBoard())
        return;
    // A serial link stays as it is; otherwise no link is active until the board is back.
    if (link_.HidLink())
        link_.Kind = LinkKind::None;
    problem_ = QStringLiteral("it was unplugged");
    status_.BoardType.reset();
    status_.LinkStatus = QStringLiteral(" Unplugged");
    caption_.RefreshCaption(status_.LinkStatus);
    emit BoardLost(device.path, QStringLiteral("unplugged"));
}

void HidTransport::OnChanged() {
    const auto& devices = watch_.Devices();
    const bool listed =
        std::any_of(devices.begin(), devices.end(), [](const auto& d) { return d.IsBoard(); });
    // Opens only when a board is listed and nothing is open yet; closes only when no board is
    // listed and a connection is open.
    if (listed && !connection_)
        OpenBoard();
    else if (!listed && connection_)
        CloseBoard();
}

QString HidTransport::OpenBoard(bool quiet) {
    // Stops a second open from a look of the watch that the message box below dispatches.
    if (opening_)
        return QStringLiteral("it is being opened");
    opening_ = true;
    HidOpenFailure failure;
    QString why;
    connection_ = backend_.Open(kBoardVendorId, kBoardProductId, &failure);
    if (connection_) {
        reader_ = std::make_unique<HidReader>(*connection_);
        const int generation = ++readerGeneration_;
        connect(reader_.get(), &HidReader::ReportRead, this, &HidTransport::OnRead,
                Qt::QueuedConnection);
        // A failure noticed by a reader that has been replaced since concerns nothing open.
        connect(
            reader_.get(), &HidReader::Failed, this,
            [this, generation] {
                if (generation == readerGeneration_)
                    OnReaderFailed();
            },
            Qt::QueuedConnection);
        // Both signals are connected before the thread starts, as the reader requires.
        reader_->Start();
        problem_.clear();
    } else if (failure.kind == HidOpenError::PermissionDenied) {
        why = HidPermissionMessage(failure.path);
        if (!quiet)
            prompts_.Message(why, MessageIcon::Exclamation);
    } else if (failure.kind == HidOpenError::Other) {
        why = QStringLiteral("The DAQ Board on USB could not be opened (%1): %2")
                  .arg(failure.path, failure.reason);
        if (!quiet)
            prompts_.Message(why, MessageIcon::Exclamation);
    } else {
        // NotFound: it went between the look and the open; the next look reports it gone.
        why = QStringLiteral("The DAQ Board on USB was not found");
    }
    opening_ = false;
    return why;
}

void HidTransport::CloseBoard() {
    // The generation is raised before the reader goes, so a Failed it has already queued is
    // dropped. The reader is destroyed, and its thread joined, before the connection it reads
    // from.
    ++readerGeneration_;
    reader_.reset();
    connection_.reset();
}

void HidTransport::OnReaderFailed() {
    CloseBoard();
    // Unplugged: the look reports it now, not up to half a second later.
    watch_.Look();
    const auto& devices = watch_.Devices();
    const auto board =
        std::find_if(devices.begin(), devices.end(), [](const auto& d) { return d.IsBoard(); });
    // Nothing more is done when the look's OnChanged has already reopened the connection, or when
    // the board is no longer listed and OnUnplugged has reported it.
    if (connection_ || board == devices.end())
        return;
    const QString path = board->path;
    // Still listed: the board broke off; a new connection may well work.
    const QString why = OpenBoard(true);
    if (why.isEmpty())
        return;
    if (link_.HidLink())
        link_.Kind = LinkKind::None;
    problem_ = QStringLiteral("it stopped answering and could not be opened again. ") + why;
    status_.BoardType.reset();
    status_.LinkStatus = QStringLiteral(" Unplugged");
    caption_.RefreshCaption(status_.LinkStatus);
    emit BoardLost(path, QStringLiteral("read error; opening it again failed"));
}

void HidTransport::OnRead(const QByteArray& data) {
    in_.fill(0);
    in_[0] = 0;  // report ID
    // Data longer than the buffer minus its report-ID byte is cut short; the bytes after the data
    // stay zero from the fill.
    const auto count =
        std::min<std::size_t>(static_cast<std::size_t>(data.size()), kHidBufferBytes - 1);
    std::copy_n(reinterpret_cast<const std::uint8_t*>(data.constData()), count, in_.begin() + 1);
    ++reportsRead_;
    receiver_.TakeReport(in_);
}

bool HidTransport::WriteCommand(const std::string& command) {
    // A command that does not fit behind the report ID is refused whole, and nothing is written.
    if (command.size() > kHidOutBufferBytes - 1)
        return false;
    out_[0] = 0;
    // Bytes after the command keep what an earlier command left there.
    std::copy(command.begin(), command.end(), out_.begin() + 1);
    return WriteSomeData();
}

bool HidTransport::WriteSomeData() {
    // A write of 0 bytes counts as a failure, the same as -1 or no open connection.
    return connection_ != nullptr && connection_->Write(out_) > 0;
}

}  // namespace tavrix
