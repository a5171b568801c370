// What every file loader of the grid shares: each field lands raw in its own cell, merges or
// not, and no file may give the grid more rows than it can hold; such a file is refused with
// the grid as it was.
#include <functional>

#include "GridTestUtil.h"
#include "platform/db/DbfFile.h"
#include "platform/rtl/Cp949.h"
#include "spreadsheet/BiffAdapter.h"
#include "spreadsheet/DarAvodOffice.h"
#include "tests/support/TestSupport.h"

namespace {

using Rows = std::vector<std::vector<AnsiString>>;
using gridtest::Fill;

// One loader: how a file of rows is written in its format (from the first column, the first
// row on the grid's first row) and how the grid loads it.
struct TLoader {
    const char* Name;
    std::function<void(const std::string& file, const Rows& rows)> Write;
    std::function<void(ZIzeDavudaVeda& g, const std::string& file)> Load;
};

std::string Joined(const Rows& rows, const std::function<std::string(const std::vector<AnsiString>&)>& line) {
    std::string out;
    for (const auto& r : rows) out += line(r);
    return out;
}

const TLoader TextFile{
    "grid text file",
    [](const std::string& file, const Rows& rows) {
        std::string out = std::to_string(rows[0].size()) + "," + std::to_string(rows.size()) + "\r\n";
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c)
                out += std::to_string(c) + "," + std::to_string(r) + "," + rows[r][c] + "\r\n";
        ASSERT_TRUE(zvtest::WriteFileBytes(file, out));
    },
    [](ZIzeDavudaVeda& g, const std::string& file) { g.LoadFromFile(file.c_str()); }};

const TLoader Csv{
    "delimited text",
    [](const std::string& file, const Rows& rows) {
        ASSERT_TRUE(zvtest::WriteFileBytes(file, Joined(rows, [](const std::vector<AnsiString>& r) {
            std::string l;
            for (const AnsiString& f : r) l += (l.empty() ? "" : ",") + f;
            return l + "\r\n";
        })));
    },
    [](ZIzeDavudaVeda& g, const std::string& file) {
        g.Delimiter = ',';
        g.LoadFromCSV(file.c_str());
    }};

// Fields of one character each.
const TLoader Fixed{
    "fixed-width text",
    [](const std::string& file, const Rows& rows) {
        ASSERT_TRUE(zvtest::WriteFileBytes(file, Joined(rows, [](const std::vector<AnsiString>& r) {
            std::string l;
            for (const AnsiString& f : r) l += f;
            return l + "\r\n";
        })));
    },
    [](ZIzeDavudaVeda& g, const std::string& file) {
        TIntList positions(0, 0);
        for (int p = 1; p <= 4; ++p) positions.Add(p);
        g.LoadFromFixed(file.c_str(), &positions);
    }};

const TLoader Xml{
    "XML",
    [](const std::string& file, const Rows& rows) {
        ASSERT_TRUE(zvtest::WriteFileBytes(
            file, "<list>" + Joined(rows, [](const std::vector<AnsiString>& r) {
                std::string l = "<r";
                for (std::size_t c = 0; c < r.size(); ++c) l += " f" + std::to_string(c) + "=\"" + r[c] + "\"";
                return l + "/>";
            }) + "</list>"));
    },
    [](ZIzeDavudaVeda& g, const std::string& file) { g.LoadFromXML(file.c_str(), false); }};

const TLoader Workbook{
    "workbook",
    [](const std::string& file, const Rows& rows) {
        TBiffFile book;
        book.Connect();
        book.NewFile(1);
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c)
                book.SetCellValue(Integer(r + 1), Integer(c + 1), TBiffVariant(cp949::ToWide(rows[r][c])));
        book.Save(false, file.c_str(), {}, {}, nullptr);
    },
    [](ZIzeDavudaVeda& g, const std::string& file) { g.LoadFromXLS(file.c_str()); }};

// A table "t" in the file's folder.
const TLoader Database{
    "dBase table",
    [](const std::string& file, const Rows& rows) {
        std::vector<TDbfFieldDef> fields;
        for (std::size_t c = 0; c < rows[0].size(); ++c) fields.push_back(DbfField("F" + IntToStr(int(c)), 'C', 1));
        TDbfFile::Create(ExtractFilePath(file.c_str()) + "t.dbf", fields, rows);
    },
    [](ZIzeDavudaVeda& g, const std::string& file) { g.LoadFromMDBTable(ExtractFilePath(file.c_str()), "t"); }};

const TLoader BinaryFile{
    "binary grid file",
    [](const std::string& file, const Rows& rows) {
        ZIzeDavudaVeda source(nullptr);
        Fill(source, rows);
        source.SaveToBinFile(file.c_str());
    },
    [](ZIzeDavudaVeda& g, const std::string& file) { g.LoadFromBinFile(file.c_str()); }};

class GridLoaders : public ::testing::Test {
protected:
    void SetUp() override { DarAvodOffice::Initialize(); }
    void TearDown() override { DarAvodOffice::Finalize(); }
    zvtest::TTempDir dir;
};

// Columns 0-1 of row 1 merged before the load: "a" stays in the merge's cell and "b" in the
// cell under it (before: "b" overwrote "a").
TEST_F(GridLoaders, EveryFieldLandsInItsOwnCellUnderAMerge) {
    const Rows rows = {{"x", "y", "z"}, {"a", "b", "c"}};
    for (const TLoader& l : {TextFile, Csv, Fixed, Xml, Workbook, Database, BinaryFile}) {
        SCOPED_TRACE(l.Name);
        const std::string file = dir.File(std::string("in_") + l.Name);
        l.Write(file, rows);
        ZIzeDavudaVeda g(nullptr);
        Fill(g, {{"", "", ""}, {"", "", ""}});
        g.MergeCells(0, 1, 2, 1);
        l.Load(g, file);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c) EXPECT_EQ(g.GetGridCell(c, r), rows[r][c]) << c << "," << r;
        EXPECT_EQ(g.GetCellEx(0, 1), "a");  // what the merged cell shows
    }
}

// One row past the limit is refused before the grid changes; the text file declares its rows
// (a header past the limit reads as a damaged file), the others hold them. (A workbook sheet
// holds at most 65,536 rows and cannot pass it.)
TEST_F(GridLoaders, AFileWithMoreRowsThanTheGridHoldsIsRefused) {
    const int limit = darfiles::MaxLoadRows;
    const Rows tooMany(std::size_t(limit) + 1, std::vector<AnsiString>{"1"});
    const AnsiString tooManyRows = "a grid holds at most 1048576 rows";
    const struct {
        const TLoader& Loader;
        AnsiString Says;
    } cases[] = {{TextFile, "corrupt file"}, {Csv, tooManyRows},      {Fixed, tooManyRows},
                 {Xml, tooManyRows},         {Database, tooManyRows}, {BinaryFile, tooManyRows}};
    for (const auto& k : cases) {
        const TLoader& l = k.Loader;
        SCOPED_TRACE(l.Name);
        const std::string file = dir.File(std::string("big_") + l.Name);
        l.Write(file, tooMany);
        ZIzeDavudaVeda g(nullptr);
        Fill(g, {{"keep", "b"}, {"c", "d"}});
        try {
            l.Load(g, file);
            ADD_FAILURE() << "loaded " << g.RowCount() << " rows";
        } catch (const EDarAvodError& e) {
            EXPECT_NE(e.Message().find(k.Says), AnsiString::npos) << e.Message();
        }
        EXPECT_EQ(g.RowCount(), 2);
        EXPECT_EQ(g.ColCount(), 2);
        EXPECT_EQ(g.GetCellEx(0, 0), "keep");
    }
    // Rows behind the grid's own count as well: three more rows into a grid one short of the
    // limit.
    const std::string file = dir.File("three.csv");
    Csv.Write(file, Rows(3, std::vector<AnsiString>{"1"}));
    ZIzeDavudaVeda g(nullptr);
    Fill(g, {{"keep"}});
    g.SetRowCount(limit - 1);
    EXPECT_THROW(g.InsertFromCSV(file.c_str()), EDarAvodError);
    EXPECT_EQ(g.RowCount(), limit - 1);
    // Exactly at the limit is still a load.
    Csv.Write(file, Rows(1, std::vector<AnsiString>{"1"}));
    g.InsertFromCSV(file.c_str());
    EXPECT_EQ(g.RowCount(), limit);
    EXPECT_EQ(g.GetCellEx(0, limit - 1), "1");
}

}  // namespace
