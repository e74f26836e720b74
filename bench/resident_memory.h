#pragma once

// The process's resident memory, for the benchmarks' memory figures.

#include <cstdio>

namespace tavrix {

inline long ResidentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * 4096;
}

}  // namespace tavrix
