// The rich edit's RTF reading and writing, and what LibreOffice makes of both.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "fuzz/FuzzEntries.h"
#include "platform/classes/Classes.h"
#include "platform/controls/Forms.h"
#include "platform/controls/RichEdit.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/Cp949.h"
#include "tests/support/TestSupport.h"

namespace {

// Reads a document the test expects to be RTF. A refusal is recorded as a failure with the source
// shown, but it does not stop the test: the caller still gets whatever text the reader left.
AnsiString Plain(const AnsiString& rtf) {
    AnsiString text;
    EXPECT_TRUE(rtf::ReadPlainText(rtf, text)) << rtf;
    return text;
}

// Each case pairs a document with its exact plain text. Both \par and \line come out as CR LF,
// \tab and \cell as a tab, and \row as CR LF, so "c\cell d\row" gives "c", tab, "d", CR LF.
TEST(RichEdit, ReadsThePlainTextOfDocuments) {
    struct Case {
        const char* rtf;
        const char* text;
    };
    const Case cases[] = {
        {"{\\rtf1 abc}", "abc"},
        {"  {\\rtf1\\ansi a{\\b b}c\\par d}", "abc\r\nd"},
        {"{\\rtf1 a\\line b\\tab c\\cell d\\row}", "a\r\nb\tc\td\r\n"},
        {"{\\rtf1 \\\\ \\{ \\} \\~x\\-y}", "\\ { }  xy"},
        // Code page 949 bytes, split or not by line breaks of the document.
        {"{\\rtf1\\ansi\\ansicpg949 \\'b0\\'a1\r\n\\'b3\\'aa}", "가나"},
        // \uN with its fallback skipped, whatever the fallback's length; negative numbers.
        {"{\\rtf1\\ansi\\ansicpg1252\\uc1 \\u44032\\'3f\\u45208?}", "가나"},
        {"{\\rtf1\\uc2\\u-21504\\'b0\\'a1z}", "가z"},
        {"{\\rtf1{\\uc2 \\u44032\\'b0\\'a1}\\u45208?}", "가나"},  // uc ends with its group
        // A font of the Korean charset makes its \'hh bytes code page 949.
        {"{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset129 Gulim;}}"
         "\\f0 \\'b1\\f1 \\'b0\\'a1}",
         "±가"},
        // Destinations give no text; a field shows its result.
        {"{\\rtf1{\\*\\generator Writer;}{\\info{\\title T}}{\\colortbl;\\red0;}"
         "{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}.}",
         "link."},
        {"{\\rtf1 a\\bin3 }}}b}", "ab"},
        {"{\\rtf1 cut short", "cut short"},
        {"{\\rtf1 a}tail", "a"},
        {"{\\rtf1 \\'zz\\'4", "zz4"},  // a broken \' escape is dropped alone
    };
    for (const Case& k : cases) EXPECT_EQ(Plain(k.rtf), AnsiString(k.text)) << k.rtf;
    // A refused document has to leave the output argument as it was. The same variable goes
    // through both refusals, so its old value must survive each of them.
    AnsiString text = "kept";
    EXPECT_FALSE(rtf::ReadPlainText("plain text", text));
    EXPECT_FALSE(rtf::ReadPlainText("", text));
    EXPECT_EQ(text, "kept");
}

// The depth is large enough that a reader using stack space for each open group would run out of
// it. Text at that depth is dropped, but the braces must still be counted: "b" appears only if all
// 200000 closings are matched, and the ten levels after it are shallow enough to be read normally.
TEST(RichEdit, DeepNestingIsSkippedNotRecursed) {
    const int deep = 200000;
    AnsiString rtf = "{\\rtf1 a";
    rtf += AnsiString(deep, '{') + "lost" + AnsiString(deep, '}') + "b";
    rtf += AnsiString(10, '{') + "kept" + AnsiString(10, '}') + "}";
    EXPECT_EQ(Plain(rtf), "abkept");
    // Groups that never close stay skipped to the end.
    EXPECT_EQ(Plain("{\\rtf1 x" + AnsiString(deep, '{') + "y"), "x");
}

TEST(RichEdit, WrittenDocumentsReadBack) {
    // The texts cover what a writer can easily lose: double-byte characters, the braces and
    // backslashes that RTF itself uses, tabs, an empty line between two others, and no text at
    // all.
    const AnsiString texts[] = {
        "가나다\r\nabc", "{braces} and \\back\\slashes\tand tabs", "한 줄\r\n\r\n빈 줄 뒤", "",
    };
    for (const AnsiString& t : texts) {
        const AnsiString doc = rtf::WritePlainText(t);
        // The header has to name the code page, because the reader decodes \'hh bytes by it; under
        // 1252 the same bytes would become other characters.
        EXPECT_NE(doc.find("\\ansicpg949"), AnsiString::npos);
        EXPECT_EQ(Plain(doc), t) << doc;
    }
}

// Neighbouring runs differ in at least one attribute. Runs of the same look are joined when read,
// so equal neighbours would come back as fewer runs than were written.
TEST(RichEdit, WrittenRunsReadBackInTheirLooks) {
    std::vector<rtf::TTextRun> runs(3);
    runs[0].Text = "보통 {x}\\";
    runs[0].Size = 12;
    runs[1].Text = "굵게";
    runs[1].FontName = "Arial";
    runs[1].Size = 14;
    runs[1].Color = clRed;
    runs[1].Style = fsBold | fsUnderline;
    // The line break opens this run instead of ending the one before, so the test also shows that
    // a break stays with the run it was written in.
    runs[2].Text = "\r\n끝\t";
    runs[2].Size = 12;
    runs[2].Color = clBlue;
    runs[2].Style = fsItalic | fsStrikeOut;
    std::vector<rtf::TTextRun> back;
    const AnsiString doc = rtf::WriteRuns(runs);
    ASSERT_TRUE(rtf::ReadRuns(doc, back)) << doc;
    ASSERT_EQ(back.size(), runs.size()) << doc;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(back[i].Text, runs[i].Text) << i;
        EXPECT_EQ(back[i].FontName, runs[i].FontName) << i;
        EXPECT_EQ(back[i].Size, runs[i].Size) << i;
        EXPECT_EQ(back[i].Color, runs[i].Color) << i;
        EXPECT_EQ(back[i].Style, runs[i].Style) << i;
    }
}

TEST(RichEdit, EditedTextKeepsTheLooksAroundIt) {
    TRichEdit edit(nullptr);
    // The space right after \b0 only ends the control word. The second one is text, and it belongs
    // to the plain run, which is why the last run is expected to start with a space.
    TStringStream in("{\\rtf1\\ansi 보통 \\b 굵게\\b0  끝}");
    edit.LoadFromStream(&in);
    ASSERT_EQ(edit.Text(), "보통 굵게 끝");
    // Typed inside the bold word: bold; at the end: the look before it.
    edit.SetText("보통 굵가게 끝");
    // The edits are made in two calls, so each new text differs from the one before in a single
    // place: first one character inside the bold word, then one at the end.
    edit.SetText("보통 굵가게 끝!");
    TStringStream out;
    edit.SaveToStream(&out);
    std::vector<rtf::TTextRun> runs;
    ASSERT_TRUE(rtf::ReadRuns(out.DataString(), runs)) << out.DataString();
    // Still three runs: the inserted characters have joined the runs around them and have not
    // become runs of their own.
    ASSERT_EQ(runs.size(), 3u) << out.DataString();
    EXPECT_EQ(runs[0].Text, "보통 ");
    EXPECT_EQ(runs[1].Text, "굵가게");
    EXPECT_EQ(runs[1].Style, TFontStyles(fsBold));
    EXPECT_EQ(runs[2].Text, " 끝!");
    EXPECT_EQ(runs[2].Style, TFontStyles(0));
}

TEST(RichEdit, KeepsTheDocumentItReadUntilTheTextChanges) {
    TRichEdit edit(nullptr);
    const AnsiString doc = "{\\rtf1\\ansi{\\b 굵은} 글자\\par 둘째}";
    TStringStream in(doc);
    edit.LoadFromStream(&in);
    EXPECT_EQ(edit.Lines()->Count(), 2);
    EXPECT_EQ(edit.Lines()->Get(0), "굵은 글자");
    // Saving without an edit must give back the very bytes that were loaded, not a newly written
    // document with the same text.
    TStringStream same;
    edit.SaveToStream(&same);
    EXPECT_EQ(same.DataString(), doc);

    // Changing one line ends that: the document is now written anew, so only its plain text is
    // compared.
    edit.Lines()->Put(1, "바뀐 줄");
    TStringStream changed;
    edit.SaveToStream(&changed);
    EXPECT_EQ(Plain(changed.DataString()), "굵은 글자\r\n바뀐 줄");

    // Input that is not RTF is not an error for the control; it is taken as plain text.
    TStringStream plain("not a document");
    edit.LoadFromStream(&plain);
    EXPECT_EQ(edit.Lines()->Get(0), "not a document");
    edit.Clear();
    // A cleared control saves zero bytes, not an RTF document with an empty body.
    TStringStream empty;
    edit.SaveToStream(&empty);
    EXPECT_EQ(empty.DataString(), "");
}

// Reads in binary mode, so line ends arrive unchanged. A file that cannot be opened gives an empty
// string, which the callers check for before they compare.
std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

const char* const Soffice = "/usr/bin/soffice";

// Runs the converter with a profile made for the test's own directory and puts the result in "out"
// below it. The arguments go to the shell as they are, so callers quote their paths. Error output
// is merged into the returned text, which lets a caller show it when the expected file is missing.
std::string Convert(const zvtest::TTempDir& dir, const std::string& args) {
    const zvtest::TRun r = zvtest::RunCommand(std::string(Soffice) + " " + zvtest::LibreOfficeProfile(dir.Path()) +
                                              " --headless " + args + " --outdir " +
                                              zvtest::ShellQuote(dir.File("out")) + " 2>&1");
    EXPECT_EQ(r.Status, 0) << r.Output;
    return r.Output;
}

// Calc's RTF import reads the Korean lines we write as the same lines.
struct RunCase {
    const char* rtf;
    // The initialisers run text, font name, size, colour, style. An empty name, 12 and clNone are
    // what the reader reports where the document sets nothing.
    std::vector<rtf::TTextRun> runs;
};

TEST(RichEdit, ReadsRunsOfOneLook) {
    // Sizes are halved and rounded down: \fs40 gives 20 and \fs17 gives 8. A TColor holds red in
    // its low byte, so \red255 is 0x0000FF and \blue128 is 0x800000. Both \cf0 and the missing
    // entry 9 give clNone, so "a" and "n" have one look and come back as the single run "an".
    const RunCase cases[] = {
        {"{\\rtf1 abc}", {{"abc", "", 12, clNone, 0}}},
        {"{\\rtf1 a{\\b b}c}", {{"a", "", 12, clNone, 0}, {"b", "", 12, clNone, fsBold}, {"c", "", 12, clNone, 0}}},
        {"{\\rtf1\\i\\ul x\\ulnone\\i0 y\\b\\strike z\\plain w}",
         {{"x", "", 12, clNone, fsItalic | fsUnderline},
          {"y", "", 12, clNone, 0},
          {"z", "", 12, clNone, fsBold | fsStrikeOut},
          {"w", "", 12, clNone, 0}}},
        // Colour table: the first, empty entry is the automatic colour; \cf past the table too.
        {"{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue128;}\\cf1 r\\cf2 b\\cf0 a\\cf9 n}",
         {{"r", "", 12, TColor(0x0000FF), 0}, {"b", "", 12, TColor(0x800000), 0}, {"an", "", 12, clNone, 0}}},
        // Font names from the table, sizes in half points; text across \par stays one run.
        {"{\\rtf1{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fcharset129 Gulim;}}\\f1\\fs40 가\\par\\f0\\fs17 b}",
         {{"가\r\n", "Gulim", 20, clNone, 0}, {"b", "Arial", 8, clNone, 0}}},
        // A colour table or font table hidden in a \* group gives nothing.
        {"{\\rtf1{\\*\\colortbl ;\\red1\\green2\\blue3;}\\cf1 x}", {{"x", "", 12, clNone, 0}}},
    };
    for (const RunCase& k : cases) {
        SCOPED_TRACE(k.rtf);
        std::vector<rtf::TTextRun> runs;
        ASSERT_TRUE(rtf::ReadRuns(k.rtf, runs));
        ASSERT_EQ(runs.size(), k.runs.size());
        AnsiString joined;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(runs[i].Text, k.runs[i].Text);
            EXPECT_EQ(runs[i].FontName, k.runs[i].FontName);
            EXPECT_EQ(runs[i].Size, k.runs[i].Size);
            EXPECT_EQ(runs[i].Color, k.runs[i].Color);
            EXPECT_EQ(runs[i].Style, k.runs[i].Style);
            joined += runs[i].Text;
        }
        // The two readers have to agree: the run texts put together are the document's plain text.
        EXPECT_EQ(joined, Plain(k.rtf));
    }
    std::vector<rtf::TTextRun> runs;
    EXPECT_FALSE(rtf::ReadRuns("plain", runs));
}

// Pixels of one colour inside R.
int CountColour(TCanvas* C, const TRect& R, TColor Colour) {
    const COLORREF want = ColorToRGB(Colour);
    int n = 0;
    for (int y = R.Top; y < R.Bottom; ++y)
        for (int x = R.Left; x < R.Right; ++x) n += GetPixel(C, x, y) == want;
    return n;
}

// Pixels that are not the white background inside R.
int CountInk(TCanvas* C, const TRect& R) {
    return R.Width() * R.Height() - CountColour(C, R, clWhite);
}

// A loaded control together with a white bitmap to draw it on. The canvas brush stays white after
// construction, so a test can wipe the bitmap with another FillRect.
struct DrawnEdit {
    TRichEdit edit{nullptr};
    TBitmap bmp{200, 60, pf24bit};
    explicit DrawnEdit(const AnsiString& doc) {
        InitForms();
        TStringStream in(doc);
        edit.LoadFromStream(&in);
        bmp.Canvas()->Brush()->SetColor(clWhite);
        bmp.Canvas()->FillRect(Rect(0, 0, 200, 60));
    }
    void Draw(const TRect& r) { edit.FormatRange(bmp.Canvas(), r); }
};

TEST(RichEdit, FormatRangeDrawsEachRunInItsColourInsideTheRectangle) {
    DrawnEdit d("{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\\fs36\\cf1 WWW\\cf2 WWW}");
    // Leaves a margin on all four sides of the 200 x 60 bitmap: 20 pixels left and right, 10 above
    // and below. The ink checks further down cover each of these strips.
    const TRect r = Rect(20, 10, 180, 50);
    d.Draw(r);
    TCanvas* c = d.bmp.Canvas();
    // Red first, blue after it, nothing outside the rectangle.
    const int redLeft = CountColour(c, Rect(20, 10, 100, 50), clRed);
    const int blueLeft = CountColour(c, Rect(20, 10, 60, 50), clBlue);
    const int blueRight = CountColour(c, Rect(60, 10, 180, 50), clBlue);
    EXPECT_GT(redLeft, 20);
    EXPECT_EQ(blueLeft, 0);
    EXPECT_GT(blueRight, 20);
    EXPECT_EQ(CountInk(c, Rect(0, 0, 200, 10)), 0);
    EXPECT_EQ(CountInk(c, Rect(0, 0, 20, 60)), 0);
    EXPECT_EQ(CountInk(c, Rect(180, 0, 200, 60)), 0);
    EXPECT_EQ(CountInk(c, Rect(0, 50, 200, 60)), 0);

    // One colour for all text, until it is taken back.
    d.bmp.Canvas()->FillRect(Rect(0, 0, 200, 60));
    d.edit.SetAllTextColor(clLime);
    d.Draw(r);
    // Counts cannot be negative, so a sum of 0 means that neither of the document's own colours
    // was used.
    EXPECT_EQ(CountColour(c, r, clRed) + CountColour(c, r, clBlue), 0);
    EXPECT_GT(CountColour(c, r, clLime), 40);
}

TEST(RichEdit, FormatRangeShowsBoldAndSizeAndWrapsAtTheRectangle) {
    const TRect r = Rect(0, 0, 200, 60);
    const auto ink = [&](const char* doc) {
        DrawnEdit d(doc);
        d.Draw(r);
        return CountInk(d.bmp.Canvas(), r);
    };
    const int plain = ink("{\\rtf1\\fs24 HHHH}");
    EXPECT_GT(ink("{\\rtf1\\fs24\\b HHHH}"), plain);
    // Twice the size covers about four times the area, so asking for more than twice the ink
    // leaves room for differences between fonts.
    EXPECT_GT(ink("{\\rtf1\\fs48 HHHH}"), plain * 2);

    // A narrow rectangle breaks the words onto lines below each other.
    DrawnEdit d("{\\rtf1\\fs20 aaa bbb ccc}");
    // The three words do not fit in 40 pixels at this size. Text that failed to wrap would either
    // leave ink right of x = 40 or be cut off, with nothing in the lower half.
    d.Draw(Rect(0, 0, 40, 60));
    EXPECT_EQ(CountInk(d.bmp.Canvas(), Rect(40, 0, 200, 60)), 0);
    EXPECT_GT(CountInk(d.bmp.Canvas(), Rect(0, 30, 40, 60)), 0);

    // Text that is not the loaded document's: the control's font and colour.
    DrawnEdit t("{\\rtf1\\fs24\\cf1 x}");
    // Replacing the lines drops the looks read from the document, so the font settings that follow
    // decide how the text is drawn.
    t.edit.Lines()->SetText("WWW");
    t.edit.Font()->SetColor(clRed);
    t.edit.Font()->SetSize(24);
    t.Draw(r);
    EXPECT_GT(CountColour(t.bmp.Canvas(), r, clRed), 10);
}

TEST(RichEdit, LibreOfficeCalcReadsWrittenKoreanLines) {
    if (::access(Soffice, X_OK) != 0) GTEST_SKIP() << Soffice << " is not installed";
    zvtest::TTempDir dir;
    const AnsiString lines = "국어 성적표\r\n김철수\r\n영희 {중간} 90";
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the converter opens it.
    std::ofstream(dir.File("grades.rtf"), std::ios::binary) << rtf::WritePlainText(lines);
    const std::string out = Convert(dir, "--infilter=\"Rich Text Format (StarCalc)\" --convert-to "
                                         "\"csv:Text - txt - csv (StarCalc):44,34,76\" " +
                                         zvtest::ShellQuote(dir.File("grades.rtf")));
    std::string csv = ReadFile(dir.File("out/grades.csv"));
    ASSERT_FALSE(csv.empty()) << out;
    // One cell a line; Calc quotes none of them, and ends each with LF.
    std::string expected = cp949::ToUtf8("국어 성적표\n김철수\n영희 {중간} 90\n");
    // The comparison is made in UTF-8, which is why the expected text is converted from code page
    // 949 first.
    EXPECT_EQ(csv, expected);
}

// What Writer saves as RTF reads back as the text it was given.
TEST(RichEdit, ReadsWhatLibreOfficeWriterWrites) {
    if (::access(Soffice, X_OK) != 0) GTEST_SKIP() << Soffice << " is not installed";
    // Writer's library is checked separately, since the program can be present without it and the
    // Calc test does not need it.
    if (::access("/usr/lib/libreoffice/program/libswlo.so", R_OK) != 0)
        GTEST_SKIP() << "LibreOffice Writer is not installed";
    zvtest::TTempDir dir;
    const AnsiString lines = "학년 반 번호\r\n1학년 3반 가나다\r\nplain ASCII {x} \\ y";
    // Written as UTF-8 to match the input filter named below, and with a final line break that is
    // not part of the text compared later.
    std::ofstream(dir.File("note.txt"), std::ios::binary) << cp949::ToUtf8(lines) << "\n";
    const std::string out =
        Convert(dir, "--infilter=\"Text (encoded):UTF8\" --convert-to rtf " + zvtest::ShellQuote(dir.File("note.txt")));
    const std::string doc = ReadFile(dir.File("out/note.rtf"));
    ASSERT_FALSE(doc.empty()) << out;
    // Line breaks at the end are removed before comparing. The original text ends in a letter, so
    // this cannot hide a lost character.
    AnsiString text;
    ASSERT_TRUE(rtf::ReadPlainText(doc, text));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    EXPECT_EQ(text, lines);
}

// Feeds the stored inputs to the fuzzing entry point as an ordinary test. The result has to reach
// 3, so a replay that returns 0 fails.
TEST(RichEdit, FuzzCorpusReplays) {
    EXPECT_GE(zvtest::ReplayCorpus(ZV_SOURCE_DIR "/fuzz/corpus-rtf", ZvFuzzRtfInput), 3);
}

}  // namespace
