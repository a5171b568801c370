/*
 * Imports the end-of-term sheet of one class into the semester grade files. SheetTextLines turns
 * the workbook into tab-separated lines, and ParseLines spreads them over three grids that share
 * columns and rows: scores in StringGrid1, achievements in StringGrid2, ranks in StringGrid3. Row
 * 1 of StringGrid1 maps each subject column to a stored subject code, which the user can correct
 * before saving. SpeedButton3Click works from the grids alone, so whatever they show then is what
 * gets written, for the grade, class and semester chosen in the lists.
 */
#include "scores/malcopy1.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "grid/DarAvod.h"
#include "grid/DarAvod_editors.h"
#include "platform/controls/ComCtrls.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/ScopeExit.h"
#include "scores/ImportStaging.h"
#include "scores/ScoreEntry.h"
#include "scores/ScoreFiles.h"
#include "scores/WorkbookConversion.h"
#include "shared/FormSupport.h"
#include "shared/MainState.h"
#include "shared/TableTemplates.h"
#include "shared/ZvCommon.h"
#include "spreadsheet/UBiffNumFormat.h"
#include "spreadsheet/UBiffRecords.h"

Tmalcopyform1* malcopyform1 = nullptr;

// The state is built at the first call, so it does not depend on the start-up order of other
// units.
TSemesterImportState& MalcopyState() {
    static TSemesterImportState state;
    return state;
}

void StartUpMalcopyUnit() { MalcopyState() = TSemesterImportState(); }

namespace {

// The leading 0 matters: the save reads the number at the start of the mapping cell and takes 0 as
// a subject without a code.
const char* const NotMapped = "0-설정안됨";
const char* const SemesterItems[2] = {"1학기고사", "2학기고사"};
// Student rows are grid rows 2 to 81; the save reads no further.
const int StudentRows = 80;

// AnsiPos counts from 1 and gives 0 when the part is not found.
bool Contains(const AnsiString& text, const AnsiString& part) { return AnsiPos(part, text) > 0; }

// These three subjects have their own achievement scale and are saved on their achievement, even
// without a score. The name must match exactly.
bool IsArtsSubject(const AnsiString& subject) { return subject == "음악" || subject == "미술" || subject == "체육"; }

}  // namespace

// ---- Reading the sheet ----------------------------------------------------------------------
std::vector<AnsiString> SheetTextLines(const AnsiString& fileName) {
    const TReadableWorkbook book(fileName);
    TWorkbook wb;
    book.LoadInto(wb);
    std::vector<AnsiString> lines;
    const Integer active = wb.GetActiveSheet();
    // A workbook whose active sheet is no worksheet gives no lines rather than an error.
    if (active < 0 || active >= wb.SheetCount() || !wb.IsWorksheet(active)) return lines;
    TWorkSheet* sheet = wb.GetWorkSheets(active);
    // The used range is the cells' extent: a ROW record may claim columns from A on.
    const TCellList& cells = sheet->Cells().Cells();
    // The bounds start inverted, so the first cell found sets them; on a sheet without cells
    // Bottom stays -1 and the loop below never runs.
    TBiffCellRange used{256, cells.Count(), -1, -1};
    for (int r = 0; r < cells.Count(); ++r) {
        const TCellRecordList* row = cells.Row(r);
        if (!row || row->Count() == 0) continue;
        used.Top = std::min(used.Top, r);
        used.Bottom = r;
        for (int i = 0; i < row->Count(); ++i) {
            used.Left = std::min<Integer>(used.Left, row->Column(i));
            used.Right = std::max<Integer>(used.Right, row->Column(i));
        }
    }
    for (Integer r = used.Top; r <= used.Bottom; ++r) {
        AnsiString line;
        for (Integer c = used.Left; c <= used.Right; ++c) {
            // The tab is written before the cell is looked at, so empty and merged cells still
            // count as fields and each field keeps its column position.
            if (c > used.Left) line += '\t';
            TBiffCellRange merge;
            // Only the top left cell of a merged area gives its text; the others stay empty
            // fields.
            if (sheet->CellMergedBounds(r, c, merge) && (merge.Top != r || merge.Left != c)) continue;
            TBiffCellValue value;
            sheet->Cells().GetValue(r, c, value);
            const WideString format = value.XF >= 0 ? wb.Globals().GetFormat(value.XF).Format : WideString();
            TColor colour = clNone;
            // Numbers and dates come out as their cell format shows them, then go to code page
            // 949, in which the later steps measure lengths in bytes.
            line += cp949::FromWide(BiffFormatValue(value.Value, format, colour, wb.Globals().Dates1904()));
        }
        lines.push_back(line);
    }
    return lines;
}

// ---- Texts ----------------------------------------------------------------------------------
int AchievementLevel(const AnsiString& achievement, const AnsiString& subject, int settingsYear, int grade) {
    // The first grade of 2012 and later is marked in letters, the rest in words. A text that
    // matches nothing gives level 0.
    int level = 0;
    if (settingsYear >= 2012 && grade == 1) {
        struct Letter {
            const char* text;
            int arts, other;
        };
        static const Letter letters[] = {{"A", 5, 5}, {"B", 3, 4}, {"C", 1, 3}, {"D", 0, 2}, {"E", 0, 1}};
        const bool arts = IsArtsSubject(subject);
        for (const Letter& l : letters) {
            if (arts && l.arts == 0) continue;
            // The loop runs on after a match, so the last letter found counts. "B" gives 3 for an
            // arts subject and 4 for another one; D and E have no arts level and are passed over.
            if (Contains(achievement, l.text)) level = arts ? l.arts : l.other;
        }
        return level;
    }
    static const std::pair<const char*, int> words[] = {{"수", 5},   {"우", 4},   {"미", 3},   {"양", 2},
                                                        {"가", 1},   {"우수", 5}, {"보통", 3}, {"미흡", 1}};
    // Whole texts are compared, not parts: "우수" is 5 and must not be taken for "우", which is 4.
    for (const auto& [word, code] : words)
        if (achievement == word) level = code;
    return level;
}

// Splits a text such as "3(2)/35": the number in front gives Rank 3, the one in brackets Ties 2,
// the one after the slash Count 35. Without a bracket or a slash, that member keeps its initial
// value.
TRankText ParseRankText(const AnsiString& text) {
    TRankText r;
    r.Rank = LeadingInt(text);
    const std::size_t open = text.find('(');
    if (open != AnsiString::npos) {
        r.Ties = 0;
        // A bracket at position 12 or later is not read and Ties stays 0; the inner text also ends
        // at position 12 if no closing bracket comes before.
        if (open < 12) {
            AnsiString inner;
            for (std::size_t i = open + 1; i < text.size() && i < 12 && text[i] != ')'; ++i) inner += text[i];
            r.Ties = LeadingInt(inner);
        }
    }
    const std::size_t slash = text.find('/');
    if (slash != AnsiString::npos && slash < 16) r.Count = LeadingInt(text.substr(slash + 1));
    return r;
}

// Gives the name under which subname.dbf is searched. "한문[재량]" is cut at its bracket, byte 4, and
// becomes "한문". The search starts at byte 4, so a name that opens with the bracket is not cut
// there.
AnsiString LookupSubjectName(const AnsiString& subject) {
    if (Contains(subject, "기술")) return "기술가정";
    if (Contains(subject, "[재량]")) {
        // The trail byte test keeps the second half of a Korean character from being taken for a
        // bracket, which would split the character.
        for (std::size_t i = 4; i < subject.size() && i < 20; ++i)
            if (subject[i] == '[' && !cp949::IsTrailByteAt(subject, i)) return subject.substr(0, i);
    }
    return subject;
}

// ---- The form -------------------------------------------------------------------------------
Tmalcopyform1::Tmalcopyform1(TComponent* AOwner)
    : TImportForm(AOwner, "malcopyform1", "REVU  출력파일 읽어오기 => 학기말성적 읽어오기", 41,
                  "교무/학사-성적-성적조회-학기말성적종합일람표조회에서 학급별로 조회하여 액셀파일로 저장한 파일을  "
                  "읽어온다.") {
    int left = buttonsRight_ + 8;
    // Places a label and its list side by side and moves left on for the next pair: a list 50 wide
    // takes 64 + 50 + 12 = 126.
    auto list = [&](TLabel*& label, TComboBox*& box, const char* labelName, const char* boxName, const char* caption,
                    int width) {
        label = MakeLabel(this, Panel1, caption, left, 14, labelName);
        box = MakeList(this, Panel1, boxName, left + 64, 10, width);
        left += 64 + width + 12;
    };
    list(Label1, ComboBox3, "Label1", "ComboBox3", "저장학년", 50);
    for (const char* g : {"1", "2", "3"}) ComboBox3->Items()->Add(g);
    list(Label2, ComboBox4, "Label2", "ComboBox4", "저장학급", 50);
    list(Label3, ComboBox1, "Label3", "ComboBox1", "저장고사", 100);
    Fill(ComboBox1, SemesterItems);
    Label4 = MakeLabel(this, Panel1, "", left, 14, "Label4");
    Label4->Font()->SetColor(clRed);

    // Only the score grid is seen. The two others hold achievements and ranks at the same column
    // and row, which is how the save finds what belongs together.
    StringGrid1 = MakeGrid("StringGrid1", true);
    StringGrid2 = MakeGrid("StringGrid2", false);
    StringGrid3 = MakeGrid("StringGrid3", false);
    StringGrid1->ControlLook()->SetDropDownAlwaysVisible(true);
    StringGrid1->OnSelectCell = [this](TObject* s, int c, int r, bool& can) { StringGrid1SelectCell(s, c, r, can); };
    StringGrid1->OnGetEditorType = [this](TObject* s, int c, int r, TEditorType& e) {
        StringGrid1GetEditorType(s, c, r, e);
    };
    StringGrid1->OnHasComboBox = [this](TObject* s, int c, int r, bool& has) { StringGrid1HasComboBox(s, c, r, has); };

    Animate1->BringToFront();
    Query1 = new TQuery(this);
    Query1->SetName("Query1");
    Table1 = new TTable(this);
    Table1->SetName("Table1");

    SpeedButton2->OnClick = [this](TObject* s) { SpeedButton2Click(s); };
    SpeedButton3->OnClick = [this](TObject* s) { SpeedButton3Click(s); };
    ComboBox3->OnChange = [this](TObject* s) { ComboBox3Change(s); };
    ComboBox4->OnChange = [this](TObject* s) { ComboBox4Change(s); };
    OnCreate = [this](TObject* s) { FormCreate(s); };
    SetActiveControl(StringGrid1);
    malcopyform1 = this;
}

Tmalcopyform1::~Tmalcopyform1() {
    // A form built later has taken over the pointer, and then it must stay.
    if (malcopyform1 == this) malcopyform1 = nullptr;
}

ZIzeDavudaVeda* Tmalcopyform1::MakeGrid(const char* name, bool visible) {
    auto* g = new ZIzeDavudaVeda(this);
    g->SetName(name);
    g->SetParent(this);
    g->SetAlign(alClient);
    g->SetVisible(visible);
    g->SetColCount(100);
    g->SetRowCount(500);
    // Only row 0 is fixed. Row 1 holds the mapping and has to stay open to editing.
    g->SetFixedRows(1);
    g->SetFixedCols(1);
    g->SetDefaultColWidth(100);
    g->SetDefaultRowHeight(21);
    g->SetOptions(g->Options() << goEditing);
    g->SetHint("저장과목 수정은 더블클릭");
    return g;
}

TWinControl* Tmalcopyform1::MainGrid() const { return StringGrid1; }

int Tmalcopyform1::SettingsYear() const {
    // The year the log-in chose when the settings file could not take it.
    if (UnstoredSettingsYear != 0) return UnstoredSettingsYear;
    // A missing or unreadable year becomes 0, which takes the paths for years before 2012 in
    // AchievementLevel and ParseLines.
    return StrToIntDef(Trim(ReadIni(VEDivIniFile, iniYearKind)), 0);
}

// Lists the classes of the grade and keeps the class chosen before as far as it exists. With index
// 7 kept and a grade of 6 classes, the index becomes 5 and the class 6. A grade outside 1 to 3
// must not reach ClassCounts and gets an empty list.
void Tmalcopyform1::FillClassBox(int grade) {
    auto& st = MalcopyState();
    ComboBox4->Items()->Clear();
    const int count = grade >= 1 && grade <= 3 ? std::clamp(ClassCounts[grade], 0, kScoreMaxClasses) : 0;
    for (int i = 1; i <= count; ++i) ComboBox4->Items()->Add(IntToStr(i));
    // A grade without classes leaves nothing selected and class 0, which no save writes.
    st.ClassIndex = std::min(st.ClassIndex, ComboBox4->Items()->Count() - 1);
    if (st.ClassIndex < 0) st.ClassIndex = 0;
    ComboBox4->SetItemIndex(count > 0 ? st.ClassIndex : -1);
    st.Class = LeadingInt(ComboBox4->Text());
}

void Tmalcopyform1::FormCreate(TObject*) {
    GosaKindText = ReadIni(VEDivIniFile, iniGosaKind);
    const int month = GosaMonth(GosaKindText, GosaMonthSemesterGrades);
    auto& st = MalcopyState();
    st.Grade = 1;
    ComboBox3->SetItemIndex(0);
    FillClassBox(1);
    for (ZIzeDavudaVeda* g : {StringGrid1, StringGrid2, StringGrid3}) {
        g->SetCellEx(0, 0, "");
        g->SetCellEx(1, 0, "NEIS과목");
        g->SetCellEx(0, 1, " 번호");
        g->SetCellEx(1, 1, "QN저장과목");
        g->SetColWidths(0, 60);
        g->SetColWidths(1, g == StringGrid1 ? 100 : 80);
        // Student i stands in row i + 1, as rows 0 and 1 are the headings.
        for (int i = 1; i <= StudentRows; ++i) g->SetCellEx(0, i + 1, Format("  %2d", i));
    }
    // Examination months after August belong to the second semester: 8 selects item 0, 9 selects
    // item 1.
    ComboBox1->SetItemIndex(month > 8 ? 1 : 0);
}

// The class list depends on the grade, so it is rebuilt, and ClassIndex may be lowered to fit.
void Tmalcopyform1::ComboBox3Change(TObject*) {
    MalcopyState().Grade = LeadingInt(ComboBox3->Text());
    FillClassBox(MalcopyState().Grade);
}

void Tmalcopyform1::ComboBox4Change(TObject*) {
    // With nothing selected ItemIndex is -1; the kept index must not go below 0.
    MalcopyState().ClassIndex = std::max(ComboBox4->ItemIndex(), 0);
    MalcopyState().Class = LeadingInt(ComboBox4->Text());
}

// ---- The mapping editor ---------------------------------------------------------------------
void Tmalcopyform1::StringGrid1SelectCell(TObject*, int ACol, int ARow, bool& CanSelect) {
    // The double-click hint is shown only over the mapping cells, row 1 from column 2 on.
    StringGrid1->SetShowHint(ARow == 1 && ACol > 1);
    CanSelect = true;
}

void Tmalcopyform1::StringGrid1HasComboBox(TObject*, int ACol, int ARow, bool& HasComboBox) {
    HasComboBox = ARow == 1 && ACol > 1;
}

void Tmalcopyform1::StringGrid1GetEditorType(TObject*, int ACol, int ARow, TEditorType& AEditor) {
    if (ARow == 1 && ACol >= 1) AEditor = edComboEdit;
    // The grid has one combo editor; its list is rebuilt for the grade chosen now.
    StringGrid1->ClearComboString();
    Query1->Close();
    Query1->SQL()->Clear();
    Query1->SetDatabaseName(DataFolder);
    Query1->SQL()->Add("Select * from subname.dbf where hak=:hak");
    Query1->ParamByName("hak")->SetAsInteger(ComboBox3->ItemIndex() + 1);
    Query1->Open();
    using namespace templates::subname;
    int added = 0;
    for (Query1->First(); !Query1->Eof(); Query1->Next()) {
        const AnsiString name = Trim(Query1->FieldByName(GAMOK)->AsString());
        // Lengths are in bytes: a name needs more than 2, so a single Korean character is left out
        // of the list.
        if (name.size() > 2) {
            // The entry is "code-name", for example "12-" and the name; the save gets the code
            // back from the number in front.
            StringGrid1->AddComboString(
                Format("%d-%s", LeadingInt(Trim(Query1->FieldByName(GCODE)->AsString())), name));
            ++added;
        }
    }
    Query1->Close();
    StringGrid1->AddComboString(NotMapped);
    // One more than the subjects, so that the entry for no mapping is visible without scrolling.
    StringGrid1->Editors().Combo->SetDropDownCount(added + 1);
}

// ---- Loading --------------------------------------------------------------------------------
void Tmalcopyform1::MapSubject(int col, int row, const AnsiString& subject) {
    // The cell is first set to unmapped and overwritten when the name is found for the grade; if
    // several records match, the last one stands.
    const AnsiString name = LookupSubjectName(subject);
    StringGrid1->SetCellEx(col, row, NotMapped);
    Query1->Close();
    Query1->SQL()->Clear();
    Query1->SetDatabaseName(DataFolder);
    // The name goes as a parameter: a quote in a sheet's subject is text, not SQL.
    Query1->SQL()->Add("Select * from subname.dbf where hak=:hak and gamok=:gamok");
    // The grade comes from the list, so ParseLines must have set it from the title line before
    // subjects are mapped.
    Query1->ParamByName("hak")->SetAsInteger(ComboBox3->ItemIndex() + 1);
    Query1->ParamByName("gamok")->SetAsString(name);
    Query1->Open();
    using namespace templates::subname;
    for (Query1->First(); !Query1->Eof(); Query1->Next())
        StringGrid1->SetCellEx(col, row,
                               Format("%d-%s", LeadingInt(Trim(Query1->FieldByName(GCODE)->AsString())),
                                      Trim(Query1->FieldByName(GAMOK)->AsString())));
    Query1->Close();
}

void Tmalcopyform1::SpeedButton2Click(TObject*) {
    SettingsYear();
    // Like the other imports, the dialog starts where the exports are kept.
    OpenDialog1->InitialDir = ".\\neistext";
    TLoadNames names(this, Label4, OpenDialog1);
    if (!OpenDialog1->Execute()) return;
    const AnsiString name = OpenDialog1->FileName;
    // The lower-case path is only searched for ".xls", so ".xlsx" passes as well.
    if (!Contains(LowerCase(name), ".xls")) {
        Application->MessageBox("엑셀파일만 지원합니다.", "사용자 확인", MB_OK);
        return;
    }
    StartAnimation();
    // Ends the animation on every way out of the method, the early return after a failed read
    // included.
    auto stop = ScopeExit([this] { StopAnimation(); });
    SetCaption("학기말성적 읽어오기 파일명 => " + ExtractFileName(name));
    Label4->SetCaption(ExtractFileName(name));
    // The file is read first: one the engine cannot read leaves the grids as they were.
    std::vector<AnsiString> lines;
    try {
        lines = SheetTextLines(name);
    } catch (const std::exception& e) {
        names.PutBack();
        Application->MessageBox(e.what(), "사용자 확인", MB_OK | MB_ICONERROR);
        return;
    }
    // Everything but the four heading cells at the top left is emptied, so nothing of the previous
    // class remains. The student numbers in column 0 go too; the score lines bring them back.
    const int cols = StringGrid1->GetColCountEx(), rows = StringGrid1->GetRowCountEx();
    for (ZIzeDavudaVeda* g : {StringGrid1, StringGrid2, StringGrid3})
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                if (c >= 2 || r >= 2) g->SetCellEx(c, r, "");
    ParseLines(lines);
    names.Loaded();
}

void Tmalcopyform1::ParseLines(const std::vector<AnsiString>& lines) {
    const int year = SettingsYear();
    // Lines of one student in the sheet: three from 2012 on for grades 2 and 3, otherwise two. The
    // grid rows below are worked out from this number.
    const int perStudent = year >= 2012 && LeadingInt(ComboBox3->Text()) > 1 ? 3 : 2;
    int s = 0;
    int dataLines = 0;
    bool subjectSeen = false;
    TImportFields f;
    for (int k = 0; k < int(lines.size()); ++k) {
        CutImportLine(lines[std::size_t(k)], f);
        const AnsiString& f1 = f.Slots[1];
        if (Contains(f1, "학년도")) {
            // A title line found after the fourth line means a layout whose fields all stand one
            // further to the right; s carries that shift.
            s = k > 3 ? 1 : 0;
            ComboBox1->SetItemIndex(Contains(f1, "1학기") ? 0 : 1);
            for (int g = 1; g <= 3; ++g) {
                // The space after the word matters: "2013학년도" contains "3학년", and without the
                // space the year would be read as grade 3.
                if (!Contains(f1, IntToStr(g) + "학년 ")) continue;
                ComboBox3->SetItemIndex(g - 1);
                break;
            }
            // Must run before the class is looked for, because the class number is checked against
            // the list of this grade.
            ComboBox3Change(ComboBox3);
            // Words ended by a space: a short one with a number names the class.
            std::size_t start = 0;
            for (std::size_t sp = f1.find(' '); sp != AnsiString::npos; sp = f1.find(' ', start)) {
                const AnsiString word = f1.substr(start, sp - start);
                start = sp + 1;
                const int n = LeadingInt(word);
                if (n > 0 && word.size() < 4 && n <= ComboBox4->Items()->Count()) ComboBox4->SetItemIndex(n - 1);
            }
        }
        // Field numbers run from 1; one outside the slots reads as empty, so the shifted positions
        // need no checks of their own.
        auto field = [&](int p) -> const AnsiString& {
            static const AnsiString none;
            return p >= 1 && p < ImportFieldSlots ? f.Slots[p] : none;
        };
        const std::size_t firstLength = field(s + 1).size();
        // A line counts as data when its first field has 1 to 5 bytes or its marker field is
        // filled; other lines are passed over and do not move the row count.
        if (!((firstLength >= 1 && firstLength <= 5) || !field(s + 3).empty())) continue;
        const int t = dataLines / perStudent;
        // Takes the marker field out of the count. With s = 0, fields 1 and 2 go to columns 0 and
        // 1, and field 4, the first subject, goes to column 2.
        auto column = [s](int p) { return p <= s + 2 ? p - s - 1 : p - s - 2; };
        const AnsiString& marker = field(s + 3);
        if (Contains(marker, "교과목")) {
            // Leaving here also skips the count of data lines, so a repeated heading does not
            // shift the students after it.
            if (subjectSeen) continue;  // only the first subject line counts
            subjectSeen = true;
            for (int p = s + 3; p <= f.Count; ++p) {
                if (Contains(field(p), "교과목")) continue;
                for (ZIzeDavudaVeda* g : {StringGrid1, StringGrid2, StringGrid3})
                    g->SetCellEx(column(p), t, field(p));
                if (field(p).size() >= 2) MapSubject(column(p), t + 1, field(p));
            }
        }
        // Starts two fields earlier than the other kinds, so this line also brings the student's
        // number into column 0, which the save relies on.
        if (Contains(marker, "점수"))
            for (int p = s + 1; p <= f.Count; ++p)
                if (!Contains(field(p), "점수")) StringGrid1->SetCellEx(column(p), t + 2, field(p));
        if (Contains(marker, "성취도"))
            for (int p = s + 3; p <= f.Count; ++p) {
                if (Contains(field(p), "성취도")) continue;
                // An empty achievement wipes the score already placed, so the save passes over
                // this student for the subject. The score line must therefore come before the
                // achievement line.
                if (Trim(field(p)).empty()) StringGrid1->SetCellEx(column(p), t + 2, "");
                else StringGrid2->SetCellEx(column(p), t + 2, field(p));
            }
        if (Contains(marker, "석차"))
            for (int p = s + 3; p <= f.Count; ++p)
                if (!Contains(field(p), "석차")) StringGrid3->SetCellEx(column(p), t + 1, field(p));
        ++dataLines;
    }
    // Two heading rows and one per student: 30 students of three lines plus the subject line are
    // 91 data lines, and 91 / 3 + 2 gives 32 rows.
    for (ZIzeDavudaVeda* g : {StringGrid1, StringGrid2, StringGrid3}) g->SetRowCountEx(dataLines / perStudent + 2);
}

// ---- Saving ---------------------------------------------------------------------------------
void Tmalcopyform1::SpeedButton3Click(TObject*) {
    const int year = SettingsYear();
    // The dialog still holds its starting pattern as long as no file has been chosen.
    if (OpenDialog1->FileName == "*.xls") {
        MessageBeep(0);
        Application->MessageBox("먼저 파일을 불러오세요", "사용자 확인", MB_OK);
        return;
    }
    auto& st = MalcopyState();
    // Both are read from the lists again, since ParseLines selects the class without calling
    // ComboBox4Change.
    st.Grade = LeadingInt(ComboBox3->Text());
    st.Class = LeadingInt(ComboBox4->Text());
    const int semester = ComboBox1->ItemIndex() + 1;
    if (Application->MessageBox(Format("저장할 학반이 %d학기고사 %d학년 %d반이 맞습니까?", semester, st.Grade, st.Class),
                                "사용자 확인", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    StartAnimation();
    auto stop = ScopeExit([this] { StopAnimation(); });
    StringGrid1->SetRowEx(0);

    // The files keep both semesters side by side: "HAB" becomes ONEHAB or TWOHAB.
    const AnsiString prefix = semester == 1 ? "ONE" : "TWO";
    int written = 0;
    std::vector<AnsiString> failed;
    AnsiString unfinished;  // why the save could not finish; nothing of it then stands
    // Every file of the save lands, or none: the grade's subjects together.
    TScoreSave save;
    // One column is one subject and one file. The first subject that fails ends the loop, since
    // nothing of the save can stand then.
    for (int c = 2; c < StringGrid1->GetColCountEx() && unfinished.empty(); ++c) {
        const AnsiString subject = Trim(StringGrid1->GetCellEx(c, 0));
        const int code = LeadingInt(Trim(StringGrid1->GetCellEx(c, 1)));
        if (subject.size() < 2) continue;
        // An unmapped subject is reported and left out; it does not stop the others.
        if (code == 0) {
            MessageBeep(0);
            Application->MessageBox(Format("%s 과목이 지정되어 있지 않아 %s 과목은 변환되지 않았습니다.\r\n %s 과목을 "
                                           "등록(지정)한 후 다시 처리하시기 바랍니다.",
                                           subject, subject, subject),
                                    "사용자 확인", MB_OK);
            continue;
        }
        try {
            const AnsiString path = SemesterGradeFileName(ProcessingYear, st.Grade, code);
            CreateScoreFile(SemesterGradeFile, path, ClassCounts[st.Grade]);
            TScoreFile file(SemesterGradeFile, path, TScoreFile::smReadWrite);
            int failedRows = 0;
            for (int r = 2; r < 2 + StudentRows && r < StringGrid1->GetRowCountEx(); ++r) {
                const AnsiString score = Trim(StringGrid1->GetCellEx(c, r));
                const AnsiString achievement = Trim(StringGrid2->GetCellEx(c, r));
                // Without the value that counts for the subject, the record is left as it is
                // rather than overwritten with 0.
                if (IsArtsSubject(subject) ? achievement.empty() : score.empty()) continue;
                const int number = LeadingInt(Trim(StringGrid1->GetCellEx(0, r)));
                const int record = file.FindRecord(st.Class, number);
                // A number with no record in the file for this class is passed over and not
                // counted as failed.
                if (record < 0) continue;
                const TRankText rank = ParseRankText(Trim(StringGrid3->GetCellEx(c, r)));
                // Every text is made and checked against its field before the record is
                // written: a value that does not fit leaves the whole record as it was.
                struct TText {
                    AnsiString Field, Bytes;
                };
                std::vector<TText> texts;
                try {
                    auto number8 = [&](const char* name, double v) {
                        const AnsiString f = prefix + name;
                        texts.push_back({f, ScoreNumberText(SemesterGradeFile, ScoreFileField(SemesterGradeFile, f), v)});
                    };
                    // More decimals than the field holds are rounded to its decimals.
                    const double value = std::atof(score.c_str());
                    number8("HAB", value);
                    number8("JUM", value);
                    // The settings year and the grade choose the scale, so the same sheet text can
                    // give another level under another year.
                    number8("PY", AchievementLevel(achievement, subject, year, st.Grade));
                    number8("GRD", rank.Rank);
                    number8("DONG", rank.Ties);
                    number8("MEM", rank.Count);
                } catch (const EScoreFileError&) {
                    // Only this student is left out for the subject; the count goes into the
                    // closing message and the rest is still saved.
                    ++failedRows;
                    continue;
                }
                for (const TText& t : texts) file.WriteRecordField(record, t.Field, t.Bytes);
                ++written;
            }
            // Closed inside the try, so that an error on closing also becomes the reason that
            // holds back the whole save.
            file.Close();
            if (failedRows) failed.push_back(Format("%s: %d명", subject, failedRows));
        } catch (const std::exception& e) {
            unfinished = subject + ": " + e.what();
        }
    }
    // The reason goes in and comes back: empty at the end means that the files of all subjects
    // have landed.
    unfinished = save.Finish(unfinished);
    if (!unfinished.empty()) {
        // Released and stopped by hand, so that the animation ends before the message waits for an
        // answer and is not stopped a second time afterwards.
        stop.Release();
        StopAnimation();
        Application->MessageBox("저장하지 못했습니다. 학기말성적 파일은 모두 저장하기 전 그대로입니다.\r\n" + unfinished,
                                "사용자 확인", MB_OK | MB_ICONWARNING);
        return;
    }
    stop.Release();
    StopAnimation();
    if (!failed.empty()) {
        // The number counts records, one for each student and subject: 30 students in 10 subjects
        // are 300.
        AnsiString text = Format("저장하지 못한 자료가 있습니다 (저장한 학생 %d건).", written);
        for (const AnsiString& f : failed) text += "\r\n" + f;
        Application->MessageBox(text, "사용자 확인", MB_OK | MB_ICONWARNING);
    } else if (written > 0) {
        Application->MessageBox("저장이 모두 끝났습니다. 모든 학급을 처리한뒤 \r\n고사별종합처리에서 "
                                "총점,성취도,과목석차처리만 체크하고 처리하세요.",
                                "사용자 확인", MB_OK);
    } else {
        Application->MessageBox("저장된 내용이 없습니다.", "사용자 확인", MB_OK);
    }
}
