/*
 * Saves written exam scores from an imported spreadsheet grid into the score file of one exam,
 * grade and subject, then resets that exam's answer key. The form shares a single import state
 * with the start-up routine, which resets it. On the save click, the grid's cells are written one
 * by one and the score file is closed, and the answer key is touched only if nothing has failed so
 * far. Refusals, failures and the note about cleared additions gather in one report, which
 * finishes the save and shows the outcome.
 */
#include "scores/jpcopy1.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "scores/ScoreFiles.h"
#include "shared/FormSupport.h"
#include "shared/MainState.h"
#include "shared/TableTemplates.h"
#include "shared/ZvCommon.h"

Tjpcopyform1* jpcopyform1 = nullptr;

TClassImportState& JpcopyState() {
    // Built on the first call and kept for the whole run, so the import state outlives each form
    // that uses it.
    static TClassImportState state(GosaMonthWrittenScores);
    return state;
}

void StartUpJpcopyUnit() { JpcopyState().Reset(); }

namespace {

// Looks at the first character only: "85" and "7.5" count as scores, while ".5" and an empty text
// do not.
bool StartsWithDigit(const AnsiString& t) { return !t.empty() && t[0] >= '0' && t[0] <= '9'; }

// Patches one filled cell into its slot; what does not fit is counted, never half written.
// A special-skill addition goes with the score it was added to: JU becomes the imported
// score alone, so an SPC left beside it would be taken off the next special-skill mark as
// part of JU. The slots whose addition was cleared are added to cleared.
void WriteCell(TScoreFile& file, const TSheetScoreCell& cell, TImportSaveReport& report,
               std::vector<std::pair<int, int>>& cleared) {
    if (cell.Class > file.ClassCount()) {
        report.Refuse(TRefusal::BeyondClasses, cell);
        return;
    }
    // This has to come before the digit test, which would send a cell without a score down the
    // absence path.
    if (report.RefuseNoScore(cell)) return;
    // An absence changes only EABS; JU, TSUM and SPC stay as they are in the slot.
    if (!StartsWithDigit(cell.Text)) {
        file.WriteCode(cell.Class, cell.Number, "EABS", AbsenceCodeOf(cell.Text));
        ++report.Written;
        return;
    }
    AnsiString score;
    // Converted before the first write, so a number that is turned down leaves the whole slot
    // untouched.
    if (!ImportNumberText(ExamScoreFile, "JU", std::atof(cell.Text.c_str()), cell, report, score)) return;
    file.WriteNumber(cell.Class, cell.Number, "GEK", 0);
    file.WriteRaw(cell.Class, cell.Number, "JU", score);
    file.WriteRaw(cell.Class, cell.Number, "TSUM", score);
    file.WriteMarker(cell.Class, cell.Number, '1');
    if (file.ReadNumber(cell.Class, cell.Number, "SPC") != 0) {
        file.ClearField(cell.Class, cell.Number, "SPC", ' ');
        cleared.emplace_back(cell.Class, cell.Number);
    }
    ++report.Written;
}

// Names the slots whose special-skill addition the save cleared, for the closing message.
AnsiString ClearedAdditionsNote(const std::vector<std::pair<int, int>>& cleared) {
    if (cleared.empty()) return "";
    // With 23 cleared slots, the first 20 are listed and the text ends in " 외 3명".
    constexpr std::size_t Named = 20;
    AnsiString slots;
    for (std::size_t i = 0; i < cleared.size() && i < Named; ++i)
        slots += Format("%s%d반 %d번", i ? ", " : "", cleared[i].first, cleared[i].second);
    if (cleared.size() > Named) slots += Format(" 외 %d명", int(cleared.size() - Named));
    return "\r\n\r\n새 점수를 받은 특기생의 가산점(SPC)을 지웠습니다: " + slots +
           "\r\n특기생지필점수-수작업입력에서 특기생 점수를 다시 입력하십시오.";
}

}  // namespace

Tjpcopyform1::Tjpcopyform1(TComponent* AOwner)
    : TClassSheetImportForm(AOwner, JpcopyState(),
                            TLayout{"jpcopyform1", "NEIS  출력파일 읽어오기 => 지필평가성적 읽어오기",
                                    "지필성적 읽어오기 파일명 => ",
                                    "교무/학사-성적-지필평가조회-지필평가교과목별일람표조회-전체학급조회하여 "
                                    "보고서형태유지를 해제후 액셀파일로 저장한 파일을  읽어온다.",
                                    false}) {
    const int left = GroupBox1->Left() + GroupBox1->Width() + 12;
    Label6 = MakeLabel(this, Panel1, "저장시 기존 카드리딩 데이터가 모두 삭제됩니다.", left, 12, "Label6");
    Label7 = MakeLabel(this, Panel1, "보관이 필요한 경우 데이터폴더를 백업하십시요.", left, 32, "Label7");
    Label6->Font()->SetColor(clRed);
    Panel1->OnResize = [this](TObject*) { PlaceWarning(); };
    Table1 = new TTable(this);
    Table1->SetName("Table1");
    SpeedButton3->OnClick = [this](TObject* s) { SpeedButton3Click(s); };
    // The form built last takes over the global pointer.
    jpcopyform1 = this;
}

// Picks one of three layouts by the room in the panel: both warnings beside the group box (height
// 82), side by side below it (104), or stacked below it (124).
void Tjpcopyform1::PlaceWarning() {
    const int beside = GroupBox1->Left() + GroupBox1->Width() + 12;
    const int room = Panel1->ClientWidth() - 8;
    int height = 82;
    if (beside + std::max(Label6->Width(), Label7->Width()) <= room) {
        Label6->SetBounds(beside, 12, Label6->Width(), Label6->Height());
        Label7->SetBounds(beside, 32, Label7->Width(), Label7->Height());
    } else {
        // Below the work file: side by side where they fit, else one above the other.
        Label6->SetBounds(8, 82, Label6->Width(), Label6->Height());
        // A first label 300 wide starts at 8, so the second would start at 8 + 300 + 16 = 324.
        const int next = Label6->Left() + Label6->Width() + 16;
        if (next + Label7->Width() <= room) {
            Label7->SetBounds(next, 82, Label7->Width(), Label7->Height());
            height = 104;
        } else {
            Label7->SetBounds(8, 102, Label7->Width(), Label7->Height());
            height = 124;
        }
    }
    // This runs from the panel's own resize event. The layout depends on widths alone, so a repeat
    // caused by the new height finds the same value and stops here.
    if (Panel1->Height() != height) Panel1->SetHeight(height);
}

Tjpcopyform1::~Tjpcopyform1() {
    // A newer form may already own the pointer, which must then stay.
    if (jpcopyform1 == this) jpcopyform1 = nullptr;
}

void Tjpcopyform1::SpeedButton3Click(TObject*) {
    auto& st = State();
    // The grade has to be set first: it goes into the question, the file name and the class count
    // lookup.
    st.Grade = LeadingInt(ComboBox3->Text());
    if (!ReadyToSave(Format("자료변환이 이상이 없고 저장할 대상이 %s %d학년 %s 과목이 맞습니까?", ComboBox1->Text(),
                            st.Grade, ComboBox4->Text())))
        return;

    TImportSaveReport report;
    const AnsiString path = ExamScoreFileName(ProcessingYear, st.Exam, st.Grade, st.SubjectCode);
    // The score file and the answer key land together, or neither does.
    TScoreSave save;
    // Stays empty when creating or opening fails, which skips the cell loop below.
    std::unique_ptr<TScoreFile> file;
    try {
        CreateScoreFile(ExamScoreFile, path, ClassCounts[st.Grade]);
        file = std::make_unique<TScoreFile>(ExamScoreFile, path, TScoreFile::smReadWrite);
    } catch (const EScoreFileError& e) {
        report.FileFailed = path;
        report.Unfinished = e.what();
    }
    if (file) {
        try {
            std::vector<std::pair<int, int>> cleared;
            for (const TSheetScoreCell& cell : SheetScoreCells(StringGrid1, CellKinds())) WriteCell(*file, cell, report, cleared);
            // Closed inside the try, so a failure on closing also marks the save unfinished and
            // keeps the answer key from being changed.
            file->Close();
            report.Note = ClearedAdditionsNote(cleared);
        } catch (const EScoreFileError& e) {
            report.Unfinished = e.what();
        }
        file.reset();
    }

    // The answer key of the examination: default totals when it has none.
    // No dab.dbf holds no answer key to reset.
    if (report.Unfinished.empty() && FileExists(DataFolder + templates::dab::kTableName)) {
        try {
            // Must come before the reset, while the table still has its old content.
            save.Keep(DataFolder + templates::dab::kTableName);
            ResetAnswerKey(st);
        } catch (const std::exception& e) {
            report.Unfinished = AnsiString("정답자료(dab.dbf)를 고치지 못했습니다: ") + e.what();
        }
    }
    report.Finish(save);
    report.Show("저장이 모두 끝났습니다.");
}

void Tjpcopyform1::ResetAnswerKey(const TClassImportState& st) {
    using namespace templates;
    Table1->Close();
    Table1->SetDatabaseName(DataFolder);
    Table1->SetTableName(dab::kTableName);
    Table1->Open();
    // Only a key whose total reads as zero or less gets the defaults; one with a total of 100
    // keeps its answers.
    if (Table1->Locate(dab::kKey, {TDBValue(st.Grade), TDBValue(st.Exam), TDBValue(st.SubjectCode)}, loPartialKey) &&
        LeadingInt(Trim(Table1->FieldByName(dab::TSUM)->AsString())) < 0.1) {
        Table1->Edit();
        for (int k = 1; k <= 50; ++k) Table1->FieldByName(dab::AnswerField(k))->SetAsString("");
        Table1->FieldByName(dab::GEK)->SetAsString("0");
        Table1->FieldByName(dab::JU)->SetAsString("100");
        Table1->FieldByName(dab::TSUM)->SetAsString("100");
        Table1->Post();
    }
    Table1->Close();
}
