// The staging grid under an import's load: a hidden 65,536 x 20 grid filled through
// SetCellEx, read back through GetCellEx and cleared; and the same grid of random rows sorted
// by a Korean name column (locale order) and by a numeric column and unsorted again, beside
// python3's sorted() with the same keys on the same rows (timed inside python, best of 3, in
// the same run). Peak memory is reported as the process's maximum resident set (kilobytes)
// after each benchmark. Also Find of a text no cell holds over a random grid, and the workbook
// control switching between two sheets of 10,000 x 20 cells (the grid stored into the sheet
// left, the sheet entered loaded from its stream), with the stream's bytes per sheet.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "grid/DarAvod.h"
#include "grid/DarAvodWorkbook.h"
#include "platform/controls/Printers.h"
#include "platform/graphics/GuiInit.h"

namespace {

constexpr int Rows = 65536;
constexpr int Cols = 20;

double PeakRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss);
}

// Texts like those of a school register: a short Korean label and a number.
const std::vector<AnsiString>& Texts() {
    static const std::vector<AnsiString> texts = [] {
        std::vector<AnsiString> t;
        for (int i = 0; i < 1000; ++i) t.push_back("학생" + IntToStr(i));
        return t;
    }();
    return texts;
}

std::unique_ptr<ZIzeDavudaVeda> NewStagingGrid() {
    EnsureGuiApplication();
    auto g = std::make_unique<ZIzeDavudaVeda>(nullptr);
    g->SetVisible(false);
    g->Clear();
    g->SetRowCount(Rows);
    g->SetColCount(Cols);
    return g;
}

void Fill(ZIzeDavudaVeda& g) {
    const auto& texts = Texts();
    std::size_t k = 0;
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Cols; ++c) {
            g.SetCellEx(c, r, texts[k]);
            if (++k == texts.size()) k = 0;
        }
}

void BM_FillSetCellEx(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto g = NewStagingGrid();
        state.ResumeTiming();
        Fill(*g);
        benchmark::DoNotOptimize(g.get());
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Rows * Cols);
    state.counters["peak_rss_kb"] = PeakRssKb();
}

void BM_ReadBackGetCellEx(benchmark::State& state) {
    auto g = NewStagingGrid();
    Fill(*g);
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c) bytes += g->GetCellEx(c, r).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * Rows * Cols);
    state.counters["peak_rss_kb"] = PeakRssKb();
}

void BM_ClearFilledGrid(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto g = NewStagingGrid();
        Fill(*g);
        state.ResumeTiming();
        g->Clear();
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Rows * Cols);
    state.counters["peak_rss_kb"] = PeakRssKb();
}

// One node over 30,000 rows of the filled grid folded and opened again.
void BM_NodeContractExpand(benchmark::State& state) {
    auto g = NewStagingGrid();
    Fill(*g);
    g->AddNode(100, 30000);
    for (auto _ : state) {
        g->ContractNode(100);
        g->ExpandNode(100);
    }
    if (g->NumHiddenRows() != 0 || g->RowCount() != Rows) state.SkipWithError("node did not open whole");
    state.SetItemsProcessed(state.iterations() * 30000);
    state.counters["peak_rss_kb"] = PeakRssKb();
}

// Every column of the filled grid sized to its widest text.
void BM_AutoSizeColumns(benchmark::State& state) {
    auto g = NewStagingGrid();
    Fill(*g);
    for (auto _ : state) {
        for (int c = 0; c < Cols; ++c) g->SetColWidths(c, 1);
        g->AutoSizeColumns(true, 0);
    }
    if (g->ColWidths(Cols - 1) <= 1) state.SkipWithError("columns were not sized");
    state.SetItemsProcessed(state.iterations() * Rows * Cols);
    state.counters["peak_rss_kb"] = PeakRssKb();
}

// ---- Sorting ------------------------------------------------------------------------------

// Random rows: column 0 a Korean name (extended syllables included), column 1 a number,
// the others short Korean or mixed-case texts.
const std::vector<std::vector<AnsiString>>& SortRows() {
    static const std::vector<std::vector<AnsiString>> rows = [] {
        std::mt19937 rng(65536);
        auto pick = [&](int n) { return int(rng() % unsigned(n)); };
        auto syllables = [&](int n) {
            WideString w;
            for (int i = 0; i < n; ++i) w += char16_t(0xAC00 + pick(11172));
            return cp949::FromWide(w);
        };
        static const char* const surnames[] = {"김", "이", "박", "최", "정", "강", "조", "윤", "장", "임"};
        static const char* const words[] = {"kim", "Lee", "PARK", "choi", "a", "Ab"};
        std::vector<std::vector<AnsiString>> t(Rows, std::vector<AnsiString>(Cols));
        for (auto& row : t) {
            row[0] = AnsiString(surnames[pick(10)]) + syllables(2);
            row[1] = pick(4) ? IntToStr(pick(100000)) : IntToStr(pick(2000) - 1000) + "." + IntToStr(pick(100));
            for (int c = 2; c < Cols; ++c) row[std::size_t(c)] = pick(2) ? syllables(1 + pick(2)) : AnsiString(words[pick(6)]);
        }
        return t;
    }();
    return rows;
}

// Column 1 is numeric, the others compare in the locale order.
TSortStyle SortStyleOf(int ACol) { return ACol == 1 ? ssNumeric : ssAnsiAlphaCase; }

std::unique_ptr<ZIzeDavudaVeda> NewSortGrid() {
    auto g = NewStagingGrid();
    g->SetFixedRows(0);
    g->SetFixedCols(0);
    const auto& rows = SortRows();
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Cols; ++c) g->SetCellEx(c, r, rows[std::size_t(r)][std::size_t(c)]);
    g->OnGetFormat = [](TObject*, int ACol, TSortStyle& s, AnsiString&, AnsiString&) { s = SortStyleOf(ACol); };
    return g;
}

// python3 sorting the same rows with the same keys (every column from the sort column on,
// as the grid breaks ties), timed inside python, best of 3; 0 when python fails.
double PythonSortSeconds(int ACol) {
    static const std::string file = [] {
        const std::string p =
            (std::filesystem::temp_directory_path() / ("zv_grid_sort_bench_" + std::to_string(::getpid()) + ".txt")).string();
        static const char hex[] = "0123456789abcdef";
        std::ofstream out(p, std::ios::binary);
        for (const auto& row : SortRows()) {
            for (int c = 0; c < Cols; ++c) {
                if (c) out << '\t';
                for (unsigned char b : row[std::size_t(c)]) out << hex[b >> 4] << hex[b & 15];
            }
            out << '\n';
        }
        return p;
    }();
    return zvbench::PythonBestOf3("'" + file + "' " + std::to_string(ACol),
                                  "import re, sys\n"
                                  "col = int(sys.argv[2])\n"
                                  "rows = [[bytes.fromhex(c) for c in l.rstrip('\\n').split('\\t')] for l in open(sys.argv[1])]\n"
                                  "NUM = re.compile(rb'[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?')\n"
                                  "def num(b):\n"
                                  "    t = b.strip(bytes(range(33)))\n"
                                  "    return float(t) if NUM.fullmatch(t) else 0.0\n"
                                  "def text(b):\n"
                                  "    s = b.decode('cp949')\n"
                                  "    return (s.upper(), tuple(c.islower() is False for c in s))\n"
                                  "keys = [num if c == 1 else text for c in range(20)]\n"
                                  "def key(r):\n"
                                  "    return tuple(keys[c](r[c]) for c in range(col, 20))\n",
                                  "sorted(rows, key=key)");
}

// QSort by column state.range(0); each iteration starts from the random order (QUnSort).
void BM_QSort(benchmark::State& state) {
    const int col = int(state.range(0));
    auto g = NewSortGrid();
    g->SortSettings()->SetColumn(col);
    for (auto _ : state) {
        g->QSort();
        state.PauseTiming();
        g->QUnSort();
        state.ResumeTiming();
    }
    g->QSort();
    for (int r = 1; r < Rows; ++r)
        if (g->Compare(col, r - 1, r, sdAscending) > 0) {
            state.SkipWithError("rows out of order");
            break;
        }
    state.SetItemsProcessed(state.iterations() * Rows);
    if (!std::getenv("ZV_BENCH_NO_PEERS")) state.counters["python_sorted_ms"] = PythonSortSeconds(col) * 1000;
    state.counters["peak_rss_kb"] = PeakRssKb();
}

// QUnSort of the grid sorted by the Korean column.
void BM_QUnSort(benchmark::State& state) {
    auto g = NewSortGrid();
    g->SortSettings()->SetColumn(0);
    const AnsiString first = g->GetCellEx(0, 0);
    for (auto _ : state) {
        state.PauseTiming();
        g->QSort();
        state.ResumeTiming();
        g->QUnSort();
    }
    if (g->GetCellEx(0, 0) != first) state.SkipWithError("order not restored");
    state.SetItemsProcessed(state.iterations() * Rows);
    state.counters["peak_rss_kb"] = PeakRssKb();
}

}  // namespace

// A 65,536 x 20 grid of random texts (Korean names, letters, numbers), made once.
ZIzeDavudaVeda& RandomGrid() {
    static std::unique_ptr<ZIzeDavudaVeda> g = [] {
        auto grid = NewStagingGrid();
        const std::vector<AnsiString> family{"김", "이", "박", "최", "정", "강", "조", "윤"};
        const std::vector<AnsiString> given{"민준", "서연", "도윤", "하은", "지호", "수아", "갂", "갵"};
        std::mt19937 rnd(20260);
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c) {
                AnsiString t;
                switch (rnd() % 3) {
                    case 0: t = family[rnd() % family.size()] + given[rnd() % given.size()]; break;
                    case 1: t = IntToStr(int(rnd() % 100000)); break;
                    default:
                        for (int k = 0, n = 1 + int(rnd() % 12); k < n; ++k) t += char('a' + rnd() % 26);
                }
                grid->SetCellEx(c, r, t);
            }
        return grid;
    }();
    return *g;
}

// Find of a text no cell holds: every normal cell is read, upper-cased and searched.
void BM_FindAbsent(benchmark::State& state) {
    ZIzeDavudaVeda& g = RandomGrid();
    const TFindParameters params = TFindParameters::FromBits(unsigned(state.range(0)));
    for (auto _ : state) {
        const TPoint p = g.Find(TPoint{-1, -1}, "없는이름", params);
        benchmark::DoNotOptimize(p);
    }
    state.counters["peak_rss_kb"] = PeakRssKb();
}

void BM_FindWideAbsent(benchmark::State& state) {
    ZIzeDavudaVeda& g = RandomGrid();
    for (auto _ : state) {
        const TPoint p = g.FindWide(TPoint{-1, -1}, u"\uC5C6\uB294\uC774\uB984", {});
        benchmark::DoNotOptimize(p);
    }
}

namespace {

// ---- Filtering and grouping ----

// The filled staging grid with a filter on column 1 that lets about one row in nine through,
// switched on (timed) and off again.
void BM_ApplyFilter(benchmark::State& state) {
    auto g = NewStagingGrid();
    Fill(*g);
    TFilterData* f = g->Filter()->Add();
    f->SetColumn(1);
    f->SetCondition("학생1*");
    int shown = 0;
    for (auto _ : state) {
        g->SetFilterActive(true);
        state.PauseTiming();
        shown = g->RowCount();
        g->SetFilterActive(false);
        state.ResumeTiming();
    }
    if (shown <= 1 || shown >= Rows || g->RowCount() != Rows) state.SkipWithError("filter did not apply");
    state.counters["rows_shown"] = shown;
    state.SetItemsProcessed(state.iterations() * Rows);
    state.counters["peak_rss_kb"] = PeakRssKb();
}

// 65,536 rows under a header row, 6 columns: a name, a class key of 1,000 values in random
// order, four scores.
constexpr int GroupCols = 6;
constexpr int Groups = 1000;

std::unique_ptr<ZIzeDavudaVeda> NewGroupGrid() {
    EnsureGuiApplication();
    auto g = std::make_unique<ZIzeDavudaVeda>(nullptr);
    g->SetVisible(false);
    g->SetColCount(GroupCols);
    g->SetRowCount(Rows + 1);
    g->SetFixedRows(1);
    g->SetFixedCols(1);
    std::mt19937 rnd(77);
    for (int r = 1; r <= Rows; ++r) {
        g->SetCellEx(1, r, Texts()[std::size_t(r) % Texts().size()]);
        g->SetCellEx(2, r, "반" + IntToStr(1000 + int(rnd() % Groups)));
        for (int c = 3; c < GroupCols; ++c) g->SetCellEx(c, r, IntToStr(int(rnd() % 100)));
    }
    return g;
}

// Sorting included: AutoSortForGrouping is on.
void BM_Group(benchmark::State& state) {
    auto g = NewGroupGrid();
    for (auto _ : state) {
        g->Group(2);
        state.PauseTiming();
        if (g->NodeCount() != Groups) state.SkipWithError("wrong number of groups");
        g->UnGroup();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Rows);
    state.counters["peak_rss_kb"] = PeakRssKb();
}

void BM_GroupSum(benchmark::State& state) {
    auto g = NewGroupGrid();
    g->Grouping()->SetSummary(state.range(0) != 0);
    g->Group(2);
    for (auto _ : state) g->GroupSum(2);
    if (g->RowCount() != Rows + 1 + Groups * (state.range(0) ? 2 : 1)) state.SkipWithError("wrong layout");
    state.SetItemsProcessed(state.iterations() * Rows);
    state.counters["peak_rss_kb"] = PeakRssKb();
}

void BM_UnGroup(benchmark::State& state) {
    auto g = NewGroupGrid();
    for (auto _ : state) {
        state.PauseTiming();
        g->Group(2);
        state.ResumeTiming();
        g->UnGroup();
    }
    if (g->RowCount() != Rows + 1 || g->NodeCount() != 0) state.SkipWithError("not ungrouped");
    state.SetItemsProcessed(state.iterations() * Rows);
    state.counters["peak_rss_kb"] = PeakRssKb();
}


// ---- Printing and column statistics -------------------------------------------------------------
// The staging grid laid out on A4 pages: a counting run (the first of every print's two) and
// a whole print to a PDF file, with the pages and the time per page.
// Wall-clock milliseconds (clock_gettime: <chrono> cannot be compiled with CP949 literals).
double WallMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

std::unique_ptr<ZIzeDavudaVeda> NewPrintGrid() {
    auto g = NewStagingGrid();
    Fill(*g);
    g->Font()->SetName("NanumGothic");
    g->PrintSettings()->SetPageNr(ppBottomCenter);
    return g;
}

void BM_PrintCountPages(benchmark::State& state) {
    auto g = NewPrintGrid();
    TBitmap bmp(10, 10, pf24bit);
    SetMapMode(bmp.Canvas(), MM_LOMETRIC);
    int pages = 0;
    double ms = 0;
    for (auto _ : state) {
        g->SetPrintRange(TGridRect{0, 0, Cols - 1, Rows - 1});
        g->SetPrintPageRect(TRect{0, 0, 2100, 2970});
        const double t0 = WallMs();
        pages = g->BuildPages(bmp.Canvas(), prCalcPrint, -1, false);
        ms += WallMs() - t0;
    }
    if (pages < 2) state.SkipWithError("no pages");
    state.counters["pages"] = pages;
    state.counters["ms_per_page"] = ms / double(state.iterations()) / std::max(pages, 1);
    state.SetItemsProcessed(state.iterations() * Rows);
    state.counters["peak_rss_kb"] = PeakRssKb();
}

void BM_PrintToPdf(benchmark::State& state) {
    auto g = NewPrintGrid();
    const std::string pdf = (std::filesystem::temp_directory_path() /
                             ("zv-bench-print-" + std::to_string(::getpid()) + ".pdf")).string();
    Printer()->SetOutputFileName(pdf);
    int pages = 0;
    g->OnPrintStart = [&](TObject*, int N, int&, int&) { pages = N; };
    double ms = 0;
    for (auto _ : state) {
        const double t0 = WallMs();
        g->Print();
        ms += WallMs() - t0;
    }
    Printer()->SetOutputFileName("");
    const auto bytes = std::filesystem::exists(pdf) ? std::filesystem::file_size(pdf) : 0;
    std::filesystem::remove(pdf);
    if (pages < 2 || bytes == 0) state.SkipWithError("nothing printed");
    state.counters["pages"] = pages;
    state.counters["ms_per_page"] = ms / double(state.iterations()) / std::max(pages, 1);
    state.counters["pdf_kb"] = double(bytes) / 1024;
    state.counters["peak_rss_kb"] = PeakRssKb();
}

void BM_ColumnSum(benchmark::State& state) {
    auto g = NewStagingGrid();
    for (int r = 0; r < Rows; ++r) g->SetCellEx(3, r, IntToStr(r % 100));
    double sum = 0;
    for (auto _ : state) sum = g->ColumnSum(3, 1, Rows - 1);
    if (sum <= 0) state.SkipWithError("no sum");
    state.SetItemsProcessed(state.iterations() * Rows);
}

}  // namespace

BENCHMARK(BM_PrintCountPages)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PrintToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ColumnSum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Group)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupSum)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnGroup)->Unit(benchmark::kMillisecond);

// One switch between two full sheets of 10,000 x 20: the shown one stored, the other loaded.
void BM_WorkbookSheetSwitch(benchmark::State& state) {
    EnsureGuiApplication();
    constexpr int SheetRows = 10000;
    TDarAvodWorkbook w(nullptr);
    const auto& texts = Texts();
    for (int sheet = 0; sheet < 2; ++sheet) {
        w.SetActiveSheet(sheet);
        ZIzeDavudaVeda* g = w.Grid();
        g->SetRowCount(SheetRows);
        g->SetColCount(Cols);
        std::size_t k = std::size_t(sheet) * 7;
        for (int r = 0; r < SheetRows; ++r)
            for (int c = 0; c < Cols; ++c) {
                g->SetCellEx(c, r, texts[k]);
                if (++k == texts.size()) k = 0;
            }
    }
    w.SetActiveSheet(0);
    int next = 1;
    for (auto _ : state) {
        w.SetActiveSheet(next);
        next = 1 - next;
    }
    if (w.Grid()->RowCount() != SheetRows || w.Grid()->GetCellEx(Cols - 1, SheetRows - 1).empty())
        state.SkipWithError("a sheet came back incomplete");
    state.SetItemsProcessed(state.iterations() * SheetRows * Cols);
    state.counters["stream_bytes"] = double(w.GetSheets()->GetItem(1 - w.ActiveSheet())->GridData()->Size());
    state.counters["peak_rss_kb"] = PeakRssKb();
}

BENCHMARK(BM_FindAbsent)
    ->Arg(0)
    ->Arg(1 << fnMatchCase)
    ->Arg(1 << fnDirectionLeftRight)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindWideAbsent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QSort)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QUnSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutoSizeColumns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodeContractExpand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillSetCellEx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBackGetCellEx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClearFilledGrid)->Unit(benchmark::kMillisecond);
// The binary grid stream of a filled staging grid: saved to memory, and loaded into a grid
// (the loading grid is cleared and resized by the full-grid header each time).
void BM_BinStreamSave(benchmark::State& state) {
    auto g = NewStagingGrid();
    Fill(*g);
    Int64 bytes = 0;
    for (auto _ : state) {
        TMemoryStream m;
        g->SaveToBinStream(&m);
        bytes = m.Size();
    }
    state.counters["stream_bytes"] = double(bytes);
    state.counters["peak_rss_kb"] = PeakRssKb();
}

void BM_BinStreamLoad(benchmark::State& state) {
    auto g = NewStagingGrid();
    Fill(*g);
    TMemoryStream m;
    g->SaveToBinStream(&m);
    auto target = NewStagingGrid();
    for (auto _ : state) {
        m.SetPosition(0);
        target->LoadFromBinStream(&m);
    }
    if (target->GetCellEx(Cols - 1, Rows - 1) != g->GetCellEx(Cols - 1, Rows - 1)) state.SkipWithError("load differs");
    state.counters["stream_bytes"] = double(m.Size());
    state.counters["peak_rss_kb"] = PeakRssKb();
}

BENCHMARK(BM_BinStreamSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinStreamLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkbookSheetSwitch)->Unit(benchmark::kMillisecond);

// Counting the picked cells of a select-all over the staging grid (the count takes in every
// cell of the selection once).
void BM_SelectedCellsCount(benchmark::State& state) {
    auto g = NewStagingGrid();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g->ClearSelectedCells();
        g->SetSelection(TGridRect{0, 0, Cols - 1, Rows - 1});
        state.ResumeTiming();
        n = g->GetSelectedCellsCount();
    }
    if (n != Rows * Cols) state.SkipWithError("wrong count");
    state.SetItemsProcessed(state.iterations() * Rows * Cols);
    state.counters["peak_rss_kb"] = PeakRssKb();
}

// A zoom step in and out over the staging grid's rows.
void BM_Zoom(benchmark::State& state) {
    auto g = NewStagingGrid();
    Fill(*g);
    for (auto _ : state) {
        g->Zoom(1);
        g->Zoom(-1);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

BENCHMARK(BM_SelectedCellsCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zoom)->Unit(benchmark::kMillisecond);
// Delimited text of the filled staging grid (65,536 x 20 Korean cells) written to and read
// from a file, beside python's csv writing and reading the same file in code page 949.
std::string CsvBenchFile() {
    return (std::filesystem::temp_directory_path() / ("zv_grid_csv_bench_" + std::to_string(::getpid()) + ".csv")).string();
}

double PythonCsvSeconds(bool write) {
    const std::string setup = "import csv, sys\n"
                              "path = sys.argv[1]\n"
                              "rows = list(csv.reader(open(path, newline='', encoding='cp949')))\n"
                              "def w():\n"
                              "    with open(path + '.py', 'w', newline='', encoding='cp949') as f:\n"
                              "        csv.writer(f, lineterminator='\\r\\n').writerows(rows)\n"
                              "def r():\n"
                              "    with open(path, newline='', encoding='cp949') as f:\n"
                              "        return list(csv.reader(f))\n";
    const double t = zvbench::PythonBestOf3("'" + CsvBenchFile() + "'", setup, write ? "w()" : "r()");
    std::remove((CsvBenchFile() + ".py").c_str());
    return t;
}

void BM_CsvSave(benchmark::State& state) {
    auto g = NewStagingGrid();
    Fill(*g);
    g->SaveFixedCells = true;
    const std::string f = CsvBenchFile();
    for (auto _ : state) g->SaveToCSV(f.c_str());
    state.counters["file_bytes"] = double(std::filesystem::file_size(f));
    if (!std::getenv("ZV_BENCH_NO_PEERS")) state.counters["python_csv_write_ms"] = PythonCsvSeconds(true) * 1000;
    state.counters["peak_rss_kb"] = PeakRssKb();
}

void BM_CsvLoad(benchmark::State& state) {
    auto g = NewStagingGrid();
    Fill(*g);
    const std::string f = CsvBenchFile();
    g->SaveToCSV(f.c_str());
    auto target = NewStagingGrid();
    target->Delimiter = ',';
    for (auto _ : state) target->LoadFromCSV(f.c_str());
    if (target->GetCellEx(Cols - 1, Rows - 1) != g->GetCellEx(Cols - 1, Rows - 1)) state.SkipWithError("load differs");
    if (!std::getenv("ZV_BENCH_NO_PEERS")) state.counters["python_csv_read_ms"] = PythonCsvSeconds(false) * 1000;
    state.counters["peak_rss_kb"] = PeakRssKb();
    std::remove(f.c_str());
}

BENCHMARK(BM_CsvSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvLoad)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
