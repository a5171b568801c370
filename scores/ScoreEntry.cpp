/*
 * Builds a score-entry form with a student list beside a grid of one row per subject, and guards
 * its save against colleagues saving the same marks. A fill lists the named subjects of a grade,
 * reads each row for one slot and remembers that slot in filled_. Three records then matter:
 * LoadedCells holds the texts that tell whether anything changed, bases_ what each field held in
 * its file, and answers_ what the teacher decided about conflicts. A save compares the grid with
 * LoadedCells, asks about fields changed in the files meanwhile, writes the rows under one
 * TScoreSave and refills. If a file changes again between question and write, the pass is undone
 * and repeated.
 */
#include "scores/ScoreEntry.h"

#include <algorithm>
#include <cstdlib>

#include "platform/controls/Dialogs.h"
#include "platform/controls/Ime.h"
#include "platform/controls/Messages.h"
#include "shared/FormSupport.h"
#include "shared/MainState.h"
#include "shared/TableTemplates.h"
#include "shared/ZvCommon.h"

// ---- State and texts ------------------------------------------------------------------------
TScoreEntryState::TScoreEntryState(int columns)
    : LoadedCells(std::size_t(columns), std::vector<AnsiString>(ScoreGridRows)) {
    // LoadedCells has its full size by now; Reset only empties the texts in it and would not
    // create them.
    Reset();
}

// The class text "00" stands for no class chosen, as in ListClassText. SkipNextCheck 1 makes the
// next SaveRows count the grid as unchanged, after which checks are real.
void TScoreEntryState::Reset() {
    GradeText = "1";
    ClassText = "00";
    NumberText.clear();
    SavedClassIndex = 0;
    SkipNextCheck = 1;
    ZeroLoaded();
}

// Empties the texts but keeps the size of every column: SaveRows indexes LoadedCells by column and
// row without a check of its own.
void TScoreEntryState::ZeroLoaded() {
    for (auto& col : LoadedCells) std::fill(col.begin(), col.end(), AnsiString());
}

// Decides by the first byte after trimming. The signed comparison makes bytes from 0x80 up
// negative, so text that begins with a Hangul syllable is no score. A leading point is none
// either: "0.5" is present, ".5" and "." are not.
bool ScoreTextPresent(const AnsiString& text) {
    const AnsiString t = Trim(text);
    return !t.empty() && static_cast<signed char>(t[0]) > ' ' && t[0] != '.';
}

// Looks at no more than the first 10 characters of the trimmed text and drops the spaces among
// them, so "7 2.5" reads as 72.5. On false, value keeps what it had. Text that is present but does
// not begin with a number reads as 0, which is what atof gives.
bool ReadTypedScore(const AnsiString& text, double& value) {
    const AnsiString t = Trim(text);
    AnsiString copy;
    for (std::size_t i = 0; i < t.size() && i < 10; ++i)
        if (t[i] != ' ') copy += t[i];
    if (!ScoreTextPresent(copy)) return false;
    value = std::atof(copy.c_str());
    return true;
}

// "72.5" becomes "  72.50 ", and that text formatted again gives itself. SaveRows relies on this:
// it formats cells at every check and then compares them as texts. No score gives an empty text,
// not 0.00.
AnsiString FormatScoreText(const AnsiString& text) {
    double value = 0;
    return ReadTypedScore(text, value) ? Format(" %6.2f ", value) : AnsiString();
}

AnsiString ShowStoredScore(double value) {
    // The small addition lifts a stored value that lies just under a rounding step: 72.124999
    // becomes 72.125009 and shows as 72.13 instead of 72.12.
    return Format(" %6.2f ", value + 0.00001);
}

// Numbers below 10 get a leading zero: a count of 10 gives "01" to "09" and then "10". A count of
// 0 gives an empty list.
std::vector<AnsiString> ClassItems(int count) {
    std::vector<AnsiString> items;
    for (int k = 1; k <= count; ++k) items.push_back(k < 10 ? "0" + IntToStr(k) : IntToStr(k));
    return items;
}

// The fallback stands in for text that is no whole number as well as for one out of range: "4"
// gives 4, while "", "4월" and "13" give the fallback.
int GosaMonth(const AnsiString& text, int fallback) {
    int month = 0;
    return TryStrToInt(Trim(text), month) && month >= 1 && month <= 12 ? month : fallback;
}

// A null result means there is no place for this slot: the slot is not valid, the file does not
// exist, or it has fewer classes than the slot's class. A file that exists but cannot be opened
// raises instead, so callers must handle both outcomes. The caller owns the open file and closes
// it by letting the pointer go.
std::unique_ptr<TScoreFile> OpenSlotFile(const TScoreSlot& slot, int exam, int code, TScoreFile::TMode mode) {
    const AnsiString path = ExamScoreFileName(ProcessingYear, exam, slot.Grade, code);
    if (!slot.Valid() || !FileExists(path)) return nullptr;
    auto file = std::make_unique<TScoreFile>(ExamScoreFile, path, mode);
    if (slot.Class > file->ClassCount()) return nullptr;
    return file;
}

// ---- The form -------------------------------------------------------------------------------
TScoreEntryForm::TScoreEntryForm(TComponent* AOwner, TScoreEntryState& state, const TLayout& layout)
    : TForm(AOwner), state_(state) {
    BuildForm(layout);
}

TScoreEntryForm::~TScoreEntryForm() = default;

// A failure in the creation handlers is shown through the application and the form still becomes
// an MDI child. Without an Application there is nobody to show it, so the exception goes on to
// whoever creates the form.
void TScoreEntryForm::DoCreate() {
    try {
        TForm::DoCreate();
    } catch (const std::exception&) {
        if (!Application) throw;
        Application->HandleException(this);
    }
    SetFormStyle(fsMDIChild);
}

// The layout decides which parts exist: ComboBox1 with its label needs examination items, Label5
// and Button1 their flags. Code shared by all layouts must not count on these three.
void TScoreEntryForm::BuildForm(const TLayout& layout) {
    SetUniqueName(this, layout.Name);
    SetCaption(layout.Caption);
    SetWindowState(wsMaximized);
    SetBounds(0, 0, 1000, 640);
    Font()->SetName("굴림체");
    Font()->SetCharset(HANGEUL_CHARSET);
    Font()->SetStyle(fsBold);
    Font()->SetHeight(-13);

    Panel1 = MakePanel(this, "Panel1", alTop, 41);
    int left = 8;
    // Each call places a label and its list and moves left past them by 44 + width + 16. With the
    // examination list, left goes from 8 to 168, then to 278 and 388; without it, from 8 to 118
    // and 228. The calls must therefore stay in screen order, with the buttons after them.
    auto list = [&](TLabel*& label, TComboBox*& box, const char* labelName, const char* boxName,
                    const AnsiString& caption, int width) {
        label = MakeLabel(this, Panel1, caption, left, 14, labelName);
        box = MakeList(this, Panel1, boxName, left + 44, 10, width);
        box->SetStyle(csOwnerDrawFixed);
        box->SetItemHeight(16);
        SetImeMode(box, IME_MODE_HANGUL);
        left += 44 + width + 16;
    };
    if (!layout.ExamItems.empty()) {
        list(Label1, ComboBox1, "Label1", "ComboBox1", "고사:", 100);
        for (const char* item : layout.ExamItems) ComboBox1->Items()->Add(item);
        ComboBox1->SetDropDownCount(12);
    }
    list(Label3, ComboBox3, "Label3", "ComboBox3", "학년:", 50);
    for (const char* g : {"1", "2", "3"}) ComboBox3->Items()->Add(g);
    list(Label4, ComboBox4, "Label4", "ComboBox4", "학반:", 50);
    ComboBox4->SetDropDownCount(20);

    auto button = [&](const char* name, const char* caption) { return MakeBarButton(this, Panel1, name, caption, left); };
    SpeedButton4 = button("SpeedButton4", "닫기");
    SpeedButton5 = button("SpeedButton5", "저장");
    SpeedButton5->SetHint("저장|현작업을 저장합니다");
    SpeedButton5->SetShowHint(true);
    SpeedButton4->OnClick = [this](TObject* s) { SpeedButton4Click(s); };

    Panel3 = MakePanel(this, "Panel3", alTop, 22);
    Panel3->SetColor(clInfoBk);
    Panel3->SetAlignment(taLeftJustify);
    Panel2 = MakePanel(this, "Panel2", alBottom, 50);
    Panel2->SetAlignment(taLeftJustify);
    if (layout.WithLabel5) {
        // Taller than its line: a bold glyph of the hint reaches a row above the font's ascent.
        Label5 = MakeLabel(this, Panel2, "", 12, 16, "Label5");
        Label5->SetAutoSize(false);
        Label5->SetLayout(tlCenter);
        Label5->SetBounds(12, 16, 700, 19);
    }

    Table1 = new TTable(this);
    Table1->SetName("Table1");
    Query1 = new TQuery(this);
    Query1->SetName("Query1");
    DataSource2 = new TDataSource(this);
    DataSource2->SetName("DataSource2");
    DataSource2->SetDataSet(Query1);

    DBGrid1 = new TDBGrid(this);
    DBGrid1->SetName("DBGrid1");
    DBGrid1->SetParent(this);
    DBGrid1->SetAlign(alLeft);
    DBGrid1->SetWidth(150);
    DBGrid1->SetReadOnly(true);
    // Tab and Shift+Tab go on to the next control, as from every list of the program: the
    // list has no cells of its own to tab between.
    DBGrid1->SetOptions(DBGrid1->Options() << dgRowSelect << dgTitles >> dgTabs);
    DBGrid1->SetDataSource(DataSource2);
    auto column = [this](const char* field, const char* title, int width, TColor color) {
        TColumn* c = DBGrid1->Columns()->Add();
        c->SetFieldName(field);
        c->Title()->SetCaption(title);
        c->Title()->SetColor(clSilver);
        c->SetWidth(width);
        c->SetColor(color);
    };
    column("BUN", "번호", 37, TColor(15597310));
    column("NAME", "성 명", 73, TColor(16576767));
    DBGrid1->OnCellClick = [this](TColumn* c) { DBGrid1CellClick(c); };

    Panel4 = MakePanel(this, "Panel4", alLeft, 4);

    StringGrid1 = new TCommandGrid(this);
    StringGrid1->SetName("StringGrid1");
    StringGrid1->SetParent(this);
    StringGrid1->SetAlign(alClient);
    columns_ = layout.Columns;
    // One entry for each cell a fill can reach, the title row included, so grid row and column
    // index it directly. FillSubjectRowsFor stops below ScoreGridRows and so stays inside.
    bases_.assign(ScoreGridRows, std::vector<TFieldBase>(columns_.size()));
    StringGrid1->SetColCount(int(columns_.size()));
    StringGrid1->SetRowCount(2);
    StringGrid1->SetFixedRows(1);
    StringGrid1->SetFixedCols(layout.FixedCols);
    StringGrid1->SetDefaultRowHeight(18);
    StringGrid1->SetFixedColor(TColor(14211288));
    StringGrid1->SetColor(clInfoBk);
    // Typing stays off until a fill for a valid slot turns it on through SetEditing; before that a
    // mark would belong to no student.
    StringGrid1->SetOptions(StringGrid1->Options() >> goEditing);
    SetUpGridColumns();
    StringGrid1->OnKeyDown = [this](TObject* s, Word& k, TShiftState sh) { StringGrid1KeyDown(s, k, sh); };
    StringGrid1->OnDrawCell = [this](TObject* s, int c, int r, const TRect& rect, TGridDrawState st) {
        StringGrid1DrawCell(s, c, r, rect, st);
    };

    if (layout.WithButton1) {
        Button1 = MakeButton(this, this, "Button1", "Button1", 0, 0, 75);
        Button1->SetVisible(false);
        Button1->OnClick = [this](TObject* s) { Button1Click(s); };
    }

    SetActiveControl(StringGrid1);
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnCloseQuery = [this](TObject* s, bool& c) { FormCloseQuery(s, c); };
}

// Writes the titles in row 0, which ClearRows leaves alone. It also runs while the form is being
// built, when the grid may not be able to take the focus yet, hence the CanFocus test at the end.
void TScoreEntryForm::SetUpGridColumns() {
    // A title keeps the grid's text margin on both sides, also in a face wider than the
    // one the widths were chosen for: its column is at least that wide, measured on the
    // grid's own canvas in the font the grid draws its titles with.
    constexpr int TextMargin = 2;
    TCanvas* meter = StringGrid1->Canvas();
    meter->Font()->Assign(StringGrid1->Font());
    for (int c = 0; c < int(columns_.size()); ++c) {
        const TColumnSpec& spec = columns_[std::size_t(c)];
        // A title 60 pixels wide in a column specified as 50 gets 60 + 2 * 2 = 64; in one
        // specified as 80 the column keeps 80.
        StringGrid1->SetColWidths(c, std::max(spec.Width, meter->TextWidth(spec.Title) + 2 * TextMargin));
        StringGrid1->SetCells(c, 0, spec.Title);
    }
    StringGrid1->SetOptions(StringGrid1->Options() << goDrawFocusSelected);
    if (StringGrid1->CanFocus()) StringGrid1->SetFocus();
}

// Without Label5 the bottom panel shows the hint as its own caption.
void TScoreEntryForm::ShowHint(const AnsiString& text) {
    if (Label5) Label5->SetCaption(text);
    else Panel2->SetCaption(text);
}

// ---- Grade, class and student ---------------------------------------------------------------
void TScoreEntryForm::RememberClass() { state_.SavedClassIndex = ComboBox4->ItemIndex(); }

void TScoreEntryForm::RestoreClass(int index) {
    ComboBox4->SetItemIndex(index);
    if (StringGrid1->CanFocus()) StringGrid1->SetFocus();
}

void TScoreEntryForm::FillClassCombo(const AnsiString& grade) {
    // The position must be remembered before the list is cleared, since RestoreClass puts it back
    // below. With position 4 ("05") chosen, a grade of 6 classes keeps "05"; in a grade of 3
    // nothing is selected and ClassText becomes "00".
    RememberClass();
    const int g = grade == "1" || grade == "2" || grade == "3" ? grade[0] - '0' : 0;
    const int count = g ? std::clamp(ClassCounts[g], 0, kScoreMaxClasses) : 0;
    // A grade outside 1-3, or one without classes, leaves the old list as it is.
    if (count > 0) {
        ComboBox4->Items()->Clear();
        for (const AnsiString& item : ClassItems(count)) ComboBox4->Items()->Add(item);
        ComboBox4->SetItemIndex(0);
    }
    // The list keeps its position; one beyond the new list selects nothing.
    RestoreClass(state_.SavedClassIndex);
    state_.ClassText = ComboBox4->Text().empty() ? AnsiString("00") : ComboBox4->Text();
}

void TScoreEntryForm::OpenStudents(const AnsiString& grade, const AnsiString& cls) {
    // The query is closed before its parameters change: an open one would keep the rows of the
    // former class.
    Query1->Close();
    Query1->ParamByName("hak")->SetAsInteger(LeadingInt(grade));
    Query1->ParamByName("ban")->SetAsInteger(LeadingInt(cls));
    Query1->Open();
}

// Built from the texts in state_, not from the lists on the form, so GradeText, ClassText and
// NumberText must be brought up to date before the call.
TScoreSlot TScoreEntryForm::SlotOf(int exam) const {
    return TScoreSlot{exam, LeadingInt(state_.GradeText), LeadingInt(state_.ClassText), LeadingInt(state_.NumberText)};
}

void TScoreEntryForm::LoadSharedSubjects() {
    ClearSubjectTable();
    SetProcessingYear(ProcessingYear);
    Table1->Close();
    Table1->SetDatabaseName(DataFolder);
    Table1->SetTableName(templates::subname::kTableName);
    Table1->Open();
    for (Table1->First(); !Table1->Eof(); Table1->Next()) {
        const int grade = LeadingInt(Table1->FieldByName(templates::subname::HAK)->AsString());
        const int code = LeadingInt(Table1->FieldByName(templates::subname::GCODE)->AsString());
        // Keeps both table indexes in range; a row with another grade or code is passed over.
        if (grade < 1 || grade > 3 || code < 0 || code >= SubjectCodeCount) continue;
        SubjectNameTable[grade][code] = Table1->FieldByName(templates::subname::GAMOK)->AsString();
        // Ends up as the code of the grade's last row in the table, and FillSubjectRowsFor lists
        // no code above it. This relies on the rows of a grade coming in rising code order.
        SubjectLastCode[grade] = code;
    }
    Table1->Close();
}

AnsiString TScoreEntryForm::ListClassText() const {
    return ComboBox4->Text().empty() ? AnsiString("00") : ComboBox4->Text();
}

void TScoreEntryForm::RestartAtFirstClass() {
    // The first class must be selected before FillClassCombo runs, because that remembers the
    // current position and restores it. ClassText is read again afterwards, so that the students
    // opened are those of the class the list shows.
    RestoreClass(0);
    FillClassCombo(state_.GradeText);
    ComboBox4->SetItemIndex(0);
    state_.ClassText = ListClassText();
    OpenStudents(state_.GradeText, state_.ClassText);
    FillSubjectRows(state_.GradeText);
    SetUpGridColumns();
}

// The grade is the position plus one: the third item gives "3". Unlike RestartAtFirstClass, this
// keeps the position in the class list where the new grade has such a class.
void TScoreEntryForm::ShowChosenGrade() {
    state_.GradeText = IntToStr(ComboBox3->ItemIndex() + 1);
    FillClassCombo(state_.GradeText);
    state_.ClassText = ListClassText();
    OpenStudents(state_.GradeText, state_.ClassText);
    if (!Query1->IsEmpty()) FillSubjectRows(state_.GradeText);
    else state_.ZeroLoaded();
    FocusGrid();
}

void TScoreEntryForm::ShowChosenClass() {
    state_.ClassText = ListClassText();
    OpenStudents(state_.GradeText, state_.ClassText);
    FocusGrid();
}

// Query1 must be open: CurrentNumber allows for a closed query, but the name is read from it in
// any case.
AnsiString TScoreEntryForm::StudentLine(const AnsiString& head) const {
    return head + "    " + ComboBox3->Text() + "학년    " + ComboBox4->Text() + "반    " + "번호: " +
           CurrentNumber() + "    " + "성명: " + Query1->FieldByName("NAME")->AsString();
}

void TScoreEntryForm::FocusGrid() {
    // Going through the student list takes the focus off the grid even when the grid already has
    // it; focusing the grid alone would then change nothing.
    if (DBGrid1->CanFocus()) DBGrid1->SetFocus();
    if (StringGrid1->CanFocus()) StringGrid1->SetFocus();
}

AnsiString TScoreEntryForm::CurrentNumber() const {
    if (!Query1->Active() || Query1->IsEmpty()) return "";
    return Query1->FieldByName("BUN")->AsString();
}

// ---- Subject rows ---------------------------------------------------------------------------
void TScoreEntryForm::ClearRows(int first, int last) {
    // Row 0 keeps the titles. Only columns first to last are blanked on screen, but LoadedCells
    // and bases_ are emptied whole, so the rows have to be read again before a comparison means
    // anything.
    for (int r = 1; r < StringGrid1->RowCount(); ++r)
        for (int c = first; c <= last; ++c) StringGrid1->SetCells(c, r, "");
    state_.ZeroLoaded();
    for (auto& row : bases_) std::fill(row.begin(), row.end(), TFieldBase{});
}

// The same reason is kept once, however many subjects it stops, so the message after the fill
// stays short.
void TScoreEntryForm::NoteUnreadable(const std::exception& e) {
    const AnsiString why = e.what();
    if (std::find(unreadable_.begin(), unreadable_.end(), why) == unreadable_.end()) unreadable_.push_back(why);
}

void TScoreEntryForm::FillSubjectRowsFor(const TScoreSlot& slot) {
    ClearRows(0, StringGrid1->ColCount() - 1);
    // The save writes to this slot, not to what the lists show by then, so marks typed for one
    // student stay with that student after another is chosen.
    filled_ = slot;
    unreadable_.clear();
    int j = 1;
    if (slot.Grade >= 1 && slot.Grade <= 3) {
        const int last = std::min(SubjectLastCode[slot.Grade], SubjectCodeCount - 1);
        for (int code = 0; code <= last && j < ScoreGridRows; ++code) {
            const AnsiString& name = SubjectNameTable[slot.Grade][code];
            // Codes without a name take no row: if only 0, 3 and 7 are named, they fill rows 1, 2
            // and 3. Row and code therefore differ, and RowCode gets the code back from column 0.
            if (name.empty()) continue;
            const AnsiString codeText = Format("%2d", code);
            // The same texts go into LoadedCells and the grid, so these two columns never look
            // changed by the fill itself.
            state_.LoadedCells[0][std::size_t(j)] = codeText;
            state_.LoadedCells[1][std::size_t(j)] = name;
            StringGrid1->SetCells(0, j, codeText);
            StringGrid1->SetCells(1, j, name);
            if (slot.Valid()) ReadRow(j, code);
            ++j;
        }
    }
    // At least one row stays below the title row even when no subject is listed, since a grid
    // needs more rows than its fixed ones.
    StringGrid1->SetRowCount(std::max(j, 2));
    SetEditing(slot.Valid());
    // Shown as no data, a file held by a colleague's save would look lost: say why.
    AnsiString text;
    for (const AnsiString& why : unreadable_) text += (text.empty() ? "" : "\n\n") + why;
    unreadable_.clear();
    if (text == toldUnreadable_) return;
    // Remembered even when empty: repeated fills with the same trouble tell it once, but after a
    // fill without trouble the same message is shown again.
    toldUnreadable_ = text;
    if (!text.empty()) Application->MessageBox(text, "사용자확인", MB_OK | MB_ICONWARNING);
}

// Undoes the "%2d" of the fill: " 3" gives 3. An empty or unreadable code cell gives -1, and the
// save passes over such a row.
int TScoreEntryForm::RowCode(int row) const {
    const AnsiString t = Trim(StringGrid1->Cells(0, row));
    return t.empty() ? -1 : StrToIntDef(t, -1);
}

void TScoreEntryForm::SetEditing(bool on) {
    TGridOptions o = StringGrid1->Options();
    if (on) o << goEditing;
    else o >> goEditing;
    StringGrid1->SetOptions(o);
}

void TScoreEntryForm::FormatScoreCell(int col, int row) {
    StringGrid1->SetCells(col, row, FormatScoreText(StringGrid1->Cells(col, row)));
}

// ---- The change check -----------------------------------------------------------------------
void TScoreEntryForm::SaveRows(int mode) {
    // A mark still in the cell editor must reach its cell first, or the comparison would miss the
    // last thing typed.
    CommitEditor();
    bool changed = false;
    for (int c = firstCompared_; c <= lastCompared_; ++c) {
        for (int r = 1; r <= DataRows(); ++r) {
            // Formatted before it is compared, so "72.5" typed over a loaded "  72.50 " is no
            // change.
            if (IsNumberColumn(c)) FormatScoreCell(c, r);
            if (state_.LoadedCells[std::size_t(c)][std::size_t(r)] != StringGrid1->Cells(c, r)) changed = true;
        }
    }
    // Lets exactly one check pass as unchanged; from 2 on, differences count.
    if (state_.SkipNextCheck == 1) {
        state_.SkipNextCheck = 2;
        changed = false;
    }
    if (changed && filled_.Valid()) {
        // Mode 0 asks before it saves. Mode 1 saves without this question, and says so when there
        // was nothing to save.
        if (mode == 0 && Application->MessageBox("변경된 내용을 저장하시겠습니까?", "사용자 알림",
                                                 MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
            // Declined: the typed rows go, so the check that follows asks nothing again.
            for (int c = firstCompared_; c <= lastCompared_; ++c)
                for (int r = 1; r <= DataRows(); ++r)
                    StringGrid1->SetCells(c, r, state_.LoadedCells[std::size_t(c)][std::size_t(r)]);
            return;
        }
        PrepareSave();
        // A copy, because the refill may assign filled_ anew while the slot is still in use.
        // Refilling reads the rows back, so the next check compares with what the files really
        // hold.
        const TScoreSlot slot = filled_;
        WriteAllRows(slot, true);
        Refill(slot);
    } else if (mode == 1) {
        Application->MessageBox("바뀐내용이 없습니다", "사용자알림", MB_OK | MB_ICONEXCLAMATION);
    }
}

namespace {
// A field a colleague saved again while the teacher was being asked about it.
struct TStaleAnswer {};
// Saves after which colleagues saved yet again each time: the save gives up rather than ask
// without end.
constexpr int kMaxSavePasses = 8;
}  // namespace

// Each pass first asks about conflicts and then tries to write; false from WriteChangedRows means
// a file changed after the answer was given. answers_ lives through all passes, so a field is
// asked about again only when its stored value has changed once more.
void TScoreEntryForm::WriteAllRows(const TScoreSlot& slot, bool report) {
    answers_.clear();
    for (int pass = 1;; ++pass) {
        const bool asked = AskAboutColleagues(slot);
        if (WriteChangedRows(slot, report)) return;
        // From the eighth pass on, the save gives up only after a pass that had nothing to ask. A
        // teacher who has just answered always gets another try, even in pass 9.
        if (!asked && pass >= kMaxSavePasses) {
            Application->MessageBox("저장하지 못했습니다. 다른 사용자가 같은 점수를 계속 저장하고 있습니다. 점수파일은 "
                                    "모두 저장하기 전 그대로입니다.",
                                    "사용자알림", MB_OK | MB_ICONEXCLAMATION);
            unstored_.clear();
            return;
        }
    }
}

// Looks only at fields changed on this screen and compares three values. Read as 70 and now 75
// here, a field is asked about if the file holds 72, but not if it still holds 70 or already shows
// 75. One answer covers all the fields listed. Returns whether a question was asked; the files are
// only read.
bool TScoreEntryForm::AskAboutColleagues(const TScoreSlot& slot) {
    struct TBoth {
        int Row, Col;
        AnsiString Theirs;
    };
    std::vector<TBoth> both;
    // Fields of the same examination and subject share one open file. All of them are closed when
    // this method returns, before the writing starts.
    std::map<std::pair<int, int>, std::unique_ptr<TScoreFile>> files;  // (examination, code)
    for (int r = 1; r <= DataRows(); ++r) {
        const int code = RowCode(r);
        if (code < 0) continue;
        for (const TCellField& cf : CellFields(r)) {
            if (!ChangedHere(r, cf.Col)) continue;
            AnsiString now;
            try {
                std::unique_ptr<TScoreFile>& f = files[{cf.Exam, code}];
                if (!f) f = OpenSlotFile(slot, cf.Exam, code, TScoreFile::smRead);
                if (!f) continue;
                now = f->ReadRaw(slot.Class, slot.Number, cf.Field);
            } catch (const std::exception&) {
                continue;  // the save itself says why it cannot write there
            }
            const TFieldBase& base = bases_[std::size_t(r)][std::size_t(cf.Col)];
            if (now == base.Raw || StoredShown(cf.Col, now) == CellShown(cf.Col, r)) continue;
            const auto answered = answers_.find({r, cf.Col});
            // Already answered for this very value. If the file holds another one by now, the old
            // answer does not count.
            if (answered != answers_.end() && answered->second.Theirs == now) continue;
            both.push_back({r, cf.Col, now});
        }
    }
    if (both.empty()) return false;
    auto shown = [](const AnsiString& text) { return Trim(text).empty() ? AnsiString("(없음)") : Trim(text); };
    AnsiString lines;
    for (const TBoth& b : both)
        lines += "  " + Trim(StringGrid1->Cells(1, b.Row)) + " " + Trim(columns_[std::size_t(b.Col)].Title) +
                 ": 이 화면 " + shown(CellShown(b.Col, b.Row)) + ", 저장된 값 " +
                 shown(StoredShown(b.Col, b.Theirs)) + "\n";
    const int answer = Application->MessageBox(
        "이 학생의 점수를 불러온 뒤에 다른 사용자가 같은 항목을 바꾸어 저장했습니다.\n" + lines +
            "\n예: 이 화면의 값으로 저장합니다.\n아니오: 다른 사용자가 저장한 값을 두고 나머지만 저장합니다.",
        "사용자 확인", MB_YESNO | MB_ICONQUESTION);
    // The answer is stored with the value it was given about, so that Choose can tell whether it
    // still applies.
    for (const TBoth& b : both) answers_[{b.Row, b.Col}] = TAnswer{b.Theirs, answer == IDYES};
    return true;
}

// Returns false only when the teacher must be asked again. True means finished, which includes a
// failure that has already been reported here.
bool TScoreEntryForm::WriteChangedRows(const TScoreSlot& slot, bool report) {
    std::vector<AnsiString> failed;
    settled_.clear();
    // Every subject's file lands, or none: a row refused before it wrote anything is named,
    // a write that failed part of the way puts every file back.
    TScoreSave save;
    AnsiString unfinished;
    bool stale = false;
    for (int r = 1; r <= DataRows() && unfinished.empty() && !stale; ++r) {
        const int code = RowCode(r);
        if (code < 0) continue;
        // The count of writes tells two failures apart. If it has not moved, the row was refused
        // before it touched a file and the other subjects still go on; if it has, the save is half
        // done and everything is put back.
        const long writes = save.Writes();
        try {
            WriteRow(r, code, slot);
        } catch (const TStaleAnswer&) {
            stale = true;
        } catch (const std::exception& e) {
            if (save.Writes() != writes) unfinished = Trim(StringGrid1->Cells(1, r)) + ": " + e.what();
            failed.push_back(Trim(StringGrid1->Cells(1, r)));
            // The row keeps what it was compared with.
            settled_.erase(std::remove_if(settled_.begin(), settled_.end(), [r](const TSettled& s) { return s.Row == r; }),
                           settled_.end());
        }
    }
    if (stale) {
        // Put back under the locks; the question is asked again on what the files hold now.
        unfinished = save.Finish("", false);
        if (unfinished.empty()) return false;
    }
    unfinished = save.Finish(unfinished);
    if (!unfinished.empty()) {
        Application->MessageBox("저장하지 못했습니다. 점수파일은 모두 저장하기 전 그대로입니다.\r\n" + unfinished,
                                "사용자알림", MB_OK | MB_ICONEXCLAMATION);
        // Nothing was stored at all, so a list of single marks left out would mislead.
        unstored_.clear();
        return true;
    }
    // What the files hold now is what the next save compares with.
    const std::vector<TSettled> settled = std::move(settled_);
    settled_.clear();
    for (const TSettled& s : settled) {
        // The base comes first, because the cell is then set from its Shown text. Where the
        // colleague's value was kept, it replaces the typed one on screen.
        NoteBase(s.Row, s.Col, s.Raw);
        StringGrid1->SetCells(s.Col, s.Row, bases_[std::size_t(s.Row)][std::size_t(s.Col)].Shown);
    }
    // A separate loop, so that every settled cell already shows its stored value when
    // KeptColleaguesValue looks at the row.
    for (const TSettled& s : settled)
        if (s.Overruled) KeptColleaguesValue(s.Row);
    // Taken before the report, which empties unstored_; the message of success below still depends
    // on it.
    const bool unstored = !unstored_.empty();
    if (!failed.empty()) ReportUnsaved(failed);
    if (unstored) ReportUnstored();
    if (failed.empty() && !unstored && report)
        Application->MessageBox("저장을 완료하였습니다", "사용자알림", MB_OK | MB_ICONEXCLAMATION);
    return true;
}

// Keeps both forms of a field: Raw is compared with the file, Shown with the grid cell. A cell
// outside the grid's range is ignored.
void TScoreEntryForm::NoteBase(int row, int col, const AnsiString& raw) {
    if (row < 1 || row >= int(bases_.size()) || col < 0 || col >= int(bases_[0].size())) return;
    bases_[std::size_t(row)][std::size_t(col)] = TFieldBase{true, StoredShown(col, raw), raw};
}

// A field whose base was never noted counts as unchanged, so it raises no question about
// colleagues.
bool TScoreEntryForm::ChangedHere(int row, int col) const {
    if (row < 1 || row >= int(bases_.size()) || col < 0 || col >= int(bases_[0].size())) return false;
    const TFieldBase& base = bases_[std::size_t(row)][std::size_t(col)];
    return base.Known && CellShown(col, row) != base.Shown;
}

// Decides for one field whether the typed value is written. Read as 70 and now 75 here: if the
// file still holds 70, it is written; if it shows 75, there is nothing to write; if it holds 72,
// the teacher's answer about 72 decides. Without an answer about exactly that value it throws, and
// WriteChangedRows undoes the pass.
bool TScoreEntryForm::Choose(int row, int col, const AnsiString& now, const AnsiString& mine) {
    const TFieldBase& base = bases_[std::size_t(row)][std::size_t(col)];
    bool write, overruled = false;
    if (now == base.Raw) {
        write = true;  // nobody else saved it
    } else if (StoredShown(col, now) == CellShown(col, row)) {
        write = false;  // a colleague saved the same
    } else {
        const auto answered = answers_.find({row, col});
        if (answered == answers_.end() || answered->second.Theirs != now) throw TStaleAnswer{};
        write = answered->second.Mine;
        overruled = !write;
    }
    // Records what the file will hold after the save, the typed value or the one already there, as
    // the base of the next comparison. It counts only once the whole save has gone through.
    settled_.push_back({row, col, write ? mine : now, overruled});
    return write;
}

void TScoreEntryForm::ReportUnsaved(const std::vector<AnsiString>& subjects) {
    AnsiString names;
    for (const AnsiString& s : subjects) names += (names.empty() ? "" : ", ") + s;
    Application->MessageBox("다음 과목은 점수파일에 저장하지 못했습니다: " + names, "사용자알림",
                            MB_OK | MB_ICONEXCLAMATION);
}

void TScoreEntryForm::NoteUnstored(int col, int row, TUnstoredReason why) {
    // "과학 4월 72.00": the subject, the column's title and the mark as it would be stored.
    AnsiString what = Trim(StringGrid1->Cells(1, row));
    if (col >= 0 && col < int(columns_.size())) what += " " + Trim(columns_[std::size_t(col)].Title);
    const AnsiString typed = Trim(StringGrid1->Cells(col, row));
    double value = 0;
    // A number column shows the mark with two decimals, so "72" is reported as "72.00"; other text
    // is reported as typed.
    what += " " + (IsNumberColumn(col) && ReadTypedScore(typed, value) ? Format("%.2f", value) : typed);
    unstored_.push_back({what, why});
}

// The marks a save left out, grouped by why, each with what the teacher can do about it.
void TScoreEntryForm::ReportUnstored() {
    // Indexed by TUnstoredReason, so these texts must stay in the order of its values.
    static const char* const Why[] = {
        "그 고사와 과목의 점수파일이 아직 없습니다. 먼저 지필점수를 읽어오세요 (나이스 호환작업 - 지필평가파일 읽어오기).",
        "그 고사와 과목의 점수파일을 읽을 수 없거나, 그 반이 점수파일에 없습니다.",
        "기존의 점수(객관식+주관식원점수(ju-spc))보다 큰점수를 입력해야 합니다.",
    };
    AnsiString text = "저장하지 못한 값이 있습니다.";
    for (TUnstoredReason reason : {usNoScoreFile, usUnreadableFile, usBelowOwnScore}) {
        AnsiString marks;
        for (const TUnstoredMark& m : unstored_)
            if (m.Why == reason) marks += (marks.empty() ? "" : ", ") + m.What;
        if (!marks.empty()) text += "\r\n\r\n" + marks + "\r\n" + Why[reason];
    }
    unstored_.clear();
    Application->MessageBox(text, "사용자알림", MB_OK | MB_ICONEXCLAMATION);
}

// ---- Handlers -------------------------------------------------------------------------------
void TScoreEntryForm::CommitEditor() {
    if (StringGrid1->EditorMode()) StringGrid1->HideEditor();
    else StringGrid1->UpdateText();
}

void TScoreEntryForm::MoveDown() {
    // On the last row the selection stays where it is.
    const int row = StringGrid1->Row();
    if (row < StringGrid1->RowCount() - 1) StringGrid1->FocusCell(StringGrid1->Col(), row + 1, true);
}

// The next form of the class checks its first rows against nothing it read itself: its
// first check asks nothing. Set only once the form really goes, so that rows typed after a
// close that did not happen (the program stayed open) are still asked about.
void TScoreEntryForm::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
    state_.SkipNextCheck = 1;
}

void TScoreEntryForm::FormCloseQuery(TObject*, bool& CanClose) {
    // Mode 0, so changed marks are asked about first. SaveRows gives no result back: declining
    // discards the typed rows and does not by itself stop the closing.
    SaveBeforeClosing(this, CanClose, [this] { SaveRows(0); });
}

void TScoreEntryForm::SpeedButton4Click(TObject*) {
    ShowWebPanel(true);
    Close();
}

void TScoreEntryForm::Button1Click(TObject*) {
    // Leaving the grid and committing the editor come before the formatting, which works on the
    // cells and would otherwise miss the mark being typed.
    if (DBGrid1->CanFocus()) DBGrid1->SetFocus();
    CommitEditor();
    for (int c = firstCompared_; c <= lastCompared_; ++c)
        if (IsNumberColumn(c))
            for (int r = 1; r <= DataRows(); ++r) FormatScoreCell(c, r);
    if (StringGrid1->CanFocus()) StringGrid1->SetFocus();
}

void TScoreEntryForm::StringGrid1KeyDown(TObject*, Word& Key, TShiftState) {
    if (Key == VK_DELETE) {
        StringGrid1->SetCells(StringGrid1->Col(), StringGrid1->Row(), "");
        MoveDown();
    } else if (Key == VK_RETURN) {
        // Called directly, so Enter formats the marks in layouts without Button1 too. It must come
        // before the move, while the typed text still belongs to this row.
        Button1Click(this);
        MoveDown();
    }
}

void TScoreEntryForm::DBGrid1CellClick(TColumn*) {
    // Hands the focus back to the grid, so that marks can be typed right after a student is
    // clicked.
    if (StringGrid1->CanFocus()) StringGrid1->SetFocus();
}

void TScoreEntryForm::StringGrid1DrawCell(TObject*, int ACol, int ARow, const TRect& Rect, TGridDrawState) {
    DrawStripedCell(StringGrid1, ACol, ARow, Rect);
}
