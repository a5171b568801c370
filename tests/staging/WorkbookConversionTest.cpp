// Workbooks of the newer format (a zip) in the imports: converted by an installed LibreOffice
// and read with the cells of their .xls twins; refused in Korean, with nothing read, where
// nothing converts them; every other file left to the engine as before.
#include <gtest/gtest.h>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "grid/DarAvod.h"
#include "platform/controls/ComCtrls.h"
#include "platform/rtl/DateTime.h"
#include "platform/storage/StructuredStorage.h"
#include "platform/system/FileUrl.h"
#include "platform/system/Windows.h"
#include "scores/ImportStaging.h"
#include "scores/WorkbookConversion.h"
#include "scores/malcopy1.h"
#include "spreadsheet/TextList.h"
#include "spreadsheet/UBiffNumFormat.h"
#include "spreadsheet/UBiffRecords.h"
#include "tests/support/ControlsFixture.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::vector<AnsiString>>;

const std::string Data = std::string(ZV_TEST_DATA) + "/";
const std::string NatImport = std::string(ZV_SOURCE_DIR) + "/tests/scoreforms/fixtures-natimport/";

bool ConverterInstalled() { return zvtest::RunCommand("command -v soffice").Status == 0; }

AnsiString Refusal(const char* name) {
    return Format("\"%s\" 파일은 새 형식(.xlsx)의 통합 문서라서 읽을 수 없습니다.\r\n"
                  "스프레드시트 프로그램에서 'Excel 97-2003 통합 문서(*.xls)' 형식으로 다시 저장한 뒤 불러오세요.",
                  AnsiString(name));
}

// A process service that runs nothing and answers the waited-for run as told; the waiting
// turn is given a few times, 40 ms apart, as a converter's start would.
class TScriptedRuns : public IProcessService {
public:
    TScriptedRuns() : previous_(SetProcessService(this)) {}
    ~TScriptedRuns() override { SetProcessService(previous_); }
    unsigned WinExec(const AnsiString&, int) override { return 33; }
    int ShellExecute(const AnsiString&, const AnsiString&, const AnsiString&, const AnsiString&, int) override {
        return 42;
    }
    int RunAndWait(const AnsiString& program, const std::vector<AnsiString>& args, unsigned timeoutMs,
                   const std::function<void()>& whileWaiting, const std::vector<AnsiString>& environment) override {
        Program = program;
        Args = args;
        Environment = environment;
        TimeoutMs = timeoutMs;
        ++Runs;
        if (During) During();
        for (int i = 0; i < 4 && whileWaiting; ++i) {
            ::usleep(40000);
            whileWaiting();
        }
        return Result;
    }
    int Result = RunNotStarted;
    int Runs = 0;
    std::function<void()> During;  // what the test looks at while the "converter" runs
    AnsiString Program;
    std::vector<AnsiString> Args;
    std::vector<AnsiString> Environment;
    unsigned TimeoutMs = 0;

private:
    IProcessService* previous_;
};

class WorkbookConversion : public ControlsTest {
protected:
    // Temporary files of this test in a folder of its own, to see that none is left; its
    // name holds a space and Korean, as a teacher's account's may.
    void SetUp() override {
        ControlsTest::SetUp();
        // A run folder an earlier test made stays in the old temporary folder until shut down.
        WorkbookConversionShutDown();
        const char* old = std::getenv("TMPDIR");
        oldTmp_ = old ? old : "";
        hadTmp_ = old != nullptr;
        tmp_.MakeDir(TempName());
        ::setenv("TMPDIR", TempFolder().c_str(), 1);
        tmp_.MakeDir("neistext");
    }
    void TearDown() override {
        WorkbookConversionShutDown();
        if (hadTmp_) ::setenv("TMPDIR", oldTmp_.c_str(), 1);
        else ::unsetenv("TMPDIR");
        ControlsTest::TearDown();
    }
    static std::string TempName() { return cp949::ToUtf8("임시 폴더"); }  // native names are UTF-8
    std::string TempFolder() const { return tmp_.File(TempName()); }
    // What conversions left in the temporary folder: everything there, except the run's
    // private folder, whose lock and converter profile stay for the run (and whatever else
    // it holds is listed).
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(TempFolder())) {
            const std::string name = e.path().filename().string();
            if (name.rfind("zv-convert-", 0) != 0) {
                out.push_back(name);
                continue;
            }
            for (const auto& inner : fs::directory_iterator(e.path())) {
                const std::string innerName = inner.path().filename().string();
                if (innerName != "owner.lock" && innerName != "profile") out.push_back(name + "/" + innerName);
            }
        }
        return out;
    }
    // A copy of a fixture under another name (CP949) in the folder, as the program names it.
    AnsiString Copy(const std::string& fixture, const AnsiString& name) {
        return Plant(zvtest::ReadFileBytes(fixture), name);
    }
    AnsiString Plant(const std::string& bytes, const AnsiString& name) {
        const std::string rel = "neistext/" + cp949::ToUtf8(name);
        tmp_.Write(rel, bytes);
        return NativeToAnsiPath(tmp_.File(rel));
    }
    Rows Read(const AnsiString& file, const WideString& dates = {}, int* lines = nullptr) {
        TImportStaging s;
        s.Grid = &grid;
        s.DateCellFormat = dates;
        Rows out;
        ImportSheetRows(s, file, [&](const TImportFields& f) {
            out.emplace_back(f.Slots + 1, f.Slots + 1 + f.Count);
            if (lines) ++*lines;
        });
        return out;
    }
    // The refusal an import gives for the file: its type's name and its message.
    template <class E>
    AnsiString RefusalOf(const AnsiString& file) {
        try {
            Read(file);
        } catch (const E& e) {
            return e.Message();
        } catch (const std::exception& e) {
            return "other: " + AnsiString(e.what());
        }
        return "read";
    }
    ZIzeDavudaVeda grid{nullptr};
    zvtest::TTempProgramFolder tmp_;

private:
    std::string oldTmp_;
    bool hadTmp_ = false;
};

// The staging lines of an .xlsx saved by LibreOffice from an xlwt sheet are those of the
// sheet itself; so are those of the same .xlsx renamed .xls (a Korean name here), and the
// converter's folder is gone afterwards.
TEST_F(WorkbookConversion, AnXlsxGivesTheLinesOfItsXlsTwin) {
    if (!ConverterInstalled()) GTEST_SKIP() << "soffice is not installed: nothing converts an .xlsx here";
    const struct {
        std::string Xls, Xlsx;
        const char* Name;  // the .xlsx's name in the folder
        WideString Dates;
        const char* Sample;  // a field the sheet surely gives
    } cases[] = {
        {NatImport + "written_xlwt.xls", Data + "written_lo.xlsx", "w_gen.xlsx", {},
         "교과목 : 수학    고사 : 1학기 중간고사"},
        {Data + "register_xlwt.xls", Data + "register_lo.xlsx", "2학년 학적.xls", RegisterDateFormat, "2012.03.05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const Rows expected = Read(NativeToAnsiPath(c.Xls), c.Dates);
        bool sampled = false;
        for (const auto& line : expected)
            for (const auto& field : line) sampled = sampled || field == c.Sample;
        ASSERT_TRUE(sampled) << "the .xls gives " << expected.size() << " lines without " << c.Sample;
        EXPECT_EQ(Read(Copy(c.Xlsx, c.Name), c.Dates), expected);
        EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    }
}

// The semester-grade import reads its workbook in its own way, and an .xlsx alike.
TEST_F(WorkbookConversion, TheSemesterImportReadsAnXlsxAsItsXlsTwin) {
    if (!ConverterInstalled()) GTEST_SKIP() << "soffice is not installed: nothing converts an .xlsx here";
    const std::vector<AnsiString> expected = SheetTextLines(NativeToAnsiPath(NatImport + "semester3_xlwt.xls"));
    ASSERT_EQ(expected.size(), 15u);
    EXPECT_EQ(SheetTextLines(Copy(Data + "semester3_lo.xlsx", "semester3.xlsx")), expected);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

// Where nothing converts a file the engine leaves to the converter (formulas saved without
// their results), the import says in Korean why and what to do, and reads nothing: no
// converter (a newer-format workbook to save as .xls), one that ran past its bound (it took
// too long), one that ended with an error or without a copy (damaged).
TEST_F(WorkbookConversion, WithoutAConverterTheFileIsRefusedInKoreanAndNothingIsRead) {
    const AnsiString xlsx = Copy(Data + "noresult_op.xlsx", "w_gen.xlsx");
    const AnsiString renamed = Copy(Data + "noresult_op.xlsx", "w_gen.xls");
    TForm* form = Form(400, 300, true);
    auto* anim = new TAnimate(form);
    anim->SetParent(form);
    anim->SetCommonAVI(aviCopyFile);
    const struct {
        int Result;
        AnsiString (*Message)(const AnsiString& file);
        const char* Reason;  // what the message must say
    } cases[] = {
        {RunNotStarted, [](const AnsiString& f) { return Refusal(ExtractFileName(f).c_str()); }, "새 형식(.xlsx)"},
        {RunTimedOut, [](const AnsiString& f) { return TooLongRefusal(f, WorkbookConversionTimeoutMs); }, "120초가 넘게 걸려"},
        {1, DamagedRefusal, "손상되었거나"},
        {0, DamagedRefusal, "손상되었거나"},  // it ended well but left no copy
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Result);
        TScriptedRuns runs;
        runs.Result = c.Result;
        for (const AnsiString& file : {xlsx, renamed}) {
            SCOPED_TRACE(file);
            anim->SetActive(false);
            TImportStaging s;
            s.Grid = &grid;
            s.Animate = anim;
            int lines = 0;
            try {
                ImportSheetRows(s, file, [&](const TImportFields&) { ++lines; });
                ADD_FAILURE() << "read";
            } catch (const EWorkbookNotConverted& e) {
                EXPECT_EQ(e.Message(), c.Message(file));
                EXPECT_NE(e.Message().find(c.Reason), AnsiString::npos) << e.Message();
                EXPECT_NE(e.Message().find(ExtractFileName(file)), AnsiString::npos) << e.Message();
            }
            EXPECT_EQ(lines, 0);
            EXPECT_EQ(grid.GetCellEx(0, 0), "");
            // The animation moved while the converter was waited for.
            EXPECT_GE(anim->CurrentFrame(), 2);
            EXPECT_THROW(SheetTextLines(file), EWorkbookNotConverted);
            EXPECT_EQ(Leftovers(), std::vector<std::string>{});
        }
        // What the converter was asked: headless, into an .xlsx, with the run's profile in the
        // temporary folder (its address rightly percent-encoded), for a bounded time.
        EXPECT_EQ(runs.Program, "soffice");
        ASSERT_EQ(runs.Args.size(), 8u);
        EXPECT_EQ(runs.Args[0].rfind("-env:UserInstallation=" + NativeFileUrl(TempFolder()) + "/zv-convert-", 0), 0u)
            << runs.Args[0];
        EXPECT_EQ(runs.Args[1], "--headless");
        EXPECT_EQ(runs.Args[3], "--convert-to");
        EXPECT_EQ(runs.Args[4], "xlsx:Calc MS Excel 2007 XML");
        EXPECT_EQ(runs.Args[5], "--outdir");
        EXPECT_GT(runs.TimeoutMs, 0u);
        EXPECT_LE(runs.TimeoutMs, 120000u);
    }
    // The real service, with no converter along PATH.
    const char* path = std::getenv("PATH");
    const std::string oldPath = path ? path : "";
    ::setenv("PATH", tmp_.File("neistext").c_str(), 1);
    try {
        Read(xlsx);
        ADD_FAILURE() << "read";
    } catch (const EWorkbookNotConverted& e) {
        EXPECT_EQ(e.Message(), Refusal("w_gen.xlsx"));
    }
    ::setenv("PATH", oldPath.c_str(), 1);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

// A compound document goes to the engine unconverted; a file that is no workbook is refused
// in Korean (before: the engine's English), one that is gone keeps the engine's own error;
// the converter is not asked about any.
TEST_F(WorkbookConversion, OtherFilesAreLeftToTheEngine) {
    TScriptedRuns runs;
    EXPECT_FALSE(Read(NativeToAnsiPath(Data + "summed.xls")).empty());
    tmp_.Write("neistext/short.xls", "PK");
    tmp_.Write("neistext/empty.xls", "");
    tmp_.Write("neistext/words.xls", "no fields here\n");
    for (const char* name : {"short.xls", "empty.xls", "words.xls", "missing.xls"}) {
        SCOPED_TRACE(name);
        const AnsiString file = NativeToAnsiPath(tmp_.File(std::string("neistext/") + name));
        AnsiString engineSays;
        try {
            ZIzeDavudaVeda g(nullptr);
            ReadWorkbookIntoGrid(&g, file);
        } catch (const std::exception& e) {
            engineSays = e.what();
        }
        ASSERT_FALSE(engineSays.empty());
        try {
            Read(file);
            ADD_FAILURE() << "read";
        } catch (const EWorkbookUnreadable& e) {
            EXPECT_NE(std::string(name), "missing.xls");
            EXPECT_EQ(e.Message(), NotAWorkbookRefusal(file));
        } catch (const EWorkbookRefused& e) {
            ADD_FAILURE() << e.Message();
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(name), "missing.xls");
            EXPECT_EQ(AnsiString(e.what()), engineSays);
        }
    }
    EXPECT_EQ(runs.Runs, 0);
    const struct {
        const char* Bytes;
        std::size_t Size;
        TWorkbookBytes Kind;
    } kinds[] = {{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8, TWorkbookBytes::Compound},
                 {"\xD0\xCF\x11\xE0\xA1\xB1\x1A", 7, TWorkbookBytes::Other},
                 {"PK\x03\x04", 4, TWorkbookBytes::Zip},
                 {"PK\x05\x06", 4, TWorkbookBytes::Other},
                 {"", 0, TWorkbookBytes::Other}};
    for (const auto& k : kinds) {
        tmp_.Write("neistext/k", std::string(k.Bytes, k.Size));
        EXPECT_EQ(WorkbookBytesOf(NativeToAnsiPath(tmp_.File("neistext/k"))), k.Kind) << k.Size;
    }
}

// Whether a process is gone (or a zombie waiting for whoever adopted it).
bool Ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

unsigned ModeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

// The environment entry NAME=value's value, or "(unset)".
AnsiString EnvironmentValue(const std::vector<AnsiString>& env, const AnsiString& name) {
    for (const AnsiString& e : env)
        if (e.rfind(name + "=", 0) == 0) return e.substr(name.size() + 1);
    return "(unset)";
}

// One run keeps one private folder (0700) with one converter profile, made at the first
// conversion and told to recalculate formulas on load; each conversion works in a folder of
// its own (0700, the converter's temporary folder too), gone when it ends; the run's folder
// goes at shut-down.
TEST_F(WorkbookConversion, TheRunKeepsOneProfileAndEachConversionItsOwnFolder) {
    const AnsiString xlsx = Copy(Data + "noresult_op.xlsx", "w_gen.xlsx");
    TScriptedRuns runs;
    std::vector<AnsiString> profiles;
    std::vector<std::string> jobs;
    runs.During = [&] {
        profiles.push_back(runs.Args[0]);
        const std::string job = cp949::ToUtf8(EnvironmentValue(runs.Environment, "TMPDIR"));
        jobs.push_back(job);
        const std::string run = WorkbookConversionFolder();
        EXPECT_EQ(fs::path(job).parent_path().string(), run);
        EXPECT_EQ(ModeOf(job), 0700u);
        EXPECT_EQ(ModeOf(run), 0700u);
        EXPECT_EQ(runs.Args.back(), cp949::FromUtf8(job + "/book.xlsx"));
        EXPECT_TRUE(fs::is_regular_file(job + "/book.xlsx"));
        const std::string settings = zvtest::ReadFileBytes(run + "/profile/user/registrymodifications.xcu");
        for (const char* mode : {"OOXMLRecalcMode", "ODFRecalcMode"})
            EXPECT_NE(settings.find(std::string("<prop oor:name=\"") + mode + "\" oor:op=\"fuse\"><value>0</value>"),
                      std::string::npos)
                << settings;
    };
    for (int i = 0; i < 2; ++i) EXPECT_THROW(Read(xlsx), EWorkbookNotConverted);
    ASSERT_EQ(profiles.size(), 2u);
    EXPECT_EQ(profiles[0], profiles[1]) << "a second conversion starts a new profile";
    EXPECT_EQ(profiles[0], "-env:UserInstallation=" + NativeFileUrl(WorkbookConversionFolder() + "/profile"));
    EXPECT_NE(jobs[0], jobs[1]);
    for (const std::string& job : jobs) EXPECT_FALSE(fs::exists(job)) << job;
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    const std::string run = WorkbookConversionFolder();
    EXPECT_TRUE(fs::is_directory(run + "/profile"));
    WorkbookConversionShutDown();
    EXPECT_FALSE(fs::exists(run));
}

// The next start removes what a killed run left (its private folder, lock free); a live run's
// folder, one being made (no lock yet, fresh) and what is not this program's stay.
TEST_F(WorkbookConversion, TheNextStartRemovesTheFoldersOfKilledRuns) {
    WorkbookConversionShutDown();  // the children must make their own
    // A child that makes its run's folder, says where, and waits to be killed.
    auto startRun = [](pid_t& pid) {
        int fds[2];
        if (::pipe(fds) != 0) return std::string();
        pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            const std::string folder = WorkbookConversionFolder() + "\n";
            (void)!::write(fds[1], folder.data(), folder.size());
            for (;;) ::pause();
        }
        ::close(fds[1]);
        std::string folder;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') folder += c;
        ::close(fds[0]);
        return folder;
    };
    pid_t killed = 0, live = 0;
    const std::string killedFolder = startRun(killed), liveFolder = startRun(live);
    ASSERT_FALSE(killedFolder.empty());
    ASSERT_FALSE(liveFolder.empty());
    ASSERT_NE(killedFolder, liveFolder);
    ::kill(killed, SIGKILL);
    ::waitpid(killed, nullptr, 0);
    // Planted: one being made now, one that never got its lock long ago, another program's.
    const std::string fresh = TempFolder() + "/zv-convert-fresh1", old = TempFolder() + "/zv-convert-old123",
                      other = TempFolder() + "/zv-workbook-abcdef";
    for (const std::string& f : {fresh, old, other}) fs::create_directories(f + "/profile");
    const fs::file_time_type longAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(old, longAgo);

    WorkbookConversionStartUp();
    EXPECT_FALSE(fs::exists(killedFolder)) << "a killed run's folder stays";
    EXPECT_FALSE(fs::exists(old)) << "an unlocked folder of long ago stays";
    EXPECT_TRUE(fs::is_directory(liveFolder + "/profile")) << "a live run's folder was removed";
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(fs::exists(other));
    ::kill(live, SIGKILL);
    ::waitpid(live, nullptr, 0);
    WorkbookConversionStartUp();
    EXPECT_FALSE(fs::exists(liveFolder));
}

// A fake converter on PATH: records its pid and that of a child it starts (as the real one
// starts its worker), makes a folder in its temporary folder as the real one does, then sleeps.
void PlantSlowConverter(const zvtest::TTempProgramFolder& tmp) {
    tmp.Write("bin/soffice", "#!/bin/sh\nd=$(dirname \"$0\")\nmkdir \"$TMPDIR/lu12345abc.tmp\"\n"
                             "sleep 60 &\necho $! > \"$d/worker.tmp\"\nmv \"$d/worker.tmp\" \"$d/worker\"\n"
                             "echo $$ > \"$d/pid.tmp\"\nmv \"$d/pid.tmp\" \"$d/pid\"\nexec sleep 60\n");
    ::chmod(tmp.File("bin/soffice").c_str(), 0755);
}

// A copy of the program that reads the workbook (through the converter) and ends.
pid_t StartReading(const AnsiString& workbook) {
    const pid_t program = ::fork();
    if (program == 0) {
        try {
            TReadableWorkbook book(workbook, [] {});
        } catch (...) {
        }
        ::_exit(0);
    }
    return program;
}

class TPathScope {
public:
    explicit TPathScope(const std::string& first) {
        const char* path = std::getenv("PATH");
        old_ = path ? path : "";
        ::setenv("PATH", (first + ":" + old_).c_str(), 1);
    }
    ~TPathScope() { ::setenv("PATH", old_.c_str(), 1); }

private:
    std::string old_;
};

// A conversion past its bound is ended, with all the converter started, and says it took too
// long; the staging grid keeps what it held, and nothing of the converter's stays behind.
TEST_F(WorkbookConversion, AConversionPastItsBoundSaysItTookTooLong) {
    PlantSlowConverter(tmp_);
    TPathScope path(tmp_.File("bin"));
    const unsigned previous = SetWorkbookConversionTimeout(1500);
    const AnsiString xlsx = Copy(Data + "noresult_op.xlsx", "느린.xlsx");
    grid.SetRowCountEx(2);
    grid.SetColCountEx(2);
    grid.SetCellEx(1, 1, "그대로");
    EXPECT_EQ(RefusalOf<EWorkbookConversionTooLong>(xlsx), TooLongRefusal(xlsx, 1500));
    EXPECT_NE(TooLongRefusal(xlsx, 1500).find("2초가 넘게 걸려"), AnsiString::npos);
    SetWorkbookConversionTimeout(previous);
    EXPECT_EQ(grid.GetCellEx(1, 1), "그대로");
    ASSERT_TRUE(tmp_.Exists("bin/pid") && tmp_.Exists("bin/worker"));
    for (const char* name : {"bin/pid", "bin/worker"})
        EXPECT_TRUE(zvtest::WaitFor([&] { return Ended(pid_t(std::stol(tmp_.Read(name)))); })) << name;
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

// The program killed (-9) while it waits for the converter: the converter and what it started
// end with it, and the next start finds the temporary folder clean.
TEST_F(WorkbookConversion, AConverterDiesWithTheProgramAndTheNextStartCleansUp) {
    PlantSlowConverter(tmp_);
    TPathScope path(tmp_.File("bin"));
    WorkbookConversionShutDown();
    const AnsiString xlsx = Copy(Data + "noresult_op.xlsx", "w_gen.xlsx");
    const pid_t program = StartReading(xlsx);
    ASSERT_TRUE(zvtest::WaitFor([&] { return tmp_.Exists("bin/pid") && tmp_.Exists("bin/worker"); }));
    const pid_t converter = pid_t(std::stol(tmp_.Read("bin/pid"))), worker = pid_t(std::stol(tmp_.Read("bin/worker")));
    EXPECT_FALSE(Ended(converter));
    ::kill(program, SIGKILL);
    ::waitpid(program, nullptr, 0);
    EXPECT_TRUE(zvtest::WaitFor([&] { return Ended(converter); })) << "the converter outlived the program";
    EXPECT_TRUE(zvtest::WaitFor([&] { return Ended(worker); })) << "the converter's worker outlived the program";
    EXPECT_FALSE(Leftovers().empty()) << "the killed program left nothing to clean";
    WorkbookConversionStartUp();
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    for (const auto& e : fs::directory_iterator(TempFolder())) ADD_FAILURE() << e.path();
}

// The program ended by its name (pkill -9, killall) takes only the program: what watches the
// converter goes by another name; and killed too, it takes the converter with it.
TEST_F(WorkbookConversion, AConverterDiesWhenTheProgramIsKilledByItsName) {
    PlantSlowConverter(tmp_);
    TPathScope path(tmp_.File("bin"));
    WorkbookConversionShutDown();
    const AnsiString xlsx = Copy(Data + "noresult_op.xlsx", "w_gen.xlsx");
    const pid_t program = StartReading(xlsx);
    ASSERT_TRUE(zvtest::WaitFor([&] { return tmp_.Exists("bin/pid"); }));
    const pid_t converter = pid_t(std::stol(tmp_.Read("bin/pid")));
    auto field = [](pid_t pid, int n) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        std::istringstream rest(line.substr(line.rfind(')') + 2));
        std::string f;
        for (int i = 3; i <= n && rest >> f; ++i) {}
        return f;
    };
    const pid_t watcher = pid_t(std::stol(field(converter, 4)));
    auto comm = [](pid_t pid) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        std::getline(in, name);
        return name;
    };
    EXPECT_NE(comm(watcher), comm(program)) << "killing the program by its name kills its watcher too";
    ::kill(watcher, SIGKILL);
    ::kill(program, SIGKILL);
    ::waitpid(program, nullptr, 0);
    EXPECT_TRUE(zvtest::WaitFor([&] { return Ended(converter); })) << "the converter outlived its watcher";
    WorkbookConversionStartUp();
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

// A real conversion of a workbook left to the converter (a formula saved without a result): a
// formula saved with a result of 0 beside it (as libraries that compute nothing write one)
// gives its value too, and the converter leaves nothing in the temporary folder.
TEST_F(WorkbookConversion, TheConverterRecalculatesAndLeavesNothingBehind) {
    if (!ConverterInstalled()) GTEST_SKIP() << "soffice is not installed: nothing converts an .xlsx here";
    const Rows rows = Read(Copy(Data + "formula_zero.xlsx", "합계.xlsx"));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], (std::vector<AnsiString>{"total", "85", "7.5", "92.5", "170", ""}));
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    for (const auto& e : fs::recursive_directory_iterator(TempFolder()))
        EXPECT_NE(e.path().filename().string().rfind("lu", 0), 0u) << e.path();
}

// A workbook that opens only with a password is refused in Korean, saying so and how to save
// it without one: an .xls (the engine finds its FILEPASS record) and an .xlsx (a compound
// document holding the encrypted package).
TEST_F(WorkbookConversion, AWorkbookWithAPasswordIsRefusedInKorean) {
    TScriptedRuns runs;
    // The .xls: a FILEPASS record (XOR obfuscation) right after the globals' BOF.
    std::vector<Byte> stream;
    {
        const auto doc = StgOpenStorage(NativeToAnsiPath(Data + "summed.xls"));
        const auto in = doc->OpenStream(u"Workbook");
        stream.resize(std::size_t(in->Size()));
        in->Read(stream.data(), Int64(stream.size()));
    }
    ASSERT_GT(stream.size(), 20u);
    const std::size_t afterBof = 4 + (stream[2] | stream[3] << 8);
    const Byte filepass[] = {0x2F, 0x00, 0x06, 0x00, 0x00, 0x00, 0x34, 0x12, 0x78, 0x56};
    stream.insert(stream.begin() + std::ptrdiff_t(afterBof), std::begin(filepass), std::end(filepass));
    tmp_.MakeDir("neistext");
    const std::string xls = tmp_.File("neistext/암호.xls"), xlsx = tmp_.File("neistext/암호.xlsx");
    {
        auto doc = StgCreateDocfile(NativeToAnsiPath(xls));
        doc->CreateStream(u"Workbook")->Write(stream.data(), Int64(stream.size()));
        doc->Commit();
    }
    // The .xlsx: what spreadsheet programs save, an agile encryption header and the package.
    {
        auto doc = StgCreateDocfile(NativeToAnsiPath(xlsx));
        const std::string info = std::string("\x04\x00\x04\x00\x40\x00\x00\x00", 8) +
                                 "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<encryption/>";
        doc->CreateStream(u"EncryptionInfo")->Write(info.data(), Int64(info.size()));
        const std::string package = std::string("\x00\x10\x00\x00\x00\x00\x00\x00", 8) + std::string(4096, '\x5A');
        doc->CreateStream(u"EncryptedPackage")->Write(package.data(), Int64(package.size()));
        doc->Commit();
    }
    for (const std::string& file : {xls, xlsx}) {
        const AnsiString name = NativeToAnsiPath(file);
        SCOPED_TRACE(name);
        EXPECT_EQ(RefusalOf<EWorkbookHasPassword>(name), PasswordRefusal(name));
        EXPECT_NE(PasswordRefusal(name).find("암호가 걸려"), AnsiString::npos);
    }
    EXPECT_EQ(runs.Runs, 0) << "the converter was asked";
}

// Web systems export "Excel" lists as a web page table or an XML spreadsheet under an .xls
// name: the converter reads them; without one they are refused in Korean, saying what they are.
TEST_F(WorkbookConversion, AWebTableOrXmlSpreadsheetNamedXlsIsReadOrRefusedSayingWhatItIs) {
    const std::string html =
        "\xEF\xBB\xBF<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></head>"
        "<body><table border=1><tr><td>" + cp949::ToUtf8("번호") + "</td><td>" + cp949::ToUtf8("성명") +
        "</td><td>" + cp949::ToUtf8("점수") + "</td></tr><tr><td>1</td><td>" + cp949::ToUtf8("김가람") +
        "</td><td>95</td></tr></table></body></html>\n";
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
        "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
        "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet ss:Name=\"Sheet1\"><Table>"
        "<Row><Cell><Data ss:Type=\"String\">" + cp949::ToUtf8("번호") + "</Data></Cell><Cell><Data ss:Type=\"String\">" +
        cp949::ToUtf8("성명") + "</Data></Cell><Cell><Data ss:Type=\"String\">" + cp949::ToUtf8("점수") +
        "</Data></Cell></Row><Row><Cell><Data ss:Type=\"Number\">1</Data></Cell><Cell><Data ss:Type=\"String\">" +
        cp949::ToUtf8("김가람") + "</Data></Cell><Cell><Data ss:Type=\"Number\">95</Data></Cell></Row>"
        "</Table></Worksheet></Workbook>\n";
    const struct {
        const std::string& Bytes;
        const char* Name;
        TWorkbookBytes Kind;
        const char* Says;
    } cases[] = {{html, "웹목록.xls", TWorkbookBytes::Html, "웹 페이지(HTML) 표"},
                 {xml, "xml목록.xls", TWorkbookBytes::XmlSpreadsheet, "XML 스프레드시트"}};
    const Rows expected = {{"번호", "성명", "점수", ""}, {"1", "김가람", "95", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const AnsiString file = Plant(c.Bytes, c.Name);
        EXPECT_EQ(WorkbookBytesOf(file), c.Kind);
        {
            TScriptedRuns runs;
            EXPECT_EQ(RefusalOf<EWorkbookNotConverted>(file), WebTableRefusal(file, c.Kind));
            EXPECT_NE(WebTableRefusal(file, c.Kind).find(c.Says), AnsiString::npos);
        }
        if (ConverterInstalled()) {
            EXPECT_EQ(Read(file), expected);
        }
        EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    }
    // A page that holds no table stays the engine's to judge; a text list is a text list.
    EXPECT_EQ(WorkbookBytesOf(Plant("<p>hello, there</p>", "plain.xls")), TWorkbookBytes::Other);
    EXPECT_EQ(WorkbookBytesOf(Plant("성명\t점수\n", "plain.xls")), TWorkbookBytes::Text);
}


// A text list saved under an .xls name, as web systems export "Excel" lists: read, by the
// staging and the semester import alike, as the sheet a spreadsheet program makes of it, in
// UTF-8 (with or without its mark) or the code page, its fields between tabs or commas and
// quoted as such lists quote them (before: "The file ... is invalid").
TEST_F(WorkbookConversion, ATextListNamedXlsIsReadAsItsLines) {
    TScriptedRuns runs;
    const std::string u8 = cp949::ToUtf8("번호\t성명\t점수\r\n1\t김가람\t95.5\r\n2\t이나래\t병결\r\n");
    const std::string quoted = cp949::ToUtf8("번호,성명,점수\n1,\"김, 가람\",95.5\n2,\"\"\"나래\"\"\",\"병결\"\n");
    const struct {
        const char* Name;
        std::string Bytes;
        Rows Lines;
    } cases[] = {
        {"utf8.xls", "\xEF\xBB\xBF" + u8, {{"번호", "성명", "점수", ""}, {"1", "김가람", "95.5", ""}, {"2", "이나래", "병결", ""}}},
        {"utf8 no mark.xls", u8, {{"번호", "성명", "점수", ""}, {"1", "김가람", "95.5", ""}, {"2", "이나래", "병결", ""}}},
        {"cp949.xls", "번호\t성명\t점수\n1\t김가람\t2012.03.02\n", {{"번호", "성명", "점수", ""}, {"1", "김가람", "2012.03.02", ""}}},
        {"쉼표.xls", quoted, {{"번호", "성명", "점수", ""}, {"1", "김, 가람", "95.5", ""}, {"2", "\"나래\"", "병결", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const AnsiString file = Plant(c.Bytes, c.Name);
        EXPECT_EQ(WorkbookBytesOf(file), TWorkbookBytes::Text);
        EXPECT_EQ(Read(file), c.Lines);
        std::vector<AnsiString> lines;
        for (const auto& l : c.Lines) {
            AnsiString line;
            for (std::size_t i = 0; i + 1 < l.size(); ++i) line += (i ? "\t" : "") + l[i];
            lines.push_back(line);
        }
        EXPECT_EQ(SheetTextLines(file), lines);
    }
    // Beyond the sheet's 65536 rows and 256 columns, as a spreadsheet program leaves it out.
    std::string wide = "번호";
    for (int c = 1; c < 300; ++c) wide += "\t" + std::to_string(c);
    const std::vector<AnsiString> wideLines = SheetTextLines(Plant(wide + "\n", "넓은목록.xls"));
    ASSERT_EQ(wideLines.size(), 1u);
    EXPECT_EQ(std::count(wideLines[0].begin(), wideLines[0].end(), '\t'), 255);
    std::string longList;
    for (int r = 1; r <= 70000; ++r) longList += std::to_string(r) + "\t90\n";
    const AnsiString file = Plant(longList, "긴목록.xls");
    const Rows rows = Read(file);
    ASSERT_EQ(rows.size(), 65536u);
    EXPECT_EQ(rows.back()[0], "65536");
    EXPECT_EQ(runs.Runs, 0);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

// A list as spreadsheet programs save "Unicode text" (UTF-16 with its mark, either byte
// order), one in UTF-8 without a mark whose character is cut in half, one of CR-only line
// ends: each is read as its code-page twin (before: the first refused as "no workbook", the
// second read whole as the code page, "1반" as "1諛?", the third one line, each field over the
// last).
TEST_F(WorkbookConversion, ListsOfEveryEncodingAndLineEndReadAsTheirTwin) {
    TScriptedRuns runs;
    const AnsiString list = "번호\t1반\t2반\r\n1\t95.5\t병결\r\n2\t김가람\t81\r\n";
    const Rows expected = Read(Plant(list, "목록.xls"));
    ASSERT_EQ(expected, (Rows{{"번호", "1반", "2반", ""}, {"1", "95.5", "병결", ""}, {"2", "김가람", "81", ""}}));
    // "1반" with the last byte of 반 gone.
    std::string cut = cp949::ToUtf8(list);
    cut.erase(cut.find(cp949::ToUtf8("1반")) + 3, 1);
    AnsiString crOnly = list;
    crOnly.erase(std::remove(crOnly.begin(), crOnly.end(), '\n'), crOnly.end());
    const struct {
        const char* Name;
        std::string Bytes;
        Rows Lines;
    } cases[] = {
        {"utf16le.xls", zvtest::Utf16WithMark(list, false), expected},
        {"utf16be.xls", zvtest::Utf16WithMark(list, true), expected},
        {"cut.xls", cut, {{"번호", "1?", "2반", ""}, expected[1], expected[2]}},
        {"cr.xls", crOnly, expected},
        {"cr utf16.xls", zvtest::Utf16WithMark(crOnly, false), expected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const AnsiString file = Plant(c.Bytes, c.Name);
        EXPECT_EQ(WorkbookBytesOf(file), TWorkbookBytes::Text);
        EXPECT_EQ(Read(file), c.Lines);
    }
    // A code-page list stays one: its Korean reads as UTF-8 at a few characters at most.
    EXPECT_EQ(Read(Plant(AnsiString("번호\t성명\t반\r\n1\t김가람\t1반\r\n"), "cp949.xls"))[1][1], "김가람");
    EXPECT_EQ(runs.Runs, 0);
}

// A quote that opens a field and never closes is the field's own character, as LibreOffice
// reads it; a quote that closes lines later holds them in its field (the staging shows a
// line break in a cell as CR LF). Every later line is
// read, whatever the list's size (before: the rest of the list was one field, refused as
// "String too large: ... characters"; quadratic in the number of such quotes).
TEST_F(WorkbookConversion, AQuoteThatNeverClosesIsTheFieldsOwn) {
    TScriptedRuns runs;
    const struct {
        const char* Name;
        const char* Text;
        Rows Lines;
    } cases[] = {
        {"open.xls", "번호\t1반\r\n1\t\"95\t80\r\n2\t77\t81\r\n",
         {{"번호", "1반", "", ""}, {"1", "\"95", "80", ""}, {"2", "77", "81", ""}}},
        {"closes later.xls", "a\t\"95\n77\"\t81\n3\t\"x\"\"y\"\t1\n4\t\"a\"b\"c\"\t2\n",
         {{"a", "95\r\n77", "81", ""}, {"3", "x\"y", "1", ""}, {"4", "a\"b\"c", "2", ""}}},
        {"open comma.xls", "번호,1반\n1,\"95,80\n2,\"\",81\n",
         {{"번호", "1반", "", ""}, {"1", "\"95", "80", ""}, {"2", "", "81", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Read(Plant(c.Text, c.Name)), c.Lines);
    }
    // A quote at the list's start that never closes: the list is read whole.
    std::string openAtStart = "\"번호\t1반\n";
    for (int r = 1; r <= 20000; ++r) openAtStart += "1\t95\n";
    const Rows all = Read(Plant(openAtStart, "open at start.xls"));
    ASSERT_EQ(all.size(), 20001u);
    EXPECT_EQ(all[0][0], "\"번호");
    EXPECT_EQ(all.back(), (std::vector<AnsiString>{"1", "95", ""}));
    // Many quotes that never close, and one 6 MB field that does.
    std::string many = "번호\t1반\n";
    for (int r = 1; r <= 40000; ++r) many += std::to_string(r % 80 + 1) + "\t\"" + std::to_string(r) + "\t7\n";
    const Rows rows = Read(Plant(many, "many.xls"));
    ASSERT_EQ(rows.size(), 40001u);
    EXPECT_EQ(rows.back(), (std::vector<AnsiString>{"1", "\"40000", "7", ""}));
    const std::string huge = "번호\t1반\n1\t\"" + std::string(6 << 20, 'x') + "\"\t80\n2\t77\n";
    const Rows hugeRows = Read(Plant(huge, "huge.xls"));
    ASSERT_EQ(hugeRows.size(), 3u);
    // A cell holds 32767 characters: the rest is left out, as a spreadsheet program does.
    EXPECT_EQ(hugeRows[1][1], AnsiString(32767, 'x'));
    EXPECT_EQ(hugeRows[1][2], "80");
    EXPECT_EQ(hugeRows[2], (std::vector<AnsiString>{"2", "77", "", ""}));
    EXPECT_EQ(runs.Runs, 0);
}

// A list's fields read as LibreOffice (ko-KR, special numbers detected) reads the same list:
// a number is a number, a date a date, a time a time, 참 and 거짓 truth values, anything else
// a text (before: every field a text, so "2026-05-12" reached the imports as the mark 2026).
struct TFieldForm {
    const char* Field;
    TListField::TKind Kind;
    double Value;
    bool Plain;
};
// Field forms and how LibreOffice 7.4 reads each in a tab-separated list (ko-KR, special
// numbers detected, quoted fields not forced to texts).
std::vector<TFieldForm> FieldForms() {
    using K = TListField;
    Word year = 0, month = 0, day = 0;
    DecodeDate(Date(), year, month, day);
    const auto on = [](int y, int m, int d) { return double(EncodeDate(y, m, d)); };
    return {
        {"85", K::Number, 85, true},
        {"85.50", K::Number, 85.5, true},
        {"06234", K::Number, 6234, true},
        {"-3", K::Number, -3, true},
        {" 85 ", K::Number, 85, true},
        {"+5", K::Number, 5, false},
        {"1e3", K::Number, 1000, false},
        {"1,234", K::Number, 1234, false},
        {"12,345,678.5", K::Number, 12345678.5, false},
        {".5", K::Number, 0.5, false},
        {"5.", K::Number, 5, false},
        {"85%", K::Number, 0.85, false},
        {"-5 %", K::Number, -0.05, false},
        {"(1,234)", K::Number, -1234, false},
        {"1 1/2", K::Number, 1.5, false},
        {"5.12", K::Number, 5.12, true},
        {"2026-05-12", K::Date, on(2026, 5, 12), false},
        {"  2026-5-2  ", K::Date, on(2026, 5, 2), false},
        {"26-05-12", K::Date, on(2026, 5, 12), false},
        {"1-2-3", K::Date, on(2001, 2, 3), false},
        {"2026/05/12", K::Date, on(2026, 5, 12), false},
        {"05/12/26", K::Date, on(2005, 12, 26), false},
        {"05/12", K::Date, on(year, 5, 12), false},
        {"3/4", K::Date, on(year, 3, 4), false},
        {"12-31", K::Date, on(year, 12, 31), false},
        {"2026-05-12 10:30", K::Date, on(2026, 5, 12) + 10.5 / 24, false},
        {"2026-05-12T10:30", K::Date, on(2026, 5, 12) + 10.5 / 24, false},
        {"10:30", K::Time, 10.5 / 24, false},
        {"00:54", K::Time, 54.0 / 1440, false},
        {"1:30 오후", K::Time, 13.5 / 24, false},
        {"24:00", K::Time, 1, false},
        {"참", K::Truth, 1, false},
        {"거짓", K::Truth, 0, false},
        // Texts: what the Korean locale reads as no number and no date.
        {"TRUE", K::Text, 0, false},
        {"2012.03.02", K::Text, 0, false},
        {"2026. 5. 12.", K::Text, 0, false},
        {"2026년 5월 12일", K::Text, 0, false},
        {"12/31/2026", K::Text, 0, false},
        {"5/12/2026", K::Text, 0, false},
        {"2026-02-30", K::Text, 0, false},
        {"31-12", K::Text, 0, false},
        {"2026-5", K::Text, 0, false},
        {"13/45", K::Text, 0, false},
        {"0/0", K::Text, 0, false},
        {"25:61", K::Text, 0, false},
        {"1:60", K::Text, 0, false},
        {"10:30 2026-05-12", K::Text, 0, false},
        {"오전 1:30", K::Text, 0, false},
        {"12:30 PM", K::Text, 0, false},
        {"7,5", K::Text, 0, false},
        {"1,23", K::Text, 0, false},
        {"1 000", K::Text, 0, false},
        {"1.5e3%", K::Text, 0, false},
        {"-(5)", K::Text, 0, false},
        {"1 1/2x", K::Text, 0, false},
        {"1e", K::Text, 0, false},
        {"$5", K::Text, 0, false},
        {"1.5.3", K::Text, 0, false},
        {"#DIV/0!", K::Text, 0, false},
        {"병결", K::Text, 0, false},
        {"1반", K::Text, 0, false},
        {"-", K::Text, 0, false},
        {"\"95", K::Text, 0, false},
    };
}

TEST(TextListFields, EachFormReadsAsLibreOfficeReadsIt) {
    using K = TListField;
    for (const TFieldForm& c : FieldForms()) {
        SCOPED_TRACE(c.Field);
        const TListField f = ReadListField(c.Field);
        EXPECT_EQ(f.Kind, c.Kind);
        if (c.Kind != K::Text) {
            EXPECT_NEAR(f.Value, c.Value, 1e-9);
        }
        EXPECT_EQ(f.Plain, c.Plain);
        EXPECT_EQ(!f.Format.empty(), c.Kind == K::Date || c.Kind == K::Time);
    }
}

// The same forms through LibreOffice's own text import, where it is installed: its sheet
// holds each as the table says (a truth value, a number under a date or time format, a
// number, a text).
TEST_F(WorkbookConversion, TheFieldFormsAreReadAsLibreOfficeReadsThem) {
    if (!ConverterInstalled()) GTEST_SKIP() << "soffice is not installed";
    const std::vector<TFieldForm> forms = FieldForms();
    std::string list;
    for (std::size_t i = 0; i < forms.size(); ++i) list += std::to_string(i) + "\t" + cp949::ToUtf8(forms[i].Field) + "\n";
    const std::string folder = tmp_.File("lo");
    fs::create_directories(folder + "/profile/user");
    std::ofstream(folder + "/fields.csv") << list;
    std::ofstream(folder + "/profile/user/registrymodifications.xcu")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
           "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
           "<item oor:path=\"/org.openoffice.Setup/L10N\"><prop oor:name=\"ooSetupSystemLocale\" oor:op=\"fuse\">"
           "<value>ko-KR</value></prop></item>\n</oor:items>\n";
    // Tab, double quote, UTF-8, from line 1, Korean, quoted fields not texts, special numbers.
    const zvtest::TRun run = zvtest::RunCommand(
        "cd '" + folder + "' && timeout 300 soffice -env:UserInstallation=" + zvtest::FileUrl(folder + "/profile") +
        " --headless --norestore '--infilter=Text - txt - csv (StarCalc):9,34,76,1,,1042,false,true'"
        " --convert-to 'xlsx:Calc MS Excel 2007 XML' --outdir out fields.csv 2>&1");
    ASSERT_EQ(run.Status, 0) << run.Output;
    const TReadableWorkbook book(NativeToAnsiPath(folder + "/out/fields.xlsx"));
    TWorkbook wb;
    book.LoadInto(wb);
    TWorkSheet* sheet = wb.GetWorkSheets(wb.GetActiveSheet());
    using K = TListField;
    for (std::size_t i = 0; i < forms.size(); ++i) {
        const TFieldForm& c = forms[i];
        SCOPED_TRACE(c.Field);
        TBiffCellValue cell;
        sheet->Cells().GetValue(Integer(i), 1, cell);
        K::TKind kind = K::Text;
        double value = 0;
        if (const bool* b = std::get_if<bool>(&cell.Value)) {
            kind = K::Truth;
            value = *b;
        } else if (std::holds_alternative<double>(cell.Value) || std::holds_alternative<Int64>(cell.Value)) {
            bool hasDate = false, hasTime = false;
            HasXlsDateTime(wb.Globals().GetFormat(cell.XF).Format, hasDate, hasTime);
            kind = hasDate ? K::Date : hasTime ? K::Time : K::Number;
            value = std::holds_alternative<double>(cell.Value) ? std::get<double>(cell.Value)
                                                               : double(std::get<Int64>(cell.Value));
        }
        EXPECT_EQ(kind, c.Kind);
        if (c.Kind != K::Text) {
            EXPECT_NEAR(value, c.Value, 1e-9);
        }
    }
}

// The imports see a list's date, time and truth value as those of a workbook's cells.
TEST_F(WorkbookConversion, AListsDatesReachTheImportsAsDateCells) {
    TScriptedRuns runs;
    TImportStaging s;
    s.Grid = &grid;
    std::vector<std::vector<TImportCellKind>> kinds;
    Rows lines;
    ImportSheetRows(s, Plant("번호\t1반\t2반\t3반\n1\t2026-05-12\t05/12\t95\n2\t10:30\t참\t병결\n", "날짜.xls"),
                    [&](const TImportFields& f) {
                        lines.emplace_back(f.Slots + 1, f.Slots + 1 + f.Count);
                        kinds.emplace_back(f.Kinds + 1, f.Kinds + 1 + f.Count);
                    });
    using K = TImportCellKind;
    ASSERT_EQ(kinds.size(), 3u);
    EXPECT_EQ(kinds[1], (std::vector<K>{K::Value, K::Date, K::Date, K::Value, K::Value}));
    EXPECT_EQ(kinds[2], (std::vector<K>{K::Value, K::Time, K::Truth, K::Value, K::Value}));
    EXPECT_EQ(lines[1][1], "2026-05-12");
    EXPECT_EQ(lines[1][3], "95");
}

// The file is read once: what the import loads is what the judgement read (before: the
// whole zip was read and parsed to judge it, then again to load it).
TEST_F(WorkbookConversion, TheImportLoadsWhatWasReadOnce) {
    TScriptedRuns runs;
    for (const char* fixture : {"written_lo.xlsx", "register_lo.xlsx"}) {
        SCOPED_TRACE(fixture);
        const AnsiString file = Copy(Data + fixture, "읽기.xlsx");
        const TReadableWorkbook book(file);
        ASSERT_NE(book.WorkbookStream(), nullptr);
        // Gone from under it: nothing more is read from the file.
        tmp_.Write("neistext/" + cp949::ToUtf8("읽기.xlsx"), "");
        TWorkbook wb;
        book.LoadInto(wb);
        EXPECT_GT(wb.SheetCount(), 0);
        ZIzeDavudaVeda g(nullptr);
        ReadWorkbookIntoGrid(&g, book.FileName(), {}, nullptr, book.WorkbookStream());
        EXPECT_EQ(StagingWork().Loads, 1);
        EXPECT_GT(g.GetRowCountEx(), 3);
    }
    EXPECT_EQ(runs.Runs, 0);
}

// A converted copy that the reader too would leave to the converter is damaged: it is not
// sent to the converter again.
TEST_F(WorkbookConversion, AConvertedCopyIsNeverConvertedAgain) {
    const AnsiString xlsx = Copy(Data + "noresult_op.xlsx", "계산.xlsx");
    TScriptedRuns runs;
    runs.Result = 0;
    runs.During = [&] {
        const std::string out = cp949::ToUtf8(runs.Args[6]);
        fs::create_directories(out);
        fs::copy_file(Data + "noresult_op.xlsx", out + "/book.xlsx");
    };
    EXPECT_EQ(RefusalOf<EWorkbookDamaged>(xlsx), DamagedRefusal(xlsx));
    EXPECT_EQ(runs.Runs, 1);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}


// Formulas' results through the converter's copy, in the staging and in the semester import:
// a text result is its text, an error its word, a truth value TRUE, a number its number
// (before: the copy was an .xls, in which the converter writes a text result as 0).
TEST_F(WorkbookConversion, FormulasResultsArriveAsTheSheetShowsThem) {
    if (!ConverterInstalled()) GTEST_SKIP() << "soffice is not installed: nothing converts these here";
    const std::vector<AnsiString> shown = {"1\t결시\t88\tTRUE", "2\t77.5\t#DIV/0!\t0", "3\t95.5\t병결\t92"};
    for (const char* fixture : {"formulas_written_lo.ods", "formulas_written_op.xlsx"}) {
        SCOPED_TRACE(fixture);
        const AnsiString file = Copy(NatImport + fixture, "계산.xls");
        const Rows rows = Read(file);
        ASSERT_EQ(rows.size(), 7u);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            AnsiString line;
            for (std::size_t f = 0; f < 4; ++f) line += (f ? "\t" : "") + rows[4 + i][f];
            EXPECT_EQ(line, shown[i]);
        }
        const std::vector<AnsiString> lines = SheetTextLines(file);
        ASSERT_EQ(lines.size(), 7u);
        EXPECT_EQ(std::vector<AnsiString>(lines.begin() + 4, lines.end()), shown);
        EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    }
}

}  // namespace
