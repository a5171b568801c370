// Print jobs to PDF files, read back with poppler's tools, and the preview window.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/controls/Printers.h"

namespace {

// A "Name:   value" line of pdfinfo's output.
std::string Field(const std::string& info, const std::string& name) {
    auto at = info.find("\n" + name + ":");
    if (at == std::string::npos) return {};
    at = info.find_first_not_of(' ', at + name.size() + 2);
    return info.substr(at, info.find('\n', at) - at);
}

std::string Shell(const std::string& cmd) {
    std::string out;
    if (FILE* f = popen(cmd.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        pclose(f);
    }
    return out;
}

class PrinterTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("zv-print-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        pdf = (dir / "out.pdf").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Two pages: a title and Korean text on the first, a frame on the second.
    void PrintTwoPages(TPrinter& p) {
        p.BeginDoc();
        TCanvas* c = p.Canvas();
        c->Font()->SetName("DejaVu Sans");
        c->Font()->SetSize(12);
        c->TextOut(600, 600, "Report");
        c->Font()->SetName("NanumGothic");
        c->TextOut(600, 900, "성적표");
        p.NewPage();
        SetMapMode(c, MM_LOMETRIC);
        c->Rectangle(TRect{100, -100, 1000, -1000});
        c->Font()->SetName("DejaVu Sans");
        c->Font()->SetHeight(-50);  // 5 mm
        c->TextOut(200, -200, "Second");
        p.EndDoc();
    }

    std::filesystem::path dir;
    std::string pdf;
};

}  // namespace

TEST_F(PrinterTest, WithNowhereToPrintBeginDocRaisesBeforeDrawing) {
    if (SystemPrinterExists()) GTEST_SKIP() << "this machine has a printer";
    TPrinter p;
    try {
        p.BeginDoc();
        FAIL() << "BeginDoc printed with no printer";
    } catch (const EPrinter& e) {
        EXPECT_STREQ(e.what(), "There is no default printer currently selected.");
    }
    EXPECT_FALSE(p.Printing());
}

TEST_F(PrinterTest, APdfJobHasItsPagesTextSizeAndTitle) {
    TPrinter p;
    p.SetOutputFileName(pdf);
    p.SetTitle("Grades");
    PrintTwoPages(p);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    std::string info = Shell("pdfinfo '" + pdf + "'");
    EXPECT_EQ(Field(info, "Pages"), "2");
    EXPECT_EQ(Field(info, "Page size"), "595 x 842 pts (A4)");
    EXPECT_EQ(Field("\n" + info, "Title"), "Grades");
    std::string text = Shell("pdftotext -layout '" + pdf + "' -");
    EXPECT_NE(text.find("Report"), std::string::npos) << text;
    EXPECT_NE(text.find(reinterpret_cast<const char*>(u8"성적표")), std::string::npos) << text;
    EXPECT_NE(text.find("Second"), std::string::npos) << text;
    // The second page's text follows its form feed: the pages stayed apart.
    EXPECT_LT(text.find('\f'), text.find("Second"));
}

TEST_F(PrinterTest, LandscapeAndTheDeviceOfTheJob) {
    TPrinter p;
    p.SetOutputFileName(pdf);
    p.SetOrientation(poLandscape);
    EXPECT_GT(p.PageWidth(), p.PageHeight());
    p.BeginDoc();
    EXPECT_EQ(GetDeviceCaps(p.Handle(), LOGPIXELSX), 600);
    EXPECT_EQ(GetDeviceCaps(p.Handle(), HORZRES), p.PageWidth());
    EXPECT_EQ(GetDeviceCaps(p.Handle(), VERTRES), p.PageHeight());
    EXPECT_NEAR(p.PageWidth(), 297 / 25.4 * 600, 2);  // A4 across
    // The font keeps its point size at the printer's resolution.
    p.Canvas()->Font()->SetSize(10);
    EXPECT_EQ(p.Canvas()->Font()->Height(), -83);
    EXPECT_THROW(p.SetOrientation(poPortrait), EPrinter);
    EXPECT_THROW(p.BeginDoc(), EPrinter);
    p.Canvas()->TextOut(100, 100, "x");
    p.EndDoc();
    EXPECT_THROW(p.NewPage(), EPrinter);
    EXPECT_EQ(Field(Shell("pdfinfo '" + pdf + "'"), "Page size"), "842 x 595 pts (A4)");
}

TEST_F(PrinterTest, AnAbortedJobLeavesNoFile) {
    TPrinter p;
    p.SetOutputFileName(pdf);
    p.BeginDoc();
    p.Canvas()->TextOut(100, 100, "gone");
    p.Abort();
    EXPECT_TRUE(p.Aborted());
    EXPECT_FALSE(p.Printing());
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST_F(PrinterTest, ThePreviewShowsWhatTheRoutinePrints) {
    TPrintPreviewDialog d;
    TPrinter* seen = nullptr;
    d.OnPrint = [&] {
        seen = Printer();
        Printer()->BeginDoc();
        Printer()->Canvas()->TextOut(100, 100, "one");
        Printer()->NewPage();
        Printer()->Canvas()->TextOut(100, 100, "two");
        Printer()->NewPage();
        Printer()->Canvas()->TextOut(100, 100, "three");
        Printer()->EndDoc();
    };
    d.Show();
    EXPECT_EQ(d.PageCount(), 3);
    EXPECT_TRUE(d.LastError().empty());
    ASSERT_NE(seen, nullptr);
    EXPECT_NE(Printer(), seen);  // the preview's own printer is put back afterwards
    d.Close();

    // A routine that raises leaves its message and no job running.
    d.OnPrint = [&] {
        Printer()->BeginDoc();
        throw Exception("no rows");
    };
    d.Show();
    EXPECT_EQ(d.LastError(), "no rows");
    d.Close();
}

// Qt's print support comes with the print module, loaded by the first printer: in a process
// of its own (the test re-run alone), the library is not mapped before that and is after.
TEST(PrintModule, ThePrintLibraryIsMappedOnlyOnceAPrinterIsMade) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto mapped = [](const char* name) {
        std::FILE* f = std::fopen("/proc/self/maps", "r");
        if (!f) return false;
        char line[4096];
        bool found = false;
        while (std::fgets(line, sizeof line, f))
            if (std::strstr(line, name)) found = true;
        std::fclose(f);
        return found;
    };
    EXPECT_EXIT(
        {
            const bool before = mapped("libQt6PrintSupport") || mapped("libzv_print.so");
            TPrinter p;
            const bool after = mapped("libQt6PrintSupport") && mapped("libzv_print.so");
            std::exit(!before && after && p.PageWidth() > p.PageHeight() / 2 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The module is looked for beside the executable first.
    const std::vector<AnsiString> places = PrintModulePlaces();
    ASSERT_FALSE(places.empty());
    EXPECT_EQ(places[0].substr(places[0].rfind('/') + 1), "libzv_print.so");
    EXPECT_EQ(places[0].substr(0, places[0].rfind('/')), std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
}
