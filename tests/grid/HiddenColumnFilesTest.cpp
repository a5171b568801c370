// zv: own unit
// Every file, stream and paste of the grid with a hidden column: a file holds the shown
// columns (or every column with SaveHiddenCells, where the format honours it), and a load
// gives them back to the shown columns, each in its place, while the hidden column keeps what
// it held. A load over a filled grid leaves nothing of the grid's old texts where the file
// holds an empty cell.
#include <functional>
#include <string>
#include <vector>

#include "GridTestUtil.h"
#include "platform/classes/Classes.h"
#include "platform/controls/Clipbrd.h"
#include "platform/db/DbfFile.h"
#include "spreadsheet/DarAvodOffice.h"
#include "tests/support/TestSupport.h"

namespace {

using TRows = std::vector<std::vector<AnsiString>>;

// Where a format's bytes go between its save and its load.
struct TPlace {
    zvtest::TTempDir dir;
    std::string file;
    TStringStream stream;
};

using TSave = std::function<void(ZIzeDavudaVeda&, TPlace&)>;
using TLoad = std::function<void(ZIzeDavudaVeda&, TPlace&)>;

struct TFormat {
    const char* name;
    TSave save;
    TLoad load;
    bool saveHidden = false;  // SaveHiddenCells on both grids
    bool saveFixed = true;    // SaveFixedCells on both grids
    int firstRow = 0;         // the first row the file gives
    bool clearsHidden = false;  // a whole-grid load empties the hidden column too
};

void PrintTo(const TFormat& k, std::ostream* os) { *os << k.name; }

TLoad FromStream(void (ZIzeDavudaVeda::*load)(TStream*)) {
    return [load](ZIzeDavudaVeda& g, TPlace& p) {
        TStringStream s(p.stream.DataString());
        (g.*load)(&s);
    };
}

// Fixed-width fields: the widths the save found give the load's field positions.
void SaveFixed(ZIzeDavudaVeda& g, TPlace& p) {
    TIntList widths(0, 0);
    g.SaveToFixed(p.file.c_str(), &widths);
    AnsiString positions = "1";
    int at = 1;
    for (int i = 0; i < widths.Count(); ++i) positions += "," + IntToStr(at += widths.GetInteger(i));
    p.stream.WriteString(positions);
}

void LoadFixed(ZIzeDavudaVeda& g, TPlace& p) {
    TIntList positions(0, 0);
    positions.SetStrValue(p.stream.DataString());
    g.LoadFromFixed(p.file.c_str(), &positions);
}

// The shown columns as a dBase table, its first row the field names.
void SaveTable(ZIzeDavudaVeda& g, TPlace& p) {
    std::vector<TDbfFieldDef> fields;
    for (int c = 0; c < g.ColCount(); ++c) fields.push_back(DbfField(g.GetCellEx(g.RemapCol(c), 0), 'C', 20));
    std::vector<std::vector<AnsiString>> records;
    for (int r = 1; r < g.RowCount(); ++r) {
        records.emplace_back();
        for (int c = 0; c < g.ColCount(); ++c) records.back().push_back(g.GetCellEx(g.RemapCol(c), r));
    }
    TDbfFile::Create(p.dir.File("marks.dbf").c_str(), fields, records);
}

// The cells below the fixed row, pasted back at the first cell below it.
void CopyAll(ZIzeDavudaVeda& g, TPlace&) {
    TGridRect all;
    all.Left = 0, all.Top = g.FixedRows(), all.Right = g.ColCount() - 1, all.Bottom = g.RowCount() - 1;
    g.CopyFunc(all, false);
}

void PasteAtTheStart(ZIzeDavudaVeda& g, TPlace&) {
    g.SetOptions(g.Options() + TGridOptions{goEditing});
    TGridRect at;
    at.Left = 0, at.Top = g.FixedRows(), at.Right = 0, at.Bottom = g.FixedRows();
    g.SetSelection(at);
    g.PasteSelectionFromClipboard();
}

std::vector<TFormat> Formats() {
    auto file = [](void (ZIzeDavudaVeda::*f)(const AnsiString&)) {
        return [f](ZIzeDavudaVeda& g, TPlace& p) { (g.*f)(p.file.c_str()); };
    };
    const TSave csv = file(&ZIzeDavudaVeda::SaveToCSV), text = file(&ZIzeDavudaVeda::SaveToFile);
    const TLoad fromCsv = file(&ZIzeDavudaVeda::LoadFromCSV), fromText = file(&ZIzeDavudaVeda::LoadFromFile);
    const TSave xls = [](ZIzeDavudaVeda& g, TPlace& p) { g.SaveToXLS(p.file.c_str(), true); };
    const TLoad fromXls = file(&ZIzeDavudaVeda::LoadFromXLS);
    const TSave stream = [](ZIzeDavudaVeda& g, TPlace& p) { g.SaveToStream(&p.stream); };
    const TSave bin = [](ZIzeDavudaVeda& g, TPlace& p) { g.SaveToBinStream(&p.stream); };
    const TSave xml = [](ZIzeDavudaVeda& g, TPlace& p) { g.SaveToXML(p.file.c_str(), "list", "rec", nullptr); };
    const TLoad fromXml = [](ZIzeDavudaVeda& g, TPlace& p) { g.LoadFromXML(p.file.c_str(), false); };
    const TLoad fromTable = [](ZIzeDavudaVeda& g, TPlace& p) {
        g.LoadFromMDBSQL(p.dir.Path().c_str(), "SELECT * FROM marks");
    };
    return {
        {"Csv", csv, fromCsv},
        {"CsvWithHiddenCells", csv, fromCsv, true},
        {"Worksheet", xls, fromXls},
        {"TextFile", text, fromText},
        {"TextFileWithHiddenCells", text, fromText, true},
        {"TextFileWithoutFixedCells", text, fromText, false, false, 1},
        {"TextStream", stream, FromStream(&ZIzeDavudaVeda::LoadFromStream)},
        {"TextStreamWithHiddenCells", stream, FromStream(&ZIzeDavudaVeda::LoadFromStream), true},
        {"TextStreamWithoutFixedCells", stream, FromStream(&ZIzeDavudaVeda::LoadFromStream), false, false, 1},
        // A whole grid's binary stream clears the grid first.
        {"BinaryStream", bin, FromStream(&ZIzeDavudaVeda::LoadFromBinStream), false, true, 0, true},
        {"Xml", xml, fromXml, false, false, 1},
        {"FixedWidth", SaveFixed, LoadFixed},
        {"FixedWidthWithHiddenCells", SaveFixed, LoadFixed, true},
        {"DatabaseTable", SaveTable, fromTable},
        {"Clipboard", CopyAll, PasteAtTheStart, false, true, 1},
    };
}

const TRows& Marks() {
    static const TRows rows = {
        {"NAME", "CLASS", "SCORE", "NOTE"}, {"kim", "1", "90", "absent once"}, {"lee", "2", "85", "new"}};
    return rows;
}

class GridHiddenColumnFiles : public ::testing::TestWithParam<TFormat> {
protected:
    void SetUp() override { DarAvodOffice::Initialize(); }
    void TearDown() override { DarAvodOffice::Finalize(); }
    TMemoryClipboardScope clipboard_;

    // Four columns and a row for each given (three in most tests), the first fixed.
    ZIzeDavudaVeda* Grid(const TRows& rows) {
        auto* g = new ZIzeDavudaVeda(nullptr);
        grids_.emplace_back(g);
        g->SetFixedCols(0);
        g->SetFixedRows(1);
        g->SetColCount(4);
        g->SetRowCount(int(rows.size()));
        for (int r = 0; r < int(rows.size()); ++r)
            for (int c = 0; c < 4; ++c) g->SetCellEx(c, r, rows[std::size_t(r)][std::size_t(c)]);
        g->SaveHiddenCells = GetParam().saveHidden;
        g->SaveFixedCells = GetParam().saveFixed;
        return g;
    }

private:
    std::vector<std::unique_ptr<ZIzeDavudaVeda>> grids_;
};

// Columns name, class, score, note with score hidden.
TEST_P(GridHiddenColumnFiles, NothingShownIsLost) {
    const TFormat& k = GetParam();
    TPlace place;
    place.file = place.dir.File("marks.dat");
    ZIzeDavudaVeda& g = *Grid(Marks());
    g.HideColumn(2);
    ASSERT_EQ(g.ColCount(), 3);
    k.save(g, place);

    // Into a grid that hides nothing: the shown columns, or every one with SaveHiddenCells.
    std::vector<int> kept = {0, 1, 3};
    if (k.saveHidden) kept = {0, 1, 2, 3};
    TRows empty(3, std::vector<AnsiString>(4));
    ZIzeDavudaVeda& h = *Grid(empty);
    h.SetColCount(int(kept.size()));
    k.load(h, place);
    ASSERT_EQ(h.ColCount(), int(kept.size()));
    ASSERT_EQ(h.RowCount(), 3);
    for (int r = k.firstRow; r < 3; ++r)
        for (std::size_t c = 0; c < kept.size(); ++c)
            EXPECT_EQ(h.GetCellEx(int(c), r), Marks()[std::size_t(r)][std::size_t(kept[c])]) << c << "," << r;

    // Into a grid with the same column hidden: each shown column gets its own cells, the
    // hidden one keeps what it held, or gets its own with SaveHiddenCells.
    TRows old(3, std::vector<AnsiString>(4));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) old[std::size_t(r)][std::size_t(c)] = c == 2 ? "kept" : "old " + gridtest::Label(c, r);
    ZIzeDavudaVeda& same = *Grid(old);
    same.HideColumn(2);
    k.load(same, place);
    ASSERT_EQ(same.ColCount(), 3);
    ASSERT_EQ(same.NumHiddenColumns(), 1);
    ASSERT_TRUE(same.IsHiddenColumn(2));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            AnsiString want = r < k.firstRow ? old[std::size_t(r)][std::size_t(c)] : Marks()[std::size_t(r)][std::size_t(c)];
            if (c == 2 && r >= k.firstRow && !k.saveHidden) want = k.clearsHidden ? "" : "kept";
            EXPECT_EQ(same.GetCellEx(c, r), want) << "stored column " << c << ", row " << r;
        }
}

// A grid that held other texts holds the file's after a load: an empty cell of the file
// leaves none of the old text behind.
TEST_P(GridHiddenColumnFiles, ALoadOverAFilledGridLeavesNoOldText) {
    const TFormat& k = GetParam();
    TPlace place;
    place.file = place.dir.File("marks.dat");
    TRows gaps = Marks();
    gaps[1][1] = "";
    gaps[2][3] = "";
    gaps[2][0] = "";
    ZIzeDavudaVeda& g = *Grid(gaps);
    k.save(g, place);
    TRows full(3, std::vector<AnsiString>(4));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) full[std::size_t(r)][std::size_t(c)] = "old " + gridtest::Label(c, r);
    ZIzeDavudaVeda& h = *Grid(full);
    k.load(h, place);
    ASSERT_EQ(h.ColCount(), 4);
    ASSERT_EQ(h.RowCount(), 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(h.GetCellEx(c, r), r < k.firstRow ? full[std::size_t(r)][std::size_t(c)]
                                                        : gaps[std::size_t(r)][std::size_t(c)])
                << c << "," << r;
}

// A file without its counts line tells no extent: it gives the cells it names and leaves the
// others as they were.
TEST(GridTextFile, AFileWithoutCountsKeepsTheCellsItDoesNotName) {
    zvtest::TTempDir dir;
    const std::string file = dir.File("nocounts.txt");
    zvtest::WriteFileBytes(file, std::string("\r\n1,1,new\r\n"));
    ZIzeDavudaVeda g(nullptr);
    gridtest::Fill(g, {{"a", "b"}, {"c", "d"}});
    g.LoadFromFile(file.c_str());
    EXPECT_EQ(g.GetCellEx(1, 1), "new");
    EXPECT_EQ(g.GetCellEx(0, 0), "a");
    EXPECT_EQ(g.GetCellEx(0, 1), "c");
}

INSTANTIATE_TEST_SUITE_P(Files, GridHiddenColumnFiles, ::testing::ValuesIn(Formats()),
                         [](const auto& info) { return std::string(info.param.name); });

// The same grid hiding rows instead: its file holds the shown rows, and loaded back into the
// grid it leaves the hidden rows hidden, in their places and with their texts.
class GridHiddenRowFiles : public GridHiddenColumnFiles {};

TEST_P(GridHiddenRowFiles, HiddenRowsStayHiddenWithTheirTexts) {
    const TFormat& k = GetParam();
    TRows rows = Marks();
    rows.push_back({"park", "3", "63", "late"});
    rows.push_back({"choi", "1", "77", ""});
    const std::vector<std::vector<int>> hides = {{2}, {4}, {1, 3}};
    for (const std::vector<int>& hidden : hides) {
        SCOPED_TRACE(::testing::PrintToString(hidden));
        TPlace place;
        place.file = place.dir.File("marks.dat");
        ZIzeDavudaVeda& g = *Grid(rows);
        for (int r : hidden) g.HideRow(r);
        const int shown = int(rows.size() - hidden.size());
        ASSERT_EQ(g.RowCount(), shown);
        k.save(g, place);
        k.load(g, place);
        EXPECT_EQ(g.NumHiddenRows(), int(hidden.size()));
        for (int r : hidden) EXPECT_TRUE(g.IsHiddenRow(r)) << r;
        EXPECT_EQ(g.RowCount(), shown);
        g.UnHideRowsAll();
        ASSERT_EQ(g.RowCount(), int(rows.size()));
        for (int r = 0; r < int(rows.size()); ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(g.GetCellEx(c, r), rows[std::size_t(r)][std::size_t(c)]) << c << "," << r;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, GridHiddenRowFiles, ::testing::ValuesIn(Formats()),
                         [](const auto& info) { return std::string(info.param.name); });

// The document's table holds the shown columns, each with its own alignment.
TEST(GridDocument, AShownColumnKeepsItsAlignmentBesideAHiddenOne) {
    ZIzeDavudaVeda g(nullptr);
    gridtest::Fill(g, {{"left", "hidden", "right"}});
    g.SetAlignments(1, 0, taCenter);
    g.SetAlignments(2, 0, taRightJustify);
    g.HideColumn(1);
    zvtest::TTempDir dir;
    g.SaveToDOC(dir.File("t.rtf").c_str(), true);
    const std::string doc = zvtest::ReadFileBytes(dir.File("t.rtf"));
    EXPECT_NE(doc.find("\\ql left\\cell"), std::string::npos) << doc;
    EXPECT_NE(doc.find("\\qr right\\cell"), std::string::npos) << doc;
    EXPECT_EQ(doc.find("hidden"), std::string::npos) << doc;
}

// A copy of shown cells across a hidden column is what the user sees, and pastes back so.
TEST(GridBinStream, ARectangleAcrossAHiddenColumnHoldsTheShownCells) {
    ZIzeDavudaVeda g(nullptr);
    g.SetFixedCols(0);
    g.SetFixedRows(0);
    g.SetColCount(4);
    g.SetRowCount(1);
    for (int c = 0; c < 4; ++c) g.SetCellEx(c, 0, "c" + IntToStr(c));
    g.HideColumn(1);
    TMemoryStream m;
    g.SaveRectToBinStream(Rect(0, 0, 1, 0), &m);  // shown columns c0 and c2
    m.SetPosition(0);
    ZIzeDavudaVeda h(nullptr);
    h.SetFixedCols(0);
    h.SetFixedRows(0);
    h.SetColCount(3);
    h.SetRowCount(1);
    h.LoadAtPointFromBinStream(Point(1, 0), &m);
    EXPECT_EQ(h.GetCellEx(0, 0), "");
    EXPECT_EQ(h.GetCellEx(1, 0), "c0");
    EXPECT_EQ(h.GetCellEx(2, 0), "c2");
}

// ---- A grid that hides a row and a column and then grows -------------------------------------
// By a load or by its row count: the new rows are empty in every column, the hidden one
// included. A hidden row lives in its item alone; nothing of it stands behind the count to
// come back as a new row, so shown again, or saved with the hidden cells, no row holds
// another row's texts.
constexpr int kRows = 5, kCols = 5, kHiddenRow = 2, kHiddenCol = 2;
// The rows a growth brings: a file of seven records, or seven rows.
constexpr int kRecords = 7, kFields = kCols - 1;

AnsiString Old(int r, int c) { return "OLD" + IntToStr(r) + "_" + IntToStr(c); }
AnsiString New(int r, int c) { return "NEW" + IntToStr(r) + "_" + IntToStr(c); }

// The 5 x 5 grid of texts OLDr_c from column FirstCol on, column 2 hidden.
void FillOld(ZIzeDavudaVeda& g, int FirstCol = 0) {
    g.SetColCount(kCols);
    g.SetRowCount(kRows);
    for (int r = 0; r < kRows; ++r)
        for (int c = FirstCol; c < kCols; ++c) g.SetCellEx(c, r, Old(r, c));
    g.HideColumn(kHiddenCol);
}

using TGrow = std::function<void(ZIzeDavudaVeda&, zvtest::TTempDir&)>;

struct TGrowth {
    const char* name;
    TGrow grow;
    // The display cell of the file's first field (row 1 and column 1 where the load keeps the
    // fixed ones for names); row -1 for a growth that brings no texts.
    int firstRecordRow;
    int firstRecordCol = 0;
};

void PrintTo(const TGrowth& k, std::ostream* os) { *os << k.name; }

// The records NEWr_c, in the shown columns, as the format writes them.
std::string OwnCsv() {
    std::string s;
    for (int r = 0; r < kRecords; ++r) {
        for (int c = 0; c < kFields; ++c) s += (c ? "," : "") + std::string(New(r, c));
        s += "\r\n";
    }
    return s;
}

std::string TextFile() {
    std::string s = std::to_string(kFields) + "," + std::to_string(kRecords) + "\r\n";
    for (int c = 0; c < kFields; ++c) s += "cw " + std::to_string(c) + ",64\r\n";
    for (int r = 0; r < kRecords; ++r)
        for (int c = 0; c < kFields; ++c) s += std::to_string(c) + "," + std::to_string(r) + "," + std::string(New(r, c)) + "\r\n";
    return s;
}

std::string Xml() {
    std::string s = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<list>\r\n";
    for (int r = 0; r < kRecords; ++r) {
        s += "<rec>";
        for (int c = 0; c < kFields; ++c) {
            const std::string n = "FIELD" + std::to_string(c);
            s += "<" + n + ">" + std::string(New(r, c)) + "</" + n + ">";
        }
        s += "</rec>\r\n";
    }
    return s + "</list>\r\n";
}

TGrow FromFile(const std::string& content, const char* name, void (ZIzeDavudaVeda::*load)(const AnsiString&)) {
    return [=](ZIzeDavudaVeda& g, zvtest::TTempDir& dir) {
        const std::string file = dir.File(name);
        zvtest::WriteFileBytes(file, content);
        (g.*load)(file.c_str());
    };
}

std::vector<TGrowth> Growths() {
    return {
        {"OwnCsv", FromFile(OwnCsv(), "grown.csv", &ZIzeDavudaVeda::LoadFromCSV), 0},
        // LF line ends and an empty field written as nothing (the last record's third).
        {"CsvLibreOfficeWrote",
         [](ZIzeDavudaVeda& g, zvtest::TTempDir&) { g.LoadFromCSV(ZV_TEST_DATA "/grown_lo.csv"); }, 0},
        {"TextFile", FromFile(TextFile(), "grown.txt", &ZIzeDavudaVeda::LoadFromFile), 0},
        {"TextStream",
         [](ZIzeDavudaVeda& g, zvtest::TTempDir&) {
             TStringStream s(TextFile());
             g.LoadFromStream(&s);
         },
         0},
        {"Xml",
         [](ZIzeDavudaVeda& g, zvtest::TTempDir& dir) {
             const std::string file = dir.File("grown.xml");
             zvtest::WriteFileBytes(file, Xml());
             g.LoadFromXML(file.c_str(), false);
         },
         1, 1},
        {"RowCount", [](ZIzeDavudaVeda& g, zvtest::TTempDir&) { g.SetRowCount(kRecords); }, -1},
    };
}

class GrowPastHidden : public ::testing::TestWithParam<TGrowth> {
protected:
    void SetUp() override {
        FillOld(g);
        g.HideRow(kHiddenRow);
        GetParam().grow(g, dir);
        ASSERT_GE(g.RowCount(), kRecords);
        ASSERT_EQ(g.NumHiddenRows(), 1);
        ASSERT_TRUE(g.IsHiddenColumn(kHiddenCol));
    }
    // The text the file gave a display row in a shown column ("" where it gave none).
    AnsiString Given(int d, int shownCol) const {
        const int rec = d - GetParam().firstRecordRow, field = shownCol - GetParam().firstRecordCol;
        if (GetParam().firstRecordRow < 0 || rec < 0 || rec >= kRecords || field < 0 || field >= kFields) return AnsiString();
        if (std::string(GetParam().name) == "CsvLibreOfficeWrote" && rec == kRecords - 1 && field == 2) return AnsiString();
        return New(rec, field);
    }

    ZIzeDavudaVeda g{nullptr};
    zvtest::TTempDir dir;
};

// The rows past the old shown ones hold what the file gave them in the shown columns, and
// nothing in the hidden column; the old rows keep their hidden texts.
TEST_P(GrowPastHidden, NewRowsAreEmptyInTheHiddenColumn) {
    const int oldShown = kRows - 1;
    for (int d = 0; d < g.RowCount(); ++d) {
        SCOPED_TRACE("display row " + std::to_string(d));
        const int real = g.RealRowIndex(d);
        EXPECT_EQ(g.GetCellEx(kHiddenCol, d), d < oldShown ? Old(real, kHiddenCol) : AnsiString());
        if (d < oldShown) continue;
        for (int c = 0; c < g.ColCount(); ++c) EXPECT_EQ(g.GetCellEx(g.RemapCol(c), d), Given(d, c)) << "shown column " << c;
    }
}

// Saved with the hidden cells, the file holds the hidden row's texts nowhere: the row is not
// shown, and no other row holds them.
TEST_P(GrowPastHidden, SavedWithTheHiddenCellsNoRowHoldsTheHiddenRow) {
    g.SaveHiddenCells = true;
    const std::string csv = dir.File("saved.csv"), text = dir.File("saved.txt");
    g.SaveToCSV(csv.c_str());
    g.SaveToFile(text.c_str());
    for (const std::string& file : {csv, text}) {
        const std::string saved = zvtest::ReadFileBytes(file);
        EXPECT_EQ(saved.find("OLD" + std::to_string(kHiddenRow) + "_"), std::string::npos) << file << ":\n" << saved;
        EXPECT_NE(saved.find(std::string(Old(kRows - 1, kHiddenCol))), std::string::npos) << file << ":\n" << saved;
    }
}

// Shown again, each old text stands once, in its own row and column; the new rows are
// empty in the column that was hidden.
TEST_P(GrowPastHidden, ShownAgainEachTextStandsInItsOwnRow) {
    g.UnHideColumnsAll();
    g.UnHideRowsAll();
    ASSERT_EQ(g.NumHiddenRows(), 0);
    for (int r = 0; r < g.RowCount(); ++r)
        EXPECT_EQ(g.GetCellEx(kHiddenCol, r), r < kRows ? Old(r, kHiddenCol) : AnsiString()) << "row " << r;
    for (int c = 0; c < kCols; ++c) EXPECT_EQ(g.GetCellEx(c, kHiddenRow), Old(kHiddenRow, c));
    int seen = 0;
    for (int r = 0; r < g.RowCount(); ++r)
        for (int c = 0; c < g.ColCount(); ++c) seen += g.GetCellEx(c, r).rfind("OLD" + std::to_string(kHiddenRow) + "_", 0) == 0;
    EXPECT_EQ(seen, kCols) << "the hidden row's texts, once each";
}

INSTANTIATE_TEST_SUITE_P(Ways, GrowPastHidden, ::testing::ValuesIn(Growths()),
                         [](const auto& i) { return std::string(i.param.name); });

// Every way of hiding rows leaves nothing of them behind the count: a grid grown after it
// shows new rows empty, and the rows shown again hold their own texts.
TEST(GrowPastHiddenRows, EveryWayOfHidingLeavesNothingBehind) {
    const struct {
        const char* name;
        std::function<void(ZIzeDavudaVeda&)> hide;
    } ways[] = {
        {"HideRow", [](ZIzeDavudaVeda& g) { g.HideRow(2); }},
        {"HideRows", [](ZIzeDavudaVeda& g) { g.HideRows(1, 2); }},
        {"HideRowList",
         [](ZIzeDavudaVeda& g) {
             TIntList list(0, 0);
             list.Add(1);
             list.Add(3);
             g.HideRowList(&list);
         }},
        {"HideRowsEx", [](ZIzeDavudaVeda& g) { g.HideRowsEx(2, 3); }},
        {"ContractNode",
         [](ZIzeDavudaVeda& g) {
             g.AddNode(1, 3);
             g.ContractNode(1);
         }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.name);
        ZIzeDavudaVeda g(nullptr);
        // Column 0 is the nodes' own.
        FillOld(g, 1);
        w.hide(g);
        const int shown = g.RowCount();
        ASSERT_LT(shown, kRows);
        g.SetRowCount(shown + 3);
        for (int d = shown; d < g.RowCount(); ++d)
            for (int c = 1; c < kCols; ++c) EXPECT_EQ(g.GetCellEx(c, d), "") << "new row " << d << " column " << c;
        g.UnHideColumnsAll();
        g.UnHideRowsAll();
        if (g.NodeCount() > 0) g.ExpandNode(1);
        for (int r = 0; r < g.RowCount(); ++r)
            for (int c = 1; c < kCols; ++c) EXPECT_EQ(g.GetCellEx(c, r), r < kRows ? Old(r, c) : AnsiString()) << r << ":" << c;
    }
}

}  // namespace
