#pragma once

// Finding and identifying the board: the probe of the chosen port, the automatic search over
// the ports present, the type query that fixes the scales and the channel query. Each runs as
// exchanges of the command layer and tells its end through the callback it is given.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "device/comm_port.h"
#include "device/command_layer.h"
#include "device/device_status.h"
#include "device/port_enumerator.h"
#include "device/port_settings_store.h"
#include "engine/model.h"
#include "interfaces/link_views.h"
#include "interfaces/prompts.h"

namespace tavrix {

class Discovery {
  public:
    static constexpr int kMaxPortsSearched = 30;
    // A port without a board is given up sooner than a board that answers late.
    static constexpr int kProbeReplyTimeoutMs = 500;
    // What a line just opened is given to settle before the probe talks to it.
    static constexpr int kLineSettleMs = 500;
    // What the USB board is given to answer the type query with an input report.
    static constexpr int kHidTypeAnswerMs = 100;

    Discovery(CommPort& port, CommandLayer& commands, LinkState& link, DeviceStatus& status,
              PortSettingsStore& store, const PortEnumerator& ports, Prompts& prompts)
        : port_(port),
          commands_(commands),
          link_(link),
          status_(status),
          store_(store),
          ports_(ports),
          prompts_(prompts) {}

    // Whether a port where the board answered becomes the port of the next start.
    enum class RememberPort { Yes, No };
    using Answered = std::function<void(bool)>;

    // found(true) when the board answers "?YES" on the port set in the serial port; a
    // command that could not be sent is shown.
    void ProbePort(RememberPort remember, Answered found);
    // Probes the ports present (at most 30), then the stored one, stopping at the first
    // board that answers. When none does, the status says why each port that could not be
    // opened was refused, and a command that could not be sent is reported once for the
    // whole search, not for every port.
    void SearchPorts(PortSearchView& view, CaptionView& caption, Answered found = {});
    // The ports the search tries, in order.
    QStringList PortsToSearch() const;

    // Asks the board its type and sets the scales; the type replaces any earlier one in
    // LinkStatus. answered(true) when the board answered. A missing answer is reported unless
    // quiet, and leaves the scales and BoardType as they were.
    void QueryDeviceType(bool quiet, Answered answered = {});
    void TestBoard(Answered answered = {}) { QueryDeviceType(false, std::move(answered)); }
    // Asks the board which channels it has; silent on any shortfall.
    void QueryDeviceInfo(std::function<void()> done = {});
    // Another port, or the same one back after a loss, may hold another board: its type is
    // asked again before it is measured.
    void ForgetBoardType() { status_.BoardType.reset(); }

  private:
    // ProbePort without the message: a command that could not be sent is told in failure.
    using ProbeDone = std::function<void(bool found, const QString& failure)>;
    void Probe(RememberPort remember, ProbeDone done);
    // The search's next port from index on.
    struct Search;
    void SearchFrom(std::shared_ptr<Search> search, qsizetype index);
    void EndSearch(const std::shared_ptr<Search>& search, bool found);
    // What the type query's answer sets; false when there was none.
    bool TakeType(const ExchangeResult& result, bool quiet);

    CommPort& port_;
    CommandLayer& commands_;
    LinkState& link_;
    DeviceStatus& status_;
    PortSettingsStore& store_;
    const PortEnumerator& ports_;
    Prompts& prompts_;
};

}  // namespace tavrix
