// The table layouts of the school record, the register and the other templates, their
// codes and reading rules, and the templates written from them.
#include <gtest/gtest.h>

#include <set>

#include "platform/db/DBTables.h"
#include "shared/SchoolRecord.h"
#include "shared/StudentTable.h"
#include "shared/TableTemplates.h"
#include "tests/support/TestSupport.h"

namespace {

// Opens one template and hands the table to the caller. It has no owner component, so the
// unique_ptr alone deletes it.
std::unique_ptr<TTable> Open(const AnsiString& folder, const AnsiString& name) {
    auto t = std::make_unique<TTable>(nullptr);
    t->SetDatabaseName(folder);
    t->SetTableName(name);
    t->Open();
    return t;
}

// Each test gets its own folder with newly written templates, so records edited in one test cannot
// reach another.
class Templates : public ::testing::Test {
protected:
    void SetUp() override { templates::WriteAll(dir.AnsiPath() + "ini"); }
    // The closing backslash belongs to the folder name the tables and ReadSummary take; WriteAll
    // above is given the folder without it.
    AnsiString Ini() const { return dir.AnsiPath() + "ini\\"; }
    zvtest::TTempProgramFolder dir;
};

}  // namespace

// The 45 fields are 25 fixed ones, GOSA1 to GOSA10 at indexes 25 to 34, eight from SANG1 to SANG4J
// at 35 to 42, then BIGO and GITA. Both order and widths are checked, because either one moves the
// bytes of the fields behind it.
TEST(SchoolLayout, FieldsInTheirOrder) {
    const auto& f = school::Layout();
    ASSERT_EQ(f.size(), 45u);
    const char* order[] = {"SNAME", "SCODE", "ZIP", "JUSO", "TEL", "JANG", "GAM", "BG", "SM", "KONG", "ILL",
                           "SAGO", "SANGGO", "MUDAN", "ETC", "SPC", "ALLKONG", "ALLILL", "ALLETC", "CTYPE",
                           "RTYPE", "RPORT", "ONEEND", "TWOEND", "THREEEND"};
    for (std::size_t i = 0; i < std::size(order); ++i) EXPECT_EQ(f[i].Name, order[i]) << i;
    for (int k = 1; k <= 10; ++k) {
        // k counts from 1, so GOSA1 is at index 25, directly after THREEEND.
        EXPECT_EQ(f[std::size_t(24 + k)].Name, "GOSA" + IntToStr(k));
        EXPECT_EQ(f[std::size_t(24 + k)].Length, 40);
    }
    EXPECT_EQ(f[35].Name, "SANG1");
    EXPECT_EQ(f[42].Name, "SANG4J");
    EXPECT_EQ(f[43].Name, "BIGO");
    EXPECT_EQ(f[44].Name, "GITA");
    struct {
        const char* name;
        int length;
    } text[] = {{"SNAME", 40}, {"SCODE", 8}, {"ZIP", 7}, {"JUSO", 80}, {"TEL", 16},
                {"JANG", 10},  {"GAM", 20},  {"BIGO", 10}, {"GITA", 20}};
    for (const auto& t : text) {
        auto it = std::find_if(f.begin(), f.end(), [&](const TDbfFieldDef& d) { return d.Name == t.name; });
        ASSERT_NE(it, f.end());
        EXPECT_EQ(it->Type, 'C') << t.name;
        EXPECT_EQ(it->Length, t.length) << t.name;
    }
}

// These rules turn blank or odd contents into a usable code. For the line speed just "2" and "3"
// keep their value and the rest fall back to 1. A region must be 1 to 18: "07" and " 3 " are
// accepted, while 19 or a full postal code such as "612-021" gives 0, no region.
TEST(SchoolLayout, ReadingRules) {
    struct {
        const char* scode;
        int code;
    } speeds[] = {{"", 1}, {"0", 1}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 1}, {"x", 1}};
    for (const auto& s : speeds) EXPECT_EQ(school::LineSpeedCode(s.scode), s.code) << s.scode;
    struct {
        const char* zip;
        int region;
    } zips[] = {{"7", 7}, {"18", 18}, {"0", 0}, {"", 0}, {"19", 0}, {"612-021", 0}, {" 3 ", 3}, {"07", 7}};
    for (const auto& z : zips) EXPECT_EQ(school::RegionOf(z.zip), z.region) << z.zip;
    EXPECT_STREQ(school::RegionNames[7], "울산");
    EXPECT_EQ(school::RankBasisCode(""), 1);
    EXPECT_EQ(school::RankBasisCode("0"), 1);
    EXPECT_EQ(school::RankBasisCode("2"), 2);
    EXPECT_EQ(school::OneIfZero(0), 1);
    EXPECT_EQ(school::OneIfZero(62), 62);
    EXPECT_EQ(school::CodeOf(" 12 "), 12);
    EXPECT_EQ(school::CodeOf("abc"), 0);
    // The -1 start values are no valid result, so an UnpackFormulas that left its outputs alone
    // would fail the checks.
    int b = -1, c = -1;
    // Two formula numbers share one field as b * 100 + c: "1005" splits into 10 and 5, and 19 with
    // 19 packs to "1919". Each half must stay below 100. An empty field unpacks to 0 and 0.
    school::UnpackFormulas("1005", b, c);
    EXPECT_EQ(b, 10);
    EXPECT_EQ(c, 5);
    EXPECT_STREQ(school::SpecialFormulaTexts[b], "지필만점의 60% + (본인지필점수 X 0.4)");
    EXPECT_STREQ(school::SpecialFormulaTexts[c], "지필만점의 35% + (본인지필점수 X 0.65)");
    school::UnpackFormulas("", b, c);
    EXPECT_EQ(b * 100 + c, 0);
    EXPECT_EQ(school::PackFormulas(19, 19), "1919");
    EXPECT_EQ(school::CardTypeText(61), "61(사용자지정OMR카드)");
    EXPECT_EQ(school::CardTypeText(6), "6(부산주노카드)");
    // A code without a known card name gives the bare number, so an unfamiliar value still shows.
    EXPECT_EQ(school::CardTypeText(5), "5");
    EXPECT_EQ(school::CardTypeText(66), "66(스캐너용OMR카드(1/3Size)-스캐너전용)");
    EXPECT_EQ(school::CardTypeText(1), "1(본사 30문항,50문항 공용)");
}

// A width of 0 in the table marks a numeric field, whose length is not checked; the others must be
// text of exactly that width.
TEST(StudentLayout, FieldsAndCodes) {
    const auto& f = student::Layout();
    ASSERT_EQ(f.size(), 15u);
    const char* order[] = {"HAK", "BAN", "BUN", "NAME", "JAEHAK", "JUMIN", "SEX", "SKILL",
                           "ORINUM", "NEISNUM", "ZIP", "JUSO", "BOHOJA", "BIGO", "GITA"};
    const int widths[] = {0, 0, 0, 20, 0, 14, 0, 0, 8, 10, 7, 160, 10, 10, 20};
    for (std::size_t i = 0; i < 15; ++i) {
        EXPECT_EQ(f[i].Name, order[i]);
        if (widths[i]) {
            EXPECT_EQ(f[i].Type, 'C') << order[i];
            EXPECT_EQ(f[i].Length, widths[i]) << order[i];
        } else {
            EXPECT_EQ(f[i].Type, 'N') << order[i];
        }
    }
    EXPECT_EQ(student::StatusCode("편입학"), 3);
    EXPECT_EQ(student::StatusCode("유예"), 9);
    // StatusCode takes the word, not its number: the text "3" gives 0 although 3 is a valid code.
    // In the other direction a code outside the list gives an empty word.
    EXPECT_EQ(student::StatusCode("3"), 0);
    EXPECT_EQ(student::StatusWord(8), "전출");
    EXPECT_EQ(student::StatusWord(10), "");
    EXPECT_EQ(student::TypeCode("특기생E"), 6);
    EXPECT_EQ(student::TypeWord(1), "일반학생");
    EXPECT_EQ(student::SexCode("여"), 2);
    // Codes 5 and 6 are the two sides of the boundary between attending and no longer attending.
    EXPECT_TRUE(student::IsAttending(5));
    EXPECT_FALSE(student::IsAttending(6));
    EXPECT_FALSE(student::IsTransferType(1));
    EXPECT_TRUE(student::IsTransferType(2));
    EXPECT_FALSE(student::IsSpecialSkill(1));
    // The sex comes from the first digit after the hyphen: 1 gives 1, 2 gives 2. A 3 or 4 there,
    // or no digit at all, gives 0 for unknown.
    struct {
        const char* jumin;
        int sex;
    } juminCases[] = {{"010101-1234567", 1}, {"010101-2234567", 2}, {"010101-3234567", 0},
                      {"010101-4", 0},       {"010101-", 0},        {"      -", 0}};
    for (const auto& j : juminCases) EXPECT_EQ(student::SexFromJumin(j.jumin), j.sex) << j.jumin;
    EXPECT_EQ(student::ClassQueryText(2, 11), "Select * from student where student.hak = 2 and student.ban = 11");
}

TEST_F(Templates, EveryTemplateOpens) {
    for (const AnsiString& name : templates::TableNames()) {
        auto t = Open(Ini(), name);
        EXPECT_TRUE(t->Active()) << name;
    }
    // The count guards the loop above, which would pass without opening anything if the list were
    // empty.
    EXPECT_EQ(templates::TableNames().size(), 7u);
}

// One record per slot, every grade, class and number exactly once, all empty.
TEST_F(Templates, StudentTemplateHoldsEverySlot) {
    auto t = Open(Ini(), "student.dbf");
    // 3 grades * 30 classes * 80 numbers = 7200 records.
    ASSERT_EQ(t->RecordCount(), 7200);
    EXPECT_EQ(t->FieldByName("HAK")->DataType(), ftSmallint);
    // With 7200 records, each in range, 7200 different keys mean that no slot is missing and none
    // is doubled.
    std::set<int> slots;
    for (t->First(); !t->Eof(); t->Next()) {
        const int g = t->FieldByName("HAK")->AsInteger(), c = t->FieldByName("BAN")->AsInteger(),
                  n = t->FieldByName("BUN")->AsInteger();
        ASSERT_TRUE(g >= 1 && g <= 3 && c >= 1 && c <= 30 && n >= 1 && n <= 80) << g << c << n;
        // Class and number both stay below 100, so the key is unique: grade 3, class 30, number 80
        // gives 33080.
        slots.insert((g * 100 + c) * 100 + n);
        ASSERT_TRUE(t->FieldByName("NAME")->IsNull());
        ASSERT_TRUE(t->FieldByName("JAEHAK")->IsNull());
    }
    EXPECT_EQ(slots.size(), 7200u);
    EXPECT_TRUE(student::LocateSlot(t.get(), 3, 30, 80));
    // The records run by grade, then class, then number. Grade 3, class 30, number 80 is therefore
    // the last, and grade 2 begins after the 30 * 80 = 2400 records of grade 1.
    EXPECT_EQ(t->RecNo(), 7200);
    EXPECT_TRUE(student::LocateSlot(t.get(), 2, 1, 1));
    EXPECT_EQ(t->RecNo(), 2401);
    // A slot outside the template is reported by false, not by an exception.
    EXPECT_FALSE(student::LocateSlot(t.get(), 4, 1, 1));
    // The register form's class query finds the 80 slots of a class.
    TQuery q(nullptr);
    q.SetDatabaseName(Ini());
    q.SQL()->Add(student::ClassQueryText(2, 30));
    q.Open();
    EXPECT_EQ(q.RecordCount(), 80);
}

TEST_F(Templates, SchoolTemplateReadsWithTheRules) {
    auto t = Open(Ini(), "school.dbf");
    ASSERT_EQ(t->RecordCount(), 1);
    for (const auto& f : school::Layout()) {
        if (f.Type == 'N') {
            EXPECT_EQ(t->FieldByName(f.Name)->DataType(), ftSmallint) << f.Name;
        }
    }
    // Blank fields read as "" or 0, and the rule functions then supply the default: an empty CTYPE
    // becomes 1, an empty SCODE line speed 1, an empty ZIP no region.
    EXPECT_EQ(school::ReadText(t.get(), school::SNAME), "");
    EXPECT_EQ(school::OneIfZero(school::ReadCode(t.get(), school::CTYPE)), 1);
    EXPECT_EQ(school::LineSpeedCode(school::ReadText(t.get(), school::SCODE)), 1);
    EXPECT_EQ(school::RegionOf(school::ReadText(t.get(), school::ZIP)), 0);
    EXPECT_EQ(school::ReadText(t.get(), "GOSA10"), "");
    t->Close();
    school::TSchoolSummary s = school::ReadSummary(Ini());
    EXPECT_EQ(s.SchoolName, "");
    // ClassCounts is indexed by grade from 1, and a blank count reads as 0.
    EXPECT_EQ(s.ClassCounts[1] + s.ClassCounts[2] + s.ClassCounts[3], 0);
    // The reader type, unlike the class counts, falls back to 1 when the record is blank.
    EXPECT_EQ(s.ReaderType, 1);
}

// The school form and the rules form each hold the one record open; each save writes its
// own fields only.
TEST_F(Templates, TwoFormsOnTheSchoolRecord) {
    auto schoolForm = Open(Ini(), "school.dbf");
    auto rulesForm = Open(Ini(), "school.dbf");
    rulesForm->Edit();  // the rules form keeps the record in edit mode while it is open
    school::WriteText(rulesForm.get(), school::GosaField(1).c_str(), "중간고사");
    school::WriteCode(rulesForm.get(), school::KONG, 3);
    // No Edit is called for this table, so the write helpers themselves have to bring it into edit
    // mode before Post.
    school::WriteText(schoolForm.get(), school::SNAME, "별빛예시중학교");
    school::WriteCode(schoolForm.get(), school::ONEEND, 12);
    school::WriteText(schoolForm.get(), school::ZIP, "7");
    // The order matters for the test: the rules form took its copy of the record before this save
    // and posts after it. If Post wrote the whole record, the school name, class count and region
    // saved here would turn blank again.
    schoolForm->Post();
    rulesForm->Post();
    schoolForm->Close();
    rulesForm->Close();
    school::TSchoolSummary s = school::ReadSummary(Ini());
    EXPECT_EQ(s.SchoolName, "별빛예시중학교");
    // ONEEND holds the class count of grade 1 and appears in the summary under index 1.
    EXPECT_EQ(s.ClassCounts[1], 12);
    auto t = Open(Ini(), "school.dbf");
    EXPECT_EQ(school::ReadText(t.get(), "GOSA1"), "중간고사");
    EXPECT_EQ(school::ReadCode(t.get(), school::KONG), 3);
    EXPECT_EQ(school::RegionOf(school::ReadText(t.get(), school::ZIP)), 7);
}

TEST_F(Templates, OtherTemplates) {
    auto sub = Open(Ini(), "subname.dbf");
    EXPECT_EQ(sub->RecordCount(), 30);
    // A table just opened stands on its first record, so this checks which subject comes first.
    EXPECT_EQ(sub->FieldByName("gamok")->AsString(), "국어");
    auto types = Open(Ini(), "spctype.dbf");
    ASSERT_EQ(types->RecordCount(), 6);
    ASSERT_TRUE(types->Locate("CODE", 4, 0));
    EXPECT_EQ(types->FieldByName("NAME")->AsString(), "특기생C");
    auto dab = Open(Ini(), "dab.dbf");
    EXPECT_EQ(dab->RecordCount(), 0);
    EXPECT_EQ(dab->FieldCount(), 56);
    EXPECT_NE(dab->FindField("P50"), nullptr);
    // The search has to come back false on a table without records.
    EXPECT_FALSE(dab->Locate(templates::dab::kKey, {1, 5, 3}, loPartialKey));
    EXPECT_EQ(Open(Ini(), "carduser.dbf")->RecordCount(), 0);
    // The school form's directory search.
    TQuery q(nullptr);
    // The statement is added line by line and names the file in quotes, with Mhisch as its alias;
    // the database folder is where that file is looked for.
    q.SetDatabaseName(Ini());
    q.SQL()->Add("SELECT areaname, SCHNAME, ZIPCODE, ADDRESS, TEL");
    q.SQL()->Add("FROM \"MHISCH.DBF\" Mhisch");
    q.SQL()->Add("WHERE Mhisch.SCHNAME LIKE :schname order by schname;");
    // The percent signs belong to the parameter's value, not to the SQL text. With one at each end
    // the word may stand anywhere in the school name.
    q.ParamByName("schname")->SetAsString("%바다%");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName("SCHNAME")->AsString(), "바다예시중학교");
    // Every directory row names one of the regions the school form can select.
    for (q.First(); !q.Eof(); q.Next()) {
        const AnsiString area = q.FieldByName("areaname")->AsString();
        bool known = false;
        // RegionNames is read from index 1, matching the region numbers kept in ZIP; index 0 is
        // not a region.
        for (int r = 1; r <= school::kRegionCount; ++r) known = known || area == school::RegionNames[r];
        EXPECT_TRUE(known) << area;
    }
}
