#pragma once
// What the benchmarks share: a monotonic clock and workbook files made once by a python
// script in the temporary folder.
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

namespace zvbench {

// <chrono> cannot be compiled for the CP949 execution character set; the monotonic clock
// serves as well.
inline double Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The file of that name in the temporary folder, made by the python script (given the path
// to write as its argument) when it is not there yet; empty when the script fails.
inline std::string MadeOnce(const std::string& name, const std::string& script) {
    std::string p = (std::filesystem::temp_directory_path() / name).string();
    if (!std::filesystem::exists(p)) {
        const std::string tmp = p + ".part";
        const std::string cmd = "/usr/bin/python3 - '" + tmp + "' <<'PY'\n" + script + "PY\n";
        if (std::system(cmd.c_str()) != 0) return std::string();
        std::filesystem::rename(tmp, p);
    }
    return p;
}

}  // namespace zvbench
