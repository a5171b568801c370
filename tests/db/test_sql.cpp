// The local SQL subset: every statement form the forms send, and what lies outside it.
#include <gtest/gtest.h>

#include "platform/db/DBTables.h"
#include "platform/db/LocalSql.h"
#include "tests/db/DbTestUtil.h"
#include "tests/support/TestSupport.h"

using namespace dbtest;

namespace {

// The record size follows from these widths: one byte for the deletion mark, six numbers of two
// bytes and 259 bytes of text make 272. UpdateEmptiesOneGrade repeats this sum and relies on HAK,
// BAN and BUN coming first, so a change here must be carried over there.
std::vector<TDbfFieldDef> StudentLayout() {
    return {DbfField("HAK", 'N', 2),     DbfField("BAN", 'N', 2),    DbfField("BUN", 'N', 2),
            DbfField("NAME", 'C', 20),   DbfField("JAEHAK", 'N', 2), DbfField("JUMIN", 'C', 14),
            DbfField("SEX", 'N', 2),     DbfField("SKILL", 'N', 2),  DbfField("ORINUM", 'C', 8),
            DbfField("NEISNUM", 'C', 10), DbfField("ZIP", 'C', 7),   DbfField("JUSO", 'C', 160),
            DbfField("BOHOJA", 'C', 10), DbfField("BIGO", 'C', 10),  DbfField("GITA", 'C', 20)};
}

// Values must stand in the order of StudentLayout. The fields without an argument get fixed,
// nonblank text, so that the clearing test can see them become empty.
std::vector<AnsiString> Student(const char* hak, const char* ban, const char* bun, const char* name,
                                const char* jaehak, const char* skill) {
    return {hak, ban, bun, name, jaehak, "010101-3000000", "1", skill, "12345678", "1234567890",
            "123-456", "서울 예시구", "보호자", "비고", "2010.03.02"};
}

class SqlFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Grade 1 class 1 is stored out of number order.
        TDbfFile::Create("student.dbf", StudentLayout(),
                         {Student("1", "1", "7", "사", "5", "6"), Student("1", "1", "1", "가", "1", "1"),
                          Student("1", "1", "2", "나", "2", "2"), Student("1", "1", "3", "다", "3", "3"),
                          Student("1", "1", "4", "", "", ""),     Student("1", "1", "5", "마", "0", ""),
                          Student("1", "1", "6", "바", "7", "2"), Student("1", "2", "1", "아", "4", "4"),
                          Student("2", "1", "1", "자", "2", "2")});
        // The second row lacks KGCODE and the third lacks GAMOK, so a query that asks for both to
        // be filled keeps rows one and four, both with GCODE 1.
        TDbfFile::Create("subname.dbf",
                         {DbfField("HAK", 'N', 1), DbfField("GCODE", 'N', 2), DbfField("KGCODE", 'C', 10),
                          DbfField("GAMOK", 'C', 20)},
                         {{"1", "1", "국어", "국어"}, {"1", "2", "", "도덕"}, {"1", "3", "수학", ""},
                          {"2", "1", "국어", "국어"}});
        // Stored as school 3, 1, 2, so that ORDER BY SCHNAME has to move rows to pass. Two of the
        // three names contain 바다.
        TDbfFile::Create("MHISCH.DBF",
                         {DbfField("AREANAME", 'C', 9), DbfField("SCHNAME", 'C', 37), DbfField("ZIPCODE", 'C', 8),
                          DbfField("ADDRESS", 'C', 47), DbfField("TEL", 'C', 14)},
                         {{"부산", "푸른바다예시중학교", "000-003", "주소3", "3"},
                          {"서울", "별빛예시중학교", "000-001", "주소1", "1"},
                          {"부산", "바다예시중학교", "000-002", "주소2", "2"}});
    }

    // Each element becomes one line of the SQL text. The query comes back closed, so the caller
    // can assign parameters before Open or ExecSQL; the null owner leaves its lifetime to the
    // unique_ptr.
    std::unique_ptr<TQuery> Query(const std::vector<AnsiString>& lines) {
        auto q = std::make_unique<TQuery>(nullptr);
        q->SetDatabaseName(dir.AnsiPath());
        for (const auto& l : lines) q->SQL()->Add(l);
        return q;
    }

    // Walks the whole result from First, so it does not matter where the cursor stood, and leaves
    // it at Eof. A blank number reads as 0, which is why ORDER BY JAEHAK below expects 0 twice:
    // the blank of number 4 and the real 0 of number 5.
    static std::vector<int> Column(TDataSet* q, const char* field) {
        std::vector<int> out;
        for (q->First(); !q->Eof(); q->Next()) out.push_back(q->FieldByName(field)->AsInteger());
        return out;
    }

    // Googletest builds a new fixture object for each test, so the updates of one test do not
    // reach the tables of the next.
    zvtest::TTempProgramFolder dir;
};

struct TStatementCase {
    std::vector<AnsiString> lines;
    std::vector<std::pair<const char*, TDBValue>> params;
    const char* column;           // read from every row
    std::vector<int> expected;    // that column's values, in result order
};

}  // namespace

// The statements of the forms, as they send them.
TEST_F(SqlFixture, StatementsOfTheForms) {
    // Without ORDER BY rows come in stored order, hence 7 first. The transfer query keeps statuses
    // 5, 2 and 3 of numbers 7, 2 and 3 and sorts them to 2, 3, 7. A comparison with a blank number
    // is unknown and stays so under NOT: number 4 is missing from both JAEHAK < '2' and the NOT
    // case. IS NULL and = '' do find it. A blank name acts as empty text instead, so NOT LIKE '가%'
    // keeps number 4, while LIKE '_' needs one character and drops it.
    const TStatementCase cases[] = {
        // The register form reads one class.
        {{"Select * from student where student.hak = 1 and student.ban = 1"}, {}, "BUN", {7, 1, 2, 3, 4, 5, 6}},
        // Transfer students.
        {{"SELECT HAK, BAN, BUN, NAME, JAEHAK", "FROM \"student.dbf\" Student", "WHERE JAEHAK <> '0'",
          "and JAEHAK <> '' ", "and    HAK = :hak ", "and    BAN = :ban",
          "and (JAEHAK=2 or JAEHAK=3 or JAEHAK=4 or JAEHAK=5) ", "order by BUN;"},
         {{"hak", 1}, {"ban", 1}}, "BUN", {2, 3, 7}},
        // Absentees: every student with a status.
        {{"SELECT HAK, BAN, BUN, NAME, JAEHAK", "FROM \"student.dbf\" Student", "WHERE JAEHAK <> '0'",
          "and JAEHAK <> '' ", "and    HAK = :hak ", "and    BAN = :ban", "order by BUN;"},
         {{"hak", 1}, {"ban", 1}}, "BUN", {1, 2, 3, 6, 7}},
        // Attending special-skill students.
        {{"SELECT HAK, BAN, BUN, NAME, JAEHAK, SKILL", "FROM \"student.dbf\" Student", "WHERE JAEHAK <> '0'",
          "and JAEHAK <> '' ", "and JAEHAK <6", "and    HAK = :hak ", "and    BAN = :ban",
          "and (SKILL=2 or SKILL=3 or SKILL=4 or SKILL=5  or SKILL=6) ", "order by BUN;"},
         {{"hak", 1}, {"ban", 1}}, "BUN", {2, 3, 7}},
        // The same with the parameters as text, as an edit box would hand them over.
        {{"SELECT * FROM student WHERE HAK = :hak and BAN = :ban order by BUN"},
         {{"hak", "1"}, {"ban", "2"}}, "BUN", {1}},
        // Subjects.
        {{"Select * from subname.dbf kname where kname.gamok <> '' and kname.kgcode <> '' "}, {}, "GCODE", {1, 1}},
        {{"Select * from subname.dbf where hak=1 and gamok='국어'"}, {}, "GCODE", {1}},
        {{"Select * from subname.dbf where hak=2"}, {}, "HAK", {2}},
        // Further forms of the subset.
        {{"SELECT * FROM student s WHERE s.BAN = 2"}, {}, "BUN", {1}},
        {{"select BUN from STUDENT where NAME like '_'"}, {}, "BUN", {7, 1, 2, 3, 5, 6, 1, 1}},
        {{"select * from student where not (JAEHAK >= 2 and JAEHAK <= 5)"}, {}, "BUN", {1, 5, 6}},
        {{"select * from student where JAEHAK > 4 or NAME = '아'"}, {}, "JAEHAK", {5, 7, 4}},
        {{"select * from student where JAEHAK < '2'"}, {}, "JAEHAK", {1, 0}},
        {{"select * from student where JAEHAK is null"}, {}, "BUN", {4}},
        {{"select * from student where JAEHAK = ''"}, {}, "BUN", {4}},
        {{"select * from student where NAME = ''"}, {}, "BUN", {4}},
        {{"select * from student where NAME not like '가%' and HAK = 1 and BAN = 1"}, {}, "BUN", {7, 2, 3, 4, 5, 6}},
        {{"select * from student where JAEHAK != 2 and SKILL is not null"}, {}, "BUN", {7, 1, 3, 6, 1}},
        {{"select * from student order by HAK desc, BAN, BUN desc"}, {}, "BUN", {1, 7, 6, 5, 4, 3, 2, 1, 1}},
        {{"select * from student order by JAEHAK"}, {}, "JAEHAK", {0, 0, 1, 2, 2, 3, 4, 5, 7}},
    };
    for (const auto& c : cases) {
        auto q = Query(c.lines);
        // Parameters go by the names in the text, without the colon, and get their values before
        // Open. An integer and a text both work against a numeric field, as the pairs 1 and "1"
        // show.
        for (const auto& p : c.params) q->ParamByName(p.first)->SetValue(p.second);
        q->Open();
        EXPECT_EQ(Column(q.get(), c.column), c.expected) << q->Text();
        EXPECT_EQ(q->RecordCount(), int(c.expected.size())) << q->Text();
    }
}

TEST_F(SqlFixture, SelectedColumnsAndTheirOrder) {
    auto q = Query({"SELECT areaname, SCHNAME, ZIPCODE, ADDRESS, TEL", "FROM \"MHISCH.DBF\" Mhisch",
                    "WHERE Mhisch.SCHNAME LIKE :schname order by schname;"});
    // The wildcards travel inside the value, as LIKE takes its whole pattern from the parameter.
    // '%바다%' matches two schools, and sorting puts 바다예시중학교 before 푸른바다예시중학교, the reverse of their
    // stored order.
    q->ParamByName("schname")->SetAsString("%바다%");
    q->Open();
    ASSERT_EQ(q->FieldCount(), 5);
    EXPECT_EQ(q->Fields()->Fields(0)->FieldName(), "AREANAME");
    EXPECT_EQ(q->Fields()->Fields(4)->FieldName(), "TEL");
    ASSERT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(q->FieldByName("SCHNAME")->AsString(), "바다예시중학교");
    EXPECT_EQ(q->FieldByName("ZIPCODE")->AsString(), "000-002");
    q->Next();
    EXPECT_EQ(q->FieldByName("schname")->AsString(), "푸른바다예시중학교");
    EXPECT_EQ(q->FieldByName("ADDRESS")->AsString(), "주소3");
    // Results are read-only.
    EXPECT_THROW(q->Edit(), EDatabaseError);
    // A new search with the same text keeps the parameter's value.
    q->Close();
    q->Open();
    EXPECT_EQ(q->RecordCount(), 2);
    q->Close();
    q->ParamByName("schname")->SetAsString("%");
    q->Open();
    EXPECT_EQ(q->RecordCount(), 3);
}

// The register clearing: one statement empties the personal fields of a grade.
TEST_F(SqlFixture, UpdateEmptiesOneGrade) {
    const std::string before = dir.Read("student.dbf");
    // The twelve assigned fields are all but HAK, BAN and BUN. '' blanks numbers as well as text,
    // and the quoted '1' still compares with the numeric HAK.
    auto q = Query({"update 'student.DBF' set name = '', jaehak = '', jumin = '', sex = '', skill = '', "
                    "orinum = '', neisnum = '', zip = '', juso = '', bohoja = '', bigo = '', gita = '' "
                    "where hak ='1'"});
    q->ExecSQL();
    EXPECT_EQ(q->RowsAffected(), 8);
    auto t = OpenTable(dir.AnsiPath(), "student.dbf");
    int grade1 = 0;
    for (t->First(); !t->Eof(); t->Next()) {
        if (t->FieldByName("HAK")->AsInteger() != 1) {
            EXPECT_EQ(t->FieldByName("NAME")->AsString(), "자");
            EXPECT_EQ(t->FieldByName("JAEHAK")->AsInteger(), 2);
            continue;
        }
        ++grade1;
        EXPECT_GE(t->FieldByName("BUN")->AsInteger(), 1);
        for (const char* f : {"NAME", "JAEHAK", "JUMIN", "SEX", "SKILL", "ORINUM", "NEISNUM", "ZIP", "JUSO", "BOHOJA",
                              "BIGO", "GITA"})
            EXPECT_TRUE(t->FieldByName(f)->IsNull()) << f;
    }
    EXPECT_EQ(grade1, 8);
    // Only the assigned fields of grade 1 and the header date changed.
    const std::string after = dir.Read("student.dbf");
    ASSERT_EQ(after.size(), before.size());
    // A dBase III header is 32 bytes, 32 more per field and one end byte: 32 + 480 + 1 = 513. With
    // records of 272 bytes the ninth starts at 513 + 8 * 272 = 2689.
    const std::size_t header = 32 + 32 * 15 + 1, reclen = 1 + 2 * 6 + 20 + 14 + 8 + 10 + 7 + 160 + 10 + 10 + 20;
    // Bytes 1 to 3 hold the date of the last update, so the comparison starts at byte 4, with the
    // record count.
    EXPECT_EQ(after.substr(4, header - 4), before.substr(4, header - 4));
    for (std::size_t r = 0; r < 9; ++r) {
        const std::size_t at = header + r * reclen;
        // Seven bytes are the deletion mark and the two digits each of HAK, BAN and BUN, none of
        // which the update may touch.
        EXPECT_EQ(after.substr(at, 7), before.substr(at, 7)) << "slot of record " << r;
    }
    EXPECT_EQ(after.substr(header + 8 * reclen), before.substr(header + 8 * reclen));
    // A grade without records changes nothing.
    auto none = Query({"update student set name = 'x' where hak = 3"});
    none->ExecSQL();
    EXPECT_EQ(none->RowsAffected(), 0);
}

TEST_F(SqlFixture, UpdateWithParametersAndNumbers) {
    auto q = Query({"UPDATE student SET JAEHAK = :code, NAME = :name WHERE HAK = :hak AND BAN = :ban AND BUN = :bun"});
    q->ParamByName("code")->SetAsInteger(9);
    q->ParamByName("name")->SetAsString("유예학생");
    q->ParamByName("hak")->SetAsInteger(1);
    q->ParamByName("ban")->SetAsInteger(2);
    q->ParamByName("bun")->SetAsInteger(1);
    q->ExecSQL();
    EXPECT_EQ(q->RowsAffected(), 1);
    auto t = OpenTable(dir.AnsiPath(), "student.dbf");
    ASSERT_TRUE(t->Locate("HAK;BAN;BUN", {1, 2, 1}, 0));
    EXPECT_EQ(t->FieldByName("JAEHAK")->AsInteger(), 9);
    EXPECT_EQ(t->FieldByName("NAME")->AsString(), "유예학생");
    // An open table sees the update at once.
    auto q2 = Query({"update student set skill = '3' where name = '유예학생'"});
    q2->ExecSQL();
    EXPECT_EQ(t->FieldByName("SKILL")->AsInteger(), 3);
    // ExecSQL of a SELECT counts its rows.
    auto sel = Query({"select * from student where HAK = 1"});
    sel->ExecSQL();
    EXPECT_EQ(sel->RowsAffected(), 8);
    EXPECT_FALSE(sel->Active());
}

// Anything outside the subset fails with EDatabaseError quoting the statement.
TEST_F(SqlFixture, StatementsOutsideTheSubsetAreRefused) {
    // Three kinds of refusal are mixed here: syntax the subset lacks or finds incomplete, names it
    // cannot resolve, and values that do not fit, such as 100 for the two digits of HAK. :missing
    // has no value assigned and is refused; a parameter set to null by Clear is accepted, as
    // ParametersFollowTheText shows.
    const char* statements[] = {
        "DELETE FROM student",
        "INSERT INTO student VALUES (1)",
        "SELECT * FROM student, subname",
        "SELECT COUNT(*) FROM student",
        "SELECT * FROM student GROUP BY HAK",
        "SELECT DISTINCT HAK FROM student",
        "SELECT HAK AS G FROM student",
        "UPDATE student SET jaehak = 'abc'",
        "UPDATE student SET HAK = 100",
        "UPDATE student SET HAK = BAN",
        "SELECT * FROM student WHERE x.hak = 1",
        "SELECT nope FROM student",
        "SELECT * FROM student WHERE HAK = :missing",
        "SELECT * FROM student WHERE JAEHAK = 'x'",
        "SELECT * FROM student WHERE",
        "SELECT * FROM student WHERE NAME = 'abc",
        "SELECT * FROM student ORDER HAK",
        "SELECT * FROM student; SELECT * FROM subname",
        "",
    };
    for (const char* sql : statements) {
        for (bool exec : {false, true}) {
            auto q = Query({sql});
            try {
                if (exec) q->ExecSQL();
                else q->Open();
                // ADD_FAILURE notes the failure and lets the loop go on to the remaining
                // statements; another exception type would pass the catch and end the test.
                ADD_FAILURE() << "accepted: " << sql;
            } catch (const EDatabaseError& e) {
                EXPECT_NE(e.Message().find(AnsiString(sql)), AnsiString::npos) << e.Message();
            }
            EXPECT_FALSE(q->Active());
        }
    }
    // A statement of several lines is quoted on one line.
    auto q = Query({"SELECT *", "FROM student", "WHERE HAK ="});
    try {
        q->Open();
        ADD_FAILURE() << "accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(e.Message().find("SELECT * FROM student WHERE HAK ="), AnsiString::npos) << e.Message();
    }
    // An UPDATE has no result to show.
    EXPECT_THROW(Query({"update student set name = 'x'"})->Open(), EDatabaseError);
}

TEST_F(SqlFixture, MissingTableNamesTheFile) {
    auto q = Query({"select * from nosuch"});
    try {
        q->Open();
        FAIL() << "no error";
    } catch (const EDBEngineError& e) {
        EXPECT_NE(e.Message().find("nosuch.dbf"), AnsiString::npos) << e.Message();
    }
}

TEST_F(SqlFixture, ParametersFollowTheText) {
    // :hak occurs twice but is one parameter, listed by first appearance, so the count is 2. Names
    // ignore case: HAK finds hak.
    auto q = Query({"select * from student where HAK = :hak and BAN = :BAN and BUN > :hak"});
    ASSERT_EQ(q->ParamCount(), 2);
    EXPECT_EQ(q->Params()->Items(0)->Name(), "hak");
    q->ParamByName("HAK")->SetAsInteger(1);
    // Text in quotes is no parameter; a kept name keeps its value.
    q->SQL()->Clear();
    q->SQL()->Add("select * from student where HAK = :hak and NAME <> ':x'");
    ASSERT_EQ(q->ParamCount(), 1);
    EXPECT_EQ(q->ParamByName("hak")->AsInteger(), 1);
    EXPECT_THROW(q->ParamByName("ban"), EDatabaseError);
    q->Open();
    EXPECT_EQ(q->RecordCount(), 8);
    // A null parameter compares as unknown and selects nothing.
    q->Close();
    q->ParamByName("hak")->Clear();
    q->Open();
    EXPECT_EQ(q->RecordCount(), 0);
}

TEST(LocalSqlLike, PatternsMatchWholeCharacters) {
    // In code page 949 a Hangul takes two bytes, so a matcher that counted bytes would need four
    // underscores for 가나. Here '__' fits and '_' and '___' do not. '%' also stands for nothing at
    // all, as in '' LIKE '%', and the pattern has to cover the whole text: 'x' does not match an
    // empty pattern.
    struct {
        const char* text;
        const char* pattern;
        bool ci;
        bool match;
    } cases[] = {
        {"별빛예시중학교", "%예시%", false, true}, {"별빛예시중학교", "%중학교", false, true},
        {"별빛예시중학교", "별빛%", false, true},  {"별빛예시중학교", "%서울%", false, false},
        {"가나", "_나", false, true},              {"가나", "__", false, true},
        {"가나", "___", false, false},             {"가나", "_", false, false},
        {"abc", "a_c", false, true},               {"ABC", "abc", true, true},
        {"ABC", "abc", false, false},              {"", "%", false, true},
        {"x", "", false, false},                   {"aXbXc", "a%c", false, true},
        {"a가b", "a%b", false, true},              {"가a", "%a", false, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(localsql::LikeMatch(c.text, c.pattern, c.ci), c.match) << c.text << " LIKE " << c.pattern;
}
