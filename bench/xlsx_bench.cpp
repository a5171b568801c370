// Reading a workbook of the newer kind (.xlsx) into the import staging: the engine's own
// reader against the converter it replaces (LibreOffice headless, a new profile each time, as
// every import started it), on a 40-pupil sheet and on 65,536 rows. Run as
// "xlsx_bench --staging FILE" (the imports' entry) or "xlsx_bench --grid FILE" it reads one
// file once and ends, for whole-process timings (bench/xlsx_first_open.sh).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>

#include "grid/DarAvod.h"
#include "scores/ImportStaging.h"
#include "spreadsheet/UBiffRecords.h"
#include "spreadsheet/UXlsxReader.h"
#include "tests/support/ZipBuilder.h"

namespace {

// A written-score list as the national system exports it: a title, the subject, a heading of
// classes, then one row per pupil number with a score per class; every seventh score is an
// absence word that a formula gives, and shared strings carry the texts.
std::string Sheet(int rows, int classes) {
    std::string shared = "<si><t>2024 grade 1 written scores</t></si><si><t>subject: Korean</t></si>"
                         "<si><t>number</t></si><si><t>class</t></si>";
    std::string xml = "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
                      "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c></row><row r=\"3\"><c r=\"A3\" t=\"s\"><v>2</v></c>";
    for (int c = 1; c <= classes; ++c) xml += "<c t=\"s\"><v>3</v></c>";
    xml += "</row>";
    for (int r = 0; r < rows; ++r) {
        const std::string row = std::to_string(r + 4);
        xml += "<row r=\"" + row + "\"><c r=\"A" + row + "\"><v>" + std::to_string(r + 1) + "</v></c>";
        for (int c = 1; c <= classes; ++c) {
            if ((r + c) % 7 == 0) xml += "<c t=\"str\"><f>IF(B1&lt;0,\"absent\",B1)</f><v>absent</v></c>";
            else xml += "<c><v>" + std::to_string(50 + (r * 7 + c * 13) % 50) + ".5</v></c>";
        }
        xml += "</row>";
    }
    xml += "</sheetData>";
    return zvtest::XlsxOf({xml}, shared).Bytes();
}

std::string File(int rows, int classes) {
    const std::string path = std::filesystem::temp_directory_path().string() + "/zv_xlsx_bench_" +
                             std::to_string(rows) + "x" + std::to_string(classes) + ".xlsx";
    if (!std::filesystem::exists(path)) std::ofstream(path, std::ios::binary) << Sheet(rows, classes);
    return path;
}

void BM_EngineReadsXlsx(benchmark::State& state) {
    const std::string file = File(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        ZIzeDavudaVeda grid(nullptr);
        ReadWorkbookIntoGrid(&grid, file);
        benchmark::DoNotOptimize(grid.GetRowCountEx());
    }
}
BENCHMARK(BM_EngineReadsXlsx)->Args({40, 12})->Args({65536, 6})->Unit(benchmark::kMillisecond);

// The imports' whole road: the zip read once (or left to the converter), into the
// staging grid and cut into lines.
void BM_StagingReadsXlsx(benchmark::State& state) {
    const std::string file = File(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        ZIzeDavudaVeda grid(nullptr);
        TImportStaging staging;
        staging.Grid = &grid;
        int lines = 0;
        ImportSheetRows(staging, file, [&](const TImportFields&) { ++lines; });
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_StagingReadsXlsx)->Args({40, 12})->Unit(benchmark::kMillisecond);

void BM_ConverterReadsXlsx(benchmark::State& state) {
    const std::string file = File(int(state.range(0)), int(state.range(1)));
    const std::string dir = std::filesystem::temp_directory_path().string() + "/zv_xlsx_bench_converter";
    for (auto _ : state) {
        std::filesystem::remove_all(dir);
        const std::string command = "soffice -env:UserInstallation=file://" + dir +
                                    "/profile --headless --norestore --convert-to 'xls:MS Excel 97' --outdir " + dir +
                                    "/out " + file + " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) state.SkipWithError("soffice failed");
        ZIzeDavudaVeda grid(nullptr);
        const std::string copy = dir + "/out/" + std::filesystem::path(file).stem().string() + ".xls";
        ReadWorkbookIntoGrid(&grid, copy);
        benchmark::DoNotOptimize(grid.GetRowCountEx());
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ConverterReadsXlsx)->Args({40, 12})->Args({65536, 6})->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

// The engine's reader alone: the file read into the engine's workbook, nothing shown.
void BM_ReaderReadsXlsx(benchmark::State& state) {
    const std::string file = File(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        TWorkbook wb;
        LoadXlsxFile(file, wb);
        benchmark::DoNotOptimize(wb.SheetCount());
    }
}
BENCHMARK(BM_ReaderReadsXlsx)->Args({40, 12})->Args({65536, 6})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc == 3 ? argv[1] : "";
    if (mode == "--staging" || mode == "--grid") {
        try {
            ZIzeDavudaVeda grid(nullptr);
            if (mode == "--grid") {
                ReadWorkbookIntoGrid(&grid, argv[2]);
                std::printf("rows %d\n", grid.GetRowCountEx());
                return 0;
            }
            TImportStaging staging;
            staging.Grid = &grid;
            int lines = 0;
            ImportSheetRows(staging, argv[2], [&](const TImportFields&) { ++lines; });
            std::printf("lines %d\n", lines);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
