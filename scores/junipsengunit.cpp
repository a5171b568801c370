/*
 * Shows one student's brought scores as a grid, one row per subject and one column per month, and
 * writes the changed cells back. Choosing a grade or class, or moving to another record of Query1,
 * runs SaveRows(0) before anything new is shown. FillSubjectRows then builds the slot and the base
 * form calls ReadTransferScores through ReadRow. The bits that reading leaves in readable_ decide,
 * through CellFields, which months WriteTransferScores may touch, so a row must be read before it
 * can be written.
 */
#include "scores/junipsengunit.h"

#include <cstdlib>

#include "shared/MainState.h"
#include "shared/StudentTable.h"

Tjunipsengform* junipsengform = nullptr;

namespace {

// Indexed by status - 2, so the order must follow the codes: JAEHAK 4 gives element 2, "재입학". A
// further status would need a word here and a place in the form's query.
const char* const StatusWords[] = {"전입생", "편입학", "재입학", "복학생"};  // JAEHAK 2-5
const char* const Nobody = "해당자료(전입,편입학,재입학,복학생)가 없습니다!";

}  // namespace

TTransferEntryState& TransferEntryState() {
    static TTransferEntryState state;
    return state;
}

void StartUpJunipsengUnit() { TransferEntryState().Reset(); }

Tjunipsengform::Tjunipsengform(TComponent* AOwner)
    : TScoreEntryForm(AOwner, TransferEntryState(),
                      TLayout{"junipsengform",
                              "전입생지필점수입력",
                              {},
                              true,
                              true,
                              {{"코드", 26}, {"과 목 명", 55}, {" 1월", 45}, {" 2월", 45}, {" 3월", 45}, {" 4월", 45},
                               {" 5월", 45}, {" 6월", 45}, {" 7월", 45}, {" 8월", 45}, {" 9월", 45}, {"10월", 45},
                               {"11월", 45}, {"12월", 45}},
                              2}) {
    // The compared columns are the twelve months, grid columns 2 to 13; the code and the subject
    // name in columns 0 and 1 stay out.
    firstCompared_ = FirstMonthCol;
    lastCompared_ = FirstMonthCol + 11;
    // One class at a time, in order of number. The four codes accepted here are those StatusWords
    // has words for, and hak and ban must be set before the query is opened.
    Query1->SQL()->Add(
        "select HAK, BAN, BUN, NAME, JAEHAK from \"student.dbf\" Student where JAEHAK <> '0' and JAEHAK <> '' "
        "and HAK = :hak and BAN = :ban and (JAEHAK = 2 or JAEHAK = 3 or JAEHAK = 4 or JAEHAK = 5) order by BUN");
    ComboBox3->OnChange = [this](TObject* s) { ComboBox3Change(s); };
    ComboBox4->OnChange = [this](TObject* s) { ComboBox4Change(s); };
    DataSource2->OnDataChange = [this](TObject* s, TField* f) { DataSource2DataChange(s, f); };
    SpeedButton5->OnClick = [this](TObject* s) { SpeedButton5Click(s); };
    StringGrid1->OnGetEditMask = [this](TObject* s, int c, int r, AnsiString& v) { StringGrid1GetEditMask(s, c, r, v); };
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    junipsengform = this;
}

Tjunipsengform::~Tjunipsengform() {
    if (junipsengform == this) junipsengform = nullptr;
}

void Tjunipsengform::FormCreate(TObject*) {
    LoadSharedSubjects();
    auto& st = TransferEntryState();
    ComboBox3->SetItemIndex(0);
    st.GradeText = IntToStr(ComboBox3->ItemIndex() + 1);
    // ItemIndex counts from 0 and classes from 1; with nothing selected, -1 gives class "0".
    st.ClassText = IntToStr(ComboBox4->ItemIndex() + 1);
    st.NumberText = "1";
}

void Tjunipsengform::FormActivate(TObject*) {
    ShowWebPanel(false);
    // The database name of a dataset can be changed only while it is closed.
    Query1->Close();
    Query1->SetDatabaseName(DataFolder);
    ComboBox3->SetItemIndex(0);
    TransferEntryState().GradeText = "1";
    RestartAtFirstClass();
    Label5->SetCaption("소숫점 이하는 두자리까지 입력이 가능합니다.");
}

// The save must come before ShowChosenGrade, which replaces the rows: after it the typed marks of
// the previous student would be gone from the grid.
void Tjunipsengform::ComboBox3Change(TObject*) {
    RememberClass();
    RestoreClass(TransferEntryState().SavedClassIndex);
    SaveRows(0);
    ShowChosenGrade();
}

// Same order as for the grade: save what is typed, then show the class now chosen.
void Tjunipsengform::ComboBox4Change(TObject*) {
    TransferEntryState().GradeText = IntToStr(ComboBox3->ItemIndex() + 1);
    SaveRows(0);
    ShowChosenClass();
}

// Runs when the query moves to another student, so the rows still hold the marks of the one before
// and are saved first. An empty query counts as status 0 and ends in ShowNobody.
void Tjunipsengform::DataSource2DataChange(TObject*, TField*) {
    auto& st = TransferEntryState();
    SaveRows(0);
    const int status = Query1->IsEmpty() ? 0 : Query1->FieldByName("JAEHAK")->AsInteger();
    if (status == 0) {
        ShowNobody();
        return;
    }
    st.NumberText = CurrentNumber();
    // The type test guards the subscript: a status without a word gives an empty text instead of
    // reading outside StatusWords.
    Panel3->SetCaption(StudentLine(student::IsTransferType(status) ? StatusWords[status - 2] : ""));
    FillSubjectRows(st.GradeText);
}

// No student of the class came in during the year: no slot, nothing to type.
void Tjunipsengform::ShowNobody() {
    auto& st = TransferEntryState();
    st.NumberText = "00";
    Panel3->SetCaption(Nobody);
    // Only the month columns are emptied; the subject codes and names stay in the grid.
    ClearRows(FirstMonthCol, FirstMonthCol + 11);
    filled_ = TScoreSlot{};
    SetEditing(false);
}

void Tjunipsengform::FillSubjectRows(const AnsiString&) {
    auto& st = TransferEntryState();
    // The lists and the student as they are now are the slot a later save writes to.
    st.ClassText = ComboBox4->Text();
    st.NumberText = CurrentNumber();
    // Examination 0 stands in the slot because no single month applies: the month is given for
    // each cell when its file is opened.
    TScoreSlot slot = SlotOf(0);
    slot.Grade = LeadingInt(ComboBox3->Text());
    // Number 0 means no student. The grid then shrinks to its heading and one empty row, and
    // editing is off, so that no mark can be typed without an owner.
    if (slot.Number != 0) {
        FillSubjectRowsFor(slot);
        return;
    }
    ClearRows(0, StringGrid1->ColCount() - 1);
    StringGrid1->SetRowCount(2);
    filled_ = TScoreSlot{};
    SetEditing(false);
}

// Lists the cells of the row that can be stored, from its bits. With months 1 and 3 read, the mask
// is 2 + 8 = 10 and the result is columns 2 and 4.
std::vector<TScoreEntryForm::TCellField> Tjunipsengform::CellFields(int row) const {
    std::vector<TCellField> fields;
    for (int m = 1; m <= 12; ++m)
        if (readable_[std::size_t(row)] & (1u << m)) fields.push_back({m + 1, m, "JERNIP"});
    return fields;
}

// A field never filled shows as an empty cell, because atof would turn its blanks into a score of
// 0.
AnsiString Tjunipsengform::StoredShown(int, const AnsiString& raw) const {
    return IsScoreFieldFilled(ExamScoreFile, raw.c_str(), int(raw.size())) ? ShowStoredScore(std::atof(raw.c_str()))
                                                                            : AnsiString();
}

void Tjunipsengform::ReadTransferScores(int row, int code) {
    auto& loaded = TransferEntryState().LoadedCells;
    unsigned& readable = readable_[std::size_t(row)];
    // Cleared first, so that bits of the subject that stood in this row before cannot let a month
    // be written.
    readable = 0;
    for (int m = 1; m <= 12; ++m) {
        AnsiString text;
        try {
            if (auto f = OpenSlotFile(filled_, m, code, TScoreFile::smRead)) {
                const AnsiString raw = f->ReadRaw(filled_.Class, filled_.Number, "JERNIP");
                // Set only after ReadRaw has returned: a file that opens but fails while being
                // read stays closed to writing.
                readable |= 1u << m;
                NoteBase(row, m + 1, raw);
                text = StoredShown(m + 1, raw);
            }
        } catch (const std::exception& e) {
            // Unreadable: shown empty, as a missing month, and the fill says why.
            NoteUnreadable(e);
        }
        StringGrid1->SetCells(m + 1, row, text);
        // Grid and LoadedCells get the same text, also the empty one of a missing month, so an
        // untouched cell equals its loaded copy.
        loaded[std::size_t(m + 1)][std::size_t(row)] = text;
    }
}

// Goes through the typed marks before the save and notes those that cannot be stored, with the
// reason. A missing file is tested first; a file that is there but has no bit in readable_ was not
// read for this row.
void Tjunipsengform::PrepareSave() {
    for (int r = 1; r <= DataRows(); ++r) {
        const int code = RowCode(r);
        if (code < 0) continue;
        for (int m = 1; m <= 12; ++m) {
            if (!ScoreTextPresent(StringGrid1->Cells(m + 1, r))) continue;
            if (!FileExists(ExamScoreFileName(ProcessingYear, m, filled_.Grade, code)))
                NoteUnstored(m + 1, r, usNoScoreFile);
            else if (!(readable_[std::size_t(r)] & (1u << m)))
                NoteUnstored(m + 1, r, usUnreadableFile);
        }
    }
}

// Only the months changed in the row are written, and only over what the form read or what
// the teacher chose to replace.
void Tjunipsengform::WriteTransferScores(int row, int code, const TScoreSlot& slot) {
    // A month that fails does not stop the loop; the failure is only remembered, and thrown once
    // the other months are done.
    bool failed = false;
    for (const TCellField& cf : CellFields(row)) {
        if (!ChangedHere(row, cf.Col)) continue;
        try {
            auto f = OpenSlotFile(slot, cf.Exam, code, TScoreFile::smReadWrite);
            if (!f) continue;
            // An emptied cell becomes eight blanks, not the number 0, so the stored score is
            // removed.
            const AnsiString cell = StringGrid1->Cells(cf.Col, row);
            const bool present = !Trim(cell).empty();
            const AnsiString text = present ? ScoreNumberText(ExamScoreFile, ScoreFileField(ExamScoreFile, "JERNIP"),
                                                              std::atof(Trim(cell).c_str()))
                                            : AnsiString(8, ' ');
            // Choose gets what the file holds at this moment next to the new text; when it
            // declines, the month stays untouched, the student's own scores included.
            if (!Choose(row, cf.Col, f->ReadRaw(slot.Class, slot.Number, "JERNIP"), text)) continue;
            // A transferred score stands in the place of the student's own written scores.
            if (present)
                for (const char* field : {"GEK", "JU", "SIL", "SPC", "TSUM"})
                    f->ClearField(slot.Class, slot.Number, field, ' ');
            // JERNIP is written last, after the own scores are cleared. Emptying a cell blanks
            // JERNIP alone and does not bring those scores back.
            f->WriteRaw(slot.Class, slot.Number, "JERNIP", text);
        } catch (const std::exception&) {
            failed = true;  // the other months are still written
        }
    }
    if (failed) throw EScoreFileError("A month's score file could not be written");
}

void Tjunipsengform::StringGrid1GetEditMask(TObject*, int ACol, int, AnsiString& Value) {
    if (ACol >= FirstMonthCol && ACol <= FirstMonthCol + 11) Value = ScoreEditMask;
}

// The button passes 1, where the saves on changing grade, class or student pass 0.
void Tjunipsengform::SpeedButton5Click(TObject*) { SaveRows(1); }
