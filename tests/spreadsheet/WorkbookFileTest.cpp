// The workbook file object: saving that never loses the old file, loading what other writers
// allow, and the operations of the file interface on a worksheet, on a sheet that is no
// worksheet and with arguments out of range; peers read back what the setters changed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "BiffTestUtil.h"
#include "FormulaTestUtil.h"
#include "WorkbookTestUtil.h"
#include "spreadsheet/BiffAdapter.h"
#include "tests/support/TestSupport.h"

using namespace bifftest;
using formulatest::MessageOf;

namespace {

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

void SaveTo(TBiffFile& f, const std::string& path) { f.Save(false, path, {}, {}, nullptr); }

// A small workbook, the one a save must not lose.
std::string OldWorkbook(const std::string& path) {
    TBiffFile f;
    f.Connect();
    f.NewFile(1);
    f.SetCellValue(1, 1, WideString(u"old"));
    f.SetCellValue(2, 1, 1.5);
    SaveTo(f, path);
    return ReadAll(path);
}

// A workbook large enough that its save takes a while.
struct TBigWorkbook {
    TBiffFile File;
    TBigWorkbook() {
        File.Connect();
        File.NewFile(1);
        for (Integer r = 1; r <= 20000; ++r) {
            File.SetCellValue(r, 1, WideString(u"row ") + cp949::ToWide(IntToStr(r)));
            for (Integer c = 2; c <= 6; ++c) File.SetCellValue(r, c, r * 0.5 + c);
        }
    }
};

long long Micros() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000LL + t.tv_nsec / 1000;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// ---- Saving ------------------------------------------------------------------------------

TEST(BiffFileSave, ATargetThatCannotBeMadeRaisesNamingItAndChangesNothing) {
    zvtest::TTempDir dir;
    const std::string readOnly = dir.File("read-only.xls"), folder = dir.File("a folder.xls");
    const std::string old = OldWorkbook(readOnly);
    ::chmod(readOnly.c_str(), 0444);
    std::filesystem::create_directory(folder);
    TBiffFile f;
    f.Connect();
    f.NewFile(2);
    f.SetCellValue(1, 1, 7.0);
    const std::pair<std::string, const char*> targets[] = {
        {dir.File("no such folder/book.xls"), "book.xls\". "}, {folder, "a folder.xls\". "}, {readOnly, "read-only.xls\". "}};
    for (const auto& [target, name] : targets) {
        const std::string message = MessageOf([&] { SaveTo(f, target); });
        EXPECT_EQ(message.rfind("Cannot create file \"", 0), 0u) << message;
        EXPECT_NE(message.find(name), std::string::npos) << message;
    }
    EXPECT_EQ(ReadAll(readOnly), old);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_FALSE(std::filesystem::exists(dir.File("no such folder")));
    EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"a folder.xls", "read-only.xls"}));
    // The same file object still saves where it can.
    SaveTo(f, dir.File("fine.xls"));
    TBiffFile back;
    back.Connect();
    back.OpenFile(dir.File("fine.xls").c_str());
    EXPECT_EQ(VarToDouble(back.GetCellValue(1, 1)), 7.0);
}

// A save killed at any moment leaves the old file or the whole new one, never part of one.
TEST(BiffFileSave, ASaveKilledAtAnyMomentLeavesTheOldFileOrTheNewOne) {
    zvtest::TTempDir dir;
    const std::string target = dir.File("book.xls");
    const std::string old = OldWorkbook(target);
    TBigWorkbook big;
    const long long t0 = Micros();
    SaveTo(big.File, dir.File("new.xls"));
    const long long micros = Micros() - t0;
    const std::string whole = ReadAll(dir.File("new.xls"));
    ASSERT_NE(whole, old);
    std::mt19937 random(51);
    for (int kill = 0; kill < 40; ++kill) {
        WriteBytes(target, old);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                SaveTo(big.File, target);
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        ::usleep(useconds_t(random() % std::uint64_t(micros * 3 / 2 + 1)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string now = ReadAll(target);
        EXPECT_TRUE(now == old || now == whole) << "kill " << kill << ": " << now.size() << " bytes";
    }
    // Temporary files of killed saves go with the next save that succeeds.
    SaveTo(big.File, target);
    EXPECT_EQ(ReadAll(target), whole);
    EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"book.xls", "new.xls"}));
}

// A disk that fills (a file-size limit here) fails the save with an error and keeps the old
// workbook byte for byte.
TEST(BiffFileSave, AFullDiskKeepsTheOldWorkbook) {
    zvtest::TTempDir dir;
    const std::string target = dir.File("book.xls");
    const std::string old = OldWorkbook(target);
    TBigWorkbook big;
    TMemoryStream image;
    big.File.SaveAsXls(AnsiString(), &image);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlim_t limit = rlim_t(image.Size() / 2);
        const rlimit fsize{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &fsize);
        try {
            SaveTo(big.File, target);
        } catch (const Exception& e) {
            ::_exit(e.Message().find("book.xls") != std::string::npos ? 3 : 4);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 3) << "0: the save reported success; 4: its error does not name the file";
    EXPECT_EQ(ReadAll(target), old);
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"book.xls"});
}

// ---- Loading ------------------------------------------------------------------------------

// Two sheets of one name, as other writers allow: the later one is renamed by the rule for
// inserted sheets, and both open. A name the user gives is still refused when taken.
TEST(BiffFileLoad, TwoSheetsOfOneNameBothOpenTheLaterRenamed) {
    TBiffFile made;
    made.Connect();
    made.NewFile(3);
    for (Integer s = 1; s <= 3; ++s) {
        made.SetActiveSheet(s);
        made.SetCellValue(1, 1, double(s));
    }
    made.SetActiveSheet(3);
    made.SetActiveSheetName(u"Marks1");
    made.SetActiveSheet(2);
    made.SetActiveSheetName(u"Marks2");
    TMemoryStream saved;
    made.GetTWorkbook()->SaveToStream(&saved);
    // Sheets 2 and 3 both named "Marks1".
    TBytes bytes = saved.Bytes();
    const std::string from = "Marks2", to = "Marks1";
    auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
    ASSERT_NE(at, bytes.end());
    std::copy(to.begin(), to.end(), at);
    TOneWorkbookStore store(bytes);
    TBiffAdapter adapter(nullptr);
    adapter.SetTemplateStore(&store);
    std::unique_ptr<TWorkbookFile> f(adapter.GetWorkbook());
    f->Connect();
    ASSERT_EQ(MessageOf([&] { f->OpenFile("twins.xls"); }), "");
    ASSERT_EQ(f->SheetCount(), 3);
    std::vector<WideString> names;
    for (Integer s = 1; s <= 3; ++s) {
        f->SetActiveSheet(s);
        names.push_back(f->GetActiveSheetName());
        EXPECT_EQ(VarToDouble(f->GetCellValue(1, 1)), double(s));
    }
    EXPECT_EQ(names, (std::vector<WideString>{u"Sheet1", u"Marks1", u"Marks11"}));
    f->SetActiveSheet(3);
    EXPECT_EQ(MessageOf([&] { f->SetActiveSheetName(u"Marks1"); }), "Sheet name already exists: Marks1");
    EXPECT_EQ(f->GetActiveSheetName(), u"Marks11");

    zvtest::TTempDir dir;
    f->Save(false, dir.File("twins.xls"), {}, {}, nullptr);
    const zvtest::TRun r = zvtest::RunCommand(
        "/usr/bin/python3 -c \"import sys, xlrd; print(xlrd.open_workbook(sys.argv[1]).sheet_names())\" '" +
        dir.File("twins.xls") + "' 2>&1");
    EXPECT_EQ(r.Output, "['Sheet1', 'Marks1', 'Marks11']\n");
}
