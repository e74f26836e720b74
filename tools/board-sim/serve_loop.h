#pragma once

// Connects the simulated board to the pseudo-terminal until told to stop or until the
// board is to disappear.

#include <csignal>
#include <optional>

#include "pseudo_terminal.h"
#include "simulation/simulated_board.h"

// dropAfter: seconds from the call. Returns 0, or 1 after an unexpected I/O failure.
int Serve(const PseudoTerminal& terminal, tavrix::sim::SimulatedBoard& board,
          std::optional<double> dropAfter, const volatile std::sig_atomic_t& stop);
