// NAME and SHRFMLA records: what they read of their bodies, and how their tokens move.
#include <gtest/gtest.h>

#include "BiffTestUtil.h"
#include "FormulaTestUtil.h"
#include "spreadsheet/UBiffFormulaRecords.h"

using namespace bifftest;

namespace {

// A NAME body: 8-bit name text, sheet word, then the tokens.
TBytes NameBody(const std::string& name, Word sheet, const TBytes& tokens) {
    // Resulting layout: name length at 3, token length at 4, sheet at 8, option byte at 14, text
    // from 15. The tokens of a four-letter name therefore start at 19.
    TBytes b{0, 0, 0, Byte(name.size())};
    Append16(b, unsigned(tokens.size()));
    Append16(b, 0);
    Append16(b, sheet);
    b.insert(b.end(), {0, 0, 0, 0, 0});
    b.insert(b.end(), name.begin(), name.end());
    AppendBytes(b, tokens);
    return b;
}

// Goes through the stream reader, so the checks made on loading apply too. The cast relies on the
// class name expected here.
std::unique_ptr<TNameRecord> NameOf(const TBytes& body) {
    auto stream = StreamOf(Rec(BiffIds::NAME, body));
    std::unique_ptr<TBaseRecord> r = Next(stream.get());
    EXPECT_EQ(std::string(r->ClassName()), "TNameRecord");
    return std::unique_ptr<TNameRecord>(static_cast<TNameRecord*>(r.release()));
}

TEST(NameRecord, ReadsItsNameSheetAndRange) {
    // The sheet word counts from 1, so 2 reads back as sheet 1. The token 0x3A holds reference
    // index 0, row 4 and column 2.
    auto ref = NameOf(NameBody("Rate", 2, formulatest::FromHex("3A 00 00 04 00 02 00")));
    EXPECT_EQ(formulatest::U8(ref->Name()), "Rate");
    EXPECT_EQ(ref->RangeSheet(), 1);
    EXPECT_EQ(ref->GetR1(), 4);
    EXPECT_EQ(ref->GetR2(), 4);
    EXPECT_EQ(ref->GetC1(), 2);
    EXPECT_EQ(ref->GetC2(), 2);
    // The callback receives the token's reference index, 0, and its answer of 10 is returned.
    EXPECT_EQ(ref->RefersToSheet([](Word ix) { return Integer(ix) + 10; }), 10);
    // A single-cell token has no second row, so it grows from 7 to 11 bytes and its id from 0x3A
    // to 0x3B. The length word at 4 and the record size must follow.
    ref->SetR2(7);  // the reference becomes an area
    EXPECT_EQ(ref->GetWordAt(4), 11);
    EXPECT_EQ(ref->GetByteAt(19), 0x3B);
    EXPECT_EQ(ref->GetR1(), 4);
    EXPECT_EQ(ref->GetR2(), 7);
    EXPECT_EQ(ref->GetC2(), 2);
    EXPECT_EQ(ref->DataSize(), 19 + 11);

    auto empty = NameOf(NameBody("X", 0, {}));
    EXPECT_EQ(empty->GetR1(), -1);
    EXPECT_EQ(empty->RangeSheet(), -1);
    // With no reference to change, the call leaves the body at its 16 bytes.
    empty->SetR1(3);
    EXPECT_EQ(empty->DataSize(), 16);
    auto plain = NameOf(NameBody("Y", 0, formulatest::FromHex("1E 01 00")));
    EXPECT_EQ(plain->GetC1(), -1);
}

TEST(NameRecord, AWideNameReadsItsCharacters) {
    TBytes b = NameBody("", 0, {});
    // The length counts characters, not bytes: 2 here for 4 bytes of text. The option byte at 14
    // marks them as two bytes each, low byte first.
    b[3] = 2;
    b[14] = 1;
    b.insert(b.end(), {0x6D, 0xAD, 0xB4, 0xC5});  // two Hangul syllables
    EXPECT_EQ(formulatest::U8(NameOf(b)->Name()), formulatest::U8(u"\uAD6D\uC5B4"));
}

TEST(NameRecord, TokensMoveAndFaultsNameTheName) {
    auto name = NameOf(NameBody("Rate", 0, formulatest::FromHex("3B 00 00 04 00 09 00 00 00 01 00")));
    TSheetInfo info;
    info.InsertSheet = 0;
    info.FormulaSheet = 0;
    // Each reference index resolves to sheet 0, the sheet being changed, so the area counts as
    // lying on it.
    info.GetSheet = [](Word) { return 0; };
    // Three rows go in at row 2, above the area, so rows 4 to 9 become 7 to 12.
    name->ArrangeInsertRowsAndCols(2, 3, 0, 0, info);
    EXPECT_EQ(name->GetR1(), 7);
    EXPECT_EQ(name->GetR2(), 12);
    auto bad = NameOf(NameBody("Bad", 0, formulatest::FromHex("26 00 00 00 00 00 00")));
    EXPECT_EQ(formulatest::MessageOf([&] { bad->ArrangeInsertRowsAndCols(2, 3, 0, 0, info); }),
              "Error in Worksheet name: \"Bad\". Token Id: 0x26");
}

TEST(NameRecord, FollowsItsSheet) {
    // Sheet word 3 is sheet 2. Two sheets inserted at 1 push it to 4, while one inserted at 5 lies
    // behind it and changes nothing.
    auto name = NameOf(NameBody("N", 3, {}));
    name->ArrangeInsertSheets(1, 2);
    EXPECT_EQ(name->RangeSheet(), 4);
    name->ArrangeInsertSheets(5, 1);
    EXPECT_EQ(name->RangeSheet(), 4);
    // A refused insert must leave the sheet index as it was.
    EXPECT_THROW(name->ArrangeInsertSheets(0, 250), EWorkbookException);
    EXPECT_EQ(name->RangeSheet(), 4);
    TSheetInfo info;
    info.InsertSheet = 6;
    info.FormulaSheet = 4;
    // The name belongs to the copied sheet, 4, so it moves to the new one, 6.
    name->ArrangeCopySheet(info);
    EXPECT_EQ(name->RangeSheet(), 6);
}

TEST(NameRecord, BodiesShorterThanTheyClaimAreRefused) {
    // The first body is one byte short of the 15 fixed ones. The second loses its last byte below,
    // so it claims 3 token bytes and holds 2.
    for (TBytes body : {TBytes(14, 0), NameBody("Long", 0, formulatest::FromHex("1E 01 00"))}) {
        if (body.size() > 14) body.pop_back();
        auto stream = StreamOf(Rec(BiffIds::NAME, body));
        EXPECT_EQ(formulatest::MessageOf([&] { Next(stream.get()); }), "Record with ID 0x18 is invalid");
    }
}

TEST(ShrFmlaRecord, ListFindsByMasterCellAndCopiesKeepTheKey) {
    TShrFmlaRecordList list;
    // Keys are added out of order and two share the upper word, so a match on that half alone
    // would find the wrong record.
    for (Cardinal key : {5u * 65536 + 3, 2u * 65536 + 9, 2u * 65536 + 4}) {
        TBytes b{1, 0, 9, 0, 2, 2, 0, 3, 3, 0, 0x1E, 1, 0};
        auto r = std::make_unique<TShrFmlaRecord>(BiffIds::SHRFMLA, b);
        r->Key = key;
        // The list takes a raw pointer, so the unique_ptr has to give it up.
        list.Add(r.release());
    }
    int i = -1;
    ASSERT_TRUE(list.Find(2u * 65536 + 9, i));
    EXPECT_EQ(list.Items(i)->Key, 2u * 65536 + 9);
    EXPECT_EQ(list.Items(i)->LastRow(), 9);
    EXPECT_FALSE(list.Find(7, i));
    // The key is not part of the body, so copying the bytes alone would lose it.
    auto copy = list.Items(0)->CopyTo();
    EXPECT_EQ(static_cast<TShrFmlaRecord*>(copy.get())->Key, list.Items(0)->Key);
    // Claims 9 token bytes at offset 8 but holds one.
    auto stream = StreamOf(Rec(BiffIds::SHRFMLA, TBytes{1, 0, 9, 0, 2, 2, 0, 3, 9, 0, 0x1E}));
    EXPECT_EQ(formulatest::MessageOf([&] { Next(stream.get()); }), "Record with ID 0x4BC is invalid");
}

}  // namespace
