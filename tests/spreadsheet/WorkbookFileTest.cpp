// zv: own unit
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
#include "platform/rtl/FileLock.h"
#include "spreadsheet/BiffAdapter.h"
#include "spreadsheet/DarAvodExcel.h"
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

// Three worksheets whose A1 holds the sheet's number.
void NumberedSheets(TBiffFile& f) {
    f.Connect();
    f.NewFile(3);
    for (Integer s = 1; s <= 3; ++s) {
        f.SetActiveSheet(s);
        f.SetCellValue(1, 1, double(s));
    }
}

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
    // Temporary files of killed saves go with the next save that succeeds minutes later
    // (a fresh one may be a live writer's).
    tempfile::ShiftLeftoverClockForTesting(tempfile::kLeftoverAgeSeconds + 60);
    SaveTo(big.File, target);
    tempfile::ShiftLeftoverClockForTesting(0);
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

// A folder that takes no new file while the workbook in it may be written: the old bytes
// have nowhere beside the file to be kept (the temporary folder is no place for them: no
// other account sees them there, and a cleaner takes them), so the save is refused with the
// reason and the file stays as it was. Root passes over a folder's permissions, so there the
// save runs in a child that has given root up.
TEST(BiffFileSave, AFolderThatRefusesNewFilesRefusesTheSaveAndKeepsTheFile) {
    const struct {
        const char* What;
        bool FileWritable, DiskFills;
        std::string Error;  // the end of the message; "" for a save made
    } cases[] = {
        {"the file writable", true, false, "아무것도 쓰지 않았습니다."},
        {"the disk fills on the way", true, true, "아무것도 쓰지 않았습니다."},
        {"the file read-only as well", false, false, ". Permission denied"},
    };
    TBigWorkbook big;
    TMemoryStream image;
    big.File.SaveAsXls(AnsiString(), &image);
    const std::string whole(static_cast<const char*>(image.Memory()), std::size_t(image.Size()));
    const bool root = ::geteuid() == 0;
    const uid_t nobody = 65534;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        zvtest::TTempDir dir, temp;
        const std::string folder = dir.File("locked"), target = folder + "/book.xls";
        std::filesystem::create_directory(folder);
        const std::string old = OldWorkbook(target);
        ASSERT_LT(old.size() * 2, whole.size());
        ::chmod(dir.Path().c_str(), 0755);
        if (root) ASSERT_EQ(::chown(target.c_str(), nobody, nobody) | ::chown(temp.Path().c_str(), nobody, nobody), 0);
        ::chmod(target.c_str(), c.FileWritable ? 0644 : 0444);
        ::chmod(folder.c_str(), 0555);
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(out[0]);
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit fsize{rlim_t(whole.size() / 2), rlim_t(whole.size() / 2)};
            if (c.DiskFills) ::setrlimit(RLIMIT_FSIZE, &fsize);
            ::setenv("TMPDIR", temp.Path().c_str(), 1);
            if (root && (::setgid(nobody) != 0 || ::setuid(nobody) != 0)) ::_exit(5);
            std::string message;
            try {
                SaveTo(big.File, target);
            } catch (const Exception& e) {
                message = e.Message();
            }
            const bool sent = ::write(out[1], message.data(), message.size()) == ssize_t(message.size());
            ::_exit(sent ? 0 : 6);
        }
        ::close(out[1]);
        std::string message;
        char buffer[512];
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) message.append(buffer, std::size_t(n));
        ::close(out[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::chmod(folder.c_str(), 0755);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        if (c.Error.empty()) {
            EXPECT_EQ(message, "");
            EXPECT_EQ(ReadAll(target), whole);
        } else {
            EXPECT_EQ(message.rfind("Cannot create file \"", 0), 0u) << message;
            EXPECT_NE(message.find("locked\\book.xls\". "), std::string::npos) << message;
            EXPECT_TRUE(message.ends_with(c.Error)) << message;
            EXPECT_EQ(ReadAll(target), old);
        }
        EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"book.xls"});
        EXPECT_TRUE(std::filesystem::is_empty(temp.Path())) << "the old bytes kept aside outlive the save";
    }
}

// ---- Loading ------------------------------------------------------------------------------

// Two sheets of one name, as other writers allow: the later one is renamed by the rule for
// inserted sheets, and both open. A name the user gives is still refused when taken.
TEST(BiffFileLoad, TwoSheetsOfOneNameBothOpenTheLaterRenamed) {
    TBiffFile made;
    NumberedSheets(made);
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

// ---- The interface's operations ------------------------------------------------------------

namespace {

// A new two-sheet workbook with a defined name over B2:D5 of Sheet1 and cells in row 3 at
// columns 2, 5 and 9.
struct TBook {
    TBiffFile File;
    TBook() {
        File.Connect();
        File.NewFile(2);
        File.GetTWorkbook()->Globals().AddName(u"Marks", u"=Sheet1!$B$2:$D$5", -1);
        for (Integer c : {2, 5, 9}) File.SetCellValue(3, c, double(c * 10));
    }
    // The workbook written to a stream and read back.
    std::unique_ptr<TBiffFile> Reloaded() {
        TMemoryStream s;
        File.SaveAsXls(AnsiString(), &s);
        s.Seek(0, soBeginning);
        auto back = std::make_unique<TBiffFile>();
        back->Connect();
        back->LoadFromStream(&s);
        back->SetActiveSheet(File.GetActiveSheet());
        return back;
    }
};

// Code-page text, as the narrow literals here are.
std::string Text(const WideString& w) { return cp949::FromWide(w); }

std::string RangeText(const TBiffCellRange& r) {
    return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
           std::to_string(r.Bottom);
}

}  // namespace

// Each setter's change reads back through its getter, in memory and after the workbook went
// through a file.
TEST(BiffFileInterface, SettersReadBackInMemoryAndAfterAFile) {
    const struct {
        const char* What;
        std::function<void(TBiffFile&)> Set;
        std::function<std::string(TBiffFile&)> Get;
        std::string Before, After;
    } cases[] = {
        {"range rows", [](TBiffFile& f) { f.SetRangeR1(1, 3), f.SetRangeR2(1, 9); },
         [](TBiffFile& f) { return std::to_string(f.GetRangeR1(1)) + "-" + std::to_string(f.GetRangeR2(1)); }, "2-5", "3-9"},
        {"range columns", [](TBiffFile& f) { f.SetRangeC1(1, 1), f.SetRangeC2(1, 7); },
         [](TBiffFile& f) { return std::to_string(f.GetRangeC1(1)) + "-" + std::to_string(f.GetRangeC2(1)); }, "2-4", "1-7"},
        {"sheet visibility", [](TBiffFile& f) { f.SetActiveSheet(2), f.SetActiveSheetVisible(sv_Hidden), f.SetActiveSheet(1); },
         [](TBiffFile& f) {
             f.SetActiveSheet(2);
             const int v = f.GetActiveSheetVisible();
             f.SetActiveSheet(1);
             return std::to_string(v);
         },
         "0", "1"},
        {"hidden row", [](TBiffFile& f) { f.SetRowHidden(4, true); }, [](TBiffFile& f) { return std::to_string(f.GetRowHidden(4)); }, "0", "1"},
        {"hidden column", [](TBiffFile& f) { f.SetColumnHidden(3, true); },
         [](TBiffFile& f) { return std::to_string(f.GetColumnHidden(3)) + std::to_string(f.GetColumnHidden(4)); }, "00", "10"},
        {"automatic height", [](TBiffFile& f) { f.SetAutoRowHeight(6, false); },
         [](TBiffFile& f) { return std::to_string(f.GetAutoRowHeight(6)) + std::to_string(f.GetAutoRowHeight(7)); }, "11", "01"},
        {"column format", [](TBiffFile& f) { f.SetColumnFormat(5, 16); },
         [](TBiffFile& f) { return std::to_string(f.GetColumnFormat(5)) + "/" + std::to_string(f.GetCellFormat(3, 5)); }, "-1/15", "16/16"},
        {"row format", [](TBiffFile& f) { f.SetRowFormat(3, 17); },
         [](TBiffFile& f) {
             return std::to_string(f.GetRowFormat(3)) + "/" + std::to_string(f.GetCellFormat(3, 2)) + "/" +
                    std::to_string(f.GetCellFormat(3, 9));
         },
         "-1/15/15", "17/17/17"},
        {"column outline", [](TBiffFile& f) { f.SetColOutlineLevel(2, 4, 2), f.SetColOutlineLevel(6, 5, 3); },
         [](TBiffFile& f) {
             std::string s;
             for (Integer c = 1; c <= 6; ++c) s += std::to_string(f.GetColOutlineLevel(c));
             return s;
         },
         "000000", "022200"},
        {"palette", [](TBiffFile& f) { f.SetColorPalette(8 + 128, 0x123456); },
         [](TBiffFile& f) { return std::to_string(f.GetColorPalette(8)); }, std::to_string(0xFFFF00), std::to_string(0x123456)},
        {"header and footer", [](TBiffFile& f) { f.SetPageHeader(u"&C성적표"), f.SetPageFooter(u"&P쪽"); },
         [](TBiffFile& f) { return Text(f.GetPageHeader()) + "|" + Text(f.GetPageFooter()); }, "|", "&C성적표|&P쪽"},
        {"grid lines and headers",
         [](TBiffFile& f) { f.SetShowGridLines(false), f.SetShowGridHeaders(false), f.SetPrintGridLines(true); },
         [](TBiffFile& f) {
             return std::to_string(f.GetShowGridLines()) + std::to_string(f.GetShowGridHeaders()) +
                    std::to_string(f.GetPrintGridLines());
         },
         "110", "001"},
        {"margins",
         [](TBiffFile& f) { f.SetMargins(TBiffMargins{0.5, 0.75, 1.0, 1.25, 0.25, 0.375}); },
         [](TBiffFile& f) {
             const TBiffMargins m = f.GetMargins();
             char b[96];
             std::snprintf(b, sizeof b, "%.3Lf %.3Lf %.3Lf %.3Lf %.3Lf %.3Lf", m.Left, m.Top, m.Right, m.Bottom, m.Header,
                           m.Footer);
             return std::string(b);
         },
         "0.748 0.984 0.748 0.984 0.500 0.500", "0.500 0.750 1.000 1.250 0.250 0.375"},
        {"print scale, options, fit and pages",
         [](TBiffFile& f) {
             f.SetPrintScale(85), f.SetPrintOptions(0x02), f.SetPrintToFit(true);
             f.SetPrintNumberOfHorizontalPages(2), f.SetPrintNumberOfVerticalPages(3);
         },
         [](TBiffFile& f) {
             return std::to_string(f.GetPrintScale()) + "/" + std::to_string(f.GetPrintOptions()) + "/" +
                    std::to_string(f.GetPrintToFit()) + "/" + std::to_string(f.GetPrintNumberOfHorizontalPages()) + "x" +
                    std::to_string(f.GetPrintNumberOfVerticalPages());
         },
         "100/4/0/1x1", "85/2/1/2x3"},
        {"page breaks",
         [](TBiffFile& f) {
             f.InsertHPageBreak(10), f.InsertHPageBreak(20), f.InsertVPageBreak(4), f.DeleteHPageBreak(10);
         },
         [](TBiffFile& f) {
             return std::to_string(f.HasHPageBreak(10)) + std::to_string(f.HasHPageBreak(20)) +
                    std::to_string(f.HasVPageBreak(4)) + std::to_string(f.HasVPageBreak(5));
         },
         "0000", "0110"},
        {"merges",
         [](TBiffFile& f) { f.MergeCells(1, 1, 2, 3), f.MergeCells(6, 2, 8, 2), f.MergeCells(10, 1, 11, 1), f.UnMergeCells(6, 2, 8, 2); },
         [](TBiffFile& f) {
             std::string s = std::to_string(f.CellMergedListCount());
             for (Integer i = 0; i < f.CellMergedListCount(); ++i) s += " " + RangeText(f.GetCellMergedList(i));
             return s;
         },
         "0", "2 1,1,3,2 1,10,1,11"},
        {"fonts", [](TBiffFile& f) { f.SetFontList(3, TDreFont{u"Batang", 240}); },
         [](TBiffFile& f) { return Text(f.GetFontList(3).Name) + std::to_string(f.GetFontList(3).Size20); }, "Arial200", "Batang240"},
        {"formats",
         [](TBiffFile& f) {
             TDreFormat centred = f.GetFormatList(16);
             centred.HAlignment = fha_center;
             f.SetFormatList(16, centred);
         },
         [](TBiffFile& f) { return std::to_string(f.GetFormatList(16).HAlignment); }, "0", "2"},
        {"comments",
         [](TBiffFile& f) {
             f.SetCellComment(4, 2, u"first", TImageProperties{3, 0, 4, 0, 5, 0, 7, 0, u""});
             f.SetCellComment(4, 6, u"second", TImageProperties{7, 0, 4, 0, 9, 0, 7, 0, u""});
             f.AssignComment(4, 0, u"changed");
             f.AssignComment(4, 1, u"");
             f.AssignComment(4, 5, u"none such");
         },
         [](TBiffFile& f) {
             std::string s = std::to_string(f.GetCommentsCount(4));
             for (Integer i = 0; i < f.GetCommentsCount(4); ++i) s += " " + Text(f.GetCommentText(4, i));
             return s;
         },
         "0", "1 changed"},
        {"rich text",
         [](TBiffFile& f) {
             const Integer bold = f.AddFont(TDreFont{u"Arial", 200, 0, 1});
             f.AssignCellValueX2(7, 1, TBiffCellValue{WideString(u"Grade A+"), -1, false}, {{7, Word(bold)}});
         },
         [](TBiffFile& f) {
             TBiffCellValue v;
             TRTFRunList runs;
             f.GetCellValueX2(7, 1, v, runs);
             std::string s = Text(VarToWideStr(v.Value));
             for (const TRTFRun& r : runs) s += " " + std::to_string(r.FirstChar) + "@" + std::to_string(r.FontIndex);
             return s;
         },
         "", "Grade A+ 7@5"},
    };
    for (const auto& c : cases) {
        TBook book;
        EXPECT_EQ(c.Get(book.File), c.Before) << c.What;
        c.Set(book.File);
        EXPECT_EQ(c.Get(book.File), c.After) << c.What;
        std::unique_ptr<TBiffFile> back = book.Reloaded();
        EXPECT_EQ(c.Get(*back), c.After) << c.What << ", read back";
    }
}

TEST(BiffFileInterface, NamedRangesBoundsAndTheCellsOfARow) {
    TBook book;
    TBiffFile& f = book.File;
    ASSERT_EQ(f.GetExcelNameCount(), 1);
    EXPECT_EQ(f.GetRangeName(1), u"Marks");
    EXPECT_EQ(f.GetRangeSheet(1), 1);
    f.SetBounds(1);  // columns B..D
    EXPECT_EQ(f.GetFirstColumn(), 2);
    EXPECT_EQ(f.CellCount(3), 3);
    EXPECT_EQ(f.CellCount(4), 0) << "past the rows of cells";
    EXPECT_EQ(VarToDouble(f.GetCellData(3, 0)), 20.0);
    f.AssignCellData(3, 1, 31.0);
    f.AssignBlockData(3, 2, 41.0);
    EXPECT_EQ(VarToDouble(f.GetCellValue(3, 3)), 31.0);
    EXPECT_EQ(VarToDouble(f.GetCellDataX(3, 2).Value), 41.0);
    f.AssignCellDataX2(5, 0, TBiffCellValue{WideString(u"ab cd"), -1, false}, {{3, 0}});
    TBiffCellValue v;
    TRTFRunList runs;
    f.GetCellDataX2(5, 0, v, runs);
    EXPECT_EQ(VarToWideStr(v.Value), u"ab cd");
    EXPECT_EQ(runs, (TRTFRunList{{3, 0}})) << "the bounds' runs count from 0";
    f.GetCellValueX2(5, 2, v, runs);
    EXPECT_EQ(runs, (TRTFRunList{{4, 0}})) << "the cell's runs count from 1";

    // Row 3 now holds columns 2, 3, 4, 5 and 9.
    EXPECT_EQ(f.ColIndexCount(3), 5);
    const Integer columns[] = {2, 3, 4, 5, 9};
    for (Integer i = 1; i <= 5; ++i) {
        EXPECT_EQ(f.ColByIndex(3, i), columns[i - 1]);
        EXPECT_EQ(f.ColIndex(3, f.ColByIndex(3, i)), i);
    }
    EXPECT_EQ(f.ColByIndex(3, 6), 0);
    EXPECT_EQ(f.ColIndex(3, 7), 5) << "where column 7 would stand";
    EXPECT_EQ(f.ColIndexCount(4), 0);
    EXPECT_EQ(f.ColIndex(4, 3), 1);
    EXPECT_TRUE(f.CanOptimizeRead());
}

TEST(BiffFileInterface, RowBlocksAndMarkedRows) {
    TBiffFile f;
    f.Connect();
    f.NewFile(1);
    const char16_t* firsts[] = {u"a", u"*", u"b", u"*", u"c"};
    for (Integer r = 1; r <= 5; ++r) {
        f.SetCellValue(r, 1, WideString(firsts[r - 1]));
        f.SetCellValue(r, 2, double(r));
    }
    f.SetCellFormula(1, 3, u"=B1*2");
    auto column = [&](Integer col) {
        std::string s;
        for (Integer r = 1; r <= f.MaxRow(); ++r) s += Text(VarToWideStr(f.GetCellValue(r, col))) + ";";
        return s;
    };
    f.InsertAndCopyRows(1, 2, 6, 2, false);  // rows 1-2 twice after row 5
    EXPECT_EQ(column(1), "a;*;b;*;c;a;*;a;*;");
    EXPECT_EQ(Text(f.GetCellFormula(8, 3)), "=B8*2");
    f.InsertAndCopyRows(1, 1, 10, 1, true);  // the formula of row 1 alone
    EXPECT_EQ(column(1), "a;*;b;*;c;a;*;a;*;;");
    EXPECT_EQ(Text(f.GetCellFormula(10, 3)), "=B10*2");
    f.DeleteRows(6, 5);
    EXPECT_EQ(column(1), "a;*;b;*;c;");
    f.MakePageBreaks(u"*");
    EXPECT_EQ(column(1), "a;;b;;c;");
    EXPECT_TRUE(f.HasHPageBreak(2) && f.HasHPageBreak(4));
    EXPECT_FALSE(f.HasHPageBreak(3));
    f.SetCellValue(2, 1, WideString(u"*"));
    f.SetCellValue(5, 1, WideString(u"*"));
    f.DeleteMarkedRows(u"*");
    EXPECT_EQ(column(1), "a;b;;");
    EXPECT_EQ(column(2), "1;3;4;");
}

TEST(BiffFileInterface, FontIndexesSkipFour) {
    TBook book;
    TBiffFile& f = book.File;
    const Integer records = f.GetTWorkbook()->Globals().Fonts().Count();
    EXPECT_EQ(f.FontListCount(), records + 1);
    const Integer added = f.AddFont(TDreFont{u"Gulim", 220});
    EXPECT_EQ(added, records + 1) << "the new record's index, past the gap at 4";
    EXPECT_EQ(f.GetFontList(added).Name, u"Gulim");
    EXPECT_EQ(f.GetFontList(4).Name, f.GetFontList(0).Name);
    f.SetFontList(4, TDreFont{u"Dotum", 180});
    EXPECT_NE(f.GetFontList(0).Name, u"Dotum") << "index 4 is not set";
    EXPECT_EQ(f.GetFontList(99).Name, f.GetFontList(0).Name);
    EXPECT_EQ(f.AddFont(TDreFont{u"Gulim", 220}), added) << "an equal font is found";
}

TEST(BiffFileInterface, HyperLinksCountFromOne) {
    TBook book;
    TBiffFile& f = book.File;
    THyperLink web;
    web.Text = u"https://school.example/marks";
    web.Description = u"marks";
    EXPECT_EQ(f.AddHyperLink(TBiffCellRange{2, 3, 2, 3}, web), 1);
    THyperLink other = web;
    other.Text = u"https://school.example/other";
    EXPECT_EQ(f.AddHyperLink(TBiffCellRange{1, 8, 2, 9}, other), 2);
    ASSERT_EQ(f.HyperLinkCount(), 2);
    EXPECT_EQ(f.GetHyperLink(1).Text, web.Text);
    EXPECT_EQ(f.GetHyperLinkCellRange(2), (TBiffCellRange{1, 8, 2, 9}));
    f.SetHyperLinkCellRange(2, TBiffCellRange{4, 10, 4, 10});
    other.Description = u"elsewhere";
    f.SetHyperLink(2, other);
    std::unique_ptr<TBiffFile> back = book.Reloaded();
    ASSERT_EQ(back->HyperLinkCount(), 2);
    EXPECT_EQ(back->GetHyperLinkCellRange(2), (TBiffCellRange{4, 10, 4, 10}));
    EXPECT_EQ(back->GetHyperLink(2).Description, u"elsewhere");
    back->DeleteHyperLink(1);
    EXPECT_EQ(back->HyperLinkCount(), 1);
    EXPECT_EQ(back->GetHyperLink(1).Text, other.Text);
}

// Indexes and arguments out of range raise their messages and change nothing.
TEST(BiffFileInterface, IndexAndArgumentErrors) {
    const struct {
        std::function<void(TBiffFile&)> Call;
        std::string Message;
    } cases[] = {
        {[](TBiffFile& f) { f.GetRangeName(0); }, "The index \"0\" of the property \"RangeIndex\" is not in the range 1-1"},
        {[](TBiffFile& f) { f.GetRangeR1(2); }, "The index \"2\" of the property \"RangeIndex\" is not in the range 1-1"},
        {[](TBiffFile& f) { f.SetRangeC2(2, 1); }, "The index \"2\" of the property \"RangeIndex\" is not in the range 1-1"},
        {[](TBiffFile& f) { f.GetRangeSheet(-1); }, "The index \"-1\" of the property \"RangeIndex\" is not in the range 1-1"},
        {[](TBiffFile& f) { f.SetBounds(3); }, "The index \"3\" of the property \"RangeIndex\" is not in the range 1-1"},
        {[](TBiffFile& f) { f.GetHyperLink(1); }, "The index \"1\" of the property \"HyperLinkIndex\" is not in the range 1-0"},
        {[](TBiffFile& f) { f.SetHyperLink(0, {}); }, "The index \"0\" of the property \"HyperLinkIndex\" is not in the range 1-0"},
        {[](TBiffFile& f) { f.GetHyperLinkCellRange(1); }, "The index \"1\" of the property \"HyperLinkIndex\" is not in the range 1-0"},
        {[](TBiffFile& f) { f.SetHyperLinkCellRange(1, {}); }, "The index \"1\" of the property \"HyperLinkIndex\" is not in the range 1-0"},
        {[](TBiffFile& f) { f.DeleteHyperLink(1); }, "The index \"1\" of the property \"HyperLinkIndex\" is not in the range 1-0"},
        {[](TBiffFile& f) { f.InsertAndCopyRows(3, 2, 5, 1, false); }, "Ivalid arguments to call InsertAndCopyRows"},
        {[](TBiffFile& f) { f.InsertAndCopyRows(1, 4, 3, 1, false); }, "Ivalid arguments to call InsertAndCopyRows"},
        {[](TBiffFile& f) { f.InsertAndCopyRows(1, 2, 65536, 1, false); }, "Ivalid arguments to call InsertAndCopyRows"},
        {[](TBiffFile& f) { f.SetPrintScale(65536); }, "The index \"65536\" of the property \"PrintScale\" is not in the range 0-65535"},
        {[](TBiffFile& f) { f.SetRowHidden(65537, true); }, "Invalid Row (65536)"},
        {[](TBiffFile& f) { f.SetColumnHidden(257, true); }, "Invalid Column (256)"},
        {[](TBiffFile& f) { f.SetColumnFormat(0, 15); }, "Invalid Column (-1)"},
        {[](TBiffFile& f) { f.SetRowFormat(0, 15); }, "Invalid Row (-1)"},
        {[](TBiffFile& f) { f.GetAutoRowHeight(0); }, "Invalid Row (-1)"},
        // A range that runs off the sheet is refused before its first line changes.
        {[](TBiffFile& f) { f.SetColOutlineLevel(250, 300, 2); }, "Invalid Column (299)"},
        {[](TBiffFile& f) { f.SetColOutlineLevel(0, 3, 2); }, "Invalid Column (-1)"},
        {[](TBiffFile& f) { f.SetRowOutlineLevel(65530, 70000, 2); }, "Invalid Row (69999)"},
        {[](TBiffFile& f) { f.SetRowOutlineLevel(0, 3, 2); }, "Invalid Row (-1)"},
        {[](TBiffFile& f) { f.InsertHPageBreak(70000); }, "Invalid Row (69999)"},
        {[](TBiffFile& f) { f.InsertVPageBreak(300); }, "Invalid Column (299)"},
        {[](TBiffFile& f) { f.SetActiveSheet(3), f.GetActiveSheetVisible(); },
         "The index \"3\" of the property \"ActiveSheet\" is not in the range 1-2"},
    };
    for (const auto& c : cases) {
        TBook book;
        TMemoryStream before;
        book.File.GetTWorkbook()->SaveToStream(&before);
        EXPECT_EQ(MessageOf([&] { c.Call(book.File); }), c.Message);
        book.File.SetActiveSheet(1);
        TMemoryStream after;
        book.File.GetTWorkbook()->SaveToStream(&after);
        EXPECT_EQ(before.Bytes(), after.Bytes()) << c.Message;
    }
    TBook book;
    EXPECT_FALSE(book.File.GetColumnHidden(257)) << "no error, nothing touched";
    EXPECT_FALSE(book.File.GetColumnHidden(0));
    EXPECT_EQ(RangeText(book.File.GetCellMergedList(5)), "1,1,1,1");
    EXPECT_EQ(RangeText(book.File.GetCellMergedList(-1)), "1,1,1,1");
}

// A sheet that is no worksheet answers the neutral values, and the setters change nothing.
TEST(BiffFileInterface, ASheetThatIsNoWorksheetAnswersNeutralValuesAndKeepsItsRecords) {
    TOneWorkbookStore store(ChartOnlyWorkbook());
    TBiffAdapter adapter(nullptr);
    adapter.SetTemplateStore(&store);
    std::unique_ptr<TWorkbookFile> f(adapter.GetWorkbook());
    f->Connect();
    f->OpenFile("chart.xls");
    auto* biff = static_cast<TBiffFile*>(f.get());
    TMemoryStream before;
    biff->GetTWorkbook()->SaveToStream(&before);
    THyperLink link;
    link.Text = u"https://school.example";
    f->SetRowHidden(2, true);
    f->SetColumnHidden(2, true);
    f->SetAutoRowHeight(2, false);
    f->SetColumnFormat(2, 16);
    f->SetRowFormat(2, 16);
    f->SetColOutlineLevel(1, 3, 2);
    f->SetPageHeader(u"h");
    f->SetPageFooter(u"f");
    f->SetShowGridLines(false);
    f->SetShowGridHeaders(false);
    f->SetPrintGridLines(false);
    f->SetMargins(TBiffMargins{1, 1, 1, 1, 1, 1});
    f->SetPrintScale(50);
    f->SetPrintOptions(1);
    f->SetPrintToFit(true);
    f->SetPrintNumberOfHorizontalPages(3);
    f->SetPrintNumberOfVerticalPages(3);
    f->InsertHPageBreak(3);
    f->InsertVPageBreak(3);
    f->MergeCells(1, 1, 2, 2);
    f->UnMergeCells(1, 1, 2, 2);
    f->InsertAndCopyRows(1, 1, 2, 1, false);
    f->DeleteRows(1, 1);
    f->DeleteMarkedRows(u"");
    f->MakePageBreaks(u"");
    f->AssignComment(1, 0, u"x");
    f->AssignCellData(1, 0, 1.0);
    f->AssignCellValueX2(1, 1, TBiffCellValue{WideString(u"x"), -1, false}, {{1, 0}});
    EXPECT_EQ(f->AddHyperLink(TBiffCellRange{1, 1, 1, 1}, link), 0);
    f->RefreshPivotTables();
    f->RefreshChartRanges(u"Chart");
    TMemoryStream after;
    biff->GetTWorkbook()->SaveToStream(&after);
    EXPECT_EQ(before.Bytes(), after.Bytes());

    TBiffCellValue v;
    TRTFRunList runs{{1, 1}};
    f->GetCellValueX2(1, 1, v, runs);
    EXPECT_TRUE(VarIsEmpty(v.Value) && v.XF == -1 && runs.empty());
    const std::pair<const char*, std::function<Integer()>> answers[] = {
        {"row hidden false", [&] { return Integer(f->GetRowHidden(2)); }},
        {"column hidden false", [&] { return Integer(f->GetColumnHidden(2)); }},
        {"auto height true", [&] { return Integer(!f->GetAutoRowHeight(2)); }},
        {"column outline 0", [&] { return f->GetColOutlineLevel(1); }},
        {"grid lines shown", [&] { return Integer(!f->GetShowGridLines()); }},
        {"headers shown", [&] { return Integer(!f->GetShowGridHeaders()); }},
        {"grid lines printed", [&] { return Integer(!f->GetPrintGridLines()); }},
        {"scale 100", [&] { return f->GetPrintScale() - 100; }},
        {"options 0", [&] { return Integer(f->GetPrintOptions()); }},
        {"no fitting", [&] { return Integer(f->GetPrintToFit()); }},
        {"1 page across", [&] { return f->GetPrintNumberOfHorizontalPages() - 1; }},
        {"1 page down", [&] { return f->GetPrintNumberOfVerticalPages() - 1; }},
        {"no page breaks", [&] { return Integer(f->HasHPageBreak(3) || f->HasVPageBreak(3)); }},
        {"no merges", [&] { return f->CellMergedListCount(); }},
        {"merge list 1,1,1,1", [&] { return Integer(!(f->GetCellMergedList(0) == TBiffCellRange{1, 1, 1, 1})); }},
        {"no cells", [&] { return f->CellCount(1) + f->ColIndexCount(1) + f->ColByIndex(1, 1); }},
        {"no links", [&] { return f->HyperLinkCount(); }},
        {"no link 1", [&] { return Integer(MessageOf([&] { f->GetHyperLink(1); }).empty()); }},
        {"empty header", [&] { return Integer(f->GetPageHeader().size() + f->GetPageFooter().size()); }},
        {"visible", [&] { return Integer(f->GetActiveSheetVisible()); }},
    };
    for (const auto& [what, answer] : answers) EXPECT_EQ(answer(), 0) << what;
}

// ---- Fill patterns and ranges ---------------------------------------------------------------

TEST(CreateBmpPattern, DrawsTheTileOverTheWholeBitmap) {
    const TColor fg = 0x0000FF, bg = 0xFFFFFF;
    const struct {
        Integer Pattern;
        const char* Rows;  // '#' foreground, '.' background, eight rows of eight
    } cases[] = {
        {1, "........|........|........|........|........|........|........|........"},
        {2, "########|########|########|########|########|########|########|########"},
        {3, "#.#.#.#.|.#.#.#.#|#.#.#.#.|.#.#.#.#|#.#.#.#.|.#.#.#.#|#.#.#.#.|.#.#.#.#"},
        {5, "#...#...|..#...#.|#...#...|..#...#.|#...#...|..#...#.|#...#...|..#...#."},
        {4, ".###.###|##.###.#|.###.###|##.###.#|.###.###|##.###.#|.###.###|##.###.#"},
        {6, "########|########|........|........|########|########|........|........"},
        {9, "..##..##|.##..##.|##..##..|...#...#|..##..##|.##..##.|##..##..|...#...#"},
        {15, "...#...#|..#...#.|.#...#..|#...#...|...#...#|..#...#.|.#...#..|#...#..."},
        {16, "########|#...#...|#...#...|#...#...|########|#...#...|#...#...|#...#..."},
        {19, "#.......|........|....#...|........|#.......|........|....#...|........"},
        {99, "........|........|........|........|........|........|........|........"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<TBitmap> b = CreateBmpPattern(c.Pattern, fg, bg);
        ASSERT_EQ(b->Width(), 8);
        ASSERT_EQ(b->Height(), 8);
        std::string rows;
        for (int y = 0; y < 8; ++y) {
            if (y) rows += '|';
            for (int x = 0; x < 8; ++x) rows += b->Canvas()->Pixels(x, y) == fg ? '#' : '.';
        }
        EXPECT_EQ(rows, c.Rows) << c.Pattern;
    }
}

TEST(LoadWmf, LeavesTheGraphicAndTheStreamAsTheyAre) {
    TBitmap picture(3, 2, pf24bit);
    picture.Canvas()->SetPixels(1, 1, TColor(0x00FF00));
    TMemoryStream wmf;
    const Byte header[] = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0};
    wmf.WriteBuffer(header, sizeof header);
    wmf.Seek(2, soBeginning);
    LoadWmf(&wmf, &picture);
    EXPECT_EQ(picture.Width(), 3);
    EXPECT_EQ(picture.Height(), 2);
    EXPECT_EQ(picture.Canvas()->Pixels(1, 1), TColor(0x00FF00));
    EXPECT_EQ(wmf.Position(), 2);
}

TEST(OffsetRange, MovesBothCornersOfTheRange) {
    EXPECT_EQ(OffsetRange(TBiffCellRange{2, 3, 4, 5}, 10, -1), (TBiffCellRange{1, 13, 3, 15}));
    EXPECT_EQ(OffsetRange(TBiffCellRange{0, 0, 0, 0}, 1, 1), (TBiffCellRange{1, 1, 1, 1}));
}

// What the setters change, as another reader reads it from the saved file.
TEST(BiffFileInterface, PeersReadWhatTheSettersChanged) {
    TBook book;
    TBiffFile& f = book.File;
    f.SetPageHeader(u"&CMarks");
    f.SetPageFooter(u"&P");
    f.SetMargins(TBiffMargins{0.5, 0.75, 1.0, 1.25, 0.3, 0.3});
    f.SetPrintScale(85);
    f.SetPrintGridLines(true);
    f.SetShowGridLines(false);
    f.SetRowHidden(4, true);
    f.SetColumnHidden(3, true);
    f.InsertHPageBreak(10);
    f.InsertVPageBreak(4);
    THyperLink web;
    web.Text = u"https://school.example/marks";
    f.AddHyperLink(TBiffCellRange{2, 3, 2, 3}, web);
    zvtest::TTempDir dir;
    const std::string file = dir.File("setters.xls");
    f.SetRangeR2(1, 9);
    SaveTo(f, file);
    const zvtest::TRun r = zvtest::RunCommand(
        "/usr/bin/python3 -c \""
        "import sys, xlrd\n"
        "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
        "s = b.sheet_by_index(0)\n"
        "print(b.name_obj_list[0].name, b.name_obj_list[0].result.text)\n"
        "print(s.show_grid_lines)\n"
        "print(s.rowinfo_map[3].hidden, s.colinfo_map[2].hidden)\n"
        "print(s.horizontal_page_breaks, s.vertical_page_breaks)\n"
        "print([(l.frowx, l.fcolx, l.url_or_path) for l in s.hyperlink_list])\n"
        "\" '" + file + "' 2>&1");
    EXPECT_EQ(r.Output,
              "Marks Sheet1!$B$2:$D$9\n"
              "0\n"
              "1 1\n"
              "[(9, 0, 255)] [(3, 0, 65535)]\n"
              "[(2, 1, 'https://school.example/marks')]\n");
}

// The active sheet is kept between cell reads: every way the sheet under the active number
// changes (choosing another number, sheets inserted or deleted before it, the workbook read
// again, a new workbook object) reads the sheet that is there now.
TEST(BiffFileInterface, CellReadsFollowTheActiveSheetThroughEveryChange) {
    TTempDir dir;
    const std::string path = dir.Path() + "/three.xls";
    {
        TBiffFile f;
        NumberedSheets(f);
        SaveTo(f, path);
    }
    auto valueAt = [](TBiffFile& f) {
        const TBiffVariant v = f.GetCellValue(1, 1);
        return std::holds_alternative<double>(v) ? std::get<double>(v) : -1.0;
    };
    TBiffFile f;
    f.Connect();
    f.OpenFile(path.c_str());
    f.SetActiveSheet(2);
    EXPECT_EQ(valueAt(f), 2.0);
    f.SetActiveSheet(3);
    EXPECT_EQ(valueAt(f), 3.0);
    f.SetActiveSheet(1);
    EXPECT_EQ(valueAt(f), 1.0);
    // A new empty sheet before the first: number 1 is the new sheet, number 2 the old first.
    f.InsertAndCopySheets(-1, 1, 1);
    EXPECT_EQ(valueAt(f), -1.0);
    EXPECT_EQ(f.MaxRow(), 0);
    f.SetActiveSheet(2);
    EXPECT_EQ(valueAt(f), 1.0);
    // Deleting the active sheet: the number now holds the next one.
    f.DeleteSheet(1);
    EXPECT_EQ(valueAt(f), 2.0);
    EXPECT_EQ(f.SheetCount(), 3);
    // A copy of sheet 3 inserted before it: number 3 is the copy.
    f.SetActiveSheet(3);
    f.SetCellValue(1, 1, 33.0);
    f.InsertAndCopySheets(3, 3, 1);
    EXPECT_EQ(valueAt(f), 33.0);
    f.SetCellValue(1, 1, 44.0);
    f.SetActiveSheet(4);
    EXPECT_EQ(valueAt(f), 33.0);
    // Read again from the file: its sheets, not the ones edited.
    f.OpenFile(path.c_str());
    f.SetActiveSheet(3);
    EXPECT_EQ(valueAt(f), 3.0);
    f.SetActiveSheet(4);
    EXPECT_THROW(f.GetCellValue(1, 1), EWorkbookException);
    // A new workbook object in place of the old one.
    f.SetActiveSheet(2);
    EXPECT_EQ(valueAt(f), 2.0);
    f.Disconnect();
    f.Connect();
    f.NewFile(2);
    EXPECT_EQ(valueAt(f), -1.0);
    f.SetCellValue(1, 1, 7.0);
    EXPECT_EQ(valueAt(f), 7.0);
    f.Disconnect();
    EXPECT_THROW(f.GetCellValue(1, 1), EWorkbookException);
}

// Rows of every kind written, read back (the loaded rows are kept as their bytes) and written
// again give the same file; their settings read back the same, and edits made after loading
// leave the same workbook as the same edits on the workbook that wrote it.
TEST(BiffFileLoad, RowsOfEveryKindRoundTripAndEditAlike) {
    TBiffFile original;
    original.Connect();
    original.NewFile(1);
    for (Integer r = 1; r <= 40; ++r) original.SetCellValue(r, 1 + r % 3, double(r));
    original.SetRowHidden(3, true);
    original.SetRowHeight(5, 600);
    original.SetRowOutlineLevel(7, 9, 2);
    original.SetRowFormat(11, 16);
    original.SetAutoRowHeight(13, false);
    original.SetRowHeight(50, 400);  // a row with no cells
    original.SetRowHidden(51, true);
    auto saved = [](TBiffFile& f) {
        TMemoryStream s;
        f.SaveAsXls(AnsiString(), &s);
        return s.Bytes();
    };
    const TBytes first = saved(original);
    TBiffFile loaded;
    loaded.Connect();
    TMemoryStream in;
    in.WriteBuffer(first.data(), Int64(first.size()));
    loaded.LoadFromStream(&in);
    EXPECT_EQ(saved(loaded), first);
    for (Integer r = 1; r <= 52; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(loaded.GetRowHidden(r), original.GetRowHidden(r));
        EXPECT_EQ(loaded.GetRowHeight(r), original.GetRowHeight(r));
        EXPECT_EQ(loaded.GetRowOutlineLevel(r), original.GetRowOutlineLevel(r));
        EXPECT_EQ(loaded.GetRowFormat(r), original.GetRowFormat(r));
        EXPECT_EQ(loaded.GetAutoRowHeight(r), original.GetAutoRowHeight(r));
        EXPECT_EQ(loaded.IsEmptyRow(r), original.IsEmptyRow(r));
    }
    EXPECT_EQ(loaded.MaxRow(), original.MaxRow());
    EXPECT_EQ(loaded.MaxCol(), original.MaxCol());
    for (TBiffFile* f : {&original, &loaded}) {
        f->SetRowHeight(5, 700);
        f->SetCellValue(50, 4, 1.0);
        f->SetCellValue(2, 3, TBiffVariant{});
        f->InsertAndCopyRows(3, 5, 20, 2, false);
        f->DeleteRows(1, 2);
        f->SetRowHidden(60, true);
    }
    EXPECT_EQ(saved(loaded), saved(original));
}

// MaxRow and MaxCol each walk the sheet their own way (the last row from the end, the last
// cell of each row): on every sheet of every workbook fixture they give what Extent gives,
// and every cell past them is empty.
TEST(BiffFileLoad, MaxRowAndMaxColAreTheExtentOnEveryFixture) {
    int sheets = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZV_TEST_DATA)) {
        if (entry.path().extension() != ".xls") continue;
        SCOPED_TRACE(entry.path().filename().string());
        TBiffFile f;
        f.Connect();
        f.OpenFile(entry.path().string().c_str());
        for (Integer s = 1; s <= f.SheetCount(); ++s) {
            SCOPED_TRACE(s);
            f.SetActiveSheet(s);
            ++sheets;
            Integer rows = -1, cols = -1;
            f.Extent(rows, cols);
            EXPECT_EQ(f.MaxRow(), rows);
            EXPECT_EQ(f.MaxCol(), cols);
            for (Integer c = 1; c <= std::min(cols + 1, 256); ++c)
                if (rows < 65536) EXPECT_TRUE(VarIsEmpty(f.GetCellValue(rows + 1, c))) << c;
            for (Integer r = 1; r <= std::min(rows + 1, 65536); ++r)
                if (cols < 256) EXPECT_TRUE(VarIsEmpty(f.GetCellValue(r, cols + 1))) << r;
        }
    }
    EXPECT_GT(sheets, 20);
}

// The shared strings count the cells that name them through every way cells go: a deleted
// sheet gives its texts back, and after the workbook is read again (the cells of the one
// before go uncounted) an edit gives back the text it replaces; a save keeps only the texts
// still named.
TEST(BiffFileLoad, SharedStringsCountTheirCellsAfterSheetsGoAndAfterAReload) {
    TBiffFile original;
    original.Connect();
    original.NewFile(2);
    original.SetCellValue(1, 1, WideString(u"하나"));
    original.SetCellValue(2, 3, WideString(u"같이"));
    original.SetActiveSheet(2);
    original.SetCellValue(1, 1, WideString(u"둘"));
    original.SetCellValue(3, 2, WideString(u"같이"));
    TMemoryStream saved;
    original.SaveAsXls(AnsiString(), &saved);
    auto texts = [](TBiffFile& f) {
        TMemoryStream s;
        f.SaveAsXls(AnsiString(), &s);
        TBiffFile back;
        back.Connect();
        s.Seek(0, soBeginning);
        back.LoadFromStream(&s);
        TSST& sst = back.GetTWorkbook()->Globals().SST();
        std::vector<WideString> list;
        for (int i = 0; i < sst.Count(); ++i) list.push_back(sst.EntryText(sst.GetItems(i)));
        std::sort(list.begin(), list.end());
        return list;
    };
    const std::vector<WideString> all = {u"같이", u"둘", u"하나"};
    TBiffFile f;
    f.Connect();
    for (int load = 0; load < 3; ++load) {
        SCOPED_TRACE(load);
        saved.Seek(0, soBeginning);
        f.LoadFromStream(&saved);
        EXPECT_EQ(texts(f), all);
        if (load == 1) {
            f.SetActiveSheet(1);
            f.SetCellValue(1, 1, 5.0);
            EXPECT_EQ(texts(f), (std::vector<WideString>{u"같이", u"둘"}));
        }
        if (load == 2) {
            f.SetActiveSheet(2);
            f.DeleteSheet(1);
            EXPECT_EQ(texts(f), (std::vector<WideString>{u"같이", u"하나"}));
        }
    }
}
