// tavrix-board-sim: the data-acquisition board on a pseudo-terminal, for the program's
// serial link, its tests and its demos.

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>

#include <QCoreApplication>
#include <QStringList>

#include "board_options.h"
#include "pseudo_terminal.h"
#include "serve_loop.h"
#include "simulation/captures.h"
#include "simulation/motion_profile.h"
#include "simulation/simulated_board.h"

namespace {

// Written by the signal handler and read by the serve loop; sig_atomic_t is the type a handler may
// write to.
volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) {
    stopRequested = 1;
}

void InstallStopHandlers() {
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: the wait for the terminal returns at once
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    // Only for the program's name in the help text; there is no Qt event loop.
    const QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();

    BoardOptions options;
    std::string message;
    // Help covers --version too, so both print message to stdout and exit 0.
    switch (ParseBoardOptions(arguments, options, message)) {
        case ParseOutcome::Help:
            std::cout << message;
            return 0;
        case ParseOutcome::Error:
            std::cerr << "tavrix-board-sim: " << message << " (see --help)\n";
            return 2;
        case ParseOutcome::Run:
            break;
    }

    // FromCsvFile gives an empty optional on failure, with the reason in message.
    std::optional<tavrix::sim::MotionProfile> profile;
    if (options.profileFile.empty()) {
        profile = tavrix::sim::MotionProfile::Squats(options.squats);
    } else {
        profile = tavrix::sim::MotionProfile::FromCsvFile(options.profileFile, &message);
        if (!profile) {
            std::cerr << "tavrix-board-sim: --profile: " << message << "\n";
            return 2;
        }
    }

    // Capture mode writes the whole stream to the file and exits, with no terminal and no signal
    // handlers.
    if (!options.captureFile.empty()) {
        const auto bytes =
            options.hidCapture
                ? tavrix::sim::HidCapture(*profile, options.board.boardType, options.board.idle)
                : tavrix::sim::SerialCapture(*profile, options.board.boardType, options.board.idle);
        std::ofstream out(options.captureFile, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // flush reports a failed open as well as a failed write, through the stream's state.
        if (!out.flush()) {
            std::cerr << "tavrix-board-sim: cannot write " << options.captureFile << "\n";
            return 1;
        }
        return 0;
    }

    InstallStopHandlers();
    // With SIGPIPE ignored, writing after the reader has gone gives an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    auto terminal = PseudoTerminal::Open(message);
    if (!terminal) {
        std::cerr << "tavrix-board-sim: " << message << "\n";
        return 1;
    }
    TerminalLink link;
    // TerminalLink removes the link when main returns, including the early returns below.
    if (!options.link.empty() && !link.Place(options.link, terminal->slavePath(), message)) {
        std::cerr << "tavrix-board-sim: " << message << "\n";
        return 2;
    }
    // endl flushes, so a script waiting for the terminal's path reads it before serving starts.
    std::cout << terminal->slavePath() << std::endl;

    tavrix::sim::SimulatedBoard board(std::move(*profile), options.board);
    return Serve(*terminal, board, options.dropAfter, stopRequested);
}
