#pragma once
// A teacher's post to a table of a shared folder.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/db/DBTables.h"
#include "tests/support/Teachers.h"

namespace zvtest {

// Teacher uid (umask 022) sets field of the table's first record (a new one when it has
// none) and posts it: 0; 1 refused with words that name the table and why ("<table>":
// Permission denied); 2 refused without them.
inline int PostAsTeacher(uid_t uid, const AnsiString& folder, const AnsiString& table, const AnsiString& field,
                         const AnsiString& value) {
    return AsTeacher(uid, 022, [&] {
        try {
            auto t = std::make_unique<TTable>(nullptr);
            t->SetDatabaseName(folder);
            t->SetTableName(table);
            t->Open();
            if (t->RecordCount() == 0) t->Append();
            else t->Edit();
            t->FieldByName(field)->SetAsString(value);
            t->Post();
        } catch (const std::exception& e) {
            const std::string words = e.what();
            if (words.find(std::string(table) + "\": Permission denied") != std::string::npos) return 1;
            std::fprintf(stderr, "post: %s\n", e.what());
            return 2;
        }
        return 0;
    });
}

}  // namespace zvtest
