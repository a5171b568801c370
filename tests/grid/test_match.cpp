// The condition language of the filter, the filter collection, and the cell text checker.
#include <gtest/gtest.h>

#include "grid/DarAvod.h"
#include "grid/RorArar.h"
#include "grid/zegcheck.h"
#include "platform/classes/Classes.h"
#include "platform/db/LocalSql.h"

using RorArar::MatchStrEx;

namespace {

struct MatchCase {
    // The condition may hold wildcards, comparisons and several parts joined by operators; the
    // text is the plain cell content it is tried on.
    const char* condition;
    const char* text;
    bool caseSensitive;
    bool expected;
};

TEST(MatchStrEx, ConditionLanguage) {
    // The settings are global to the program, so they are copied here and put back at the end;
    // otherwise later tests would read numbers with these separators.
    const TFormatSettings saved = FormatSettings();
    // Both separators are pinned because the numeric cases depend on them: >1,000 on 2,500.5 has
    // to compare 1000 with 2500.5 whatever the machine's locale.
    FormatSettings().ThousandSeparator = ',';
    FormatSettings().DecimalSeparator = '.';
    // Comparisons are numeric when both sides are numbers, so 10 passes >5 although it sorts lower
    // as text; x is no number and is compared as text. Parts with no operator between them are
    // joined by or: >5 <3 accepts 6 and 2 but not 4. A backslash makes the next wildcard literal,
    // outer blanks and double quotes are dropped, and ? takes a whole Hangul character, not one
    // byte.
    const MatchCase cases[] = {
        {"", "", true, true},
        {"", "x", true, false},
        {"a*", "abc", true, true},
        {"a*", "a", true, true},
        {"*c", "abc", true, true},
        {"a?c", "abc", true, true},
        {"a?c", "ac", true, false},
        {"\\*", "*", true, true},
        {"\\*", "x", true, false},
        {"!abc", "abd", true, true},
        {"!abc", "abc", true, false},
        {"!abc", "ABC", false, false},
        {"!abc", "ABC", true, true},
        {">5", "10", true, true},
        {">5", "x", true, true},
        {">5", "3", true, false},
        {">=10", "10", true, true},
        {"<10", "10", true, false},
        {"<=10", "10", true, true},
        {">1,000", "2,500.5", true, true},
        {">5 <3", "6", true, true},
        {">5 <3", "2", true, true},
        {">5 <3", "4", true, false},
        {"abc & def", "abc", true, false},
        {"a*&*c", "abc", true, true},
        {"a|b", "a", true, true},
        {"a|b", "b", true, true},
        {"a|b", "c", true, false},
        {"a^b", "b", true, true},
        {"a;b", "b", true, true},
        {"=abc", "abc", true, true},
        {"  abc  ", "abc", true, true},
        {"ABC", "abc", false, true},
        {"ABC", "abc", true, false},
        {"a\"b\"", "ab", true, true},
        {"가*", "가나다", true, true},
        {"?나", "가나", true, true},
    };
    // The failure message quotes condition and text, since all cases share this one check.
    for (const MatchCase& c : cases)
        EXPECT_EQ(MatchStrEx(c.condition, c.text, c.caseSensitive), c.expected)
            << "'" << c.condition << "' on '" << c.text << "'";
    FormatSettings() = saved;
}

TEST(MatchStrEx, DatesCompareAsDates) {
    const TFormatSettings saved = FormatSettings();
    // The pattern puts the day first, so the dates in this test are 9 and 10 January 2020. Without
    // the pinned format the same texts could be read month first or not as dates at all.
    FormatSettings().DateSeparator = '/';
    FormatSettings().ShortDateFormat = "dd/MM/yyyy";
    // As bytes "9/1/2020" sorts after "10/1/2020"; as dates it is earlier.
    EXPECT_FALSE(MatchStrEx(">10/1/2020", "9/1/2020", true));
    // The opposite comparison must succeed too, which rules out a matcher that rejects every date.
    EXPECT_TRUE(MatchStrEx("<10/1/2020", "9/1/2020", true));
    FormatSettings() = saved;
}

TEST(FilterCollection, AddInsertAndColumnLookup) {
    ZIzeDavudaVeda grid(nullptr);
    TFilter* f = grid.Filter();
    EXPECT_EQ(f->Count(), 0);
    TFilterData* a = f->Add();
    // A new condition starts case-sensitive and with the operation foSHORT; tests that need
    // another way of joining set it themselves.
    EXPECT_EQ(a->Operation(), foSHORT);
    EXPECT_TRUE(a->CaseSensitive());
    EXPECT_EQ(a->Data(), fcVirtual);
    a->SetColumn(3);
    TFilterData* b = f->Insert(0);
    EXPECT_EQ(f->Items(1), b);  // appended, whatever the position

    // No condition exists for column 5 yet, so the lookup adds one and the count goes from 2 to 3.
    // Asking again returns the same object, and a lookup for column 3 finds the first condition,
    // so the count stays at 3.
    TFilterData* c = f->GetColFilter(5);
    EXPECT_EQ(c->Column(), 5);
    EXPECT_EQ(f->Count(), 3);
    EXPECT_EQ(f->GetColFilter(5), c);
    EXPECT_EQ(f->GetColFilter(3), a);
    EXPECT_EQ(f->Count(), 3);

    a->SetCondition("x*");
    a->SetPrefix("$");
    // Item 2 was made for column 5; after this it reads the column, condition and prefix of the
    // first item.
    f->SetItems(2, a);
    EXPECT_EQ(f->Items(2)->Column(), 3);
    EXPECT_EQ(f->Items(2)->Condition(), "x*");
    EXPECT_EQ(f->Items(2)->Prefix(), "$");
}

TEST(FilterRows, MatchFilterPrefixAndOperations) {
    ZIzeDavudaVeda grid(nullptr);
    grid.SetColCount(3);
    grid.SetRowCount(4);
    grid.SetCellEx(1, 1, "$100");
    grid.SetCellEx(1, 2, "100");
    grid.SetCellEx(1, 3, "50");
    grid.SetCellEx(2, 1, "kg12");

    TFilterData* f = grid.Filter()->Add();
    f->SetColumn(1);
    f->SetCondition(">=100");
    // The prefix is removed before comparing but is not required: $100 and 100 both pass >=100,
    // while 50 fails.
    f->SetPrefix("$");
    EXPECT_TRUE(grid.MatchFilter(1));
    EXPECT_TRUE(grid.MatchFilter(2));
    EXPECT_FALSE(grid.MatchFilter(3));

    // A second condition joined by or lets row 3 through on another column.
    TFilterData* g = grid.Filter()->Add();
    g->SetColumn(1);
    g->SetCondition("5*");
    // The operation joins a condition to the result of those before it. Row 3 holds 50, which
    // fails >=100 and matches 5*, so or gives true, and gives false, and exclusive or gives true.
    g->SetOperation(foOR);
    // Nothing stands before the first condition, so it has nothing to be joined to.
    f->SetOperation(foNONE);
    EXPECT_TRUE(grid.MatchFilter(3));
    g->SetOperation(foAND);
    EXPECT_FALSE(grid.MatchFilter(3));
    g->SetOperation(foXOR);
    EXPECT_TRUE(grid.MatchFilter(3));
}

TEST(FilterRows, SuffixIsFoundOnCharacterBoundaries) {
    ZIzeDavudaVeda grid(nullptr);
    grid.SetColCount(2);
    grid.SetRowCount(2);
    TFilterData* f = grid.Filter()->Add();
    f->SetColumn(1);
    // The suffix is cut from the end of the cell text before the condition is tried: 100 followed
    // by it matches 100.
    f->SetSuffix("가");
    // A suffix character at the start of the text is left alone, so that row matches only with the
    // character in its condition. In the last row no suffix is present, so the ideographic space
    // stays and the text differs from the condition.
    struct Case {
        const char* text;
        const char* condition;
        bool match;
    } cases[] = {
        // The bytes of "가" also stand across "같" and the ideographic space before the
        // real suffix; only the whole character at the end counts.
        {"같　가", "같　", true},
        {"100가", "100", true},
        {"가100", "가100", true},
        {"각", "각", true},  // "각" starts with the lead byte of "가" but is not it
        {"같　", "같", false},
    };
    for (const Case& k : cases) {
        // One cell and one condition serve all cases, because MatchFilter reads both afresh on
        // each call and the filter need not be active.
        grid.SetCellEx(1, 1, k.text);
        f->SetCondition(k.condition);
        EXPECT_EQ(grid.MatchFilter(1), k.match) << k.text;
    }
}

TEST(FilterRows, FilterActiveHidesAndRestoresRows) {
    ZIzeDavudaVeda grid(nullptr);
    grid.SetColCount(2);
    grid.SetRowCount(6);
    // Row 0 is the fixed header. It does not match a* and yet stays, so 6 rows less berry and
    // cherry leave 4.
    const char* values[] = {"head", "apple", "berry", "avocado", "cherry", "apricot"};
    for (int r = 0; r < 6; ++r) grid.SetCellEx(1, r, values[r]);
    TFilterData* f = grid.Filter()->Add();
    f->SetColumn(1);
    f->SetCondition("a*");
    grid.SetFilterActive(true);
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.GetCellEx(1, 1), "apple");
    EXPECT_EQ(grid.GetCellEx(1, 2), "avocado");
    EXPECT_EQ(grid.GetCellEx(1, 3), "apricot");
    // IsHiddenRow takes real indexes: 2 is berry, although display row 2 now shows avocado.
    EXPECT_TRUE(grid.IsHiddenRow(2));
    EXPECT_TRUE(grid.IsHiddenRow(4));
    // Switching the filter off must bring the rows back to their old places, not append them at
    // the end.
    grid.SetFilterActive(false);
    EXPECT_EQ(grid.RowCount(), 6);
    for (int r = 0; r < 6; ++r) EXPECT_EQ(grid.GetCellEx(1, r), values[r]);
}

// ---- Cell text checker -----------------------------------------------------------------------

TEST(CellChecker, CapitalCheck) {
    TCapitalCheck check(nullptr);
    // A letter is raised at the very start of the text and after an end mark followed by one
    // blank. Two blanks after the exclamation mark leave three in small letters, and a leading
    // blank leaves lead alone. The Hangul case checks that a multi-byte character before the full
    // stop does not upset the scan.
    const std::pair<const char*, const char*> cases[] = {
        {"one. two!  three? four", "One. Two!  three? Four"},
        {"", ""},
        {" lead", " lead"},
        {"가. b", "가. B"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(check.Correct(0, 0, in), out) << in;
    ZIzeDavudaVedaCheck base(nullptr);
    // The plain checker is a pass-through: both hooks return the text unchanged, and its switches
    // start off.
    EXPECT_EQ(base.Correct(1, 1, "one. two"), "one. two");
    EXPECT_EQ(base.MarkError(1, 1, "x"), "x");
    EXPECT_FALSE(base.GotoCell || base.AutoCorrect || base.AutoMarkError || base.UseCorrect ||
                 base.UseMarkError);
}

TEST(CellChecker, ReplaceOnceAndHiLight) {
    ZIzeDavudaVedaCheck check(nullptr);
    // Only the first occurrence is replaced, the one at offset 1; the second bc stays. Without a
    // match the text comes back as it was.
    EXPECT_EQ(check.ReplaceOnce("abcabc", "bc", "X"), "aXabc");
    EXPECT_EQ(check.ReplaceOnce("abc", "zz", "X"), "abc");
    // Both highlight tags go before the tags that stand where they are put.
    EXPECT_EQ(check.HiLight("<B>abc</B> ABC", "abc", "U", false),
              "<U><B>abc</U></B> <U>ABC</U>");
    // The last argument asks for matching case, so ABC, which was marked in the call before, is
    // now left out.
    EXPECT_EQ(check.HiLight("<B>abc</B> ABC", "abc", "U", true), "<U><B>abc</U></B> ABC");
    // An unclosed '<' is visible text.
    EXPECT_EQ(check.HiLight("a<b", "<b", "e", true), "a<e><b</e>");
    // A match starting where the previous one ended is marked too.
    EXPECT_EQ(check.HiLight("aaaa", "aa", "e", true), "<e>aa</e><e>aa</e>");
}

// A lead byte whose next byte cannot trail it is a character of its own: it never swallows
// the wildcard, separator or letter after it. 0xC8 cannot take 'a' as its second byte;
// 0x81 can, so "\x81" "a" stays one character.
TEST(StrayLeadByte, NeverSwallowsTheNextCharacter) {
    // Booleans become words so that matching and splitting results fit into one table of strings.
    auto yes = [](bool b) { return AnsiString(b ? "yes" : "no"); };
    // Each item is put in brackets, so the expected text shows where the list was split, not just
    // which characters it holds.
    auto items = [](const AnsiString& commaText) {
        TStringList l;
        l.SetCommaText(commaText);
        AnsiString r;
        for (int i = 0; i < l.Count(); ++i) r += "[" + l.Strings(i) + "]";
        return r;
    };
    // The bar marks where the line was divided into name and value; if the lead byte swallowed the
    // equals sign, there would be no name to show.
    auto nameAndValue = [](const AnsiString& line) {
        TStringList l;
        l.Add(line);
        return l.Names(0) + "|" + l.ValueFromIndex(0);
    };
    struct Case {
        const char* what;
        AnsiString got, expected;
    };
    // The byte and the letter a are separate literals because a is a hexadecimal digit and would
    // otherwise be read as part of the escape. In the whole-character cases the single wildcard
    // takes both bytes, nothing is left for the a of the pattern, and the answer is no.
    const Case cases[] = {
        {"LIKE, lead byte before %", yes(localsql::LikeMatch("\xB0" "123", "\xB0%", false)), "yes"},
        {"LIKE, _ over a stray lead byte", yes(localsql::LikeMatch("\xC8" "a", "_a", false)), "yes"},
        {"LIKE, _ over a whole character", yes(localsql::LikeMatch("\x81" "a", "_a", false)), "no"},
        {"string list, lead byte before a", items("\xC8" "a,b"), "[\xC8" "a][b]"},
        {"string list, lead byte before the closing quote", items("\"\xC8\",a"), "[\xC8][a]"},
        {"string list, lead byte before =", nameAndValue("\xC8=a"), "\xC8|a"},
        {"grid wildcard, ? over a stray lead byte", yes(RorArar::Matches("?a", "\xC8" "a")), "yes"},
        {"grid wildcard, * before a", yes(RorArar::Matches("*a", "\xC8" "a")), "yes"},
        {"grid wildcard, ? over a whole character", yes(RorArar::Matches("?a", "\x81" "a")), "no"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

}  // namespace
