// zv: own unit
// A hidden column through the grid's own text file, text stream and binary stream: the
// shown columns come back, each in its place, or every column with SaveHiddenCells.
#include <string>
#include <vector>

#include "GridTestUtil.h"
#include "platform/classes/Classes.h"
#include "tests/support/TestSupport.h"

namespace {

using TRows = std::vector<std::vector<AnsiString>>;

enum class OwnFile { TextFile, TextStream, BinaryStream };

struct HiddenCase {
    const char* name;
    OwnFile file;
    bool saveHidden;
};

void SaveOwn(ZIzeDavudaVeda& g, OwnFile kind, TStream* s, const std::string& f) {
    if (kind == OwnFile::TextFile) g.SaveToFile(f.c_str());
    else if (kind == OwnFile::TextStream) g.SaveToStream(s);
    else g.SaveToBinStream(s);
}

void LoadOwn(ZIzeDavudaVeda& g, OwnFile kind, const std::string& bytes, const std::string& f) {
    TStringStream s(bytes);
    if (kind == OwnFile::TextFile) g.LoadFromFile(f.c_str());
    else if (kind == OwnFile::TextStream) g.LoadFromStream(&s);
    else g.LoadFromBinStream(&s);
}

void PrintTo(const HiddenCase& k, std::ostream* os) { *os << k.name; }

class GridHiddenColumnFiles : public ::testing::TestWithParam<HiddenCase> {};

// Columns name, class, score, note with score hidden: a file holds the shown columns, the
// note column among them, or every column with SaveHiddenCells.
TEST_P(GridHiddenColumnFiles, NothingShownIsLost) {
    const HiddenCase& k = GetParam();
    const TRows all = {{"name", "class", "score", "note"}, {"kim", "1", "90", "absent once"}, {"lee", "2", "85", "new"}};
    zvtest::TTempDir dir;
    const std::string f = dir.File("own.txt");
    ZIzeDavudaVeda g(nullptr);
    g.SetFixedCols(0);
    g.SetFixedRows(1);
    g.SetColCount(4);
    g.SetRowCount(3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) g.SetCellEx(c, r, all[std::size_t(r)][std::size_t(c)]);
    g.HideColumn(2);
    ASSERT_EQ(g.ColCount(), 3);
    g.SaveHiddenCells = k.saveHidden;
    TStringStream s;
    SaveOwn(g, k.file, &s, f);
    const std::string bytes = s.DataString();

    std::vector<int> kept = {0, 1, 3};
    if (k.saveHidden) kept = {0, 1, 2, 3};
    ZIzeDavudaVeda h(nullptr);
    h.SetFixedCols(0);
    h.SetFixedRows(1);
    LoadOwn(h, k.file, bytes, f);
    ASSERT_EQ(h.ColCount(), int(kept.size()));
    ASSERT_EQ(h.RowCount(), 3);
    for (int r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < kept.size(); ++c)
            EXPECT_EQ(h.GetCellEx(int(c), r), all[std::size_t(r)][std::size_t(kept[c])]) << c << "," << r;

    if (k.saveHidden) return;
    // Into a grid with the same column hidden: each shown column gets its own cells, and
    // the hidden one keeps what it held.
    ZIzeDavudaVeda same(nullptr);
    same.SetFixedCols(0);
    same.SetFixedRows(1);
    same.SetColCount(4);
    same.SetRowCount(3);
    for (int r = 0; r < 3; ++r) same.SetCellEx(2, r, "kept");
    same.HideColumn(2);
    LoadOwn(same, k.file, bytes, f);
    ASSERT_EQ(same.ColCount(), 3);
    for (int r = 0; r < 3; ++r) {
        for (std::size_t c = 0; c < kept.size(); ++c)
            EXPECT_EQ(same.GetCellEx(same.RemapCol(int(c)), r), all[std::size_t(r)][std::size_t(kept[c])]) << c << "," << r;
        if (k.file != OwnFile::BinaryStream) EXPECT_EQ(same.GetCellEx(2, r), "kept");  // a whole-grid stream clears first
    }
}

INSTANTIATE_TEST_SUITE_P(Files, GridHiddenColumnFiles,
                         ::testing::Values(HiddenCase{"TextFile", OwnFile::TextFile, false},
                                           HiddenCase{"TextFileWithHiddenCells", OwnFile::TextFile, true},
                                           HiddenCase{"TextStream", OwnFile::TextStream, false},
                                           HiddenCase{"TextStreamWithHiddenCells", OwnFile::TextStream, true},
                                           HiddenCase{"BinaryStream", OwnFile::BinaryStream, false}),
                         [](const auto& info) { return std::string(info.param.name); });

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

}  // namespace
