#include "tests/scoreforms/ImportFormsFixture.h"

#include <sstream>

#include "scores/malcopy1.h"

namespace scoreformstest {

bool TScriptedFileDialogs::Execute(TFileDialogRequest& r) {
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

void ImportFormsTest::SetUp() {
    ScoreFormsTest::SetUp();
    SetMessageBeepHandler([this](unsigned) { ++beeps; });
}

void ImportFormsTest::TearDown() {
    SetMessageBeepHandler(nullptr);
    ScoreFormsTest::TearDown();
}

void ImportFormsTest::StartGrade2() {
    StartYear(3, 12, 1);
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

void ImportFormsTest::LoadFixtureFile(TClassSheetImportForm* f, const std::string& fixture) {
    programs.Programs.clear();
    dir.Write("neistext/" + fixture, zvtest::ReadFileBytes(NatImportFixtures + fixture));
    files.Names.push_back(".\\neistext\\" + AnsiString(fixture));
    f->SpeedButton2Click(nullptr);
}

std::string ImportFormsTest::FieldOf(TScoreFileKind kind, const AnsiString& path, int cls, int number,
                                     const AnsiString& field) const {
    const TScoreField& f = ScoreFileField(kind, field);
    std::string rel = path.substr(2);
    for (char& ch : rel)
        if (ch == '\\') ch = '/';
    const std::string bytes = dir.Read(rel);
    const auto at = std::size_t(ScoreSlotOffset(kind, cls, number, f.Offset));
    return at + std::size_t(f.Length) <= bytes.size() ? bytes.substr(at, std::size_t(f.Length)) : "<beyond>";
}

std::vector<std::string> ImportFormsTest::ReadBack(const AnsiString& path, const std::vector<int>& records) {
    std::string rel = path.substr(2);
    for (char& ch : rel)
        if (ch == '\\') ch = '/';
    return DbfreadRowsOf(rel, records);
}

AnsiString ImportFormsTest::LastMessage() const {
    return dialogs->Calls.empty() ? AnsiString() : dialogs->Calls.back().Text;
}

}  // namespace scoreformstest
