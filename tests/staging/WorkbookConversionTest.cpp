// Workbooks of the newer format (a zip) in the imports: converted by an installed LibreOffice
// and read with the cells of their .xls twins; refused in Korean, with nothing read, where
// nothing converts them; every other file left to the engine as before.
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "grid/DarAvod.h"
#include "platform/controls/ComCtrls.h"
#include "platform/system/Windows.h"
#include "scores/ImportStaging.h"
#include "scores/WorkbookConversion.h"
#include "scores/malcopy1.h"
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
                   const std::function<void()>& whileWaiting) override {
        Program = program;
        Args = args;
        TimeoutMs = timeoutMs;
        ++Runs;
        for (int i = 0; i < 4 && whileWaiting; ++i) {
            ::usleep(40000);
            whileWaiting();
        }
        return Result;
    }
    int Result = RunNotStarted;
    int Runs = 0;
    AnsiString Program;
    std::vector<AnsiString> Args;
    unsigned TimeoutMs = 0;

private:
    IProcessService* previous_;
};

class WorkbookConversion : public ControlsTest {
protected:
    // Temporary files of this test in a folder of its own, to see that none is left.
    void SetUp() override {
        ControlsTest::SetUp();
        const char* old = std::getenv("TMPDIR");
        oldTmp_ = old ? old : "";
        hadTmp_ = old != nullptr;
        ::setenv("TMPDIR", tmp_.Path().c_str(), 1);
        tmp_.MakeDir("neistext");
    }
    void TearDown() override {
        if (hadTmp_) ::setenv("TMPDIR", oldTmp_.c_str(), 1);
        else ::unsetenv("TMPDIR");
        ControlsTest::TearDown();
    }
    // What the conversion left in the temporary folder, besides the test's own files.
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(tmp_.Path()))
            if (e.path().filename() != "neistext") out.push_back(e.path().filename().string());
        return out;
    }
    // A copy of a fixture under another name (CP949) in the folder, as the program names it.
    AnsiString Copy(const std::string& fixture, const AnsiString& name) {
        const std::string rel = "neistext/" + cp949::ToUtf8(name);
        tmp_.Write(rel, zvtest::ReadFileBytes(fixture));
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
// their results) (no converter, one that fails, ends without a copy or runs too long), the
// import says in Korean what to do and reads nothing.
TEST_F(WorkbookConversion, WithoutAConverterTheFileIsRefusedInKoreanAndNothingIsRead) {
    const AnsiString xlsx = Copy(Data + "noresult_op.xlsx", "w_gen.xlsx");
    const AnsiString renamed = Copy(Data + "noresult_op.xlsx", "w_gen.xls");
    TForm* form = Form(400, 300, true);
    auto* anim = new TAnimate(form);
    anim->SetParent(form);
    anim->SetCommonAVI(aviCopyFile);
    for (int result : {int(RunNotStarted), int(RunTimedOut), 1, 0}) {
        SCOPED_TRACE(result);
        TScriptedRuns runs;
        runs.Result = result;  // 0: it ended well but left no copy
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
                EXPECT_EQ(e.Message(), Refusal(ExtractFileName(file).c_str()));
            }
            EXPECT_EQ(lines, 0);
            EXPECT_EQ(grid.GetCellEx(0, 0), "");
            // The animation moved while the converter was waited for.
            EXPECT_GE(anim->CurrentFrame(), 2);
            EXPECT_THROW(SheetTextLines(file), EWorkbookNotConverted);
            EXPECT_EQ(Leftovers(), std::vector<std::string>{});
        }
        // What the converter was asked: headless, into an .xls, with its own profile in the
        // temporary folder, for a bounded time.
        EXPECT_EQ(runs.Program, "soffice");
        ASSERT_EQ(runs.Args.size(), 8u);
        EXPECT_EQ(runs.Args[0].rfind("-env:UserInstallation=file://" + tmp_.Path() + "/zv-workbook-", 0), 0u)
            << runs.Args[0];
        EXPECT_EQ(runs.Args[1], "--headless");
        EXPECT_EQ(runs.Args[3], "--convert-to");
        EXPECT_EQ(runs.Args[4], "xls:MS Excel 97");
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

// A compound document goes to the engine unconverted, and a file that is neither keeps the
// engine's own error; the converter is not asked about either.
TEST_F(WorkbookConversion, OtherFilesAreLeftToTheEngine) {
    TScriptedRuns runs;
    EXPECT_FALSE(Read(NativeToAnsiPath(Data + "summed.xls")).empty());
    tmp_.Write("neistext/text.xls", "성명\t점수\n김가람\t90\n");
    tmp_.Write("neistext/short.xls", "PK");
    tmp_.Write("neistext/empty.xls", "");
    for (const char* name : {"text.xls", "short.xls", "empty.xls", "missing.xls"}) {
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
        } catch (const EWorkbookNotConverted&) {
            ADD_FAILURE() << "refused as a newer-format workbook";
        } catch (const std::exception& e) {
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

}  // namespace
