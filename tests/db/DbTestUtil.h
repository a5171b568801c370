#pragma once
// Helpers of the database tests: files, a fixed clock and running outside programs.
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/db/DBTables.h"
#include "tests/support/TestSupport.h"

namespace dbtest {

using zvtest::ReadFileBytes;
using zvtest::TRun;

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

// Runs a command with its errors in the output.
inline TRun RunCommand(const std::string& command) { return zvtest::RunCommand(command + " 2>&1"); }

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
