/*
 * Imports one performance item's scores for a class sheet into the score file of the chosen exam,
 * grade and subject. The base form loads the sheet into the grid, and this form adds the item's
 * position and name. On saving, each score cell goes through WriteCell, which replaces that item
 * in the student's slot and recomputes total and mean from all filled items. Refused cells and
 * file errors gather in one report, shown after the file is closed.
 */
#include "scores/shcopy1.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/rtl/Cp949.h"
#include "scores/ScoreFiles.h"
#include "shared/FormSupport.h"
#include "shared/MainState.h"
#include "shared/ZvCommon.h"

Tshcopyform1* shcopyform1 = nullptr;

// Built on first use, so it is ready whenever another unit asks for it. The form holds the same
// object, and its choices therefore outlast the form.
TClassImportState& ShcopyState() {
    static TClassImportState state(GosaMonthPerformance);
    return state;
}

void StartUpShcopyUnit() { ShcopyState().Reset(); }

// Cuts the item's name out of a heading. In "영역명:쓰기 영역만점:20" the word is at byte 1, so bytes 1 to
// 7 become spaces, the text is cut before "영역만점", and trimming leaves "쓰기". If "영역" is missing, p
// is 0 and the first 6 bytes are blanked.
AnsiString PerformanceItemName(const AnsiString& field) {
    AnsiString text = field;
    const int p = AnsiPos("영역", text);
    // Bytes 1 to p + 6 become spaces, and the rest of a character the last of them starts.
    std::size_t end = std::min(text.size(), std::size_t(p + 6));
    while (end < text.size() && cp949::IsTrailByteAt(text, end)) ++end;
    for (std::size_t i = 0; i < end; ++i) text[i] = ' ';
    // The first "영역" is blanked by now, so this can find only a later one.
    const int full = AnsiPos("영역만점", text);
    if (full > 0) text.resize(std::size_t(full - 1));
    return Trim(text);
}

bool PerformanceCellValue(const AnsiString& text, double& value) {
    if (text.empty() || !((text[0] >= '0' && text[0] <= '9') || text[0] == '(')) return false;
    AnsiString number = text;
    if (number[0] == '(') number[0] = '0';
    value = std::atof(number.c_str());
    return true;
}

namespace {

AnsiString ItemField(int k) { return Format("ITEM%d", k); }

// Patches item k of one filled cell's slot, then the slot's total and mean of the items that
// are filled afterwards (both emptied when none is). Every text is made first: a value that
// does not fit leaves the whole slot as it was.
void WriteCell(TScoreFile& file, int k, const TSheetScoreCell& cell, TImportSaveReport& report) {
    if (cell.Class > file.ClassCount()) {
        report.Refuse(TRefusal::BeyondClasses, cell);
        return;
    }
    if (report.RefuseNoScore(cell)) return;
    const int cls = cell.Class, number = cell.Number;
    double value = 0;
    const bool isNumber = PerformanceCellValue(cell.Text, value);
    // Eight zero bytes stand for an empty field. They stay when the cell's text is not a number,
    // so writing them empties the item.
    AnsiString item(8, '\0');
    if (isNumber && !ImportNumberText(PerformanceScoreFile, ItemField(k), value, cell, report, item)) return;
    double sum = 0;
    int filled = 0;
    for (int i = 1; i <= kPerformanceItems; ++i) {
        // The new text stands in for item k, which is not in the file yet. With 8 and 9 stored and
        // 7 coming in, the sum is 24 and the mean 8. Empty items count in neither.
        const AnsiString raw = i == k ? item : file.ReadRaw(cls, number, ItemField(i));
        if (!IsScoreFieldFilled(PerformanceScoreFile, raw.data(), int(raw.size()))) continue;
        sum += std::atof(raw.c_str());
        ++filled;
    }
    AnsiString chong(8, '\0'), aver(8, '\0');
    // With no item filled this is skipped, which avoids dividing by zero and leaves both texts
    // empty.
    if (filled > 0 && (!ImportNumberText(PerformanceScoreFile, "CHONG", sum, cell, report, chong) ||
                       !ImportNumberText(PerformanceScoreFile, "AVER", sum / filled, cell, report, aver)))
        return;
    file.WriteRaw(cls, number, ItemField(k), item);
    file.WriteRaw(cls, number, "CHONG", chong);
    file.WriteRaw(cls, number, "AVER", aver);
    ++report.Written;
}

}  // namespace

Tshcopyform1::Tshcopyform1(TComponent* AOwner)
    : TClassSheetImportForm(AOwner, ShcopyState(),
                            TLayout{"shcopyform1", "NEIS  출력파일 읽어오기 => 수행평가성적 읽어오기",
                                    "수행평가 읽어오기 파일명 => ",
                                    "교무/학사-성적-수행평가조회-수행평가교과목별일람표조회-전체학급조회하여 "
                                    "보고서형태유지를 해제후 액셀파일로 저장한 파일을  읽어온다.",
                                    true}) {
    int left = ComboBox4->Left() + ComboBox4->Width() + 12;
    Label6 = MakeLabel(this, GroupBox1, "항목위치", left, 24, "Label6");
    ComboBox2 = MakeList(this, GroupBox1, "ComboBox2", left + 64, 20, 50);
    for (int i = 1; i <= kPerformanceItems; ++i) ComboBox2->Items()->Add(IntToStr(i));
    ComboBox2->SetDropDownCount(20);
    left += 64 + 50 + 12;
    Label7 = MakeLabel(this, GroupBox1, "항목이름", left, 24, "Label7");
    Edit1 = new TEdit(this);
    Edit1->SetName("Edit1");
    Edit1->SetParent(GroupBox1);
    Edit1->SetBounds(left + 64, 20, 110, 21);
    Edit1->SetText("");
    // The positions given above are provisional. This call sets the real ones, and each resize of
    // the panel repeats it.
    PlaceItemChoices();
    Panel1->OnResize = [this](TObject*) { PlaceItemChoices(); };
    OnCreate = [this](TObject* s) { FormCreate(s); };
    SpeedButton3->OnClick = [this](TObject* s) { SpeedButton3Click(s); };
    shcopyform1 = this;
}

// Puts the item controls beside the lists if they fit, otherwise on a second row. They need 64 +
// 50 + 12 + 64 + 110 = 300 pixels. With the box at 8 and the lists ending at 500, one row takes 8
// + 500 + 12 + 300 + 8 = 828, so the panel must be at least 836 wide.
void Tshcopyform1::PlaceItemChoices() {
    const int listsRight = ComboBox4->Left() + ComboBox4->Width();
    const int items = 64 + ComboBox2->Width() + 12 + 64 + Edit1->Width();
    const bool oneRow = GroupBox1->Left() + listsRight + 12 + items + 8 <= Panel1->ClientWidth() - 8;
    int left = oneRow ? listsRight + 12 : 8;
    const int top = oneRow ? 20 : 50;
    Label6->SetBounds(left, top + 4, Label6->Width(), Label6->Height());
    ComboBox2->SetBounds(left + 64, top, ComboBox2->Width(), ComboBox2->Height());
    left += 64 + ComboBox2->Width() + 12;
    Label7->SetBounds(left, top + 4, Label7->Width(), Label7->Height());
    Edit1->SetBounds(left + 64, top, Edit1->Width(), Edit1->Height());
    // The box holds its last control whole, with the margin its lists have.
    GroupBox1->SetBounds(GroupBox1->Left(), GroupBox1->Top(),
                         std::max(listsRight, Edit1->Left() + Edit1->Width()) + 8, oneRow ? 55 : 85);
    const int fileRow = oneRow ? 62 : 92;
    Label3->SetTop(fileRow);
    Label4->SetTop(fileRow);
    const int height = oneRow ? 82 : 112;
    // Setting the height can trigger another resize and so this method again. The check ends that,
    // since the second pass finds the height already right.
    if (Panel1->Height() != height) Panel1->SetHeight(height);
}

Tshcopyform1::~Tshcopyform1() {
    if (shcopyform1 == this) shcopyform1 = nullptr;
}

void Tshcopyform1::FormCreate(TObject* Sender) {
    TClassSheetImportForm::FormCreate(Sender);
    // Selects item 1. With nothing selected the index would be -1 and the save would address item
    // 0.
    ComboBox2->SetItemIndex(0);
}

// Only a proposal: the save takes whatever the box holds by then.
void Tshcopyform1::SubjectLine(const AnsiString& field) { Edit1->SetText(PerformanceItemName(field)); }

void Tshcopyform1::SpeedButton3Click(TObject*) {
    auto& st = State();
    st.Grade = LeadingInt(ComboBox3->Text());
    // The list index starts at 0, item numbers at 1.
    const int item = ComboBox2->ItemIndex() + 1;
    if (!ReadyToSave(Format("자료변환이 이상이 없고 저장할 대상이 %s %d학년 %s %2d번항목(%s)이 맞습니까?",
                            ComboBox1->Text(), st.Grade, ComboBox4->Text(), item, Edit1->Text())))
        return;

    TImportSaveReport report;
    const AnsiString path = PerformanceScoreFileName(ProcessingYear, st.Exam, st.Grade, st.SubjectCode);
    TScoreSave save;
    std::unique_ptr<TScoreFile> file;
    // If creating or opening fails, file stays null, the writing is skipped, and the report still
    // appears with the path and the reason.
    try {
        CreateScoreFile(PerformanceScoreFile, path, ClassCounts[st.Grade]);
        file = std::make_unique<TScoreFile>(PerformanceScoreFile, path, TScoreFile::smReadWrite);
    } catch (const EScoreFileError& e) {
        report.FileFailed = path;
        report.Unfinished = e.what();
    }
    if (file) {
        try {
            // A refused cell is noted in the report and the loop goes on. A file error ends it,
            // and the item's name is then not written.
            for (const TSheetScoreCell& cell : SheetScoreCells(StringGrid1, CellKinds())) WriteCell(*file, item, cell, report);
            file->WriteItemName(item, Trim(Edit1->Text()));
            file->Close();
        } catch (const EScoreFileError& e) {
            report.Unfinished = e.what();
        }
        // The file object is released before the report is finished, also after an error that
        // skipped Close.
        file.reset();
    }
    report.Finish(save);
    report.Show("저장이 모두 끝났습니다.");
}
