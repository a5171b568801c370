/*
 * Builds the isolated world a form test runs in, and the data files and clicks such tests need.
 * Set-up points locks, registry, program path and templates at the test's own folder, then starts
 * the application with recorded dialogs, processes and halts; tear-down puts these process-wide
 * hooks back. Between them a test opens the main window through a log-in script and waits on the
 * event loop, while a watchdog timer ends a loop that would never finish.
 */
#include "tests/support/FormsFixture.h"

#include <unistd.h>

#include <ctime>
#include <fstream>

#include "platform/classes/Registry.h"
#include "platform/controls/StdCtrls.h"
#include "platform/db/DBTables.h"
#include "platform/graphics/Jpeg.h"
#include "platform/rtl/DateTime.h"
#include "shared/SchoolRecord.h"
#include "shared/StudentTable.h"
#include "shared/TableTemplates.h"

namespace formstest {

std::string ProgramFileWithVersion(Word major, Word minor, Word release, Word build) {
    // The string the launcher's resources carry beside the numbers, made the same way.
    const std::string text = std::to_string(major) + "." + std::to_string(minor) + "." +
                             std::to_string(release) + "." + std::to_string(build);
    zvtest::TVersionStrings strings;
    // The text holds only digits and dots, so widening it byte by byte gives correct UTF-16.
    strings.Values = {{"CompanyName", u"maker"}, {"FileVersion", std::u16string(text.begin(), text.end())}};
    return zvtest::ProgramFileWithVersionInfo(
        zvtest::VersionInfoBlock(major, minor, release, build, &strings));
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

// The picture is drawn as a 24-bit bitmap first and then compressed, so a colour read back should
// be compared with ColorDistance and a tolerance.
void WriteSolidJpeg(const std::string& nativePath, int width, int height, TColor color) {
    TBitmap bmp(width, height, pf24bit);
    bmp.Canvas()->Brush()->SetColor(color);
    bmp.Canvas()->FillRect({0, 0, width, height});
    TJPEGImage jpg;
    jpg.Assign(&bmp);
    jpg.SaveToFile(NativeToAnsiPath(nativePath));
}

// The square covers 12 up to but not including 36 both ways: 24 by 24 pixels, with a border of 12
// on each side.
void WriteGlyph(const std::string& nativePath, TColor color) {
    TBitmap bmp(48, 48, pf24bit);
    bmp.Canvas()->Brush()->SetColor(TColor(RGB(255, 0, 255)));
    bmp.Canvas()->FillRect({0, 0, 48, 48});
    bmp.Canvas()->Brush()->SetColor(color);
    bmp.Canvas()->FillRect({12, 12, 36, 36});
    bmp.SaveToFile(NativeToAnsiPath(nativePath));
}

void PutStudentFields(const AnsiString& dataFolder, int grade, int cls, int number,
                      const std::vector<std::pair<const char*, AnsiString>>& fields) {
    TTable t(nullptr);
    t.SetDatabaseName(dataFolder);
    t.SetTableName(student::kTableName);
    t.Open();
    // A missing slot fails the test and leaves this function only, before anything is edited; the
    // calling test goes on unless it checks for the failure.
    ASSERT_TRUE(student::LocateSlot(&t, grade, cls, number));
    t.Edit();
    for (const auto& [name, value] : fields) t.FieldByName(name)->SetAsString(value);
    t.Post();
}

void ClickControl(TControl* c) {
    // A button with a native window (push, check and radio buttons) is clicked by that
    // window, as a user's click is; it needs one to be clicked at all.
    if (auto* b = dynamic_cast<TButtonControl*>(c)) b->HandleNeeded();
    // The point is in the control's own coordinates: a control of 75 by 25 is clicked at (37, 12).
    const LPARAM at = MakeLParam(c->Width() / 2, c->Height() / 2);
    // The button flag is set for the press and clear for the release, since by then the button is
    // no longer held.
    c->Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
    c->Perform(WM_LBUTTONUP, 0, at);
}

// The largest of the three channel differences, not their sum: (250, 10, 0) against (255, 0, 3)
// gives 10. System colours are resolved to RGB first.
int ColorDistance(TColor a, TColor b) {
    const COLORREF x = ColorToRGB(a), y = ColorToRGB(b);
    return std::max({std::abs(GetRValue(x) - GetRValue(y)), std::abs(GetGValue(x) - GetGValue(y)),
                     std::abs(GetBValue(x) - GetBValue(y))});
}

// ---- The fixture ------------------------------------------------------------------------------
void FormsTest::SetUp() {
    // The lock folder and registry store are set before the unit start-ups run, so anything these
    // lock or read is the test's own.
    dir.MakeDir("locks");
    TNamedMutex::SetLockFolderForTesting(dir.File("locks"));
    TRegistry::SetStorePathForTesting(dir.File("registry.ini"));
    RunUnitStartUps();
    ResetDatabaseEngineCheck();
    SetProgramFile(dir.AnsiPath() + "zevuvirovuv");
    // A halt is only noted here, so the test process lives on and the test can check the codes in
    // order.
    SetHaltHandler([this](int code) { haltCodes.push_back(code); });
    // The flag is read at every check, so a test can go online or offline midway.
    SetConnectionCheck([this] { return online; });
    templates::WriteAll(dir.AnsiPath() + "ini\\");

    InitForms();
    // After the application, which installs the real dialogs when it starts.
    dialogs = std::make_unique<zvtest::TScriptedDialogs>();
    processes = std::make_unique<zvtest::TRecordingProcesses>();

    // A test whose dialog never closes ends instead of hanging: one whose loop spins past 30 s
    // of CPU, or one that waits with the CPU idle for far longer than any machine takes. The
    // wall clock alone would end slow tests on a loaded machine.
    watchdog_ = std::make_unique<TTimer>(nullptr);
    watchdog_->SetInterval(5000);
    auto wallSeconds = [] {
        timespec t{};
        ::clock_gettime(CLOCK_MONOTONIC, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    };
    // Both clocks are read once here and copied into the handler, so the limits cover the whole
    // test from this point, not a single dialog. CPU time is that of the process, so 30 s of it
    // means real work, not waiting.
    const double cpuStart = zvtest::CpuSeconds(), wallStart = wallSeconds();
    watchdog_->SetOnTimer([this, cpuStart, wallStart, wallSeconds](TObject*) {
        const bool spins = zvtest::CpuSeconds() - cpuStart > 30;
        const bool hangs = wallSeconds() - wallStart > zvtest::kHangSeconds;
        if (!spins && !hangs) return;
        // Switched off first, so that the failure is reported once and not every five seconds.
        watchdog_->SetEnabled(false);
        ADD_FAILURE() << "a modal loop did not end";
        if (Application) Application->Terminate();
    });
}

// The watchdog goes first, because its handler uses the application that the forms' shutdown ends.
// The scripted dialogs and processes outlast the forms, so whatever closing them brings up is
// still caught. The clock is reset too, in case the test set one.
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

// The log-in runs while the main form is being created, so the script has to be in place before
// that and is taken away after it. A later log-in in the same test is therefore not scripted by
// this one. scriptRuns shows whether the dialog came up at all.
TMainForm* FormsTest::StartUp(std::function<void(Tdatabaseconectform&)> script) {
    SetLogInScript([this, script](Tdatabaseconectform& d) {
        ++scriptRuns;
        script(d);
    });
    TMainForm* form = Application->CreateForm<TMainForm>();
    SetLogInScript(nullptr);
    return form;
}

// The year must be one the combo box lists, as it is looked up by its text.
std::function<void(Tdatabaseconectform&)> FormsTest::PickYearAndOk(int year) {
    return [year](Tdatabaseconectform& d) {
        d.VekComboBox1->SetItemIndex(d.VekComboBox1->Items()->IndexOf(IntToStr(year)));
        ClickControl(d.SpeedButton1);
    };
}

// 2000 rounds of 5 ms make the ten seconds, plus the time the events themselves take. The
// condition is tested before each round, so one that already holds returns without running any
// events.
bool FormsTest::RunUntil(const std::function<bool()>& pred) {
    for (int i = 0; i < 2000; ++i) {
        if (pred()) return true;
        Application->ProcessMessages();
        ::usleep(5000);
    }
    // One last look, since the final round's events may have made it true.
    return pred();
}

// In the order the boxes were shown, repeated texts included.
std::vector<AnsiString> FormsTest::MessageTexts() const {
    std::vector<AnsiString> texts;
    for (const auto& call : dialogs->Calls) texts.push_back(call.Text);
    return texts;
}

}  // namespace formstest
