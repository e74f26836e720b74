#pragma once

// Writes a file so that a failure never leaves half a file nor destroys the previous one: the
// text goes to a temporary file in the same folder, which is flushed to disk and renamed over
// the target only when complete.

#include <fstream>
#include <string>

namespace tavrix {

class AtomicFile {
  public:
    explicit AtomicFile(std::string path) : path_(std::move(path)) {}
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();  // drops the temporary file unless committed

    // Creates the temporary file; false with a reason when the folder cannot take it.
    bool Open(std::string* error);
    std::ostream& stream() { return out_; }
    // Completes the file: false with a reason when anything failed, the target untouched.
    bool Commit(std::string* error);

  private:
    std::string path_;
    std::string temp_;
    std::ofstream out_;
    bool committed_ = false;
};

// Writes a whole text at once through an AtomicFile.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string* error);

}  // namespace tavrix
