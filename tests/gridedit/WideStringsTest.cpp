/*
 * Checks the wide string list without any form or window. Most tests fill a list through one of
 * its entrances, such as Add, comma text, line text, an 8-bit list or a stream, and compare what
 * Items reads back with a table of expected strings. Others follow the objects kept with the
 * strings, the errors for bad indexes and the change notifications. Many steps build on the list
 * left by the step before, so the numbers in a test depend on its order.
 */
#include <gtest/gtest.h>

#include "grid/ZegUni.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/SysUtils.h"

namespace {
// Copies the list through Count and Get into a vector, so one comparison covers number, order and
// content, and a failure prints both sides.
std::vector<WideString> Items(const TWideStrings& l) {
    std::vector<WideString> r;
    for (int i = 0; i < l.Count(); ++i) r.push_back(l.Get(i));
    return r;
}
}  // namespace

TEST(WideStringsTest, CommaTextQuotesWhatNeedsItAndReadsItBack) {
    struct Case {
        std::vector<WideString> items;
        WideString comma;
    };
    const Case cases[] = {
        {{u""}, u"\"\""},
        {{u"a b", u"c"}, u"\"a b\",c"},
        {{u"say \"hi\"", u"x,y"}, u"\"say \"\"hi\"\"\",\"x,y\""},
        {{u"\u0E01", u"\u0151", u"\u3131"}, u"\u0E01,\u0151,\u3131"},
        {{u"", u"z"}, u",z"},  // only a lone empty string is quoted
        {{u"tab\there"}, u"\"tab\there\""},
        {{}, u""},
    };
    for (const Case& c : cases) {
        TWideStringList l;
        for (const WideString& s : c.items) l.Add(s);
        EXPECT_EQ(l.CommaText(), c.comma);
        TWideStringList back;
        // Reads back the expected text rather than the produced one, so writing and reading are
        // checked separately. The lone empty string needs its quotes here, since an empty text
        // reads as no items.
        back.SetCommaText(c.comma);
        EXPECT_EQ(Items(back), c.items);
    }
}

TEST(WideStringsTest, SetCommaTextSplitsBareTokensAtBlanksAndSkipsThemAroundCommas) {
    // A blank ends a bare token, but blanks next to a comma add nothing: in the first case b,
    // blank, comma, c gives two items with no empty one between. Two commas in a row do give an
    // empty item.
    const std::pair<WideString, std::vector<WideString>> cases[] = {
        {u"  a b ,c", {u"a", u"b", u"c"}},
        {u"a,,b", {u"a", u"", u"b"}},
        {u"\"unterminated", {u"unterminated"}},
        {WideString(u"a\u0000b", 3), {WideString(u"a\u0000b", 3)}},  // a zero character never loops
    };
    for (const auto& [text, want] : cases) {
        TWideStringList l;
        // Must be gone afterwards, as setting comma text replaces the list.
        l.Add(u"old");
        l.SetCommaText(WideString(text));
        EXPECT_EQ(Items(l), want);
    }
}

TEST(WideStringsTest, TextBreaksAtEachOfTheSixLineBreaks) {
    // A break ends a line and does not start one, so the final CR LF after b adds no empty item,
    // while two breaks alone make two empty lines.
    const std::pair<WideString, std::vector<WideString>> cases[] = {
        {u"x\r\ny\rz", {u"x", u"y", u"z"}},  // CR LF is one break
        {u"a\nb", {u"a", u"b"}},
        {u"a\vb", {u"a", u"b"}},
        {u"a\fb", {u"a", u"b"}},
        {u"a\u2028b\u2029c", {u"a", u"b", u"c"}},
        {u"a\n\nb\r\n", {u"a", u"", u"b"}},
        {u"\r\n\r\n", {u"", u""}},
        {u"\n\r", {u"", u""}},  // LF then CR: two breaks
        {u"", {}},
    };
    for (const auto& [text, want] : cases) {
        TWideStringList l;
        l.SetTextStr(text);
        EXPECT_EQ(Items(l), want);
    }
    TWideStringList l;
    l.Add(u"\u0E01");
    l.Add(u"");
    // Each item is followed by CR LF, the last one too, so the empty second item appears as a bare
    // break and is not lost when read back.
    EXPECT_EQ(l.GetText(), WideString(u"\u0E01\r\n\r\n"));
    l.SetText(u"p\r\nq");
    EXPECT_EQ(Items(l), (std::vector<WideString>{u"p", u"q"}));
}

TEST(WideStringsTest, IndexOfIgnoresLetterCase) {
    TWideStringList l;
    // Apple and apple differ only in case, and the first match wins: looking for apple gives 0
    // although item 4 is spelled exactly so.
    for (const char16_t* s : {u"Apple", u"\uFF21\uFF42", u"\u0150z", u"학교", u"apple"}) l.Add(s);
    const std::pair<WideString, int> cases[] = {
        {u"APPLE", 0}, {u"apple", 0}, {u"\uFF41\uFF22", 1}, {u"\u0150Z", 2}, {u"학교", 3}, {u"pear", -1}, {u"", -1},
    };
    for (const auto& [s, want] : cases) EXPECT_EQ(l.IndexOf(s), want) << cp949::FromWide(s);
    l.Add(u"Key=One");
    l.Add(u"noequals");
    // Five strings were added before, so this line is item 5. A line without an equals sign has no
    // name to find.
    EXPECT_EQ(l.IndexOfName(u"KEY"), 5);
    EXPECT_EQ(l.IndexOfName(u"noequals"), -1);
    EXPECT_EQ(l.Values(u"key"), WideString(u"One"));
    l.SetValues(u"key", u"Two=2");
    EXPECT_EQ(l.Get(5), WideString(u"key=Two=2"));  // the name as given
    l.SetValues(u"new", u"v");
    EXPECT_EQ(l.Get(l.Count() - 1), WideString(u"new=v"));
    // An empty value removes the line instead of leaving a name with nothing after it.
    l.SetValues(u"KEY", u"");
    EXPECT_EQ(l.IndexOfName(u"key"), -1);
}

TEST(WideStringsTest, ListOperationsKeepObjectsAndCheckIndexes) {
    TWideStringList l;
    // These live on the stack, so the list may only point to them and must not delete them.
    TObject a, b, c;
    l.AddObject(u"a", &a);
    l.AddObject(u"b", &b);
    l.InsertObject(0, u"c", &c);
    EXPECT_EQ(Items(l), (std::vector<WideString>{u"c", u"a", u"b"}));
    // The item is taken out first and then put at index 2, so c passes both others and its object
    // goes with it.
    l.Move(0, 2);
    EXPECT_EQ(Items(l), (std::vector<WideString>{u"a", u"b", u"c"}));
    EXPECT_EQ(l.GetObject(2), &c);
    l.Exchange(0, 1);
    EXPECT_EQ(l.GetObject(0), &b);
    EXPECT_EQ(l.IndexOfObject(&a), 1);
    l.Put(1, u"A");
    EXPECT_EQ(l.GetObject(1), &a);
    l.Delete(0);
    EXPECT_EQ(Items(l), (std::vector<WideString>{u"A", u"c"}));
    // Two items are left, so -1 and 2 are the nearest indexes outside the range. Insert also
    // accepts the count itself, which appends, and throws from 3 on.
    for (int bad : {-1, 2}) {
        EXPECT_THROW(l.Get(bad), EStringListError);
        EXPECT_THROW(l.Delete(bad), EStringListError);
        EXPECT_THROW(l.Put(bad, u"x"), EStringListError);
        EXPECT_THROW(l.Exchange(0, bad), EStringListError);
        EXPECT_THROW(l.Move(bad, 0), EStringListError);
        EXPECT_THROW(l.PutObject(bad, nullptr), EStringListError);
    }
    EXPECT_THROW(l.Insert(3, u"x"), EStringListError);
    l.Insert(2, u"end");
    EXPECT_EQ(l.Count(), 3);
}

TEST(WideStringsTest, SortIgnoresCaseAndNotifiesOnceInsideAnUpdate) {
    TWideStringList l;
    int changing = 0, changed = 0;
    l.OnChanging = [&](TObject*) { ++changing; };
    l.OnChange = [&](TObject*) { ++changed; };
    l.Add(u"b");
    EXPECT_EQ(std::make_pair(changing, changed), std::make_pair(1, 1));
    l.BeginUpdate();
    l.Add(u"C");
    l.Add(u"a");
    l.Add(u"B");
    l.EndUpdate();
    // The three additions count as one change: one more OnChanging and one more OnChange than
    // before.
    EXPECT_EQ(std::make_pair(changing, changed), std::make_pair(2, 2));
    l.Sort();
    // b and B compare as equal here and stay in the order they were added.
    EXPECT_EQ(Items(l), (std::vector<WideString>{u"a", u"b", u"B", u"C"}));
    EXPECT_EQ(changed, 3);
    l.SetCommaText(u"x,y,z");  // one bracket for the whole text
    EXPECT_EQ(changed, 4);
}

TEST(WideStringsTest, AssignsToAndFromEightBitListsAndEquals) {
    TStringList ansi;
    ansi.Add("학생");
    ansi.Add("abc");
    TWideStringList w;
    w.Add(u"old");
    w.Assign(&ansi);
    EXPECT_EQ(Items(w), (std::vector<WideString>{u"학생", u"abc"}));
    w.Add(u"\u0E01");
    TStringList back;
    back.Assign(&w);
    ASSERT_EQ(back.Count(), 3);
    EXPECT_EQ(back.Get(0), AnsiString("학생"));
    EXPECT_EQ(w.AnsiStrings()->Get(1), AnsiString("abc"));
    // The 8-bit view writes through: what is added to it becomes item 3 of the wide list.
    w.AnsiStrings()->Add("끝");
    EXPECT_EQ(w.Get(3), WideString(u"끝"));
    TWideStringList copy;
    copy.Assign(&w);
    EXPECT_TRUE(copy.Equals(&w));
    copy.Put(1, u"ABC");
    EXPECT_FALSE(copy.Equals(&w));  // case counts
    // The list's own view, added to or assigned to the list, neither loops nor empties it.
    TWideStringList self;
    self.Add(u"\u0E01");
    self.Add(u"b");
    // The source grows while it is being added to, so the two items must give exactly four.
    // Assigning the view keeps four, and adding the list to itself gives eight.
    self.AddStrings(self.AnsiStrings());
    EXPECT_EQ(self.Count(), 4);
    self.SetAnsiStrings(self.AnsiStrings());
    EXPECT_EQ(self.Count(), 4);
    self.AddStrings(&self);
    EXPECT_EQ(self.Count(), 8);
    TComponent notAList(nullptr);
    EXPECT_THROW(w.Assign(&notAList), EConvertError);
}

TEST(WideStringsTest, StreamsAsAListOfWideStrings) {
    TWideStringList l;
    l.Add(u"\u0E01");
    l.Add(u"\u0151");
    l.Add(u"");
    // An empty list is not written, nor is one equal to the ancestor's. With no ancestor, or one
    // of another class, the strings are written.
    EXPECT_FALSE(TWideStringList().ShouldWriteWideStrings(nullptr));
    EXPECT_TRUE(l.ShouldWriteWideStrings(nullptr));
    TWideStringList same;
    same.Assign(&l);
    EXPECT_FALSE(l.ShouldWriteWideStrings(&same));
    TStringList notWide;
    EXPECT_TRUE(l.ShouldWriteWideStrings(&notWide));

    TMemoryStream ms;
    TWriter w(&ms);
    l.DefineProperties(w, nullptr);
    ms.SetPosition(0);
    TReader r(&ms);
    // The property name comes before the list and has to be read off first, as ReadWideStrings
    // starts at the list itself.
    EXPECT_EQ(r.ReadStr(), AnsiString("WideStrings"));
    TWideStringList back;
    back.Add(u"gone");
    back.ReadWideStrings(r);
    EXPECT_TRUE(back.Equals(&l));
    // Shows that the end mark of the list was read as well, so a following property would start at
    // the right place.
    EXPECT_EQ(ms.Position(), ms.Size());

    // 8-bit values are taken too.
    TMemoryStream mixed;
    TWriter mw(&mixed);
    mw.WriteValue(vaList);
    mw.WriteString("abc");
    mw.WriteString("학교");
    mw.WriteWideString(u"\u0151");
    mw.WriteListEnd();
    mixed.SetPosition(0);
    TReader mr(&mixed);
    back.ReadWideStrings(mr);
    EXPECT_EQ(Items(back), (std::vector<WideString>{u"abc", u"학교", u"\u0151"}));

    TMemoryStream bad;
    TWriter bw(&bad);
    bw.WriteValue(vaList);
    // A number is no string, so reading the list has to fail with EReadError rather than convert
    // it.
    bw.WriteInteger(5);
    bw.WriteListEnd();
    bad.SetPosition(0);
    TReader br(&bad);
    EXPECT_THROW(back.ReadWideStrings(br), EReadError);
}
