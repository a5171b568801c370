/*
 * Sets up a school year on disk and on screen for the score-form tests and reads back what the
 * forms saved. StartYear comes first; the subject, student and score tables are then filled in
 * before a form is opened on them. Results can be checked in two ways: as raw bytes cut out at a
 * slot's computed offset, or as rows parsed by a Python dBase reader, which does not depend on the
 * program's own file code.
 */
#include "tests/scoreforms/ScoreFormsFixture.h"

#include <unistd.h>

#include <sstream>

#include "shared/StudentTable.h"
#include "shared/TableTemplates.h"

namespace scoreformstest {

namespace {

const char* const kPython = "/usr/bin/python3";

// Empty numbers are NUL bytes in some fields, which dbfread's stock parser refuses; this
// parser reads them as blanks, as the program does.
const char* const kReader =
    "import sys, dbfread\n"
    "class Parser(dbfread.FieldParser):\n"
    "    def parseN(self, field, data):\n"
    "        return dbfread.FieldParser.parseN(self, field, data.replace(b'\\0', b' '))\n"
    "rows = list(dbfread.DBF(sys.argv[1], encoding='cp949', parserclass=Parser))\n"
    "for i in map(int, sys.argv[2:]):\n"
    "    print('|'.join('' if v is None else str(v) for v in rows[i].values()))\n";

}  // namespace

AnsiString Shown(double v) { return Format(" %6.2f ", v); }

// The four decimals normally hide the small addition: 40 becomes " 40.0000", eight characters
// wide. It matters only for a value just short of a rounding step, which it tips upward.
std::string Stored(double v) { return Format("%8.4f", v + 0.00001); }

void ScoreFormsTest::StartYear(int classes1, int classes2, int classes3) {
    Start(Year, classes1, classes2, classes3);
    main->Show();
    Application->ProcessMessages();
    // Dialogs raised during start-up are forgotten, so a test can count or index only the calls it
    // causes itself.
    dialogs->Calls.clear();
}

void ScoreFormsTest::Subjects(const std::vector<std::vector<AnsiString>>& rows) {
    TDbfFile::Create(DataFolder + templates::subname::kTableName, templates::subname::Layout(), rows);
}

// Fills in slots that the year's student table must already hold; none are added. A failed ASSERT
// leaves only this helper, so the calling test runs on with the remaining students unset.
void ScoreFormsTest::Students(const std::vector<TStudent>& students) {
    TTable t(nullptr);
    t.SetDatabaseName(DataFolder);
    t.SetTableName(student::kTableName);
    t.Open();
    for (const TStudent& s : students) {
        ASSERT_TRUE(student::LocateSlot(&t, s.Grade, s.Class, s.Number));
        t.Edit();
        t.FieldByName(student::NAME)->SetAsString(s.Name);
        t.FieldByName(student::JAEHAK)->SetAsInteger(s.Status);
        t.FieldByName(student::SKILL)->SetAsInteger(s.Skill);
        t.Post();
    }
}

std::string ScoreFormsTest::ScoreFileRel(int exam, int grade, int code) const {
    // Exam 5, grade 2, code 1 gives "2012data/05-2-01.dbf".
    return Format("%ddata/%02d-%d-%02d.dbf", Year, exam, grade, code);
}

void ScoreFormsTest::MakeScoreFile(int exam, int grade, int code, int classes) {
    ASSERT_TRUE(CreateScoreFile(ExamScoreFile, ExamScoreFileName(Year, exam, grade, code),
                                classes < 0 ? ClassCounts[grade] : classes));
}

void ScoreFormsTest::PutField(int exam, int grade, int code, int cls, int number, const AnsiString& field,
                              const AnsiString& text) {
    TScoreFile f(ExamScoreFile, ExamScoreFileName(Year, exam, grade, code), TScoreFile::smReadWrite);
    // The caller supplies any padding the field needs, as in " 40.0000" for a score.
    f.WriteRaw(cls, number, field, text);
}

std::string ScoreFormsTest::ScoreFileBytes(int exam, int grade, int code) const {
    return dir.Read(ScoreFileRel(exam, grade, code));
}

std::string ScoreFormsTest::Field(int exam, int grade, int code, int cls, int number, const AnsiString& field) const {
    const TScoreField& f = ScoreFileField(ExamScoreFile, field);
    const std::string bytes = ScoreFileBytes(exam, grade, code);
    const auto at = std::size_t(ScoreSlotOffset(ExamScoreFile, cls, number, f.Offset));
    // The check covers the field's end, because substr would quietly return a shortened field at
    // the end of the file and throw beyond it.
    return at + std::size_t(f.Length) <= bytes.size() ? bytes.substr(at, std::size_t(f.Length)) : "<beyond>";
}

void ScoreFormsTest::CloseWithButton(TScoreEntryForm* f) {
    formstest::ClickControl(f->SpeedButton4);
    // The form is gone after this, so the caller's pointer must not be used again.
    EXPECT_TRUE(Freed(f));
}

bool ScoreFormsTest::HaveDbfread() {
    if (::access(kPython, X_OK) != 0) return false;
    return zvtest::RunCommand(std::string(kPython) + " -c 'import dbfread' 2>/dev/null").Status == 0;
}

std::vector<std::string> ScoreFormsTest::DbfreadRows(int exam, int grade, int code, const std::vector<int>& records) {
    return DbfreadRowsOf(ScoreFileRel(exam, grade, code), records);
}

std::vector<std::string> ScoreFormsTest::DbfreadRowsOf(const std::string& rel, const std::vector<int>& records) {
    dir.Write("read.py", kReader);
    // Script and table are both named by relative path, so the command relies on running in the
    // test's own folder.
    std::string command = std::string(kPython) + " read.py " + rel;
    // Indexes count records from 0 in file order.
    for (int r : records) command += " " + std::to_string(r);
    const zvtest::TRun run = zvtest::RunCommand(command);
    // The exit status is not looked at; a failed read shows as fewer lines than records asked for,
    // so callers check the count before indexing.
    std::vector<std::string> lines;
    std::istringstream in(run.Output);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace scoreformstest
