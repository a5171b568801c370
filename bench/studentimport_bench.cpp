// The student-record import of a 400-row grade (10 classes of 40) into student.dbf: the load
// through the form's button and the save, the file dialog scripted and the messages recorded.
// Read by the workbook engine from the grade's .xls file (written by python3-xlwt), and, for
// comparison, handed over by a scripted spreadsheet program.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "app/Main.h"
#include "bench/BenchUtil.h"
#include "platform/controls/Forms.h"
#include "platform/db/DbfFile.h"
#include "scores/nesinallcopy1.h"
#include "shared/StudentTable.h"
#include "tests/support/ScriptedFileDialogs.h"
#include "tests/support/ScriptedSpreadsheet.h"
#include "tests/support/TestSupport.h"

namespace {

std::vector<std::vector<Variant>> GradeList(int classes, int perClass) {
    std::vector<std::vector<Variant>> rows;
    auto blank = [] { return std::vector<Variant>(10); };
    rows.push_back(blank());
    rows[0][0] = Variant("학적현황조회");
    rows.push_back(blank());
    rows.push_back({"재학구분", "학적변동", "변동일자", "학년", "반", "번호", "성명", Variant(), "우편번호", "주소"});
    for (int c = 1; c <= classes; ++c)
        for (int n = 1; n <= perClass; ++n)
            rows.push_back({n % 10 == 0 ? "재학아님" : "재학", n % 10 == 0 ? "전출" : "입학", "2012.03.02", 1, c, n,
                            Format("학생%.2d%.2d", c, n), Variant(), "135-080",
                            Format("서울특별시 강남구 역삼동 %d-%d", c, n)});
    return rows;
}

// Korean texts as escapes: the source's literals are compiled to CP949, python reads UTF-8.
const char* const GradeScript = R"(
import sys, xlwt
b = xlwt.Workbook(encoding='utf-8')
s = b.add_sheet('\ud559\uc801\ud604\ud669')
s.write_merge(0, 0, 0, 9, '\ud559\uc801\ud604\ud669\uc870\ud68c')
for c, h in enumerate(['\uc7ac\ud559\uad6c\ubd84', '\ud559\uc801\ubcc0\ub3d9', '\ubcc0\ub3d9\uc77c\uc790', '\ud559\ub144', '\ubc18', '\ubc88\ud638', '\uc131\uba85', '', '\uc6b0\ud3b8\ubc88\ud638', '\uc8fc\uc18c']):
    s.write(2, c, h)
r = 3
for k in range(1, 11):
    for n in range(1, 41):
        left = n % 10 == 0
        for c, v in enumerate(['\uc7ac\ud559\uc544\ub2d8' if left else '\uc7ac\ud559', '\uc804\ucd9c' if left else '\uc785\ud559', '2012.03.02', 1, k, n,
                               '\ud559\uc0dd%02d%02d' % (k, n), '', '135-080', '\uc11c\uc6b8\ud2b9\ubcc4\uc2dc \uac15\ub0a8\uad6c \uc5ed\uc0bc\ub3d9 %d-%d' % (k, n)]):
            if v != '':
                s.write(r, c, v)
        r += 1
b.save(sys.argv[1])
)";

// state.range(0): 1 the engine reads the file, 0 a scripted program hands the sheet over.
void BM_LoadAndSaveAGradeOf400(benchmark::State& state) {
    const std::string xls = zvbench::MadeOnce("zv-grade400.xls", GradeScript);
    if (xls.empty()) {
        state.SkipWithError("python3-xlwt could not write the grade's file");
        return;
    }
    zvtest::TTempProgramFolder dir;
    InitForms();
    {
        zvtest::TScriptedDialogs dialogs;
        zvtest::TScriptedFileDialogs files;
        zvtest::TScriptedSpreadsheets programs;
        if (state.range(0) == 0) programs.Programs["excel.application"].Sheet = GradeList(10, 40);
        SetProgramFolder(dir.AnsiPath());
        SetProcessingYear(2012);
        ForceDirectories(DataFolder);
        TDbfFile::Create(DataFolder + student::kTableName, student::Layout(), student::TemplateRecords());
        TForm* frame = Application->CreateForm<TForm>();
        frame->SetFormStyle(fsMDIForm);
        auto* form = new Tneisallcopyform1(Application);
        form->AfterConstruction();
        for (auto _ : state) {
            files.QueueChoice({NativeToAnsiPath(xls)});
            form->SpeedButton2Click(nullptr);
            form->SpeedButton3Click(nullptr);
        }
        if (form->KeptRows() != 400 || dialogs.Calls.empty() || dialogs.Calls.back().Text != "저장이 완료되었습니다.")
            state.SkipWithError("the import did not save the grade");
    }
    DoneForms();
}
BENCHMARK(BM_LoadAndSaveAGradeOf400)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
