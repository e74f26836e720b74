// The configuration file: any text read without fault, and a file read whole written back and
// read again gives the same positions and folder.

#include <algorithm>

#include "engine/setup_files.h"
#include "fuzz_input.h"

using namespace tavrix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ListPositions positions{};
    std::string folder;
    std::string error;
    if (ReadConfigFile(fuzz::InputFile(data, size), positions, folder, &error) != ConfigRead::Ok)
        return 0;
    const std::string text = ConfigFileText(positions, folder);
    ListPositions readPositions{};
    std::string readFolder;
    fuzz::Require(ReadConfigFile(fuzz::InputFile(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                 text.size()),
                                 readPositions, readFolder, &error) == ConfigRead::Ok,
                  "a written configuration file reads back");
    std::replace_if(
        folder.begin(), folder.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    fuzz::Require(readPositions == positions && readFolder == folder,
                  "a configuration file reads back as written");
    return 0;
}
