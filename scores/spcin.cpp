// zv: own unit
#include "scores/spcin.h"

#include <cstdlib>

#include "platform/controls/Dialogs.h"
#include "platform/controls/Messages.h"
#include "platform/rtl/Cp949.h"
#include "shared/FormSupport.h"
#include "shared/MainState.h"
#include "shared/StudentTable.h"
#include "shared/TableTemplates.h"
#include "shared/ZvCommon.h"

TspcinForm* spcinForm = nullptr;

namespace {

// Both words are compared as well as shown: SplitRow skips a row marked as not read, and
// EditableIn opens only a row marked as read.
const char* const Read = "읽음";
const char* const NotRead = "읽지않음";
const char* const Nobody = "특기생의 자료가 없습니다!";
const char* const TooLow = "기존의 점수(객관식+주관식원점수(ju-spc))보다 큰점수를 입력해야 합니다.";
// The order is binding: loops pair entry i with grid column colGek + i, so the fields and the
// columns must be moved together.
const char* const ScoreFields[] = {"GEK", "JU", "SIL", "SPC", "TSUM"};  // columns 2-6

// Characters, not bytes: a Korean short code of one syllable is one character.
bool HasTwoCharacters(const AnsiString& text) {
    // The first character's byte length is compared with the whole: "국" has 2 of 2 bytes and
    // fails, "국어" has 2 of 4 and passes. The empty test comes first because there is no character
    // at position 0 to measure.
    return !text.empty() && cp949::CharLength(text, 0) < text.size();
}

double CellNumber(const AnsiString& text) {
    // A blank cell gives 0, so a row with empty stored scores can still be split.
    return std::atof(Trim(text).c_str());
}

AnsiString Fixed(double value) {
    // The small addition lifts a sum that binary arithmetic left just under its decimal value. At
    // a tenth of the last shown place it does not alter a value of up to four decimals: 12.5
    // becomes " 12.5000", eight characters wide.
    return Format("%8.4f", value + 0.00001);
}

}  // namespace

// Splits a typed total so that GEK stays fixed and the addition sits in both SPC and JU. With
// gek=40, ju=25, spc=5 and e=72, own is 60, the addition 12, the new JU 32 and TSUM 72, so 40 + 32
// gives the total again. Splitting the result once more finds the same own score of 60, so
// repeating it adds nothing twice.
bool SplitCombinedScores(double gek, double ju, double spc, double e, TSplitScores& out) {
    const double own = gek + ju - spc;  // JU already holds the addition
    // A total equal to the own score passes with an addition of 0; a smaller one is refused and
    // leaves out untouched.
    if (own > e) return false;
    const double addition = e - own;
    out.Spc = addition;
    out.Ju = ju - spc + addition;
    out.Tsum = e;
    return true;
}

TSpecialEntryState& SpecialEntryState() {
    static TSpecialEntryState state;
    return state;
}

void StartUpSpcinUnit() {
    auto& st = SpecialEntryState();
    st.Reset();
    st.ExamNumber = GosaMonthSpecialSkill;
    // The subject lists are cleared here apart from Reset; FormCreate fills them from the subject
    // table and skips unusable records without clearing their places.
    for (auto& grade : st.ShortCodes)
        for (auto& s : grade) s.clear();
    for (auto& grade : st.Names)
        for (auto& s : grade) s.clear();
}

TspcinForm::TspcinForm(TComponent* AOwner)
    : TScoreEntryForm(AOwner, SpecialEntryState(),
                      TLayout{"spcinForm",
                              "특기생지필점수-수작업입력",
                              {"1월고사", "2월고사", "3월고사", "4월고사", "5월고사", "6월고사", "7월고사", "8월고사",
                               "9월고사", "10월고사", "11월고사", "12월고사"},
                              false,
                              false,
                              {{"코드", 26},
                               {"과 목 명", 55},
                               {"객관식(GEK)", 70},
                               {"주관식(JU)", 70},
                               {"수행(SIL)", 70},
                               {"가산점(SPC)", 70},
                               {"합산(TSUM)", 70},
                               {"카드리딩자료", 80},
                               {"특기생지필점수(객관+주관)", 170}},
                              // The subject stays in view; the score columns scroll, so that on a
                              // narrow screen the typed column can be brought into view.
                              2}) {
    spctype = new TTable(this);
    spctype->SetName("spctype");
    // Only students with SKILL 2 to 6 are listed, so a class without any of them gives an empty
    // query, which DataSource2DataChange answers with ShowNobody.
    Query1->SQL()->Add(
        "select HAK, BAN, BUN, NAME, JAEHAK, SKILL from \"student.dbf\" Student where JAEHAK <> '0' and "
        "JAEHAK <> '' and JAEHAK < 6 and HAK = :hak and BAN = :ban and "
        "(SKILL = 2 or SKILL = 3 or SKILL = 4 or SKILL = 5 or SKILL = 6) order by BUN");
    // The kind of student is shown by a lookup: SKILL is matched with CODE in spctype and NAME is
    // displayed. The query therefore depends on that table for as long as it is open.
    Query1->AddLookupField({"spc", 10, "SKILL", spctype, templates::spctype::CODE, templates::spctype::NAME});
    TColumn* kind = DBGrid1->Columns()->Add();
    kind->SetFieldName("spc");
    kind->Title()->SetCaption("특기생종류");
    kind->Title()->SetColor(clInfoBk);
    kind->SetWidth(80);
    // The grid grows by the width of the added column, so the columns already there keep their
    // room.
    DBGrid1->SetWidth(DBGrid1->Width() + 80);
    ShowHint("소숫점 이하는 두자리까지 입력이 가능합니다. (특기생이 결시한 경우 반드시 결시생입력으로 처리해야 "
             "합니다.)");

    ComboBox1->OnChange = [this](TObject* s) { ComboBox1Change(s); };
    ComboBox3->OnChange = [this](TObject* s) { ComboBox3Change(s); };
    ComboBox4->OnChange = [this](TObject* s) { ComboBox4Change(s); };
    DataSource2->OnDataChange = [this](TObject* s, TField* f) { DataSource2DataChange(s, f); };
    SpeedButton5->OnClick = [this](TObject* s) { SpeedButton5Click(s); };
    StringGrid1->OnSelectCell = [this](TObject* s, int c, int r, bool& can) { StringGrid1SelectCell(s, c, r, can); };
    StringGrid1->OnClick = [this](TObject* s) { StringGrid1Click(s); };
    StringGrid1->OnGetEditMask = [this](TObject* s, int c, int r, AnsiString& v) { StringGrid1GetEditMask(s, c, r, v); };
    // The selection starts in the typed column because StringGrid1SelectCell refuses every other
    // one.
    StringGrid1->SetCol(colTyped);
    StringGrid1->OnResize = [this](TObject*) { ShowTypedColumn(); };
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    spcinForm = this;
}

TspcinForm::~TspcinForm() {
    // The query's lookup field reads spctype, which goes with the form.
    Query1->Close();
    // Another instance may have taken over the global pointer, so it is cleared only when it names
    // this form.
    if (spcinForm == this) spcinForm = nullptr;
}

void TspcinForm::FormCreate(TObject*) {
    auto& st = SpecialEntryState();
    using namespace templates;
    Table1->Close();
    Table1->SetDatabaseName(DataFolder);
    Table1->SetTableName(subname::kTableName);
    Table1->Open();
    for (Table1->First(); !Table1->Eof(); Table1->Next()) {
        const int grade = LeadingInt(Table1->FieldByName(subname::HAK)->AsString());
        const int code = LeadingInt(Table1->FieldByName(subname::GCODE)->AsString());
        const AnsiString shortCode = Table1->FieldByName(subname::KGCODE)->AsString();
        // Grade and code are checked before they index the state's arrays. Subjects whose short
        // code has fewer than two characters are left out and so get no row in the grid.
        if (grade < 1 || grade > 3 || code < 1 || code > SpecialSubjectCodes || !HasTwoCharacters(shortCode)) continue;
        // Should two records share grade and code, the later one replaces the earlier.
        st.ShortCodes[grade][code] = shortCode;
        st.Names[grade][code] = Table1->FieldByName(subname::GAMOK)->AsString();
    }
    Table1->Close();
    st.GradeText = IntToStr(ComboBox3->ItemIndex() + 1);
    st.ClassText = ComboBox4->Text();
    st.NumberText = "1";
    const AnsiString gosa = ReadIni(VEDivIniFile, iniGosaKind);
    // A blank setting leaves the examination that the state already holds, which is either the
    // start value or the last choice of this run.
    if (!Trim(gosa).empty()) st.ExamNumber = GosaMonth(gosa, st.ExamNumber);
    ComboBox1->SetItemIndex(st.ExamNumber - 1);
}

void TspcinForm::FormActivate(TObject*) {
    ShowWebPanel(false);
    Query1->Close();
    // The query is closed before spctype, since its lookup field reads that table; both then get
    // the current folder before they are used again.
    spctype->Close();
    spctype->SetDatabaseName(DataFolder);
    spctype->SetTableName(templates::spctype::kTableName);
    Query1->SetDatabaseName(DataFolder);
    ComboBox3->SetItemIndex(0);
    SpecialEntryState().GradeText = "1";
    RestartAtFirstClass();
}

// ---- Selection ------------------------------------------------------------------------------
void TspcinForm::ComboBox3Change(TObject*) {
    // The combo box already shows the new grade, yet the save still reaches the right student,
    // because SaveScores writes to filled_, the slot the rows were read for. The rows may be
    // cleared only after that.
    SaveScores(0);
    ClearRows(colCode, colTyped);
    RememberClass();
    RestoreClass(SpecialEntryState().SavedClassIndex);
    ShowChosenGrade();
}

void TspcinForm::ComboBox4Change(TObject*) {
    SaveScores(0);
    ClearRows(colCode, colTyped);
    // The grade is taken from its box again, so the state agrees with the screen before the class
    // is shown.
    SpecialEntryState().GradeText = IntToStr(ComboBox3->ItemIndex() + 1);
    ShowChosenClass();
}

void TspcinForm::ComboBox1Change(TObject* Sender) {
    ComboBox4Change(Sender);
    // FillSubjectRows also takes the examination from the box, but it does not run when the class
    // has no listed student; setting it here keeps the state right in that case too.
    SpecialEntryState().ExamNumber = ComboBox1->ItemIndex() + 1;
}

void TspcinForm::DataSource2DataChange(TObject*, TField*) {
    auto& st = SpecialEntryState();
    // The rows still belong to the student in filled_ and are saved before the number changes or
    // the grid is emptied.
    SaveScores(0);
    if (Query1->IsEmpty() || Query1->FieldByName("JAEHAK")->IsNull()) {
        ShowNobody();
        return;
    }
    const int skill = Query1->FieldByName("SKILL")->AsInteger();
    st.NumberText = CurrentNumber();
    Panel3->SetCaption(StudentLine(student::IsSpecialSkill(skill) ? student::TypeWord(skill) : AnsiString()));
    FillSubjectRows(st.GradeText);
}

void TspcinForm::ShowNobody() {
    SpecialEntryState().NumberText = "00";
    Panel3->SetCaption(Nobody);
    ClearRows(colGek, colTyped);
    // Dropping the slot cuts the tie to the student shown before, so a later save cannot write
    // cleared rows into that student's record.
    filled_ = TScoreSlot{};
    SetEditing(false);
}

// ---- Rows -----------------------------------------------------------------------------------
void TspcinForm::FillSubjectRows(const AnsiString&) {
    // The grade parameter is unnamed because examination, grade and class are all read from the
    // boxes, with only the number coming from the query.
    auto& st = SpecialEntryState();
    ClearRows(colCode, colTyped);
    st.ExamNumber = ComboBox1->ItemIndex() + 1;
    st.ClassText = ComboBox4->Text();
    st.NumberText = CurrentNumber();
    TScoreSlot slot = SlotOf(st.ExamNumber);
    slot.Grade = LeadingInt(ComboBox3->Text());
    // filled_ must be set before the rows are read, since ReadScoreRecord takes class and number
    // from it.
    filled_ = slot;
    // The grade limits also protect the index into ShortCodes and Names. An unusable slot is
    // replaced by an empty one and leaves a heading and a single row that cannot be edited.
    if (!slot.Valid() || slot.Grade < 1 || slot.Grade > 3) {
        filled_ = TScoreSlot{};
        StringGrid1->SetRowCount(2);
        SetEditing(false);
        return;
    }
    int j = 1;
    // While this flag is set, ReadScoreRecord records what it reads as the base for later
    // comparison.
    filling_ = true;
    for (int code = 1; code <= SpecialSubjectCodes; ++code) {
        // Codes without a subject take no row, so the row number j runs without gaps while code
        // may jump.
        if (st.ShortCodes[slot.Grade][code].empty()) continue;
        const AnsiString codeText = Format("%2d", code);
        StringGrid1->SetCells(colCode, j, codeText);
        StringGrid1->SetCells(colName, j, st.Names[slot.Grade][code]);
        st.LoadedCells[colCode][std::size_t(j)] = codeText;
        st.LoadedCells[colName][std::size_t(j)] = st.Names[slot.Grade][code];
        ReadScoreRecord(j, code);
        ++j;
    }
    filling_ = false;
    // After the loop j is the next free row, which equals the subjects plus the heading: nine
    // subjects give 10. The minimum of 2 keeps one row under the heading when there are none.
    StringGrid1->SetRowCount(std::max(j, 2));
    SetEditing(true);
    ShowTypedColumn();
}

// On a narrow screen the score columns scroll aside so that the typed column shows whole.
void TspcinForm::ShowTypedColumn() {
    TStringGrid* g = StringGrid1;
    const int line = g->GridLineWidth();
    int room = g->ClientWidth();
    // The fixed columns do not scroll, so their width is taken off first; room is what the
    // scrolling columns can share.
    for (int c = 0; c < g->FixedCols(); ++c) room -= g->ColWidths(c) + line;
    int left = colTyped;
    // Columns are added leftwards from the typed one until the next no longer fits. With a client
    // width of 500 and lines of 1, the fixed columns leave 417; the widths add up to 171, 252, 323
    // and 394, and the next would make 465, so SPC becomes the first scrolling column.
    for (int used = g->ColWidths(colTyped) + line; left - 1 >= g->FixedCols(); --left) {
        used += g->ColWidths(left - 1) + line;
        if (used > room) break;
    }
    // The grid is scrolled only forwards; if it already stands further right, its position is left
    // alone.
    if (g->LeftCol() < left) g->SetLeftCol(left);
}

void TspcinForm::ReadScoreRecord(int row, int code) {
    AnsiString cells[colCount];
    cells[colRead] = NotRead;
    try {
        if (auto f = OpenSlotFile(filled_, filled_.Exam, code, TScoreFile::smRead)) {
            AnsiString values[5];
            for (int i = 0; i < 5; ++i) values[i] = f->ReadRaw(filled_.Class, filled_.Number, ScoreFields[i]);
            // The signed comparison counts a space, control bytes and bytes from 0x80 up as not
            // read.
            const bool read = static_cast<signed char>(f->ReadMarker(filled_.Class, filled_.Number)) > 32;
            for (int i = 0; i < 5; ++i) {
                cells[colGek + i] = values[i];
                // A reread after Delete or during a split must not move the base: a value saved by
                // someone else since the fill would otherwise pass as the one this form started
                // from.
                if (filling_) NoteBase(row, colGek + i, values[i]);
            }
            cells[colRead] = read ? Read : NotRead;
        }
    } catch (const std::exception& e) {
        // An unreadable file shows as not read, and the fill says why.
        NoteUnreadable(e);
    }
    // The typed column is not in this range, so rereading the stored scores keeps what was typed.
    for (int c = colGek; c <= colRead; ++c) StringGrid1->SetCells(c, row, cells[c]);
    // The cells show stored values again, so the memory of an earlier split no longer holds.
    // SplitRow and Refill have to set it after this call.
    splitFrom_[std::size_t(row)].clear();
}

void TspcinForm::SplitCombinedScore(int row) {
    switch (SplitRow(row)) {
        case srNone:
        // A row with nothing to split moves on just like a successful one, so Enter can be used to
        // step through the subjects. A refused total stays on its row, emptied and showing the
        // stored scores.
        case srSplit:
            MoveDown();
            break;
        case srBelowOwnScore:
            MessageBeep(MB_OK);
            Application->MessageBox(TooLow, "", MB_OK);
            StringGrid1->SetCells(colTyped, row, "");
            ReadScoreRecord(row, RowCode(row));
            break;
    }
}

TspcinForm::TSplitResult TspcinForm::SplitRow(int row) {
    auto cell = [&](int c) { return Trim(StringGrid1->Cells(c, row)); };
    double e = 0;
    if (cell(colRead) == NotRead || !ReadTypedScore(cell(colTyped), e)) return srNone;
    // The text is kept untrimmed, because SplitPendingScores later compares it with the cell
    // exactly as it stands.
    const AnsiString typed = StringGrid1->Cells(colTyped, row);
    TSplitScores split;
    // A first check against the shown values refuses a total that is too low without going to the
    // file.
    if (!SplitCombinedScores(CellNumber(cell(colGek)), CellNumber(cell(colJu)), CellNumber(cell(colSpc)), e, split))
        return srBelowOwnScore;
    // The stored values again, in case the file changed since the row was shown.
    ReadScoreRecord(row, RowCode(row));
    // The reread has replaced any earlier split with the stored scores, so the total is checked
    // and split again from these, and the result of the first split is overwritten.
    if (!SplitCombinedScores(CellNumber(cell(colGek)), CellNumber(cell(colJu)), CellNumber(cell(colSpc)), e, split))
        return srBelowOwnScore;
    StringGrid1->SetCells(colTsum, row, Fixed(split.Tsum));
    StringGrid1->SetCells(colJu, row, Fixed(split.Ju));
    StringGrid1->SetCells(colSpc, row, Fixed(split.Spc));
    // Recording the text that was split marks this row as done for SplitPendingScores until the
    // typed cell or the stored values change.
    splitFrom_[std::size_t(row)] = typed;
    return srSplit;
}

// A score left by a click, Tab or the mouse wheel, or typed just before 저장 or the close,
// was never split by Enter: the save splits it first, so it stores what Enter would have.
void TspcinForm::SplitPendingScores() {
    bool refused = false;
    for (int r = 1; r <= DataRows(); ++r) {
        const AnsiString typed = StringGrid1->Cells(colTyped, r);
        // Empty rows and rows whose text was already split are passed over; a total changed after
        // Enter differs from the recorded text and is split anew.
        if (Trim(typed).empty() || typed == splitFrom_[std::size_t(r)]) continue;
        if (SplitRow(r) != srBelowOwnScore) continue;
        // As Enter refuses it: the row shows what is stored, and the save names the mark.
        NoteUnstored(colTyped, r, usBelowOwnScore);
        StringGrid1->SetCells(colTyped, r, "");
        ReadScoreRecord(r, RowCode(r));
        refused = true;
    }
    // One beep covers all refused rows, and no message box interrupts the save at each of them.
    if (refused) MessageBeep(MB_OK);
}

// ---- Saving ---------------------------------------------------------------------------------
void TspcinForm::SaveScores(int mode) {
    // The order matters: the open editor is put into its cell first, pending totals are then
    // split, and only after that are the score columns ready to be written.
    CommitEditor();
    if (filled_.Valid()) SplitPendingScores();
    WriteAllRows(filled_, mode == 1);
    // A selection change fills the grid anew next; the 저장 button leaves it showing.
    if (mode == 1 && filled_.Valid()) Refill(filled_);
}

void TspcinForm::Refill(const TScoreSlot&) {
    // With the flag set, the values now in the file become the new base, so fields just saved no
    // longer count as changed.
    filling_ = true;
    for (int r = 1; r <= DataRows(); ++r) {
        // A split typed score stays split: the row now holds what it was split into.
        const AnsiString splitFrom = splitFrom_[std::size_t(r)];
        ReadScoreRecord(r, RowCode(r));
        // ReadScoreRecord has cleared this entry. Without putting it back, the next save would
        // take the typed total still on screen for a pending one.
        splitFrom_[std::size_t(r)] = splitFrom;
    }
    filling_ = false;
}

std::vector<TScoreEntryForm::TCellField> TspcinForm::CellFields(int row) const {
    double typed = 0;
    // A row without a typed total above 0 offers no fields, so WriteRow leaves its record alone.
    if (!ReadTypedScore(StringGrid1->Cells(colTyped, row), typed) || typed <= 0) return {};
    std::vector<TCellField> fields;
    for (int i = 0; i < 5; ++i) fields.push_back({colGek + i, filled_.Exam, ScoreFields[i]});
    return fields;
}

// Only the fields the split changed (or that show a colleague's save since) are written, and
// only over what the form read or what the teacher chose to replace.
void TspcinForm::WriteRow(int row, int code, const TScoreSlot& slot) {
    const std::vector<TCellField> fields = CellFields(row);
    bool changed = false;
    for (const TCellField& cf : fields) changed = changed || ChangedHere(row, cf.Col);
    // An unchanged row ends here, before its file is opened for writing.
    if (!changed) return;
    auto f = OpenSlotFile(slot, slot.Exam, code, TScoreFile::smReadWrite);
    if (!f) return;
    AnsiString texts[5];
    for (int i = 0; i < 5; ++i) {
        const AnsiString t = Trim(StringGrid1->Cells(colGek + i, row));
        // The shown texts hold four decimals, which the formatting keeps as they are.
        texts[i] = t.empty() ? AnsiString(8, ' ')
                             : ScoreNumberText(ExamScoreFile, ScoreFileField(ExamScoreFile, ScoreFields[i]),
                                               std::atof(t.c_str()));
    }
    bool write[5] = {};
    // All five decisions are made before the first write, so a question put by Choose never
    // interrupts a half-written record. Fields not changed here are not asked about.
    for (int i = 0; i < 5; ++i)
        write[i] = ChangedHere(row, colGek + i) &&
                   Choose(row, colGek + i, f->ReadRaw(slot.Class, slot.Number, ScoreFields[i]), texts[i]);
    for (int i = 0; i < 5; ++i)
        if (write[i]) f->WriteRaw(slot.Class, slot.Number, ScoreFields[i], texts[i]);
}

void TspcinForm::KeptColleaguesValue(int row) {
    // With the total and its split record both emptied, SplitPendingScores passes over the row and
    // the next save does not bring the rejected total back.
    StringGrid1->SetCells(colTyped, row, "");
    splitFrom_[std::size_t(row)].clear();
}

void TspcinForm::FormCloseQuery(TObject*, bool& CanClose) {
    // Closing uses the same path as a change of selection, so a total that was typed but never
    // confirmed with Enter is split and saved as well.
    SaveBeforeClosing(this, CanClose, [this] { SaveScores(0); });
}

// ---- The grid -------------------------------------------------------------------------------
void TspcinForm::EditableIn(int row) {
    // A total may be typed only in an existing row below the heading whose record is marked as
    // read.
    SetEditing(filled_.Valid() && row >= 1 && row < StringGrid1->RowCount() &&
               Trim(StringGrid1->Cells(colRead, row)) == Read);
}

// Only the typed column takes the focus: the stored scores beside it are shown, never typed in.
void TspcinForm::StringGrid1SelectCell(TObject*, int ACol, int ARow, bool& CanSelect) {
    if (ACol != colTyped) {
        CanSelect = false;
        return;
    }
    // The new row comes from the parameter, since the grid's own Row has not changed yet at this
    // point.
    EditableIn(ARow);
}

void TspcinForm::StringGrid1Click(TObject*) { EditableIn(StringGrid1->Row()); }

void TspcinForm::StringGrid1KeyDown(TObject*, Word& Key, TShiftState) {
    const int row = StringGrid1->Row();
    if (Key == VK_DELETE) {
        StringGrid1->SetCells(StringGrid1->Col(), row, "");
        // Rereading also undoes an unsaved split, so the row shows the stored scores again after
        // the typed total is removed.
        ReadScoreRecord(row, RowCode(row));
        MoveDown();
    } else if (Key == VK_RETURN) {
        // The text still in the open editor must reach the cell first, because SplitRow reads the
        // total from there.
        CommitEditor();
        SplitCombinedScore(row);
    }
}

void TspcinForm::StringGrid1GetEditMask(TObject*, int ACol, int, AnsiString& Value) {
    if (ACol == colTyped) Value = ScoreEditMask;
}

// Mode 1 refills the grid after the write, because no change of selection follows that would do
// it.
void TspcinForm::SpeedButton5Click(TObject*) { SaveScores(1); }
