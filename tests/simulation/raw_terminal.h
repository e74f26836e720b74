#pragma once

// The reader's end of the simulated board's terminal, in raw mode.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

class RawTerminal {
  public:
    explicit RawTerminal(const std::string& path);  // opens and sets raw mode
    ~RawTerminal();
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;

    bool ok() const { return fd_ >= 0; }
    void Write(const std::string& text);
    // Up to count bytes, fewer when the timeout comes first.
    std::string Read(std::size_t count, std::chrono::milliseconds timeout);
    // Reads until nothing has come for `quiet`, or until `limit`.
    std::string ReadUntilQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit);
    // True once a read reports the end of the line (the other side closed) within timeout.
    bool WaitForHangUp(std::chrono::milliseconds timeout);

  private:
    int fd_ = -1;
};
