#pragma once
// Helpers of the database tests: files, a fixed clock and running outside programs.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/db/DBTables.h"

namespace dbtest {

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::string DataFile(const std::string& name) {
    return std::string(ZV_TEST_DATA) + "/" + name;
}

inline std::string ToString(const std::vector<char>& v) {
    return std::string(v.begin(), v.end());
}

// Fixes the clock behind Date() while it lives.
class TFixedDate {
public:
    TFixedDate(int y, int m, int d) {
        Value() = EncodeDate(y, m, d);
        SetClockForTesting([] { return Value(); });
    }
    ~TFixedDate() { SetClockForTesting(nullptr); }

private:
    static TDateTime& Value() {
        static TDateTime v;
        return v;
    }
};

struct TRun {
    int Status = -1;
    std::string Output;  // stdout and stderr
};

inline TRun RunCommand(const std::string& command) {
    TRun r;
    std::FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.Output.append(buf, n);
    r.Status = ::pclose(p);
    return r;
}

inline bool HaveProgram(const std::string& path) {
    return ::access(path.c_str(), X_OK) == 0;
}

// Opens a table of a folder (program path) and returns it open.
inline std::unique_ptr<TTable> OpenTable(const AnsiString& folder, const AnsiString& name) {
    auto t = std::make_unique<TTable>(nullptr);
    t->SetDatabaseName(folder);
    t->SetTableName(name);
    t->Open();
    return t;
}

}  // namespace dbtest
