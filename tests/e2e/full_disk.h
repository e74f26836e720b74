#pragma once

// A disk that fills up, for the program's writes: after Fill(folder, room), every write to a
// file in that folder takes what room is left and then fails with "No space left on device",
// as a full file system does. Writes anywhere else go through untouched. Linked into a test
// program, it stands in front of the C library's write calls for the whole process.

#include <cstddef>
#include <string>

namespace tavrix::test {

// The folder that fills up after `room` more bytes; an empty folder ends the full disk.
void Fill(const std::string& folder, std::size_t room);

}  // namespace tavrix::test
