// The text helpers over mini-HTML: plain text, highlights, escaping and inline control values.
#include <gtest/gtest.h>

#include "grid/MiniHtml.h"

namespace {
const AnsiString kHan = "\xC7\xD1";  // one Korean character; its trail byte is no tag letter
}  // namespace

TEST(MiniHtmlText, StripHighlightAndBack) {
    // BR and HR become a CR LF pair, while the other tags vanish and the text between them stays,
    // even inside Z. Entities are not decoded, and a '<' that is never closed is copied with what
    // follows it.
    const struct { AnsiString in, out; } strips[] = {
        {"a<br>b", "a\r\nb"}, {"plain", "plain"}, {"a<B>b</B>", "ab"}, {"a<b", "a<b"},
        {"x<Z>hid</Z>", "xhid"}, {"&amp;", "&amp;"}, {"a<HR>b<x", "a\r\nb<x"},
    };
    for (const auto& k : strips) EXPECT_EQ(HTMLStrip(k.in), k.out) << k.in;

    struct Hi { AnsiString text, hi; bool doCase; AnsiString out; };
    // With doCase the letters must match exactly, so "b" finds nothing in "aBc"; without it the
    // mark goes round the text's own 'B'. In the last row 'A' is the second byte of the character
    // begun by 0x81. The literal is split there because the hex escape would otherwise take in the
    // 'A' as a digit.
    const Hi his[] = {
        {"ab<B>c</B>", "b", true, "a<e>b</e><B>c</B>"},  // closes before the bold tag
        {"aBc", "b", false, "a<e>B</e>c"},
        {"aBc", "b", true, "aBc"},
        {"a<b", "b", true, "a<<e>b</e>"},  // an unclosed '<' is text, and the walk ends
        {"<", "<", true, "<e><</e>"},
        {kHan + kHan, kHan, true, "<e>" + kHan + "</e><e>" + kHan + "</e>"},
        {"x\x81" "Ay", "A", true, "x\x81" "Ay"},  // never from a trail byte
    };
    for (const Hi& k : his) {
        const AnsiString marked = HiLight(k.text, k.hi, "e", k.doCase);
        EXPECT_EQ(marked, k.out) << k.text;
        EXPECT_EQ(UnHiLight(marked, "E"), k.text) << k.text;  // and back, tag in any case
    }
    EXPECT_EQ(UnHiLight("<e x=1>a</e>", "e"), "<e x=1>a");  // forms with attributes stay
    // Taking out the inner tag joins the remaining pieces into a new one, which has to go as well.
    EXPECT_EQ(UnHiLight("<<e>e>", "e"), "");                 // one at a time until none is left
}

TEST(MiniHtmlText, Escaping) {
    // FixMarkup escapes quotes, ampersands and angle brackets and also rewrites *AMP;, while
    // FixNonBreaking touches spaces alone.
    const struct { AnsiString in, markup, nbsp; } cases[] = {
        {"a\"b&c", "a&quot;b&amp;c", "a\"b&c"},
        {"<x> y", "&lt;x&gt; y", "<x>&nbsp;y"},
        {"*AMP;", "&amp;", "*AMP;"},
        {kHan + " " + kHan, kHan + " " + kHan, kHan + "&nbsp;" + kHan},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(FixMarkup(k.in), k.markup) << k.in;
        EXPECT_EQ(FixNonBreaking(k.in), k.nbsp) << k.in;
    }
    EXPECT_TRUE(HasHTMLControl("a<control type"));
    EXPECT_FALSE(HasHTMLControl("a<contro"));
}

TEST(MiniHtmlText, ControlTagsAreParsed) {
    // The parser gets the inside of the tag, without its angle brackets. The type comes back in
    // upper case, the ID keeps its case, and entities in the value are decoded.
    const THtmlControlTag t = ParseControlTag(
        "CONTROL type=\"combo\" Width=\"80\" id=\"Kor\" value=\"&lt;a&gt;&amp;&quot;\" prop=\"p q\"");
    EXPECT_EQ(t.Type, "COMBO");
    EXPECT_EQ(t.Width, "80");
    EXPECT_EQ(t.ID, "Kor");
    EXPECT_EQ(t.Value, "<a>&\"");
    EXPECT_EQ(t.Prop, "p q");
    const THtmlControlTag none = ParseControlTag("CONTROL type=edit");
    EXPECT_EQ(none.Type, "");  // values must be quoted
    EXPECT_EQ(none.ID, "");
}

TEST(MiniHtmlText, ControlValues) {
    const AnsiString text = "x<CONTROL TYPE=\"BUTTON\" ID=\"b\" VALUE=\"Go\" WIDTH=\"40\">"
                            "<CONTROL TYPE=\"EDIT\" ID=\"e1\" VALUE=\"one\" WIDTH=\"40\" PROP=\"p1\">"
                            "<CONTROL TYPE=\"CHECK\" ID=\"c\" VALUE=\"TRUE\" WIDTH=\"16\">"
                            "<CONTROL TYPE=\"COMBO\" ID=\"e2\" VALUE=\"\" WIDTH=\"60\">y";
    // Only EDIT and COMBO controls are stops, so from "c" the search passes on to "e2". An empty
    // id asks for the first stop; the last one and an unknown id both give an empty string.
    const struct { const char* id; const char* next; } nexts[] = {
        {"", "e1"}, {"b", "e1"}, {"e1", "e2"}, {"c", "e2"}, {"e2", ""}, {"zz", ""},
    };
    for (const auto& k : nexts) EXPECT_EQ(GetNextControlID(text, k.id), k.next) << k.id;

    AnsiString v = "untouched";
    EXPECT_FALSE(GetControlValue(text, "zz", v));
    EXPECT_EQ(v, "untouched");
    EXPECT_TRUE(GetControlValue(text, "e1", v));
    EXPECT_EQ(v, "one");
    EXPECT_EQ(GetControlProp(text, "e1"), "p1");
    EXPECT_EQ(GetControlProp(text, "b"), "");

    AnsiString s = text;
    EXPECT_FALSE(SetControlValue(s, "zz", "v"));
    EXPECT_EQ(s, text);
    ASSERT_TRUE(SetControlValue(s, "e1", "a\"<" + kHan));
    // The tag is written anew with its attributes in a fixed order, whatever order they had, and
    // with the value escaped.
    const AnsiString rewritten = "<CONTROL ID=\"e1\" VALUE=\"a&quot;&lt;" + kHan +
                                 "\" WIDTH=\"40\" TYPE=\"EDIT\" PROP=\"p1\">";
    EXPECT_NE(s.find(rewritten), AnsiString::npos) << s;
    EXPECT_EQ(s.substr(0, 1), "x");
    EXPECT_EQ(s.substr(s.size() - 1), "y");
    EXPECT_TRUE(GetControlValue(s, "e1", v));
    EXPECT_EQ(v, "a\"<" + kHan);
    // The total length may differ only by new tag minus old tag, so nothing else in the text grew
    // or shrank.
    EXPECT_EQ(s.size(), text.size() + rewritten.size() -
                            AnsiString("<CONTROL TYPE=\"EDIT\" ID=\"e1\" VALUE=\"one\" WIDTH=\"40\" PROP=\"p1\">").size());

    // A tag without '>' runs to the end and gets one; the scanners end.
    AnsiString open = "a<control id=\"k\" type=\"edit\" width=\"9\"";
    EXPECT_EQ(GetNextControlID(open, ""), "k");
    EXPECT_TRUE(SetControlValue(open, "k", "1"));
    // The type is upper-cased, and no PROP is written because the tag had none.
    EXPECT_EQ(open, "a<CONTROL ID=\"k\" VALUE=\"1\" WIDTH=\"9\" TYPE=\"EDIT\">");
}
