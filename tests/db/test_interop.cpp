// Tables written here, read by programs nobody here wrote, and the other way round.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/db/DBTables.h"
#include "tests/db/DbTestUtil.h"
#include "tests/support/TestSupport.h"

using namespace dbtest;

namespace {

const char* const kPython = "/usr/bin/python3";
const char* const kSoffice = "/usr/bin/soffice";

// Accepts LF and CRLF output alike and keeps empty lines in the middle, but a final line end adds
// no empty entry: "a\r\nb\n" gives {"a", "b"}.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

// The expected texts are held in code page 949 while the outside programs print UTF-8, so they are
// converted before comparing. The parameter does not hide the namespace of the same name, since a
// name before :: is looked up among namespaces and types.
std::string U8(const AnsiString& cp949) {
    return cp949::ToUtf8(cp949);
}

void RequirePythonModule(const char* module) {
    if (!HaveProgram(kPython)) GTEST_SKIP() << kPython << " is not installed";
    TRun r = RunCommand(std::string(kPython) + " -c 'import " + module + "'");
    if (r.Status != 0) GTEST_SKIP() << "python module " << module << " is missing: " << r.Output;
}

std::vector<TDbfFieldDef> MixedLayout() {
    return {DbfField("NAME", 'C', 20), DbfField("HAK", 'N', 2), DbfField("SCORE", 'N', 8, 4),
            DbfField("JUSO", 'C', 40), DbfField("OK", 'L', 1)};
}

// Shared by both export tests, so a change here must be made in both expected lists. The second
// record has quotes and a comma to test CSV quoting, and the third leaves its numbers and its
// logical blank to show how a null travels.
std::vector<std::vector<AnsiString>> MixedRecords() {
    return {{"홍길동", "1", "85.0000", "서울특별시 예시구 별빛로 1", "T"},
            {"김 영희", "3", "-12.5", "부산 \"바다\", 2층", "F"},
            {"abc", "", "", "", ""}};
}

}  // namespace

TEST(Interop, DbfreadReadsTablesWrittenHere) {
    RequirePythonModule("dbfread");
    zvtest::TTempProgramFolder dir;
    TDbfFile::Create("mixed.dbf", MixedLayout(), MixedRecords());
    // Deleted records are skipped by dbfread as by the datasets.
    {
        auto t = OpenTable("", "mixed.dbf");
        t->Append();
        t->FieldByName("NAME")->SetAsString("지울학생");
        t->Post();
        t->Delete();
    }
    // An address contains a comma, so the values are joined with '|'. None prints as nothing, and
    // the third record becomes abc and four bars.
    const std::string script =
        "import dbfread\n"
        "t = dbfread.DBF('mixed.dbf', encoding='cp949')\n"
        "print(','.join(t.field_names))\n"
        "for r in t:\n"
        "    print('|'.join('' if v is None else str(v) for v in r.values()))\n";
    dir.Write("read.py", script);
    // Without the variable Python would choose its output encoding from the locale, and the Hangul
    // could differ from the UTF-8 in expected.
    TRun r = RunCommand(std::string("PYTHONIOENCODING=utf-8 ") + kPython + " read.py");
    ASSERT_EQ(r.Status, 0) << r.Output;
    const std::vector<std::string> expected = {
        "NAME,HAK,SCORE,JUSO,OK",
        U8("홍길동") + "|1|85.0|" + U8("서울특별시 예시구 별빛로 1") + "|True",
        U8("김 영희") + "|3|-12.5|" + U8("부산 \"바다\", 2층") + "|False",
        "abc||||",
    };
    EXPECT_EQ(Lines(r.Output), expected);
}

TEST(Interop, DatasetReadsATablePythonDbfWrites) {
    RequirePythonModule("dbf");
    zvtest::TTempProgramFolder dir;
    // Python reads its source as UTF-8, hence U8 around the names. The second name is ten Hangul
    // of two bytes, 20 in all, and fills NAME C(20) to the last byte; its None values become blank
    // fields.
    const std::string script =
        "import datetime, dbf\n"
        "t = dbf.Table('written.dbf', 'NAME C(20); HAK N(2,0); SCORE N(8,2); DAY D; OK L',"
        " codepage='cp949', dbf_type='db3')\n"
        "t.open(dbf.READ_WRITE)\n"
        "t.append(('" + U8("이순신") + "', 2, 99.25, datetime.date(2010, 3, 2), True))\n"
        "t.append(('" + U8("가나다라마바사아자차") + "', None, None, None, False))\n"
        "t.close()\n";
    dir.Write("write.py", script);
    TRun r = RunCommand(std::string(kPython) + " write.py");
    ASSERT_EQ(r.Status, 0) << r.Output;
    auto t = OpenTable(dir.AnsiPath(), "WRITTEN.DBF");
    ASSERT_EQ(t->RecordCount(), 2);
    EXPECT_EQ(t->FieldByName("NAME")->AsString(), "이순신");
    EXPECT_EQ(t->FieldByName("HAK")->AsInteger(), 2);
    EXPECT_DOUBLE_EQ(t->FieldByName("SCORE")->AsFloat(), 99.25);
    EXPECT_EQ(t->FieldByName("DAY")->AsDateTime().Val, EncodeDate(2010, 3, 2).Val);
    EXPECT_TRUE(t->FieldByName("OK")->AsBoolean());
    t->Next();
    EXPECT_EQ(t->FieldByName("NAME")->AsString(), "가나다라마바사아자차");
    EXPECT_TRUE(t->FieldByName("HAK")->IsNull());
    EXPECT_TRUE(t->FieldByName("DAY")->IsNull());
    // And it can be edited here and read back there.
    t->Edit();
    t->FieldByName("HAK")->SetAsInteger(3);
    t->Post();
    t->Close();
    // Python counts records from zero, so t[1] is the second one, where Next left the cursor and
    // where the blank HAK has just been set to 3.
    dir.Write("check.py", "import dbf\nt = dbf.Table('written.dbf')\nt.open()\nprint(t[1].hak)\nt.close()\n");
    r = RunCommand(std::string(kPython) + " check.py");
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_EQ(r.Output, "3\n");
}

// LibreOffice takes the character set as the dBase filter's option (62 is its code for
// code page 949).
TEST(Interop, LibreOfficeReadsTablesWrittenHere) {
    if (!HaveProgram(kSoffice)) GTEST_SKIP() << kSoffice << " is not installed";
    zvtest::TTempProgramFolder dir;
    TDbfFile::Create("mixed.dbf", MixedLayout(), MixedRecords());
    const std::string cmd = std::string(kSoffice) + " " + zvtest::LibreOfficeProfile(dir.Path()) +
                            " --headless --infilter=dBase:62" +
                            " --convert-to 'csv:Text - txt - csv (StarCalc):44,34,UTF8' --outdir " +
                            zvtest::ShellQuote(dir.File("out")) + " " + zvtest::ShellQuote(dir.File("mixed.dbf"));
    TRun r = RunCommand(cmd);
    ASSERT_EQ(r.Status, 0) << r.Output;
    // LibreOffice puts a field's name, type and sizes in its heading cell. These cells contain
    // commas and so are quoted, as is the second address, whose own quotes are doubled. -12.5
    // comes out with the four decimals of SCORE.
    const std::vector<std::string> expected = {
        "\"NAME,C,20\",\"HAK,N,2,0\",\"SCORE,N,8,4\",\"JUSO,C,40\",\"OK,L\"",
        U8("홍길동") + ",1,85.0000," + U8("서울특별시 예시구 별빛로 1") + ",TRUE",
        U8("김 영희") + ",3,-12.5000,\"" + U8("부산 \"\"바다\"\", 2층") + "\",FALSE",
        "abc,,,,",
    };
    EXPECT_EQ(Lines(dir.Read("out/mixed.csv")), expected) << r.Output;
}
