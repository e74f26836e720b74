#pragma once

// The simulated board as a child process, and the reader's end of its terminal.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

class BoardProcess {
  public:
    // Starts the program with these arguments and, unless it fails at once, reads the
    // terminal's path from its first line of output.
    explicit BoardProcess(const std::vector<std::string>& arguments);
    ~BoardProcess();
    BoardProcess(const BoardProcess&) = delete;
    BoardProcess& operator=(const BoardProcess&) = delete;

    const std::string& path() const { return path_; }
    bool Running();
    // The exit status once the program has ended by itself, nullopt after the timeout.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
    // Everything it wrote to stderr, once it has ended.
    std::string ErrorOutput();
    std::string RestOfOutput();

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::optional<int> status_;
    std::string path_;
};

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
