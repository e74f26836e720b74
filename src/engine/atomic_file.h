#pragma once

// Writes a file so that a failure never leaves half a file nor destroys the previous one: the
// text goes to a temporary file in the same folder, which is flushed to disk and renamed over
// the target only when complete.

#include <fstream>
#include <optional>
#include <string>
#include <vector>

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

// The temporary file of "name.csv" written by process 1234 is "name.csv.tavrix-1234-" and six
// random characters: a program killed in the middle of a write leaves it behind, and the mark
// and the process tell the program's own leftovers from anything else.
inline constexpr const char* kTemporaryMark = ".tavrix-";
std::string TemporaryNamePrefix(const std::string& path, long pid);
// The process that wrote a temporary file of that name; nothing for any other name.
std::optional<long> TemporaryFileWriter(const std::string& name);
// Removes, under `folder` and its sub-folders, the temporary files of writers no longer
// running; their paths.
std::vector<std::string> RemoveLeftoverTemporaryFiles(const std::string& folder);

// Writes a whole text at once through an AtomicFile.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string* error);

}  // namespace tavrix
