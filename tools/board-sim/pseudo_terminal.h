#pragma once

// The board's end of a pseudo-terminal: the master side, in raw mode and non-blocking; the
// reader opens the slave path like any serial port.

#include <optional>
#include <string>

class PseudoTerminal {
  public:
    static std::optional<PseudoTerminal> Open(std::string& error);

    PseudoTerminal(PseudoTerminal&& other) noexcept;
    PseudoTerminal& operator=(PseudoTerminal&&) = delete;
    ~PseudoTerminal();

    int master() const { return master_; }
    const std::string& slavePath() const { return slavePath_; }

    // True while some process has the slave open. With none, the master's reads fail and
    // what it writes would wait for the next reader as stale data.
    bool ReaderPresent() const;

  private:
    PseudoTerminal(int master, std::string slavePath)
        : master_(master), slavePath_(std::move(slavePath)) {}

    int master_ = -1;
    std::string slavePath_;
};

// A symlink to the terminal, removed again when it goes (if it still points there).
class TerminalLink {
  public:
    TerminalLink() = default;
    TerminalLink(const TerminalLink&) = delete;
    TerminalLink& operator=(const TerminalLink&) = delete;
    ~TerminalLink();

    // Replaces an existing symlink at path, never another kind of file.
    bool Place(const std::string& path, const std::string& target, std::string& error);

  private:
    std::string path_;
    std::string target_;
};
