// The mini-HTML renderer through the grid's HTMLDrawEx: measuring, hit tests and drawing
// into a bitmap, and the dialect's preparation of the text.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "controls/PictureContainer.h"
#include "grid/MiniHtml.h"
#include "platform/graphics/GuiInit.h"

namespace {

// One call of HTMLDrawEx on a white bitmap, its outputs kept.
struct Html {
    Html() {
        EnsureGuiApplication();
        bmp.SetPixelFormat(pf24bit);
        bmp.SetSize(400, 200);
        c = bmp.Canvas();
        c->Brush()->SetColor(clWhite);
        c->FillRect(Rect(0, 0, 400, 200));
        c->Font()->SetColor(clBlack);
    }
    bool Run(const AnsiString& text, TRect r = Rect(0, 0, 400, 200)) {
        return HTMLDrawEx(c, text, r, images, px, py, focus, hover, 1, hitTest, measure, printing,
                          selected, blink, false, wrap, pressed, scale, clBlue, clNone, clNone,
                          clGray, anchor, plain, focused, title, width, height, anchors,
                          anchorIndex, anchorRect, controlRect, controlID, controlValue,
                          controlType, cache, container, nullptr);
    }
    int W(const AnsiString& s) { return c->TextWidth(s); }
    int Gh() { return c->TextHeight("gh"); }
    TColor At(int x, int y) { return c->Pixels(x, y); }
    // Pixels of colour col inside r; text edges are smoothed, so near colours count.
    int Count(const TRect& r, TColor col) {
        const COLORREF want = ColorToRGB(col);
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) {
                const COLORREF got = ColorToRGB(At(x, y));
                if (std::abs(GetRValue(got) - GetRValue(want)) < 48 &&
                    std::abs(GetGValue(got) - GetGValue(want)) < 48 &&
                    std::abs(GetBValue(got) - GetBValue(want)) < 48)
                    ++n;
            }
        return n;
    }
    int Ink(const TRect& r) {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) n += ColorToRGB(At(x, y)) != 0xFFFFFF;
        return n;
    }

    TBitmap bmp;
    TCanvas* c = nullptr;
    TCustomImageList* images = nullptr;
    THTMLPictureCache* cache = nullptr;
    TPictureContainer* container = nullptr;
    int px = -1, py = -1, focus = -1, hover = 0;
    bool hitTest = false, measure = false, selected = false, blink = true, wrap = false,
         pressed = false, printing = false;
    double scale = 1.0;
    AnsiString anchor, plain, focused, title, controlID, controlValue, controlType;
    int width = 0, height = 0, anchors = 0, anchorIndex = 0;
    TRect anchorRect, controlRect;
};

}  // namespace

TEST(MiniHtmlPrepare, EntitiesEscapesAndLineEnds) {
    const struct { const char* in; const char* out; } cases[] = {
        {"a&amp;b", "a&b"},
        {"&amp;quot;", "\""},              // a later sweep finds what the first formed
        {"&AMP;&Amp;", "&&"},              // any case, every occurrence
        {"&sect;&reg;&copy;", "\xA1\xD7\xA2\xE7\xA8\xCF"},  // CP949 forms, never lead bytes
        {"&permil;&para;&trade;&euro;", "\xA2\xB6\xA2\xD2\xA2\xE2\xA2\xE6"},
        {"&nbsp;&lt;&hellip;", "&nbsp;&lt;&hellip;"},  // the second stage comes later
        {"<#1>x", "#1x"},
        {"<#a<#b>>", "#a#b"},
        {"a\r\nb", "a<BR>b"},
        {"a\nb", "ab"},
        {"<#", "#"},
    };
    for (const auto& k : cases) EXPECT_EQ(PrepareMiniHtml(k.in), k.out) << k.in;
    EXPECT_EQ(PrepareMiniHtml("a&amp;b", true), "a&&b");  // the panel draws "&&" as one '&'
}

TEST(MiniHtmlPrepare, ColoursAndNumbers) {
    const struct { const char* value; TColor want; } colours[] = {
        {"clRed", clRed}, {"CLRED", clRed}, {"#FF0000", clRed}, {"#0000FF", clBlue},
        {"#00FF", clLime}, {"#", clBlack}, {"red", clBlack}, {"clNone", clBlack},
        {"clInfoBk", clInfoBk}, {"", clFuchsia},
    };
    for (const auto& k : colours) EXPECT_EQ(HTMLColorValue(k.value, clFuchsia), k.want) << k.value;
    const struct { const char* s; int def; int want; } ints[] = {
        {"12", 0, 12}, {" -3px", 0, -3}, {"+7", 0, 7}, {"x1", 5, 5}, {"", 5, 5},
        {"99999999999999999999", 0, 2147483647}, {"-99999999999", 0, -2147483647 - 1},
    };
    for (const auto& k : ints) EXPECT_EQ(LeadingIntOr(k.s, k.def), k.want) << k.s;
    int v = 0;
    EXPECT_TRUE(WholeNumber("40", v));
    EXPECT_EQ(v, 40);
    for (const char* bad : {"", "4x", "x", "-", "1.5"}) EXPECT_FALSE(WholeNumber(bad, v)) << bad;
}

TEST(MiniHtmlMeasure, WidthsAndHeights) {
    Html h;
    const int gh = h.Gh();
    struct Case { const char* text; int width; int height; const char* plain; };
    const Case cases[] = {
        {"", 0, gh, ""},
        {"abc", h.W("abc"), gh, "abc"},
        {"abc ", h.W("abc"), gh, "abc "},          // a trailing space takes no width
        {"ab<BR>abcd", h.W("abcd"), 2 * gh, "ab\rabcd"},
        {"a\r\nb", h.W("a"), 2 * gh, "a\rb"},
        {"a<Z>hidden</Z>b", h.W("ab"), gh, "ahiddenb"},  // hidden: no room, kept in plain text
        {"a<X>b<BIG>c", h.W("abc"), gh, "abc"},        // unknown tags read and ignored
        {"&lt;b&gt;", h.W("<b>"), gh, "<b>"},           // second-stage entities open no tag
        {"a<b", h.W("a"), gh, "a"},                     // an unfinished tag at the end dropped
        {"<IND x=\"50\">a", 50 + h.W("a"), gh, "a"},
        {"<IND x=\"5x\">a", h.W("a"), gh, "a"},         // not a whole number: no move
        {"<UL><LI>a</UL>", 12 + h.W("a"), 2 * gh, "a"},
        {"<LI>a", h.W("a"), gh, "a"},                   // outside a list: no room taken
        {"<UL><LI>a<LI>b", 12 + h.W("a"), 3 * gh, "ab"},  // a second LI starts a line
        {"<HR>a", h.W("a"), 2 * gh, "a"},
        {"a<CONTROL TYPE=\"EDIT\" ID=\"e\">b", h.W("ab"), gh, "ab"},  // no WIDTH: ignored
        {"a<CONTROL TYPE=\"EDIT\" WIDTH=\"4.5\">b", h.W("ab"), gh, "ab"},
        {"<CONTROL TYPE=\"EDIT\" WIDTH=\"60\">", 60, gh + 6, ""},
        {"<CONTROL TYPE=\"CHECK\" WIDTH=\"60\">", 16, std::max(gh, 16), ""},
        {"<CONTROL TYPE=\"BUTTON\" WIDTH=\"60\">", 60, std::max(gh, 18), ""},
        {"<CONTROL TYPE=\"COMBO\" WIDTH=\"60\">", 60, 25, ""},
    };
    for (const Case& k : cases) {
        h.measure = true;
        EXPECT_FALSE(h.Run(k.text)) << k.text;
        EXPECT_EQ(h.width, k.width) << k.text;
        EXPECT_EQ(h.height, k.height) << k.text;
        EXPECT_EQ(h.plain, k.plain) << k.text;
    }
}

TEST(MiniHtmlMeasure, StylesTakeTheirOwnWidths) {
    Html h;
    h.measure = true;
    h.Run("a<B>bold</B>c");
    const int mixed = h.width;
    h.c->Font()->SetStyle(fsBold);
    const int bold = h.W("bold");
    h.c->Font()->SetStyle(0);
    EXPECT_EQ(mixed, h.W("a") + bold + h.W("c"));
    EXPECT_EQ(h.c->Font()->Style(), 0u);  // the canvas font comes back

    h.Run("<FONT size=\"5\">A</FONT>");
    const int big = h.height;
    h.Run("<FONT size=\"0\">A</FONT>");  // 0 and below keep the size
    EXPECT_EQ(h.height, h.Gh());
    h.Run("<FONT size=16>A</FONT>");  // unquoted reads too; 5 is 16 points
    EXPECT_EQ(h.height, big);
    EXPECT_GT(big, h.Gh());
    h.Run("<FONT size=\"99999999999999\">A</FONT>x");  // held at a bound, no wrap to negative
    EXPECT_GT(h.height, 0);

    h.Run("a<SUB>b</SUB>");
    EXPECT_EQ(h.height, h.Gh() + h.Gh() / 4);
    h.Run("a<SUP>b</SUP><SUB>c</SUB>");
    EXPECT_EQ(h.height, h.Gh() + 2 * (h.Gh() / 4));
}

TEST(MiniHtmlMeasure, WrappingAndCutOff) {
    Html h;
    const int gh = h.Gh();
    const int narrow = h.W("word word") - 2;
    h.measure = true;
    h.wrap = true;
    h.Run("word word", Rect(0, 0, narrow, 100));
    EXPECT_EQ(h.height, 2 * gh);
    EXPECT_EQ(h.width, h.W("word"));
    h.Run("wo<B>r</B>d word", Rect(0, 0, h.W("w"), 100));  // never broken at the tags
    EXPECT_EQ(h.height, 2 * gh);
    h.Run("a verylongword b", Rect(0, 0, h.W("very"), 100));  // a long word keeps its own line
    EXPECT_EQ(h.height, 3 * gh);
    EXPECT_EQ(h.plain, "a verylongword b");

    // Measuring gives the whole height, drawing stops at the last line that fits.
    const AnsiString five = "1<BR>2<BR>3<BR>4<BR>5";
    h.wrap = false;
    h.Run(five, Rect(0, 0, 100, 2 * gh + 2));
    EXPECT_EQ(h.height, 5 * gh);
    h.measure = false;
    h.Run(five, Rect(0, 0, 100, 2 * gh + 2));
    EXPECT_EQ(h.height, 2 * gh);
    EXPECT_EQ(h.plain, "1\r2\r");

    // Without wrapping a line too long for the rectangle ends the text with an ellipsis.
    h.measure = true;
    h.Run("a long first line<BR>second", Rect(0, 0, h.W("a long"), 100));
    EXPECT_EQ(h.height, gh);
    h.Run("short<BR>second", Rect(0, 0, 100, 100));
    EXPECT_EQ(h.height, 2 * gh);
}

TEST(MiniHtmlMeasure, PicturesFromTheImageList) {
    Html h;
    TImageList list(20, 30);
    TBitmap strip(40, 30, pf24bit);
    list.Add(&strip, nullptr);
    h.images = &list;
    h.measure = true;
    const struct { const char* text; int width; int height; } cases[] = {
        {"<IMG src=\"IDX:0\">", 20, 30},
        {"<IMG src=\"idx:1\">a", 20 + h.W("a"), 30},
        {"<IMG src=\"IDX:2\">a", h.W("a"), h.Gh()},  // beyond the count: nothing
        {"<IMG src=\"IDX:x\">", 0, h.Gh()},
        {"<IMG src=\"name\">", 0, h.Gh()},  // no container
    };
    for (const auto& k : cases) {
        h.Run(k.text);
        EXPECT_EQ(h.width, k.width) << k.text;
        EXPECT_EQ(h.height, k.height) << k.text;
    }
    h.images = nullptr;
    h.Run("<IMG src=\"IDX:0\">");
    EXPECT_EQ(h.width, 0);
    // The desktop's icons of files and folders; a system image list number shows nothing.
    const AnsiString here = ZV_SOURCE_DIR;
    const struct { AnsiString src; int size; } icons[] = {
        {"SSYS:" + here, 16}, {"LSYS:" + here, 32}, {"ssys:" + here + "/README.md", 16},
        {"SSYS:nothing-here.txt", 16}, {"SSYS:3", 0}, {"SSYS:", 0},
    };
    for (const auto& k : icons) {
        h.Run("<IMG src=\"" + k.src + "\">");
        EXPECT_EQ(h.width, k.size) << k.src;
    }
    // An item that does not fit waits for the next line.
    h.images = &list;
    h.Run("abc<IMG src=\"IDX:0\">", Rect(0, 0, h.W("abc") + 10, 200));
    EXPECT_EQ(h.height, h.Gh() + 30);
}

TEST(MiniHtmlHit, AnchorsByPoint) {
    Html h;
    const int gh = h.Gh();
    const AnsiString text = "ab <A href=\"Page.htm\" title=\"Go There\">link</A> c<A href=\"two\">x</A>";
    h.hitTest = true;
    h.anchor = "kept";
    h.px = 1 + h.W("ab ") + 3;
    h.py = gh / 2;
    EXPECT_TRUE(h.Run(text));
    EXPECT_EQ(h.anchor, "PAGE.HTM");  // the reference comes out upper-cased
    EXPECT_EQ(h.anchorIndex, 1);
    EXPECT_EQ(h.anchors, 2);
    EXPECT_EQ(h.title, "Go There");  // the title keeps its case
    EXPECT_EQ(h.anchorRect.Left, 1 + h.W("ab "));  // from the anchor's own left edge
    EXPECT_EQ(h.anchorRect.Right, 1 + h.W("ab link"));

    h.anchor = "kept";
    h.px = 2;  // on "ab"
    EXPECT_FALSE(h.Run(text));
    EXPECT_EQ(h.anchor, "kept");  // not cleared
    EXPECT_EQ(h.anchorIndex, -1);

    h.px = 1 + h.W("ab link c") + 1;
    EXPECT_TRUE(h.Run(text));
    EXPECT_EQ(h.anchor, "TWO");
    EXPECT_EQ(h.anchorIndex, 2);

    h.px = 1 + h.W("ab ") + 3;
    h.py = gh + 3;  // below the line
    h.anchor.clear();
    EXPECT_FALSE(h.Run(text));

    // A tag ADDRESS is an anchor too.
    h.py = gh / 2;
    h.px = 3;
    EXPECT_TRUE(h.Run("<ADDRESS href=\"m\">mail</ADDRESS>"));
    EXPECT_EQ(h.anchor, "M");
}

// Tags are upper-cased by whole CP949 characters: a Korean reference whose trail bytes are
// ASCII letters comes out whole, only its Latin letters upper-cased.
TEST(MiniHtmlHit, KoreanReferencesAreUpperCasedWhole) {
    Html h;
    h.hitTest = true;
    h.px = 3;
    h.py = h.Gh() / 2;
    const struct { const char* ref; const char* want; } cases[] = {
        {"똠갵x", "똠갵X"}, {"a걕b", "A걕B"}, {"한글", "한글"},
    };
    for (const auto& k : cases) {
        EXPECT_TRUE(h.Run(AnsiString("<A href=\"") + k.ref + "\">go</A>")) << k.want;
        EXPECT_EQ(h.anchor, k.want);
    }
}

TEST(MiniHtmlHit, AlignedLinesAreTestedWhereTheyAreDrawn) {
    Html h;
    const int gh = h.Gh();
    h.hitTest = true;
    h.py = gh / 2;
    const AnsiString text = "<A href=\"r\">go</A><P align=\"right\">";  // ALIGN mid-line aligns it
    h.px = 400 - 2;
    EXPECT_TRUE(h.Run(text));
    EXPECT_EQ(h.anchorRect.Right, 400);
    h.px = 3;
    EXPECT_FALSE(h.Run(text));
    h.px = 1 + 20 + 2;
    EXPECT_TRUE(h.Run("<P indent=\"20\"><A href=\"r\">go</A>"));
}

TEST(MiniHtmlHit, ControlsByPointAndByID) {
    Html h;
    const int gh = h.Gh();
    const AnsiString text = "ab<CONTROL TYPE=\"edit\" ID=\"e1\" VALUE=\"a&amp;lt;b\" WIDTH=\"50\">"
                            "<CONTROL TYPE=\"CHECK\" ID=\"c1\" VALUE=\"true\" WIDTH=\"9\">";
    h.hitTest = true;
    h.px = 1 + h.W("ab") + 10;
    h.py = 3;
    EXPECT_TRUE(h.Run(text));
    EXPECT_EQ(h.anchor, "ctrl");
    EXPECT_EQ(h.controlID, "e1");
    EXPECT_EQ(h.controlType, "EDIT");
    EXPECT_EQ(h.controlValue, "a<b");
    EXPECT_EQ(h.controlRect, Rect(1 + h.W("ab"), 0, 1 + h.W("ab") + 50, gh + 6));

    h.px = h.py = 300;  // elsewhere, but asked for by its ID
    h.controlID = "c1";
    EXPECT_TRUE(h.Run(text));
    EXPECT_EQ(h.controlType, "CHECK");
    EXPECT_EQ(h.controlRect, Rect(1 + h.W("ab") + 50, 0, 1 + h.W("ab") + 66, 16));

    h.controlID = "none";
    EXPECT_FALSE(h.Run(text));
    EXPECT_EQ(h.controlRect, TRect());
    h.hitTest = false;  // painting clears the ID it was given
    h.controlID = "c1";
    h.Run(text);
    EXPECT_EQ(h.controlID, "");
}

TEST(MiniHtmlDraw, ColoursBandsAndMarks) {
    const int gh = Html().Gh();
    struct Case {
        const char* text;
        TRect probe;  // where to look
        TColor colour;
        bool present;
    };
    const Case cases[] = {
        {"<FONT color=\"clRed\">MMMM</FONT>", Rect(1, 0, 40, gh), clRed, true},
        {"<FONT color=\"#00FF00\">MMMM</FONT>", Rect(1, 0, 40, gh), clLime, true},
        {"<FONT bgcolor=\"clYellow\">MMMM</FONT>", Rect(1, 0, 10, gh), clYellow, true},
        {"<P bgcolor=\"clFuchsia\">a</P>", Rect(300, 0, 400, gh), clFuchsia, true},
        {"<BODY bgcolor=\"clSilver\">a", Rect(300, 150, 400, 200), clSilver, true},
        {"<BODY bgcolor=\"#FF0000\">a", Rect(300, 150, 400, 200), clRed, true},
        {"<HI>MMMM</HI>", Rect(1, 0, 10, gh), clHighlight, true},
        {"<E>MMMM</E>", Rect(1, gh - 2, 40, gh + 2), clRed, true},
        {"MMMM", Rect(1, gh - 2, 40, gh + 2), clRed, false},
        {"<A href=\"x\">MMMM</A>", Rect(1, 0, 40, gh), clBlue, true},
        {"<SHAD>MMMM</SHAD>", Rect(1, 0, 40, gh + 2), clGray, true},
        {"<HR>", Rect(0, gh + 1, 400, gh + 2), clBlack, true},
    };
    for (const Case& k : cases) {
        Html h;
        h.Run(k.text);
        EXPECT_EQ(h.Count(k.probe, k.colour) > 0, k.present) << k.text;
    }
    // The brush and font come back as they were.
    Html h;
    h.c->Brush()->SetColor(clWhite);
    h.Run("<FONT color=\"clRed\" bgcolor=\"clRed\">x");
    EXPECT_EQ(h.c->Brush()->Color(), clWhite);
    EXPECT_EQ(h.c->Font()->Color(), clBlack);
}

// Sizes written in the markup far beyond any screen keep the edges' sums within int (the
// sanitizer build catches a wrapped sum): the text goes off the bitmap, nothing wraps back.
TEST(MiniHtmlDraw, NumbersBeyondTheScreenStayOffIt) {
    struct Case {
        const char* text;
        bool inkInside;  // some ink within the bitmap
    };
    const Case cases[] = {
        {"<P indent=\"100\">MMMM</P>", true},
        {"<P indent=\"99999999999\">MMMM</P>", false},
        {"<P indent=\"2147483647\">MMMM</P>", false},
        {"<P align=\"right\" indent=\"99999999999\">MMMM</P>", false},
        {"<P align=\"center\" indent=\"2147483647\">MMMM</P>", false},
        {"<P indent=\"-99999999999\">MMMM</P>", false},
        {"<IND x=\"99999999999\">MMMM", false},
        {"MM<IND x=\"2147483647\">MM", true},
        {"MM<IMG src=\"x\" width=\"99999999999\" height=\"99999999999\">MM", true},
        {"MM<CONTROL type=\"EDIT\" width=\"99999999999\" id=\"e\">MM", true},
    };
    for (const Case& k : cases) {
        Html h;
        h.Run(k.text, Rect(10, 0, 400, 200));
        EXPECT_EQ(h.Ink(Rect(0, 0, 400, 200)) > 0, k.inkInside) << k.text;
    }
    // The indent still moves the text by what it says.
    Html h;
    h.Run("<P indent=\"100\">MMMM</P>", Rect(10, 0, 400, 200));
    EXPECT_EQ(h.Ink(Rect(0, 0, 110, 200)), 0);
}

TEST(MiniHtmlDraw, InkFollowsTheStyle) {
    const int gh = Html().Gh();
    const TRect line = Rect(0, 0, 200, gh + 2);
    auto ink = [&](const char* text, bool blink = true, bool selected = false) {
        Html h;
        h.blink = blink;
        h.selected = selected;
        h.Run(text);
        return h.Ink(line);
    };
    EXPECT_GT(ink("<B>MMMM</B>"), ink("MMMM"));
    EXPECT_EQ(ink("<BLINK>MMMM</BLINK>", false), 0);  // off phase: background colour
    EXPECT_GT(ink("<BLINK>MMMM</BLINK>", true), 0);
    EXPECT_EQ(ink("<Z>MMMM</Z>"), 0);
    EXPECT_EQ(ink("<#>"), ink("#"));
    // Selected text keeps the canvas colour under FONT COLOR.
    Html h;
    h.selected = true;
    h.Run("<FONT color=\"clRed\">MMMM</FONT>");
    EXPECT_EQ(h.Count(line, clRed), 0);
}

TEST(MiniHtmlDraw, FocusRectangleAndFocusedReference) {
    Html h;
    h.focus = 0;
    h.Run("<A href=\"first\">one</A> <A href=\"second\">two</A>");
    EXPECT_EQ(h.focused, "FIRST");
    // The dotted frame: ink left of the anchor's text, none left of the second one's.
    const int gh = h.Gh();
    EXPECT_GT(h.Ink(Rect(0, 0, 1, gh)), 0);
    h.focus = -1;
    Html plain;
    plain.Run("<A href=\"first\">one</A> <A href=\"second\">two</A>");
    EXPECT_EQ(plain.focused, "");
    EXPECT_EQ(plain.Ink(Rect(0, 0, 1, gh)), 0);
}

TEST(MiniHtmlDraw, InlineControls) {
    const int gh = Html().Gh();
    // The classic frames, and a button pressed only with the point over it.
    Html check;
    check.Run("<CONTROL TYPE=\"CHECK\" VALUE=\"TRUE\" WIDTH=\"16\">");
    Html unchecked;
    unchecked.Run("<CONTROL TYPE=\"CHECK\" VALUE=\"false\" WIDTH=\"16\">");
    const TRect box = Rect(0, 0, 20, 20);
    EXPECT_GT(check.Ink(box), unchecked.Ink(box));
    EXPECT_GT(unchecked.Ink(box), 0);

    const AnsiString button = "<CONTROL TYPE=\"BUTTON\" VALUE=\"OK\" WIDTH=\"60\">";
    auto face = [&](bool pressedDown, int px) {
        Html h;
        h.pressed = pressedDown;
        h.px = px;
        h.py = 10;
        h.Run(button);
        std::vector<TColor> row;
        for (int x = 0; x < 64; ++x) row.push_back(h.At(x, 4));
        return row;
    };
    const auto up = face(false, 20);
    EXPECT_EQ(face(true, 200), up);  // pressed elsewhere: drawn up
    EXPECT_NE(face(true, 20), up);   // pressed over it
    Html edit;
    edit.Run("<CONTROL TYPE=\"PASSWORD\" VALUE=\"abc\" WIDTH=\"50\">");
    EXPECT_GT(edit.Count(Rect(0, 0, 60, gh + 8), clGray), 0);  // the grey frame
}

TEST(MiniHtmlDraw, PicturesAndAltPictures) {
    TImageList list(10, 10);
    TBitmap strip(20, 10, pf24bit);
    strip.Canvas()->Brush()->SetColor(clRed);
    strip.Canvas()->FillRect(Rect(0, 0, 10, 10));
    strip.Canvas()->Brush()->SetColor(clBlue);
    strip.Canvas()->FillRect(Rect(10, 0, 20, 10));
    list.Add(&strip, nullptr);
    const AnsiString text = "<A href=\"p\"><IMG src=\"IDX:0\" alt=\"IDX:1\"></A>x";
    Html h;
    h.images = &list;
    h.Run(text);
    EXPECT_EQ(ColorToRGB(h.At(5, 5)), ColorToRGB(clRed));
    // Text after the picture starts after it.
    EXPECT_EQ(h.Ink(Rect(0, 0, 1, 10)), 0);
    Html over;
    over.images = &list;
    over.px = over.py = 5;
    EXPECT_TRUE(over.Run(text));  // a picture inside an anchor is a hot spot
    EXPECT_EQ(over.anchor, "P");
    EXPECT_EQ(ColorToRGB(over.At(5, 5)), ColorToRGB(clBlue));  // ALT shown under the point
}

TEST(MiniHtmlDraw, RotatedTextTurnsUp) {
    const AnsiString word = "MMMMMMMM";
    Html level;
    const int gh = level.Gh();
    level.Run(word, Rect(0, 100, 400, 200));
    Html turned;
    turned.Run("<R a=\"90\">" + word + "</R>", Rect(0, 100, 400, 200));
    const TRect along = Rect(level.W("MM"), 100, 400, 100 + gh);
    const TRect above = Rect(0, 40, gh + 4, 100);
    EXPECT_GT(level.Ink(along), 0);
    EXPECT_EQ(level.Ink(above), 0);
    EXPECT_EQ(turned.Ink(along), 0);
    EXPECT_GT(turned.Ink(above), 0);
    EXPECT_EQ(turned.c->Font()->Orientation(), 0);  // the font comes back level
}

TEST(MiniHtmlPanel, TheDialectsDifferences) {
    Html h;
    const int gh = h.Gh();
    THtmlDrawParams p;
    p.Panel = true;
    p.MeasureOnly = true;
    THtmlDrawResult r;
    RenderMiniHtml(h.c, "a&amp;b", Rect(0, 0, 400, 200), p, r);
    EXPECT_EQ(r.PlainText, "a&&b");
    EXPECT_EQ(r.MeasuredWidth, h.W("a&b"));  // "&&" is drawn as one '&'
    RenderMiniHtml(h.c, "a<CONTROL TYPE=\"EDIT\" WIDTH=\"50\">b", Rect(0, 0, 400, 200), p, r);
    EXPECT_EQ(r.MeasuredWidth, h.W("ab"));  // no inline controls in panels
    p.LineSpacing = 4;
    RenderMiniHtml(h.c, "one<BR>two", Rect(0, 0, 400, 200), p, r);
    EXPECT_EQ(r.MeasuredHeight, 2 * gh + 8);

    // Any first quoted value is the reference, as written.
    p.MeasureOnly = false;
    p.HitTestOnly = true;
    p.PointX = 4;
    p.PointY = gh / 2;
    EXPECT_TRUE(RenderMiniHtml(h.c, "<A name=\"Mixed Case\">go</A>", Rect(0, 0, 400, 200), p, r));
    EXPECT_EQ(r.AnchorAtPoint, "Mixed Case");
}

TEST(MiniHtmlDraw, PicturesFromTheContainerAndFromFiles) {
    char folder[] = "/tmp/zv-minihtml-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const AnsiString file = AnsiString(folder) + "/red.bmp";
    {
        EnsureGuiApplication();
        TBitmap red(12, 8, pf24bit);
        red.Canvas()->Brush()->SetColor(clRed);
        red.Canvas()->FillRect(Rect(0, 0, 12, 8));
        red.SaveToFile(file);
    }
    TPictureContainer box(nullptr);
    TPictureItem* item = box.Items()->Add();
    item->SetName("Logo");
    item->Picture()->LoadFromFile(file);
    THTMLPictureCache cache;
    struct Case { AnsiString text; int width, height; TPoint red; };
    const Case cases[] = {
        {"<IMG src=\"logo\">", 12, 8, {6, 4}},  // the container, any case
        {"<IMG src=\"file://" + file + "\">", 12, 8, {6, 4}},
        {"<IMG src=\"logo\" width=\"24\" height=\"16\">", 24, 16, {20, 12}},
        {"<IMG src=\"logo\" width=\"24\">", 12, 8, {6, 4}},  // both or neither
        {"<IMG src=\"other\">", 0, -1, {-1, -1}},
        {"<IMG src=\"file:///no/such.bmp\">", 0, -1, {-1, -1}},
    };
    for (const Case& k : cases) {
        Html h;
        h.container = &box;
        h.cache = &cache;
        h.Run(k.text);
        EXPECT_EQ(h.width, k.width) << k.text;
        if (k.height > 0) {
            EXPECT_EQ(h.height, std::max(k.height, h.Gh())) << k.text;
            EXPECT_EQ(ColorToRGB(h.At(k.red.X, k.red.Y)), ColorToRGB(clRed)) << k.text;
        }
    }
    EXPECT_EQ(cache.Count(), 2);  // each address loaded once, found again after
    Html again;
    again.cache = &cache;
    again.Run("<IMG src=\"FILE://" + file + "\">");
    EXPECT_EQ(cache.Count(), 2);

    Html body;
    body.container = &box;
    body.Run("<BODY background=\"LOGO\">x", Rect(0, 0, 100, 50));
    EXPECT_EQ(ColorToRGB(body.At(97, 45)), ColorToRGB(clRed));   // tiled to the corner
    EXPECT_EQ(ColorToRGB(body.At(150, 45)), ColorToRGB(clWhite));  // and clipped there
    std::filesystem::remove_all(folder);
}

TEST(MiniHtmlDraw, PrintedPicturesAreScaledOpaqueBitmaps) {
    Html h;
    TImageList list(4, 4);
    TBitmap red(4, 4, pf24bit);
    red.Canvas()->Brush()->SetColor(clRed);
    red.Canvas()->FillRect(Rect(0, 0, 4, 4));
    list.Add(&red, nullptr);
    h.images = &list;
    h.printing = true;
    h.scale = 3;
    h.Run("<IMG src=\"IDX:0\">");
    // Scaled three times from the line's top-left (the line starts 1 pixel in).
    EXPECT_EQ(h.Count(Rect(1, 0, 13, 12), clRed), 144);
    EXPECT_EQ(h.Count(Rect(13, 0, 20, 14), clRed), 0);
    EXPECT_EQ(h.Count(Rect(0, 12, 20, 16), clRed), 0);
    // The place it takes in the line stays the list's size.
    h.measure = true;
    h.Run("<IMG src=\"IDX:0\">x");
    EXPECT_EQ(h.width, 4 + h.W("x"));

    // A desktop icon prints over white, scaled, nothing outside its square; on screen it
    // keeps its own size.
    const AnsiString icon = "<IMG src=\"SSYS:" + AnsiString(ZV_SOURCE_DIR) + "\">";
    h.measure = false;
    h.scale = 2;
    h.c->Brush()->SetColor(clFuchsia);
    h.c->FillRect(Rect(0, 0, 400, 200));
    h.Run(icon);
    const int printed = h.Count(Rect(0, 0, 400, 200), clFuchsia);
    EXPECT_EQ(printed, 400 * 200 - 32 * 32);
    h.printing = false;
    h.c->FillRect(Rect(0, 0, 400, 200));
    h.Run(icon);
    EXPECT_GE(h.Count(Rect(0, 0, 400, 200), clFuchsia), 400 * 200 - 16 * 16);
    EXPECT_EQ(h.Count(Rect(17, 0, 400, 200), clFuchsia), 383 * 200);

    // The helper itself: a bitmap stretched into any rectangle, nothing for an empty one.
    TBitmap two(2, 1, pf24bit);
    two.Canvas()->SetPixels(0, 0, clBlue);
    two.Canvas()->SetPixels(1, 0, clLime);
    h.c->FillRect(Rect(0, 0, 400, 200));
    PrintBitmap(h.c, Rect(10, 10, 30, 15), &two);
    EXPECT_EQ(h.Count(Rect(10, 10, 20, 15), clBlue), 50);
    EXPECT_EQ(h.Count(Rect(20, 10, 30, 15), clLime), 50);
    TBitmap empty;
    PrintBitmap(h.c, Rect(0, 0, 50, 50), &empty);
    PrintBitmap(h.c, Rect(0, 0, 50, 50), nullptr);
    EXPECT_EQ(h.Count(Rect(0, 0, 10, 10), clFuchsia), 100);
}
