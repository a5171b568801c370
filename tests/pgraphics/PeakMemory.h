#pragma once
// The most memory a piece of work holds at once, pictures' pixels from the C heap included
// (the allocation meter sees operator new only): the process's peak resident size, reset
// as the work starts, less its size then. Blocks as large as a picture are mappings of
// their own, so what earlier work freed is not reused and hidden. Run in this process: the
// toolkit's painting threads do not survive a fork.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace zvtest {

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"); -1 when missing.
inline std::int64_t StatusBytes(const char* field) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    std::int64_t kb = -1;
    const std::size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') kb = std::strtoll(line + n + 1, nullptr, 10);
    std::fclose(f);
    return kb < 0 ? -1 : kb * 1024;
}

// The peak bytes work made resident above what the process held when it began; -1 when the
// system cannot reset the peak.
inline std::int64_t PeakResidentBytes(const std::function<void()>& work) {
    const int fd = open("/proc/self/clear_refs", O_WRONLY);
    if (fd < 0) return -1;
    const bool reset = write(fd, "5", 1) == 1;  // 5: the peak resident size starts anew
    close(fd);
    if (!reset) return -1;
    const std::int64_t before = StatusBytes("VmRSS");
    work();
    return StatusBytes("VmHWM") - before;
}

}  // namespace zvtest
