// SUPBOOK, EXTERNNAME and EXTERNSHEET: the sheet prefixes and names that 3-D references and
// tNameX tokens print, entries found or added for the encoder, sheets inserted and deleted,
// and the table written back across CONTINUE records.
#include <gtest/gtest.h>

#include "BiffTestUtil.h"
#include "FormulaTestUtil.h"
#include "spreadsheet/UBiffReferences.h"

using namespace bifftest;
using formulatest::MessageOf;
using formulatest::U8;

namespace {

// Stands in for the workbook's own sheet names. The index is not checked, so tests may only ask
// for sheets 0 to 3; the apostrophe in the last name is there to be doubled in a prefix.
const TSheetNameOf Local = [](Integer sheet) {
    const char16_t* names[] = {u"Sheet1", u"Sheet2", u"Sheet3", u"It's"};
    return WideString(names[sheet]);
};

// Writes the character count, a flag byte of 1 for 16-bit characters, then the characters. "Data"
// becomes 4, 0, 1 and 8 more bytes.
TBytes Str16(const std::u16string& s) {
    TBytes b;
    Append16(b, unsigned(s.size()));
    b.push_back(1);
    for (char16_t c : s) Append16(b, c);
    return b;
}

// A count followed by 6 bytes per entry, so five entries make a body of 32 bytes.
TBytes ExternSheet(std::initializer_list<TExternRef> refs) {
    TBytes b;
    Append16(b, unsigned(refs.size()));
    for (const TExternRef& r : refs) {
        Append16(b, r.SupBook);
        Append16(b, r.FirstSheet);
        Append16(b, r.LastSheet);
    }
    return b;
}

std::unique_ptr<TSupBookRecord> SupBook(const TBytes& body) {
    auto r = Make(0x01AE, body);
    EXPECT_EQ(std::string(r->ClassName()), "TSupBookRecord");
    // Ownership moves from the base pointer to the new one; release keeps the record from being
    // freed twice.
    return std::unique_ptr<TSupBookRecord>(static_cast<TSupBookRecord*>(r.release()));
}

// This workbook (4 sheets), another file with one sheet and a name, and add-in functions.
void FillWorkbook(TReferences& refs) {
    // Order matters in this function: the entries below name books by position, and each external
    // name goes to the book added last.
    refs.AddSupBook(SupBook({4, 0, 0x01, 0x04}));
    TBytes other{1, 0};
    // The literal is split after each escape because C, d and b are hex digits and would otherwise
    // be read as part of it.
    AppendBytes(other, Str16(u"\x0001\x0001" u"C\x0003" u"dir\x0003" u"book.xls"));
    AppendBytes(other, Str16(u"Data"));
    refs.AddSupBook(SupBook(other));
    refs.AddExternName(Make(0x0023, TBytes{0, 0, 0, 0, 0, 0, 6, 0, 'R', 'e', 'm', 'o', 't', 'e'}));
    refs.AddSupBook(SupBook({1, 0, 0x01, 0x3A}));
    refs.AddExternName(Make(0x0023, TBytes{0, 0, 0, 0, 0, 0, 5, 0, 'E', 'D', 'A', 'T', 'E'}));
    refs.AddExternRef(*Make(0x0017, ExternSheet({{0, 0, 0}, {0, 0, 2}, {1, 0, 0}, {2, 0, 0}, {0, 3, 3}})));
}

TEST(References, PrefixesAndNamesOfEveryKindOfBook) {
    TReferences refs;
    FillWorkbook(refs);
    // Each index picks an entry of the table, not a sheet: entry 1 spans sheets 0 to 2, and entry
    // 3 points at the add-in book, which prints no prefix.
    const std::pair<Word, const char*> prefixes[] = {
        {0, "'Sheet1'!"}, {1, "'Sheet1:Sheet3'!"}, {2, "'C:\\dir\\[book.xls]Data'!"}, {3, ""}, {4, "'It''s'!"}};
    for (const auto& [index, text] : prefixes) EXPECT_EQ(U8(refs.GetSheetName(index, Local)), text) << index;
    EXPECT_EQ(refs.GetSheet(0), 0);
    // A single sheet number exists only for one sheet of this workbook; a span and a sheet of
    // another file both give -1.
    EXPECT_EQ(refs.GetSheet(1), -1);
    EXPECT_EQ(refs.GetSheet(2), -1);
    auto defined = [](Word i) { return i == 1 ? WideString(u"Rate") : WideString(u"?"); };
    // Names count from 1. For this workbook they come from the callback, for the other books from
    // their EXTERNNAME records.
    EXPECT_EQ(U8(refs.GetName(0, 1, defined)), "Rate");
    EXPECT_EQ(U8(refs.GetName(2, 1, defined)), "Remote");
    EXPECT_EQ(U8(refs.GetName(3, 1, defined)), "EDATE");
    EXPECT_EQ(MessageOf([&] { refs.GetName(3, 2, defined); }),
              "The index \"2\" of the property \"Name\" is not in the range 0-1");
    EXPECT_EQ(MessageOf([&] { refs.GetSheetName(5, Local); }),
              "The index \"5\" of the property \"Sheet Reference\" is not in the range 0-5");
}

TEST(References, EntriesAreFoundOrAddedForTheEncoder) {
    TReferences refs;
    EXPECT_EQ(refs.AddSheet(3, 1, 1), 0);
    EXPECT_EQ(refs.AddSheet(3, 0, 2), 1);
    // The same sheets give back the entry made first, so repeated references do not lengthen the
    // table.
    EXPECT_EQ(refs.AddSheet(3, 1, 1), 0);
    EXPECT_EQ(refs.SetSheet(2), 2);
    EXPECT_EQ(refs.GetSheet(2), 2);
    EXPECT_EQ(U8(refs.GetSheetName(1, Local)), "'Sheet1:Sheet3'!");
    TMemoryStream out;
    refs.SaveToStream(&out);
    EXPECT_EQ(Int64(out.Size()), refs.TotalSize());
    // Id 0x01AE, size 4, then the 3 sheets passed to AddSheet and the marker of the own workbook:
    // adding the first sheet also created its SUPBOOK.
    EXPECT_EQ(formulatest::Hex(TBytes(out.Bytes().begin(), out.Bytes().begin() + 8)), "AE 01 04 00 03 00 01 04");
}

TEST(References, DeletedSheetsLeaveTheirEntriesMarked) {
    TReferences refs;
    refs.AddSupBook(SupBook({3, 0, 0x01, 0x04}));
    refs.AddExternRef(*Make(0x0017, ExternSheet({{0, 0, 0}, {0, 1, 1}, {0, 2, 2}, {0, 0, 2}})));
    refs.InsertSheets(1, -1);
    // Deleting sheet 1 marks the entry that named only it, moves sheet 2 down to 1 and shortens
    // the span 0-2 to 0-1. No entry is removed, so indexes held by formulas stay valid.
    const std::tuple<Word, Word, Word> expected[] = {{0, 0, 0}, {0, 0xFFFF, 0xFFFF}, {0, 1, 1}, {0, 0, 1}};
    for (Word i = 0; i < 4; ++i) {
        const TExternRef& e = refs.ExternRef(i);
        EXPECT_EQ(std::make_tuple(e.SupBook, e.FirstSheet, e.LastSheet), expected[i]) << i;
    }
    refs.InsertSheets(0, 2);
    EXPECT_EQ(refs.ExternRef(2).FirstSheet, 3);
    EXPECT_THROW(refs.InsertSheets(0, 250), EWorkbookException);
}

TEST(References, LongTablesContinueAndReadBack) {
    TReferences refs;
    // Every pair has to be different, since AddSheet would reuse an equal one: the first sheet
    // repeats after 250 rounds, but by then the span is one sheet wider.
    for (int i = 0; i < 1371; ++i) refs.AddSheet(251, i % 250, i / 250 + i % 250);
    ASSERT_EQ(refs.ExternRefCount(), 1371);
    TMemoryStream out;
    refs.SaveToStream(&out);
    EXPECT_EQ(Int64(out.Size()), refs.TotalSize());
    out.Seek(0, soBeginning);
    Next(&out);  // the SUPBOOK
    TRecordHeader h;
    ASSERT_TRUE(ReadRecordHeader(&out, h));
    EXPECT_EQ(h.Id, 0x0017);
    // 2 bytes of count and 1370 whole entries of 6 bytes; the last entry goes into the CONTINUE
    // instead of being split.
    EXPECT_EQ(h.Size, 8222);
    std::unique_ptr<TBaseRecord> table = LoadRecord(&out, h);
    ASSERT_TRUE(table->Continue());
    EXPECT_EQ(table->Continue()->DataSize(), 6);
    TReferences back;
    back.AddExternRef(*table);
    ASSERT_EQ(back.ExternRefCount(), 1371);
    // This entry lies in the CONTINUE, so it is right only if reading went on past the first body.
    EXPECT_EQ(back.ExternRef(1370).LastSheet, refs.ExternRef(1370).LastSheet);
}

TEST(References, MalformedRecordsAreRefused) {
    TReferences refs;
    // No book has been added yet, so the name has nothing to belong to.
    EXPECT_EQ(MessageOf([&] { refs.AddExternName(Make(0x0023, TBytes(8, 0))); }),
              "Error reading Excel records. File invalid");
    EXPECT_EQ(MessageOf([&] { refs.AddExternRef(*Make(0x0017, TBytes{3, 0, 0, 0, 0, 0, 0, 0})); }),
              "Error reading Excel records. File invalid");
    // The record claimed 3 entries and held one; not even the complete one is kept.
    EXPECT_EQ(refs.ExternRefCount(), 0);
    // A book name that claims more characters than the body holds, a sheet list cut short.
    TBytes cut{2, 0, 9, 0, 0, 'a', 'b'};
    refs.AddSupBook(SupBook(cut));
    refs.AddExternRef(*Make(0x0017, ExternSheet({{0, 1, 1}})));
    // The broken book name was accepted when it was added and fails only here, when a prefix needs
    // it. A body of 2 bytes is refused already on loading.
    EXPECT_EQ(MessageOf([&] { refs.GetSheetName(0, Local); }), "Error reading Excel records. File invalid");
    EXPECT_EQ(MessageOf([&] { Make(0x01AE, TBytes{1, 0}); }), "Record with ID 0x1AE is invalid");
}

}  // namespace
