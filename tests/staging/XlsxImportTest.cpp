// The newer workbooks (.xlsx) in the imports, read by the engine itself: every .xlsx of the
// fixtures gives the staging lines and the semester import's lines of its .xls twin, text
// results of formulas arrive as their texts, and no converter is started; a damaged file or
// a zip that is no workbook is refused at once in Korean with the grid as it was; only what
// the engine leaves to a program that calculates goes to the converter.
#include <gtest/gtest.h>

#include "grid/DarAvod.h"
#include "platform/system/Windows.h"
#include "scores/ImportStaging.h"
#include "scores/WorkbookConversion.h"
#include "scores/malcopy1.h"
#include "tests/support/ControlsFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ZipBuilder.h"

namespace xlsximport {

using Rows = std::vector<std::vector<AnsiString>>;

const std::string Data = std::string(ZV_TEST_DATA) + "/";
const std::string NatImport = std::string(ZV_SOURCE_DIR) + "/tests/scoreforms/fixtures-natimport/";

// A process service that starts nothing: it counts what it was asked to run and answers
// that nothing could be started.
class TNoConverter : public IProcessService {
public:
    TNoConverter() : previous_(SetProcessService(this)) {}
    ~TNoConverter() override { SetProcessService(previous_); }
    unsigned WinExec(const AnsiString&, int) override { return 33; }
    int ShellExecute(const AnsiString&, const AnsiString&, const AnsiString&, const AnsiString&, int) override {
        return 42;
    }
    int RunAndWait(const AnsiString& program, const std::vector<AnsiString>&, unsigned,
                   const std::function<void()>&, const std::vector<AnsiString>&) override {
        Programs.push_back(program);
        return RunNotStarted;
    }
    std::vector<AnsiString> Programs;

private:
    IProcessService* previous_;
};

class XlsxImport : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        tmp_.MakeDir("neistext");
    }
    // A test that reached the converter made the run's folder in the temporary folder.
    void TearDown() override {
        WorkbookConversionShutDown();
        ControlsTest::TearDown();
    }
    AnsiString Place(const std::string& bytes, const AnsiString& name) {
        const std::string rel = "neistext/" + cp949::ToUtf8(name);
        tmp_.Write(rel, bytes);
        return NativeToAnsiPath(tmp_.File(rel));
    }
    AnsiString Copy(const std::string& fixture, const AnsiString& name) {
        return Place(zvtest::ReadFileBytes(fixture), name);
    }
    Rows Read(const AnsiString& file, const WideString& dates = {}) {
        TImportStaging s;
        s.Grid = &grid;
        s.DateCellFormat = dates;
        // As the written-score and performance imports stage their files.
        s.UpperCaseOpenName = true;
        Rows out;
        ImportSheetRows(s, file, [&](const TImportFields& f) { out.emplace_back(f.Slots + 1, f.Slots + 1 + f.Count); });
        return out;
    }
    ZIzeDavudaVeda grid{nullptr};
    zvtest::TTempProgramFolder tmp_;
};

// Each .xlsx, whichever program wrote it, gives its .xls twin's lines to the imports'
// staging and to the semester import, without a converter.
TEST_F(XlsxImport, EveryXlsxGivesTheLinesOfItsXlsTwin) {
    const struct {
        std::string Xlsx, Xls;
        WideString Dates;
    } cases[] = {
        {Data + "marks_lo.xlsx", Data + "marks.xls", {}},
        {Data + "marks_xw.xlsx", Data + "marks_xw.xls", {}},
        {Data + "marks_gn.xlsx", Data + "marks_gn.xls", {}},
        {Data + "marks_op.xlsx", Data + "marks_op.xls", {}},
        {Data + "written_lo.xlsx", NatImport + "written_xlwt.xls", {}},
        {Data + "register_lo.xlsx", Data + "register_xlwt.xls", RegisterDateFormat},
        {Data + "semester3_lo.xlsx", NatImport + "semester3_xlwt.xls", {}},
    };
    // An .xls that names no General format (gnumeric's) shows a Boolean as the engine's plain
    // text; an .xlsx's format 0 is General by the format's own definition, shown as
    // spreadsheet programs show it.
    auto spreadsheetWords = [](AnsiString text) {
        for (const auto& [plain, shown] : {std::pair{"True", "TRUE"}, std::pair{"False", "FALSE"}})
            for (std::size_t at; (at = text.find(plain)) != AnsiString::npos;) text.replace(at, 4 + (plain[0] == 'F'), shown);
        return text;
    };
    TNoConverter runs;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Xlsx);
        const AnsiString xlsx = Copy(c.Xlsx, "성적.xlsx");
        Rows expected = Read(NativeToAnsiPath(c.Xls), c.Dates);
        ASSERT_GT(expected.size(), 3u);
        for (auto& row : expected)
            for (auto& cell : row) cell = spreadsheetWords(cell);
        std::vector<AnsiString> lines = SheetTextLines(NativeToAnsiPath(c.Xls));
        for (auto& line : lines) line = spreadsheetWords(line);
        EXPECT_EQ(Read(xlsx, c.Dates), expected);
        EXPECT_EQ(SheetTextLines(xlsx), lines);
        // Named .xls, as a teacher renames it, it reads the same.
        EXPECT_EQ(Read(Copy(c.Xlsx, "성적.xls"), c.Dates), expected);
    }
    EXPECT_EQ(runs.Programs, std::vector<AnsiString>{});
}

// Scores that formulas give as texts (an absence word, a mark made text) reach the staging
// as those texts, not as 0; so do the date, the error and the Boolean of the sheet.
TEST_F(XlsxImport, TextResultsOfFormulasArriveAsTheirTexts) {
    TNoConverter runs;
    for (const char* name : {"marks_lo.xlsx", "marks_xw.xlsx", "marks_gn.xlsx"}) {
        SCOPED_TRACE(name);
        const Rows rows = Read(Copy(Data + name, "marks.xlsx"));
        ASSERT_GE(rows.size(), 8u);
        // Number, class 1, class 2, class 3.
        EXPECT_EQ(rows[3][0], "1");
        EXPECT_EQ(rows[3][2], "결시");
        EXPECT_EQ(rows[4][1], "95.5");
        EXPECT_EQ(rows[4][3], "병결");
        EXPECT_EQ(rows[5][2], "#DIV/0!");
        EXPECT_EQ(rows[5][3], "TRUE");
        EXPECT_EQ(rows[7][1], "81");
    }
}

// The kinds the staging gives the cells of an .xlsx read by the engine: an error cell is an
// Error whatever its word (a text that reads #SPILL! is a text), and a truth value LibreOffice
// saved as a number is a Truth (before: the newer errors and LibreOffice's results were
// Values, which the imports stored).
TEST_F(XlsxImport, ErrorCellsAndLibreOfficesTruthValuesGetTheirKinds) {
    TNoConverter runs;
    const std::string styles = "<numFmts count=\"1\"><numFmt numFmtId=\"165\" "
                               "formatCode=\"&quot;TRUE&quot;;&quot;TRUE&quot;;&quot;FALSE&quot;\"/></numFmts>"
                               "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"165\"/></cellXfs>";
    const std::string sheet =
        "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"e\"><v>#SPILL!</v></c>"
        "<c r=\"C1\" t=\"inlineStr\"><is><t>#SPILL!</t></is></c><c r=\"D1\" t=\"e\"><v>#GETTING_DATA</v></c>"
        "<c r=\"E1\" s=\"1\"><f>A1&gt;=60</f><v>0</v></c><c r=\"F1\"><v>95.5</v></c></row></sheetData>";
    // The error of the second sheet, which is not read, marks nothing of the first.
    const AnsiString file = Place(
        zvtest::XlsxOf({sheet, "<sheetData><row r=\"1\"><c r=\"A1\" t=\"e\"><v>#CALC!</v></c></row></sheetData>"}, {},
                       styles)
            .Bytes(),
        "kinds.xlsx");
    TImportStaging s;
    s.Grid = &grid;
    std::vector<AnsiString> texts;
    std::vector<TImportCellKind> kinds;
    ImportSheetRows(s, file, [&](const TImportFields& f) {
        if (!texts.empty()) return;
        for (int p = 1; p <= 6; ++p) {
            texts.push_back(f.Slots[p]);
            kinds.push_back(f.Kinds[p]);
        }
    });
    using K = TImportCellKind;
    EXPECT_EQ(texts, (std::vector<AnsiString>{"1", "#SPILL!", "#SPILL!", "#GETTING_DATA", "FALSE", "95.5"}));
    EXPECT_EQ(kinds, (std::vector<K>{K::Value, K::Error, K::Value, K::Error, K::Truth, K::Value}));
    EXPECT_EQ(runs.Programs, std::vector<AnsiString>{});
}

// A zip that no program can read is refused at once, in Korean, naming what is wrong; the
// converter is not started and the staging grid keeps what it held.
TEST_F(XlsxImport, ADamagedOrForeignZipIsRefusedAtOnceAndTheGridKept) {
    const std::string good = zvtest::ReadFileBytes(Data + "marks_lo.xlsx");
    zvtest::TZipBuilder docx;
    docx.Add("[Content_Types].xml", "<Types/>")
        .Add("_rels/.rels",
             "<Relationships><Relationship Id=\"r\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
             "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>")
        .Add("word/document.xml", "<w:document xmlns:w=\"urn:w\"><w:body/></w:document>");
    zvtest::TZipBuilder other;
    other.Add("사진.txt", "not a workbook");
    const std::string bomb =
        zvtest::XlsxOf({"<sheetData>" + std::string(16 << 20, ' ') + "</sheetData>"}).Bytes();
    const struct {
        const char* Name;
        std::string Bytes;
        const char* Message;
    } cases[] = {
        {"잘림.xlsx", good.substr(0, good.size() * 2 / 3),
         "\"잘림.xlsx\" 파일이 손상되어 읽을 수 없습니다.\r\n"
         "파일이 끝까지 저장되었는지 확인하고, 스프레드시트 프로그램에서 다시 저장한 뒤 불러오세요."},
        {"문서.xlsx", docx.Bytes(),
         "\"문서.xlsx\" 파일은 스프레드시트 통합 문서가 아니라서 읽을 수 없습니다.\r\n"
         "성적을 엑셀 파일로 저장한 통합 문서를 선택하세요."},
        {"압축.xls", other.Bytes(),
         "\"압축.xls\" 파일은 스프레드시트 통합 문서가 아니라서 읽을 수 없습니다.\r\n"
         "성적을 엑셀 파일로 저장한 통합 문서를 선택하세요."},
        {"폭탄.xlsx", bomb,
         "\"폭탄.xlsx\" 파일은 압축을 풀면 너무 커져서 읽을 수 없습니다.\r\n"
         "성적을 엑셀 파일로 저장한 통합 문서가 맞는지 확인하세요."},
    };
    TNoConverter runs;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const AnsiString file = Place(c.Bytes, c.Name);
        grid.SetColCountEx(3);
        grid.SetRowCountEx(3);
        grid.SetCellEx(1, 1, "이전");
        try {
            Read(file);
            ADD_FAILURE() << "read";
        } catch (const EWorkbookUnreadable& e) {
            EXPECT_EQ(e.Message(), AnsiString(c.Message));
        }
        EXPECT_EQ(grid.GetCellEx(1, 1), "이전");
        EXPECT_THROW(SheetTextLines(file), EWorkbookUnreadable);
    }
    EXPECT_EQ(runs.Programs, std::vector<AnsiString>{});
}

// What the engine leaves to a program that calculates (formulas saved without results, an
// OpenDocument spreadsheet) still goes to the converter.
TEST_F(XlsxImport, FormulasWithoutResultsGoToTheConverter) {
    zvtest::TZipBuilder ods;
    ods.Add("mimetype", "application/vnd.oasis.opendocument.spreadsheet", false).Add("content.xml", "<office/>");
    const AnsiString noResult = Copy(Data + "noresult_op.xlsx", "계산.xlsx");
    const AnsiString odsFile = Place(ods.Bytes(), "계산.ods");
    TNoConverter runs;
    for (const AnsiString& file : {noResult, odsFile}) {
        SCOPED_TRACE(file);
        EXPECT_THROW(Read(file), EWorkbookNotConverted);
        try {
            Read(file);
        } catch (const EWorkbookUnreadable&) {
            ADD_FAILURE() << "refused as unreadable";
        } catch (const EWorkbookNotConverted&) {
        }
    }
    EXPECT_EQ(runs.Programs, std::vector<AnsiString>(4, "soffice"));
}

}  // namespace xlsximport
