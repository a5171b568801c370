#pragma once
// What the benchmarks share: a monotonic clock and workbook files made once by a python
// script in the temporary folder.
#include <cstdio>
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

// CPU time of this thread: steadier than the clock on a machine shared with other work.
inline double ThreadCpu() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Runs the shell command and reads the number of seconds it prints; 0 when it fails.
inline double PrintedSeconds(const std::string& cmd) {
    FILE* p = ::popen(cmd.c_str(), "r");
    double seconds = 0;
    if (p) {
        if (std::fscanf(p, "%lf", &seconds) != 1) seconds = 0;
        ::pclose(p);
    }
    return seconds;
}

// Seconds python3 takes for one statement, timed inside python, best of 3: the script gets
// args on its command line, runs setup once, then times the statement. 0 when python fails.
inline double PythonBestOf3(const std::string& args, const std::string& setup, const std::string& timed) {
    return PrintedSeconds("/usr/bin/python3 - " + args + " <<'PY'\n" + setup +
                          "import time\n"
                          "best = None\n"
                          "for i in range(3):\n"
                          "    t = time.perf_counter()\n"
                          "    " + timed + "\n"
                          "    d = time.perf_counter() - t\n"
                          "    best = d if best is None or d < best else best\n"
                          "print(best)\nPY\n");
}

// Best times of python3-xlrd opening the file (with its formatting when asked) and reading
// every row of the first sheet, timed inside python, best of 3: by the clock and in CPU time
// (on a machine shared with other work the clock also counts waiting). 0 when python fails.
struct TPeerTimes {
    double Wall = 0;
    double Cpu = 0;
};

inline TPeerTimes XlrdTimes(const std::string& file, bool formattingInfo = false) {
    const std::string cmd = std::string("/usr/bin/python3 -c \"\n"
                                        "import sys, time, xlrd\n"
                                        "best = cpu = None\n"
                                        "for i in range(3):\n"
                                        "    t, c = time.perf_counter(), time.process_time()\n"
                                        "    b = xlrd.open_workbook(sys.argv[1], formatting_info=") +
                            (formattingInfo ? "True" : "False") +
                            ")\n"
                            "    s = b.sheet_by_index(0)\n"
                            "    for r in range(s.nrows):\n"
                            "        s.row_values(r)\n"
                            "    d, e = time.perf_counter() - t, time.process_time() - c\n"
                            "    best = d if best is None or d < best else best\n"
                            "    cpu = e if cpu is None or e < cpu else cpu\n"
                            "print(best, cpu)\n"
                            "\" '" +
                            file + "'";
    TPeerTimes times;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        if (std::fscanf(p, "%lf %lf", &times.Wall, &times.Cpu) != 2) times = {};
        ::pclose(p);
    }
    return times;
}

inline double XlrdSeconds(const std::string& file, bool formattingInfo = false) {
    return XlrdTimes(file, formattingInfo).Wall;
}

}  // namespace zvbench
