/*
 * Probes, searches for and identifies the board through chained exchanges of the command layer.
 * Each step queues the next one from the previous step's callback, so nothing blocks and every
 * result arrives from the event loop. A probe wakes the line with "$" after a settle time and a
 * flush, then asks "?" and accepts only the four bytes "?YES". The search tries one port at a
 * time, kept alive by a shared Search record that each probe callback carries forward, and ends in
 * EndSearch, which on success asks the board's type before finishing. TakeType writes the type
 * into LinkStatus and sets the scales; QueryDeviceInfo reads the channel information in two
 * exchanges.
 */
#include "device/discovery.h"

#include "engine/board.h"
#include "engine/bytes.h"

namespace tavrix {

namespace {
// Added to LinkStatus in front of the type number; where it is found also marks where an earlier
// type's text begins, so the status is cut there before the new type is added.
const QString kBoardTypeText = QStringLiteral(" DAQ-Board type ");
const QString kNoTypeAnswer = QStringLiteral("The board did not answer the type query");
}  // namespace

struct Discovery::Search {
    PortSearchView& view;
    CaptionView& caption;
    Answered found;
    QStringList ports;
    QStringList refusals;  // ports that could not be opened, and why
    QStringList remedies;
    QStringList sendFailures;
};

void Discovery::ProbePort(RememberPort remember, Answered found) {
    // Only a send failure is shown; a port that would not open, or a board that gave no answer,
    // passes an empty failure and stays silent.
    Probe(remember, [this, found = std::move(found)](bool answered, const QString& failure) {
        if (!answered && !failure.isEmpty())
            prompts_.Message(failure);
        if (found)
            found(answered);
    });
}

void Discovery::Probe(RememberPort remember, ProbeDone done) {
    if (!port_.OpenPort()) {
        // Even when the port will not open, done goes through After(0), so it always runs later
        // from the event loop and never inside Probe, just as it does after an exchange.
        commands_.After(0, [done] { done(false, QString()); });
        return;
    }
    port_.RaiseModemLines();
    Exchange wake;
    wake.command = QByteArrayLiteral("$");
    wake.settleMs = kLineSettleMs;
    wake.flushFirst = true;
    // The content of the wake reply is never checked; only whether the command could be sent
    // decides whether the query follows.
    wake.replyBytes = 1;  // any byte, or none
    wake.timeoutMs = kProbeReplyTimeoutMs;
    commands_.Queue(wake, [this, remember, done](const ExchangeResult& woken) {
        if (!woken.Sent()) {
            done(false, *woken.failure);
            return;
        }
        Exchange ask;
        ask.command = QByteArrayLiteral("?");
        ask.replyBytes = 4;
        ask.timeoutMs = kProbeReplyTimeoutMs;
        commands_.Queue(ask, [this, remember, done](const ExchangeResult& asked) {
            if (!asked.Sent()) {
                done(false, *asked.failure);
                return;
            }
            // Anything else, including the {0} of a timed-out wait, means there is no board here;
            // the empty failure keeps this silent.
            if (BytesToString(asked.reply) != "?YES") {
                done(false, QString());
                return;
            }
            status_.LinkStatus = QStringLiteral(" connected on ") + port_.PortName();
            // This may be another board than the one whose type was asked before.
            status_.BoardType.reset();
            if (remember == RememberPort::Yes)
                store_.StoreCommPort(port_.PortName());
            done(true, QString());
        });
    });
}

QStringList Discovery::PortsToSearch() const {
    // The first kMaxPortsSearched ports present, then the stored port only when it is not among
    // them, so no port is probed twice; for example, with 35 ports present and the stored one in
    // 33rd place, the search tries 30 ports plus the stored one.
    QStringList names = ports_.PortsPresent().mid(0, kMaxPortsSearched);
    const QString stored = store_.StoredCommPort();
    if (!stored.isEmpty() && !names.contains(stored))
        names << stored;
    return names;
}

void Discovery::SearchPorts(PortSearchView& view, CaptionView& caption, Answered found) {
    auto search = std::make_shared<Search>(
        Search{view, caption, std::move(found), PortsToSearch(), {}, {}, {}});
    SearchFrom(search, 0);
}

void Discovery::SearchFrom(std::shared_ptr<Search> search, qsizetype index) {
    // Ports that cannot be named or opened are skipped inside this loop. The first port that opens
    // leaves the loop, and the search resumes from index + 1 in its probe's callback, so only one
    // probe is ever queued at a time.
    for (; index < search->ports.size(); ++index) {
        const QString& name = search->ports[index];
        search->view.SetStatusText(QStringLiteral("Connection on ") + name);
        // The previous port may still be open after its unanswered probe.
        port_.Close();
        if (!port_.SetPortName(name))
            continue;
        if (!port_.OpenPort()) {
            search->refusals << port_.LastOpenReason();
            if (!port_.LastOpenRemedy().isEmpty())
                search->remedies << port_.LastOpenRemedy();
            continue;
        }
        Probe(RememberPort::Yes, [this, search, index](bool answered, const QString& failure) {
            if (answered) {
                EndSearch(search, true);
                return;
            }
            if (!failure.isEmpty())
                search->sendFailures << failure;
            SearchFrom(search, index + 1);
        });
        return;
    }
    // Reached when the list runs out, and at once when it is empty.
    EndSearch(search, false);
}

void Discovery::EndSearch(const std::shared_ptr<Search>& search, bool found) {
    PortSearchView& view = search->view;
    // Shared by both outcomes: it runs at once when no board was found, and after the type query
    // when one was. Send failures are shown only when no board was found, and each distinct text
    // only once.
    const auto finish = [this, search, found] {
        search->view.SetSearchButtonCaption(QStringLiteral("Auto Set"));
        search->caption.RefreshCaption(status_.LinkStatus);
        search->sendFailures.removeDuplicates();
        if (!found && !search->sendFailures.isEmpty())
            prompts_.Message(search->sendFailures.join(QLatin1Char('\n')));
        if (search->found)
            search->found(found);
    };
    if (!found) {
        search->remedies.removeDuplicates();
        // The status shows "DAQ Board not found", then each refusal, then each distinct remedy,
        // one per line.
        const QStringList lines = QStringList{QStringLiteral("DAQ Board not found")} +
                                  search->refusals + search->remedies;
        view.SetStatusText(lines.join(QLatin1Char('\n')));
        finish();
        return;
    }
    prompts_.Beep();
    view.LoadPropertySettings();
    view.SetStatusText(QStringLiteral("DAQ Board connected on ") + port_.PortName());
    // The query is not quiet, so a missing type answer is shown before the dialog hides.
    QueryDeviceType(false, [search, finish](bool) {
        search->view.HideDialog();
        finish();
    });
}

void Discovery::QueryDeviceType(bool quiet, Answered answered) {
    Exchange query;
    query.command = QByteArrayLiteral("$D");
    query.flushFirst = true;
    // A serial link waits for three reply bytes, and the HID link waits for an input report
    // instead. With neither link nothing is awaited.
    if (link_.SerialLink())
        query.replyBytes = 3;
    else if (link_.HidLink())
        query.hidAnswerMs = kHidTypeAnswerMs;
    commands_.Queue(query,
                    [this, quiet, answered = std::move(answered)](const ExchangeResult& result) {
                        const bool told = TakeType(result, quiet);
                        if (answered)
                            answered(told);
                    });
}

bool Discovery::TakeType(const ExchangeResult& result, bool quiet) {
    int type = 0;
    const HidDevice* hid = commands_.Hid();
    if (link_.SerialLink()) {
        if (!result.Sent() || !result.Replied(3)) {
            if (!quiet)
                prompts_.Message(result.failure ? *result.failure : kNoTypeAnswer);
            return false;
        }
        // The third reply byte holds the type.
        type = result.reply[2];
    } else if (link_.HidLink()) {
        // The answer is the next input report; without one the buffer holds an older report
        // (or nothing), whose byte would pass for a type.
        if (!result.Sent() || hid == nullptr || !result.hidAnswered) {
            if (!quiet)
                prompts_.Message(result.failure ? *result.failure : kNoTypeAnswer);
            return false;
        }
        // The buffer holds the report ID at index 0, and index 2 is read as the type.
        type = hid->HidInBuffer()[2];
    }

    // One type at a time: a repeated query replaces the text of the previous one.
    const qsizetype at = status_.LinkStatus.indexOf(kBoardTypeText);
    if (at >= 0)
        status_.LinkStatus.truncate(at);
    status_.LinkStatus += kBoardTypeText + QString::number(type);

    const BoardScales scales = ScalesForBoardType(type);
    UseBoardScales(link_, scales);
    // With neither link, the checks above are skipped: type 0 still sets the text and the scales,
    // but BoardType stays unset and false is returned.
    if (link_.SerialLink() || link_.HidLink())
        status_.BoardType = type;
    // An unrecognised type still has its scales applied; the message only tells of it.
    if (!scales.recognised)
        prompts_.Message(QString::fromLatin1(kUnknownBoardMessage.data(),
                                             static_cast<qsizetype>(kUnknownBoardMessage.size())));
    return link_.SerialLink() || link_.HidLink();
}

void Discovery::QueryDeviceInfo(std::function<void()> done) {
    Exchange ask;
    ask.command = QByteArrayLiteral("$i");
    ask.route = Exchange::Route::SerialOnly;
    ask.flushFirst = true;
    ask.replyBytes = 3;
    commands_.Queue(ask, [this, done = std::move(done)](const ExchangeResult& head) {
        // The third byte of the first part must be 2 for the rest to be read. Otherwise the port
        // is flushed, so stray bytes cannot mix into later replies, and done runs with the status
        // unchanged.
        if (!head.Sent() || !head.Replied(3) || head.reply[2] != 2) {
            commands_.FlushInput();
            if (done)
                done();
            return;
        }
        // An empty command sends nothing, so this exchange only waits for three more bytes.
        Exchange rest;  // nothing more to send: the rest of the answer
        rest.route = Exchange::Route::SerialOnly;
        rest.replyBytes = 3;
        commands_.Queue(rest, [this, done](const ExchangeResult& info) {
            if (info.Replied(3)) {
                // The mask comes from the first byte, paired with 0; the sampling time comes from
                // the second and third bytes.
                status_.DeviceChannelMask = BytesToWord(info.reply[0], 0);
                status_.DeviceSamplingTime = BytesToWord(info.reply[1], info.reply[2]);
                status_.DeviceSampleCount = status_.DeviceSamplingTime;
                std::int16_t channels = 0;
                for (std::int16_t n = 0; n <= 15; ++n)
                    channels += BitValue(status_.DeviceChannelMask, n);
                status_.DeviceChannelCount = channels;
            }
            // The flush runs whether or not the rest came.
            commands_.FlushInput();
            if (done)
                done();
        });
    });
}

}  // namespace tavrix
