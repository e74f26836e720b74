#pragma once

// Who may talk to the board right now. The port dialog and the start-up ask before they
// search for the board, test it or change its line; acquisition control answers, so none of
// them ever runs inside a start, a stop or another search.

namespace tavrix {

enum class BoardUse {
    StartUp,     // the start-up's look for the board and its first questions
    Search,      // "Auto set"
    Test,        // "TEST DAQ Board"
    ChangeLine,  // the port dialog's OK with another port or other settings
};

class BoardUseGate {
  public:
    virtual ~BoardUseGate() = default;
    // True when the use may begin now; EndBoardUse must follow once it is over. False when it
    // may not, after the user has been told why.
    virtual bool BeginBoardUse(BoardUse use) = 0;
    virtual void EndBoardUse() = 0;
};

}  // namespace tavrix
