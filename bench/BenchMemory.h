#pragma once

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace qvbench {

// Resident and peak resident memory of the process in bytes, from the kernel's status file.
inline long StatusBytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t keyLength = std::strlen(key);
    while (std::getline(status, line)) {
        if (line.compare(0, keyLength, key) == 0) {
            return std::stol(line.substr(keyLength + 1)) * 1024;
        }
    }
    return 0;
}

// Starts a new peak: the kernel resets the high-water mark to the current resident size.
inline void ResetPeak()
{
    if (FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
}

// How far the peak rose above a resident size taken before, in MiB.
inline double PeakMegabytesSince(long before)
{
    return static_cast<double>(StatusBytes("VmHWM:") - before) / (1024.0 * 1024.0);
}

}  // namespace qvbench
