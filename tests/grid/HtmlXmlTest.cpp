// HTML table export (classes, spans, links, XHTML) and the XML record list both ways, with
// python's xml.etree as the peer.
#include <sys/resource.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "GridTestUtil.h"
#include "grid/DarAvod_files.h"
#include "platform/classes/XmlReader.h"
#include "platform/rtl/Cp949.h"
#include "tests/support/AllocationMeter.h"
#include "tests/support/TestSupport.h"

namespace {


// The column count comes from the first row, so rows must not be empty and no row may be longer
// than the first. The size is set before the fixed rows, which have to lie inside it.
void Fill(ZIzeDavudaVeda& g, const std::vector<std::vector<AnsiString>>& rows, int fixedRows = 0) {
    g.SetFixedCols(0);
    g.SetRowCount(int(rows.size()));
    g.SetColCount(int(rows[0].size()));
    g.SetFixedRows(fixedRows);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) g.SetCellEx(int(c), int(r), rows[r][c]);
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
int Count(const std::string& s, const std::string& part) {
    int n = 0;
    for (std::size_t p = s.find(part); p != std::string::npos; p = s.find(part, p + 1)) ++n;
    return n;
}

TEST(GridHtml, CellsThatLookAlikeShareOneClass) {
    ZIzeDavudaVeda g(nullptr);
    Fill(g, {{"a", "b"}, {"c", "d"}});
    const std::string html = g.SaveToHTMLString();
    // rfind with position 0 can match at the very start and nowhere else, which makes it a "starts
    // with" test. The same idiom is used for messages and file contents below.
    EXPECT_EQ(html.rfind("<style>\r\n.c0 {", 0), 0u) << html;
    EXPECT_EQ(Count(html, ".c1 {"), 0) << html;
    EXPECT_EQ(Count(html, "<td class=\"c0\""), 4);
    EXPECT_NE(html.find("<table border=\"1\" cellspacing=\"0\" cellpadding=\"0\"  width=\"100%\">"), std::string::npos);

    // Aligning column 1 to the right makes its cells look different, so a second class is needed,
    // used once in each of the two rows. The handler receives the row before the column.
    g.OnGetAlignment = [](TObject*, int ARow, int ACol, TAlignment& h, TVAlignment&) {
        if (ACol == 1) h = taRightJustify;
    };
    g.HTMLSettings()->SetWidth(80);
    const std::string two = g.SaveToHTMLString();
    EXPECT_EQ(Count(two, "<td class=\"c1\""), 2) << two;
    EXPECT_NE(two.find("text-align: right"), std::string::npos);
    EXPECT_NE(two.find("width=\"80%\""), std::string::npos);
}

TEST(GridHtml, MergedCellIsWrittenOnceWithItsSpans) {
    ZIzeDavudaVeda g(nullptr);
    Fill(g, {{"m", "x", "y"}, {"", "", "z"}, {"", "", "w"}});
    // The arguments are column, row, width and height. The merge covers 2 x 3 = 6 of the 9 cells
    // and is written as one, which with the 3 cells outside it gives 4.
    g.MergeCells(0, 0, 2, 3);
    const std::string html = g.SaveToHTMLString();
    EXPECT_NE(html.find(" colspan=\"2\" rowspan=\"3\""), std::string::npos) << html;
    EXPECT_EQ(Count(html, "<td "), 4) << html;  // m, y, z, w
}

TEST(GridHtml, XhtmlEmptyCellsAndUtf8) {
    ZIzeDavudaVeda g(nullptr);
    Fill(g, {{"", AnsiString("제목")}, {"", AnsiString("값")}}, 1);
    g.HTMLSettings()->SetXHTML(true);
    const std::string html = g.SaveToHTMLString();
    EXPECT_NE(html.find("encoding=\"UTF-8\""), std::string::npos);
    EXPECT_NE(html.find(">\xEC\xA0\x9C\xEB\xAA\xA9</td>"), std::string::npos) << html;  // 제목 in UTF-8
    // The first row end separates the header from the body, because the two write an empty cell
    // differently: the fixed row as <br>, the ordinary row as <br/>.
    const std::size_t body = html.find("</tr>");
    ASSERT_NE(body, std::string::npos);
    EXPECT_NE(html.substr(0, body).find("><br></td>"), std::string::npos);  // header row
    EXPECT_NE(html.substr(body).find("><br/></td>"), std::string::npos);
    // Nine characters are the seven of the closing tag and the CR LF after it.
    EXPECT_EQ(html.substr(html.size() - 9), "</html>\r\n");
}

TEST(GridHtml, Links) {
    struct Case {
        const char* text;
        bool full;
        const char* cell;
    };
    // The short form drops the scheme from the visible text but keeps it in the target. The last
    // case contains "://" with no usable address before it, so the text goes out unchanged.
    const Case cases[] = {
        {"http://example.org/a", false, "<a href=http://example.org/a>example.org/a</a>"},
        {"http://example.org/a", true, "<a href=http://example.org/a>http://example.org/a</a>"},
        {"mailto:me@example.org", false, "<a href=mailto:me@example.org>me@example.org</a>"},
        {"<b>x</b>://", false, "<b>x</b>://"},
    };
    for (const Case& k : cases) {
        ZIzeDavudaVeda g(nullptr);
        Fill(g, {{k.text}});
        g.SetURLShow(true);
        g.SetURLFull(k.full);
        // Including the end of the opening tag and the closing </td> shows that the cell holds the
        // link and nothing else.
        EXPECT_NE(g.SaveToHTMLString().find(std::string(">") + k.cell + "</td>"), std::string::npos) << k.text;
    }
}

TEST(GridHtml, FileDeclaresItsCharset) {
    zvtest::TTempDir dir;
    ZIzeDavudaVeda g(nullptr);
    Fill(g, {{AnsiString("한글")}});
    const std::string f = dir.File("t.html");
    g.SaveToHTML(f.c_str());
    const std::string bytes = zvtest::ReadFileBytes(f);
    // The file begins with the charset line, while the string from SaveToHTMLString begins with
    // the style block. A browser needs the charset to read the text, whose bytes are written as
    // the grid holds them.
    EXPECT_EQ(bytes.rfind("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ks_c_5601-1987\">\r\n<style>", 0),
              0u);
    EXPECT_NE(bytes.find(std::string(AnsiString("한글"))), std::string::npos);
}

// ---- XML ----

TEST(GridXml, ExportEscapesAndNamesFields) {
    zvtest::TTempDir dir;
    ZIzeDavudaVeda g(nullptr);
    Fill(g, {{"a&b<c", "", "3"}});
    TStringList names;
    names.Add("first");
    names.Add("second");
    const std::string f = dir.File("x.xml");
    // Two names are given for three columns, so the last column falls back to FIELD and its index,
    // FIELD2. The empty cell still writes its element, which keeps the later fields in place.
    g.SaveToXML(f.c_str(), "list", "rec", &names);
    EXPECT_EQ(zvtest::ReadFileBytes(f),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<list>\r\n<rec>\r\n<first>a&amp;b&lt;c</first>\r\n"
              "<second></second>\r\n<FIELD2>3</FIELD2>\r\n</rec>\r\n</list>\r\n");
}

TEST(GridXml, ImportFlatAttributesAndErrors) {
    zvtest::TTempDir dir;
    const std::string f = dir.File("in.xml");
    ASSERT_TRUE(zvtest::WriteFileBytes(f, std::string("<list>\n  <r>\n    <name>a</name>\n    <age>1</age>\n  </r>\n"
                                                      "  <r>\n    <name>b</name>\n    <age>2</age>\n  </r>\n</list>\n")));
    ZIzeDavudaVeda g(nullptr);
    g.SetFixedRows(1);
    g.SetFixedCols(0);
    g.LoadFromXML(f.c_str(), false);
    // Two records and the fixed row make 3 rows. The element names go into row 0 and record n into
    // row n, counted from 1.
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.ColCount(), 2);
    EXPECT_EQ(g.GetCellEx(0, 0), "name");
    EXPECT_EQ(g.GetCellEx(1, 0), "age");
    EXPECT_EQ(g.GetCellEx(0, 2), "b");
    EXPECT_EQ(g.GetCellEx(1, 2), "2");

    ASSERT_TRUE(zvtest::WriteFileBytes(f, std::string("<list><item id=\"7\" type=\"k\"/></list>")));
    ZIzeDavudaVeda h(nullptr);
    h.SetFixedRows(1);
    h.SetFixedCols(0);
    h.LoadFromXML(f.c_str(), false);
    // A record without children takes its columns from its attributes, in document order, with
    // their names in the header.
    EXPECT_EQ(h.GetCellEx(0, 0), "id");
    EXPECT_EQ(h.GetCellEx(1, 0), "type");
    EXPECT_EQ(h.GetCellEx(0, 1), "7");
    EXPECT_EQ(h.GetCellEx(1, 1), "k");

    // The r element is never closed, so the parser notices the mismatch at </list>, on the third
    // line, and the message must name that line.
    ASSERT_TRUE(zvtest::WriteFileBytes(f, std::string("<list>\n<r>\n</list>\n")));
    ZIzeDavudaVeda e(nullptr);
    e.SetCellEx(0, 0, "kept");
    try {
        e.LoadFromXML(f.c_str(), false);
        ADD_FAILURE() << "no error";
    } catch (const Exception& x) {
        EXPECT_EQ(x.Message().rfind("XMLDOM Parsing error ", 0), 0u) << x.Message();
        EXPECT_NE(x.Message().find(" on line 3"), AnsiString::npos) << x.Message();
    }
    // The parse error must leave the earlier contents alone.
    EXPECT_EQ(e.GetCellEx(0, 0), "kept");
    try {
        e.LoadFromXML(dir.File("none.xml").c_str(), false);
        ADD_FAILURE() << "no error";
    } catch (const Exception& x) {
        EXPECT_EQ(x.Message(), "XML file not found");
    }
}

TEST(GridXml, NestedRowsAndDeepDocuments) {
    zvtest::TTempDir dir;
    const std::string f = dir.File("n.xml");
    ASSERT_TRUE(zvtest::WriteFileBytes(
        f, std::string("<doc><grp name=\"g1\"><it>1</it><it>2</it></grp><grp name=\"g2\"><it>3</it><it>4</it></grp></doc>")));
    ZIzeDavudaVeda g(nullptr);
    g.SetFixedRows(1);
    g.SetFixedCols(0);
    // With the second argument true, a group has a row for itself and its children go on the next
    // row, one column to the right: g1 at (0, 1), then 1 and 2 at (1, 2) and (2, 2).
    g.LoadFromXML(f.c_str(), true);
    EXPECT_EQ(g.GetCellEx(0, 1), "g1");
    EXPECT_EQ(g.GetCellEx(1, 2), "1");
    EXPECT_EQ(g.GetCellEx(2, 2), "2");

    // As deep as a grid file may nest, deeper than a recursing walk's stack would take under
    // the sanitizers; every level walked (two children), the empty ones below the record's
    // own fields giving no column, so that the columns stay in bounds.
    const int levels = darfiles::MaxLoadCols - 2;  // below the document element and above b
    // The document element, the a levels and b add up to exactly MaxLoadCols levels. The empty c
    // beside each nested a gives the walk two children to visit at every level.
    std::string deep;
    for (int i = 0; i < levels; ++i) deep += "<a><c/>";
    deep += "<b>x</b>";
    for (int i = 0; i < levels; ++i) deep += "</a>";
    ASSERT_TRUE(zvtest::WriteFileBytes(f, "<r>" + deep + "</r>"));
    ZIzeDavudaVeda h(nullptr);
    h.SetFixedRows(1);
    h.SetFixedCols(0);
    EXPECT_NO_THROW(h.LoadFromXML(f.c_str(), false));
    EXPECT_EQ(h.ColCount(), 2);
    EXPECT_EQ(h.GetCellEx(0, 1), "");  // the record's first c, an empty field
    EXPECT_EQ(h.GetCellEx(1, 1), "x");
}

// A document that declares entities or attribute lists, or nests deeper than a grid file can,
// is refused with its reason before the grid changes, and the refusal costs the load little:
// an entity of 4,000 characters referenced 20,000 times (80 MB expanded), a default attribute
// of 4,000 characters on 15,000 empty elements (60 MB) and 2 million nested elements.
// Each load runs in a child process under a CPU time bound, its peak measured there.
TEST(GridXml, EntitiesAndDeepNestingAreRefusedCheaply) {
    auto repeat = [](const std::string& part, int times) {
        std::string out;
        out.reserve(part.size() * std::size_t(times));
        for (int i = 0; i < times; ++i) out += part;
        return out;
    };
    // The l and b elements count as levels too: depth - 2 nested a's make exactly depth levels and
    // load, while depth - 1 make one too many and are refused.
    const int depth = darfiles::MaxLoadCols;
    const struct {
        const char* name;
        std::string document;
        const char* refusal;  // in the message; nullptr: loads
        AnsiString cell;      // of (0, 1) when it loads
    } cases[] = {
        {"entity bomb",
         "<!DOCTYPE l [<!ENTITY e \"" + std::string(4000, 'x') + "\">]><l><r><a>" + repeat("&e;", 20000) + "</a></r></l>",
         "a grid file declares no entities", ""},
        {"nested entities", "<!DOCTYPE l [<!ENTITY a \"xx\"><!ENTITY b \"&a;&a;\">]><l><r><a>&b;</a></r></l>",
         "a grid file declares no entities", ""},
        {"an entity in a default attribute",
         "<!DOCTYPE l [<!ENTITY e \"" + std::string(4000, 'x') + "\"><!ATTLIST r v CDATA \"" + repeat("&e;", 20000) +
             "\">]><l><r><a>1</a></r></l>",
         "a grid file declares no entities", ""},
        {"two million nested", "<l>" + repeat("<a>", 2000000) + repeat("</a>", 2000000) + "</l>",
         "nest deeper than 16384 levels", ""},
        {"one past the limit", "<l>" + repeat("<a>", depth - 1) + "<b>x</b>" + repeat("</a>", depth - 1) + "</l>",
         "nest deeper than 16384 levels", ""},
        {"at the limit", "<l>" + repeat("<a>", depth - 2) + "<b>x</b>" + repeat("</a>", depth - 2) + "</l>", nullptr, "x"},
        {"a long default attribute on many elements",
         "<!DOCTYPE l [<!ATTLIST r v CDATA \"" + std::string(4000, 'x') + "\">]><l>" + repeat("<r/>", 15000) + "</l>",
         "a grid file declares no default attributes", ""},
        {"a type declaration without entities", "<!DOCTYPE l><l><r><a>&amp;&#65;</a></r></l>", nullptr, "&A"},
    };
    zvtest::TTempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string f = dir.File("in.xml"), report = dir.File("report.txt");
        ASSERT_TRUE(zvtest::WriteFileBytes(f, c.document));
        // A failed expectation inside the child would not reach this process, so the child just
        // records what it saw in the report file, and the checks are made here afterwards.
        const int code = zvtest::WaitChild(zvtest::StartChild([&] {
            // Soft and hard limits are both 60 seconds of CPU time, so a load that expands or
            // walks too much is stopped by the kernel instead of hanging the test run.
            const rlimit cpu{60, 60};
            ::setrlimit(RLIMIT_CPU, &cpu);
            ZIzeDavudaVeda g(nullptr);
            g.SetFixedCols(0);
            g.SetFixedRows(1);
            g.SetCellEx(0, 1, "kept");
            // The size is noted before the load, so that a refusal can be shown to leave it
            // unchanged along with the marker cell.
            const int cols = g.ColCount(), rows = g.RowCount();
            AnsiString message;
            std::int64_t peak = 0;
            {
                // The meter lives in a block of its own around the load, so the report's stream
                // and strings are not part of the peak.
                zvtest::TAllocationMeter meter;
                try {
                    g.LoadFromXML(f.c_str(), false);
                } catch (const Exception& x) {
                    message = x.Message();
                }
                peak = meter.PeakBytes();
            }
            // One value goes on each line: peak, size unchanged, cell, message. The reader below
            // depends on this order, and the message comes last.
            std::ofstream(report) << peak << "\n" << (g.ColCount() == cols && g.RowCount() == rows) << "\n"
                                  << g.GetCellEx(0, 1) << "\n" << message << "\n";
            return 0;
        }));
        ASSERT_EQ(code, 0) << "the child ended with " << code;
        std::ifstream in(report);
        std::int64_t peak = -1;
        bool sameSize = false;
        std::string cell, message;
        in >> peak >> sameSize;
        // Reading the flag with >> leaves its line end in the stream. Without this step the first
        // getline would return an empty cell and the message would receive the cell's text.
        in.ignore();
        std::getline(in, cell);
        std::getline(in, message);
        // The bound is 4 MiB for loaded and refused documents alike, far below the 80 million
        // characters the first case would expand to.
        EXPECT_LT(peak, std::int64_t(4) << 20);
        if (c.refusal) {
            EXPECT_NE(message.find(c.refusal), std::string::npos) << message;
            // A refusal must also name the file, at the front of the message.
            EXPECT_EQ(message.rfind("Cannot load " + f, 0), 0u) << message;
            EXPECT_TRUE(sameSize);
            EXPECT_EQ(cell, "kept");
        } else {
            EXPECT_EQ(message, "");
            EXPECT_EQ(cell, c.cell);
        }
    }
}

// Large documents are read as they go: what the load holds at once stays far below the
// file's size, and a document with more records than the grid may hold is refused, empty
// records included, without the grid changing.
struct LargeXmlCase {
    // This becomes part of the test's name, where GoogleTest accepts letters, digits and
    // underscores, so it has no spaces.
    const char* name;
    const char* record;    // repeated
    int extraRecords;      // beyond the grid's row limit (negative: below it)
    const char* tail;      // records after the repeated ones
    bool refused;
};

class GridXmlLarge : public ::testing::TestWithParam<LargeXmlCase> {};

TEST_P(GridXmlLarge, HoldsLittleAndRefusesPastTheLimit) {
    const LargeXmlCase& k = GetParam();
    zvtest::TTempDir dir;
    const std::string f = dir.File("big.xml");
    // For the padding case this gives as many comments as the grid may hold rows. If comments
    // counted as records, the two real ones after them would go past the limit.
    const int repeats = darfiles::MaxLoadRows + k.extraRecords;
    {
        // The text is built and released inside this block, before the meter starts, so that the
        // load is measured without it.
        std::string doc = "<list>\n";
        // The extra 64 characters cover the list tags and the longest tail, 15 + 30 = 45, so the
        // string is allocated once.
        doc.reserve(std::size_t(repeats) * std::strlen(k.record) + 64);
        for (int i = 0; i < repeats; ++i) doc += k.record;
        doc += k.tail;
        doc += "</list>\n";
        // The document has to be over 4 MiB for the 2 MiB bound below to prove that it was not
        // held whole.
        ASSERT_GT(doc.size(), std::size_t(4) << 20);
        ASSERT_TRUE(zvtest::WriteFileBytes(f, doc));
    }
    ZIzeDavudaVeda g(nullptr);
    g.SetFixedCols(0);
    g.SetFixedRows(1);
    g.SetCellEx(0, 5, "kept");
    zvtest::TAllocationMeter meter;
    // Just EDarAvodError counts as a refusal; another exception would leave the test body and fail
    // it.
    bool refused = false;
    try {
        g.LoadFromXML(f.c_str(), false);
    } catch (const EDarAvodError&) {
        refused = true;
    }
    EXPECT_LT(meter.PeakBytes(), std::int64_t(2) << 20);
    EXPECT_EQ(refused, k.refused);
    if (refused) {
        EXPECT_EQ(g.GetCellEx(0, 5), "kept");
        // The test sets no row count, so 10 is what the grid had when it was made.
        EXPECT_EQ(g.RowCount(), 10);
    } else {
        // The header and the two filled records make 3 rows; the comments before them add none.
        ASSERT_EQ(g.RowCount(), 3);
        EXPECT_EQ(g.GetCellEx(0, 0), "r");  // a record with one child is a cell of its own name
        EXPECT_EQ(g.GetCellEx(0, 1), "1");
        EXPECT_EQ(g.GetCellEx(0, 2), "2");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Documents, GridXmlLarge,
    ::testing::Values(LargeXmlCase{"EmptyRecordsPastTheLimit", "<r/>\n", 8, "", true},
                      LargeXmlCase{"FilledRecordsPastTheLimit", "<r><a>1</a></r>\n", 8, "", true},
                      // Comments and empty records make no rows: two filled ones follow.
                      LargeXmlCase{"PaddingBeforeTwoRecords", "<!-- padding -->\n", 0,
                                   "<r><a>1</a></r><r><a>2</a></r>", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The columns are bounded as the rows are: a record giving more cells than the grid may hold
// is refused before the grid changes, whether they come from children, attributes or the
// children of a record's first child; a record at the limit loads.
TEST(GridXml, ColumnsPastTheLimitAreRefused) {
    // Cases are built from the limit itself, so they stay on its two sides if the constant
    // changes.
    const int limit = darfiles::MaxLoadCols;
    auto repeat = [](const std::string& part, int times) {
        std::string out;
        out.reserve(part.size() * std::size_t(times));
        for (int i = 0; i < times; ++i) out += part;
        return out;
    };
    // Attributes are numbered because XML forbids the same name twice in one element:
    // attributes(2) gives a0 and a1. A repeated name would be refused as a syntax error and not
    // for the count.
    auto attributes = [](int count) {
        std::string out;
        for (int i = 0; i < count; ++i) out += " a" + std::to_string(i) + "=\"1\"";
        return out;
    };
    // In the last case the b after a matters: with a sibling present, a is walked into and its
    // children become columns, while an only child would make r a single cell.
    const struct {
        const char* name;
        std::string document;
        bool refused;
    } cases[] = {
        {"children at the limit", "<l><r>" + repeat("<c>1</c>", limit) + "</r></l>", false},
        {"children past it", "<l><r>" + repeat("<c>1</c>", limit + 1) + "</r></l>", true},
        {"attributes past it", "<l><r" + attributes(limit + 1) + "/></l>", true},
        {"in the first child", "<l><r><a>" + repeat("<c>1</c>", limit + 1) + "</a><b>2</b></r></l>", true},
    };
    zvtest::TTempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string f = dir.File("wide.xml");
        ASSERT_TRUE(zvtest::WriteFileBytes(f, c.document));
        ZIzeDavudaVeda g(nullptr);
        g.SetFixedCols(0);
        g.SetFixedRows(1);
        g.SetCellEx(0, 1, "kept");
        bool refused = false;
        try {
            g.LoadFromXML(f.c_str(), false);
        } catch (const EDarAvodError&) {
            refused = true;
        }
        EXPECT_EQ(refused, c.refused);
        if (refused) {
            // Five columns is the grid's count from its creation, as the test sets none.
            EXPECT_EQ(g.ColCount(), 5);
            EXPECT_EQ(g.GetCellEx(0, 1), "kept");
        } else {
            EXPECT_EQ(g.ColCount(), limit);
            // Columns count from 0, so the last one that may be filled is limit - 1; reading it
            // shows that the record was not cut short.
            EXPECT_EQ(g.GetCellEx(limit - 1, 1), "1");
        }
    }
}

// A record's first child is read as it comes, not held whole until its sibling shows: a
// million elements in it cost the load little, and give the cells they gave before.
TEST(GridXml, AFirstChildOfAMillionElementsIsNotHeld) {
    constexpr int Many = 1000000;
    // The element is repeated inside a, the first child of the one record, and the text in "after"
    // decides whether a gets a sibling.
    auto document = [](const char* element, const char* after) {
        std::string doc = "<list><r><a>";
        doc.reserve(std::strlen(element) * Many + 64);
        for (int i = 0; i < Many; ++i) doc += element;
        return doc + "</a>" + after + "</r></list>";
    };
    const struct {
        const char* name;
        std::string document;
        // The first row's length is also the expected column count, so the rows of a case must be
        // equally long.
        std::vector<std::vector<AnsiString>> cells;  // the rows below the header
        AnsiString header;                           // of the first column
    } cases[] = {
        // a is walked, its empty elements give nothing; b is a cell.
        {"then a sibling", document("<e/>", "<b>1</b>"), {{"1"}}, "b"},
        // r has one child: r is a cell of a's texts.
        {"alone", document("<e/>", ""), {{""}}, "r"},
        {"texts alone", document("<e>x</e>", ""), {{AnsiString(std::size_t(Many), 'x')}}, "r"},
        // Nested under a: the empty one gives nothing, each of the others a cell.
        {"deeper", "<list><r><a><e/><e><f>1</f><g>2</g></e><h>3</h></a><b>4</b></r></list>", {{"1", "2", "3", "4"}}, "f"},
    };
    zvtest::TTempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string f = dir.File("first.xml");
        ASSERT_TRUE(zvtest::WriteFileBytes(f, c.document));
        ZIzeDavudaVeda g(nullptr);
        g.SetFixedCols(0);
        g.SetFixedRows(1);
        zvtest::TAllocationMeter meter;
        ASSERT_NO_THROW(g.LoadFromXML(f.c_str(), false));
        // 4 MiB leaves about four bytes for each of the million elements, so keeping even one
        // pointer per element would break the bound. The texts case still has room for its result
        // of a million characters.
        EXPECT_LT(meter.PeakBytes(), std::int64_t(4) << 20);
        ASSERT_EQ(g.RowCount(), 1 + int(c.cells.size()));
        ASSERT_EQ(g.ColCount(), int(c.cells[0].size()));
        EXPECT_EQ(g.GetCellEx(0, 0), c.header);
        for (std::size_t r = 0; r < c.cells.size(); ++r)
            for (std::size_t k = 0; k < c.cells[r].size(); ++k)
                EXPECT_EQ(g.GetCellEx(int(k), int(r) + 1), c.cells[r][k]) << r << "," << k;
    }
}

TEST(GridXmlPeer, PythonReadsTheGridsXml) {
    zvtest::TTempDir dir;
    ZIzeDavudaVeda g(nullptr);
    const std::vector<std::vector<AnsiString>> rows = {{AnsiString("김철수"), "a&b"}, {AnsiString("<이영희>"), "\"q\""}};
    Fill(g, rows);
    const std::string f = dir.File("g.xml"), dump = dir.File("dump.txt");
    // With no name list the fields are called FIELD0 and FIELD1, which the column lookup below
    // relies on.
    g.SaveToXML(f.c_str(), "people", "person", nullptr);
    // Error output is joined to the normal output, so a failing script shows its own message in
    // the assertion.
    const zvtest::TRun run = zvtest::RunCommand("/usr/bin/python3 " ZV_SOURCE_DIR "/tests/grid/xml_interop.py read '" + f +
                                                "' '" + dump + "' 2>&1");
    ASSERT_EQ(run.Status, 0) << run.Output;
    std::ifstream in(dump);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "list people");
    int n = 0;
    while (std::getline(in, line)) {
        // A dump line is the record number, the field name and the value in hex, parted by spaces.
        // Taking one digit as the number works for records 0 to 9; there are two here.
        const int rec = line[0] - '0';
        const std::size_t a = line.find(' '), b = line.find(' ', a + 1);
        const std::string field = line.substr(a + 1, b - a - 1), hex = line.substr(b + 1);
        std::string utf8;
        // Two hex digits make one byte, so "6162" becomes "ab". In hex, spaces or line breaks in a
        // value cannot upset the line format.
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2) utf8 += char(std::stoi(hex.substr(i, 2), nullptr, 16));
        const int col = field == "FIELD0" ? 0 : 1;
        // Python reports UTF-8 while the grid's strings are in code page 949, so the value is
        // converted back before it is compared.
        EXPECT_EQ(cp949::FromUtf8(utf8), rows[rec][col]) << line;
        ++n;
    }
    // The loop checks the lines it finds, so without this count an empty or shortened dump would
    // pass. Two records of two fields give 4.
    EXPECT_EQ(n, 4);
}

TEST(GridXmlPeer, GridLoadsPythonsXml) {
    zvtest::TTempDir dir;
    const std::string f = dir.File("py.xml");
    const zvtest::TRun run = zvtest::RunCommand("/usr/bin/python3 " ZV_SOURCE_DIR "/tests/grid/xml_interop.py write '" + f + "' 2>&1");
    ASSERT_EQ(run.Status, 0) << run.Output;
    ZIzeDavudaVeda g(nullptr);
    g.SetFixedRows(1);
    g.SetFixedCols(0);
    g.LoadFromXML(f.c_str(), false);
    // Three records and the header row make 4.
    EXPECT_EQ(g.RowCount(), 4);
    EXPECT_EQ(g.ColCount(), 2);
    EXPECT_EQ(g.GetCellEx(0, 0), "name");
    EXPECT_EQ(g.GetCellEx(1, 0), "age");
    EXPECT_EQ(g.GetCellEx(0, 1), AnsiString("김철수"));
    // The ampersand here and the angle brackets in the next record are escaped in XML text, so
    // these cells show that the load gives back the plain characters.
    EXPECT_EQ(g.GetCellEx(0, 2), AnsiString("이영희 & co"));
    EXPECT_EQ(g.GetCellEx(0, 3), AnsiString("박<민>"));
    EXPECT_EQ(g.GetCellEx(1, 3), "16");
}

}  // namespace
