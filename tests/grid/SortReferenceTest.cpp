// The sorts against a reference nobody here wrote: random 5,000 x 6 grids (Hangul with
// extended syllables, mixed-case ASCII, numbers, dates, blanks, and for the wide style
// texts beyond the code page) sorted by each text style, in both directions and with the
// three blank placements; Debian's python3 sorts the same rows with the same keys
// (tests/grid/sort_reference.py) and must find the same key columns from the sort column on.
#include <fstream>
#include <random>

#include "GridTestUtil.h"
#include "grid/RorArar.h"
#include "tests/support/TestSupport.h"

namespace {

using Rows = std::vector<std::vector<AnsiString>>;

// Checks the grid's sorting against an independent implementation. A seeded cell maker fills two
// sets of rows in memory, one limited to code-page text and one that also holds encoded wide
// texts. For each combination of style, direction and blank handling, a fresh grid is loaded from
// one of them, sorted and written out, and a manifest line records the settings and both file
// names. A single Python run at the end reads the manifest, so the manifest and the row files must
// be complete before it starts.
constexpr int RowsPerGrid = 5000;
constexpr int ColsPerGrid = 6;

class TCellMaker {
public:
    TCellMaker(unsigned Seed, bool Wide) : rng_(Seed), wide_(Wide) {
        // About 6,900 of a grid's 30,000 cells come straight from these 400 words, so equal keys
        // are frequent and tie-breaking is exercised.
        for (int i = 0; i < 400; ++i) {
            WideString w;
            const int len = 1 + Pick(3);
            // 0xAC00 + 11171 is 0xD7A3, the last precomposed syllable, so the sum never leaves the
            // block.
            for (int k = 0; k < len; ++k) w += char16_t(0xAC00 + Pick(11172));  // every syllable
            hangul_.push_back(cp949::FromWide(w));
        }
    }

    // One draw from 0 to 99 picks the kind, and each bound is cumulative: 15% blank, 23% Hangul,
    // 20% each ASCII and numbers, 10% dates. In a narrow grid the 7% for wide text falls through
    // to the mixed form below.
    AnsiString Cell() {
        const int kind = Pick(100);
        if (kind < 15) return AnsiString();
        if (kind < 38) return hangul_[std::size_t(Pick(int(hangul_.size())))];
        if (kind < 58) return Ascii();
        if (kind < 78) return Number();
        if (kind < 88) return Date();
        if (wide_ && kind < 95) return RorArar::EncodeWideStr(WideText());
        // A syllable takes two bytes in the code page, so two bytes keep the first character
        // whole.
        return hangul_[std::size_t(Pick(int(hangul_.size())))].substr(0, 2) + Ascii() + IntToStr(Pick(10));
    }

private:
    // Yields 0 to n - 1; n must be above zero.
    int Pick(int n) { return int(rng_() % unsigned(n)); }

    // Few words in every mix of cases: many ties without case, broken by case.
    AnsiString Ascii() {
        static const char* const words[] = {"kim", "lee", "park", "choi", "a", "ab", "abc", "Zed", "b"};
        AnsiString s = words[Pick(9)];
        for (char& c : s)
            if (Pick(2)) c = char(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }

    AnsiString Number() {
        switch (Pick(8)) {
            case 0: return IntToStr(Pick(2001) - 1000);
            // The fraction is not padded: a 5 gives ".5", never ".05".
            case 1: return IntToStr(Pick(200) - 100) + "." + IntToStr(Pick(100));
            // "007" equals "7" as a number but not as text.
            case 2: return "00" + IntToStr(Pick(10));
            case 3: return IntToStr(1 + Pick(9)) + "e" + IntToStr(Pick(4));
            case 4: {
                AnsiString t = IntToStr(Pick(1000));
                while (t.size() < 3) t = "0" + t;
                // The padding keeps three digits after the comma: 12 and 7 give "12,007". Only the
                // financial style reads that as a number.
                return IntToStr(1 + Pick(99)) + "," + t;
            }
            case 5: return " " + IntToStr(Pick(100)) + " ";
            case 6: return "." + IntToStr(Pick(10));
            default: return "+" + IntToStr(Pick(50));
        }
    }

    AnsiString Date() {
        // Day and month are drawn independently, so impossible dates such as 31/4 turn up here
        // too.
        const AnsiString d = IntToStr(1 + Pick(31)), m = IntToStr(1 + Pick(12));
        switch (Pick(5)) {
            case 0: return d + "/" + m + "/" + IntToStr(Pick(100));
            case 1: return d + "." + m + "." + IntToStr(1990 + Pick(40));
            case 2: return d + "-" + m + "-" + IntToStr(2000 + Pick(30));
            case 3: return "31/02/" + IntToStr(Pick(30));
            default: return d + "/" + m;
        }
    }

    // Characters the code page lacks: Chinese, full-width letters (folded), and pairs.
    WideString WideText() {
        WideString w;
        const int len = 1 + Pick(3);
        for (int k = 0; k < len; ++k) {
            switch (Pick(4)) {
                case 0: w += char16_t(0x4E00 + Pick(0x5200)); break;
                case 1: w += char16_t(0xFF21 + Pick(0x3A)); break;
                case 2: {
                    // U+1F600 less 0x10000 is 0xF600, which splits into the pair D83D DE00. These
                    // units are below the full-width letters at FF21 although the code point is
                    // higher, so ordering by unit and by code point give different results.
                    const char32_t c = 0x1F600 + char32_t(Pick(0x50));
                    w += char16_t(0xD800 + ((c - 0x10000) >> 10));
                    w += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
                    break;
                }
                default: w += char16_t(0xAC00 + Pick(11172));
            }
        }
        return w;
    }

    std::mt19937 rng_;
    bool wide_;
    std::vector<AnsiString> hangul_;
};

Rows MakeRows(unsigned Seed, bool Wide) {
    TCellMaker maker(Seed, Wide);
    Rows rows(RowsPerGrid, std::vector<AnsiString>(ColsPerGrid));
    for (auto& row : rows)
        for (auto& cell : row) cell = maker.Cell();
    return rows;
}

// Hex keeps cell bytes from being mistaken for the tab and newline separators: "kim" becomes
// 6b696d, and a blank cell leaves nothing between its tabs.
void WriteGrid(const std::string& Path, const Rows& rows) {
    static const char hex[] = "0123456789abcdef";
    std::ofstream out(Path, std::ios::binary);
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c) out << '\t';
            // The unsigned type matters: a signed Hangul byte would give a negative index.
            for (unsigned char b : row[c]) out << hex[b >> 4] << hex[b & 15];
        }
        out << '\n';
    }
}

struct TStyleName {
    TSortStyle style;
    const char* name;
};

TEST(SortReference, SortsAgreeWithPythonSorted) {
    zvtest::TTempDir dir;
    // Fixed seeds make a failing grid repeatable.
    const Rows narrow = MakeRows(20240611u, false), wide = MakeRows(424242u, true);
    WriteGrid(dir.File("narrow.txt"), narrow);
    WriteGrid(dir.File("wide.txt"), wide);
    const TStyleName styles[] = {
        {ssAlphabetic, "Alphabetic"},     {ssAlphaCase, "AlphaCase"},       {ssAlphaNoCase, "AlphaNoCase"},
        {ssNumeric, "Numeric"},           {ssFinancial, "Financial"},       {ssShortDateEU, "ShortDateEU"},
        {ssShortDateUS, "ShortDateUS"},   {ssAnsiAlphaCase, "AnsiAlphaCase"}, {ssAnsiAlphaNoCase, "AnsiAlphaNoCase"},
        {ssUnicode, "Unicode"},
    };
    // Three cases suffice, because the blank position has no effect unless blanks are ignored.
    struct Blanks {
        bool ignore;
        TSortBlankPosition pos;
    } const blanks[] = {{false, blFirst}, {true, blFirst}, {true, blLast}};

    std::ofstream manifest(dir.File("manifest.txt"));
    int k = 0;
    for (const TStyleName& s : styles) {
        const bool useWide = s.style == ssUnicode;
        const Rows& data = useWide ? wide : narrow;
        for (const TSortDirection dir2 : {sdAscending, sdDescending}) {
            for (const Blanks& b : blanks) {
                // The six runs of a style cover all six columns. Adding k / 6 shifts the start by
                // one per style: k = 0 sorts column 0, k = 6 column 1, so a given direction and
                // blank setting meets different columns.
                const int col = (k + k / 6) % ColsPerGrid;  // each style on other columns
                ++k;
                ZIzeDavudaVeda g(nullptr);
                g.SetColCount(ColsPerGrid);
                // Row 0 holds no data, so data row r sits at grid row r + 1.
                g.SetRowCount(RowsPerGrid + 1);
                g.SetFixedCols(0);
                for (int r = 0; r < RowsPerGrid; ++r)
                    for (int c = 0; c < ColsPerGrid; ++c) g.SetCellEx(c, r + 1, data[std::size_t(r)][std::size_t(c)]);
                const TSortStyle style = s.style;
                g.OnGetFormat = [style](TObject*, int, TSortStyle& st, AnsiString&, AnsiString&) { st = style; };
                g.SortSettings()->SetColumn(col);
                g.SortSettings()->SetDirection(dir2);
                g.SortSettings()->SetIgnoreBlanks(b.ignore);
                g.SortSettings()->SetBlankPos(b.pos);
                g.QSort();
                Rows sorted(RowsPerGrid, std::vector<AnsiString>(ColsPerGrid));
                for (int r = 0; r < RowsPerGrid; ++r)
                    for (int c = 0; c < ColsPerGrid; ++c) sorted[std::size_t(r)][std::size_t(c)] = g.GetCellEx(c, r + 1);
                const std::string file = dir.File("sorted" + std::to_string(k) + ".txt");
                WriteGrid(file, sorted);
                // TABs between the fields: the folder's path may hold spaces.
                manifest << s.name << '\t' << (dir2 == sdAscending ? "asc" : "desc") << '\t' << int(b.ignore) << '\t'
                         << (b.pos == blFirst ? "first" : "last") << '\t' << col << '\t'
                         << dir.File(useWide ? "wide.txt" : "narrow.txt") << '\t' << file << '\n';
            }
        }
    }
    // Closing flushes the buffered lines; otherwise the script could read a truncated manifest.
    manifest.close();
    const zvtest::TRun run =
        zvtest::RunCommand("/usr/bin/python3 " ZV_SOURCE_DIR "/tests/grid/sort_reference.py '" +
                           dir.File("manifest.txt") + "' 2>&1");
    EXPECT_EQ(run.Status, 0) << run.Output;
    // 10 styles x 2 directions x 3 blank settings make 60 lines, one per run. The count catches a
    // script that exits with 0 after checking fewer, and since stderr is merged in, stray warnings
    // fail it too.
    EXPECT_EQ(std::count(run.Output.begin(), run.Output.end(), '\n'), 60) << run.Output;
}

}  // namespace
