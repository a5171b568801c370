/*
 * Builds a form that reads one or more register sheets into a visible grid and then writes that
 * grid into student.dbf. A load empties the grid, passes each chosen file through the hidden
 * staging grid, keeps the rows whose first field is an enrolment status, and appends them below
 * the rows of the files before it. The counters kept_ and maxFields_ run on from file to file
 * until CloseLoad sizes the grid by them. The save takes its input from the grid's cells, not from
 * the files, works out the result for each slot in memory, and then writes the changed records
 * inside one transaction.
 */
#include "scores/nesinallcopy1.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "grid/DarAvod.h"
#include "platform/rtl/ScopeExit.h"
#include "scores/ImportForm.h"
#include "scores/ImportStaging.h"
#include "scores/StuClearU.h"
#include "shared/FormSupport.h"
#include "shared/MainState.h"
#include "shared/StudentTable.h"

Tneisallcopyform1* neisallcopyform1 = nullptr;

namespace {

const char* const Headers[Tneisallcopyform1::colCount] = {"재학구분", "학적변동", "변동일자", "학년", "반",
                                                           "번호",     "성명",     "우편번호", "주소"};
const int Widths[Tneisallcopyform1::colCount] = {60, 60, 100, 40, 30, 40, 80, 60, 460};

// Doubles as the mark for "no file": the dialog starts with it as its file name, and the save
// button refuses to run while the name still equals it.
const char* const NoDialogName = "*.xls";
// This text is also the start of NotEnrolled, so a substring search for it would match both. The
// load therefore compares whole fields, and the save searches for NotEnrolled.
const char* const Enrolled = "재학";
const char* const NotEnrolled = "재학아님";
const char* const CaptionPrefix = "학적인적 읽어오기 파일명 => ";
const char* const FormCaption = "나이스  출력파일 읽어오기 => 학적인적사항 읽어오기";
const char* const ResultCaption = "사용자 확인";

// Pairs a piece of a change text with the code that the save stores in JAEHAK.
struct TChangeType {
    const char* Text;
    int Code;
};
// Tried in this order: "편입학" is a 편입, "재입학" a 재입, before either is an 입학.
const TChangeType ChangeTypes[] = {{"전입", 2}, {"편입", 3}, {"재입", 4}, {"입학", 1}, {"복학", 5},
                                   {"휴학", 6}, {"퇴학", 7}, {"전학", 8}, {"유예", 9}, {"자퇴", 7},
                                   {"전출", 8}, {"재취학", 1}, {"취학", 1}};
// Entries that a leaving row dated like the slot's last change does not write again.
const char* const EntryChanges[] = {"입학", "전입", "편입학", "재입학", "복학"};

bool Contains(const AnsiString& text, const char* part) { return text.find(part) != AnsiString::npos; }

}  // namespace

// The first table entry found anywhere in the trimmed text decides. "재입학" meets "재입" first and
// gives 4, although "입학" (1) is in it too. An empty text matches nothing and gives 8, the code
// that "전학" and "전출" also have.
int NeisChangeTypeCode(const AnsiString& changeType) {
    const AnsiString t = Trim(changeType);
    for (const auto& c : ChangeTypes)
        if (Contains(t, c.Text)) return c.Code;
    return 8;
}

// ---- The form -------------------------------------------------------------------------------
Tneisallcopyform1::Tneisallcopyform1(TComponent* AOwner) : TForm(AOwner) {
    BuildForm();
    neisallcopyform1 = this;
}

Tneisallcopyform1::~Tneisallcopyform1() {
    // The pointer is cleared only if it still refers to this form, because a form built later has
    // already put itself there.
    if (neisallcopyform1 == this) neisallcopyform1 = nullptr;
}

void Tneisallcopyform1::BuildForm() {
    SetUniqueName(this, "neisallcopyform1");
    SetCaption(FormCaption);
    SetWindowState(wsMaximized);
    SetBounds(0, 0, 1000, 640);
    Font()->SetName("굴림체");
    Font()->SetHeight(-13);

    Panel1 = new TPanel(this);
    Panel1->SetName("Panel1");
    Panel1->SetParent(this);
    Panel1->SetAlign(alTop);
    Panel1->SetHeight(37);
    Panel1->SetCaption("");
    // Each button is owned by the form, which frees it, and is placed on the strip at a fixed top
    // and height. Only the name, caption, left edge and width differ.
    auto button = [this](const char* name, const AnsiString& caption, int left, int width) {
        auto* b = new TSpeedButton(this);
        b->SetName(name);
        b->SetParent(Panel1);
        b->SetBounds(left, 4, width, 29);
        b->SetFlat(true);
        b->SetCaption(caption);
        return b;
    };
    SpeedButton1 = button("SpeedButton1", "닫기", 8, 70);
    SpeedButton2 = button("SpeedButton2", "불러오기", 82, 80);
    SpeedButton3 = button("SpeedButton3", "저장하기", 166, 80);
    SpeedButton4 = button("SpeedButton4", "명렬표 초기화", 250, 110);
    SpeedButton1->OnClick = [this](TObject* s) { SpeedButton1Click(s); };
    SpeedButton2->OnClick = [this](TObject* s) { SpeedButton2Click(s); };
    SpeedButton3->OnClick = [this](TObject* s) { SpeedButton3Click(s); };
    SpeedButton4->OnClick = [this](TObject* s) { SpeedButton4Click(s); };

    HelpPanel = new TVekPanel(this);
    HelpPanel->SetName("HelpPanel");
    HelpPanel->SetParent(this);
    HelpPanel->SetAlign(alBottom);
    HelpPanel->SetHeight(80);
    HelpPanel->Caption()->SetText(":: 참 고 사 항");
    HelpPanel->Caption()->SetVisible(true);
    HelpText = new TLabel(this);
    HelpText->SetName("HelpText");
    HelpText->SetParent(HelpPanel);
    HelpText->SetBounds(12, 26, 900, 48);
    HelpText->SetCaption(
        "1.교무업무시스템 학적파일 다운로드메뉴 : 학적-기본학적관리-학적현황조회] 학년을 선택합니다.\r"
        "2.조회된 내용을 XLS data 형식으로 저장한 후 불러오기로 읽어옵니다.");

    StringGrid1 = new TStringGrid(this);
    StringGrid1->SetName("StringGrid1");
    StringGrid1->SetParent(this);
    StringGrid1->SetAlign(alClient);
    StringGrid1->SetColor(clInfoBk);
    StringGrid1->SetColCount(colCount);
    StringGrid1->SetRowCount(81);
    StringGrid1->SetFixedCols(0);
    StringGrid1->SetFixedRows(1);
    StringGrid1->SetDefaultRowHeight(18);
    StringGrid1->SetOptions(StringGrid1->Options() << goEditing << goColSizing << goColMoving << goRangeSelect);

    // It gets no parent because it is only working space: LoadFile hands it to ImportSheetRows.
    ZIzeDavudaVeda1 = new ZIzeDavudaVeda(this);
    ZIzeDavudaVeda1->SetName("ZIzeDavudaVeda1");
    ZIzeDavudaVeda1->SetVisible(false);

    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->SetName("OpenDialog1");
    OpenDialog1->DefaultExt = "xls";
    OpenDialog1->FileName = NoDialogName;
    OpenDialog1->Filter = "NEIS 출력액셀 파일|*.xls";
    OpenDialog1->Title = "보고서형태유지를 해제한 후 액셀파일로 저장하여 읽어옵니다.";
    // ofNoChangeDir keeps the current folder as it was, so the relative start folder set by the
    // load means the same place each time. With ofAllowMultiSelect the load has to go through
    // Files and not just FileName.
    OpenDialog1->Options = {ofHideReadOnly, ofNoChangeDir, ofAllowMultiSelect, ofEnableSizing};

    Animate1 = new TAnimate(this);
    Animate1->SetName("Animate1");
    Animate1->SetParent(this);
    Animate1->SetVisible(false);

    Table1 = new TTable(this);
    Table1->SetName("Table1");

    SetActiveControl(StringGrid1);
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    // Last: an MDI child shows itself at once.
    SetFormStyle(fsMDIChild);
}

// An error in the create handler is shown through Application and the form stays open. Without an
// Application there is nobody to show it, so it goes on to the caller.
void Tneisallcopyform1::DoCreate() {
    try {
        TForm::DoCreate();
    } catch (const std::exception&) {
        if (!Application) throw;
        Application->HandleException(this);
    }
}

// Puts the headings into row 0. A load empties rows from 1 on, so they are written just this once.
void Tneisallcopyform1::FormCreate(TObject*) {
    StringGrid1->SetColCount(colCount);
    for (int c = 0; c < colCount; ++c) {
        StringGrid1->SetCells(c, 0, Headers[c]);
        StringGrid1->SetColWidths(c, Widths[c]);
    }
    StringGrid1->SetOptions(StringGrid1->Options() << goDrawFocusSelected);
    OpenDialog1->InitialDir = DataFolder;
}

void Tneisallcopyform1::FormActivate(TObject*) {
    ShowWebPanel(false);
    if (StringGrid1->CanFocus()) StringGrid1->SetFocus();
}

void Tneisallcopyform1::FormClose(TObject*, TCloseAction& Action) { Action = caFree; }

void Tneisallcopyform1::SpeedButton1Click(TObject*) {
    ShowWebPanel(true);
    Close();
}

void Tneisallcopyform1::SpeedButton4Click(TObject*) {
    StuClearF = new TStuClearF(Application);
    StuClearF->AfterConstruction();
    StuClearF->ShowModal();  // frees itself on closing
}

// ---- Loading ----------------------------------------------------------------------------------
// The animation file sits in the ini folder as "Progress.vi" between loads and plays as
// "Progress.avi". Neither renaming replaces a file; without a playable file there is simply
// no animation.
void Tneisallcopyform1::StartAnimation() {
    const AnsiString vi = IniFolder + "Progress.vi", avi = IniFolder + "Progress.avi";
    if (FileExists(vi) && !FileExists(avi)) RenameFile(vi, avi);
    if (!FileExists(avi)) return;
    // Centred once before the file is set and again after it, because opening an animation can
    // change the control's size.
    Animate1->SetBounds((ClientWidth() - Animate1->Width()) / 2, (ClientHeight() - Animate1->Height()) / 2,
                        Animate1->Width(), Animate1->Height());
    try {
        // A file that cannot be played raises EInvalidOperation. The load then goes on without an
        // animation, and FrameCount, which LoadFile checks, tells it so.
        Animate1->SetFileName(avi);
    } catch (const EInvalidOperation&) {
        return;
    }
    Animate1->SetBounds((ClientWidth() - Animate1->Width()) / 2, (ClientHeight() - Animate1->Height()) / 2,
                        Animate1->Width(), Animate1->Height());
    Animate1->BringToFront();
}

// Ends each load, failed ones included: it fits the grid to what was kept and gives the animation
// file its resting name back.
void Tneisallcopyform1::CloseLoad() {
    // A grid needs at least one row that is not fixed. After a load that kept nothing only the
    // heading row is left, so the fixing is dropped before the counts shrink.
    StringGrid1->SetFixedRows(0);
    StringGrid1->SetFixedCols(0);
    // One more than the kept rows, for the headings: 30 kept rows give 31, none gives 1.
    StringGrid1->SetRowCount(std::max(kept_ + 1, 1));
    // maxFields_ counts fields before gaps are squeezed out, so it can exceed the columns filled.
    // Lines of 11 fields with 2 gaps fill columns 0 to 8 but give 11 columns, and the loop below
    // then closes up columns 9 and 10.
    StringGrid1->SetColCount(std::max(maxFields_, 1));
    // Past the headed columns only what the squeezing of empty fields left: a column that holds
    // nothing takes no room beside the address.
    for (int c = colCount; c < StringGrid1->ColCount(); ++c) {
        bool filled = false;
        for (int r = 0; r < StringGrid1->RowCount() && !filled; ++r) filled = !Trim(StringGrid1->Cells(c, r)).empty();
        StringGrid1->SetColWidths(c, filled ? StringGrid1->DefaultColWidth() : -1);
    }
    Animate1->SetActive(false);
    Animate1->SetVisible(false);
    const AnsiString vi = IniFolder + "Progress.vi", avi = IniFolder + "Progress.avi";
    if (FileExists(avi) && !FileExists(vi)) RenameFile(avi, vi);
    Animate1->SetFileName("");
}

// Replaces the grid's contents with the files chosen in the dialog. The old rows go before the
// dialog opens, so cancelling it leaves an empty grid.
void Tneisallcopyform1::SpeedButton2Click(TObject*) {
    // Rows 1 onward are emptied, also cells an earlier, wider load left behind the counts.
    for (int r = 1; r < std::max(StringGrid1->RowCount(), writtenRows_); ++r)
        for (int c = 0; c < std::max(StringGrid1->ColCount(), writtenCols_); ++c)
            StringGrid1->SetCells(c, r, "");
    // Reset once per load and not per file, so that the rows of several chosen files follow one
    // another.
    kept_ = 0;
    maxFields_ = 0;
    try {
        // The rows are gone: until a file of this load is read the form names none.
        TLoadNames shown(this, nullptr, OpenDialog1);
        shown.ShowsNoFile(FormCaption, NoDialogName);
        StartAnimation();
        OpenDialog1->Filter = "Excel files (*.xls)|*.XLS*|Any files (*.*)|*.*";
        OpenDialog1->InitialDir = ".\\neistext";
        if (OpenDialog1->Execute()) {
            std::vector<AnsiString> names;
            for (int i = 0; i < OpenDialog1->Files()->Count(); ++i) names.push_back(OpenDialog1->Files()->Strings(i));
            // Falls back to the single name when the list of chosen files is empty.
            if (names.empty()) names.push_back(OpenDialog1->FileName);
            for (const auto& name : names) {
                // A refused name ends the loop, but the rows of the files read before it stay in
                // the grid.
                if (!LoadFile(name)) break;
                shown.Loaded();
            }
        }
    } catch (const std::exception& e) {
        // The grid and the animation file are put in order before the error is shown or passed on.
        // Rows kept up to then remain visible.
        CloseLoad();
        if (!Application) throw;
        Application->HandleException(this, e);
        return;
    }
    CloseLoad();
}

// Returns true for a file that was read, even if none of its rows was kept. A read error leaves as
// an exception, which the button handler catches.
bool Tneisallcopyform1::LoadFile(const AnsiString& fileName) {
    if (fileName.empty()) return false;
    // Lower-casing lets names in capitals through, and since only ".xls" is looked for, ".xlsx"
    // passes as well.
    if (!Contains(AnsiLowerCase(fileName), ".xls")) {
        ShowMessage("엑셀파일만 지원합니다.");
        return false;
    }
    TImportStaging s;
    s.Form = this;
    s.Grid = ZIzeDavudaVeda1;
    // Without frames no animation was opened, and the import gets null in place of the control.
    s.Animate = Animate1->FrameCount() > 0 ? Animate1 : nullptr;
    s.CaptionPrefix = CaptionPrefix;
    s.CaptionFile = OpenDialog1->FileName;
    s.SecondProgramMinRows = 4;
    // A change date saved as a date cell is kept as the export's text dates are: the save
    // compares them as texts with the slot's last change.
    s.DateCellFormat = RegisterDateFormat;
    // The lines are collected first and written afterwards, because whether a field position is a
    // gap shows only when the whole file is known.
    std::vector<std::vector<AnsiString>> lines;
    ImportSheetRows(s, fileName, [&](const TImportFields& f) {
        // Slots count from 1. Titles, headings and blank lines drop out here, since their first
        // field is not exactly one of the two status texts.
        if (f.Count >= 1 && (f.Slots[1] == Enrolled || f.Slots[1] == NotEnrolled))
            lines.emplace_back(f.Slots + 1, f.Slots + 1 + f.Count);
    });
    WriteKeptLines(lines);
    return true;
}

// Fields 1-4 land in columns 0-3. From field 5 on, a field position empty in every kept line
// of the file is a gap that a merged header left and is squeezed out; a field empty in some
// lines only (a missing postal code) keeps its column.
void Tneisallcopyform1::WriteKeptLines(const std::vector<std::vector<AnsiString>>& lines) {
    std::size_t widest = 0;
    for (const auto& l : lines) widest = std::max(widest, l.size());
    // Each position counts as a gap until a line proves otherwise. If the fifth field is empty in
    // every line and the sixth holds the class, the class moves to column 4, where the save
    // expects it.
    std::vector<bool> gap(widest, true);
    for (std::size_t p = 0; p < widest; ++p) {
        // The change and its date may be empty for a whole file of enrolled students. Squeezing
        // them out would move the grade out of column 3.
        if (p < 4) {
            gap[p] = false;
            continue;
        }
        for (const auto& l : lines)
            if (p < l.size() && !l[p].empty()) {
                gap[p] = false;
                break;
            }
    }
    for (const auto& l : lines) {
        const int row = kept_ + 1;
        int col = 0;
        for (std::size_t p = 0; p < l.size(); ++p) {
            if (gap[p]) continue;
            StringGrid1->SetCells(col++, row, l[p]);
        }
        // These extents never shrink, so the next load can also empty cells that lie outside the
        // grid's current counts.
        writtenRows_ = std::max(writtenRows_, row + 1);
        writtenCols_ = std::max(writtenCols_, col);
        maxFields_ = std::max(maxFields_, int(l.size()));
        ++kept_;
    }
}

// ---- Saving -----------------------------------------------------------------------------------
void Tneisallcopyform1::SpeedButton3Click(TObject*) {
    if (OpenDialog1->FileName == NoDialogName) {
        MessageBeep(MB_OK);
        ShowMessage("먼저 파일을 불러오세요");
        return;
    }
    const AnsiString result = Save();
    Application->MessageBox(result, ResultCaption, MB_OK);
}

// One pass over student.dbf finds every slot's record; the grade's slots are then emptied
// and the kept rows written in memory, and each record that changes is written once.
AnsiString Tneisallcopyform1::Save() {
    using namespace student;
    // The first row's grade decides which slots are emptied. Rows of another grade are still
    // written if their slot has a record, but that grade is not emptied.
    const int grade = LeadingInt(StringGrid1->Cells(colGrade, 1));
    if (grade < 1 || grade > kGrades)
        return "첫 줄의 학년이 1~3이 아니어서 저장하지 않았습니다.";

    Table1->Close();
    // A filter left on would hide records from the pass below, and their slots would be skipped as
    // if they had none.
    Table1->SetFiltered(false);
    Table1->SetDatabaseName(DataFolder);
    Table1->SetTableName(kTableName);
    try {
        Table1->Open();
    } catch (const std::exception& e) {
        return AnsiString("학적파일(student.dbf)을 열 수 없어 저장하지 않았습니다.\n") + e.what();
    }
    auto close = ScopeExit([&] { Table1->Close(); });
    // The whole save reaches student.dbf at once, under its lock from the first read on: a
    // save cut short leaves the old register, never some slots of each.
    try {
        Table1->StartTransaction();
    } catch (const std::exception& e) {
        return AnsiString("학적파일(student.dbf)에 쓸 수 없어 저장하지 않았습니다.\n") + e.what();
    }

    // What the save knows and plans for one slot: its record, its state before the save, and the
    // row that will fill it. The table itself is not touched until all rows are decided.
    struct TSlot {
        int RecNo = 0;
        AnsiString Gita;      // as this save leaves it so far
        bool Filled = false;  // a personal field holds something
        bool Cleared = false;
        int Row = 0;  // the grid row written into it, 0 for none
    };
    std::unordered_map<int, TSlot> slots;
    // Packs the three numbers into one: grade 2, class 3, number 15 gives 20315. Keys stay
    // distinct as long as class and number are below 100.
    auto key = [](int g, int c, int n) { return (g * 100 + c) * 100 + n; };
    try {
        TField* hak = Table1->FieldByName(HAK);
        TField* ban = Table1->FieldByName(BAN);
        TField* bun = Table1->FieldByName(BUN);
        TField* gita = Table1->FieldByName(GITA);
        std::vector<TField*> personal;
        for (const char* f : PersonalFields()) personal.push_back(Table1->FieldByName(f));
        for (Table1->First(); !Table1->Eof(); Table1->Next()) {
            auto [it, added] = slots.try_emplace(key(hak->AsInteger(), ban->AsInteger(), bun->AsInteger()));
            if (!added) continue;  // the first record of a slot is the one a search finds
            it->second.RecNo = Table1->RecNo();
            it->second.Gita = Trim(gita->AsString());
            // One non-empty field is enough. A slot without any has nothing to erase and is
            // written only if a row fills it.
            for (TField* f : personal)
                if (!f->AsString().empty()) {
                    it->second.Filled = true;
                    break;
                }
        }
    } catch (const std::exception& e) {
        Table1->Rollback();
        return AnsiString("학적파일(student.dbf)을 읽을 수 없어 저장하지 않았습니다.\n") + e.what();
    }

    // Forgetting the old change date matters as much as the emptying: rows of this grade then
    // compete only with each other, not with the register being replaced.
    for (int c = 1; c <= kMaxClasses; ++c)
        for (int n = 1; n <= kNumbersPerClass; ++n) {
            auto it = slots.find(key(grade, c, n));
            if (it == slots.end()) continue;  // a slot without a record is skipped, never added
            it->second.Cleared = true;
            it->second.Gita.clear();
        }

    int saved = 0;
    for (int l = 1; l < StringGrid1->RowCount(); ++l) {
        auto cell = [&](int c) { return Trim(StringGrid1->Cells(c, l)); };
        // A name of one byte or none marks a row without a student.
        if (cell(colName).size() <= 1) continue;
        const int g = LeadingInt(cell(colGrade)), c = LeadingInt(cell(colClass)), n = LeadingInt(cell(colNumber));
        if (g <= 0 || c <= 0 || n <= 0) continue;
        auto it = slots.find(key(g, c, n));
        if (it == slots.end()) continue;
        TSlot& slot = it->second;
        const AnsiString date = cell(colDate);
        // An enrolled row takes the slot unconditionally. A row not enrolled loses to a later date
        // already there, and on an equal date it loses if it only records an entry, while a
        // departure on that date wins. Dates are compared as text, so they must share one format
        // that sorts in time order.
        if (Contains(cell(colStatus), NotEnrolled)) {
            if (date == slot.Gita) {
                const AnsiString change = cell(colChange);
                if (std::any_of(std::begin(EntryChanges), std::end(EntryChanges),
                                [&](const char* e) { return Contains(change, e); }))
                    continue;
            } else if (date < slot.Gita && !slot.Gita.empty()) {
                continue;
            }
        }
        // Counts accepted rows, not slots: two rows accepted for one slot count 2, and the later
        // one is written. Only zero or not zero matters for the message.
        ++saved;
        slot.Row = l;
        slot.Gita = date;
    }

    // In record order, so the file is written front to back.
    std::map<int, const TSlot*> writes;
    // The map keeps pointers into slots, so slots must not change from here on.
    for (const auto& [k, slot] : slots)
        if (slot.Row || (slot.Cleared && slot.Filled)) writes.emplace(slot.RecNo, &slot);
    try {
        Table1->DisableControls();
        auto enable = ScopeExit([&] { Table1->EnableControls(); });
        for (const auto& [recNo, slot] : writes) {
            // Record numbers noted during the pass still hold, because the save edits records but
            // neither adds nor deletes any.
            Table1->SetRecNo(recNo);
            Table1->Edit();
            // Emptying comes before filling, so personal fields that the row does not set end up
            // empty and not with the previous student's data.
            if (slot->Cleared)
                for (const char* f : PersonalFields()) Table1->FieldByName(f)->SetAsString("");
            if (slot->Row) {
                const int l = slot->Row;
                auto cell = [&](int c) { return Trim(StringGrid1->Cells(c, l)); };
                AnsiString zip = cell(colZip), juso = cell(colJuso);
                // A postal code under 3 bytes or an address under 5 is treated as missing and
                // stored empty.
                if (zip.size() < 3) zip.clear();
                if (juso.size() < 5) juso.clear();
                Table1->FieldByName(NAME)->SetAsString(cell(colName));
                Table1->FieldByName(JAEHAK)->SetAsString(IntToStr(NeisChangeTypeCode(cell(colChange))));
                // The grid has no column for these three fields, so they get fixed values. In a
                // slot of another grade, which was not emptied, this also replaces what stood
                // there.
                Table1->FieldByName(JUMIN)->SetAsString("");
                Table1->FieldByName(SEX)->SetAsString("0");
                Table1->FieldByName(SKILL)->SetAsString("1");
                Table1->FieldByName(ZIP)->SetAsString(zip);
                Table1->FieldByName(JUSO)->SetAsString(juso);
                // The next save reads this date back as the slot's last change.
                Table1->FieldByName(GITA)->SetAsString(cell(colDate));
            }
            Table1->Post();
        }
    } catch (const std::exception& e) {
        // An edit still open is dropped first, then the rollback undoes the records already
        // posted.
        if (Table1->State() == dsEdit) Table1->Cancel();
        Table1->Rollback();
        return AnsiString("저장하는 중에 오류가 생겨 저장을 마치지 못했습니다.\n학적파일은 저장하기 전 그대로입니다.\n") + e.what();
    }
    const AnsiString done = saved == 0 ? "저장된 내용이 없습니다." : "저장이 완료되었습니다.";
    try {
        Table1->Commit();
    } catch (const EDBCommittedError& e) {
        // The new register is in the file: only showing it again failed.
        return done + "\n학적파일을 다시 읽지 못했습니다.\n" + e.what();
    } catch (const std::exception& e) {
        return AnsiString("저장하는 중에 오류가 생겨 저장을 마치지 못했습니다.\n학적파일은 저장하기 전 그대로입니다.\n") + e.what();
    }
    return done;
}
