// The NEIS student-record import: register lists loaded through the form's buttons with
// scripted dialogs, saved into student.dbf, and the table read back with python3-dbfread.
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "app/STD.h"
#include "grid/DarAvod.h"
#include "platform/db/DBTables.h"
#include "platform/db/DbfFile.h"
#include "platform/testing/QtDriver.h"
#include "scores/nesinallcopy1.h"
#include "shared/StudentTable.h"
#include "spreadsheet/BiffAdapter.h"
#include "tests/support/FileDialogHand.h"
#include "tests/support/FormsFixture.h"
#include "tests/support/ScriptedFileDialogs.h"
#include "tests/support/ScriptedSpreadsheet.h"
#include "tests/support/UnreadableWorkbooks.h"

namespace formstest {
namespace {

using F = Tneisallcopyform1;
using Sheet = std::vector<std::vector<Variant>>;

const std::string Fixtures = ZV_TEST_DATA;

struct TSlot {
    AnsiString Name;
    int Status = 0, Sex = 0, Type = 0;
    AnsiString Jumin, Orinum, Zip, Juso, Gita;
};

// A fixture's first sheet as python3-xlrd reads it: texts as texts, numbers as numbers, as a
// spreadsheet program hands its cells to automation.
Sheet XlrdSheet(const std::string& file) {
    const auto run = zvtest::RunCommand(
        "/usr/bin/python3 -c \"import sys, xlrd\n"
        "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
        "for r in range(s.nrows):\n"
        "    print('\\t'.join(('N%r' % c.value) if c.ctype == 2 else ('T' + str(c.value)) for c in s.row(r)))\n"
        "\" '" + file + "'");
    Sheet sheet;
    std::istringstream in(run.Output);
    for (std::string line; std::getline(in, line);) {
        std::vector<Variant> row;
        std::size_t start = 0;
        while (true) {
            const std::size_t tab = line.find('\t', start);
            const std::string cell = line.substr(start, tab - start);
            if (cell.empty() || cell[0] == 'T')
                row.emplace_back(cp949::FromUtf8(cell.empty() ? "" : cell.substr(1)));
            else
                row.emplace_back(std::stod(cell.substr(1)));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        sheet.push_back(std::move(row));
    }
    return sheet;
}

class StudentImport : public FormsTest {
protected:
    void Start() {
        WriteSchoolRecord(dir.AnsiPath() + "ini\\", "한빛중학교", 3, 2, 0);
        main = StartUp(PickYearAndOk(2012));
        main->Show();
        Application->ProcessMessages();
        dialogs->Calls.clear();
    }
    AnsiString Data() const { return dir.AnsiPath() + "2012data\\"; }
    std::string StudentFile() const { return dir.File("2012data/student.dbf"); }

    F* Open() {
        main->N56Click(nullptr);
        F* form = nullptr;
        RunUntil([&] {
            form = dynamic_cast<F*>(main->ActiveMDIChild());
            return form != nullptr;
        });
        return form;
    }
    // The spreadsheet program answers with the fixtures as xlrd reads them.
    void ProgramReads(std::initializer_list<const char*> files) {
        auto& p = programs.Programs["excel.application"];
        for (const char* f : files) p.Files[Name(f)] = XlrdSheet(Fixtures + "/" + f);
    }
    static AnsiString Name(const char* fixture) { return AnsiString("C:\\neistext\\") + fixture; }
    // Loads the files through the load button.
    void Load(F* f, std::vector<AnsiString> names) {
        files.QueueChoice(std::move(names));
        f->SpeedButton2Click(f->SpeedButton2);
    }
    // Saves; the one message the save ends with.
    AnsiString SaveMessage(F* f) {
        dialogs->Calls.clear();
        f->SpeedButton3Click(f->SpeedButton3);
        EXPECT_EQ(dialogs->Calls.size(), 1u);
        if (dialogs->Calls.empty()) return "";
        EXPECT_EQ(dialogs->Calls[0].Caption, "사용자 확인");
        return dialogs->Calls[0].Text;
    }
    void SaveAndExpect(F* f, const AnsiString& message) { EXPECT_EQ(SaveMessage(f), message); }
    // Puts rows into the grid as a load leaves them, so that the save's rules are seen alone.
    void Rows(F* f, const std::vector<std::vector<AnsiString>>& rows) {
        f->OpenDialog1->FileName = "C:\\neistext\\x.xls";
        f->StringGrid1->SetRowCount(int(rows.size()) + 1);
        f->StringGrid1->SetColCount(F::colCount);
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c) f->StringGrid1->SetCells(int(c), int(r) + 1, rows[r][c]);
    }

    void Put(int grade, int cls, int number, const TSlot& s) {
        PutStudentFields(Data(), grade, cls, number,
                         {{student::NAME, s.Name}, {student::JAEHAK, IntToStr(s.Status)}, {student::SEX, IntToStr(s.Sex)},
                          {student::SKILL, IntToStr(s.Type)}, {student::JUMIN, s.Jumin}, {student::ORINUM, s.Orinum},
                          {student::ZIP, s.Zip}, {student::JUSO, s.Juso}, {student::GITA, s.Gita}});
    }
    // dbfread's reading of student.dbf: "HAK BAN BUN|NAME|JAEHAK|JUMIN|SEX|SKILL|ORINUM|ZIP|
    // JUSO|GITA" for every record with a name or a status (UTF-8 turned back into CP949).
    std::vector<AnsiString> Dbfread() {
        const auto run = zvtest::RunCommand(
            "/usr/bin/python3 -c \"import sys\n"
            "from dbfread import DBF, FieldParser\n"
            "class P(FieldParser):\n"
            "    def parseN(self, field, data):\n"
            "        s = data.strip(b' \\\\0')\n"
            "        return s.decode() if s else ''\n"
            "for r in DBF(sys.argv[1], encoding='cp949', parserclass=P, char_decode_errors='strict'):\n"
            "    if r['NAME'] or r['JAEHAK'] or r['JUMIN'] or r['ORINUM']:\n"
            "        print('%s %s %s|' % (r['HAK'], r['BAN'], r['BUN']) + '|'.join(str(r[k]) for k in "
            "('NAME','JAEHAK','JUMIN','SEX','SKILL','ORINUM','ZIP','JUSO','GITA')))\n"
            "\" '" + StudentFile() + "'");
        EXPECT_EQ(run.Status, 0);
        std::vector<AnsiString> rows;
        std::istringstream in(run.Output);
        for (std::string line; std::getline(in, line);) rows.push_back(cp949::FromUtf8(line));
        return rows;
    }
    int RecordCount() {
        auto t = TDbfFile::Open(Data() + "student.dbf");
        return t->RecordCount();
    }

    TMainForm* main = nullptr;
    zvtest::TScriptedFileDialogs files;
    zvtest::TScriptedSpreadsheets programs;
};

TEST(NeisChangeType, TheFirstTextFoundGivesTheCode) {
    struct Case {
        const char* Change;
        int Code;
    } cases[] = {
        {"편입학", 3}, {"재입학", 4}, {"입학", 1}, {"재취학", 1}, {"취학", 1}, {"퇴학", 7}, {"면제", 8},
        {"전입(입학)", 2}, {"  복학 ", 5}, {"휴학", 6}, {"전학", 8}, {"유예", 9}, {"자퇴", 7}, {"전출", 8}, {"", 8},
    };
    for (const auto& c : cases) EXPECT_EQ(NeisChangeTypeCode(c.Change), c.Code) << c.Change;
}

TEST_F(StudentImport, TwoClassFilesLoadIntoTheGridAndSaveIntoTheRegister) {
    Start();
    Put(1, 1, 1, {"옛이름", 1, 2, 3, "900101-2345678", "A1", "999-999", "옛주소입니다", "2011.03.02"});
    Put(1, 3, 7, {"떠난학생", 8, 1, 1, "", "B2"});
    Put(2, 1, 1, {"이학년", 1, 1, 1, "", "", "", "", "2011.03.02"});
    ProgramReads({"register_1_1.xls", "register_1_2.xls"});
    F* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(main->Webpanel->Visible());
    EXPECT_EQ(f->StringGrid1->Cells(F::colJuso, 0), "주소");

    Load(f, {Name("register_1_1.xls"), Name("register_1_2.xls")});
    ASSERT_EQ(files.Requests.size(), 1u);
    EXPECT_EQ(files.Requests[0].InitialDir, ".\\neistext");
    EXPECT_EQ(files.Requests[0].Filter, "Excel files (*.xls)|*.XLS*|Any files (*.*)|*.*");
    EXPECT_TRUE(files.Requests[0].Options.Contains(ofAllowMultiSelect));
    EXPECT_EQ(f->Caption(), "학적인적 읽어오기 파일명 => register_1_1.xls");
    // The title, caption, header and closing lines are left out; the name's merged neighbour
    // is squeezed out and a missing postal code keeps its column.
    ASSERT_EQ(f->StringGrid1->RowCount(), 10);
    EXPECT_EQ(f->StringGrid1->FixedRows(), 0);
    const std::vector<AnsiString> row2 = {"재학", "전입", "2012.04.10", "1", "1", "2", "이나래", "", "서울특별시 중구 태평로 2"};
    for (int c = 0; c < F::colCount; ++c) EXPECT_EQ(f->StringGrid1->Cells(c, 2), row2[std::size_t(c)]) << c;
    EXPECT_EQ(f->StringGrid1->Cells(F::colName, 9), "장하늘");
    EXPECT_EQ(f->StringGrid1->Cells(F::colNumber, 9), "80");
    EXPECT_TRUE(MessageTexts().empty());

    SaveAndExpect(f, "저장이 완료되었습니다.");
    const std::vector<AnsiString> expected = {
        "1 1 1|김가람|1||0|1||135-080|서울특별시 강남구 역삼동 1|2012.03.02",
        "1 1 2|이나래|2||0|1|||서울특별시 중구 태평로 2|2012.04.10",
        "1 1 3|박다솜|3||0|1||||2012.05.01",
        "1 1 4|최라온|8||0|1||100-011|서울특별시 중구 명동 4|2012.06.01",
        "1 1 5|정마루|1||0|1||100-012|서울특별시 중구 명동 5|2012.03.02",
        "1 2 1|강바다|1||0|1||121-010|서울특별시 마포구 아현동 1|2012.03.02",
        "1 2 2|조사랑|7||0|1||121-011|서울특별시 마포구 공덕동 2|2012.07.01",
        "1 2 3|윤아라|4||0|1||121-012|서울특별시 마포구 도화동 3|2012.09.01",
        "1 2 80|장하늘|1||0|1||121-013|서울특별시 마포구 신수동 80|2012.03.02",
        "2 1 1|이학년|1||1|1||||2011.03.02",
    };
    EXPECT_EQ(Dbfread(), expected);
    EXPECT_EQ(RecordCount(), student::kSlotCount);
}

TEST_F(StudentImport, TheWorkbookEngineReadsTheClassFilesAsTheSpreadsheetProgramDoes) {
    Start();
    // xlwt's file, and LibreOffice's with and without its ROW records.
    for (const char* second : {"register_1_2.xls", "register_1_2_norows.xls"}) {
        SCOPED_TRACE(second);
        dialogs->Calls.clear();
        dir.MakeDir("neistext");
        for (const char* f : {"register_1_1.xls", second})
            dir.Write(std::string("neistext/") + f, zvtest::ReadFileBytes(Fixtures + "/" + f));
        F* f = Open();
        ASSERT_NE(f, nullptr);
        Load(f, {dir.AnsiPath() + "neistext\\register_1_1.xls", dir.AnsiPath() + "neistext\\" + second});
        EXPECT_TRUE(MessageTexts().empty());
        ASSERT_EQ(f->KeptRows(), 9);
        const std::vector<AnsiString> row2 = {"재학", "전입", "2012.04.10", "1", "1", "2", "이나래", "", "서울특별시 중구 태평로 2"};
        for (int c = 0; c < F::colCount; ++c) EXPECT_EQ(f->StringGrid1->Cells(c, 2), row2[std::size_t(c)]) << c;
        EXPECT_EQ(f->StringGrid1->Cells(F::colNumber, 9), "80");
        SaveAndExpect(f, "저장이 완료되었습니다.");
        const auto rows = Dbfread();
        ASSERT_EQ(rows.size(), 9u);
        EXPECT_EQ(rows[1], "1 1 2|이나래|2||0|1|||서울특별시 중구 태평로 2|2012.04.10");
        EXPECT_EQ(rows[8], "1 2 80|장하늘|1||0|1||121-013|서울특별시 마포구 신수동 80|2012.03.02");
        f->SpeedButton1Click(f->SpeedButton1);
        RunUntil([&] { return main->MDIChildCount() == 0; });
    }
}

// Class 4's list as the project's workbook engine writes it: every change date a date cell
// in the built-in short date (format 14), the second with its time of day (format 22).
void WriteEngineDateList(const AnsiString& fileName) {
    TBiffFile book;
    book.Connect();
    book.NewFile(1);
    auto text = [](const char* t) { return TBiffVariant(cp949::ToWide(t)); };
    auto formatted = [&](const char16_t* format) {
        TDreFormat f = book.GetFormatList(15);
        f.Format = format;
        return book.AddFormat(f);
    };
    const Integer shortDate = formatted(u"dd/mm/YYYY"), dateTime = formatted(u"dd/mm/YYYY hh:mm");
    book.SetCellValue(1, 1, text("학적현황조회"));
    const char* const header[] = {"재학구분", "학적변동", "변동일자", "학년", "반", "번호", "성명", "", "우편번호", "주소"};
    for (int c = 0; c < 10; ++c)
        if (*header[c]) book.SetCellValue(2, c + 1, text(header[c]));
    struct Row {
        const char *Status, *Change;
        double Date;
        int Number;
        const char *Name, *Zip, *Address;
    } const rows[] = {
        {"재학", "입학", 40970, 1, "한가람", "135-081", "서울특별시 강남구 역삼동 11"},
        {"재학", "전입", 41009.572916666664, 2, "오나래", "", "서울특별시 중구 태평로 12"},
        {"재학", "편입학", 41030, 3, "서다솜", "137-010", "서울특별시 서초구 서초동 13"},
        {"재학아님", "전출", 0, 4, "신라온", "100-014", "서울특별시 중구 명동 14"},
        {"재학", "복학", 41274, 5, "권마루", "100-015", "서울특별시 중구 명동 15"},
    };
    Integer r = 3;
    for (const Row& row : rows) {
        book.SetCellValue(r, 1, text(row.Status));
        book.SetCellValue(r, 2, text(row.Change));
        if (row.Date > 0) {
            book.SetCellValue(r, 3, row.Date);
            book.SetCellFormat(r, 3, row.Number == 2 ? dateTime : shortDate);
        } else {
            book.SetCellValue(r, 3, text("2012.06.01"));
        }
        book.SetCellValue(r, 4, Int64(1));
        book.SetCellValue(r, 5, Int64(4));
        book.SetCellValue(r, 6, Int64(row.Number));
        book.SetCellValue(r, 7, text(row.Name));
        if (*row.Zip) book.SetCellValue(r, 9, text(row.Zip));
        book.SetCellValue(r, 10, text(row.Address));
        ++r;
    }
    book.SaveAsXls(fileName, nullptr);
}

// Lists whose change dates are date cells, of the short date (format 14), a date-time, a
// Korean long date, a day-month-year and LibreOffice's own formats, in both date systems:
// each date is stored as the export's text dates are, 2012.03.02 (before: the short date's
// cell was stored day first, 02-03-2012, which sorts against the stored change dates wrong).
TEST_F(StudentImport, ChangeDatesSavedAsDateCellsAreStoredInTheRegistersForm) {
    Start();
    dir.MakeDir("neistext");
    const AnsiString folder = dir.AnsiPath() + "neistext\\";
    WriteEngineDateList(folder + "register_1_4_engine.xls");
    for (const char* f : {"register_1_4_dates.xls", "register_1_4_dates1904.xls", "register_1_4_dates_lo.xls"})
        dir.Write(std::string("neistext/") + f, zvtest::ReadFileBytes(Fixtures + "/" + f));
    const std::vector<AnsiString> expected = {
        "1 4 1|한가람|1||0|1||135-081|서울특별시 강남구 역삼동 11|2012.03.02",
        "1 4 2|오나래|2||0|1|||서울특별시 중구 태평로 12|2012.04.10",
        "1 4 3|서다솜|3||0|1||137-010|서울특별시 서초구 서초동 13|2012.05.01",
        "1 4 4|신라온|8||0|1||100-014|서울특별시 중구 명동 14|2012.06.01",
        "1 4 5|권마루|5||0|1||100-015|서울특별시 중구 명동 15|2012.12.31",
    };
    for (const char* file : {"register_1_4_engine.xls", "register_1_4_dates.xls", "register_1_4_dates1904.xls",
                             "register_1_4_dates_lo.xls"}) {
        SCOPED_TRACE(file);
        dialogs->Calls.clear();
        F* f = Open();
        ASSERT_NE(f, nullptr);
        Load(f, {folder + file});
        EXPECT_TRUE(MessageTexts().empty());
        ASSERT_EQ(f->KeptRows(), 5);
        EXPECT_EQ(f->StringGrid1->Cells(F::colDate, 1), "2012.03.02");
        SaveAndExpect(f, "저장이 완료되었습니다.");
        EXPECT_EQ(Dbfread(), expected);
        f->SpeedButton1Click(f->SpeedButton1);
        RunUntil([&] { return main->MDIChildCount() == 0; });
    }
}

// A register list as text, in every form lists come in: as LibreOffice saves "Unicode text"
// (UTF-16 with its mark, either byte order), in UTF-8 without a mark with a character cut in
// half, with CR-only line ends, with a quote at its start that never closes; its change date
// "2012-03-02" a date as a spreadsheet program reads it, and the postal code's leading zero
// kept (before: UTF-16 refused as no workbook, the cut character made the whole list code
// page and nothing was kept, CR-only ends one line, the quote "String too large").
TEST_F(StudentImport, ARegisterListInEveryFormIsSavedAsItsWorkbookWouldBe) {
    Start();
    dir.MakeDir("neistext");
    const AnsiString list = "학적현황\r\n재학구분\t학적변동\t변동일자\t학년\t반\t번호\t성명\t우편번호\t주소\r\n"
                            "재학\t입학\t2012-03-02\t1\t4\t1\t한가람\t06234\t서울특별시 강남구 역삼동 11\r\n"
                            "재학\t전입\t2012.04.10\t1\t4\t2\t오나래\t\t서울특별시 중구 태평로 12\r\n";
    const std::vector<AnsiString> expected = {
        "1 4 1|한가람|1||0|1||06234|서울특별시 강남구 역삼동 11|2012.03.02",
        "1 4 2|오나래|2||0|1|||서울특별시 중구 태평로 12|2012.04.10",
    };
    std::string cut = cp949::ToUtf8(list);
    cut.erase(cut.find(cp949::ToUtf8("현황")) + 5, 1);
    AnsiString crOnly = list;
    crOnly.erase(std::remove(crOnly.begin(), crOnly.end(), '\n'), crOnly.end());
    const std::pair<const char*, std::string> forms[] = {
        {"code page", list},
        {"utf16le", zvtest::Utf16WithMark(list, false)},
        {"utf16be", zvtest::Utf16WithMark(list, true)},
        {"utf8 cut", cut},
        {"cr", crOnly},
        {"open quote", "\"" + list},
    };
    for (const auto& [form, bytes] : forms) {
        SCOPED_TRACE(form);
        dir.Write("neistext/" + cp949::ToUtf8("학적.xls"), bytes);
        dialogs->Calls.clear();
        F* f = Open();
        ASSERT_NE(f, nullptr);
        Load(f, {dir.AnsiPath() + "neistext\\" + "학적.xls"});
        EXPECT_TRUE(MessageTexts().empty());
        ASSERT_EQ(f->KeptRows(), 2);
        SaveAndExpect(f, "저장이 완료되었습니다.");
        EXPECT_EQ(Dbfread(), expected);
        f->SpeedButton1Click(f->SpeedButton1);
        RunUntil([&] { return main->MDIChildCount() == 0; });
    }
}

// gnumeric's save of a class list whose name of number 2 has two fonts: that cell holds its
// own text, and every later text cell still reads its own, so that each slot of the register
// gets the name, postal code, address and date xlrd reads in the list.
TEST_F(StudentImport, AListGnumericSavedWithARichNameSavesEveryPupilAsXlrdReadsThem) {
    Start();
    const char* const list = "register_1_3_gnumeric.xls";
    dir.MakeDir("neistext");
    dir.Write(std::string("neistext/") + list, zvtest::ReadFileBytes(Fixtures + "/" + list));
    // xlrd: "grade class number|name|change|postal code|address|date" of each pupil's row.
    const auto run = zvtest::RunCommand(
        "/usr/bin/python3 -c \"import sys, xlrd\n"
        "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
        "for r in range(s.nrows):\n"
        "    v = s.row_values(r)\n"
        "    if v[0] in ('\\uc7ac\\ud559', '\\uc7ac\\ud559\\uc544\\ub2d8'):\n"
        "        print('%d %d %d|%s|%s|%s|%s|%s' % (v[3], v[4], v[5], v[6], v[1], v[8], v[9], v[2]))\n"
        "\" '" + Fixtures + "/" + list + "'");
    ASSERT_EQ(run.Status, 0) << run.Output;
    std::vector<AnsiString> expected;
    std::istringstream in(run.Output);
    for (std::string line; std::getline(in, line);) {
        std::vector<AnsiString> f;
        std::istringstream fields(cp949::FromUtf8(line));
        for (std::string field; std::getline(fields, field, '|');) f.push_back(field);
        ASSERT_EQ(f.size(), 6u) << line;
        expected.push_back(f[0] + "|" + f[1] + "|" + IntToStr(NeisChangeTypeCode(f[2])) + "||0|1||" + f[3] + "|" + f[4] +
                           "|" + f[5]);
    }
    ASSERT_EQ(expected.size(), 30u);

    F* f = Open();
    ASSERT_NE(f, nullptr);
    Load(f, {dir.AnsiPath() + "neistext\\" + list});
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_EQ(f->KeptRows(), 30);
    SaveAndExpect(f, "저장이 완료되었습니다.");
    EXPECT_EQ(Dbfread(), expected);
}

// The class register (5.6 KB, written by xlwt) with its closing cell moved to IV65536, as a
// damaged copy has it: the record LABELSST at row 10, column 1 (from 0) now at the sheet's
// last row and column.
std::string FarCellRegister() {
    std::string bytes = zvtest::ReadFileBytes(Fixtures + "/register_1_1.xls");
    const std::string record("\xFD\x00\x0A\x00\x0A\x00\x01\x00", 8);
    const std::size_t at = bytes.find(record);
    if (at == std::string::npos || bytes.find(record, at + 1) != std::string::npos) return {};
    bytes[at + 4] = bytes[at + 5] = '\xFF';  // row 65535
    bytes[at + 6] = '\xFF';                   // column 255
    bytes[at + 7] = 0;
    return bytes;
}

// A file whose one cell lies at the sheet's last row and column, then a good one, read into
// the same form with the workbook engine: both lists arrive, and the staging grid the next
// file is read into holds the good file's rows and columns, not the far cell's whole sheet.
TEST_F(StudentImport, AFileWithAFarCellAndThenAGoodOneLoadTogether) {
    Start();
    dir.MakeDir("neistext");
    const std::string far = FarCellRegister();
    ASSERT_FALSE(far.empty());
    dir.Write("neistext/far.xls", far);
    dir.Write("neistext/register_1_2.xls", zvtest::ReadFileBytes(Fixtures + "/register_1_2.xls"));
    F* f = Open();
    ASSERT_NE(f, nullptr);
    Load(f, {dir.AnsiPath() + "neistext\\far.xls", dir.AnsiPath() + "neistext\\register_1_2.xls"});
    EXPECT_TRUE(MessageTexts().empty());
    ASSERT_EQ(f->KeptRows(), 9);
    EXPECT_EQ(f->StringGrid1->Cells(F::colName, 2), "이나래");
    EXPECT_EQ(f->StringGrid1->Cells(F::colNumber, 9), "80");
    EXPECT_LE(f->ZIzeDavudaVeda1->RowCount(), 20);
    EXPECT_LE(f->ZIzeDavudaVeda1->ColCount(), 12);
    f->SpeedButton1Click(f->SpeedButton1);
    RunUntil([&] { return main->MDIChildCount() == 0; });
}

TEST_F(StudentImport, ALaterListChoiceKeepsTheWorkbookAndRefusesTheOther) {
    Start();
    ProgramReads({"register_1_2.xls"});
    F* f = Open();
    ASSERT_NE(f, nullptr);
    Load(f, {Name("register_1_2.xls"), "C:\\neistext\\list.txt", Name("register_1_1.xls")});
    EXPECT_EQ(MessageTexts(), std::vector<AnsiString>{"엑셀파일만 지원합니다."});
    EXPECT_EQ(f->KeptRows(), 4) << "the workbook before the refused name, nothing after";
    EXPECT_EQ(f->StringGrid1->RowCount(), 5);
    // A second extension still holds ".xls".
    dialogs->Calls.clear();
    programs.Programs["excel.application"].Files["C:\\neistext\\a.XLS.bak"] = XlrdSheet(Fixtures + "/register_1_1.xls");
    Load(f, {"C:\\neistext\\a.XLS.bak"});
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_EQ(f->KeptRows(), 5);
}

TEST_F(StudentImport, ALoadThatKeepsNothingLeavesTheHeaderAndTheSaveRefusesWithoutAGrade) {
    Start();
    Put(1, 1, 1, {"그대로", 1, 1, 1});
    programs.Programs["excel.application"].Sheet = {{Variant("학적현황조회"), Variant()}, {Variant("재학생"), Variant("x")}};
    F* f = Open();
    ASSERT_NE(f, nullptr);
    Load(f, {Name("empty.xls")});
    EXPECT_EQ(f->StringGrid1->RowCount(), 1);
    EXPECT_EQ(f->StringGrid1->ColCount(), 1);
    EXPECT_EQ(f->StringGrid1->Cells(0, 0), "재학구분");
    SaveAndExpect(f, "첫 줄의 학년이 1~3이 아니어서 저장하지 않았습니다.");
    EXPECT_EQ(Dbfread(), std::vector<AnsiString>{"1 1 1|그대로|1||1|1||||"}) << "nothing cleared";
}

TEST_F(StudentImport, ASaveBeforeAnyLoadBeepsAndWritesNothing) {
    Start();
    Put(1, 1, 1, {"그대로", 1, 1, 1});
    F* f = Open();
    ASSERT_NE(f, nullptr);
    int beeps = 0;
    SetMessageBeepHandler([&](unsigned) { ++beeps; });
    f->SpeedButton3Click(f->SpeedButton3);
    SetMessageBeepHandler(nullptr);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(MessageTexts(), std::vector<AnsiString>{"먼저 파일을 불러오세요"});
    EXPECT_EQ(Dbfread(), std::vector<AnsiString>{"1 1 1|그대로|1||1|1||||"});
}

TEST_F(StudentImport, TheSavesRowRules) {
    // status, change, date, grade, class, number, name, zip, address
    using R = std::vector<AnsiString>;
    struct Case {
        const char* Label;
        std::vector<R> Rows;
        std::vector<AnsiString> Stored;  // grade 1 as dbfread reads it
        const char* Message;
    } cases[] = {
        {"the later of two enrolled rows stays",
         {{"재학", "입학", "2012.03.02", "1", "1", "1", "먼저", "111-111", "서울 중구 1"},
          {"재학", "전입", "2012.04.02", "1", "1", "1", "나중", "222-222", "서울 중구 2"}},
         {"1 1 1|나중|2||0|1||222-222|서울 중구 2|2012.04.02"}, "저장이 완료되었습니다."},
        {"a leaving row dated before the slot's stored change is skipped",
         {{"재학", "전입", "2012.05.01", "1", "1", "1", "지금", "", ""},
          {"재학아님", "전출", "2012.04.01", "1", "1", "1", "예전", "", ""}},
         {"1 1 1|지금|2||0|1||||2012.05.01"}, "저장이 완료되었습니다."},
        {"a leaving row over an empty stored date is written",
         {{"재학아님", "전출", "2012.04.01", "1", "1", "1", "떠남", "", ""}},
         {"1 1 1|떠남|8||0|1||||2012.04.01"}, "저장이 완료되었습니다."},
        {"an entry dated like the stored change is not written again",
         {{"재학", "입학", "2012.03.02", "1", "1", "1", "입학생", "", ""},
          {"재학아님", "입학", "2012.03.02", "1", "1", "1", "두번째", "", ""}},
         {"1 1 1|입학생|1||0|1||||2012.03.02"}, "저장이 완료되었습니다."},
        {"postal codes from 3 bytes, addresses from 5",
         {{"재학", "입학", "d", "1", "1", "1", "가가", "12", "서울"},
          {"재학", "입학", "d", "1", "1", "2", "나나", "123", "서울시"}},
         {"1 1 1|가가|1||0|1||||d", "1 1 2|나나|1||0|1||123|서울시|d"}, "저장이 완료되었습니다."},
        {"rows without a name, a number or a slot are skipped",
         {{"재학", "입학", "d", "1", "1", "1", "A", "", ""},
          {"재학", "입학", "d", "1", "0", "2", "번호없음", "", ""},
          {"재학", "입학", "d", "1", "31", "1", "없는반", "", ""},
          {"재학", "입학", "d", "1", "1", "x", "글자", "", ""}},
         {}, "저장된 내용이 없습니다."},
    };
    Start();
    F* f = Open();
    ASSERT_NE(f, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        Put(1, 1, 1, {"옛사람", 1, 1, 1, "900101-1234567"});
        Rows(f, c.Rows);
        SaveAndExpect(f, c.Message);
        EXPECT_EQ(Dbfread(), c.Stored);
    }
}

TEST_F(StudentImport, AClearingNeverAddsRecordsAndSkipsSlotsWithoutOne) {
    Start();
    // A register that lacks class 1's numbers 41-80 of grade 1.
    auto records = student::TemplateRecords();
    records.erase(records.begin() + 40, records.begin() + 80);
    TDbfFile::Create(Data() + "student.dbf", student::Layout(), records);
    Put(1, 1, 2, {"지울사람", 1, 1, 1});
    F* f = Open();
    ASSERT_NE(f, nullptr);
    Rows(f, {{"재학", "입학", "d", "1", "1", "1", "새사람", "", ""}, {"재학", "입학", "d", "1", "1", "50", "자리없음", "", ""}});
    SaveAndExpect(f, "저장이 완료되었습니다.");
    EXPECT_EQ(RecordCount(), student::kSlotCount - 40);
    EXPECT_EQ(Dbfread(), std::vector<AnsiString>{"1 1 1|새사람|1||0|1||||d"});
}

// The records of a table's bytes, header and end marker left out.
std::vector<std::string> TableRecords(const std::string& bytes) {
    std::vector<std::string> records;
    if (bytes.size() < 12) return records;
    auto word = [&](std::size_t at) { return std::size_t(Byte(bytes[at])) | std::size_t(Byte(bytes[at + 1])) << 8; };
    const std::size_t count = word(4) | word(6) << 16, header = word(8), length = word(10);
    for (std::size_t r = 0; r < count && length && header + (r + 1) * length <= bytes.size(); ++r)
        records.push_back(bytes.substr(header + r * length, length));
    return records;
}

TEST_F(StudentImport, ARegisterThatCannotBeOpenedOrWrittenIsReportedNeverAsSaved) {
    Start();
    F* f = Open();
    ASSERT_NE(f, nullptr);
    Rows(f, {{"재학", "입학", "d", "1", "1", "1", "새사람", "", ""}});
    ASSERT_EQ(std::remove(StudentFile().c_str()), 0);
    EXPECT_EQ(SaveMessage(f).rfind("학적파일(student.dbf)을 열 수 없어 저장하지 않았습니다.\n", 0), 0u);

    // A register whose status field cannot hold a code: the write fails midway.
    auto layout = student::Layout();
    for (auto& d : layout)
        if (d.Name == student::JAEHAK) {
            d.Type = 'D';
            d.Length = 8;
        }
    // Slot 2 is cleared before the write into slot 5 fails.
    auto records = student::TemplateRecords();
    records[1].resize(layout.size());
    for (std::size_t i = 0; i < layout.size(); ++i)
        if (layout[i].Name == student::NAME) records[1][i] = "옛사람";
    TDbfFile::Create(Data() + "student.dbf", layout, records);
    Rows(f, {{"재학", "입학", "d", "1", "1", "5", "새사람", "", ""}});
    const std::string before = zvtest::ReadFileBytes(StudentFile());
    EXPECT_EQ(SaveMessage(f).rfind("저장하는 중에 오류가 생겨 저장을 마치지 못했습니다.\n", 0), 0u);
    // Nothing of the save reached the file (before: the clearing of the first slot had).
    EXPECT_EQ(TableRecords(zvtest::ReadFileBytes(StudentFile())), TableRecords(before));
}

// A save killed at random points of its run leaves the register as it was or as the whole
// save leaves it, read record by record (before: each record was written alone, and a kill
// left some slots new and the rest old, while the teacher was told nothing).
TEST_F(StudentImport, ASaveKilledAtAnyPointLeavesTheOldRegisterOrTheNewOne) {
    Start();
    // A full first grade in the register, and a list that renames every student of it.
    auto records = student::TemplateRecords();
    const auto& layout = student::Layout();
    std::size_t nameField = 0;
    while (layout[nameField].Name != student::NAME) ++nameField;
    std::vector<std::vector<AnsiString>> rows;
    for (auto& r : records) {
        if (r[0] != "1") continue;
        r.resize(layout.size());
        r[nameField] = "옛" + r[1] + "-" + r[2];
        rows.push_back({"재학", "입학", "2013.03.02", "1", r[1], r[2], "새" + r[1] + "-" + r[2], "", ""});
    }
    TDbfFile::Create(Data() + "student.dbf", layout, records);
    F* f = Open();
    ASSERT_NE(f, nullptr);
    Rows(f, rows);
    const std::string before = zvtest::ReadFileBytes(StudentFile());

    // The save in a child that says when it begins; killed that many microseconds after, or
    // left to end (-1). How long it ran.
    auto save = [&](int killAfter) {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        const pid_t pid = zvtest::StartChild([&] {
            ::close(ready[0]);
            if (::write(ready[1], "s", 1) != 1) return 90;
            f->SpeedButton3Click(f->SpeedButton3);
            return 0;
        });
        ::close(ready[1]);
        char b;
        EXPECT_EQ(::read(ready[0], &b, 1), 1);
        ::close(ready[0]);
        auto now = [] {
            timespec t {};
            ::clock_gettime(CLOCK_MONOTONIC, &t);
            return Int64(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
        };
        const Int64 start = now();
        if (killAfter >= 0)
            zvtest::KillChildAfter(pid, killAfter);
        else
            EXPECT_EQ(zvtest::WaitChild(pid), 0);
        return int(now() - start);
    };
    const int whole = save(-1);
    const std::vector<std::string> oldRecords = TableRecords(before),
                                   newRecords = TableRecords(zvtest::ReadFileBytes(StudentFile()));
    ASSERT_EQ(oldRecords.size(), std::size_t(student::kSlotCount));
    ASSERT_EQ(newRecords.size(), oldRecords.size());
    ASSERT_NE(newRecords, oldRecords);

    std::mt19937 random(82);
    std::vector<std::string> mixed;
    int leftNew = 0;
    for (int round = 0; round < 30; ++round) {
        ASSERT_TRUE(zvtest::WriteFileBytes(StudentFile(), before));
        const int at = std::uniform_int_distribution<int>(0, whole)(random);
        save(at);
        const std::vector<std::string> got = TableRecords(zvtest::ReadFileBytes(StudentFile()));
        int asOld = 0, asNew = 0, neither = 0;
        for (std::size_t r = 0; r < oldRecords.size(); ++r) {
            if (r >= got.size()) ++neither;
            else if (got[r] == oldRecords[r] && got[r] == newRecords[r]) continue;
            else if (got[r] == newRecords[r]) ++asNew;
            else if (got[r] == oldRecords[r]) ++asOld;
            else ++neither;
        }
        if (neither || (asOld && asNew))
            mixed.push_back("killed at " + std::to_string(at) + " us: " + std::to_string(asNew) + " records new, " +
                            std::to_string(asOld) + " old, " + std::to_string(neither) + " neither");
        leftNew += asNew > 0;
    }
    EXPECT_EQ(mixed, std::vector<std::string>()) << "a whole save takes " << whole << " us";
    // A save left alone still ends as it did.
    ASSERT_TRUE(zvtest::WriteFileBytes(StudentFile(), before));
    SaveAndExpect(f, "저장이 완료되었습니다.");
    EXPECT_EQ(TableRecords(zvtest::ReadFileBytes(StudentFile())), newRecords);
    RecordProperty("RoundsLeftNew", leftNew);
}

// A save whose new register is in place but whose table cannot be shown again after says
// that it saved, as the file holds the new register (before: it said the register was left
// as it was). The showing fails in a data source of the table, once the commit is done.
TEST_F(StudentImport, ASaveWhoseRegisterCannotBeShownAgainStillSaysItSaved) {
    Start();
    F* f = Open();
    ASSERT_NE(f, nullptr);
    Rows(f, {{"재학", "입학", "2013.03.02", "1", "1", "1", "새사람", "", ""}});
    TDataSource source(nullptr);
    source.SetDataSet(f->Table1);
    bool inTransaction = false, thrown = false;
    source.OnDataChange = [&](TObject*, TField*) {
        if (f->Table1->InTransaction()) inTransaction = true;
        else if (inTransaction && !thrown) {
            thrown = true;
            throw EDatabaseError("the register cannot be shown");
        }
    };
    // In a child: before, the failure came from the end of the save's scope and ended the
    // process.
    const int code = zvtest::WaitChild(zvtest::StartChild([&] {
        const AnsiString text = SaveMessage(f);
        if (!thrown) return 91;
        return text.rfind("저장이 완료되었습니다.", 0) == 0 && text.find("the register cannot be shown") != AnsiString::npos
                   ? 0
                   : 92;
    }));
    EXPECT_EQ(code, 0);
    source.SetDataSet(nullptr);
    bool found = false;
    for (const AnsiString& row : Dbfread()) found = found || row.rfind("1 1 1|새사람|", 0) == 0;
    EXPECT_TRUE(found);
}

TEST_F(StudentImport, TheAnimationFilePlaysAsProgressAviAndGoesBackToItsName) {
    Start();
    const std::string vi = "ini/Progress.vi", avi = "ini/Progress.avi";
    struct Case {
        const char* Label;
        bool Vi, Avi;    // present before the load
        bool Plays;
    } cases[] = {
        {"the build's file", true, false, true},
        {"no file: no animation, the load goes on", false, false, false},
        {"both names taken: neither is replaced", true, true, true},
    };
    const std::string strip = zvtest::ReadFileBytes(std::string(ZV_BINARY_DIR) + "/program/ini/Progress.vi");
    ASSERT_FALSE(strip.empty()) << "the build puts Progress.vi into the program folder";
    programs.Programs["excel.application"].Sheet = XlrdSheet(Fixtures + "/register_1_1.xls");
    F* f = Open();
    ASSERT_NE(f, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        std::remove(dir.File(vi).c_str());
        std::remove(dir.File(avi).c_str());
        if (c.Vi) dir.Write(vi, strip);
        if (c.Avi) dir.Write(avi, strip + "other");
        bool aviWhileOpen = false, playing = false;
        files.WhileOpen = [&] { aviWhileOpen = dir.Exists(avi); };
        programs.Programs["excel.application"].FailAt = "";
        files.QueueChoice({Name("register_1_1.xls")});
        f->Animate1->OnStart = [&](TObject*) { playing = f->Animate1->Visible(); };
        f->SpeedButton2Click(f->SpeedButton2);
        EXPECT_EQ(aviWhileOpen, c.Vi || c.Avi);
        EXPECT_EQ(playing, c.Plays);
        EXPECT_EQ(f->KeptRows(), 5);
        EXPECT_FALSE(f->Animate1->Active());
        EXPECT_FALSE(f->Animate1->Visible());
        EXPECT_EQ(f->Animate1->FileName(), "");
        EXPECT_EQ(dir.Exists(vi), c.Vi || c.Avi);
        if (c.Avi) {
            EXPECT_EQ(dir.Read(avi), strip + "other");
            EXPECT_EQ(dir.Read(vi), strip);
        } else {
            EXPECT_FALSE(dir.Exists(avi));
        }
    }
}

TEST_F(StudentImport, AFileTheEngineCannotReadIsReportedAndEndsTheLoad) {
    Start();
    dir.Write("neistext/bad.xls", "this is no workbook");
    dir.Write("ini/Progress.vi", zvtest::ReadFileBytes(std::string(ZV_BINARY_DIR) + "/program/ini/Progress.vi"));
    F* f = Open();
    ASSERT_NE(f, nullptr);
    Load(f, {dir.AnsiPath() + "neistext\\bad.xls"});
    ASSERT_EQ(dialogs->Calls.size(), 1u);
    EXPECT_EQ(dialogs->Calls[0].Flags & MB_ICONSTOP, unsigned(MB_ICONSTOP));
    EXPECT_EQ(programs.Asked, (std::vector<AnsiString>{"excel.application", "HCell.application"}));
    EXPECT_EQ(f->KeptRows(), 0);
    EXPECT_EQ(f->StringGrid1->RowCount(), 1);
    EXPECT_FALSE(f->Animate1->Visible());
    EXPECT_TRUE(dir.Exists("ini/Progress.vi"));
    EXPECT_FALSE(dir.Exists("ini/Progress.avi"));
}

// Each file the engine cannot read is refused in the teacher's words, as the other imports
// refuse it: a password, a file cut short, another program's document, a text that is no
// list (before: the engine's English).
TEST_F(StudentImport, WhatTheEngineCannotReadIsRefusedInTheTeachersWords) {
    Start();
    dir.Write("ini/Progress.vi", zvtest::ReadFileBytes(std::string(ZV_BINARY_DIR) + "/program/ini/Progress.vi"));
    F* f = Open();
    ASSERT_NE(f, nullptr);
    for (const auto& c : zvtest::UnreadableWorkbooks(std::string(ZV_TEST_DATA) + "/register_1_1.xls",
                                                     ZV_SOURCE_DIR "/tests/staging/data/register_lo.xlsx")) {
        SCOPED_TRACE(c.Name);
        dir.Write("neistext/" + cp949::ToUtf8(c.Name), c.Bytes);
        dialogs->Calls.clear();
        Load(f, {dir.AnsiPath() + "neistext\\" + c.Name});
        ASSERT_EQ(dialogs->Calls.size(), 1u);
        EXPECT_EQ(dialogs->Calls[0].Text, c.Refusal(c.Name));
        EXPECT_EQ(f->KeptRows(), 0);
    }
}

// A name typed wrong in the dialog: the engine's message ends the load. The rows were emptied
// when the load began, so the form then names no file and the save asks for a load, also
// after a good load before (before: the title named the missing file).
TEST_F(StudentImport, AMissingFileLeavesTheFormNamingNoFile) {
    Start();
    ProgramReads({"register_1_1.xls"});
    F* f = Open();
    ASSERT_NE(f, nullptr);
    const AnsiString plain = f->Caption();
    for (bool loadedBefore : {false, true}) {
        SCOPED_TRACE(loadedBefore);
        if (loadedBefore) {
            Load(f, {Name("register_1_1.xls")});
            ASSERT_EQ(f->Caption(), "학적인적 읽어오기 파일명 => register_1_1.xls");
        }
        const auto kept = programs.Programs;
        programs.Programs.clear();  // no program: the engine reads the name
        dialogs->Calls.clear();
        Load(f, {dir.AnsiPath() + "neistext\\없는파일.xls"});
        programs.Programs = kept;
        ASSERT_EQ(dialogs->Calls.size(), 1u);
        EXPECT_NE(dialogs->Calls[0].Text.find("Can't find the file"), std::string::npos) << dialogs->Calls[0].Text;
        EXPECT_EQ(f->Caption(), plain);
        EXPECT_EQ(f->KeptRows(), 0);
        dialogs->Calls.clear();
        f->SpeedButton3Click(f->SpeedButton3);
        EXPECT_EQ(MessageTexts(), std::vector<AnsiString>{"먼저 파일을 불러오세요"});
    }
}

TEST_F(StudentImport, TheMenuBringsTheOpenFormForwardAndTheRegisterButtonMakesANewOne) {
    Start();
    auto count = [&] {
        int n = 0;
        for (int i = 0; i < main->MDIChildCount(); ++i) n += dynamic_cast<F*>(main->MDIChildren(i)) != nullptr;
        return n;
    };
    F* first = Open();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Open(), first);
    EXPECT_EQ(count(), 1);
    main->N4Click(nullptr);
    TstdForm1* reg = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (reg = dynamic_cast<TstdForm1*>(main->ActiveMDIChild())) != nullptr; }));
    reg->SpeedButton5Click(reg->SpeedButton5);
    reg->SpeedButton5Click(reg->SpeedButton5);
    EXPECT_EQ(count(), 3);
    EXPECT_NE(neisallcopyform1, first);
    // Closing shows the web panel again and frees the form.
    F* last = neisallcopyform1;
    last->SpeedButton1Click(last->SpeedButton1);
    EXPECT_TRUE(RunUntil([&] { return count() == 2; }));
}

// The load in the real dialog, typed into by hand: the folder of neistext that holds the list,
// named and entered with Enter (the program folder, the working one, has no such folder), then
// the list named there; the form loads it. The same with "*.xls" rubbed out, the pattern
// "*.XLS" typed key by key and 열기 clicked first.
TEST_F(StudentImport, AFolderTypedIntoTheLoadDialogIsEnteredAndTheListThereLoads) {
    Start();
    dir.MakeDir("neistext/sub");
    dir.Write("neistext/sub/register_1_1.xls", zvtest::ReadFileBytes(Fixtures + "/register_1_1.xls"));
    dir.Write("neistext/notes.txt", "x");
    F* f = Open();
    ASSERT_NE(f, nullptr);
    IFileDialogService* scripted = SetFileDialogService(nullptr);  // the toolkit's dialog
    const std::string neistext = dir.File("neistext"), sub = dir.File("neistext/sub");
    for (bool pattern : {false, true}) {
        SCOPED_TRACE(pattern ? "a pattern typed first" : "the folder typed at once");
        std::vector<zvtest::THandStep> steps;
        if (pattern)
            steps = {{"neistext listed", zvtest::ListsIn(neistext, {"sub"}),
                      [] {
                          for (int i = 0; i < 5; ++i) qtdrv::KeyIntoOpenFileDialog(qtdrv::Key_Backspace);
                          qtdrv::TypeIntoOpenFileDialog("*.XLS");
                      }},
                     zvtest::ClickOpenWhen("the pattern typed",
                                           [](const qtdrv::TFileDialogLook& l) { return l.nameField == "*.XLS"; })};
        steps.push_back(zvtest::TypeWhen("neistext listed", zvtest::ListsIn(neistext, {"sub"}), "sub", true));
        steps.push_back(
            zvtest::TypeWhen("the list's folder listed", zvtest::ListsIn(sub, {"register_1_1.xls"}), "register_1_1.xls", true));
        dialogs->Calls.clear();
        const zvtest::THandRun run = zvtest::WithHandInFileDialog(steps, [&] { f->SpeedButton2Click(f->SpeedButton2); });
        EXPECT_EQ(run.Boxes, 0) << "a box came up over the dialog";
        EXPECT_EQ(run.StepsDone, steps.size()) << zvtest::Describe(run.Last);
        EXPECT_TRUE(MessageTexts().empty()) << (MessageTexts().empty() ? AnsiString() : MessageTexts()[0]);
        EXPECT_EQ(f->Caption(), "학적인적 읽어오기 파일명 => register_1_1.xls");
        EXPECT_EQ(f->KeptRows(), 5);
        EXPECT_EQ(f->StringGrid1->Cells(F::colName, 2), "이나래");
    }
    SetFileDialogService(scripted);
}

}  // namespace
}  // namespace formstest
