/*
 * Drives the class-sheet import forms in tests without a user: the load helpers queue a file name,
 * put the data in place and call the form's load handler, whose file dialog takes the oldest
 * queued name. Data comes either from a scripted spreadsheet program or from a real file in
 * neistext. The remaining helpers build the expected closing messages and read back message boxes
 * and score files to compare with them.
 */
#include "tests/scoreforms/ImportFormsFixture.h"

#include <sstream>

#include "platform/system/Windows.h"
#include "scores/malcopy1.h"

namespace scoreformstest {

bool TScriptedFileDialogs::Execute(TFileDialogRequest& r) {
    // Recorded before the answer is filled in, so Asked holds each request as the form made it,
    // cancelled ones included.
    Asked.push_back(r);
    if (Names.empty()) return false;
    r.FileName = Names.front();
    r.Files = {Names.front()};
    Names.erase(Names.begin());
    return true;
}

std::vector<std::string> FixtureLines(const std::string& name) {
    std::vector<std::string> lines;
    for (const AnsiString& line : SheetTextLines(NativeToAnsiPath(NatImportFixtures + name))) lines.push_back(line);
    return lines;
}

const TKindsFixture KindsFixtures[3] = {
    {"xlwt", false, "TRUE", "FALSE"}, {"lo", true, "TRUE", "FALSE"}, {"gnumeric", false, "True", "False"}};

AnsiString TKindsFixture::ClosingMessage(const char* tooWide) const {
    return AnsiString("저장하지 못한 값이 있습니다.\r\n저장한 값: 3건") +
           "\r\n자리수가 맞지 않는 값: 1건\r\n0보다 작은 값: 1건" +
           (Averaged ? "\r\n오류 값(#DIV/0! 등): 2건" : "\r\n오류 값(#DIV/0! 등): 1건") +
           "\r\n참/거짓(TRUE/FALSE) 값: 2건\r\n날짜 값: 2건\r\n시각 값: 1건" +
           "\r\n\r\n저장하지 못한 값의 반과 번호" + "\r\n[자리수가 맞지 않는 값]\r\n3반 3번: " + tooWide +
           "\r\n[0보다 작은 값]\r\n2반 3번: -4" + "\r\n[오류 값(#DIV/0! 등)]\r\n1반 1번: #DIV/0!" +
           (Averaged ? "\r\n1반 4번: #DIV/0!" : "") + "\r\n[참/거짓(TRUE/FALSE) 값]\r\n3반 1번: " + TrueText +
           "\r\n1반 2번: " + FalseText + "\r\n[날짜 값]\r\n2반 2번: 2023-05-01\r\n2반 4번: 5-1" +
           "\r\n[시각 값]\r\n3반 2번: 00:54";
}

void ImportFormsTest::SetUp() {
    ScoreFormsTest::SetUp();
    SetMessageBeepHandler([this](unsigned) { ++beeps; });
}

void ImportFormsTest::TearDown() {
    // The handler captures this, so it must be gone before the fixture is destroyed.
    SetMessageBeepHandler(nullptr);
    ScoreFormsTest::TearDown();
}

void ImportFormsTest::StartGrade2() {
    StartYear(3, 12, 1);
    // 영어 is the beginning of 영어회화, which lets a test see which one a title line selects; 과학
    // belongs to grade 1.
    Subjects({{"2", "1", "kor", "국어"},
              {"2", "2", "mat", "수학"},
              {"2", "5", "eng", "영어"},
              {"2", "6", "enc", "영어회화"},
              {"1", "3", "sci", "과학"}});
}

void ImportFormsTest::LoadLines(TClassSheetImportForm* f, const std::vector<std::string>& lines, const AnsiString& name) {
    std::vector<std::vector<Variant>> sheet;
    std::size_t width = 0;
    for (const std::string& line : lines) {
        std::vector<Variant> row;
        std::string cell;
        // The added tab closes the last cell: "1\t50" gives two cells, and an empty line gives one
        // empty cell.
        for (char ch : line + "\t") {
            if (ch != '\t') {
                cell += ch;
                continue;
            }
            row.emplace_back(AnsiString(cell));
            cell.clear();
        }
        width = std::max(width, row.size());
        sheet.push_back(row);
    }
    for (auto& row : sheet) row.resize(width, Variant(AnsiString()));
    programs.Programs["excel.application"].Sheet = sheet;
    files.Names.push_back(name);
    f->SpeedButton2Click(nullptr);
}

void ImportFormsTest::LoadFixtureFile(TClassSheetImportForm* f, const std::string& fixture, const std::string& as) {
    // Removes any program left by an earlier LoadLines, which would otherwise answer with its own
    // sheet.
    programs.Programs.clear();
    const std::string name = as.empty() ? fixture : as;
    dir.Write("neistext/" + name, zvtest::ReadFileBytes(NatImportFixtures + fixture));
    files.Names.push_back(".\\neistext\\" + AnsiString(name));
    f->SpeedButton2Click(nullptr);
}

void ImportFormsTest::LoadFixtureFileConverting(TClassSheetImportForm* f, const std::string& fixture, const std::string& as) {
    // The call returns the service it replaces, kept here to be put back after the load.
    IProcessService* recording = SetProcessService(nullptr);
    LoadFixtureFile(f, fixture, as);
    SetProcessService(recording);
}

AnsiString ImportFormsTest::NewerErrorsMessage() {
    return AnsiString("저장하지 못한 값이 있습니다.\r\n저장한 값: 3건\r\n오류 값(#DIV/0! 등): 6건") +
           "\r\n\r\n저장하지 못한 값의 반과 번호\r\n[오류 값(#DIV/0! 등)]" +
           "\r\n1반 1번: #SPILL!\r\n3반 1번: #CALC!\r\n1반 2번: #GETTING_DATA\r\n2반 2번: #DIV/0!" +
           "\r\n2반 3번: #BLOCKED!\r\n3반 3번: #N/A";
}

std::string ImportFormsTest::FieldOf(TScoreFileKind kind, const AnsiString& path, int cls, int number,
                                     const AnsiString& field) const {
    const TScoreField& f = ScoreFileField(kind, field);
    // Drops the two leading characters, as in ".\", because dir takes paths relative to its root
    // with forward slashes.
    std::string rel = path.substr(2);
    for (char& ch : rel)
        if (ch == '\\') ch = '/';
    const std::string bytes = dir.Read(rel);
    const auto at = std::size_t(ScoreSlotOffset(kind, cls, number, f.Offset));
    // A field ending exactly at the last byte still counts as present, and padding blanks are
    // kept, as in " 95.5000".
    return at + std::size_t(f.Length) <= bytes.size() ? bytes.substr(at, std::size_t(f.Length)) : "<beyond>";
}

std::vector<std::string> ImportFormsTest::ReadBack(const AnsiString& path, const std::vector<int>& records) {
    std::string rel = path.substr(2);
    for (char& ch : rel)
        if (ch == '\\') ch = '/';
    // Records count from 0 with 80 per class, so class 3, number 12 is 2 * 80 + 11 = 171.
    return DbfreadRowsOf(rel, records);
}

AnsiString ImportFormsTest::LastMessage() const {
    return dialogs->Calls.empty() ? AnsiString() : dialogs->Calls.back().Text;
}

}  // namespace scoreformstest
