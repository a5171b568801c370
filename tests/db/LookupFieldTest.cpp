// Lookup fields: a query's column that shows, for the student's type code, the name that
// spctype.dbf (written by python3-dbf) gives it.
#include <gtest/gtest.h>

#include "platform/db/DBTables.h"
#include "tests/db/DbTestUtil.h"

using namespace dbtest;

namespace {

// Checks lookup fields, where a dataset takes the code in its record, finds it in another table
// and shows a field of the record found there. The fixture writes both tables into a temporary
// folder and gives the query its lookup field while everything is still closed. Tests then read
// the field by cursor and by displayed record, see it refused for writing and searching, and call
// Lookup on the code table directly.
class SkillLookup : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("spctype.dbf", zvtest::ReadFileBytes(DataFile("spctype.dbf")));
        TDbfFile::Create("student.dbf",
                         {DbfField("HAK", 'N', 2), DbfField("BAN", 'N', 2), DbfField("BUN", 'N', 2),
                          DbfField("NAME", 'C', 20), DbfField("SKILL", 'N', 2)},
                         {{"1", "1", "1", "가", "2"},
                          {"1", "1", "2", "나", "5"},
                          {"1", "1", "3", "다", ""},
                          {"1", "1", "4", "라", "6"},
                          {"1", "1", "5", "마", "3"}});
        spctype.SetDatabaseName(dir.AnsiPath());
        spctype.SetTableName("spctype.dbf");
        query.SetDatabaseName(dir.AnsiPath());
        query.SQL()->Add("select BUN, NAME, SKILL from student.dbf order by BUN");
        // SKILL is the query's own code, matched against CODE in spctype, whose NAME is shown. It
        // has to be added before the query opens, since an open dataset refuses new lookup fields.
        query.AddLookupField({"spc", 10, "SKILL", &spctype, "CODE", "NAME"});
    }

    // Members are destroyed in reverse order, so the query goes before the table its lookup field
    // points at, and the folder goes last.
    zvtest::TTempProgramFolder dir;
    TTable spctype{nullptr};
    TQuery query{nullptr};
};

TEST_F(SkillLookup, OpeningTheQueryOpensTheTypesAndEachRecordShowsItsTypeName) {
    ASSERT_FALSE(spctype.Active());
    query.Open();
    EXPECT_TRUE(spctype.Active());
    TField* spc = query.FieldByName("spc");
    EXPECT_EQ(spc->FieldKind(), fkLookup);
    EXPECT_EQ(spc->Index(), 3) << "after the record's fields";
    EXPECT_EQ(spc->LookupDataSet(), &spctype);
    // Code 5 has no name in the table, and an empty code looks nothing up.
    const std::vector<std::pair<AnsiString, bool>> expected = {
        {"체육특기", false}, {"", true}, {"", true}, {"기타특기", false}, {"음악특기", false}};
    std::vector<std::pair<AnsiString, bool>> shown;
    for (query.First(); !query.Eof(); query.Next()) shown.emplace_back(spc->AsString(), spc->IsNull());
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(spctype.RecNo(), 1) << "looking up leaves the types' cursor";
}

TEST_F(SkillLookup, ADisplayedRecordLooksUpItsOwnCode) {
    query.Open();
    // A data grid paints rows without moving the cursor.
    query.SetDisplayRecNo(5);
    EXPECT_EQ(query.FieldByName("spc")->AsString(), "음악특기");
    // Zero ends the override, so the field follows the cursor again: record 1 has code 2, where
    // record 5 had code 3.
    query.SetDisplayRecNo(0);
    EXPECT_EQ(query.FieldByName("spc")->AsString(), "체육특기");
}

TEST_F(SkillLookup, TheLookupFieldCannotBeWrittenOrUsedAsAKey) {
    query.Close();
    TTable table(nullptr);
    table.SetDatabaseName(dir.AnsiPath());
    table.SetTableName("student.dbf");
    table.AddLookupField({"spc", 10, "SKILL", &spctype, "CODE", "NAME"});
    table.Open();
    table.Edit();
    EXPECT_THROW(table.FieldByName("spc")->SetAsString("x"), EDatabaseError);
    table.Cancel();
    EXPECT_THROW(table.Locate("spc", "체육특기", 0), EDatabaseError);
    EXPECT_THROW(table.AddLookupField({"again", 10, "SKILL", &spctype, "CODE", "NAME"}), EDatabaseError)
        << "only a closed dataset takes new fields";
    table.Close();
    // The field cannot be found while the table is closed, so only the reopening below can show
    // that RemoveLookupFields took effect.
    EXPECT_EQ(table.FindField("spc"), nullptr);
    table.RemoveLookupFields();
    table.Open();
    EXPECT_EQ(table.FindField("spc"), nullptr);
}

TEST_F(SkillLookup, LookupFindsWithoutMovingAndGivesNullWhenNothingMatches) {
    spctype.Open();
    spctype.Last();
    const struct {
        TDBValue Code;
        TDBValue Name;
    } cases[] = {{1, "일반학생"}, {4, "미술특기"}, {5, TDBValue()}, {TDBValue(), TDBValue()}};
    // Code 5 and a null code both give null, and neither a hit nor a miss may move the cursor off
    // the last record.
    for (const auto& c : cases) {
        EXPECT_EQ(spctype.Lookup("CODE", {c.Code}, "NAME"), c.Name) << c.Code.AsString();
        EXPECT_EQ(spctype.RecNo(), 5);
    }
    EXPECT_THROW(spctype.Lookup("CODE", {1}, "NOPE"), EDatabaseError);
}

}  // namespace
