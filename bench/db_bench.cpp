// The database layer on the student register: reading its 7,200 records, rewriting one
// grade (the clearing statement, and slot by slot as the register import does), and
// python3-dbfread reading the same file in the same run for comparison.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <time.h>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/db/DBTables.h"
#include "shared/StudentTable.h"

namespace {

// A register of 7,200 filled slots in a folder of its own, made once.
struct TRegister {
    // The folder as a native path for the system calls and python; folder is the same place as the
    // database layer takes it, with a trailing delimiter.
    std::string dir;
    AnsiString folder;
    // Starts from the template records and overwrites only the fields assigned below, so the first
    // three keep their template values, which identify the slot.
    TRegister() {
        // mkdtemp writes the unique name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/zv-db-bench-XXXXXX";
        dir = ::mkdtemp(pattern);
        folder = IncludeTrailingPathDelimiter(NativeToAnsiPath(dir));
        auto rows = student::TemplateRecords();
        int i = 0;
        for (auto& r : rows) {
            ++i;
            // The row is brought to the full field count first, so the assignments by index below
            // stay in bounds.
            r.resize(student::Layout().size());
            // Padded to four digits, so the names run from 학생0001 to 학생7200 and keep one length.
            r[3] = Format("학생%.4d", i);   // NAME
            r[4] = "1";                       // JAEHAK
            r[5] = "010101-3000000";          // JUMIN
            r[6] = "1";                       // SEX
            r[7] = "1";                       // SKILL
            r[10] = "123-456";                // ZIP
            r[11] = "서울특별시 예시구 별빛로 " + IntToStr(i);  // JUSO
            r[12] = "보호자";                 // BOHOJA
        }
        TDbfFile::Create(folder + "student.dbf", student::Layout(), rows);
    }
    // The error_code overload reports a failure without throwing, which a destructor must not do.
    ~TRegister() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// Built on the first call, shared by the benchmarks and removed at program exit. What the
// rewriting benchmarks store therefore stays in the file for those that run after them.
TRegister& Register() {
    static TRegister r;
    return r;
}

// Stays 0 when the read benchmark was filtered out, and BM_DbfreadPython then leaves out the
// comparison.
double g_zvReadSeconds = 0;  // mean of the read benchmark, for the comparison

// <chrono> cannot be compiled with the program's execution character set.
double Seconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Opening and closing the table belong to the measured time, since dbfread has to open the file
// for its figure too.
void BM_ReadStudentTable(benchmark::State& state) {
    TRegister& reg = Register();
    std::size_t bytes = 0;
    double total = 0;
    for (auto _ : state) {
        const double t0 = Seconds();
        TTable t(nullptr);
        t.SetDatabaseName(reg.folder);
        t.SetTableName(student::kTableName);
        t.Open();
        int records = 0;
        for (t.First(); !t.Eof(); t.Next()) {
            // Asking for the text of every field forces its conversion, and the summed length
            // gives the results a use.
            for (int f = 0; f < t.FieldCount(); ++f) bytes += t.Fields()->Fields(f)->AsString().size();
            ++records;
        }
        t.Close();
        if (records != student::kSlotCount) state.SkipWithError("wrong record count");
        total += Seconds() - t0;
    }
    g_zvReadSeconds = total / double(state.iterations());
    // kIsRate divides the total by the elapsed time, so the counter shows records per second.
    state.counters["records"] = benchmark::Counter(double(student::kSlotCount) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_ReadStudentTable)->Unit(benchmark::kMillisecond);

// The register clearing: one UPDATE over the 2,400 slots of a grade. Iterations alternate
// between emptying and filling, so every one writes.
void BM_RewriteGradeSql(benchmark::State& state) {
    // The query is built anew in each iteration, so its set-up counts along with the execution.
    TRegister& reg = Register();
    bool empty = true;
    for (auto _ : state) {
        TQuery q(nullptr);
        q.SetDatabaseName(reg.folder);
        q.SQL()->Add(empty ? "update 'student.DBF' set name = '', jaehak = '', jumin = '', sex = '', skill = '', "
                             "orinum = '', neisnum = '', zip = '', juso = '', bohoja = '', bigo = '', gita = '' "
                             "where hak ='2'"
                           : "update student set name = '새학생', jaehak = '1', sex = '2', skill = '1', "
                             "juso = '부산광역시 예시구 바다로 2' where hak = 2");
        q.ExecSQL();
        // The two statements write the grade number differently, '2' and 2. This check makes sure
        // that either form reaches the whole grade, 2,400 of the 7,200 slots.
        if (q.RowsAffected() != 2400) state.SkipWithError("wrong row count");
        empty = !empty;
    }
    state.counters["records"] = benchmark::Counter(2400.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RewriteGradeSql)->Unit(benchmark::kMillisecond);

// The register import: every slot of a grade located by "HAK;BAN;BUN", edited and posted.
void BM_RewriteGradeByLocate(benchmark::State& state) {
    TRegister& reg = Register();
    // Opened once outside the loop, so the figure is for locating, editing and posting alone.
    TTable t(nullptr);
    t.SetDatabaseName(reg.folder);
    t.SetTableName(student::kTableName);
    t.Open();
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int c = 1; c <= student::kMaxClasses; ++c)
            for (int n = 1; n <= student::kNumbersPerClass; ++n) {
                // The slot must be found before Edit, which works on the current record; without
                // the check a failed search could overwrite another slot.
                if (!student::LocateSlot(&t, 3, c, n)) {
                    state.SkipWithError("slot missing");
                    return;
                }
                t.Edit();
                // The round number makes the name differ from the one posted just before: class 3,
                // number 7 in round 12 becomes 학생03072.
                t.FieldByName(student::NAME)->SetAsString(Format("학생%.2d%.2d%d", c, n, round % 10));
                // Stays within 1 to 9: round 8 gives 9 and round 9 goes back to 1.
                t.FieldByName(student::JAEHAK)->SetAsInteger(1 + round % 9);
                t.FieldByName(student::JUMIN)->SetAsString("");
                t.FieldByName(student::SEX)->SetAsString("0");
                t.FieldByName(student::SKILL)->SetAsString("1");
                t.FieldByName(student::ZIP)->SetAsString("123-456");
                t.FieldByName(student::JUSO)->SetAsString("서울특별시 예시구 별빛로 1");
                t.FieldByName(student::GITA)->SetAsString("2010.03.02");
                t.Post();
            }
    }
    state.counters["records"] = benchmark::Counter(2400.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RewriteGradeByLocate)->Unit(benchmark::kMillisecond);

// dbfread reading the same file, timed inside python (start-up excluded).
void BM_DbfreadPython(benchmark::State& state) {
    TRegister& reg = Register();
    // Checked up front, so a missing interpreter is reported as such and not as a failure of
    // dbfread.
    if (::access("/usr/bin/python3", X_OK) != 0) {
        state.SkipWithError("/usr/bin/python3 is missing");
        return;
    }
    // list() forces dbfread to read every record, as it otherwise yields them one at a time. If
    // the count is not 7,200 the assertion stops the script before it prints, and the reader below
    // sees no number.
    const std::string cmd =
        "/usr/bin/python3 -c \"import time, dbfread\n"
        "t0 = time.perf_counter()\n"
        "rows = list(dbfread.DBF('" + reg.dir + "/student.dbf', encoding='cp949'))\n"
        "t1 = time.perf_counter()\n"
        "assert len(rows) == 7200\n"
        "print(t1 - t0)\"";
    double total = 0;
    for (auto _ : state) {
        std::FILE* p = ::popen(cmd.c_str(), "r");
        double seconds = -1;
        // -1 marks a failure, since 0 or more is a possible time. The pipe is closed before the
        // benchmark gives up.
        if (!p || std::fscanf(p, "%lf", &seconds) != 1) seconds = -1;
        if (p) ::pclose(p);
        if (seconds < 0) {
            state.SkipWithError("python3 -c dbfread failed");
            return;
        }
        // The library is given python's own figure; its own clock would include starting the
        // interpreter.
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const double mean = total / double(state.iterations());
    // Already a rate, so no kIsRate here: a mean of 0.05 s gives 144,000 records per second.
    state.counters["records"] = benchmark::Counter(7200.0 / mean);
    // Needs the mean of BM_ReadStudentTable, which is registered earlier and so runs first. A
    // ratio of 2 means dbfread took twice as long.
    if (g_zvReadSeconds > 0) {
        state.counters["zv_read_ms"] = g_zvReadSeconds * 1000;
        state.counters["dbfread_over_zv"] = mean / g_zvReadSeconds;
    }
}
BENCHMARK(BM_DbfreadPython)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
