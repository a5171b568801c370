// Score files made here, read by dbfread and by LibreOffice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

#include "scores/ScoreFiles.h"
#include "tests/support/TestSupport.h"

namespace {

const char* const kPython = "/usr/bin/python3";

std::string RunPython(const std::string& script, int& status) {
    zvtest::TRun r = zvtest::RunCommand(std::string("PYTHONIOENCODING=utf-8 ") + kPython + " " + script + " 2>&1");
    status = r.Status;
    return r.Output;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

// Empty numbers of the score files are NUL bytes, which dbfread's stock parser takes for
// a malformed number; this parser reads them as blanks, as the program does.
const char* const kReader =
    "import sys, dbfread\n"
    "class Parser(dbfread.FieldParser):\n"
    "    def parseN(self, field, data):\n"
    "        return dbfread.FieldParser.parseN(self, field, data.replace(b'\\0', b' '))\n"
    "stock = sys.argv[2] == 'stock'\n"
    "t = dbfread.DBF(sys.argv[1], encoding='cp949', **({} if stock else {'parserclass': Parser}))\n"
    "rows = list(t)\n"
    "print(len(rows))\n"
    "for i in map(int, sys.argv[3:]):\n"
    "    print('|'.join('' if v is None else str(v) for v in rows[i].values()))\n";

}  // namespace

TEST(ScoreInterop, DbfreadReadsScoreFilesMadeHere) {
    if (::access(kPython, X_OK) != 0) GTEST_SKIP() << kPython << " is not installed";
    zvtest::TTempProgramFolder dir;
    dir.MakeDir("2014data");
    dir.Write("read.py", kReader);
    int status = 0;
    if (RunPython("-c 'import dbfread'", status), status != 0) GTEST_SKIP() << "dbfread is missing";

    // An examination file: spaces for empty numbers, read with the stock parser.
    const AnsiString exam = ExamScoreFileName(2014, 3, 1, 2);
    CreateScoreFile(ExamScoreFile, exam, 2);
    {
        TScoreFile f(ExamScoreFile, exam, TScoreFile::smReadWrite);
        f.WriteNumber(2, 5, "GEK", 0);
        f.WriteNumber(2, 5, "JU", 85);
        f.WriteNumber(2, 5, "TSUM", 85);
        f.WriteCode(2, 5, "EABS", 2);
        f.WriteMarker(2, 5, '1');
    }
    std::string out = RunPython("read.py 2014data/03-1-02.dbf stock 0 84", status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(Lines(out),
              (std::vector<std::string>{"160", "1|1" + std::string(12, '|'), "2|5|0.0|85.0|||85.0|2||||||1"}));

    // A performance file: NUL bytes in empty numbers and in ITEMNAME, a Korean item name.
    const AnsiString perf = PerformanceScoreFileName(2014, 3, 1, 2);
    CreateScoreFile(PerformanceScoreFile, perf, 1);
    {
        TScoreFile f(PerformanceScoreFile, perf, TScoreFile::smReadWrite);
        f.WriteItemName(1, "말하기");
        f.WriteNumber(1, 2, "ITEM1", 17.5);
        f.WriteNumbers(1, 2, "CHONG", {17.5, 17.5});
    }
    out = RunPython("read.py 2014data/c03-1-02.dbf nul 0 1 79", status);
    ASSERT_EQ(status, 0) << out;
    std::vector<std::string> lines = Lines(out);
    ASSERT_EQ(lines.size(), 4u) << out;
    EXPECT_EQ(lines[0], "80");
    EXPECT_EQ(lines[1], "1|1|||" + std::string(20, '|') + cp949::ToUtf8("말하기"));
    EXPECT_EQ(lines[2], "1|2|17.5|17.5|17.5" + std::string(20, '|'));
    EXPECT_EQ(lines[3], "1|80" + std::string(23, '|'));

    // A semester-grade file: every field but the slot NUL bytes.
    const AnsiString sem = SemesterGradeFileName(2014, 1, 2);
    CreateScoreFile(SemesterGradeFile, sem, 1);
    out = RunPython("read.py 2014data/g-1-02.dbf nul 79", status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(Lines(out), (std::vector<std::string>{"80", "1|80" + std::string(54, '|')}));
}

namespace {

std::vector<std::string> CsvFields(const std::string& line) {
    std::vector<std::string> out(1);
    bool quoted = false;
    for (char c : line) {
        if (c == '"') quoted = !quoted;
        else if (c == ',' && !quoted) out.emplace_back();
        else out.back() += c;
    }
    return out;
}

}  // namespace

// LibreOffice reads a performance file made here as a table: its NUL-filled empty numbers
// come out blank and the Korean item name intact (62 is its code for code page 949).
TEST(ScoreInterop, LibreOfficeReadsScoreFilesMadeHere) {
    const char* const soffice = "/usr/bin/soffice";
    if (::access(soffice, X_OK) != 0) GTEST_SKIP() << soffice << " is not installed";
    zvtest::TTempProgramFolder dir;
    dir.MakeDir("2014data");
    const AnsiString perf = PerformanceScoreFileName(2014, 3, 1, 2);
    CreateScoreFile(PerformanceScoreFile, perf, 1);
    {
        TScoreFile f(PerformanceScoreFile, perf, TScoreFile::smReadWrite);
        f.WriteItemName(1, "말하기");
        f.WriteNumber(1, 2, "ITEM1", 17.5);
    }
    const std::string cmd = std::string(soffice) + " " + zvtest::LibreOfficeProfile(dir.Path()) +
                            " --headless --infilter=dBase:62" +
                            " --convert-to 'csv:Text - txt - csv (StarCalc):44,34,UTF8' --outdir " +
                            zvtest::ShellQuote(dir.File("out")) + " " +
                            zvtest::ShellQuote(dir.File("2014data/c03-1-02.dbf")) + " 2>&1";
    zvtest::TRun r = zvtest::RunCommand(cmd);
    ASSERT_EQ(r.Status, 0) << r.Output;
    const std::vector<std::string> lines = Lines(dir.Read("out/c03-1-02.csv"));
    ASSERT_EQ(lines.size(), 81u);  // the field row and 80 slots
    EXPECT_NE(lines[1].find(cp949::ToUtf8("말하기")), std::string::npos) << lines[1];
    // Fields: BAN, BUN, CHONG, AVER, ITEM1..ITEM20, ITEMNAME.
    const std::vector<std::string> slot2 = CsvFields(lines[2]);
    ASSERT_EQ(slot2.size(), 25u) << lines[2];
    EXPECT_EQ(slot2[0], "1");
    EXPECT_EQ(slot2[1], "2");
    EXPECT_DOUBLE_EQ(std::stod(slot2[4]), 17.5) << lines[2];
    const std::vector<std::string> slot80 = CsvFields(lines[80]);
    ASSERT_EQ(slot80.size(), 25u) << lines[80];
    EXPECT_EQ(slot80[1], "80");
    for (std::size_t i = 2; i < 24; ++i) EXPECT_EQ(slot80[i], "") << "field " << i;
}
