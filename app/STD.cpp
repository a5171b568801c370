/*
 * Shows the student register of one class in an editable grid, one row per student number, and
 * writes the typed changes back. LoadClass reads the class through Query1 and keeps two baselines:
 * loaded_, the cells as shown, decides what counts as typed, and merge_ holds form and register
 * values for the save. SaveClass goes through Table2 and sets only the fields the merge plans. The
 * outcome is spread over the return value, declined_ and unsaved_, so a caller must look at these
 * before it leaves or replaces the rows. While busy_ is above zero, activation and deactivation of
 * the form do nothing.
 */
#include "app/STD.h"

#include <algorithm>

#include "app/Main.h"
#include "platform/controls/Ime.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/system/Windows.h"
#include "scores/StuClearU.h"
#include "scores/nesinallcopy1.h"
#include "shared/FormSupport.h"
#include "shared/StudentTable.h"

namespace {

// The entries of Columns are found by grid column number, so their order must follow the form's
// column constants; a new column needs its entry at the same position.
struct TColumnSpec {
    const char* Header;
    // A negative width hides the column; TStdGrid::KeyDown and StringGrid1SelectCell both test for
    // that.
    int Width;
    // The loops that pass this to FieldByName start at colName and so never reach the null entry.
    const char* Field;  // nullptr: the number column
    const char* EditMask;
    int EditLimit;  // bytes the field holds when no mask limits the text; 0: the mask does
    const char* Hint;
};

const TColumnSpec Columns[TstdForm1::colCount] = {
    {"번호", 35, nullptr, "", 0, ""},
    {" 이  름", 65, "NAME", "", 20, "[입력방식]  가급적 네글자 이내의 한글로 입력합니다."},
    {"재학상태", 70, "JAEHAK", "0;0;", 0,
     "[입력방식]  재학(1)  전입(2)  편입학(3)  재입학(4)  복학(5)  면제(6)  자퇴(7)  전출(8)  유예(9)"},
    {" 주민등록번호", -1, "JUMIN", "000000-0000000;1;", 0,
     "[입력방식]  주민등록번호를 입력합니다. 앞부분은 6자리, 뒷부분은 7자리 숫자로 입력합니다."},
    {"성별", 35, "SEX", "0;0;", 0, "[입력방식]  학생성별은 남(1),  여(2)로 입력합니다."},
    {"C/S고유번호", 90, "ORINUM", "00000000;0;", 0,
     "[입력방식]  C/S고유번호는  C/S 방식으로 데이터를 변환하기 위한것으로 8자리 숫자로 입력합니다."},
    {" 특기생", 65, "SKILL", "0;0;", 0,
     "[입력방식]  일반학생(1),   특기생A(2), 특기생B(3), 특기생C(4), 특기생D(5), 특기생E(6) 로 입력합니다."},
    {"NEIS고유번호", 95, "NEISNUM", "0000000000;0;", 0,
     "[입력방식]  NEIS고유번호는  NEIS 방식으로 데이터를 변환하기 위한것으로 10자리 숫자로 입력합니다."},
    {"우편번호", 65, "ZIP", "000-000;1;", 0,
     "[입력방식]  우편번호를 입력합니다. 개인별봉투인쇄에 사용되므로 필요한 경우만 입력합니다."},
    {"           주    소", 290, "JUSO", "", 160,
     "[입력방식]  학생주소를 입력합니다. 개인별봉투인쇄에 사용되므로 필요한 경우만 입력합니다."},
    {" 보호자", 65, "BOHOJA", "", 10,
     "[입력방식]  보호자의 이름은 개인별봉투인쇄에 사용되므로 필요한 경우만 입력합니다."},
};

const char* const OpeningHint = "[입력방식]  네글자 이내의 한글로 입력합니다. ";
constexpr std::size_t HintWidth = 96;
constexpr int Numbers = student::kNumbersPerClass;

// A masked cell that holds no digit is empty (the mask's blanks and literals only).
AnsiString MaskedValue(const AnsiString& text) {
    // With a zip mask, "   -   " becomes an empty string, while "12 -   " comes back whole, blanks
    // and hyphen included. Without this a masked cell that was entered and left blank would differ
    // from the empty text loaded for it.
    return text.find_first_of("0123456789") == AnsiString::npos ? AnsiString() : text;
}

AnsiString DigitOf(int code) { return IntToStr(code); }

// Keeps a counter raised for the length of a scope, also when an exception leaves it. Because it
// counts rather than sets a flag, scopes may nest: the end of an inner one does not clear the
// outer one. The counter is held by reference and must outlive the guard.
struct TBusy {
    explicit TBusy(int& n) : n_(n) { ++n_; }
    ~TBusy() { --n_; }
    int& n_;
};

// The register's grid: the cell's field bounds the typing; Enter is a command (normalise
// the codes, next row) also when it comes from the editor; the hidden column is skipped.
class TStdGrid : public TCommandGrid {
public:
    explicit TStdGrid(TComponent* AOwner) : TCommandGrid(AOwner) {}

protected:
    int GetEditLimit() override {
        const int c = Col();
        // The column is checked against the table before it is used as an index; outside it the
        // answer is 0, the same as for a masked column.
        return c >= 0 && c < TstdForm1::colCount ? Columns[c].EditLimit : 0;
    }
    void KeyDown(Word& Key, TShiftState Shift) override {
        // Only a plain arrow is looked at; with Shift, Ctrl or Alt held the key goes to the base
        // class.
        if ((Key == VK_RIGHT || Key == VK_LEFT) && Shift.Empty()) {
            const int step = Key == VK_RIGHT ? 1 : -1;
            // The range test comes first, so the loop below ends at the fixed column or past the
            // last one and no width is asked for outside the grid.
            auto hidden = [this](int c) { return c >= FixedCols() && c < ColCount() && ColWidths(c) < 0; };
            int c = Col() + step;
            // Steps in only when the neighbour is hidden. From column 2 the right arrow gives c =
            // 3, whose width is -1, so the loop moves on to 4 and that cell gets the focus.
            if (hidden(c)) {
                while (hidden(c)) c += step;
                // If the hidden run reaches the edge of the grid there is nowhere to go: the focus
                // stays and the key is still used up.
                if (c >= FixedCols() && c < ColCount()) FocusCell(c, Row(), true);
                Key = 0;
                return;
            }
        }
        TCommandGrid::KeyDown(Key, Shift);
    }
};

}  // namespace

// Gives the hint for an editable column, and an empty string for the number column or a column
// outside the table.
AnsiString StdColumnHint(int col) {
    if (col < 1 || col >= TstdForm1::colCount) return "";
    AnsiString hint = Columns[col].Hint;
    // The sizes are unsigned, so the subtraction may only run after the comparison; a hint longer
    // than HintWidth is kept whole.
    if (hint.size() < HintWidth) hint.append(HintWidth - hint.size(), ' ');
    return hint;
}

// ---- The form -------------------------------------------------------------------------------
TstdForm1::TstdForm1(TComponent* AOwner) : TForm(AOwner) { BuildForm(); }

TstdForm1::~TstdForm1() = default;

// Creates the controls in code and connects the handlers. The order matters in places: the grid
// gets its size before its cells are filled, and the form style is set when everything else
// exists.
void TstdForm1::BuildForm() {
    SetUniqueName(this, "stdForm1");
    SetCaption("학생기본자료");
    SetWindowState(wsMaximized);
    SetBorderIcons({});
    SetBounds(0, 0, 1000, 640);

    Panel2 = new TPanel(this);
    Panel2->SetName("Panel2");
    Panel2->SetParent(this);
    Panel2->SetAlign(alTop);
    Panel2->SetHeight(41);
    Panel2->SetCaption("");

    Label1 = MakeLabel(this, Panel2, "학년", 12, 14, "Label1");
    ComboBox2 = MakeList(this, Panel2, "ComboBox2", 44, 10, 56);
    for (const char* g : {"1", "2", "3"}) ComboBox2->Items()->Add(g);
    Label2 = MakeLabel(this, Panel2, "학반", 116, 14, "Label2");
    ComboBox3 = MakeList(this, Panel2, "ComboBox3", 148, 10, 56);
    ComboBox3->SetDropDownCount(20);
    ComboBox2->OnChange = [this](TObject* s) { ComboBox2Change(s); };
    ComboBox3->OnChange = [this](TObject* s) { ComboBox3Change(s); };

    auto button = [this](const char* name, const AnsiString& caption, int left, int width,
                         const AnsiString& hint) {
        auto* b = new TSpeedButton(this);
        b->SetName(name);
        b->SetParent(Panel2);
        b->SetBounds(left, 6, width, 29);
        b->SetFlat(true);
        b->SetCaption(caption);
        if (!hint.empty()) {
            b->SetHint(hint);
            b->SetShowHint(true);
        }
        return b;
    };
    // In a VCL hint the part before the bar is the short text shown at the pointer and the part
    // after it is the long one.
    SpeedButton1 = button("SpeedButton1", "닫기", 224, 70, "작업종료|현작업을 종료합니다");
    SpeedButton2 = button("SpeedButton2", "저장", 298, 70, "저장|현작업을 저장합니다");
    SpeedButton5 = button("SpeedButton5", "나이스 학적 불러오기", 380, 150, "");
    SpeedButton4 = button("SpeedButton4", "학적 초기화", 534, 100, "");
    SpeedButton3 = button("SpeedButton3", "분반파일에서 과년도학적가져오기", 640, 230, "");
    SpeedButton3->SetVisible(false);
    SpeedButton1->OnClick = [this](TObject* s) { SpeedButton1Click(s); };
    SpeedButton2->OnClick = [this](TObject* s) { SpeedButton2Click(s); };
    SpeedButton4->OnClick = [this](TObject* s) { SpeedButton4Click(s); };
    SpeedButton5->OnClick = [this](TObject* s) { SpeedButton5Click(s); };

    Panel1 = new TPanel(this);
    Panel1->SetName("Panel1");
    Panel1->SetParent(this);
    Panel1->SetAlign(alBottom);
    Panel1->SetHeight(25);
    Panel1->SetAlignment(taLeftJustify);
    Panel1->SetEnabled(false);
    Panel1->SetCaption(OpeningHint);

    StringGrid1 = new TStdGrid(this);
    StringGrid1->SetName("StringGrid1");
    StringGrid1->SetParent(this);
    StringGrid1->SetAlign(alClient);
    StringGrid1->SetColCount(colCount);
    StringGrid1->SetRowCount(RowCount);
    StringGrid1->SetFixedCols(1);
    StringGrid1->SetFixedRows(1);
    StringGrid1->SetDefaultRowHeight(17);
    StringGrid1->SetColor(clInfoBk);
    StringGrid1->SetFixedColor(TColor(0xD8D8D8));
    StringGrid1->SetOptions(StringGrid1->Options() << goColSizing);
    for (int c = 0; c < colCount; ++c) {
        StringGrid1->SetCells(c, 0, Columns[c].Header);
        StringGrid1->SetColWidths(c, Columns[c].Width);
    }
    // Grid row and student number are the same value everywhere in this form; loading, saving and
    // messages rely on it. Number 7 is shown as "  7" and 12 as " 12".
    for (int r = 1; r <= Numbers; ++r) StringGrid1->SetCells(colNumber, r, Format(" %2d", r));
    // The first editable cell, so the hidden column is never the current one.
    StringGrid1->FocusCell(colName, 1, true);
    StringGrid1->OnKeyDown = [this](TObject* s, Word& k, TShiftState sh) { StringGrid1KeyDown(s, k, sh); };
    StringGrid1->OnGetEditMask = [this](TObject* s, int c, int r, AnsiString& v) {
        StringGrid1GetEditMask(s, c, r, v);
    };
    // Connected after the first FocusCell, so that move does not replace OpeningHint in Panel1.
    StringGrid1->OnSelectCell = [this](TObject* s, int c, int r, bool& can) {
        StringGrid1SelectCell(s, c, r, can);
    };
    StringGrid1->OnDrawCell = [this](TObject* s, int c, int r, const TRect& rect, TGridDrawState st) {
        StringGrid1DrawCell(s, c, r, rect, st);
    };

    Animate1 = new TAnimate(this);
    Animate1->SetName("Animate1");
    Animate1->SetParent(this);
    Animate1->SetVisible(false);
    Animate1->SetCommonAVI(aviFindFile);

    Table2 = new TTable(this);
    Table2->SetName("Table2");
    Query1 = new TQuery(this);
    Query1->SetName("Query1");

    SetActiveControl(StringGrid1);
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
    OnCloseQuery = [this](TObject* s, bool& c) { FormCloseQuery(s, c); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    // Last: an MDI child shows itself at once.
    SetFormStyle(fsMDIChild);
}

// An exception raised while the form is created is shown through Application and goes no further,
// so the form still comes into being. Without an Application there is nobody to show it, and it is
// passed on.
void TstdForm1::DoCreate() {
    try {
        TForm::DoCreate();
    } catch (const std::exception&) {
        if (!Application) throw;
        Application->HandleException(this);
    }
}

void TstdForm1::FormCreate(TObject*) {
    SetImeMode(this, IME_MODE_HANGUL);
    StringGrid1->SetOptions(StringGrid1->Options() << goEditing << goDrawFocusSelected);
}

// The snapshot of the empty grid makes Modified() answer false until a class is loaded or
// something is typed.
void TstdForm1::FormShow(TObject*) {
    ClearGrid();
    loaded_ = Snapshot();
}

// Every activation shows the register as it is on disk now (an import or a clearing may
// have changed it), unless the grid holds edits that could not be saved yet.
void TstdForm1::FormActivate(TObject*) {
    // Loading, saving and this form's question box can cause activations of their own; reloading
    // in the middle of them would replace the rows being worked on.
    if (busy_) return;
    ShowWebPanel(false);
    // After a failed load the grid holds nothing worth keeping, so the class is read again
    // whatever the cells say.
    if (activated_ && !loadFailed_ && Modified()) return;
    // The search animation plays over the grid while the class loads.
    Animate1->SetBounds((ClientWidth() - Animate1->Width()) / 2, (ClientHeight() - Animate1->Height()) / 2,
                        Animate1->Width(), Animate1->Height());
    Animate1->BringToFront();
    Animate1->SetVisible(true);
    Animate1->SetActive(true);
    // Runs on each way out, so a table that cannot be opened does not leave the animation over the
    // grid.
    auto stop = ScopeExit([&] {
        Animate1->SetActive(false);
        Animate1->SetVisible(false);
    });
    {
        TBusy busy(busy_);
        // Database and table name may only be changed while the table is closed. This block has
        // its own guard, which ends before LoadClass takes another.
        Table2->Close();
        Table2->SetDatabaseName(DataFolder);
        Table2->SetTableName(student::kTableName);
        Table2->Open();
        Query1->SetDatabaseName(DataFolder);
    }
    if (!activated_) {
        ComboBox2->SetItemIndex(0);
        FillClassList(1);
        // Set before the load: if that throws, the next activation takes the other branch and
        // tries the same class again instead of going back to the first one.
        activated_ = true;
        // With no classes in the first grade the combo text is empty, LeadingInt is not above zero
        // and nothing is loaded.
        if (LeadingInt(ComboBox3->Text()) > 0) BitBtn1Click(this);
    } else {
        LoadClass(currentGrade_, currentClass_);
    }
    if (StringGrid1->CanFocus()) StringGrid1->SetFocus();
}

// Going over to another child form saves first: that form may work on the same register.
void TstdForm1::FormDeactivate(TObject*) {
    // MainForm is tested because without it there is no active child to ask for.
    if (busy_ || !activated_ || !MainForm) return;
    TCustomForm* now = MainForm->ActiveMDIChild();
    // If this form is still the active child, the focus went to something other than a sibling
    // form, and the typed rows simply stay.
    if (!now || now == this) return;
    // A declined save needs no handling here: the rows stay typed against loaded_, so the next
    // FormActivate sees Modified() and does not reload over them.
    if (SaveIfModified()) ReportSave();
}

void TstdForm1::FormCloseQuery(TObject*, bool& CanClose) {
    // Before the first activation no class was loaded, so there is nothing to save and the form
    // may close.
    if (!activated_) return;
    SaveBeforeClosing(this, CanClose, [this, &CanClose] {
        if (SaveIfModified()) ReportSave();
        if (declined_) CanClose = false;  // back to the form, its rows kept
    });
}

// Closing destroys the form, so a pointer to it must not be used afterwards.
void TstdForm1::FormClose(TObject*, TCloseAction& Action) { Action = caFree; }

// ---- Classes ----------------------------------------------------------------------------------
void TstdForm1::FillClassList(int grade) {
    currentGrade_ = grade;
    // A grade outside 1 to 3 counts as having no classes, which also keeps the index into
    // ClassCounts in range. The list is then empty, currentClass_ becomes 0 and SaveClass refuses
    // to write.
    const int count = grade >= 1 && grade <= 3 ? std::clamp(ClassCounts[grade], 0, student::kMaxClasses) : 0;
    TStrings* items = ComboBox3->Items();
    items->Clear();
    for (int c = 1; c <= count; ++c) items->Add(IntToStr(c));
    ComboBox3->SetItemIndex(items->Count() > 0 ? 0 : -1);
    currentClass_ = StrToIntDef(ComboBox3->Text(), 0);
}

// Puts both lists back on the class whose rows are in the grid, after the user chose another one
// and the switch did not happen.
void TstdForm1::SelectShownClass() {
    ComboBox2->SetItemIndex(currentGrade_ - 1);
    // FillClassList sets currentClass_ to the first class, hence the copy. With class 7 shown it
    // becomes 1 for a moment, IndexOf("7") then selects entry 6, and 7 is put back.
    const int cls = currentClass_;
    FillClassList(currentGrade_);
    ComboBox3->SetItemIndex(ComboBox3->Items()->IndexOf(IntToStr(cls)));
    currentClass_ = cls;
}

// True means the caller may replace the rows: they were saved, or there was nothing to save. When
// the save throws or is declined, the lists go back to the shown class first, so that they do not
// name a class other than the one in the grid.
bool TstdForm1::SaveBeforeSwitch() {
    try {
        if (SaveIfModified()) ReportSave();
    } catch (...) {
        SelectShownClass();
        throw;
    }
    if (!declined_) return true;
    SelectShownClass();
    return false;
}

// Loads the class the two lists show, dropping what the grid holds; callers save or ask
// beforehand. Text that is no number counts as 0.
void TstdForm1::BitBtn1Click(TObject*) {
    currentGrade_ = StrToIntDef(ComboBox2->Text(), 0);
    currentClass_ = StrToIntDef(ComboBox3->Text(), 0);
    LoadClass(currentGrade_, currentClass_);
}

void TstdForm1::ComboBox2Change(TObject*) {
    const int grade = ComboBox2->ItemIndex() + 1;
    // With no entry selected ItemIndex is -1, which gives grade 0.
    if (grade < 1) return;
    // Must come before FillClassList, which changes the class a save would write to. Unlike a
    // change of class, a change of grade saves without asking.
    if (!SaveBeforeSwitch()) return;
    FillClassList(grade);
    BitBtn1Click(this);
}

// Another class: typed rows of the shown one are asked about as the score forms ask (save,
// drop, or stay on the class with the rows kept), then the chosen class loads.
void TstdForm1::ComboBox3Change(TObject*) {
    if (!loadFailed_ && Modified()) {
        // Cancel is the starting value, so anything but a clear yes or no keeps the rows.
        int answer = IDCANCEL;
        {
            TBusy busy(busy_);  // the box's own activations wait
            answer = Application->MessageBox("변경된 내용을 저장하시겠습니까?", "사용자 알림",
                                             MB_YESNOCANCEL | MB_ICONQUESTION);
        }
        if (answer != IDYES && answer != IDNO) {  // stay: the box closed is no answer to drop
            // currentClass_ still names the shown class, because only the load further down
            // changes it.
            ComboBox3->SetItemIndex(ComboBox3->Items()->IndexOf(IntToStr(currentClass_)));
            if (StringGrid1->CanFocus()) StringGrid1->SetFocus();
            return;
        }
        // A no skips the save and goes straight to the load, which overwrites the typed cells.
        if (answer == IDYES && !SaveBeforeSwitch()) return;
    }
    BitBtn1Click(this);
}

// ---- Loading and saving -----------------------------------------------------------------------
void TstdForm1::ClearGrid() {
    for (int r = 1; r <= Numbers; ++r)
        for (int c = colName; c < colCount; ++c) StringGrid1->SetCells(c, r, "");
}

// Replaces the grid with one class and takes both baselines from it. Numbers without a record stay
// blank. If the reading throws, loadFailed_ is set, which blocks saving until a later load
// succeeds.
void TstdForm1::LoadClass(int grade, int cls) {
    TBusy busy(busy_);
    // An editor left open would write its text into the class loaded next.
    StringGrid1->HideEditor();
    Query1->Close();
    Query1->SetDatabaseName(DataFolder);
    Query1->SQL()->Clear();
    Query1->SQL()->Add(student::ClassQueryText(grade, cls));
    // Cleared before the query, so rows of the previous class cannot remain under numbers the new
    // class does not have.
    ClearGrid();
    std::vector<AnsiString> read;
    try {
        Query1->Open();
        StepAnimations();
        // This walks the query to its end, so the display pass below has to start again with
        // First().
        read = RegisterValues(Query1, grade, cls);
        if (!Query1->IsEmpty()) {
            Query1->First();
            while (!Query1->Eof()) {
                StepAnimations();
                const int r = Query1->FieldByName(student::BUN)->AsInteger();
                // A number outside the grid's rows is passed over; row 0 is the header.
                if (r >= 1 && r <= Numbers) {
                    for (int c = colName; c < colCount; ++c)
                        StringGrid1->SetCells(c, r, Query1->FieldByName(Columns[c].Field)->AsString());
                }
                Query1->Next();
            }
            ShowCodeWords();
        }
    } catch (...) {
        Query1->Close();
        // Whatever part was filled counts as unmodified, and loadFailed_ stops it from being
        // written over the class.
        loaded_ = Snapshot();
        loadFailed_ = true;
        throw;
    }
    Query1->Close();
    // Taken after ShowCodeWords, so the baseline holds words as the grid does; with raw digits in
    // it, each coded row would look typed.
    loaded_ = Snapshot();
    loadFailed_ = false;
    // Pairs the form's view of each cell with the register's, for the whole class and not just
    // typed rows, as the starting point for the next save.
    merge_.Remember(FormValues(false), read);
}

// Turns codes typed or loaded as digits into words. A cell whose text already has a code is left
// alone, so this can run after each Enter and again before a save.
void TstdForm1::ShowCodeWords() {
    for (int r = 1; r <= Numbers; ++r) {
        const AnsiString status = StringGrid1->Cells(colStatus, r);
        if (!status.empty() && student::StatusCode(status) == 0) {
            const int code = StrToIntDef(Trim(status), 0);
            // Comparing the number with the text lets only plain digits through. "01" parses to 1
            // but is not "1", and "x" parses to 0 but is not "0", so both cells are blanked.
            StringGrid1->SetCells(colStatus, r, DigitOf(code) == Trim(status) ? student::StatusWord(code) : "");
        }
        const AnsiString sex = StringGrid1->Cells(colSex, r);
        if (!sex.empty() && student::SexCode(sex) == 0) {
            const AnsiString t = Trim(sex);
            // Only the exact texts "1" and "2" are accepted, which also makes the single-character
            // subtraction valid.
            StringGrid1->SetCells(colSex, r, t == "1" || t == "2" ? student::SexWord(t[0] - '0') : "");
        }
        const AnsiString type = StringGrid1->Cells(colSkill, r);
        if (!type.empty() && student::TypeCode(type) == 0) {
            const int code = StrToIntDef(Trim(type), 0);
            StringGrid1->SetCells(colSkill, r, DigitOf(code) == Trim(type) ? student::TypeWord(code) : "");
        }
    }
}

// Gives typed rows that have a name the code 1 for an empty status or student type. It writes
// digits, so ShowCodeWords has to follow, as it does in both callers.
void TstdForm1::FillDefaults() {
    for (int r = 1; r <= Numbers; ++r) {
        // A row nobody typed into keeps what the register holds, "no status" included.
        if (!RowTyped(r) || StringGrid1->Cells(colName, r).empty()) continue;
        if (StringGrid1->Cells(colStatus, r).empty()) StringGrid1->SetCells(colStatus, r, "1");
        if (StringGrid1->Cells(colSkill, r).empty()) StringGrid1->SetCells(colSkill, r, "1");
    }
}

// Ends any open edit so that the cells hold what the user sees; has to run before they are read
// for a save.
void TstdForm1::CommitEditor() {
    if (StringGrid1->EditorMode()) StringGrid1->HideEditor();
    else StringGrid1->UpdateText();
}

AnsiString TstdForm1::CellValue(int col, int row) const {
    const AnsiString text = StringGrid1->Cells(col, row);
    // The masks of these two columns keep their hyphen in the cell text, so a blank entry is not
    // an empty string; other columns are taken as they are.
    return col == colJumin || col == colZip ? MaskedValue(text) : text;
}

// Flattens the grid row by row without the number column. RowTyped depends on this layout: with 11
// columns a row takes 10 places, so the name in row 3 is at 20 and its status at 21.
std::vector<AnsiString> TstdForm1::Snapshot() const {
    std::vector<AnsiString> cells;
    cells.reserve(std::size_t(Numbers) * (colCount - 1));
    for (int r = 1; r <= Numbers; ++r) {
        for (int c = colName; c < colCount; ++c) {
            cells.push_back(CellValue(c, r));
        }
    }
    return cells;
}

// Compares values, not keystrokes: a cell typed over and then set back counts as untouched.
bool TstdForm1::RowTyped(int row) const {
    const std::size_t width = colCount - 1, at = std::size_t(row - 1) * width;
    // Without a baseline for the row it counts as typed. For a row below 1 the unsigned offset
    // above has wrapped, so that test has to come first.
    if (row < 1 || at + width > loaded_.size()) return true;
    for (int c = colName; c < colCount; ++c)
        if (CellValue(c, row) != loaded_[at + std::size_t(c - colName)]) return true;
    return false;
}

bool TstdForm1::Modified() {
    // Text still in the editor is not in the cell yet and would be missed by the comparison.
    StringGrid1->UpdateText();
    return Snapshot() != loaded_;
}

// Returns true only when a save went through, which is when ReportSave has something valid to look
// at. declined_ is reset here as well, because SaveClass may not run and an old refusal would then
// stop the caller.
bool TstdForm1::SaveIfModified() {
    declined_ = false;
    if (!Modified()) return false;
    return SaveClass();
}

namespace {

// The flat index shared by FormValues, RegisterValues and the save plan is (row - 1) *
// FieldsPerRow + (column - colName).
constexpr int FieldsPerRow = TstdForm1::colCount - TstdForm1::colName;

bool IsCodeColumn(int c) { return c == TstdForm1::colStatus || c == TstdForm1::colSex || c == TstdForm1::colSkill; }

// The field's value as the form compares it: a code as its number ("" when blank, which a
// save of the row fills), a text as stored.
AnsiString RecordValue(TDataSet* records, int c) {
    TField* f = records->FieldByName(Columns[c].Field);
    if (!IsCodeColumn(c)) return f->AsString();
    // Going through the integer gives one spelling for a code, so blanks around the stored digit
    // do not look like a change.
    return Trim(f->AsString()).empty() ? AnsiString() : IntToStr(f->AsInteger());
}

}  // namespace

// Gives the grid in the register's terms, codes as numbers. With typedOnly the untouched rows
// carry no value, so the merge can tell them from cells the user emptied; the baselines ask for
// every row.
std::vector<TMergedSave::TValue> TstdForm1::FormValues(bool typedOnly) const {
    using namespace student;
    std::vector<TMergedSave::TValue> values;
    values.reserve(std::size_t(Numbers) * FieldsPerRow);
    for (int r = 1; r <= Numbers; ++r) {
        const bool typed = !typedOnly || RowTyped(r);
        const int status = StatusCode(StringGrid1->Cells(colStatus, r));
        for (int c = colName; c < colCount; ++c) {
            if (!typed) {
                // The place is still filled, because later code finds a cell by its position
                // alone.
                values.push_back(std::nullopt);
                continue;
            }
            const AnsiString cell = StringGrid1->Cells(c, r);
            switch (c) {
            case colStatus: values.push_back(IntToStr(status)); break;
            case colSex: values.push_back(IntToStr(SexCode(cell))); break;
            // A student whose status is set but not an attending one gets type 0, whatever the
            // cell shows.
            case colSkill: values.push_back(IntToStr(IsAttending(status) || status == 0 ? TypeCode(cell) : 0)); break;
            default: values.push_back(CellValue(c, r)); break;
            }
        }
    }
    return values;
}

// Reads one class into the flat layout, with an empty string wherever no record was found. The
// optional present tells such a gap from a record whose fields are empty. The data set is left at
// its end.
std::vector<AnsiString> TstdForm1::RegisterValues(TDataSet* records, int grade, int cls,
                                                 std::vector<char>* present) const {
    std::vector<AnsiString> values;
    values.reserve(std::size_t(Numbers) * FieldsPerRow);
    for (int r = 1; r <= Numbers; ++r)
        for (int c = colName; c < colCount; ++c) values.push_back(AnsiString());
    // Indexed by the student number itself, hence one place more than there are numbers; place 0
    // stays unused.
    std::vector<char> seen(std::size_t(Numbers) + 1, 0);
    // One pass: the first record of each number, as a locate finds it.
    records->First();
    while (!records->Eof()) {
        const int r = records->FieldByName(student::BUN)->AsInteger();
        // Grade and class are checked per record because SaveClass passes Table2, which is opened
        // on the register without a filter here. If a number occurs twice, the first record wins.
        if (r >= 1 && r <= Numbers && !seen[std::size_t(r)] &&
            records->FieldByName(student::HAK)->AsInteger() == grade &&
            records->FieldByName(student::BAN)->AsInteger() == cls) {
            seen[std::size_t(r)] = 1;
            for (int c = colName; c < colCount; ++c)
                values[std::size_t(r - 1) * FieldsPerRow + std::size_t(c - colName)] = RecordValue(records, c);
        }
        records->Next();
    }
    if (present) *present = seen;
    return values;
}

// Puts register values into the grid and turns their codes into words. The list in present must
// have the size RegisterValues gives it, Numbers + 1.
void TstdForm1::ShowRegisterValues(const std::vector<AnsiString>& values, const std::vector<char>& present) {
    for (int r = 1; r <= Numbers; ++r) {
        if (!present[std::size_t(r)]) continue;  // typed rows without a slot stay as typed
        for (int c = colName; c < colCount; ++c)
            StringGrid1->SetCells(c, r, values[std::size_t(r - 1) * FieldsPerRow + std::size_t(c - colName)]);
    }
    ShowCodeWords();
    StringGrid1->Invalidate();
}

// Returns false when there is no class to save, the last load failed or the user declined, and
// declined_ singles out the last case. True covers a save with nothing typed, and also one where
// some rows had no record; those numbers are in unsaved_.
bool TstdForm1::SaveClass() {
    unsaved_.clear();
    declined_ = false;
    // Rows a failed load left empty would be written over the class's students.
    if (currentClass_ <= 0 || loadFailed_) return false;
    // The order counts: the editor's text has to reach the cell before the row is judged as typed,
    // and the defaults are digits that ShowCodeWords then turns into words.
    CommitEditor();
    // What is saved is what Enter would show: codes as words, a named row's defaults.
    FillDefaults();
    ShowCodeWords();
    StringGrid1->Invalidate();

    TBusy busy(busy_);
    if (!Table2->Active()) {
        Table2->SetDatabaseName(DataFolder);
        Table2->SetTableName(student::kTableName);
        Table2->Open();
    }
    using namespace student;
    bool typed = false;
    for (int r = 1; r <= Numbers && !typed; ++r) typed = RowTyped(r);
    // Nothing typed is a success, reached without starting a transaction.
    if (!typed) return true;

    const std::vector<TMergedSave::TValue> mine = FormValues(true);
    // Filled by steps.Read and used by steps.Write and ShowRegisterValues. The steps capture it
    // and the other locals by reference, so they are valid only during this call.
    std::vector<char> present;
    bool landed = false;
    TMergedSave::TSteps steps;
    steps.Head = Format("%d학년 %d반을 불러온 뒤에 다른 사용자가 같은 항목을 바꾸어 저장했습니다.", currentGrade_, currentClass_);
    // The class reaches student.dbf whole, under its lock from the reading on: a save cut
    // short (a kill, a failed write) leaves the register as it was, never some rows new.
    steps.Locked = [&](const std::function<bool()>& body) {
        // Kept apart from the block below, so that a transaction that never started is not rolled
        // back.
        try {
            Table2->StartTransaction();
        } catch (const std::exception& e) {
            throw Exception(AnsiString("학생기본자료(student.dbf)에 쓸 수 없어 저장하지 않았습니다.\n") + e.what());
        }
        try {
            if (!body()) {
                Table2->Rollback();
                return false;
            }
            Table2->Commit();
        } catch (const EDBCommittedError& e) {
            landed = true;
            throw Exception(AnsiString("학생기본자료는 저장되었으나 다시 읽어 보이지 못했습니다.\n") + e.what());
        } catch (const std::exception& e) {
            // A record still being edited is dropped before the transaction is undone.
            if (Table2->State() == dsEdit) Table2->Cancel();
            Table2->Rollback();
            // With everything rolled back no single row is to be reported; the exception speaks
            // for the whole save.
            unsaved_.clear();
            throw Exception(AnsiString("저장하는 중에 오류가 생겨 저장을 마치지 못했습니다.\n"
                                       "학생기본자료는 저장하기 전 그대로입니다.\n") +
                            e.what());
        }
        return true;
    };
    // Reads the register afresh inside the save, so the merge sees what others stored since the
    // class was loaded.
    steps.Read = [&] { return RegisterValues(Table2, currentGrade_, currentClass_, &present); };
    steps.Write = [&](const TMergedSave::TPlan& plan, const std::vector<TMergedSave::TValue>& values) {
        unsaved_.clear();
        for (int r = 1; r <= Numbers; ++r) {
            const std::size_t at = std::size_t(r - 1) * FieldsPerRow;
            bool writes = false;
            for (std::size_t k = 0; k < FieldsPerRow; ++k) writes = writes || plan.Write[at + k];
            if (!writes) continue;
            // A number without a record is noted and skipped; rows are never added here. present
            // is tested first, and Locate then puts the table on the record to edit.
            if (!present[std::size_t(r)] ||
                !Table2->Locate(kSlotKey, {TDBValue(currentGrade_), TDBValue(currentClass_), TDBValue(r)},
                                TLocateOptions())) {
                unsaved_.push_back(r);
                continue;
            }
            Table2->Edit();
            for (int c = colName; c < colCount; ++c) {
                const std::size_t i = at + std::size_t(c - colName);
                // Fields outside the plan are not touched, so a colleague's change to another
                // field of the same student survives.
                if (!plan.Write[i]) continue;
                TField* f = Table2->FieldByName(Columns[c].Field);
                // A planned cell must carry a value, since it is read without a test.
                if (IsCodeColumn(c)) f->SetAsInteger(StrToIntDef(*values[i], 0));
                else f->SetAsString(*values[i]);
            }
            Table2->Post();
        }
    };
    steps.Name = [&](std::size_t i) {
        // Turns the flat index back into row and column: with 10 fields per row, 23 gives row 3
        // and column 4, so the text reads 3번, the student's name and 성별.
        const int r = int(i / FieldsPerRow) + 1, c = int(i % FieldsPerRow) + colName;
        const AnsiString name = Trim(StringGrid1->Cells(colName, r));
        return IntToStr(r) + "번" + (name.empty() ? AnsiString() : " " + name) + " " + Trim(Columns[c].Header);
    };
    steps.Shown = [](std::size_t i, const AnsiString& value) {
        const int c = int(i % FieldsPerRow) + colName, code = StrToIntDef(Trim(value), 0);
        switch (c) {
        case colStatus: return StatusWord(code);
        case colSex: return SexWord(code);
        case colSkill: return TypeWord(code);
        default: return value;
        }
    };
    TMergedSave::TPlan plan;
    std::vector<AnsiString> now, after;
    bool saved = false;
    try {
        saved = merge_.Save(mine, steps, plan, now, after);
    } catch (...) {
        // The rows were written although an exception came afterwards, so the grid and both
        // baselines move on to the stored state; otherwise the same rows would count as typed
        // again.
        if (landed) {
            ShowRegisterValues(after, present);
            loaded_ = Snapshot();
            merge_.Rebase(FormValues(false), after);
        }
        throw;
    }
    // loaded_ is left as it was, so the typed rows stay modified and can be saved later.
    if (!saved) {
        unsaved_.clear();
        declined_ = true;
        return false;
    }
    // The grid shows what the register now holds, colleagues' saves included.
    ShowRegisterValues(after, present);
    // Both baselines are taken from the grid just refreshed, so they must follow
    // ShowRegisterValues.
    loaded_ = Snapshot();
    merge_.Rebase(FormValues(false), after);
    return true;
}

// Names the students whose rows found no record, for example "41, 43", and says nothing when there
// are none. Meant to follow a save that returned true, since the list belongs to the latest
// SaveClass.
void TstdForm1::ReportSave() {
    if (unsaved_.empty()) return;
    AnsiString numbers;
    for (int n : unsaved_) numbers += (numbers.empty() ? "" : ", ") + IntToStr(n);
    Application->MessageBox("다음 번호는 학생기본자료 파일에 자리가 없어 저장하지 못했습니다: " + numbers,
                            "저장에러", MB_OK | MB_ICONERROR);
}

// ---- Buttons ----------------------------------------------------------------------------------
void TstdForm1::SpeedButton1Click(TObject*) {
    if (SaveIfModified()) ReportSave();
    // A declined save keeps the form open with its rows.
    if (declined_) return;
    ShowWebPanel(true);
    Close();
}

void TstdForm1::SpeedButton2Click(TObject*) {
    // SaveClass is called directly, so pressing the button with nothing typed is still confirmed.
    // False without declined_ means that no class is loaded or that its load failed.
    if (!SaveClass()) {
        if (declined_) return;
        Application->MessageBox("저장할 학급이 없습니다.", "사용자확인", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The other rows were written; the list of skipped numbers takes the place of the success
    // message.
    if (!unsaved_.empty()) {
        ReportSave();
        return;
    }
    Application->MessageBox("저장이 완료되었습니다", "사용자확인", MB_OK | MB_ICONEXCLAMATION);
}

// The clearing backs the register up first, so what the grid holds is saved before.
void TstdForm1::SpeedButton4Click(TObject*) {
    if (SaveIfModified()) ReportSave();
    if (declined_) return;
    auto* dialog = new TStuClearF(Application);
    dialog->AfterConstruction();
    dialog->ShowModal();  // frees itself on closing
    // Reads the class again, so the grid and its baselines match the register after the dialog.
    BitBtn1Click(this);
}

// A new import form on every press; what the grid holds is saved first, as the import
// rewrites the grade.
void TstdForm1::SpeedButton5Click(TObject*) {
    if (SaveIfModified()) ReportSave();
    if (declined_) return;
    neisallcopyform1 = new Tneisallcopyform1(Application);
    neisallcopyform1->AfterConstruction();
    // The form may already be visible after its creation, and is then not shown a second time.
    if (!neisallcopyform1->Visible()) neisallcopyform1->Show();
}

// ---- The grid ---------------------------------------------------------------------------------
void TstdForm1::StringGrid1KeyDown(TObject*, Word& Key, TShiftState) {
    if (Key != VK_RETURN && Key != VK_UP && Key != VK_DOWN) return;
    CommitEditor();
    const int row = StringGrid1->Row();
    if (StringGrid1->Col() == colJumin) {
        const AnsiString jumin = StringGrid1->Cells(colJumin, row);
        const char digit = jumin.size() >= 8 ? jumin[7] : 0;
        StringGrid1->SetCells(colSex, row, digit == '1' ? "1" : digit == '2' ? "2" : "0");
    }
    FillDefaults();
    ShowCodeWords();
    StringGrid1->Invalidate();
    // Only Enter moves the focus here, staying in the same column and stopping at the last number;
    // Key is left as it is, so the arrows remain for the grid to handle.
    if (Key == VK_RETURN && row < Numbers) StringGrid1->FocusCell(StringGrid1->Col(), row + 1, true);
}

void TstdForm1::StringGrid1GetEditMask(TObject*, int ACol, int, AnsiString& Value) {
    // Columns without a mask hand over an empty string, which leaves their typing free.
    if (ACol >= 0 && ACol < colCount) Value = Columns[ACol].EditMask;
}

void TstdForm1::StringGrid1SelectCell(TObject*, int ACol, int, bool& CanSelect) {
    // A hidden column is never entered: what is typed there would not be seen.
    if (ACol >= 0 && ACol < StringGrid1->ColCount() && StringGrid1->ColWidths(ACol) < 0) {
        CanSelect = false;
        return;
    }
    // The hint follows the cell being entered; the number column does not change it.
    if (ACol >= colName && ACol < colCount) Panel1->SetCaption(StdColumnHint(ACol));
}

void TstdForm1::StringGrid1DrawCell(TObject*, int ACol, int ARow, const TRect& Rect, TGridDrawState) {
    DrawStripedCell(StringGrid1, ACol, ARow, Rect);
}
