#include "tests/support/FormsFixture.h"

#include <unistd.h>

#include <fstream>

#include "app/SchoolRecord.h"
#include "app/TableTemplates.h"
#include "platform/classes/Registry.h"
#include "platform/controls/StdCtrls.h"
#include "platform/db/DBTables.h"
#include "platform/graphics/Jpeg.h"
#include "platform/rtl/DateTime.h"

namespace formstest {

namespace {
void Put16(std::string& b, std::size_t at, unsigned v) {
    if (b.size() < at + 2) b.resize(at + 2, '\0');
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}
void Put32(std::string& b, std::size_t at, unsigned v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}
}  // namespace

std::string ProgramFileWithVersion(Word major, Word minor, Word release, Word build) {
    std::string b(0x400, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    Put32(b, 0x3C, 0x40);
    b.replace(0x40, 4, std::string("PE\0\0", 4));
    const std::size_t coff = 0x44, optional = coff + 20, optionalSize = 96 + 16 * 8;
    Put16(b, coff, 0x14C);
    Put16(b, coff + 2, 1);  // one section
    Put16(b, coff + 16, optionalSize);
    Put16(b, optional, 0x10B);
    Put32(b, optional + 92, 16);
    const unsigned rva = 0x1000, raw = 0x200;
    Put32(b, optional + 96 + 2 * 8, rva);  // the resource directory
    Put32(b, optional + 96 + 2 * 8 + 4, 0x100);
    const std::size_t section = optional + optionalSize;
    b.replace(section, 8, std::string(".rsrc\0\0\0", 8));
    Put32(b, section + 8, 0x200);
    Put32(b, section + 12, rva);
    Put32(b, section + 16, 0x200);
    Put32(b, section + 20, raw);
    // Type 16 (version) -> name 1 -> language 0x412 -> the data.
    Put16(b, raw + 14, 1);
    Put32(b, raw + 16, 16);
    Put32(b, raw + 20, 0x80000000u | 0x18);
    Put16(b, raw + 0x18 + 14, 1);
    Put32(b, raw + 0x28, 1);
    Put32(b, raw + 0x2C, 0x80000000u | 0x30);
    Put16(b, raw + 0x30 + 14, 1);
    Put32(b, raw + 0x40, 0x412);
    Put32(b, raw + 0x44, 0x48);
    const std::size_t info = 0x58;
    Put32(b, raw + 0x48, rva + info);
    Put32(b, raw + 0x4C, 92);
    // VS_VERSIONINFO: length, value length, type, key, then the fixed part at offset 40.
    const std::size_t vi = raw + info;
    Put16(b, vi, 92);
    Put16(b, vi + 2, 52);
    const char key[] = "VS_VERSION_INFO";
    for (std::size_t i = 0; i < sizeof key; ++i) Put16(b, vi + 6 + 2 * i, Byte(key[i]));
    Put32(b, vi + 40, 0xFEEF04BDu);
    Put32(b, vi + 44, 0x10000);
    Put32(b, vi + 48, unsigned(major) << 16 | minor);
    Put32(b, vi + 52, unsigned(release) << 16 | build);
    return b;
}

void WriteSchoolRecord(const AnsiString& folder, const AnsiString& name, int classes1,
                       int classes2, int classes3, int readerType) {
    TTable table(nullptr);
    table.SetDatabaseName(folder);
    table.SetTableName(school::kTableName);
    table.Open();
    school::WriteText(&table, school::SNAME, name);
    school::WriteCode(&table, school::ONEEND, classes1);
    school::WriteCode(&table, school::TWOEND, classes2);
    school::WriteCode(&table, school::THREEEND, classes3);
    school::WriteCode(&table, school::RTYPE, readerType);
    table.Post();
    table.Close();
}

void WriteSolidJpeg(const std::string& nativePath, int width, int height, TColor color) {
    TBitmap bmp(width, height, pf24bit);
    bmp.Canvas()->Brush()->SetColor(color);
    bmp.Canvas()->FillRect({0, 0, width, height});
    TJPEGImage jpg;
    jpg.Assign(&bmp);
    jpg.SaveToFile(NativeToAnsiPath(nativePath));
}

void WriteGlyph(const std::string& nativePath, TColor color) {
    TBitmap bmp(48, 48, pf24bit);
    bmp.Canvas()->Brush()->SetColor(TColor(RGB(255, 0, 255)));
    bmp.Canvas()->FillRect({0, 0, 48, 48});
    bmp.Canvas()->Brush()->SetColor(color);
    bmp.Canvas()->FillRect({12, 12, 36, 36});
    bmp.SaveToFile(NativeToAnsiPath(nativePath));
}

void ClickControl(TControl* c) {
    // A button with a native window (push, check and radio buttons) is clicked by that
    // window, as a user's click is; it needs one to be clicked at all.
    if (auto* b = dynamic_cast<TButtonControl*>(c)) b->HandleNeeded();
    const LPARAM at = MakeLParam(c->Width() / 2, c->Height() / 2);
    c->Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
    c->Perform(WM_LBUTTONUP, 0, at);
}

int ColorDistance(TColor a, TColor b) {
    const COLORREF x = ColorToRGB(a), y = ColorToRGB(b);
    return std::max({std::abs(GetRValue(x) - GetRValue(y)), std::abs(GetGValue(x) - GetGValue(y)),
                     std::abs(GetBValue(x) - GetBValue(y))});
}

// ---- The fixture ------------------------------------------------------------------------------
void FormsTest::SetUp() {
    dir.MakeDir("locks");
    TNamedMutex::SetLockFolderForTesting(dir.File("locks"));
    TRegistry::SetStorePathForTesting(dir.File("registry.ini"));
    RunUnitStartUps();
    ResetDatabaseEngineCheck();
    SetProgramFile(dir.AnsiPath() + "zevuvirovuv");
    SetHaltHandler([this](int code) { haltCodes.push_back(code); });
    SetConnectionCheck([this] { return online; });
    templates::WriteAll(dir.AnsiPath() + "ini\\");

    InitForms();
    // After the application, which installs the real dialogs when it starts.
    dialogs = std::make_unique<zvtest::TScriptedDialogs>();
    processes = std::make_unique<zvtest::TRecordingProcesses>();

    // A test whose dialog never closes ends instead of hanging.
    watchdog_ = std::make_unique<TTimer>(nullptr);
    watchdog_->SetInterval(30000);
    watchdog_->SetOnTimer([](TObject*) {
        ADD_FAILURE() << "a modal loop did not end";
        if (Application) Application->Terminate();
    });
}

void FormsTest::TearDown() {
    watchdog_.reset();
    SetLogInScript(nullptr);
    DoneForms();
    processes.reset();
    dialogs.reset();
    SetHaltHandler(nullptr);
    SetConnectionCheck(nullptr);
    SetProgramFile("");
    SetClockForTesting(nullptr);
    ReleaseSingleInstance();
    TRegistry::SetStorePathForTesting("");
    TNamedMutex::SetLockFolderForTesting("");
    RunUnitShutDowns();
    ResetMainState();
}

TMainForm* FormsTest::StartUp(std::function<void(Tdatabaseconectform&)> script) {
    SetLogInScript([this, script](Tdatabaseconectform& d) {
        ++scriptRuns;
        script(d);
    });
    TMainForm* form = Application->CreateForm<TMainForm>();
    SetLogInScript(nullptr);
    return form;
}

std::function<void(Tdatabaseconectform&)> FormsTest::PickYearAndOk(int year) {
    return [year](Tdatabaseconectform& d) {
        d.VekComboBox1->SetItemIndex(d.VekComboBox1->Items()->IndexOf(IntToStr(year)));
        ClickControl(d.SpeedButton1);
    };
}

bool FormsTest::RunUntil(const std::function<bool()>& pred) {
    for (int i = 0; i < 2000; ++i) {
        if (pred()) return true;
        Application->ProcessMessages();
        ::usleep(5000);
    }
    return pred();
}

std::vector<AnsiString> FormsTest::MessageTexts() const {
    std::vector<AnsiString> texts;
    for (const auto& call : dialogs->Calls) texts.push_back(call.Text);
    return texts;
}

}  // namespace formstest
