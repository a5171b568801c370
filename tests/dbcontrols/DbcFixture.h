#pragma once
// A throw-away data folder with a small dBase table, a form to put controls on, and a fresh
// look at the table as another program would read it.
#include <memory>
#include <vector>

#include "platform/db/DBTables.h"
#include "tests/support/ControlsFixture.h"

class DbControlsTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        folder_ = std::make_unique<zvtest::TTempProgramFolder>();
        // NAME C 10, NUM N 3, ZIP C 7: three students.
        TDbfFile::Create(Dbf(), {DbfField("NAME", 'C', 10), DbfField("NUM", 'N', 3),
                                 DbfField("ZIP", 'C', 7)},
                         {{"김철수", "1", "123-456"}, {"이영희", "2", ""}, {"박민수", "3", "999-000"}});
    }
    void TearDown() override {
        ControlsTest::TearDown();
        folder_.reset();
    }
    AnsiString Dbf() const { return folder_->AnsiPath() + "pupil.dbf"; }
    TTable* OpenTable(TComponent* owner) {
        auto* t = new TTable(owner);
        t->SetDatabaseName(folder_->AnsiPath());
        t->SetTableName("pupil.dbf");
        t->Open();
        return t;
    }
    // A field of every record as the file holds it (read from disk, not through the
    // process's shared table), trailing blanks removed.
    std::vector<AnsiString> Stored(const AnsiString& field) {
        const std::string bytes = folder_->Read("pupil.dbf");
        const int header = Byte(bytes[8]) | (Byte(bytes[9]) << 8);
        const int recLen = Byte(bytes[10]) | (Byte(bytes[11]) << 8);
        const int count = Byte(bytes[4]) | (Byte(bytes[5]) << 8);
        int offset = 1, len = 0;
        if (field == "NAME") len = 10;
        else if (field == "NUM") offset = 11, len = 3;
        else offset = 14, len = 7;
        std::vector<AnsiString> out;
        for (int i = 0; i < count; ++i) {
            AnsiString v = bytes.substr(std::size_t(header + i * recLen + offset), std::size_t(len));
            while (!v.empty() && v.back() == ' ') v.pop_back();
            while (!v.empty() && v.front() == ' ' && field == "NUM") v.erase(0, 1);
            out.push_back(v);
        }
        return out;
    }
    std::unique_ptr<zvtest::TTempProgramFolder> folder_;
};
