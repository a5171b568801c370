/*
 * Loads a class score sheet from a spreadsheet file into a grid, turns a grid into score cells
 * with class and number, and reports what a save could not take. During a load the file's rows
 * pass through FilterRow, which sets the grade and subject choices from the title lines and keeps
 * the heading and number rows. Cells that are not plain values are remembered by row and column,
 * the same key SheetScoreCells looks up. The chosen exam, grade and subject live in state_.
 * ReadyToSave checks and asks before a save; the report's Finish has to run before its Show.
 */
#include "scores/ClassSheetImport.h"

#include <algorithm>

#include "grid/DarAvod.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Ime.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/ScopeExit.h"
#include "scores/ScoreEntry.h"
#include "scores/ScoreFiles.h"
#include "shared/FormSupport.h"
#include "shared/MainState.h"
#include "shared/TableTemplates.h"
#include "shared/ZvCommon.h"

namespace {

// Month n stands at index n - 1; the form relies on this when it turns the list position into the
// exam and back.
const char* const ExamItems[12] = {"1월고사", "2월고사", "3월고사", "4월고사",  "5월고사",  "6월고사",
                                   "7월고사", "8월고사", "9월고사", "10월고사", "11월고사", "12월고사"};
const char* const LoadFilter = "Excel files (*.xls)|*.XLS*|Any files (*.*)|*.*";
// Limits in bytes, not characters: a Korean character takes two in this code page.
const int NameBytes = 19;
const int ShortCodeBytes = 9;

// Whole characters only: a trailing byte never starts a match.
bool Contains(const AnsiString& text, const AnsiString& part) { return AnsiPos(part, text) > 0; }

}  // namespace

// ---- State ----------------------------------------------------------------------------------
void TClassImportState::Reset() {
    Exam = StartExam;
    Grade = 1;
    GradeIndex = 0;
    SubjectCode = 0;
    SubjectIndex = 0;
    // Clears the whole tables, because LoadSubjects takes any code with a short code left in it
    // for a subject.
    for (auto& row : Names) std::fill(std::begin(row), std::end(row), AnsiString());
    for (auto& row : ShortCodes) std::fill(std::begin(row), std::end(row), AnsiString());
    Codes.clear();
}

// Tries the grades in rising order and returns the first that stands alone in the text, or 0 when
// none does. In "2021학년도 3학년" the "1학년" inside the year follows a digit and is passed over, so the
// result is 3.
int TitleGrade(const AnsiString& text) {
    for (int grade = 1; grade <= 3; ++grade) {
        const AnsiString word = IntToStr(grade) + "학년";
        // Goes on after a rejected match, since the same word may stand alone further along.
        for (std::size_t at = text.find(word); at != AnsiString::npos; at = text.find(word, at + 1)) {
            const bool afterDigit = at > 0 && text[at - 1] >= '0' && text[at - 1] <= '9';
            if (!afterDigit && !cp949::IsTrailByteAt(text, at)) return grade;
        }
    }
    return 0;
}

// ---- The cells a save takes -----------------------------------------------------------------
AnsiString HalfWidthDigits(const AnsiString& text) {
    // The full-width forms sit in one row of the code page, in ASCII's order: 0xA3 then
    // 0x80 plus the ASCII byte.
    AnsiString out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = cp949::CharLength(text, i);
        const unsigned char lead = (unsigned char)text[i], trail = n == 2 ? (unsigned char)text[i + 1] : 0;
        // For example 0xA3 0xB5 gives 0x35, the digit 5. A single byte has trail 0, which matches
        // none of the accepted characters and is copied as it is.
        const char ascii = char(trail - 0x80);
        if (lead == 0xA3 && ((ascii >= '0' && ascii <= '9') || ascii == '.' || ascii == '-' || ascii == '+'))
            out += ascii;
        else
            out.append(text, i, n);
        i += n;
    }
    return out;
}

// Reads two kinds of rows. A label such as "3/12" names class 3 and number 12 for every filled
// column of its row. Any other label is the number, and the class comes from the column's heading.
// Cells come out row by row, left to right, and those without a valid class and number are dropped
// without a report.
std::vector<TSheetScoreCell> SheetScoreCells(TStringGrid* grid, const TImportCellKinds& kinds) {
    std::vector<TSheetScoreCell> cells;
    int headerRow = 0;
    for (int r = 1; r < grid->RowCount(); ++r) {
        const AnsiString label = grid->Cells(0, r);
        const std::size_t slash = label.find('/');
        const bool labelled = slash != AnsiString::npos;
        // A sheet may repeat its heading further down. From that row on, the classes are read from
        // the new heading instead of row 0.
        if (!labelled && r > 10 && Contains(Trim(label), "번호")) headerRow = r;
        for (int c = 1; c < grid->ColCount(); ++c) {
            TSheetScoreCell cell{c, r, 0, 0, Trim(grid->Cells(c, r))};
            if (cell.Text.empty()) continue;
            cell.Text = HalfWidthDigits(cell.Text);
            // The key is row first, then column, as FilterRow writes it. A cell that is not found
            // keeps its default kind.
            if (const auto kind = kinds.find({r, c}); kind != kinds.end()) cell.Kind = kind->second;
            if (labelled) {
                cell.Class = LeadingInt(label);
                // A slash further in than the fifth character is not taken for a class and number
                // label: the number becomes 0 and the range check below drops the cell.
                cell.Number = slash < 5 ? LeadingInt(label.substr(slash + 1)) : 0;
            } else {
                cell.Number = LeadingInt(label);
                cell.Class = LeadingInt(grid->Cells(c, headerRow));
            }
            // These limits also catch the 0 set above, so a cell that gets through names a real
            // slot.
            if (cell.Class < 1 || cell.Class > kScoreMaxClasses) continue;
            if (cell.Number < 1 || cell.Number > kScoreSlotsPerClass) continue;
            cells.push_back(cell);
        }
    }
    return cells;
}

namespace {

// What the closing message calls each kind of value left out, in the order it counts them.
const char* const RefusalNames[RefusalKinds] = {
    "점수파일의 학급수를 넘는 반의 값", "자리수가 맞지 않는 값", "0보다 작은 값", "오류 값(#DIV/0! 등)",
    "참/거짓(TRUE/FALSE) 값",          "날짜 값",             "시각 값",
};

}  // namespace

void TImportSaveReport::Refuse(TRefusal why, const TSheetScoreCell& cell) {
    // The count and the list grow together, because Show prints both. The enumerator's value is
    // also the index into RefusalNames, so the two orders have to match.
    ++counts_[int(why)];
    Refused.push_back({why, cell.Class, cell.Number, cell.Text});
}

// Returns true when the cell has been recorded as refused, so the caller must not record it again.
// The kind decides before the text: a date is reported as a date whatever its text looks like.
bool TImportSaveReport::RefuseNoScore(const TSheetScoreCell& cell) {
    switch (cell.Kind) {
    case TImportCellKind::Error: Refuse(TRefusal::Error, cell); return true;
    case TImportCellKind::Truth: Refuse(TRefusal::Truth, cell); return true;
    case TImportCellKind::Date: Refuse(TRefusal::Date, cell); return true;
    case TImportCellKind::Time: Refuse(TRefusal::Time, cell); return true;
    case TImportCellKind::Value: break;
    }
    if (!IsSignedNumber(cell.Text)) return false;
    Refuse(TRefusal::Signed, cell);
    return true;
}

// Shows exactly one message. With nothing refused or failed it is the warning about no scores or
// the closing text. Otherwise a file failure comes first, then an unfinished save, and in both
// cases the refused values go unlisted because no score was saved. Only when the save went through
// are the counts and the single values shown.
void TImportSaveReport::Show(const AnsiString& doneText) const {
    // A sheet that gave no score at all is no finished save, whatever else it did.
    if (Clean() && Written == 0) {
        Application->MessageBox("불러온 파일에서 반과 번호에 맞는 점수를 찾지 못해 저장한 점수가 없습니다.\r\n"
                                "파일을 스프레드시트 프로그램에서 열어 번호 줄(번호, 1반, 2반 등)과 점수를 확인하세요." + Note,
                                "사용자 확인", MB_OK | MB_ICONWARNING);
        return;
    }
    if (Clean()) {
        Application->MessageBox(doneText + Note, "사용자 확인", MB_OK);
        return;
    }
    AnsiString text;
    if (!FileFailed.empty()) {
        text = "점수파일을 만들거나 열 수 없어 저장하지 못했습니다. 점수파일은 모두 저장하기 전 그대로입니다.\r\n" +
               FileFailed;
        if (!Unfinished.empty()) text += "\r\n" + Unfinished;
        Application->MessageBox(text, "사용자 확인", MB_OK | MB_ICONWARNING);
        return;
    }
    if (!Unfinished.empty()) {
        text = "저장하지 못했습니다. 점수파일은 모두 저장하기 전 그대로입니다.\r\n" + Unfinished;
        Application->MessageBox(text, "사용자 확인", MB_OK | MB_ICONWARNING);
        return;
    }
    text = Format("저장하지 못한 값이 있습니다.\r\n저장한 값: %d건", Written);
    for (int k = 0; k < RefusalKinds; ++k)
        if (counts_[k]) text += Format("\r\n%s: %d건", RefusalNames[k], counts_[k]);
    if (!TableFailed.empty()) text += "\r\n" + TableFailed;
    // Each value left out by its slot, kind by kind, so that the teacher finds every one.
    if (!Refused.empty()) text += "\r\n\r\n저장하지 못한 값의 반과 번호";
    for (int k = 0; k < RefusalKinds; ++k) {
        if (counts_[k]) text += Format("\r\n[%s]", RefusalNames[k]);
        // Runs through the whole list once for each kind, which groups the values by kind and
        // keeps their order within it.
        for (const TRefused& r : Refused)
            if (int(r.Why) == k) text += Format("\r\n%d반 %d번: %s", r.Class, r.Number, r.Text);
    }
    // Every message box fits the screen, its text scrolling where long.
    Application->MessageBox(text + Note, "사용자 확인", MB_OK | MB_ICONWARNING);
}

void TImportSaveReport::Finish(TScoreSave& save) {
    // A file that could not be written leaves every file of the save as it was.
    Unfinished = save.Finish(Unfinished, FileFailed.empty());
}

// The sign has to come first and the whole text has to be a number: "-5" passes, while "5" and a
// lone "-" do not. The check for empty text guards the look at the first character.
bool IsSignedNumber(const AnsiString& text) {
    double value = 0;
    return !text.empty() && (text[0] == '-' || text[0] == '+') && TryStrToFloat(text, value);
}

bool ImportNumberText(TScoreFileKind kind, const AnsiString& field, double value, const TSheetScoreCell& cell,
                      TImportSaveReport& report, AnsiString& text) {
    try {
        // text is assigned only when both calls succeed. On a score file error it keeps its old
        // content and the cell is recorded as too wide; other exceptions pass through to the
        // caller.
        text = ScoreNumberText(kind, ScoreFileField(kind, field), value);
        return true;
    } catch (const EScoreFileError&) {
        report.Refuse(TRefusal::TooWide, cell);
        return false;
    }
}

// ---- The class-sheet form -------------------------------------------------------------------
TClassSheetImportForm::TClassSheetImportForm(TComponent* AOwner, TClassImportState& state, const TLayout& layout)
    : TImportForm(AOwner, layout.Name, layout.Caption, 82, layout.Hint), state_(state), layout_(layout) {
    // The work file has a row of its own below the buttons and the choices: a long name shows
    // whole across the form instead of running under the 복사대상 box.
    Label3 = MakeLabel(this, Panel1, "작업파일:", 8, 62, "Label3");
    Label4 = MakeLabel(this, Panel1, "", 80, 62, "Label4");
    Label4->Font()->SetColor(clRed);

    // Below the panel's bevel with a row to spare: the caption's glyphs reach its first row.
    GroupBox1 = MakeGroup(this, Panel1, "GroupBox1", "복사대상", buttonsRight_ + 8, 3, 560, 55);
    // The left edge of the next label. Each list moves it on by 36 for the label, its own width
    // and a gap of 12: 8, 146, 244 and finally 412, which makes the box 408 wide.
    int boxLeft = 8;
    auto list = [&](TLabel*& label, TComboBox*& box, const char* labelName, const char* boxName,
                    const char* caption, int width) {
        label = MakeLabel(this, GroupBox1, caption, boxLeft, 24, labelName);
        box = MakeList(this, GroupBox1, boxName, boxLeft + 36, 20, width);
        boxLeft += 36 + width + 12;
    };
    list(Label5, ComboBox1, "Label5", "ComboBox1", "고사", 90);
    Fill(ComboBox1, ExamItems);
    ComboBox1->SetDropDownCount(12);
    list(Label1, ComboBox3, "Label1", "ComboBox3", "학년", 50);
    for (const char* g : {"1", "2", "3"}) ComboBox3->Items()->Add(g);
    list(Label2, ComboBox4, "Label2", "ComboBox4", "과목", 120);
    ComboBox4->SetDropDownCount(15);
    // As wide as its lists: what a form puts beside it still fits a 1024-pixel screen.
    GroupBox1->SetWidth(boxLeft - 4);

    // The form is the owner of these components and frees them, so the destructor has nothing to
    // delete.
    StringGrid1 = new TStringGrid(this);
    StringGrid1->SetName("StringGrid1");
    StringGrid1->SetParent(this);
    StringGrid1->SetAlign(alClient);
    StringGrid1->SetColor(clInfoBk);
    StringGrid1->SetColCount(31);
    StringGrid1->SetRowCount(81);
    StringGrid1->SetFixedRows(1);
    StringGrid1->SetFixedCols(1);
    StringGrid1->SetDefaultColWidth(40);
    StringGrid1->SetOptions(StringGrid1->Options() << goColSizing << goDrawFocusSelected);

    Query1 = new TQuery(this);
    Query1->SetName("Query1");

    // A hidden grid that the load uses for staging, so that a file being read does not touch the
    // visible one.
    ZIzeDavudaVeda1 = new ZIzeDavudaVeda(this);
    ZIzeDavudaVeda1->SetName("ZIzeDavudaVeda1");
    ZIzeDavudaVeda1->SetVisible(false);
    ZIzeDavudaVeda1->SetParent(this);
    // Raised after the score grid is made, because that grid fills the form and could cover the
    // animation.
    Animate1->BringToFront();

    SpeedButton2->OnClick = [this](TObject* s) { SpeedButton2Click(s); };
    ComboBox1->OnChange = [this](TObject* s) { ComboBox1Change(s); };
    ComboBox3->OnChange = [this](TObject* s) { ComboBox3Change(s); };
    ComboBox4->OnChange = [this](TObject* s) { ComboBox4Change(s); };
    OnCreate = [this](TObject* s) { FormCreate(s); };
    SetActiveControl(StringGrid1);
}

TClassSheetImportForm::~TClassSheetImportForm() = default;

void TClassSheetImportForm::FormCreate(TObject*) {
    SetImeMode(this, IME_MODE_HANGUL);
    GosaKindText = ReadIni(VEDivIniFile, iniGosaKind);
    // A setting that is no month keeps the examination the run last used.
    state_.Exam = GosaMonth(GosaKindText, state_.Exam);
    ComboBox1->SetItemIndex(state_.Exam - 1);
    ComboBox4->Items()->Clear();
    ComboBox3->SetItemIndex(0);
    state_.GradeIndex = 0;
    // The grade has to be set before LoadSubjects, which lists the subjects of state_.Grade.
    state_.Grade = LeadingInt(ComboBox3->Text());
    LoadSubjects();

    StringGrid1->SetCells(0, 0, " 번호");
    for (int i = 1; i <= kScoreMaxClasses; ++i) StringGrid1->SetCells(i, 0, Format(" %2d반", i));
    for (int i = 1; i <= kScoreSlotsPerClass; ++i) StringGrid1->SetCells(0, i, Format("  %2d", i));
    StringGrid1->SetColWidths(0, 60);
    for (int i = 1; i <= kScoreMaxClasses; ++i) StringGrid1->SetColWidths(i, 40);
    OpenDialog1->InitialDir = Format(".\\%4ddata", ProcessingYear);
}

void TClassSheetImportForm::ComboBox1Change(TObject*) { state_.Exam = ComboBox1->ItemIndex() + 1; }

void TClassSheetImportForm::ComboBox3Change(TObject*) {
    state_.GradeIndex = ComboBox3->ItemIndex();
    state_.Grade = LeadingInt(ComboBox3->Text());
    // The subject list belongs to the grade, so it is built again; the position in it is kept as
    // far as the new list reaches.
    LoadSubjects();
}

void TClassSheetImportForm::ComboBox4Change(TObject*) {
    const int i = ComboBox4->ItemIndex();
    // With nothing selected the index is -1; the last valid subject then stays in place.
    if (i < 0 || i >= int(state_.Codes.size())) return;
    state_.SubjectIndex = i;
    state_.SubjectCode = state_.Codes[std::size_t(i)];
}

// Works in two steps: it reads the subjects of all three grades into the state's tables, then
// lists those of the current grade. Entry i of ComboBox4 and Codes[i] are the same subject, so the
// two have to be filled together. When two rows share a grade and code, the later one wins.
void TClassSheetImportForm::LoadSubjects() {
    Query1->Close();
    Query1->SQL()->Clear();
    Query1->SetDatabaseName(DataFolder);
    Query1->SQL()->Add("Select * from subname.dbf kname where kname.gamok <> '' and kname.kgcode <> '' ");
    Query1->Open();
    using namespace templates::subname;
    for (Query1->First(); !Query1->Eof(); Query1->Next()) {
        const int grade = LeadingInt(Trim(Query1->FieldByName(HAK)->AsString()));
        const int code = LeadingInt(Trim(Query1->FieldByName(GCODE)->AsString()));
        // Rows the tables have no place for are left out; long texts are cut on whole characters.
        if (grade < 1 || grade > 3 || code < 1 || code > kImportSubjectCodes) continue;
        state_.Names[grade][code] = cp949::CutToWidth(Trim(Query1->FieldByName(GAMOK)->AsString()), NameBytes);
        state_.ShortCodes[grade][code] =
            cp949::CutToWidth(Trim(Query1->FieldByName(KGCODE)->AsString()), ShortCodeBytes);
    }
    Query1->Close();

    ComboBox4->Items()->Clear();
    state_.Codes.clear();
    // Keeps the table index valid even when the list text gave no usable grade.
    const int grade = std::clamp(state_.Grade, 1, 3);
    for (int code = 1; code <= kImportSubjectCodes; ++code) {
        // An empty short code marks a code without a subject in this grade.
        if (state_.ShortCodes[grade][code].empty()) continue;
        ComboBox4->Items()->Add(state_.Names[grade][code]);
        state_.Codes.push_back(code);
    }
    // A grade without subjects has none to save into.
    if (state_.Codes.empty()) {
        state_.SubjectCode = 0;
        return;
    }
    // Position 7 in a grade with only 5 subjects becomes 4, the last one.
    state_.SubjectIndex = std::clamp(state_.SubjectIndex, 0, int(state_.Codes.size()) - 1);
    ComboBox4->SetItemIndex(state_.SubjectIndex);
    state_.SubjectCode = state_.Codes[std::size_t(state_.SubjectIndex)];
}

// ---- Loading --------------------------------------------------------------------------------
void TClassSheetImportForm::SpeedButton2Click(TObject*) {
    OpenDialog1->Filter = LoadFilter;
    OpenDialog1->InitialDir = ".\\neistext";
    TLoadNames names(this, Label4, OpenDialog1);
    if (!OpenDialog1->Execute()) return;
    const AnsiString name = OpenDialog1->FileName;
    if (name.empty()) return;
    // The name is compared in lower case, and .xlsx passes too because it contains .xls.
    if (layout_.CheckExtension && !Contains(LowerCase(name), ".xls")) {
        Application->MessageBox("엑셀파일만 지원합니다.", "사용자 확인", MB_OK);
        return;
    }
    Label4->SetCaption(ExtractFileName(name));
    // A file that cannot be read ends the load with its message and leaves the grid as it was.
    rowsStarted_ = false;
    // Stops the animation on every way out from here on, including an exception from the import.
    auto stop = ScopeExit([this] { StopAnimation(); });
    TImportStaging staging;
    staging.Form = this;
    staging.Grid = ZIzeDavudaVeda1;
    staging.Animate = Animate1;
    staging.CaptionPrefix = layout_.CaptionPrefix;
    staging.CaptionFile = name;
    staging.UpperCaseOpenName = true;
    ImportSheetRows(staging, name, [this](const TImportFields& fields) { FilterRow(fields); });
    // A file that yields no row never reaches FilterRow, so the old sheet is cleared here instead.
    if (!rowsStarted_) StartRows();
    FinishRows();
    // Reached only after the whole load; a return or an exception above leaves names without this
    // call.
    names.Loaded();
}

// Runs once per load, when the first row arrives, and empties the grid except for the first two
// cells of the heading row. The remembered kinds have to go as well, or they would attach to the
// new sheet's values.
void TClassSheetImportForm::StartRows() {
    for (int r = 0; r < StringGrid1->RowCount(); ++r)
        for (int c = 0; c < StringGrid1->ColCount(); ++c)
            if (r > 0 || c > 1) StringGrid1->SetCells(c, r, "");
    rowsStarted_ = true;
    cellKinds_.clear();
    rowsTaken_ = 0;
    widestRow_ = 0;
}

// Sorts a row by its first cell, held in Slots[1]. The tests do not exclude each other, so one
// line may give both the year with the grade and the subject. A row that matches none of them is
// left out.
void TClassSheetImportForm::FilterRow(const TImportFields& fields) {
    if (!rowsStarted_) StartRows();
    if (fields.Count < 1) return;
    const AnsiString& f1 = fields.Slots[1];
    if (Contains(f1, "학년도")) {
        if (const int grade = TitleGrade(f1)) ComboBox3->SetItemIndex(grade - 1);
        // Setting the index from code raises no OnChange, so the handler is called directly. It
        // also loads the grade's subjects, among which a subject line that follows is looked up.
        ComboBox3Change(ComboBox3);
    }
    if (Contains(f1, "교과목")) {
        for (int i = 0; i < ComboBox4->Items()->Count(); ++i) {
            const AnsiString item = ComboBox4->Items()->Strings(i);
            // The loop does not stop at a match, so among several names found in the line the last
            // in the list wins.
            if (!item.empty() && Contains(f1, item)) ComboBox4->SetItemIndex(i);
        }
        ComboBox4Change(ComboBox4);
        SubjectLine(f1);
    }
    const int first = LeadingInt(f1);
    // Keeps the heading line and the rows that start with a number from 1 to 60. A label such as
    // "3/12" counts by its leading 3.
    if ((first >= 1 && first <= 60) || Contains(f1, "번호")) {
        const int n = fields.Count;
        widestRow_ = std::max(widestRow_, n);
        // The heading line keeps the grid's own " 번호".
        for (int p = rowsTaken_ == 0 ? 2 : 1; p <= n; ++p) {
            StringGrid1->SetCells(p - 1, rowsTaken_, fields.Slots[p]);
            // Slot p lies in column p - 1. Only kinds other than plain values are stored, under
            // the row and column the cell has in the grid.
            if (fields.Kinds[p] != TImportCellKind::Value) cellKinds_[{rowsTaken_, p - 1}] = fields.Kinds[p];
        }
        // Counts only the rows kept, so they follow each other in the grid without gaps.
        ++rowsTaken_;
    }
}

void TClassSheetImportForm::FinishRows() {
    // Cuts the grid to the rows and columns the file filled, but never below one of each.
    StringGrid1->SetRowCount(std::max(rowsTaken_, 1));
    StringGrid1->SetColCount(std::max(widestRow_, 1));
}

// ---- Saving ---------------------------------------------------------------------------------
bool TClassSheetImportForm::ReadyToSave(const AnsiString& question) {
    // The dialog still holds this pattern as its name until a file has been chosen.
    if (OpenDialog1->FileName == "*.xls") {
        MessageBeep(0);
        Application->MessageBox("먼저 파일을 불러오세요", "사용자 확인", MB_OK);
        return false;
    }
    if (ComboBox4->ItemIndex() < 0 || state_.Codes.empty()) {
        MessageBeep(0);
        Application->MessageBox("저장할 과목이 없습니다. 과목을 등록한 후 다시 처리하세요.", "사용자 확인",
                                MB_OK | MB_ICONWARNING);
        return false;
    }
    // Asked last, so that the question appears only when there is a file and a subject to save
    // into.
    if (Application->MessageBox(question, "사용자 확인", MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
    // Takes the subject from the list as it stands now, so that the save goes to the one the user
    // sees.
    state_.SubjectIndex = ComboBox4->ItemIndex();
    state_.SubjectCode = state_.Codes[std::size_t(state_.SubjectIndex)];
    return true;
}
