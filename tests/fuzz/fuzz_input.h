#pragma once

// What the fuzz targets share: the entry point libFuzzer calls, and a file holding the input
// for readers that take a path.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace tavrix::fuzz {

// The input written to this process's own file, rewritten at every call; the file goes when
// the process ends.
inline std::string InputFile(const std::uint8_t* data, std::size_t size) {
    struct File {
        // Memory-backed where there is one: a disk's file system may take milliseconds to
        // truncate, the whole time of a run.
        std::filesystem::path folder = std::filesystem::is_directory("/dev/shm")
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
        std::string path =
            (folder / ("tavrix-fuzz-" + std::to_string(::getpid()) + ".input")).string();
        ~File() { std::remove(path.c_str()); }
    };
    static const File file;
    if (std::FILE* f = std::fopen(file.path.c_str(), "wb")) {
        if (size > 0)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return file.path;
}

// Stops the run on a broken property: libFuzzer keeps the input that did it.
inline void Require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

}  // namespace tavrix::fuzz
