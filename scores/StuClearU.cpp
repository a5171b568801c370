/*
 * Blanks the personal fields of one grade's rows in the student table, with a full copy of the
 * table made first. The form's creation handler lists the grades that have classes, and the start
 * button takes the grade from that list. Its click runs in a fixed order: the user confirms,
 * BackUpRegister copies and compares the table, and only a non-empty backup path lets the update
 * run. The copy step goes through one replaceable function shared by the whole process. Closing
 * the form frees it, and its destructor then resets the global pointer.
 */
#include "scores/StuClearU.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileLock.h"
#include "platform/system/Windows.h"
#include "shared/FormSupport.h"
#include "shared/MainState.h"
#include "shared/StudentTable.h"

TStuClearF* StuClearF = nullptr;

namespace {

const char* const DialogCaption = "명렬표 초기화";
const char* const ReportCaption = "사용자 확인";

// The static is built on first use and starts empty; an empty function means CopyForBackup takes
// the platform's CopyFile.
TBackupCopy& BackupCopy() {
    static TBackupCopy copy;
    return copy;
}

bool CopyForBackup(const AnsiString& from, const AnsiString& to) {
    if (BackupCopy()) return BackupCopy()(from, to);
    // The last argument, true, makes CopyFile fail when the target exists, so an earlier backup is
    // not overwritten.
    return CopyFile(from, to, true);
}

struct TFileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using TFileHandle = std::unique_ptr<std::FILE, TFileCloser>;

// The two files hold the same bytes.
bool SameBytes(const AnsiString& a, const AnsiString& b) {
    // Comparing sizes first settles a truncated copy without reading either file; a negative size
    // counts as a mismatch.
    const Int64 size = FileSize(a);
    if (size < 0 || FileSize(b) != size) return false;
    TFileHandle fa(OpenStreamFile(a, "rb")), fb(OpenStreamFile(b, "rb"));
    if (!fa || !fb) return false;
    char bufA[65536], bufB[65536];
    for (;;) {
        const std::size_t na = std::fread(bufA, 1, sizeof bufA, fa.get());
        const std::size_t nb = std::fread(bufB, 1, sizeof bufB, fb.get());
        if (na != nb || std::memcmp(bufA, bufB, na) != 0) return false;
        // A short read is either the end or an error, which ferror tells apart. Files of 100000
        // bytes end on the second round, with 34464 bytes read; files of exactly 65536 need a
        // second round that reads 0.
        if (na < sizeof bufA) return std::ferror(fa.get()) == 0 && std::ferror(fb.get()) == 0;
    }
}

}  // namespace

void SetBackupCopyForTesting(TBackupCopy copy) { BackupCopy() = std::move(copy); }

TStuClearF::TStuClearF(TComponent* owner) : TForm(owner) {
    BuildForm();
    StuClearF = this;
}

TStuClearF::~TStuClearF() {
    // A newer dialog may have taken over the pointer, so only the form it still points to clears
    // it.
    if (StuClearF == this) StuClearF = nullptr;
}

void TStuClearF::BuildForm() {
    SetUniqueName(this, "StuClearF");
    SetCaption(DialogCaption);
    SetBorderStyle(bsDialog);
    SetBorderIcons({});
    SetPosition(poMainFormCenter);
    SetColor(clWhite);
    SetClientSize(430, 220);

    GroupBox1 = MakeGroup(this, this, "GroupBox1", "[ 조건 선택 ]", 16, 12, 398, 64);

    Label1 = new TLabel(this);
    Label1->SetName("Label1");
    Label1->SetParent(GroupBox1);
    Label1->SetBounds(20, 30, 50, 16);
    Label1->SetCaption("학년 : ");

    ComboBox_Hak = new TVekComboBox(this);
    ComboBox_Hak->SetName("ComboBox_Hak");
    ComboBox_Hak->SetParent(GroupBox1);
    ComboBox_Hak->SetStyle(csDropDownList);
    ComboBox_Hak->SetBounds(80, 26, 120, 21);

    Label2 = new TLabel(this);
    Label2->SetName("Label2");
    Label2->SetParent(this);
    Label2->SetBounds(20, 92, 400, 16);
    Label2->SetCaption("초기화 주의사항 :");
    Label3 = new TLabel(this);
    Label3->SetName("Label3");
    Label3->SetParent(this);
    Label3->SetBounds(20, 114, 400, 16);
    Label3->SetCaption("※                    초기화를 진행 하시면 자료는 복구가 되지 않습니다. ");

    Button_Clear = MakeSkinButton(this, "Button_Clear", u"초기화 시작", 90, 166, 110, 28);
    Button_Close = MakeSkinButton(this, "Button_Close", u"닫   기", 230, 166, 110, 28);
    Button_Clear->OnClick = [this](TObject* s) { Button_ClearClick(s); };
    Button_Close->OnClick = [this](TObject* s) { Button_CloseClick(s); };

    Query1 = new TQuery(this);
    Query1->SetName("Query1");

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
}

void TStuClearF::FormCreate(TObject*) {
    TStrings* items = ComboBox_Hak->Items();
    items->Clear();
    // The object slot carries the grade number cast to a pointer; it must not be dereferenced or
    // freed.
    for (int grade = 1; grade <= student::kGrades; ++grade)
        if (ClassCounts[grade] > 0)
            items->AddObject(IntToStr(grade) + " 학년", reinterpret_cast<TObject*>(std::intptr_t(grade)));
    ComboBox_Hak->SetItemIndex(0);
    ComboBox_Hak->SetDropDownCount(items->Count());
}

AnsiString TStuClearF::BackUpRegister() {
    const AnsiString source = DataFolder + student::kTableName;
    const AnsiString folder = DataFolder + "BackUp\\";
    if (!FileExists(source)) return "";
    // A link another user put in a shared year folder under the name would take the copy
    // of the whole register wherever it points.
    std::string resolved;
    // The trailing separator from the folder name is dropped so that the path names the BackUp
    // entry itself, not what lies behind a link; a lone "/" is kept.
    std::string native = ResolvePath(folder);
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    if (FollowLinks(native, resolved) != 0) return "";
    if (!DirectoryExists(folder)) CreateDir(folder);

    // Two resets in one second must not share a name: the second would replace the first.
    const AnsiString base = folder + "student_" + FormatDateTime("yyyy_mm_dd_hh_nn_ss", Now());
    AnsiString target = base + ".DBF";
    // Tries the plain name, then the suffixes _1 to _999, and gives up with "" when all are taken.
    // A directory of that name also counts as taken.
    for (int n = 1; FileExists(target) || DirectoryExists(target); ++n) {
        if (n > 999) return "";
        target = base + "_" + IntToStr(n) + ".DBF";
    }

    const bool copied = CopyForBackup(source, target);
    // The copy's own success report is not enough: the path is returned only when the bytes match
    // as well.
    if (copied && SameBytes(source, target)) return target;
    // The name was free before: whatever is there now is our own broken copy.
    if (FileExists(target)) DeleteFile(target);
    return "";
}

void TStuClearF::Button_ClearClick(TObject*) {
    if (Application->MessageBox("초기화를 진행 하시면 복구가 불가능 합니다.\n초기화를 진행하시겠습니까?",
                                DialogCaption, MB_YESNO) != IDYES)
        return;

    // Nothing is cleared unless a sound copy of the whole register exists.
    if (BackUpRegister().empty()) {
        Application->MessageBox("명렬표를 백업하지 못하여 초기화를 하지 않았습니다.", ReportCaption,
                                MB_OK | MB_ICONSTOP);
        return;
    }

    // The item text begins with the number, so "3 학년" gives 3.
    const int grade = LeadingInt(ComboBox_Hak->Text());
    bool failed = false;
    try {
        Query1->Close();
        Query1->SetDatabaseName(DataFolder);
        Query1->SQL()->Clear();
        // The rows stay in the table with hak unchanged; only the listed fields are emptied. The
        // grade is compared as text, so grade 3 becomes hak ='3'.
        Query1->SQL()->Add(
            "update 'student.DBF' set name = '', jaehak = '', jumin = '', sex = '', skill = '', "
            "orinum = '', neisnum = '', zip = '', juso = '', bohoja = '', bigo = '', gita = '' "
            "where hak ='" + IntToStr(grade) + "'");
        Query1->ExecSQL();
        Query1->Close();
    } catch (const std::exception&) {
        failed = true;
        // Closing after a failed statement may throw too; swallowing that keeps the failure
        // message and the closing of the form below reachable.
        try {
            Query1->Close();
        } catch (const std::exception&) {
        }
    }
    Application->MessageBox(failed ? "초기화 실패" : "초기화가 완료 되었습니다.", ReportCaption, MB_OK);
    // Success and failure both end the dialog; refusing the prompt or failing the backup returns
    // earlier and leaves it open.
    Close();
}

void TStuClearF::Button_CloseClick(TObject*) { Close(); }

// caFree makes the form delete itself after closing, so callers must not use or delete it
// afterwards.
void TStuClearF::FormClose(TObject*, TCloseAction& Action) { Action = caFree; }
