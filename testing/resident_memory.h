// The process's resident memory, for tests and benchmarks that bound or
// report what a workload keeps in memory.
//
//   long before = Testing::ResidentBytes();  ...  long growth = Testing::ResidentBytes() - before;
//
// Linux only (reads /proc/self/statm); 0 when it cannot be read.
#pragma once

#include <unistd.h>

#include <cstdio>

namespace Corvane::Testing {

inline long ResidentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * ::sysconf(_SC_PAGESIZE);
}

}  // namespace Corvane::Testing
