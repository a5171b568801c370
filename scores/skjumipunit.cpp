/*
 * Lets the user enter, for one student in one examination, an absence code and a recognised score
 * for the written and the performance test of every listed subject. When the current student
 * changes, DataSource2DataChange saves the old rows and then refills the grid through Fill. The
 * kind columns hold labels while shown and digits while a save runs, so PrepareSave converts them
 * and ShowAbsenceLabels converts them back. WriteAbsenceRecord writes just the changed fields and
 * works out HAPSAN from what the row then holds. The choices live in a static state that outlasts
 * the form, so pending rows are saved before that state takes a new choice.
 */
#include "scores/skjumipunit.h"

#include <cstdlib>

#include "platform/controls/Messages.h"
#include "platform/system/Windows.h"
#include "shared/MainState.h"
#include "shared/ZvCommon.h"

// The index is the stored digit. The leading spaces belong to the labels, because IsAbsenceLabel
// compares them exactly, while CellCode trims first. Entries 0 and 7 to 9 are empty, so such a
// stored digit shows as a blank cell.
const char* const AbsenceLabels[10] = {"", "  공결", "  병결", " 사고결", "  상고", " 미인정", " 기타결", "", "", ""};
const char* const AbsenceLegend = "1=공결/2=병결/3=사고결/4=상고/5=미인정/6=기타결";

Tksjumipform* ksjumipform = nullptr;

namespace {

// These status texts also steer the code: UpdateEditing, CellFields and PrepareSave compare the
// status cell with them. A change to the wording must go through the constants, not through a
// literal in one place.
const char* const NoFile = "과목자료無";
const char* const NotRead = "내용없음";
const char* const Sat = "응시";
const char* const DecimalsHint = "소수점 이하는 두자리까지 입력이 가능합니다";
const char* const WrongEntry = "1에서 6사이의 숫자를 입력하세요";

// A label of the table, " 무단결" included.
bool IsAbsenceLabel(const AnsiString& text) {
    // This label is accepted beside the six of the table, so a cell showing it is neither emptied
    // by ShowAbsenceLabels nor dropped by AbsenceLabelsToCodes.
    if (text == " 무단결") return true;
    for (int d = 1; d <= 6; ++d)
        if (text == AbsenceLabels[d]) return true;
    return false;
}

// A cell's absence code: its digit, or the code of the label it still shows.
int CellCode(const AnsiString& cell) {
    // Trimming lets one routine take both forms of the cell: "2" gives 2 directly, and "  병결" goes
    // to AbsenceCodeOf as "병결".
    const AnsiString t = Trim(cell);
    if (t.size() == 1 && t[0] >= '1' && t[0] <= '6') return t[0] - '0';
    return AbsenceCodeOf(t);
}

// No trimming here: a digit counts as a fresh entry only when it is the whole cell. The digits 0
// and 7 to 9 fail the test and are later refused as wrong entries.
bool IsDigitEntry(const AnsiString& cell) {
    return cell.size() == 1 && cell[0] >= '1' && cell[0] <= '6';
}

}  // namespace

// Each absent part is replaced by its recognised score and each attended part keeps the file's
// own. With h=2, t=0, e=35.5 and sil=28 the result is 63.5; with h=0, t=1, gek=40, ju=20 and s=25
// it is 85. Code 6 lies outside both ranges, so it selects no absence branch.
double ComputeHapsan(int h, int t, double e, double s, double gek, double ju, double sil) {
    const bool written = h >= 1 && h <= 5;
    const bool performance = t >= 1 && t <= 5;
    if (written && performance) return e + s;
    if (performance) return gek + ju + s;
    // With only the written test missed, the file's performance score is preferred; a sil of
    // exactly 0 counts as none, and the recognised score s is taken in its place.
    if (written) return sil == 0 ? e + s : e + sil;
    return 0;
}

// The function-local static is built on first use, so callers need not care about the order in
// which units are initialised.
TAbsenceEntryState& AbsenceEntryState() {
    static TAbsenceEntryState state;
    return state;
}

void StartUpSkjumipUnit() {
    // Reset belongs to the base state, which does not know ExamText, so the examination is set
    // separately and after it.
    AbsenceEntryState().Reset();
    AbsenceEntryState().ExamText = IntToStr(GosaMonthAbsentee);
}

// ---- The form -------------------------------------------------------------------------------
Tksjumipform::Tksjumipform(TComponent* AOwner)
    : TScoreEntryForm(AOwner, AbsenceEntryState(),
                      TLayout{"ksjumipform",
                              "결시 점수 입력 \"수작업\"",
                              {" 1월 고사", " 2월 고사", " 3월 고사", " 4월 고사", " 5월 고사", " 6월 고사",
                               " 7월 고사", " 8월 고사", " 9월 고사", "10월 고사", "11월 고사", "12월 고사"},
                              true,
                              true,
                              {{"코드", 40},
                               {"   과 목 명", 110},
                               {"리딩상태", 80},
                               {"지필결시종류", 79},
                               {"지필인정점", 79},
                               {"수행결시종류", 79},
                               {"수행인정점", 79}},
                              3}) {
    // The base gets the span of the four entry columns, 3 to 6. A column added to the enum inside
    // or before this span must also fit CellFields, which walks the same range.
    firstCompared_ = colWrittenKind;
    lastCompared_ = colPerformance;
    // The class list leaves out students whose JAEHAK is '0' or empty, and the order by BUN fixes
    // the sequence in which the student grid moves through the class.
    Query1->SQL()->Add(
        "select HAK, BAN, BUN, NAME, JAEHAK from \"student.dbf\" Student where JAEHAK <> '0' and JAEHAK <> '' "
        "and HAK = :hak and BAN = :ban order by BUN");
    ComboBox1->OnChange = [this](TObject* s) { ComboBox1Change(s); };
    ComboBox3->OnChange = [this](TObject* s) { ComboBox3Change(s); };
    ComboBox4->OnChange = [this](TObject* s) { ComboBox4Change(s); };
    DataSource2->OnDataChange = [this](TObject* s, TField* f) { DataSource2DataChange(s, f); };
    SpeedButton5->OnClick = [this](TObject* s) { SpeedButton5Click(s); };
    StringGrid1->OnSelectCell = [this](TObject* s, int c, int r, bool& can) { StringGrid1SelectCell(s, c, r, can); };
    StringGrid1->OnClick = [this](TObject* s) { StringGrid1Click(s); };
    StringGrid1->OnKeyUp = [this](TObject* s, Word& k, TShiftState sh) { StringGrid1KeyUp(s, k, sh); };
    StringGrid1->OnGetEditMask = [this](TObject* s, int c, int r, AnsiString& v) { StringGrid1GetEditMask(s, c, r, v); };
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    ksjumipform = this;
}

Tksjumipform::~Tksjumipform() {
    // The pointer is cleared only if it still names this form, so destroying an older instance
    // does not wipe the pointer to a newer one.
    if (ksjumipform == this) ksjumipform = nullptr;
}

void Tksjumipform::FormCreate(TObject*) {
    LoadSharedSubjects();
    GosaKindText = ReadIni(VEDivIniFile, iniGosaKind);
    // GosaMonth gets the month constant as the value to use beside the setting; the list index is
    // one less than the month, so month 5 selects item 4.
    const int month = GosaMonth(GosaKindText, GosaMonthAbsentee);
    ComboBox1->SetItemIndex(month - 1);
    ComboBox3->SetItemIndex(0);
    ComboBox4->SetItemIndex(0);
    auto& st = AbsenceEntryState();
    // The state holds numbers as text counted from 1, taken from list positions counted from 0:
    // the first grade is "1".
    st.GradeText = IntToStr(ComboBox3->ItemIndex() + 1);
    st.ExamText = IntToStr(ComboBox1->ItemIndex() + 1);
    st.ClassText = IntToStr(ComboBox4->ItemIndex() + 1);
}

// Every activation starts again at class 01 of the chosen grade, from what the files hold.
void Tksjumipform::FormActivate(TObject*) {
    ShowWebPanel(false);
    Label5->SetCaption("");
    // The query is closed before it gets its folder, so the next opening reads the class from the
    // current DataFolder and not from an earlier result.
    Query1->Close();
    Query1->SetDatabaseName(DataFolder);
    RestartAtFirstClass();
}

// ---- Selection ------------------------------------------------------------------------------
void Tksjumipform::ComboBox1Change(TObject*) {
    RememberClass();
    RestoreClass(AbsenceEntryState().SavedClassIndex);
    // The save must come before ExamText changes: until then the state still names the examination
    // the rows on screen belong to.
    SaveRows(0);
    AbsenceEntryState().ExamText = IntToStr(ComboBox1->ItemIndex() + 1);
    ShowChosenGrade();
}

void Tksjumipform::ComboBox3Change(TObject*) {
    RememberClass();
    RestoreClass(AbsenceEntryState().SavedClassIndex);
    // As with the examination, entries of the old grade are saved before ShowChosenGrade brings in
    // the new one.
    SaveRows(0);
    ShowChosenGrade();
}

void Tksjumipform::ComboBox4Change(TObject*) {
    SaveRows(0);
    ShowChosenClass();
}

void Tksjumipform::DataSource2DataChange(TObject*, TField*) {
    auto& st = AbsenceEntryState();
    // The dataset already stands on the new student here, but NumberText still holds the old one.
    // Saving first keeps the edited rows with the student they were typed for.
    SaveRows(0);
    st.NumberText = CurrentNumber();
    // An empty number means the class has no student to show; the caption then says so, and the
    // rows are still refilled below so that the former student's scores do not stay on screen.
    if (st.NumberText.empty())
        Panel3->SetCaption(ComboBox1->Text() + "    " + ComboBox3->Text() + "학년    " + ComboBox4->Text() +
                           "반    학생 자료가 없습니다!");
    else
        Panel3->SetCaption(StudentLine(ComboBox1->Text()));
    FillSubjectRows(st.GradeText);
}

// ---- Rows -----------------------------------------------------------------------------------
void Tksjumipform::FillSubjectRows(const AnsiString& grade) {
    const auto& st = AbsenceEntryState();
    TScoreSlot slot = SlotOf(LeadingInt(st.ExamText));
    // The grade passed in overrides the one SlotOf took from the state; the other parts of the
    // slot stay as SlotOf made them.
    slot.Grade = LeadingInt(grade);
    Fill(slot);
}

void Tksjumipform::Refill(const TScoreSlot& slot) { Fill(slot); }

void Tksjumipform::Fill(const TScoreSlot& slot) {
    // Labels are checked only after the rows are filled, since ShowAbsenceLabels goes through the
    // cells of the whole grid.
    FillSubjectRowsFor(slot);
    ShowAbsenceLabels();
}

namespace {
// The field each entry column shows.
const char* FieldOf(int col) {
    switch (col) {
        case Tksjumipform::colWrittenKind: return "EABS";
        case Tksjumipform::colWritten: return "EIN";
        case Tksjumipform::colPerformanceKind: return "SILABS";
        case Tksjumipform::colPerformance: return "SILIN";
        default: return nullptr;
    }
}
}  // namespace

std::vector<TScoreEntryForm::TCellField> Tksjumipform::CellFields(int row) const {
    // A subject the row could not read is not touched (its cells could not be edited).
    if (StringGrid1->Cells(colStatus, row) == NoFile) return {};
    std::vector<TCellField> fields;
    // The column and its file field are paired through FieldOf, which the reading and writing
    // loops use too, so a new entry column needs its case there or a null name would be passed on.
    for (int c = colWrittenKind; c <= colPerformance; ++c) fields.push_back({c, filled_.Exam, FieldOf(c)});
    return fields;
}

// A code shows as its label (a digit above 6, a space or a zero byte as none); a recognised
// score as " %6.2f " when the field holds one that is not negative.
AnsiString Tksjumipform::StoredShown(int col, const AnsiString& raw) const {
    if (col == colWrittenKind || col == colPerformanceKind) {
        // Only the first byte counts, and an empty raw text is treated as a zero byte. A raw "2"
        // shows as "  병결", while "8" or a space shows as nothing.
        const char b = raw.empty() ? '\0' : raw[0];
        return AbsenceLabels[b >= '0' && b <= '9' ? b - '0' : 0];
    }
    // Testing whether the field is filled, and not just its number, keeps a stored score of 0
    // apart from an empty field: the first shows as a score, the second as a blank.
    const double value = std::atof(raw.c_str());
    return IsScoreFieldFilled(ExamScoreFile, raw.c_str(), int(raw.size())) && value >= 0 ? ShowStoredScore(value)
                                                                                          : AnsiString();
}

// Brings what the cell holds now into the same form as StoredShown gives for the file, so that the
// digit 2 and its label count as the same content and not as a change.
AnsiString Tksjumipform::CellShown(int col, int row) const {
    const AnsiString cell = StringGrid1->Cells(col, row);
    if (col == colWrittenKind || col == colPerformanceKind) return AbsenceLabels[CellCode(cell)];
    return FormatScoreText(cell);
}

void Tksjumipform::ReadAbsenceRecord(int row, int code) {
    auto& loaded = AbsenceEntryState().LoadedCells;
    AnsiString cells[colCount];
    AnsiString raws[colCount];
    // The row starts out as having no file; this status stays if the file does not open or a read
    // throws.
    cells[colStatus] = NoFile;
    bool read = false;
    try {
        if (auto f = OpenSlotFile(filled_, filled_.Exam, code, TScoreFile::smRead)) {
            const int cls = filled_.Class, number = filled_.Number;
            AnsiString shown[colCount];
            // The cast makes marker bytes of 0x80 and above negative, so they count as not read,
            // like a space or a zero byte. The character '0' and anything above it up to 0x7F
            // count as sat.
            shown[colStatus] = static_cast<signed char>(f->ReadMarker(cls, number)) < '0' ? NotRead : Sat;
            for (int c = colWrittenKind; c <= colPerformance; ++c) {
                raws[c] = f->ReadRaw(cls, number, FieldOf(c));
                shown[c] = StoredShown(c, raws[c]);
            }
            // The texts are gathered in a separate array and taken over only after every field was
            // read. An exception halfway thus leaves a blank row with the no-file status, not a
            // half-filled one.
            for (int c = colStatus; c < colCount; ++c) cells[c] = shown[c];
            read = true;
        }
    } catch (const std::exception& e) {
        // A file that cannot be read shows as having no data, and the fill says why.
        NoteUnreadable(e);
    }
    for (int c = colStatus; c < colCount; ++c) {
        StringGrid1->SetCells(c, row, cells[c]);
        loaded[std::size_t(c)][std::size_t(row)] = cells[c];
        // The raw bytes become the base for later comparison only after a complete read; a row
        // that failed gets no base from here.
        if (read && c >= colWrittenKind) NoteBase(row, c, raws[c]);
    }
}

void Tksjumipform::ShowAbsenceLabels() {
    for (int r = 1; r <= DataRows(); ++r) {
        for (int c : {int(colWrittenKind), int(colPerformanceKind)}) {
            const AnsiString cell = StringGrid1->Cells(c, r);
            // A typed digit is replaced by its label, for example "3" by " 사고결".
            if (IsDigitEntry(cell)) StringGrid1->SetCells(c, r, AbsenceLabels[cell[0] - '0']);
            const AnsiString now = StringGrid1->Cells(c, r);
            if (IsAbsenceLabel(now) || Trim(now).empty()) continue;
            // The first wrong entry is emptied and reported, and the pass ends there, so one call
            // shows at most one message. Cells after it are handled by the next call.
            StringGrid1->SetCells(c, r, "");
            Application->MessageBox(WrongEntry, "사용자확인", MB_OK | MB_ICONEXCLAMATION);
            if (StringGrid1->CanFocus()) StringGrid1->SetFocus();
            return;
        }
    }
}

// A row below 1 is treated as row 1, and a row past the end has an empty status. Editing needs a
// valid slot and a row whose file was read, whether or not its marker says the student sat.
void Tksjumipform::UpdateEditing(int, int row) {
    if (row < 1) row = 1;
    const AnsiString status = row < StringGrid1->RowCount() ? StringGrid1->Cells(colStatus, row) : AnsiString();
    SetEditing(filled_.Valid() && (status == NotRead || status == Sat));
}

void Tksjumipform::AbsenceLabelsToCodes() {
    for (int r = 1; r <= DataRows(); ++r) {
        for (int c : {int(colWrittenKind), int(colPerformanceKind)}) {
            const AnsiString cell = StringGrid1->Cells(c, r);
            // Digits stay as they are, so the conversion can run twice without harm. A known label
            // becomes its digit, and other text becomes an empty cell.
            if (IsDigitEntry(cell)) continue;
            const int code = IsAbsenceLabel(cell) ? AbsenceCodeOf(cell) : 0;
            StringGrid1->SetCells(c, r, code ? IntToStr(code) : AnsiString());
        }
    }
}

// Digits for the labels; and a mark in the row of a subject without a score file (its cells
// take none by hand) is named, not left out silently.
void Tksjumipform::PrepareSave() {
    // Labels must become digits before the rows are looked at, since this also empties cells whose
    // text is no label; such text is then not reported as a lost mark.
    AbsenceLabelsToCodes();
    for (int r = 1; r <= DataRows(); ++r) {
        const int code = RowCode(r);
        if (code < 0) continue;
        const bool exists = FileExists(ExamScoreFileName(ProcessingYear, filled_.Exam, filled_.Grade, code));
        // A row is in order when its file exists and was read at the fill. Otherwise each filled
        // entry cell is noted, with the reason depending on whether the file is there at all.
        if (exists && StringGrid1->Cells(colStatus, r) != NoFile) continue;
        for (int c = colWrittenKind; c <= colPerformance; ++c)
            if (!Trim(StringGrid1->Cells(c, r)).empty()) NoteUnstored(c, r, exists ? usUnreadableFile : usNoScoreFile);
    }
}

// Only the fields changed in the row are written, and only over what the form read or what
// the teacher chose to replace; HAPSAN follows from what the row then holds.
void Tksjumipform::WriteAbsenceRecord(int row, int code, const TScoreSlot& slot) {
    // Both score cells are brought into their standard form first, so that the comparison below
    // does not take a difference in spacing or decimals for a change.
    FormatScoreCell(colWritten, row);
    FormatScoreCell(colPerformance, row);
    bool changed = false;
    // Deciding this before the file is opened means an unchanged row never opens it for writing. A
    // row without a file has no fields here and ends at the same place.
    for (const TCellField& cf : CellFields(row)) changed = changed || ChangedHere(row, cf.Col);
    if (!changed) return;
    auto f = OpenSlotFile(slot, slot.Exam, code, TScoreFile::smReadWrite);
    if (!f) return;
    const int cls = slot.Class, number = slot.Number;
    const double gek = f->ReadNumber(cls, number, "GEK");
    const double ju = f->ReadNumber(cls, number, "JU");
    const double sil = f->ReadNumber(cls, number, "SIL");
    auto cell = [&](int c) { return StringGrid1->Cells(c, row); };

    // Every text is made, and checked against its field, before anything is written.
    auto number8 = [](const char* field, bool present, double value) {
        return present ? ScoreNumberText(ExamScoreFile, ScoreFileField(ExamScoreFile, field), value)
                       : AnsiString(8, '\0');
    };
    auto code1 = [](int c) { return AnsiString(1, c ? char('0' + c) : '\0'); };
    AnsiString mine[colCount];
    mine[colWrittenKind] = code1(CellCode(cell(colWrittenKind)));
    mine[colPerformanceKind] = code1(CellCode(cell(colPerformanceKind)));
    for (int c : {int(colWritten), int(colPerformance)}) {
        const bool present = ScoreTextPresent(cell(c));
        mine[c] = number8(FieldOf(c), present, present ? std::atof(Trim(cell(c)).c_str()) : 0);
    }
    // What the row holds once written: this form's value where it writes, else the file's.
    AnsiString held[colCount];
    bool write[colCount] = {};
    for (int c = colWrittenKind; c <= colPerformance; ++c) {
        const AnsiString now = f->ReadRaw(cls, number, FieldOf(c));
        // Choose is reached only for a cell changed here, so an untouched field raises no question
        // even if its file value has moved on since the fill.
        write[c] = ChangedHere(row, c) && Choose(row, c, now, mine[c]);
        held[c] = write[c] ? mine[c] : now;
    }
    // The code goes through the shown label, so a held byte without a label is treated exactly as
    // the grid treats it.
    auto codeOf = [&](int c) { return CellCode(StoredShown(c, held[c])); };
    auto scoreOf = [&](int c, double& value) {
        value = std::atof(held[c].c_str());
        return !StoredShown(c, held[c]).empty();
    };
    const int h = codeOf(colWrittenKind), t = codeOf(colPerformanceKind);
    double e = 0, s = 0;
    const bool hasE = scoreOf(colWritten, e), hasS = scoreOf(colPerformance, s);
    const bool any = write[colWrittenKind] || write[colWritten] || write[colPerformanceKind] || write[colPerformance];
    // HAPSAN is touched only when at least one field is written and the row still holds a score or
    // a code afterwards. It is computed from held, so a value kept from the file counts and not
    // the one typed here.
    const bool withHapsan = any && (hasE || hasS || h != 0 || t != 0);
    const AnsiString hapsan = withHapsan ? number8("HAPSAN", true, ComputeHapsan(h, t, e, s, gek, ju, sil)) : "";
    // The writing starts only now, with HAPSAN last; its text was made above so that a failure in
    // making it cannot leave the other fields already written.
    for (int c = colWrittenKind; c <= colPerformance; ++c)
        if (write[c]) f->WriteRaw(cls, number, FieldOf(c), mine[c]);
    if (withHapsan) f->WriteRaw(cls, number, "HAPSAN", hapsan);
}

// ---- The grid -------------------------------------------------------------------------------
void Tksjumipform::ShowColumnHint(int col) {
    Label5->SetCaption(col == colWrittenKind || col == colPerformanceKind ? AbsenceLegend : DecimalsHint);
}

// The target arrives as parameters because the grid's own Col and Row still name the old cell
// while this event runs.
void Tksjumipform::StringGrid1SelectCell(TObject*, int ACol, int ARow, bool&) {
    CurCol = ACol;
    CurRow = ARow;
    ShowColumnHint(ACol);
}

void Tksjumipform::StringGrid1Click(TObject*) {
    CurCol = StringGrid1->Col();
    CurRow = StringGrid1->Row();
    // Editing is decided for the new row first; then a digit left behind in another cell is turned
    // into its label or refused.
    UpdateEditing(CurCol, CurRow);
    ShowAbsenceLabels();
}

void Tksjumipform::StringGrid1KeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
    CurCol = StringGrid1->Col();
    CurRow = StringGrid1->Row();
    // Delete goes to the base before the label check, so the check sees the cells as Delete left
    // them. Return goes there only after the check, once the typed digit has become a label.
    if (Key == VK_DELETE) TScoreEntryForm::StringGrid1KeyDown(Sender, Key, Shift);
    UpdateEditing(CurCol, CurRow);
    ShowAbsenceLabels();
    if (Key == VK_RETURN) TScoreEntryForm::StringGrid1KeyDown(Sender, Key, Shift);
}

void Tksjumipform::StringGrid1KeyUp(TObject*, Word&, TShiftState) { ShowColumnHint(CurCol); }

void Tksjumipform::StringGrid1GetEditMask(TObject*, int ACol, int ARow, AnsiString& Value) {
    CurCol = ACol;
    CurRow = ARow;
    // The mask demands one digit but cannot limit it to 1 to 6; that limit is enforced afterwards
    // by ShowAbsenceLabels.
    if (ACol == colWrittenKind || ACol == colPerformanceKind) Value = "0;0;";
    else if (ACol == colWritten || ACol == colPerformance) Value = ScoreEditMask;
}

void Tksjumipform::DBGrid1CellClick(TColumn* Column) {
    TScoreEntryForm::DBGrid1CellClick(Column);
    Label5->SetCaption(AbsenceLegend);
}

// Mode 1 marks a save asked for with the button; changes of the selection save with mode 0.
void Tksjumipform::SpeedButton5Click(TObject*) { SaveRows(1); }
