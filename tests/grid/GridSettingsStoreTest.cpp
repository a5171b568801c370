// The settings the grid keeps outside the program: column widths and order in an INI file or
// the registry stand-in, the visual-properties file and the print-settings section; their
// round trips, the loading rules and damaged stores, and python3 reading what was written.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "GridTestUtil.h"
#include "platform/classes/IniFiles.h"
#include "platform/classes/Registry.h"
#include "platform/rtl/Cp949.h"
#include "tests/support/TestSupport.h"

namespace {

// Binary mode keeps CR LF as two bytes, so two files compare byte for byte. A path that cannot be
// opened gives an empty string and no error.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Opening truncates, so a loop can write the same file again for each case. The stream closes on
// return, so the bytes are on file before the grid under test opens it.
void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A grid of three columns whose row 0 names each column's home position.
void ThreeColumns(ZIzeDavudaVeda& g) {
    g.SetColCount(3);
    g.SetRowCount(3);
    // The header text travels with its column when columns move, which is how the tests tell a
    // column's home from the place where it now stands.
    for (int c = 0; c < 3; ++c) g.SetCellsEx(c, 0, "H" + IntToStr(c));
}

// Reads row 0 by current position: after MoveColumn(0, 2) on three columns the result is "H1H2H0".
AnsiString Headers(ZIzeDavudaVeda& g) {
    AnsiString s;
    for (int c = 0; c < g.ColCount(); ++c) s += g.GetCellsEx(c, 0);
    return s;
}

// Writes the home index held at each entry of the order list as digits, so "201" goes with the
// headers H2 H0 H1. The entries run together without a separator, so this is unambiguous only
// while every index is a single digit.
AnsiString Order(ZIzeDavudaVeda& g) {
    AnsiString s;
    for (int i = 0; i < g.ColumnOrder()->Count(); ++i) s += IntToStr(g.ColumnOrder()->GetInteger(i));
    return s;
}

// For clIniFile the key is the file's path. The section name "grid" has to match the [grid] header
// in the files the tests write by hand.
void UseIni(ZIzeDavudaVeda& g, const std::string& file) {
    g.ColumnSize()->SetLocation(clIniFile);
    g.ColumnSize()->SetKey(NativeToAnsiPath(file));
    g.ColumnSize()->SetSection("grid");
}

// ---- Column widths and order ---------------------------------------------------------------

TEST(GridSettingsStore, ColumnWidthsRoundTripThroughIniAndRegistry) {
    zvtest::TTempDir dir;
    TRegistry::SetStorePathForTesting(dir.File("registry.ini"));
    for (const TColumnSizeLocation where : {clIniFile, clRegistry}) {
        ZIzeDavudaVeda a(nullptr);
        ThreeColumns(a);
        // Three different widths, so a width that landed on the wrong column would show.
        a.SetColWidths(0, 64);
        a.SetColWidths(1, 80);
        a.SetColWidths(2, 20);
        a.ColumnSize()->SetLocation(where);
        a.ColumnSize()->SetKey(where == clIniFile ? NativeToAnsiPath(dir.File("cols.ini"))
                                                  : AnsiString("Software\\zv\\grid"));
        a.ColumnSize()->SetSection("sizes");
        a.SaveColSizes();

        // The widths are never set on this second grid, so the values checked below have to come
        // out of the store.
        ZIzeDavudaVeda b(nullptr);
        ThreeColumns(b);
        b.ColumnSize()->SetLocation(where);
        b.ColumnSize()->SetKey(a.ColumnSize()->Key());
        b.ColumnSize()->SetSection("sizes");
        b.LoadColSizes();
        EXPECT_EQ(b.ColWidths(0), 64) << where;
        EXPECT_EQ(b.ColWidths(1), 80) << where;
        EXPECT_EQ(b.ColWidths(2), 20) << where;
    }
    // The round trip alone would also pass if saving and loading agreed on some other key names.
    // Reading the file directly pins the format: ColN under the section, with the width as plain
    // decimal text.
    TIniFile ini(NativeToAnsiPath(dir.File("cols.ini")));
    EXPECT_EQ(ini.ReadString("sizes", "Col0", ""), "64");
    EXPECT_EQ(ini.ReadString("sizes", "Col2", ""), "20");
    // The store path was set through a static function and would outlive this test, so it is
    // cleared again to keep later tests away from this test's folder.
    TRegistry::SetStorePathForTesting("");
}

TEST(GridSettingsStore, StoredWidthsThatAreNoWidthLeaveTheColumn) {
    // An expected 33 means the column keeps the width it had before the load. Zero is accepted as
    // a width; negative numbers, text, an empty value and a missing key are not.
    struct Case {
        const char* stored;  // nullptr: no key
        int expected;
    } const cases[] = {
        {"120", 120}, {"0", 0}, {nullptr, 33}, {"-5", 33}, {"-2147483648", 33}, {"wide", 33}, {"", 33},
    };
    zvtest::TTempDir dir;
    for (const Case& k : cases) {
        const std::string file = dir.File("w.ini");
        // Col0 is valid in every case, so its check proves that the load ran and that a bad Col1
        // does not stop the other columns. A null entry leaves the key out, while "" writes
        // "Col1=" with nothing after it; the test on k.stored also keeps a null pointer away from
        // std::string.
        WriteAll(file, k.stored ? "[grid]\r\nCol0=10\r\nCol1=" + std::string(k.stored) + "\r\n" : "[grid]\r\nCol0=10\r\n");
        ZIzeDavudaVeda g(nullptr);
        ThreeColumns(g);
        // 33 appears in none of the stored values, so finding it after the load can only mean that
        // the column was left alone.
        g.SetColWidths(1, 33);
        UseIni(g, file);
        g.LoadColSizes();
        EXPECT_EQ(g.ColWidths(0), 10) << (k.stored ? k.stored : "missing");
        EXPECT_EQ(g.ColWidths(1), k.expected) << (k.stored ? k.stored : "missing");
    }
}

TEST(GridSettingsStore, WithoutKeyOrSectionNothingIsStoredOrRead) {
    zvtest::TTempProgramFolder here;  // a relative key would land in the working folder
    // Pass 0 has a section but an empty key, pass 1 a key but an empty section. Either one missing
    // must be enough to switch off both saving and loading.
    for (int which = 0; which < 2; ++which) {
        ZIzeDavudaVeda g(nullptr);
        ThreeColumns(g);
        // The move gives SaveColPositions an order to write. A grid whose columns were never moved
        // saves no order anyway, so without this line the check would prove nothing.
        g.MoveColumn(0, 2);
        g.ColumnSize()->SetLocation(clIniFile);
        g.ColumnSize()->SetKey(which == 0 ? AnsiString() : AnsiString("cols.ini"));
        g.ColumnSize()->SetSection(which == 0 ? AnsiString("grid") : AnsiString());
        g.SaveColSizes();
        g.SaveColPositions();
        g.LoadColSizes();
        g.LoadColPositions();
        EXPECT_EQ(Headers(g), "H1H2H0");
    }
    EXPECT_FALSE(std::filesystem::exists("cols.ini"));
    // Catches a file under any other name as well, such as one made from the empty key of pass 0.
    EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::current_path()));
}

TEST(GridSettingsStore, SavedColumnOrderComesBack) {
    zvtest::TTempDir dir;
    const std::string file = dir.File("order.ini");
    {
        // Written by hand to fix the meaning of the keys: PosN holds the home index of the column
        // shown at position N. Pos0=2 therefore puts H2 first, giving H2 H0 H1.
        WriteAll(file, "[grid]\r\nPos0=2\r\nPos1=0\r\nPos2=1\r\n");
        ZIzeDavudaVeda g(nullptr);
        ThreeColumns(g);
        UseIni(g, file);
        g.LoadColPositions();
        EXPECT_EQ(Headers(g), "H2H0H1");
        EXPECT_EQ(Order(g), "201");
    }
    // Any arrangement made by moves is saved and rebuilt in a fresh grid.
    ZIzeDavudaVeda a(nullptr);
    a.SetColCount(6);
    for (int c = 0; c < 6; ++c) a.SetCellsEx(c, 0, "H" + IntToStr(c));
    // Moves in both directions. The order goes from 0 1 2 3 4 5 to 1 2 3 4 0 5, then 1 5 2 3 4 0,
    // and ends as 1 5 3 2 4 0.
    a.MoveColumn(0, 4);
    a.MoveColumn(5, 1);
    a.MoveColumn(2, 3);
    UseIni(a, dir.File("six.ini"));
    a.SaveColPositions();
    ZIzeDavudaVeda b(nullptr);
    b.SetColCount(6);
    for (int c = 0; c < 6; ++c) b.SetCellsEx(c, 0, "H" + IntToStr(c));
    UseIni(b, dir.File("six.ini"));
    b.LoadColPositions();
    EXPECT_EQ(Headers(b), Headers(a));
    EXPECT_EQ(Order(b), Order(a));
    // A grid whose columns were never moved writes nothing.
    ZIzeDavudaVeda c(nullptr);
    ThreeColumns(c);
    UseIni(c, dir.File("none.ini"));
    c.SaveColPositions();
    EXPECT_FALSE(std::filesystem::exists(dir.File("none.ini")));
}

TEST(GridSettingsStore, ColumnOrderThatIsNoPermutationChangesNothing) {
    // With three columns a saved order is valid only if Pos0 to Pos2 hold 0, 1 and 2 once each.
    // Several cases start with a good entry, so a loader that moved columns while still reading
    // would leave the grid half rearranged.
    struct Case {
        const char* name;
        const char* keys;
    } const cases[] = {
        {"nothing saved", ""},
        {"an entry missing", "Pos0=2\r\nPos1=0\r\n"},
        {"an entry repeated", "Pos0=2\r\nPos1=2\r\nPos2=1\r\n"},
        {"an entry past the columns", "Pos0=3\r\nPos1=0\r\nPos2=1\r\n"},
        {"a negative entry", "Pos0=1\r\nPos1=-4\r\nPos2=0\r\n"},
        {"an entry that is no number", "Pos0=1\r\nPos1=x\r\nPos2=0\r\n"},
        {"saved for more columns", "Pos0=3\r\nPos1=2\r\nPos2=1\r\nPos3=0\r\n"},
    };
    zvtest::TTempDir dir;
    for (const Case& k : cases) {
        WriteAll(dir.File("bad.ini"), std::string("[grid]\r\n") + k.keys);
        ZIzeDavudaVeda g(nullptr);
        ThreeColumns(g);
        // Starting from a moved order separates "unchanged" from "reset": a loader that fell back
        // to the home order would show H0H1H2 here.
        g.MoveColumn(2, 0);  // H2 H0 H1, list 2 0 1
        UseIni(g, dir.File("bad.ini"));
        EXPECT_NO_THROW(g.LoadColPositions()) << k.name;
        EXPECT_EQ(Headers(g), "H2H0H1") << k.name;
        EXPECT_EQ(Order(g), "201") << k.name;
    }
}

// A saved order names home columns, so it shows the same whatever moves came before the load:
// loading it twice, or into a grid the user rearranged, must not move the columns again.
TEST(GridSettingsStore, SavedColumnOrderLoadsTheSameOverEarlierMoves) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> moves;  // made before the load
    } const cases[] = {
        {"home order", {}},
        {"one move", {{2, 0}}},
        {"the saved order itself", {{0, 2}}},
        {"several moves", {{0, 1}, {2, 0}, {1, 2}}},
    };
    zvtest::TTempDir dir;
    WriteAll(dir.File("order.ini"), "[grid]\r\nPos0=1\r\nPos1=2\r\nPos2=0\r\n");
    for (const Case& k : cases) {
        ZIzeDavudaVeda g(nullptr);
        ThreeColumns(g);
        // "one move" and "several moves" both end at 2 0 1 by different paths, and "the saved
        // order itself" already stands at 1 2 0 before the first load.
        for (const auto& [from, to] : k.moves) g.MoveColumn(from, to);
        UseIni(g, dir.File("order.ini"));
        // The second load finds the columns already at 1 2 0. Taking the entries 1, 2, 0 as
        // current positions instead of home indices would turn that into 2 0 1.
        for (int load = 1; load <= 2; ++load) {
            g.LoadColPositions();
            EXPECT_EQ(Headers(g), "H1H2H0") << k.name << ", load " << load;
            EXPECT_EQ(Order(g), "120") << k.name << ", load " << load;
        }
    }
}

TEST(GridSettingsStore, WidthsAreSavedWithTheGridAndLoadedWithIt) {
    zvtest::TTempDir dir;
    const std::string file = dir.File("auto.ini");
    {
        // There is no explicit save in this block. With Save on, the grid writes its widths when
        // it is destroyed at the closing brace, so the file can be read only after the block.
        ZIzeDavudaVeda g(nullptr);
        ThreeColumns(g);
        g.SetColWidths(1, 91);
        UseIni(g, file);
        g.ColumnSize()->SetSave(true);
    }
    // The default of 0 differs from 91, so a missing key fails the check instead of passing for a
    // stored width.
    EXPECT_EQ(TIniFile(NativeToAnsiPath(file)).ReadInteger("grid", "Col1", 0), 91);
    ZIzeDavudaVeda g(nullptr);
    ThreeColumns(g);
    UseIni(g, file);
    g.ColumnSize()->SetSave(true);
    // The test makes this call itself; with Save on, it is what loads the stored widths. Location,
    // key, section and Save all have to be set before it.
    g.Loaded();
    EXPECT_EQ(g.ColWidths(1), 91);
}

TEST(GridSettingsStore, AStoreThatCannotBeWrittenDoesNotBreakTheGridsEnd) {
    zvtest::TTempDir dir;
    // Created with new so that its destruction is a statement of its own, which EXPECT_NO_THROW
    // can wrap.
    auto* g = new ZIzeDavudaVeda(nullptr);
    ThreeColumns(*g);
    UseIni(*g, dir.File("no such folder/cols.ini"));
    g->ColumnSize()->SetSave(true);
    // EXPECT_THROW does not leave the test when it fails, so the delete below still runs and the
    // grid is not leaked. The explicit save must report the error, while the automatic one in the
    // destructor must swallow it.
    EXPECT_THROW(g->SaveColSizes(), Exception);  // the store really cannot be written
    EXPECT_NO_THROW(delete g);
}

// ---- Visual properties -----------------------------------------------------------------------

// Values off every default, Korean in a font name, a system colour and every kind of line.
void Dress(ZIzeDavudaVeda& g) {
    // The round-trip, damaged-file and python3 tests all use these values. The last of them spells
    // out the colour, the font name and the look in its expected text, so changing one of those
    // here means changing it there too.
    g.SetColor(TColor(0x123456));
    g.SetHintColor(clBtnFace);
    g.SetSelectionColorEx(clNavy);
    g.SetURLShow(false);
    g.Font()->SetStyle(fsBold | fsUnderline);
    g.Font()->SetSize(13);
    g.Font()->SetName("굴림체");
    g.ActiveCellFont()->SetColor(clRed);
    g.FixedFont()->SetStyle(fsItalic | fsStrikeOut);
    g.Balloon()->SetTransparency(40);
    g.Bands()->SetActive(true);
    g.ControlLook()->SetControlStyle(TControlLook::csFlat);
    g.ControlLook()->SetCheckSize(17);
    g.SetLook(glXP);
    g.Grouping()->SetHeaderLineWidth(5);
    g.Grouping()->SetSummaryLine(true);
    g.BackGround()->SetDisplay(bdGradientVert);
    g.BackGround()->SetCells(bcAll);
    // A negative offset, so the sign has to survive being written as text and read back.
    g.BackGround()->SetTop(-3);
}

TEST(GridSettingsStore, VisualPropertiesRoundTrip) {
    zvtest::TTempDir dir;
    const AnsiString first = NativeToAnsiPath(dir.File("a.txt")), second = NativeToAnsiPath(dir.File("b.txt"));
    ZIzeDavudaVeda a(nullptr);
    Dress(a);
    a.SaveVisualProps(first);
    ZIzeDavudaVeda b(nullptr);
    b.LoadVisualProps(first);
    EXPECT_EQ(b.Color(), TColor(0x123456));
    EXPECT_EQ(b.HintColor(), clBtnFace);
    EXPECT_EQ(b.SelectionColor(), clNavy);
    EXPECT_FALSE(b.URLShow());
    EXPECT_EQ(b.Font()->Style(), fsBold | fsUnderline);
    EXPECT_EQ(b.Font()->Size(), 13);
    EXPECT_EQ(b.Font()->Name(), "굴림체");
    EXPECT_EQ(b.ActiveCellFont()->Color(), clRed);
    EXPECT_EQ(b.FixedFont()->Style(), fsItalic | fsStrikeOut);
    EXPECT_EQ(b.Balloon()->Transparency(), 40);
    EXPECT_TRUE(b.Bands()->Active());
    EXPECT_EQ(b.ControlLook()->ControlStyle(), TControlLook::csFlat);
    EXPECT_EQ(b.ControlLook()->CheckSize(), 17);
    EXPECT_EQ(b.Look(), glXP);
    EXPECT_EQ(b.Grouping()->HeaderLineWidth(), 5);
    EXPECT_TRUE(b.Grouping()->SummaryLine());
    EXPECT_EQ(b.BackGround()->Display(), bdGradientVert);
    EXPECT_EQ(b.BackGround()->Cells(), bcAll);
    EXPECT_EQ(b.BackGround()->Top(), -3);
    // Nothing is lost or changed on the way: the second file is the first.
    b.SaveVisualProps(second);
    // This also covers properties not checked by name above, but only those that Dress changes:
    // one left at its default compares equal even if the load ignores its line. A new property in
    // the file therefore needs a value in Dress.
    EXPECT_EQ(ReadAll(dir.File("b.txt")), ReadAll(dir.File("a.txt")));
}

TEST(GridSettingsStore, VisualPropertiesLoadRules) {
    struct Case {
        const char* name;
        const char* line;  // replaces the line of the same name
        // A predicate for each case lets one table check properties of different types. Since it
        // returns only a bool, the case name is all that a failure message can show.
        std::function<bool(ZIzeDavudaVeda&)> holds;
    };
    // The expected glXP for an unknown name and bcFixed for an empty one are the values set on the
    // loading grid before the load: an enumeration text that matches nothing keeps the current
    // value. An empty style list, by contrast, clears the style to 0.
    const Case cases[] = {
        {"Boolean True in any case", "Bands.Active=True", [](ZIzeDavudaVeda& g) { return g.Bands()->Active(); }},
        {"Boolean other than true", "Bands.Active=yes", [](ZIzeDavudaVeda& g) { return !g.Bands()->Active(); }},
        {"name in other letter case", "bands.active=TRUE", [](ZIzeDavudaVeda& g) { return g.Bands()->Active(); }},
        {"enumeration by upper-cased name", "Look=GLSOFT", [](ZIzeDavudaVeda& g) { return g.Look() == glSoft; }},
        {"unknown enumeration name", "Look=glShiny", [](ZIzeDavudaVeda& g) { return g.Look() == glXP; }},
        {"empty enumeration", "BackGround.Cells=", [](ZIzeDavudaVeda& g) { return g.BackGround()->Cells() == bcFixed; }},
        {"style names anywhere", "Font.Style=[fsItalic] and fsBold",
         [](ZIzeDavudaVeda& g) { return g.Font()->Style() == (fsBold | fsItalic); }},
        {"no style", "Font.Style=", [](ZIzeDavudaVeda& g) { return g.Font()->Style() == 0; }},
        {"colour by name", "GridLineColor=clRed", [](ZIzeDavudaVeda& g) { return g.GridLineColor() == clRed; }},
        {"colour as decimal", "GridLineColor=255", [](ZIzeDavudaVeda& g) { return g.GridLineColor() == TColor(255); }},
        {"system colour", "Color=clBtnFace", [](ZIzeDavudaVeda& g) { return g.Color() == clBtnFace; }},
        {"integer", "ControlLook.RadioSize=21", [](ZIzeDavudaVeda& g) { return g.ControlLook()->RadioSize() == 21; }},
        {"font name as it is", "FixedFont.Name= 바탕 ", [](ZIzeDavudaVeda& g) { return g.FixedFont()->Name() == " 바탕 "; }},
    };
    zvtest::TTempDir dir;
    const AnsiString file = NativeToAnsiPath(dir.File("v.txt"));
    for (const Case& k : cases) {
        // Each case starts from a complete saved file and swaps a single line. A file holding just
        // the tested line would not do, because missing colour and integer lines make the load
        // raise.
        ZIzeDavudaVeda base(nullptr);
        base.SetLook(glXP);
        base.BackGround()->SetCells(bcFixed);
        base.SaveVisualProps(file);
        TStringList lines;
        lines.LoadFromFile(file);
        const AnsiString line = k.line;
        // Both sides are upper-cased so that "bands.active=TRUE" replaces the saved Bands.Active
        // line. The line itself goes into the file as spelled in the case, which is what tests the
        // loader's own matching.
        const AnsiString name = cp949::Upper(line.substr(0, line.find('=')));
        for (int i = 0; i < lines.Count(); ++i)
            if (cp949::Upper(lines.Names(i)) == name) lines.SetStrings(i, line);
        lines.SaveToFile(file);
        ZIzeDavudaVeda g(nullptr);
        // The replaced line no longer carries glXP or bcFixed, so in the two fallback cases these
        // values have to come from the grid itself.
        g.SetLook(glXP);
        g.BackGround()->SetCells(bcFixed);
        g.LoadVisualProps(file);
        EXPECT_TRUE(k.holds(g)) << k.name;
    }
}

TEST(GridSettingsStore, DamagedVisualPropertiesRaiseAndChangeNothing) {
    struct Case {
        const char* name;
        const char* line;  // replaces the line of the same name; "-Name" drops it
    } const cases[] = {
        {"bad colour in the last line", "BackGround.ColorTo=sky"},
        {"bad integer", "Grouping.SummaryLineWidth=2px"},
        {"colour line missing", "-SearchFooter.Color"},
        {"integer line missing", "-ControlLook.CheckSize"},
        {"transparency past a byte", "Balloon.Transparency=300"},
        {"negative transparency", "Balloon.Transparency=-1"},
        {"font size beyond any font", "FixedFont.Size=99999999"},
        {"integer overflow", "BackGround.Left=99999999999"},
    };
    zvtest::TTempDir dir;
    const AnsiString good = NativeToAnsiPath(dir.File("good.txt")), file = NativeToAnsiPath(dir.File("bad.txt"));
    {
        // The good file holds the Dress values while the grid that loads it is a fresh one, so
        // every line applied before the error would show up as a difference.
        ZIzeDavudaVeda a(nullptr);
        Dress(a);
        a.SaveVisualProps(good);
    }
    for (const Case& k : cases) {
        TStringList lines;
        lines.LoadFromFile(good);
        const AnsiString line = k.line;
        const bool drop = line[0] == '-';
        // "-SearchFooter.Color" gives the name SearchFooter.Color and drops that line;
        // "Balloon.Transparency=300" gives Balloon.Transparency and replaces it. The comparison
        // below is case-sensitive, so the names must be spelled as they are saved, or the file
        // stays good and nothing is raised.
        const AnsiString name = drop ? line.substr(1) : line.substr(0, line.find('='));
        // Runs from the end because Delete(i) shifts the later lines down; those have already been
        // visited.
        for (int i = lines.Count() - 1; i >= 0; --i)
            if (lines.Names(i) == name) {
                if (drop) lines.Delete(i);
                else lines.SetStrings(i, line);
            }
        lines.SaveToFile(file);
        ZIzeDavudaVeda g(nullptr);
        const AnsiString before = NativeToAnsiPath(dir.File("before.txt")), after = NativeToAnsiPath(dir.File("after.txt"));
        // The grid is saved before and after the failed load, and the two files stand for its
        // whole visible state. With the bad colour in the last line, the files match only if all
        // lines are converted before the first one is applied.
        g.SaveVisualProps(before);
        EXPECT_THROW(g.LoadVisualProps(file), EConvertError) << k.name;
        g.SaveVisualProps(after);
        EXPECT_EQ(ReadAll(ResolvePath(after)), ReadAll(ResolvePath(before))) << k.name;
    }
}

TEST(GridSettingsStore, VisualPropertiesFileErrorsNameTheFile) {
    zvtest::TTempDir dir;
    ZIzeDavudaVeda g(nullptr);
    const AnsiString missing = NativeToAnsiPath(dir.File("none.txt"));
    // A try block instead of EXPECT_THROW, because the message is checked as well. ADD_FAILURE
    // covers the case where nothing is thrown.
    try {
        g.LoadVisualProps(missing);
        ADD_FAILURE() << "loaded a missing file";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Cannot open file " + missing);
    }
    const AnsiString unwritable = NativeToAnsiPath(dir.File("no folder/v.txt"));
    try {
        g.SaveVisualProps(unwritable);
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const Exception& e) {
        // The text is compared exactly, including the capital in "Create" and the path in the form
        // in which it was passed in.
        EXPECT_EQ(e.Message(), "Cannot Create " + unwritable);
    }
}

TEST(GridSettingsStore, SavingVisualPropertiesReplacesTheFileWhole) {
    zvtest::TTempDir dir;
    const std::string path = dir.File("v.txt");
    // A longer old file: a save that wrote in place would leave its tail behind.
    WriteAll(path, std::string(20000, 'x'));
    ZIzeDavudaVeda g(nullptr);
    g.SaveVisualProps(NativeToAnsiPath(path));
    const std::string bytes = ReadAll(path);
    // The needle is "xxx". A single x may well occur in a property name or value, but three in a
    // row can only come from the old content.
    EXPECT_EQ(bytes.find('x' + std::string("xx")), std::string::npos);
    EXPECT_EQ(bytes.substr(0, 6), "Color=");
    // The last line must end in CR LF too, which also shows that the file was not cut off in the
    // middle of a line.
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);  // no temporary file left beside it
    // A name that is a folder cannot be replaced; the folder stays as it was.
    std::filesystem::create_directory(dir.File("folder"));
    // The file inside makes it visible if the failed save removed or emptied the folder.
    WriteAll(dir.File("folder/inside"), "kept");
    EXPECT_THROW(g.SaveVisualProps(NativeToAnsiPath(dir.File("folder"))), Exception);
    EXPECT_EQ(ReadAll(dir.File("folder/inside")), "kept");
}

// ---- Print settings ---------------------------------------------------------------------------

TEST(GridSettingsStore, PrintSettingsRoundTrip) {
    zvtest::TTempDir dir;
    const AnsiString file = NativeToAnsiPath(dir.File("print.ini"));
    ZIzeDavudaVeda a(nullptr);
    // A reference into the settings object the grid holds, so the changes below act on the grid
    // directly and nothing has to be assigned back.
    TPrintSettings& p = *a.PrintSettings();
    p.SetColumnSpacing(7);
    p.SetFixedWidth(3);
    p.SetCentered(false);
    p.SetRepeatFixedRows(true);
    p.SetUseDisplayFont(false);
    p.SetBorders(pbAroundHorizontal);
    p.SetBorderStyle(psDashDot);
    p.SetDate(ppBottomRight);
    p.SetTitle(ppTopCenter);
    p.SetDateFormat("yyyy-mm-dd");
    p.SetTitleText("성적 일람표");
    p.SetFooterSize(150);
    p.SetFitToPage(fpShrink);
    p.Font()->SetName("돋움");
    p.Font()->SetSize(12);
    p.Font()->SetStyle(fsBold | fsItalic);
    p.Font()->SetColor(clBtnText);
    p.HeaderFont()->SetColor(TColor(0x00FF00));
    p.SetPageNumSep("of");
    p.SetPagePrefix("p.");
    p.SetOrientation(poLandscape);
    p.TitleLines()->Add("1학년");
    p.TitleLines()->Add("B");
    a.SavePrintSettings(file, "Print");

    ZIzeDavudaVeda b(nullptr);
    b.LoadPrintSettings(file, "Print");
    const TPrintSettings& q = *b.PrintSettings();
    EXPECT_EQ(q.ColumnSpacing(), 7);
    EXPECT_EQ(q.FixedWidth(), 3);
    EXPECT_FALSE(q.Centered());
    EXPECT_TRUE(q.RepeatFixedRows());
    EXPECT_FALSE(q.UseDisplayFont());
    EXPECT_EQ(q.Borders(), pbAroundHorizontal);
    EXPECT_EQ(q.BorderStyle(), psDashDot);
    EXPECT_EQ(q.Date(), ppBottomRight);
    EXPECT_EQ(q.Title(), ppTopCenter);
    EXPECT_EQ(q.DateFormat(), "yyyy-mm-dd");
    EXPECT_EQ(q.TitleText(), "성적 일람표");
    EXPECT_EQ(q.FooterSize(), 150);
    EXPECT_EQ(q.FitToPage(), fpShrink);
    EXPECT_EQ(q.Font()->Name(), "돋움");
    EXPECT_EQ(q.Font()->Size(), 12);
    EXPECT_EQ(q.Font()->Style(), fsBold | fsItalic);
    EXPECT_EQ(q.Font()->Color(), clBtnText);
    EXPECT_EQ(q.HeaderFont()->Color(), TColor(0x00FF00));
    EXPECT_EQ(q.PageNumSep(), "of");
    EXPECT_EQ(q.PagePrefix(), "p.");
    EXPECT_EQ(q.Orientation(), poLandscape);
    // ASSERT leaves the test at once if the count is wrong, so the two reads below never ask for a
    // line that does not exist.
    ASSERT_EQ(q.TitleLines()->Count(), 2);
    EXPECT_EQ(q.TitleLines()->Strings(0), "1학년");
    EXPECT_EQ(q.TitleLines()->Strings(1), "B");
    TIniFile ini(file);
    // An INI value is a single line, so each title line is stored followed by the two characters
    // backslash and n, the last one included. The doubled backslashes are C++ escapes for that one
    // backslash.
    EXPECT_EQ(ini.ReadString("Print", "TitleLines", ""), "1학년\\nB\\n");
    EXPECT_EQ(ini.ReadString("Print", "FontColor", ""), IntToStr(int(clBtnText)));  // negative
}

TEST(GridSettingsStore, PrintSettingsLoadRules) {
    struct Case {
        const char* name;
        const char* keys;
        std::function<bool(const TPrintSettings&)> holds;
    };
    // Two rules meet in this table. Missing flags, sizes, fonts and texts take fixed defaults,
    // whereas an out-of-range Borders, BorderStyle, FitToPage or Orientation keeps what the grid
    // had before the load.
    const Case cases[] = {
        {"Centered missing", "", [](const TPrintSettings& p) { return p.Centered(); }},
        {"NoAutoSize missing", "", [](const TPrintSettings& p) { return !p.NoAutoSize(); }},
        {"spacings and sizes missing", "",
         [](const TPrintSettings& p) {
             return p.ColumnSpacing() == 20 && p.RowSpacing() == 20 && p.TitleSpacing() == 20 &&
                    p.FooterSize() == 100 && p.RightSize() == 100 && p.FixedHeight() == 0;
         }},
        {"fonts missing", "",
         [](const TPrintSettings& p) {
             return p.Font()->Name() == "Arial" && p.Font()->Size() == 10 && p.FooterFont()->Color() == 0;
         }},
        {"texts missing", "",
         [](const TPrintSettings& p) { return p.DateFormat().empty() && p.PageNumSep().empty() && p.TitleLines()->Count() == 0; }},
        {"Y only in upper case", "Centered=y\r\nRepeatFixedCols=Y\r\n",
         [](const TPrintSettings& p) { return !p.Centered() && p.RepeatFixedCols(); }},
        {"yes is no Y", "UseFixedWidth=Yes\r\n", [](const TPrintSettings& p) { return !p.UseFixedWidth(); }},
        {"Date past the range", "Date=7\r\n", [](const TPrintSettings& p) { return p.Date() == ppNone; }},
        {"Date negative", "Time=-1\r\n", [](const TPrintSettings& p) { return p.Time() == ppNone; }},
        {"PageNr in range", "PageNr=6\r\n", [](const TPrintSettings& p) { return p.PageNr() == ppBottomCenter; }},
        {"Borders past the range", "Borders=9\r\n", [](const TPrintSettings& p) { return p.Borders() == pbDouble; }},
        {"Borders in range", "Borders=8\r\n", [](const TPrintSettings& p) { return p.Borders() == pbCustom; }},
        {"BorderStyle past the range", "BorderStyle=7\r\n", [](const TPrintSettings& p) { return p.BorderStyle() == psDot; }},
        {"FitToPage negative", "FitToPage=-1\r\n", [](const TPrintSettings& p) { return p.FitToPage() == fpGrow; }},
        {"Orientation past the range", "Orientation=2\r\n", [](const TPrintSettings& p) { return p.Orientation() == poLandscape; }},
        {"style bits add", "FontStyle=0\r\nHeaderFontStyle=6\r\n",
         [](const TPrintSettings& p) {
             // Stored bits are added to the present style and never clear it. Both fonts start
             // bold: 0 adds nothing, and 6 = 2 + 4 adds italic and underline, so the header font
             // ends with three styles.
             return p.Font()->Style() == fsBold && p.HeaderFont()->Style() == (fsBold | fsItalic | fsUnderline);
         }},
        {"style beyond the four bits", "FontStyle=16\r\n", [](const TPrintSettings& p) { return p.Font()->Style() == fsBold; }},
        {"title lines", "TitleLines=A\\nB\r\n",
         [](const TPrintSettings& p) {
             // The last line needs no closing mark: "A\nB" gives two lines, just as the saved form
             // with a mark after each line does.
             return p.TitleLines()->Count() == 2 && p.TitleLines()->Strings(0) == "A" && p.TitleLines()->Strings(1) == "B";
         }},
        {"title line breaks only where written", "TitleLines=C:\\new\\nx\r\n",
         [](const TPrintSettings& p) {
             // The mark has no escape, so the backslash and n that begin "\new" count as a line
             // break as well. C:\new\nx therefore splits into "C:", "ew" and "x".
             return p.TitleLines()->Count() == 3 && p.TitleLines()->Strings(0) == "C:" &&
                    p.TitleLines()->Strings(1) == "ew" && p.TitleLines()->Strings(2) == "x";
         }},
    };
    zvtest::TTempDir dir;
    for (const Case& k : cases) {
        // The file holds only the keys of the case, so every other setting is loaded as missing.
        WriteAll(dir.File("p.ini"), std::string("[P]\r\n") + k.keys);
        ZIzeDavudaVeda g(nullptr);
        // Values off the defaults, so that "unchanged" and "default" differ.
        g.PrintSettings()->SetBorders(pbDouble);
        g.PrintSettings()->SetBorderStyle(psDot);
        g.PrintSettings()->SetFitToPage(fpGrow);
        g.PrintSettings()->SetOrientation(poLandscape);
        g.PrintSettings()->Font()->SetStyle(fsBold);
        g.PrintSettings()->HeaderFont()->SetStyle(fsBold);
        g.LoadPrintSettings(NativeToAnsiPath(dir.File("p.ini")), "P");
        EXPECT_TRUE(k.holds(*g.PrintSettings())) << k.name;
    }
}

// ---- What other programs read --------------------------------------------------------------

TEST(GridSettingsStore, PythonReadsTheStoredSettings) {
    zvtest::TTempDir dir;
    const std::string ini = dir.File("grid.ini"), visual = dir.File("visual.txt");
    ZIzeDavudaVeda g(nullptr);
    ThreeColumns(g);
    g.SetColWidths(0, 64);
    g.SetColWidths(1, 80);
    g.SetColWidths(2, 20);
    // The widths travel with the columns: 64 80 20 becomes 20 64 80, while the order list becomes
    // 2 0 1. ColN thus names the current position, and PosN holds the home index.
    g.MoveColumn(2, 0);
    UseIni(g, ini);
    g.SaveColSizes();
    g.SaveColPositions();
    g.PrintSettings()->SetTitleText("성적표");
    g.PrintSettings()->SetCentered(false);
    g.PrintSettings()->TitleLines()->Add("A");
    g.PrintSettings()->TitleLines()->Add("B");
    // Goes into the same file as the column settings under another section, so this save has to
    // leave [grid] intact for the script to find it.
    g.SavePrintSettings(NativeToAnsiPath(ini), "Print");
    Dress(g);
    g.SaveVisualProps(NativeToAnsiPath(visual));
    // The paths are quoted for the shell, and 2>&1 brings Python's error text into Output, so a
    // failing script explains itself in the test's message.
    const zvtest::TRun run = zvtest::RunCommand("/usr/bin/python3 " ZV_SOURCE_DIR "/tests/grid/settings_reference.py '" +
                                                ini + "' '" + visual + "' 2>&1");
    ASSERT_EQ(run.Status, 0) << run.Output;
    // A reader that shares no code with the grid confirms the formats. The totals of 43 keys and
    // 65 lines are part of the expected text, so adding or removing a stored setting means
    // updating them here.
    EXPECT_EQ(run.Output,
              "sizes 20 64 80\n"
              "positions 2 0 1\n"
              "print 43 keys in order; Centered=N TitleText=성적표 TitleLines=A|B| FontStyle=0\n"
              "visual 65 lines in order, CR LF; Color=$00123456 Font.Name=굴림체 Look=glXP\n")
        << run.Output;
}

}  // namespace
