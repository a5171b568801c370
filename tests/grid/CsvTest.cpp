// Delimited, plain and fixed-width text: field coding, the delimiter guess, round trips over
// the writer's flags, quoted fields across line ends, and python's csv as a peer both ways.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "GridTestUtil.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/FileLock.h"
#include "tests/support/TestSupport.h"

namespace {

using Cells = std::map<std::pair<int, int>, AnsiString>;  // (row, col) -> text

using gridtest::Fill;

// The CSV bytes of one row of texts under the flags set by Setup.
template <class Setup>
std::string WriteRow(const std::vector<AnsiString>& row, Setup setup) {
    zvtest::TTempDir dir;
    ZIzeDavudaVeda g(nullptr);
    Fill(g, {row});
    setup(g);
    const std::string f = dir.File("r.csv");
    g.SaveToCSV(f.c_str());
    return zvtest::ReadFileBytes(f);
}

TEST(GridCsv, FieldCoding) {
    struct Case {
        const char* name;
        AnsiString text;
        bool multi, tilde, quoteEmpty;
        std::string field;
    };
    const Case cases[] = {
        {"quote", "a\"b", false, false, true, "\"a\"\"b\""},
        {"delimiter", "a,b", false, false, true, "\"a,b\""},
        {"two lines", "x\r\ny", true, false, true, "\"x\x0By\""},
        {"two lines, single-line grid", "x\r\ny", false, false, true, "\"x\x0By\""},
        {"lone LF", "x\ny", false, false, true, "\"x\ny\""},
        {"empty", "", false, false, true, "\"\""},
        {"empty, not quoted", "", false, false, false, ""},
        {"tilde empty", "", false, true, true, "^"},
        {"tilde two lines", "x\r\ny", true, true, true, "x~y"},
        {"plain", "abc", false, false, true, "abc"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string bytes = WriteRow({k.text, "z"}, [&](ZIzeDavudaVeda& g) {
            g.SetMultilinecells(k.multi);
            g.TildeCSV = k.tilde;
            g.QuoteEmptyCells = k.quoteEmpty;
        });
        EXPECT_EQ(bytes, k.field + ",z\r\n");
    }
}

// Loads bytes as CSV into a fresh multi-line grid without fixed cells.
void LoadBytes(ZIzeDavudaVeda& g, const std::string& bytes, char delimiter = '\0') {
    zvtest::TTempDir dir;
    const std::string f = dir.File("in.csv");
    ASSERT_TRUE(zvtest::WriteFileBytes(f, bytes));
    g.SetFixedCols(0);
    g.SetFixedRows(0);
    g.SetMultilinecells(true);
    g.Delimiter = delimiter;
    g.LoadFromCSV(f.c_str());
}

TEST(GridCsv, DelimiterGuess) {
    struct Case {
        std::string bytes;
        std::vector<std::vector<AnsiString>> rows;
    };
    const Case cases[] = {
        {"a;b;c\r\n1;2;3\r\n", {{"a", "b", "c"}, {"1", "2", "3"}}},  // equal counts in two lines
        {"a,b|c\r\n", {{"a", "b|c"}}},                              // "," before "|", one line
        {"x\ty\r\n1\t2\r\n", {{"x", "y"}, {"1", "2"}}},
        {"one\r\ntwo\r\n", {{"one"}, {"two"}}},                     // no candidate: one field
        {"\"a;b\",c\r\n\"d;e\",f\r\n", {{"a;b", "c"}, {"d;e", "f"}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.bytes);
        ZIzeDavudaVeda g(nullptr);
        LoadBytes(g, k.bytes);
        EXPECT_EQ(g.Delimiter, '\0');  // the guess is not kept
        EXPECT_EQ(g.RowCount(), int(k.rows.size()));
        for (std::size_t r = 0; r < k.rows.size(); ++r)
            for (std::size_t c = 0; c < k.rows[r].size(); ++c) EXPECT_EQ(g.GetCellEx(int(c), int(r)), k.rows[r][c]);
    }
}

TEST(GridCsv, QuotedFieldsRunAcrossLineEnds) {
    ZIzeDavudaVeda g(nullptr);
    LoadBytes(g, "a,\"x\r\ny, \"\"q\"\"\",b\r\nc,\"d\"\r\n", ',');
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.GetCellEx(1, 0), "x\r\ny, \"q\"");
    EXPECT_EQ(g.GetCellEx(2, 0), "b");
    EXPECT_EQ(g.GetCellEx(0, 1), "c");
    EXPECT_EQ(g.GetCellEx(1, 1), "d");

    ZIzeDavudaVeda h(nullptr);
    LoadBytes(h, "a,\"never closed\r\nrest", ',');
    EXPECT_EQ(h.GetCellEx(1, 0), "never closed\r\nrest");  // the text is kept, not dropped
}

TEST(GridCsv, RoundTripsOverTheFlags) {
    const std::vector<std::vector<AnsiString>> rows = {
        {AnsiString("가나다"), "a,b", "say \"hi\""},
        {AnsiString("줄1\r\n줄2"), "", "semi;colon"},
        {"tab\there", AnsiString("값 \"인용\", 쉼표"), "|pipe|"},
    };
    struct Flags {
        char delimiter;
        bool always, quoteEmpty, tilde;
    };
    const Flags flags[] = {
        {',', false, true, false}, {',', true, true, false},  {',', false, false, false},
        {';', false, true, false}, {'\t', true, false, false}, {'|', false, true, false},
        {',', false, true, true},  {';', true, true, true},
    };
    zvtest::TTempDir dir;
    for (const Flags& k : flags) {
        SCOPED_TRACE(std::string("delimiter ") + k.delimiter + " always " + std::to_string(k.always) + " empty " +
                     std::to_string(k.quoteEmpty) + " tilde " + std::to_string(k.tilde));
        ZIzeDavudaVeda g(nullptr);
        Fill(g, rows);
        g.SetMultilinecells(true);
        g.Delimiter = k.delimiter;
        g.AlwaysQuotes = k.always;
        g.QuoteEmptyCells = k.quoteEmpty;
        g.TildeCSV = k.tilde;
        const std::string f = dir.File("rt.csv");
        g.SaveToCSV(f.c_str());
        ZIzeDavudaVeda h(nullptr);
        h.TildeCSV = k.tilde;
        LoadBytes(h, zvtest::ReadFileBytes(f), k.delimiter);
        ASSERT_EQ(h.RowCount(), 3);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) EXPECT_EQ(h.GetCellEx(c, r), rows[r][c]) << r << "," << c;
    }
}

TEST(GridCsv, AppendAddsToTheFileAndLoadReplacesRowCount) {
    zvtest::TTempDir dir;
    const std::string f = dir.File("a.csv");
    ZIzeDavudaVeda g(nullptr);
    Fill(g, {{"1", "2"}});
    g.SaveToCSV(f.c_str());
    g.AppendToCSV(f.c_str());
    EXPECT_EQ(zvtest::ReadFileBytes(f), "1,2\r\n1,2\r\n");

    ZIzeDavudaVeda h(nullptr);
    Fill(h, {{"x"}, {"x"}, {"x"}, {"x"}, {"x"}});
    h.LoadFromCSV(f.c_str());
    EXPECT_EQ(h.RowCount(), 2);
    EXPECT_EQ(h.ColCount(), 2);
    h.InsertFromCSV(f.c_str());
    EXPECT_EQ(h.RowCount(), 4);
    EXPECT_EQ(h.GetCellEx(1, 3), "2");

    try {
        g.SaveToCSV(dir.File("missing/x.csv").c_str());
        ADD_FAILURE() << "no error";
    } catch (const EDarAvodError& e) {
        EXPECT_EQ(e.Message(), "Cannot Create file " + AnsiString(dir.File("missing/x.csv")) + ". " + SysErrorMessage(ENOENT));
    }
}

// The rows "writer,n" of the file, each writer's in file order.
std::map<std::string, std::vector<int>> RowsByWriter(const std::string& f) {
    std::map<std::string, std::vector<int>> got;
    std::istringstream lines(zvtest::ReadFileBytes(f));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t comma = line.find(',');
        EXPECT_NE(comma, std::string::npos) << line;
        if (comma == std::string::npos) continue;
        got[line.substr(0, comma)].push_back(std::atoi(line.c_str() + comma + 1));
    }
    return got;
}

// Appends rows "w,0" to "w,<rows - 1>" to f one by one: 0, or 1 when one was refused.
int AppendRows(int w, const std::string& f, int rows) {
    ZIzeDavudaVeda g(nullptr);
    Fill(g, {{IntToStr(w), ""}});
    for (int n = 0; n < rows; ++n) {
        g.SetCellEx(1, 0, IntToStr(n));
        try {
            g.AppendToCSV(f.c_str());
        } catch (const EDarAvodError& e) {
            std::fprintf(stderr, "writer %d, row %d: %s\n", w, n, e.Message().c_str());
            return 1;
        }
    }
    return 0;
}

// What a writer of AppendConcurrently met: refusals by the lock that others kept for the
// whole wait, each told with the lock's reason and retried; Other, any other refusal.
struct TWriterTally {
    int Told = 0, MostForOneRow = 0;
    std::string Other;
};

// Appends rows "w,0" to "w,<rows - 1>" to f one by one. A row refused because the others kept
// the file locked all the wait is told so and tried again, up to kTries times; any other
// refusal ends the writer. The tally goes to Report as "told most|other".
constexpr int kTries = 25;
int AppendRowsRetrying(int w, const std::string& f, int rows, int Report) {
    ZIzeDavudaVeda g(nullptr);
    Fill(g, {{IntToStr(w), ""}});
    TWriterTally tally;
    const std::string busy = "Cannot Create file " + f + ". " + TFileRewriteLock::BusyText;
    for (int n = 0; n < rows && tally.Other.empty(); ++n) {
        g.SetCellEx(1, 0, IntToStr(n));
        for (int tries = 1;; ++tries) {
            try {
                g.AppendToCSV(f.c_str());
                break;
            } catch (const EDarAvodError& e) {
                if (e.Message() != busy) {
                    tally.Other = "row " + std::to_string(n) + ": " + e.Message();
                    break;
                }
                ++tally.Told;
                tally.MostForOneRow = std::max(tally.MostForOneRow, tries);
                if (tries == kTries) {
                    tally.Other = "row " + std::to_string(n) + " refused " + std::to_string(tries) + " times";
                    break;
                }
            }
        }
    }
    const std::string said = std::to_string(tally.Told) + " " + std::to_string(tally.MostForOneRow) + "|" + tally.Other;
    return ::write(Report, said.data(), said.size()) == ssize_t(said.size()) ? 0 : 91;
}

// Writers programs appending PerWriter rows each to one file, row by row: each writer's rows
// in the file, in file order, and what each writer met.
std::map<std::string, std::vector<int>> AppendConcurrently(const std::string& f, int Writers, int PerWriter,
                                                           std::vector<TWriterTally>& Tallies) {
    std::vector<pid_t> writers;
    std::vector<int> reports;
    for (int w = 1; w <= Writers; ++w) {
        int report[2];
        EXPECT_EQ(::pipe(report), 0);
        writers.push_back(zvtest::StartChild([&f, w, PerWriter, report] {
            ::close(report[0]);
            // As a plain user would, even as root: a folder's mode bits count.
            zvtest::TModeBitsObeyed modes;
            if (!modes.Held()) return 2;
            return AppendRowsRetrying(w, f, PerWriter, report[1]);
        }));
        ::close(report[1]);
        reports.push_back(report[0]);
    }
    Tallies.assign(std::size_t(Writers), {});
    for (int w = 0; w < Writers; ++w) {
        std::string said;
        char buffer[512];
        for (ssize_t n; (n = ::read(reports[std::size_t(w)], buffer, sizeof buffer)) > 0;) said.append(buffer, std::size_t(n));
        ::close(reports[std::size_t(w)]);
        EXPECT_EQ(zvtest::WaitChild(writers[std::size_t(w)]), 0) << "writer " << w + 1;
        TWriterTally& t = Tallies[std::size_t(w)];
        const std::size_t bar = said.find('|');
        if (bar == std::string::npos) {
            t.Other = "no report";
            continue;
        }
        std::sscanf(said.c_str(), "%d %d", &t.Told, &t.MostForOneRow);
        t.Other = said.substr(bar + 1);
    }
    return RowsByWriter(f);
}

// Every row of every writer lands, each writer's in its order, once: the lock keeps one's
// read and replace from another's. On a busy machine a writer may wait out the bounded wait
// while the others take the lock in turn: it is then told so ("Another program keeps the file
// locked.") with nothing written, and its retry lands. A row lost silently, a row written
// twice, another refusal, or a refusal whose retries never land fails (before: rows lost
// between one's read and the other's replace).
// In a folder the writers may write and enter but not list (0333), the folder cannot be
// opened to be locked (before: they appended unlocked there and lost about half the rows).
TEST(GridCsv, ProgramsAppendingAtOnceKeepEveryRow) {
    const struct {
        int Writers, PerWriter;
        mode_t Mode;
    } cases[] = {{2, 150, 0700}, {8, 200, 0700}, {2, 150, 0333}};
    for (const auto& c : cases) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%o", unsigned(c.Mode));
        SCOPED_TRACE(std::to_string(c.Writers) + " writers, folder mode " + mode);
        zvtest::TTempDir dir;
        ASSERT_EQ(::mkdir(dir.File("f").c_str(), c.Mode), 0);
        ASSERT_EQ(::chmod(dir.File("f").c_str(), c.Mode), 0);
        std::vector<TWriterTally> tallies;
        const auto got = AppendConcurrently(dir.File("f/shared.csv"), c.Writers, c.PerWriter, tallies);
        ::chmod(dir.File("f").c_str(), 0700);
        std::vector<int> all(std::size_t(c.PerWriter));
        for (int n = 0; n < c.PerWriter; ++n) all[std::size_t(n)] = n;
        EXPECT_EQ(got.size(), std::size_t(c.Writers));
        int told = 0, most = 0;
        for (int w = 1; w <= c.Writers; ++w) {
            const TWriterTally& t = tallies[std::size_t(w - 1)];
            EXPECT_EQ(t.Other, "") << "writer " << w;
            told += t.Told;
            most = std::max(most, t.MostForOneRow);
            const auto it = got.find(std::to_string(w));
            ASSERT_NE(it, got.end()) << w;
            EXPECT_EQ(it->second, all) << "writer " << w << ": every row once, in order";
        }
        // Seen in the log of a busy run: how often the wait ran out, and the longest run of
        // refusals of one row.
        if (told > 0) std::printf("%d writers: %d appends told the file was locked, at most %d for one row; every retry landed\n", c.Writers, told, most);
    }
}

// Two users appending to a file that is not there yet, one that may list its folder and one
// that may not: both get every row in, and no lock file stays behind (before: the one that
// listed locked the folder, the other the file it made, and rows were lost in 9 to 13 of 40
// rounds while both reported success).
TEST(GridCsv, UsersThatMayAndMayNotListTheFolderKeepEveryRow) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can run writers as two users";
    const int kRounds = 40, kRows = 3;
    const std::vector<int> all {0, 1, 2};
    for (const auto& c : zvtest::MixedWriters()) {
        SCOPED_TRACE(c.Name);
        const zvtest::TMixedRounds got = zvtest::RunMixedRounds(
            c, kRounds, ".csv", [&](int w, const std::string& f) { return AppendRows(w, f, kRows); },
            [&](int w, const std::string& f) { return RowsByWriter(f)[std::to_string(w)] == all; });
        EXPECT_EQ(got.Lost, 0) << "rounds of " << kRounds << " that lost rows";
        // A user who may not add to the folder cannot make the journal an in-place write
        // needs beside the file: refused with the reason, never written unkept.
        if (c.FolderMode == 0555) EXPECT_GT(got.Refused, 0);
        else EXPECT_EQ(got.Refused, 0);
        EXPECT_EQ(got.Failures, std::vector<std::string>());
        EXPECT_EQ(got.LeftOver, std::vector<std::string>());
    }
}

// A folder that takes no new file (0555) over a file the user may write: the old bytes have
// nowhere beside the file to be kept, and a keeping file in the temporary folder is seen by
// no other account and lost with that folder, so the save is refused with the reason and the
// file stays as it was, whatever the temporary folder (before: written over, its old bytes
// in the temporary folder).
TEST(GridCsv, ASaveInAFolderThatTakesNoNewFileIsRefusedWithTheReason) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can run the writer as another user";
    zvtest::TTempDir dir;
    const std::string folder = dir.File("f"), file = dir.File("f/r.csv");
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0711), 0);
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_TRUE(zvtest::WriteFileBytes(file, std::string("old\r\n")));
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    const struct {
        const char* Name;
        mode_t TempMode;
        const char* Message;
    } cases[] = {
        {"a temporary folder of root's alone", 0755,
         "Cannot Create file %s. 폴더 \"%s\"에 새 파일을 만들 수 없어(Permission denied) 저장에 필요한 기록을 파일 옆에 둘 수 없으므로 아무것도 쓰지 않았습니다."},
        {"a temporary folder every user may write", 01777,
         "Cannot Create file %s. 폴더 \"%s\"에 새 파일을 만들 수 없어(Permission denied) 저장에 필요한 기록을 파일 옆에 둘 수 없으므로 아무것도 쓰지 않았습니다."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string temp = dir.File(std::string("tmp") + (c.TempMode == 0755 ? "-root" : "-all"));
        ASSERT_EQ(::mkdir(temp.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(temp.c_str(), c.TempMode), 0);
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const int code = zvtest::WaitChild(zvtest::StartChild([&] {
            ::close(report[0]);
            if (!zvtest::BecomeUser(zvtest::kNobody) || ::setenv("TMPDIR", temp.c_str(), 1) != 0) return 90;
            ZIzeDavudaVeda g(nullptr);
            Fill(g, {{"new"}});
            std::string said;
            try {
                g.SaveToCSV(file.c_str());
            } catch (const EDarAvodError& e) {
                said = e.Message();
            }
            return ::write(report[1], said.data(), said.size()) == ssize_t(said.size()) ? 0 : 91;
        }));
        ::close(report[1]);
        std::string said;
        char buffer[512];
        for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) said.append(buffer, std::size_t(n));
        ::close(report[0]);
        EXPECT_EQ(code, 0);
        char expected[1024] = "";
        std::snprintf(expected, sizeof expected, c.Message, file.c_str(), NativeToAnsiPath(folder).c_str());
        EXPECT_EQ(said, expected);
        EXPECT_EQ(zvtest::ReadFileBytes(file), "old\r\n");
    }
    ::chmod(folder.c_str(), 0755);
}

// A lock that another program keeps for the whole wait: the append reports it and the file
// stays as it was.
TEST(GridCsv, AnAppendRefusedByAHeldLockLeavesTheFile) {
    zvtest::TTempDir dir;
    const std::string f = dir.File("held.csv");
    ZIzeDavudaVeda g(nullptr);
    Fill(g, {{"1", "2"}});
    g.SaveToCSV(f.c_str());
    TFileLock held(TFileLock::TRewrite {f});
    ASSERT_TRUE(held.Locked());
    try {
        g.AppendToCSV(f.c_str());
        ADD_FAILURE() << "no error";
    } catch (const EDarAvodError& e) {
        EXPECT_EQ(e.Message(), "Cannot Create file " + AnsiString(f) + ". Another program keeps the file locked.");
    }
    EXPECT_EQ(zvtest::ReadFileBytes(f), "1,2\r\n");
}

// A writer whose rewrite outlasts the wait, as on a loaded machine where tens of milliseconds
// of work take seconds, is still at work: the wait goes on while its holder runs or waits for
// a processor, and runs out for a holder that sits idle, or that stays busy several times the
// wait (before: refused when the wait's clock ran out, whatever the holder did; two writers
// appending at a load of 40 under the address sanitizer had 6 appends refused).
TEST(GridCsv, ALockWaitGoesOnWhileItsHolderWorks) {
    const struct {
        const char* Name;
        int HolderMs;  // how long the holder works before it lets go; -1: it sleeps for good
        bool Locked;
    } cases[] = {
        {"a holder at work three times the wait", 1500, true},
        {"a holder asleep", -1, false},
        {"a holder at work ten times the wait", 5000, false},
    };
    constexpr int kWaitMs = 500;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        zvtest::TTempDir dir;
        const std::string f = dir.File("held.csv");
        ASSERT_TRUE(zvtest::WriteFileBytes(f, std::string("1\r\n")));
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t holder = zvtest::StartChild([&] {
            ::close(ready[0]);
            TFileLock held(TFileLock::TRewrite {f}, 0);
            if (!held.Locked() || ::write(ready[1], "h", 1) != 1) return 90;
            if (c.HolderMs < 0)
                for (;;) ::pause();
            const UInt64 until = GetTickCount64() + UInt64(c.HolderMs);
            for (volatile unsigned spin = 0; GetTickCount64() < until;) spin = spin + 1;
            return 0;
        });
        ::close(ready[1]);
        char b = 0;
        ASSERT_EQ(::read(ready[0], &b, 1), 1);
        ::close(ready[0]);
        {
            TFileLock lock(TFileLock::TRewrite {f}, kWaitMs);
            EXPECT_EQ(lock.Locked(), c.Locked);
            EXPECT_EQ(lock.Busy(), !c.Locked);
        }
        ::kill(holder, SIGKILL);
        zvtest::WaitChild(holder);
    }
}

TEST(GridCsv, ProgressOfAnEmptyFile) {
    ZIzeDavudaVeda g(nullptr);
    std::vector<int> seen;
    g.OnFileProgress = [&](TObject*, Smallint p) { seen.push_back(p); };
    LoadBytes(g, "");
    EXPECT_TRUE(seen.empty());
    EXPECT_GE(g.RowCount(), 1);
}

// ---- Plain and fixed-width text ----

TEST(GridPlainText, ColumnsAlignedByTheirWidestText) {
    zvtest::TTempDir dir;
    ZIzeDavudaVeda g(nullptr);
    Fill(g, {{"abc", "12345"}, {"ab", "x"}});
    g.OnGetAlignment = [](TObject*, int, int ACol, TAlignment& h, TVAlignment&) {
        if (ACol == 1) h = taRightJustify;
    };
    EXPECT_EQ(g.MaxCharsInCol(0), 3);
    EXPECT_EQ(g.MaxCharsInCol(1), 5);
    const std::string f = dir.File("p.txt");
    g.SaveToASCII(f.c_str());
    EXPECT_EQ(zvtest::ReadFileBytes(f), "abc 12345 \r\nab      x \r\n");
}

TEST(GridPlainText, WidthsAreNotCutAt256) {
    zvtest::TTempDir dir;
    ZIzeDavudaVeda g(nullptr);
    const AnsiString longText(300, 'w');
    Fill(g, {{longText, "b"}, {"a", "c"}});
    const std::string f = dir.File("long.txt");
    g.SaveToASCII(f.c_str());
    const std::string second = "a" + std::string(300, ' ') + "c \r\n";
    const std::string bytes = zvtest::ReadFileBytes(f);
    EXPECT_EQ(bytes.substr(bytes.size() - second.size()), second);
}

TEST(GridPlainText, ManyColumns) {
    zvtest::TTempDir dir;
    ZIzeDavudaVeda g(nullptr);
    std::vector<AnsiString> row(600, "v");
    row[599] = "last";
    Fill(g, {row});
    const std::string f = dir.File("wide.txt");
    g.SaveToASCII(f.c_str());
    std::string expected;
    for (int i = 0; i < 599; ++i) expected += "v ";
    expected += "last \r\n";
    EXPECT_EQ(zvtest::ReadFileBytes(f), expected);
}

TEST(GridFixedText, CutsAndPadsOnCharacters) {
    zvtest::TTempDir dir;
    ZIzeDavudaVeda g(nullptr);
    Fill(g, {{"abcd", "e"}, {AnsiString("가나"), AnsiString("다")}});
    TIntList widths(0, 0);
    widths.Add(3);
    widths.Add(2);
    const std::string f = dir.File("f.txt");
    g.SaveToFixed(f.c_str(), &widths);
    EXPECT_EQ(zvtest::ReadFileBytes(f), "abce \r\n" + std::string(AnsiString("가")) + " " + std::string(AnsiString("다")) + "\r\n");

    TIntList missing(0, 0);  // widths the caller left out come from the texts
    g.SaveToFixed(f.c_str(), &missing);
    ASSERT_EQ(missing.Count(), 2);
    EXPECT_EQ(missing.GetInteger(0), 5);
    EXPECT_EQ(missing.GetInteger(1), 3);
}

TEST(GridFixedText, LoadsByPositions) {
    zvtest::TTempDir dir;
    const std::string f = dir.File("in.txt");
    ASSERT_TRUE(zvtest::WriteFileBytes(f, std::string("abcde\r\nxy\r\n\r\n")));
    ZIzeDavudaVeda g(nullptr);
    g.SetFixedCols(0);
    g.SetFixedRows(0);
    g.SetRowCount(1);
    TIntList pos(0, 0);
    for (int p : {1, 4, 6}) pos.Add(p);
    g.LoadFromFixed(f.c_str(), &pos);
    EXPECT_EQ(g.ColCount(), 2);
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.GetCellEx(0, 0), "abc");
    EXPECT_EQ(g.GetCellEx(1, 0), "de");
    EXPECT_EQ(g.GetCellEx(0, 1), "xy");
    EXPECT_EQ(g.GetCellEx(1, 1), "");  // past the line's end: empty

    for (std::vector<int> bad : {std::vector<int>{1, 4, 4}, {3, 2}, {0, 2}}) {
        TIntList p(0, 0);
        for (int v : bad) p.Add(v);
        EXPECT_THROW(g.LoadFromFixed(f.c_str(), &p), EDarAvodError);
    }
    try {
        g.LoadFromFixed(dir.File("none.txt").c_str(), &pos);
        ADD_FAILURE() << "no error";
    } catch (const EDarAvodError& e) {
        EXPECT_EQ(e.Message(), "File " + AnsiString(dir.File("none.txt")) + " not found");
    }
}

// ---- python's csv as the peer ----

std::string Hex(const AnsiString& s) {
    static const char* digits = "0123456789abcdef";
    std::string h;
    for (unsigned char c : s) h += digits[c >> 4], h += digits[c & 15];
    return h;
}

AnsiString Unhex(const std::string& h) {
    AnsiString s;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2) s += char(std::stoi(h.substr(i, 2), nullptr, 16));
    return s;
}

Cells ReadDump(const std::string& path) {
    Cells cells;
    std::ifstream in(path);
    int r, c;
    std::string h;
    std::string line;
    while (std::getline(in, line)) {
        h.clear();
        char buf[16];
        if (std::sscanf(line.c_str(), "%d %d", &r, &c) != 2) continue;
        const std::size_t sp = line.find(' ', line.find(' ') + 1);
        if (sp != std::string::npos) h = line.substr(sp + 1);
        (void)buf;
        cells[{r, c}] = Unhex(h);
    }
    return cells;
}

std::string DelimArg(char d) { return d == '\t' ? "TAB" : std::string(1, d); }

const std::vector<std::vector<AnsiString>>& PeerRows() {
    static const std::vector<std::vector<AnsiString>> rows = {
        {AnsiString("이름"), AnsiString("주소, 동"), "q\"uote"},
        {AnsiString("첫 줄\r\n둘째 줄"), "", AnsiString("끝")},
        {"a;b", "\"lead", "tab\tin"},
    };
    return rows;
}

TEST(GridCsvPeer, PythonReadsWhatTheGridWrites) {
    struct Flags {
        char delimiter;
        bool always, quoteEmpty;
    };
    const Flags flags[] = {{',', false, true}, {',', true, false}, {';', false, false}, {'\t', false, true}};
    zvtest::TTempDir dir;
    for (const Flags& k : flags) {
        SCOPED_TRACE(std::string("delimiter ") + DelimArg(k.delimiter));
        ZIzeDavudaVeda g(nullptr);
        Fill(g, PeerRows());
        g.SetMultilinecells(true);
        g.Delimiter = k.delimiter;
        g.AlwaysQuotes = k.always;
        g.QuoteEmptyCells = k.quoteEmpty;
        const std::string csvFile = dir.File("grid.csv"), dump = dir.File("dump.txt");
        g.SaveToCSV(csvFile.c_str());
        const zvtest::TRun run = zvtest::RunCommand("/usr/bin/python3 " ZV_SOURCE_DIR "/tests/grid/csv_interop.py read '" +
                                                    csvFile + "' '" + DelimArg(k.delimiter) + "' '" + dump + "' 2>&1");
        ASSERT_EQ(run.Status, 0) << run.Output;
        const Cells read = ReadDump(dump);
        EXPECT_EQ(read.size(), 9u);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                // the grid codes a line break as character 11 inside the quoted field
                AnsiString expected = PeerRows()[r][c];
                for (std::size_t p; (p = expected.find("\r\n")) != AnsiString::npos;) expected.replace(p, 2, "\x0B");
                EXPECT_EQ(read.count({r, c}) ? read.at({r, c}) : AnsiString("<missing>"), expected) << r << "," << c;
            }
    }
}

TEST(GridCsvPeer, GridReadsWhatPythonWrites) {
    zvtest::TTempDir dir;
    for (char d : {',', ';', '\t'}) {
        SCOPED_TRACE(DelimArg(d));
        const std::string cellsFile = dir.File("cells.txt"), csvFile = dir.File("py.csv");
        {
            std::ofstream out(cellsFile);
            const auto& rows = PeerRows();
            for (std::size_t r = 0; r < rows.size(); ++r)
                for (std::size_t c = 0; c < rows[r].size(); ++c) out << r << ' ' << c << ' ' << Hex(rows[r][c]) << '\n';
        }
        const zvtest::TRun run = zvtest::RunCommand("/usr/bin/python3 " ZV_SOURCE_DIR "/tests/grid/csv_interop.py write '" +
                                                    csvFile + "' '" + DelimArg(d) + "' '" + cellsFile + "' 2>&1");
        ASSERT_EQ(run.Status, 0) << run.Output;
        // With the delimiter given and guessed: python's raw multi-line field must stay one cell.
        for (char given : {d, '\0'}) {
            ZIzeDavudaVeda g(nullptr);
            LoadBytes(g, zvtest::ReadFileBytes(csvFile), given);
            ASSERT_EQ(g.RowCount(), 3) << zvtest::ReadFileBytes(csvFile);
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) EXPECT_EQ(g.GetCellEx(c, r), PeerRows()[r][c]) << r << "," << c;
        }
    }
}

}  // namespace
