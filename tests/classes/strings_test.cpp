// TStrings and TStringList: sorting, Find, duplicates, quoting, text, values, events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Counted.h"
#include "TempFolder.h"
#include "platform/classes/Classes.h"

namespace {

// Pins down how TStringList behaves through its public calls, from sorting and lookup to text
// forms, events, object ownership and files. Tests load a list with Fill, or add in a loop where
// sorting or another setting must be in place first, and mostly compare the whole contents through
// Items, so that a stray or missing item shows as well as a wrong one. Tables of cases drive the
// repetitive checks.
std::vector<AnsiString> Items(const TStrings& s) {
    std::vector<AnsiString> r;
    for (int i = 0; i < s.Count(); ++i) r.push_back(s.Get(i));
    return r;
}

void Fill(TStrings& s, const std::vector<AnsiString>& items) {
    s.Clear();
    for (const AnsiString& x : items) s.Add(x);
}

}  // namespace

TEST(StringList, SortedListKeepsOrderAndFindsCaseInsensitively) {
    TStringList list;
    list.SetSorted(true);
    for (const char* s : {"다람쥐", "banana", "가방", "Apple", "cherry", "나무"}) list.Add(s);
    EXPECT_EQ(Items(list), (std::vector<AnsiString>{"Apple", "banana", "cherry", "가방", "나무", "다람쥐"}));

    struct Case {
        const char* key;
        bool found;
        // For a missing key this is where it would be inserted: "blueberry" falls between "banana"
        // at 1 and "cherry" at 2, so 2, and "라디오" comes after all six items, so 6.
        int index;
    } const cases[] = {
        {"apple", true, 0}, {"BANANA", true, 1}, {"나무", true, 4}, {"aardvark", false, 0},
        {"blueberry", false, 2}, {"라디오", false, 6}, {"", false, 0},
    };
    for (const Case& c : cases) {
        int index = -1;
        EXPECT_EQ(list.Find(c.key, index), c.found) << c.key;
        EXPECT_EQ(index, c.index) << c.key;
        EXPECT_EQ(list.IndexOf(c.key), c.found ? c.index : -1) << c.key;
    }

    list.SetCaseSensitive(true);
    int index;
    EXPECT_FALSE(list.Find("apple", index));
    EXPECT_TRUE(list.Find("Apple", index));
}

TEST(StringList, CaseSensitiveSortingResortsASortedList) {
    TStringList list;
    list.SetSorted(true);
    // While the list still ignores case, "b" and "B" count as equal, so all four go in only if
    // duplicates are accepted.
    list.Duplicates = dupAccept;
    for (const char* s : {"b", "B", "a", "A"}) list.Add(s);
    list.SetCaseSensitive(true);
    // Every neighbour pair must be in order under the new comparison, or Find breaks.
    for (int i = 1; i < list.Count(); ++i)
        EXPECT_LE(AnsiCompareStr(list.Get(i - 1), list.Get(i)), 0) << i;
    for (const char* s : {"a", "A", "b", "B"}) {
        int index;
        EXPECT_TRUE(list.Find(s, index)) << s;
        EXPECT_EQ(list.Get(index), s);
    }
}

TEST(StringList, FindOnAnUnsortedListLooksAtEveryItem) {
    TStringList list;
    // The items descend, so a binary search for "w" would meet "y", turn left and miss it; a scan
    // reaches index 3.
    Fill(list, {"z", "y", "x", "w"});
    int index = -1;
    EXPECT_TRUE(list.Find("w", index));
    EXPECT_EQ(index, 3);
}

TEST(StringList, DuplicatesOnASortedList) {
    struct Case {
        TDuplicates dup;
        int count;  // after adding "학년" twice
    } const cases[] = {{dupIgnore, 2}, {dupAccept, 3}, {dupError, 2}};
    for (const Case& c : cases) {
        TStringList list;
        list.SetSorted(true);
        list.Duplicates = c.dup;
        list.Add("반");
        int first = list.Add("학년");
        if (c.dup == dupError) {
            try {
                list.Add("학년");
                ADD_FAILURE() << "duplicate accepted";
            } catch (const EStringListError& e) {
                EXPECT_EQ(e.Message(), "String list does not allow duplicates");
            }
        } else {
            int second = list.Add("학년");
            if (c.dup == dupIgnore) {
                EXPECT_EQ(second, first);
            }
        }
        EXPECT_EQ(list.Count(), c.count) << int(c.dup);
    }
    // Texts that differ only in bytes outside the code page are not duplicates.
    TStringList odd;
    odd.SetSorted(true);
    odd.Duplicates = dupError;
    odd.Add("x\x80");
    EXPECT_NO_THROW(odd.Add("x\xFF"));
    EXPECT_EQ(odd.IndexOf("x\xFF"), 1);
    // An unsorted list takes duplicates whatever Duplicates says.
    TStringList plain;
    plain.Duplicates = dupError;
    plain.Add("a");
    EXPECT_NO_THROW(plain.Add("a"));
    EXPECT_EQ(plain.Count(), 2);
}

TEST(StringList, ChangingASortedListInPlaceIsRefused) {
    TStringList list;
    list.SetSorted(true);
    list.Add("b");
    list.Add("a");
    // The unary plus turns each lambda into a plain function pointer; without it the three have
    // different types and the type of the braced list cannot be deduced.
    for (auto call : {+[](TStringList& l) { l.Put(0, "z"); }, +[](TStringList& l) { l.Insert(0, "z"); },
                      +[](TStringList& l) { l.Move(0, 1); }}) {
        try {
            call(list);
            ADD_FAILURE() << "allowed";
        } catch (const EStringListError& e) {
            EXPECT_EQ(e.Message(), "Operation not allowed on sorted list");
        }
    }
    EXPECT_EQ(Items(list), (std::vector<AnsiString>{"a", "b"}));
    try {
        list.Get(2);
        FAIL();
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (2)");
    }
}

TEST(StringList, CommaTextQuotesWhatNeedsIt) {
    struct Case {
        std::vector<AnsiString> items;
        AnsiString text;
    } const cases[] = {
        {{}, ""},
        {{""}, "\"\""},
        {{"a", "b"}, "a,b"},
        {{"a b", "c"}, "\"a b\",c"},
        {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
        {{"x,y", "", "z"}, "\"x,y\",,z"},
        {{"1학년", "2 반"}, "1학년,\"2 반\""},
        {{"tab\there"}, "\"tab\there\""},
    };
    // A lone empty item is written as a pair of quotes, since empty text already means no items,
    // while one between commas needs none. Blanks, tabs, commas and quotes force quoting, with
    // inner quotes doubled.
    for (const Case& c : cases) {
        TStringList list;
        Fill(list, c.items);
        EXPECT_EQ(list.CommaText(), c.text);
        TStringList back;
        back.SetCommaText(list.CommaText());
        EXPECT_EQ(Items(back), c.items) << c.text;
    }
}

TEST(StringList, CommaTextParsing) {
    struct Case {
        AnsiString text;
        std::vector<AnsiString> items;
    } const cases[] = {
        {"a b", {"a", "b"}},
        {"  x ,  y ", {"x", "y"}},
        {"a,", {"a", ""}},
        {"a,,b", {"a", "", "b"}},
        {"\"a\"b,c", {"a", "b", "c"}},
        {"\"unclosed, still", {"unclosed, still"}},
        {"\"중간\"\"고사\",기말", {"중간\"고사", "기말"}},
        {"", {}},
    };
    // Blanks separate items as commas do and are dropped around them, yet a comma at the end still
    // adds an empty item. A closing quote ends its item, so "a"b gives a and b, and a quote left
    // open takes the rest of the text, comma included.
    for (const Case& c : cases) {
        TStringList list;
        list.SetCommaText(c.text);
        EXPECT_EQ(Items(list), c.items) << c.text;
    }
}

// A delimiter that is also the trailing byte of a double-byte character ("\x81\x41" ends
// with 'A') must not split that character.
TEST(StringList, DelimitedTextStepsOverDoubleByteCharacters) {
    TStringList list;
    list.Delimiter = 'A';
    list.QuoteChar = '\'';
    Fill(list, {"\x81\x41", "x"});
    // The literal is in two pieces because A is a hex digit: joined, \x41A would be read as one
    // escape. The first A byte belongs to the character, the second is the delimiter.
    EXPECT_EQ(list.DelimitedText(), "\x81\x41" "Ax");
    TStringList back;
    back.Delimiter = 'A';
    back.QuoteChar = '\'';
    back.SetDelimitedText(list.DelimitedText());
    EXPECT_EQ(Items(back), Items(list));
    EXPECT_EQ(list.CommaText(), "\x81\x41,x");  // CommaText ignores Delimiter
}

TEST(StringList, TextSplitsAtEveryLineBreak) {
    struct Case {
        AnsiString text;
        std::vector<AnsiString> items;
    } const cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\r\n\r\n", {"a", ""}},
        {"\n", {""}},
        {"\r\r\n", {"", ""}},
    };
    // CR LF, a lone LF and a lone CR each end a line, and a break at the very end starts no
    // further item. In "\r\r\n" the first CR stands alone and the rest is one pair, hence two
    // empty items.
    for (const Case& c : cases) {
        TStringList list;
        list.SetText(c.text);
        EXPECT_EQ(Items(list), c.items);
    }
    TStringList list;
    Fill(list, {"가", "", "b"});
    EXPECT_EQ(list.Text(), "가\r\n\r\nb\r\n");
}

TEST(StringList, NamesAndValues) {
    TStringList list;
    Fill(list, {"a=1", "b=", "plain", "학년=3", "c=x=y"});
    // Names match without regard to case and end at the first "=", so "c=x=y" has the value x=y.
    // An item with no "=" has neither name nor value.
    EXPECT_EQ(list.Values("A"), "1");
    EXPECT_EQ(list.Values("학년"), "3");
    EXPECT_EQ(list.Values("c"), "x=y");
    EXPECT_EQ(list.Values("plain"), "");
    EXPECT_EQ(list.Names(2), "");
    EXPECT_EQ(list.ValueFromIndex(2), "");
    EXPECT_EQ(list.Names(4), "c");
    EXPECT_EQ(list.IndexOfName("B"), 1);
    list.SetValues("b", "2");
    list.SetValues("new", "9");
    // An empty value removes the item instead of leaving "a=", so the six items become five.
    list.SetValues("a", "");
    EXPECT_EQ(Items(list), (std::vector<AnsiString>{"b=2", "plain", "학년=3", "c=x=y", "new=9"}));

    TStringList sorted;
    sorted.SetSorted(true);
    sorted.Add("m=1");
    sorted.Add("z=2");
    // Put and Insert are refused on a sorted list, but SetValues must still work there: m=1 gives
    // way to m=3, and a=4 goes to the front, not the end.
    sorted.SetValues("m", "3");
    sorted.SetValues("a", "4");
    EXPECT_EQ(Items(sorted), (std::vector<AnsiString>{"a=4", "m=3", "z=2"}));
}

TEST(StringList, ChangeEventsFireOnceAroundAnUpdate) {
    TStringList list;
    int changes = 0, changing = 0;
    list.OnChange = [&](TObject* s) {
        EXPECT_EQ(s, &list);
        ++changes;
    };
    list.OnChanging = [&](TObject*) { ++changing; };
    list.Add("a");
    list.Add("b");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(changing, 2);
    changes = changing = 0;
    // Updates nest: the inner EndUpdate leaves one level open, so OnChange waits for the outer
    // one, and the Add, Delete and Sort in between are reported once.
    list.BeginUpdate();
    list.BeginUpdate();
    list.Add("c");
    list.Delete(0);
    list.EndUpdate();
    EXPECT_EQ(changes, 0);
    list.Sort();
    list.EndUpdate();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(changing, 1);
    changes = 0;
    list.SetText("x\ny\nz");  // a whole-text change is one change
    EXPECT_EQ(changes, 1);
    changes = 0;
    list.SetCommaText("p,q");
    EXPECT_EQ(changes, 1);
}

TEST(StringList, OwnsObjectsFreesWhatLeaves) {
    int freed = 0;
    {
        // The block ends the list's life before the last check on freed. Four objects go in;
        // Delete and PutObject free one each, Clear the three still held, making 5, and the
        // destructor frees the one added afterwards, making 6.
        TStringList list;
        list.OwnsObjects = true;
        for (const char* s : {"a", "b", "c", "d"}) list.AddObject(s, new Counted(&freed));
        list.Delete(0);
        EXPECT_EQ(freed, 1);
        list.PutObject(0, new Counted(&freed));
        EXPECT_EQ(freed, 2);
        TObject* moving = list.Objects(0);
        list.Move(0, 2);  // moving is not leaving
        EXPECT_EQ(freed, 2);
        EXPECT_EQ(list.Objects(2), moving);
        list.Exchange(0, 2);
        EXPECT_EQ(list.Objects(0), moving);
        list.Clear();
        EXPECT_EQ(freed, 5);
        list.AddObject("e", new Counted(&freed));
    }
    EXPECT_EQ(freed, 6);
    TStringList notOwning;
    // This object lives on the stack, so a list that does not own its objects must not delete it.
    Counted keep(&freed);
    notOwning.AddObject("k", &keep);
    notOwning.Clear();
    EXPECT_EQ(freed, 6);
}

TEST(StringList, CustomSortAndAssign) {
    TStringList list;
    Fill(list, {"10", "9", "100", "9"});
    // The comparison gets positions, not texts, and reads both items through the list. Comparing
    // as numbers puts 9 before 10 and 100, where text order would give 10, 100, 9.
    list.CustomSort([](TStringList* l, int a, int b) {
        return StrToInt(l->Get(a)) - StrToInt(l->Get(b));
    });
    EXPECT_EQ(Items(list), (std::vector<AnsiString>{"9", "9", "10", "100"}));
    TStringList copy;
    copy.Add("old");
    copy.Assign(&list);
    EXPECT_TRUE(copy.Equals(&list));
    // Assigning a list to itself must not clear the items before they are read.
    copy.Assign(&copy);
    EXPECT_EQ(copy.Count(), 4);
}

// The file test needs a suite name of its own, as googletest does not let TEST and TEST_F share
// one.
class StringListFile : public TempFolderTest {};

TEST_F(StringListFile, SavesRawBytesWithCrLfAndLoadsEitherLineEnd) {
    TStringList list;
    Fill(list, {"1학년", "", "end"});
    list.SaveToFile("list.txt");
    EXPECT_EQ(ReadFile("list.txt"), "1학년\r\n\r\nend\r\n");
    WriteFile("lf.txt", "가\nnext\n");
    TStringList back;
    back.LoadFromFile("LF.TXT");  // found without regard to case
    EXPECT_EQ(Items(back), (std::vector<AnsiString>{"가", "next"}));
    EXPECT_THROW(back.LoadFromFile("missing.txt"), EFOpenError);
    EXPECT_THROW(list.SaveToFile("no\\such\\folder\\x.txt"), EFCreateError);
}
