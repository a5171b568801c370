#pragma once
// Helpers of the database tests: files, a fixed clock and running outside programs.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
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

// body in a child process that is account uid (with that group alone); its exit code.
inline int AsUser(uid_t uid, const std::function<int()>& body) {
    return zvtest::WaitChild(zvtest::StartChild([&] {
        if (!zvtest::BecomeUser(uid)) return 90;
        // The account's temporary folder is the shared one.
        ::setenv("TMPDIR", "/tmp", 1);
        return body();
    }));
}

// As account uid: field of the table's first record (its last when last) set to value and
// posted. 0, or 1 with the refusal on the error output.
inline int PostAs(uid_t uid, const AnsiString& folder, const AnsiString& table, const AnsiString& field,
                  const AnsiString& value, bool last = false) {
    return AsUser(uid, [&] {
        try {
            auto t = OpenTable(folder, table);
            if (last) t->Last();
            t->Edit();
            t->FieldByName(field)->SetAsString(value);
            t->Post();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "post: %s\n", e.what());
            return 1;
        }
        return 0;
    });
}

}  // namespace dbtest
