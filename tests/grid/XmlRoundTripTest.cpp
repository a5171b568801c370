// zv: own unit
// The grid's XML lists give back what the grid held: empty, blank, line-break, markup and
// Korean cells, loaded into a fresh grid and over a filled one; fields placed by their
// names; cells XML cannot carry refused before the file is touched; python's reading.
#include <cctype>
#include <fstream>
#include <string>
#include <vector>

#include "GridTestUtil.h"
#include "platform/rtl/Cp949.h"
#include "tests/support/TestSupport.h"

namespace {

using TRows = std::vector<std::vector<AnsiString>>;

// A grid with one fixed row and column and the rows below and right of them; the files
// written without the fixed cells, so that the rows are what a file holds.
void FillData(ZIzeDavudaVeda& g, const TRows& rows) {
    g.SetColCount(int(rows[0].size()) + 1);
    g.SetRowCount(int(rows.size()) + 1);
    g.SetFixedCols(1);
    g.SetFixedRows(1);
    g.SaveFixedCells = false;
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) g.SetCellEx(int(c) + 1, int(r) + 1, rows[r][c]);
}

void ExpectData(ZIzeDavudaVeda& g, const TRows& rows) {
    ASSERT_EQ(g.ColCount(), int(rows[0].size()) + 1);
    ASSERT_EQ(g.RowCount(), int(rows.size()) + 1);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            EXPECT_EQ(g.GetCellEx(int(c) + 1, int(r) + 1), rows[r][c]) << "column " << c << ", row " << r;
}

// Bytes as escapes, so that a failure shows which control character or line break went.
std::string Shown(const AnsiString& s) {
    std::string out;
    for (unsigned char u : s) {
        if (u >= 0x20 && u < 0x7F) out += char(u);
        else out += "\\x" + std::string(IntToHex(u, 2));
    }
    return out;
}

struct XmlCase {
    const char* name;
    TRows rows;
};

const XmlCase kXmlCases[] = {
    {"an empty cell", {{"a", "", "c", "d"}}},
    {"a space", {{"a", " ", "c", "d"}}},
    {"a tab", {{"a", "\t", "c", "d"}}},
    {"a lone carriage return", {{"a", "\r", "c", "d"}}},
    {"two line feeds", {{"a", "\n\n", "c", "d"}}},
    {"two lines", {{"x\r\ny", "first\nsecond", " \r\n ", "d"}}},
    {"spaces around", {{" a ", "  ", "b  ", "\t c"}}},
    {"markup", {{"a&b", "<c>", "\"q\"", "]]>&amp;"}}},
    {"Korean", {{AnsiString("김철수"), AnsiString(" 이영희 "), AnsiString("가\r\n나"), "z"}}},
    {"rows of different lengths", {{"a", "b", "c", "d"}, {"x", "", "", ""}, {"", "", "", "z"}, {"", "", "", ""}}},
    {"empty columns at the end", {{"a", "", ""}, {"b", "", ""}}},
    {"one column", {{" "}, {""}, {"a"}}},
};

void PrintTo(const XmlCase& k, std::ostream* os) { *os << k.name; }

class GridXmlRoundTrip : public ::testing::TestWithParam<XmlCase> {};

TEST_P(GridXmlRoundTrip, EveryCellComesBackInItsColumn) {
    const XmlCase& k = GetParam();
    zvtest::TTempDir dir;
    const std::string f = dir.File("round.xml");
    ZIzeDavudaVeda g(nullptr);
    FillData(g, k.rows);
    g.SaveToXML(f.c_str(), "list", "rec", nullptr);

    ZIzeDavudaVeda fresh(nullptr);
    fresh.SaveFixedCells = false;
    fresh.LoadFromXML(f.c_str(), false);
    {
        SCOPED_TRACE("into a fresh grid");
        ExpectData(fresh, k.rows);
    }

    // Over a grid filled wider and longer than the file: nothing of before shows through.
    ZIzeDavudaVeda filled(nullptr);
    filled.SetColCount(7);
    filled.SetRowCount(8);
    filled.SaveFixedCells = false;
    gridtest::FillLabels(filled);
    filled.LoadFromXML(f.c_str(), false);
    {
        SCOPED_TRACE("over a filled grid");
        ExpectData(filled, k.rows);
    }
    EXPECT_EQ(filled.GetCellEx(0, 1), gridtest::Label(0, 1));  // the fixed column keeps its texts
}

INSTANTIATE_TEST_SUITE_P(Cells, GridXmlRoundTrip, ::testing::ValuesIn(kXmlCases), [](const auto& info) {
    std::string n;
    for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

// Files the grid wrote before left empty cells out, and other programs leave fields out or
// add their own: a field goes to the column of its name, a cell no record gives is empty.
TEST(GridXml, FieldsGoToTheColumnOfTheirName) {
    const struct {
        const char* name;
        std::string document;
        TRows rows;  // below the header
        std::vector<AnsiString> header;
    } cases[] = {
        {"a field left out",
         "<list><rec><FIELD0>a</FIELD0><FIELD1>b</FIELD1><FIELD2>c</FIELD2></rec>"
         "<rec><FIELD0>x</FIELD0><FIELD2>z</FIELD2></rec></list>",
         {{"a", "b", "c"}, {"x", "", "z"}},
         {"FIELD0", "FIELD1", "FIELD2"}},
        {"a record of its own order",
         "<list><p><name>a</name><age>1</age></p><p><age>2</age><name>b</name></p></list>",
         {{"a", "1"}, {"b", "2"}},
         {"name", "age"}},
        {"a field only a later record has",
         "<list><p><name>a</name><age>1</age></p><p><city>s</city><name>b</name></p></list>",
         {{"a", "1", ""}, {"b", "", "s"}},
         {"name", "age", "city"}},
        // A record of one field is a cell named by the record, in its field's column.
        {"a record of one field",
         "<list><p><name>a</name><age>1</age></p><p><age>2</age></p><p><name>c</name></p></list>",
         {{"a", "1"}, {"", "2"}, {"c", ""}},
         {"name", "age"}},
        {"a name a record repeats",
         "<list><p><it>1</it><it>2</it></p><p><it>3</it></p><p><k>9</k><it>4</it><it>5</it></p></list>",
         {{"1", "2", ""}, {"3", "", ""}, {"4", "5", "9"}},
         {"it", "it", "k"}},
        {"attributes and fields of one name",
         "<list><p id=\"1\"><id>a</id><x>1</x></p><p><id>b</id><x>2</x></p></list>",
         {{"1", "a", "1"}, {"", "b", "2"}},
         {"id", "id", "x"}},
        {"an empty field laid out", "<list>\n  <p>\n    <a/>\n    <b>\n    </b>\n    <c>x</c>\n  </p>\n</list>\n",
         {{"", "\n    ", "x"}},
         {"a", "b", "c"}},
    };
    zvtest::TTempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string f = dir.File("fields.xml");
        ASSERT_TRUE(zvtest::WriteFileBytes(f, c.document));
        ZIzeDavudaVeda g(nullptr);
        g.SetColCount(6);
        g.SetRowCount(6);
        g.SetFixedCols(0);
        g.SetFixedRows(1);
        gridtest::FillLabels(g);
        for (int col = 0; col < 6; ++col) g.SetCellEx(col, 0, "");
        g.LoadFromXML(f.c_str(), false);
        ASSERT_EQ(g.ColCount(), int(c.header.size()));
        ASSERT_EQ(g.RowCount(), int(c.rows.size()) + 1);
        for (std::size_t col = 0; col < c.header.size(); ++col) EXPECT_EQ(g.GetCellEx(int(col), 0), c.header[col]);
        for (std::size_t r = 0; r < c.rows.size(); ++r)
            for (std::size_t col = 0; col < c.rows[r].size(); ++col)
                EXPECT_EQ(Shown(g.GetCellEx(int(col), int(r) + 1)), Shown(c.rows[r][col])) << col << "," << r;
    }
}

// The grid's example of a filled grid loaded over: the second record has no b.
TEST(GridXml, ALoadOverAFilledGridLeavesNoOldText) {
    zvtest::TTempDir dir;
    const std::string f = dir.File("over.xml");
    ASSERT_TRUE(zvtest::WriteFileBytes(f, std::string("<list><r><a>1</a><b>2</b></r><r><a>3</a></r></list>")));
    ZIzeDavudaVeda g(nullptr);
    gridtest::FillLabels(g);  // 5 x 5, one fixed row and column
    g.LoadFromXML(f.c_str(), false);
    ASSERT_EQ(g.ColCount(), 3);
    ASSERT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.GetCellEx(1, 1), "1");
    EXPECT_EQ(g.GetCellEx(2, 1), "2");
    EXPECT_EQ(g.GetCellEx(1, 2), "3");
    EXPECT_EQ(g.GetCellEx(2, 2), "");
    // Grown again, the grid shows no text of before either.
    g.SetColCount(5);
    g.SetRowCount(5);
    for (int r = 1; r < 5; ++r)
        for (int c = 1; c < 5; ++c)
            if (!(r == 1 && c <= 2) && !(r == 2 && c == 1)) EXPECT_EQ(g.GetCellEx(c, r), "") << c << "," << r;
}

// Rows a lowered count kept behind it come back for a longer file holding only what the file
// gives them.
TEST(GridXml, RowsBackFromBehindTheCountHoldOnlyTheFile) {
    zvtest::TTempDir dir;
    const std::string f = dir.File("longer.xml");
    ASSERT_TRUE(zvtest::WriteFileBytes(
        f, std::string("<list><r><a>1</a><b>2</b></r><r><a>3</a></r><r><a>5</a><b>6</b></r></list>")));
    ZIzeDavudaVeda g(nullptr);
    gridtest::FillLabels(g);  // 5 x 5, one fixed row and column
    g.SetRowCount(2);
    g.LoadFromXML(f.c_str(), false);
    ASSERT_EQ(g.RowCount(), 4);
    const char* want[4][3] = {{"0:0", "1:0", "2:0"}, {"0:1", "1", "2"}, {"0:2", "3", ""}, {"0:3", "5", "6"}};
    for (int r = 1; r < 4; ++r)
        for (int c = 1; c < 3; ++c) EXPECT_EQ(g.GetCellEx(c, r), want[r][c]) << c << "," << r;
}

// With the first column hidden, the fixed column shown is the second: the file leaves it out
// and the load leaves its texts, as it leaves the hidden column's.
TEST(GridXml, AFixedColumnShownInPlaceOfAHiddenOneKeepsItsTexts) {
    zvtest::TTempDir dir;
    const std::string f = dir.File("hidden.xml");
    ZIzeDavudaVeda g(nullptr);
    gridtest::FillLabels(g);
    g.HideColumn(0);
    g.SaveFixedCells = false;
    g.SaveToXML(f.c_str(), "list", "rec", nullptr);
    g.LoadFromXML(f.c_str(), false);
    ASSERT_EQ(g.ColCount(), 4);
    ASSERT_TRUE(g.IsHiddenColumn(0));
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) EXPECT_EQ(g.GetCellEx(c, r), gridtest::Label(c, r)) << c << "," << r;
}

// XML 1.0 cannot carry these even as references: the save says which cell holds one and
// leaves the file that was there.
TEST(GridXml, ControlCharactersAreRefusedBeforeTheFileIsTouched) {
    const struct {
        const char* name;
        AnsiString text;
        const char* code;
    } cases[] = {
        {"vertical tab", "a\vb", "0x0B"},
        {"backspace", "\b", "0x08"},
        {"escape", AnsiString("\x1B[1m") + "bold", "0x1B"},
        {"start of heading", AnsiString("\x01"), "0x01"},
        {"form feed after Korean", AnsiString("가\f"), "0x0C"},
        {"a null byte", AnsiString("x\0y", 3), "0x00"},
    };
    zvtest::TTempDir dir;
    const std::string f = dir.File("ctl.xml");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(zvtest::WriteFileBytes(f, std::string("<old/>")));
        ZIzeDavudaVeda g(nullptr);
        FillData(g, {{"a", "b"}, {"c", c.text}});
        try {
            g.SaveToXML(f.c_str(), "list", "rec", nullptr);
            ADD_FAILURE() << "saved";
        } catch (const EDarAvodError& e) {
            EXPECT_NE(e.Message().find("column 2, row 2"), AnsiString::npos) << e.Message();
            EXPECT_NE(e.Message().find(c.code), AnsiString::npos) << e.Message();
            EXPECT_EQ(e.Message().rfind("Cannot save " + f, 0), 0u) << e.Message();
        }
        EXPECT_EQ(zvtest::ReadFileBytes(f), "<old/>");
    }
    // Names XML cannot take are refused too, before anything is written.
    ZIzeDavudaVeda g(nullptr);
    FillData(g, {{"a", "b"}});
    TStringList names;
    names.Add("first name");
    EXPECT_THROW(g.SaveToXML(f.c_str(), "list", "rec", &names), EDarAvodError);
    EXPECT_THROW(g.SaveToXML(f.c_str(), "", "rec", nullptr), EDarAvodError);
    EXPECT_EQ(zvtest::ReadFileBytes(f), "<old/>");
    // A Korean name is a name.
    names.Clear();
    names.Add(AnsiString("이름"));
    g.SaveToXML(f.c_str(), "list", "rec", &names);
    ZIzeDavudaVeda h(nullptr);
    h.SetFixedCols(0);
    h.LoadFromXML(f.c_str(), false);
    EXPECT_EQ(h.GetCellEx(0, 0), AnsiString("이름"));
    EXPECT_EQ(h.GetCellEx(0, 1), "a");
}

// python's xml.etree reads each record's fields in their order with the grid's texts, the
// empty, blank and line-break ones included.
TEST(GridXmlPeer, PythonReadsEveryCellWhole) {
    const TRows rows = {{"a", "", " ", "\t"}, {"\r", "\n\n", "x\r\ny", AnsiString("김 ")}, {"", "", "", "<&>"}};
    zvtest::TTempDir dir;
    ZIzeDavudaVeda g(nullptr);
    FillData(g, rows);
    const std::string f = dir.File("g.xml"), dump = dir.File("dump.txt");
    g.SaveToXML(f.c_str(), "list", "rec", nullptr);
    const zvtest::TRun run = zvtest::RunCommand("/usr/bin/python3 " ZV_SOURCE_DIR "/tests/grid/xml_interop.py read '" + f +
                                                "' '" + dump + "' 2>&1");
    ASSERT_EQ(run.Status, 0) << run.Output;
    std::ifstream in(dump);
    std::string line;
    std::getline(in, line);
    TRows read(rows.size());
    while (std::getline(in, line)) {
        const std::size_t a = line.find(' '), b = line.find(' ', a + 1);
        const int rec = std::stoi(line.substr(0, a));
        ASSERT_LT(rec, int(rows.size())) << line;
        const std::string hex = line.substr(b + 1);
        std::string utf8;
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2) utf8 += char(std::stoi(hex.substr(i, 2), nullptr, 16));
        read[std::size_t(rec)].push_back(cp949::FromUtf8(utf8));
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        ASSERT_EQ(read[r].size(), rows[r].size()) << r;
        for (std::size_t c = 0; c < rows[r].size(); ++c) EXPECT_EQ(Shown(read[r][c]), Shown(rows[r][c])) << c << "," << r;
    }
}

}  // namespace
