// The shared-string table: loading across CONTINUE records, references, and writing it
// split into CONTINUE records by itself, which xlrd must read back.
#include <gtest/gtest.h>

#include "BiffTestUtil.h"
#include "spreadsheet/UBiffOtherRecords.h"
#include "spreadsheet/UBiffSST.h"
#include "spreadsheet/UBiffSections.h"
#include "spreadsheet/WOLE2Stream.h"

using namespace bifftest;

namespace {

// A mix that makes the writer split: short and long, 8-bit, Hangul, and Hangul after a long
// run of ASCII.
std::vector<WideString> SampleTexts() {
    std::vector<WideString> t;
    const WideString hangul = u"가나다라마바사아자차카타파하";
    for (int i = 0; i < 700; ++i) {
        WideString s = u"문자열 ";
        for (char c : std::to_string(i)) s += char16_t(c);
        s += WideString(std::size_t(i % 9), hangul[std::size_t(i) % hangul.size()]);
        t.push_back(s);
        WideString a = u"text-";
        for (char c : std::to_string(i * 7)) a += char16_t(c);
        t.push_back(a);
    }
    t.push_back(WideString(9000, u'A'));
    WideString mixed(6000, u'x');
    for (int i = 0; i < 300; ++i) mixed += hangul;
    t.push_back(mixed);
    t.push_back(u"");
    t.push_back(u"caf\u00E9 \u00FF");
    return t;
}

// Reads SST and its CONTINUE records from the stream into a table, in file order.
void Reload(TMemoryStream& saved, TSST& sst) {
    saved.Seek(0, soBeginning);
    std::unique_ptr<TBaseRecord> r = Next(&saved);
    ASSERT_EQ(r->Id(), BiffIds::SST);
    sst.Load(static_cast<TSSTRecord*>(r.get()));
}

// Writes a workbook of one sheet whose cells use the table; the table is written before them.
void WriteOneSheet(const std::string& file, TSST& table, std::vector<std::unique_ptr<TLabelSSTRecord>>& cells) {
    TBytes bof = {0x00, 0x06, 0x05, 0x00};
    bof.resize(16, 0);
    TBaseRecord globalsBof(BiffIds::BOF, bof);
    TBoundSheetRecord bound(0, u"시트 하나");
    TEOFRecord eof(BiffIds::EOF_, {});
    // Sheet offsets are planned from the sizes, which must match what is written.
    bound.SetOffset(Cardinal(globalsBof.TotalSize() + bound.TotalSize() + table.TotalSize() + eof.TotalSize()));
    TOle2Storage doc(file, Ole2_Write);
    TOle2Stream ws(&doc, WideString(BiffMessages::WorkbookStrS));
    globalsBof.SaveToStream(&ws);
    bound.SaveToStream(&ws);
    table.SaveToStream(&ws);
    eof.SaveToStream(&ws);
    ASSERT_EQ(ws.Position(), Int64(bound.GetOffset()));
    bof[2] = 0x10;
    TBaseRecord(BiffIds::BOF, bof).SaveToStream(&ws);
    for (auto& c : cells) c->SaveToStream(&ws);
    eof.SaveToStream(&ws);
    doc.Close();
}

void ExpectSameLines(const std::vector<std::string>& got, std::vector<std::string> expected) {
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> diff;
    std::set_symmetric_difference(got.begin(), got.end(), expected.begin(), expected.end(), std::back_inserter(diff));
    for (std::size_t i = 0; i < diff.size() && i < 5; ++i) ADD_FAILURE() << diff[i].substr(0, 200);
    EXPECT_EQ(got.size(), expected.size());
}

}  // namespace

TEST(SST, LoadsASplitStringAsOneEntry) {
    // "abcd" 8-bit in the SST record, then "가나" 16-bit in a CONTINUE record.
    TBytes sst;
    Append32(sst, 1);
    Append32(sst, 1);
    AppendBytes(sst, {6, 0, 0, 'a', 'b', 'c', 'd'});
    TBytes cont = {1};
    AppendBytes(cont, Utf16(u"가나"));
    auto s = StreamOf(Concat({Rec(BiffIds::SST, sst), Rec(BiffIds::CONTINUE, cont)}));
    std::unique_ptr<TBaseRecord> r = Next(s.get());
    TSST table;
    table.Load(static_cast<TSSTRecord*>(r.get()));
    ASSERT_EQ(table.Count(), 1);
    const Cardinal e = table.GetItems(0);
    EXPECT_EQ(table.EntryText(e), u"abcd가나");
    const Byte* entry = table.GetEntry(e) + TSST::HeaderSize;
    EXPECT_EQ(entry[2], 1);  // one option byte: 16-bit
    EXPECT_EQ(le::Load16(entry + 3), u'a');
    EXPECT_EQ(table.Refs(e), 0u);
}

// Strings that lie whole in one record are kept in the form they are read in, runs and
// phonetic data included; one whose tail goes on in a CONTINUE record is read piece by piece
// into the same form.
TEST(SST, LoadsStringsOfEveryShapeByteForByte) {
    const std::vector<TBytes> strings = {
        {3, 0, 0, 'a', 'b', 'c'},
        {0, 0, 0},
        Concat({{2, 0, 1}, Utf16(u"가나")}),
        {2, 0, 8, 2, 0, 'h', 'i', 0, 0, 1, 0, 1, 0, 2, 0},                      // two runs
        {1, 0, 4, 3, 0, 0, 0, 'x', 7, 8, 9},                                    // phonetic data
        Concat({{1, 0, 13, 1, 0, 2, 0, 0, 0}, Utf16(u"다"), {0, 0, 5, 0, 1, 2}}),  // both, 16-bit
        {0, 0, 8, 1, 0, 0, 0, 3, 0},                                            // no text, one run
    };
    // Strings whole in the CONTINUE record after the split one.
    const std::vector<TBytes> after = {{2, 0, 0, 'z', 'y'}, Concat({{1, 0, 1}, Utf16(u"라")}), {0, 0, 0}};
    TBytes sst;
    Append32(sst, Cardinal(strings.size() + 1 + after.size()));
    Append32(sst, Cardinal(strings.size() + 1 + after.size()));
    for (const TBytes& str : strings) AppendBytes(sst, str);
    // The last one's phonetic data goes on in a CONTINUE record, where it is plain bytes.
    AppendBytes(sst, {2, 0, 4, 4, 0, 0, 0, 'a', 'b', 1, 2});
    TBytes cont = {3, 4};
    for (const TBytes& str : after) AppendBytes(cont, str);
    auto s = StreamOf(Concat({Rec(BiffIds::SST, sst), Rec(BiffIds::CONTINUE, cont)}));
    std::unique_ptr<TBaseRecord> r = Next(s.get());
    TSST table;
    table.Load(static_cast<TSSTRecord*>(r.get()));
    ASSERT_EQ(table.Count(), int(strings.size() + 1 + after.size()));
    auto entry = [&](int i, std::size_t size) {
        const Byte* e = table.GetEntry(table.GetItems(i)) + TSST::HeaderSize;
        return TBytes(e, e + size);
    };
    for (std::size_t i = 0; i < strings.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entry(int(i), strings[i].size()), strings[i]);
    }
    EXPECT_EQ(entry(int(strings.size()), 13), (TBytes{2, 0, 4, 4, 0, 0, 0, 'a', 'b', 1, 2, 3, 4}));
    for (std::size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE("after the split one " + std::to_string(i));
        const int at = int(strings.size() + 1 + i);
        EXPECT_EQ(entry(at, after[i].size()), after[i]);
        EXPECT_EQ(table.Refs(table.GetItems(at)), 0u);
    }
    EXPECT_EQ(table.EntryText(table.GetItems(int(strings.size()) + 2)), u"라");
    EXPECT_EQ(table.EntryText(table.GetItems(3)), u"hi");
    EXPECT_EQ(table.EntryRuns(table.GetItems(3)).size(), 2u);
    EXPECT_EQ(table.EntryText(table.GetItems(5)), u"다");

    // Phonetic data said to go on past every record.
    TBytes bad;
    Append32(bad, 1);
    Append32(bad, 1);
    AppendBytes(bad, {1, 0, 4, 50, 0, 0, 0, 'x', 1});
    auto b = StreamOf(Rec(BiffIds::SST, bad));
    std::unique_ptr<TBaseRecord> badRecord = Next(b.get());
    TSST other;
    try {
        other.Load(static_cast<TSSTRecord*>(badRecord.get()));
        ADD_FAILURE() << "loaded";
    } catch (const EWorkbookException& e) {
        EXPECT_EQ(e.Message(), BiffMessages::ErrReadingRecord);
    }
}

// Sorting waits until the order is needed; whatever asks first sees the sorted order.
TEST(SST, SortIsDoneWhenTheOrderIsFirstNeeded) {
    TBytes sst;
    Append32(sst, 3);
    Append32(sst, 3);
    AppendBytes(sst, {2, 0, 0, 'z', 'z', 1, 0, 0, 'b', 1, 0, 0, 'a'});
    auto s = StreamOf(Rec(BiffIds::SST, sst));
    std::unique_ptr<TBaseRecord> r = Next(s.get());
    TSST table;
    table.Load(static_cast<TSSTRecord*>(r.get()));
    EXPECT_EQ(table.EntryText(table.GetItems(0)), u"zz");  // file order until sorted
    table.Sort();
    EXPECT_EQ(table.EntryText(table.GetItems(0)), u"a");
    EXPECT_EQ(table.EntryText(table.GetItems(2)), u"zz");
    // Added after a due sort: found among the sorted entries, not appended out of order.
    table.Load(static_cast<TSSTRecord*>(r.get()));
    table.Sort();
    const int at = table.AddString(u"b", {});
    EXPECT_EQ(table.EntryText(table.GetItems(at)), u"b");
    for (int i = 1; i < table.Count(); ++i) {
        const WideString a = table.EntryText(table.GetItems(i - 1)), b = table.EntryText(table.GetItems(i));
        EXPECT_TRUE(a.size() < b.size() || (a.size() == b.size() && a <= b)) << i;
    }
}

TEST(SST, WritesSplitRecordsThatReadBack) {
    TSST table;
    const std::vector<WideString> texts = SampleTexts();
    for (const WideString& t : texts) table.AddString(t, {});
    TMemoryStream out;
    table.SaveToStream(&out);
    EXPECT_EQ(out.Size(), table.TotalSize());

    // Walk the records: SST, CONTINUE..., EXTSST; no body above 8224 bytes.
    const TBytes& b = out.Bytes();
    std::size_t at = 0, records = 0;
    Int64 sstBytes = 0;
    while (at + 4 <= b.size()) {
        const Word id = le::Load16(&b[at]), size = le::Load16(&b[at + 2]);
        EXPECT_LE(size, MaxRecordDataSize);
        if (id != BiffIds::EXTSST) sstBytes += 4 + size;
        EXPECT_EQ(id, records == 0 ? BiffIds::SST : (at + 4 + size == b.size() ? BiffIds::EXTSST : BiffIds::CONTINUE));
        at += 4 + size;
        ++records;
    }
    EXPECT_EQ(at, b.size());
    EXPECT_GT(records, 5u);
    EXPECT_EQ(sstBytes, table.SSTRecordSize());

    // Every entry's saved position and offset point at its count field, in one record whose
    // rest holds the whole string header.
    for (int i = 0; i < table.Count(); ++i) {
        const Byte* e = table.GetEntry(table.GetItems(i));
        const Cardinal pos = table.SavedPosition(i);
        const Word offset = table.SavedOffset(i);
        const std::size_t recordStart = pos - offset;
        ASSERT_LT(pos + 3, b.size());
        const Word recordSize = le::Load16(&b[recordStart + 2]);
        EXPECT_LE(offset + 3u, 4u + recordSize) << "header split at entry " << i;
        EXPECT_EQ(le::Load16(&b[pos]), le::Load16(e + TSST::HeaderSize));
    }

    TSST back;
    Reload(out, back);
    ASSERT_EQ(back.Count(), table.Count());
    for (int i = 0; i < table.Count(); ++i)
        ASSERT_EQ(back.EntryText(back.GetItems(i)), table.EntryText(table.GetItems(i))) << i;
}


// The workbook's table is loaded from its records seen where the reader holds them: every
// entry comes out as from copied records, the strings split across CONTINUE records too, and
// the record neither copies nor frees those bytes.
TEST(SST, LoadedFromTheReadersBytesAsFromCopies) {
    TSST table;
    for (const WideString& t : SampleTexts()) table.AddString(t, {});
    TMemoryStream out;
    table.SaveToStream(&out);
    const TBytes bytes = out.Bytes();

    TSST copied;
    Reload(out, copied);
    TSST viewed;
    {
        TRecordReader reader(bytes.data(), bytes.size());
        TRecordHeader h;
        ASSERT_TRUE(reader.ReadHeader(h));
        std::unique_ptr<TBaseRecord> r = LoadRecordView(reader, h);
        ASSERT_EQ(r->Id(), BiffIds::SST);
        int seen = 0;
        for (const TBaseRecord* c = r.get(); c; c = c->Continue(), ++seen) {
            const Byte* at = c->Data().data();
            if (c->DataSize() > TRecordBody::InlineSize) {
                EXPECT_TRUE(at >= bytes.data() && at + c->DataSize() <= bytes.data() + bytes.size()) << seen;
            }
            // A copy owns its bytes and equals the view.
            const TRecordBody copy = c->Data();
            EXPECT_EQ(copy, c->Data());
            if (c->DataSize() > TRecordBody::InlineSize) EXPECT_NE(copy.data(), at);
        }
        EXPECT_GT(seen, 5);
        viewed.Load(static_cast<TSSTRecord*>(r.get()));
        // The reader goes on after the chain, at EXTSST.
        ASSERT_TRUE(reader.PeekHeader(h));
        EXPECT_EQ(h.Id, BiffIds::EXTSST);
    }
    ASSERT_EQ(viewed.Count(), copied.Count());
    for (int i = 0; i < copied.Count(); ++i) {
        const Cardinal a = copied.GetItems(i), b = viewed.GetItems(i);
        ASSERT_EQ(viewed.EntryText(b), copied.EntryText(a)) << i;
        const std::size_t size = TSST::HeaderSize + 3 + 2 * copied.EntryText(a).size();
        ASSERT_TRUE(std::equal(copied.GetEntry(a), copied.GetEntry(a) + std::min<std::size_t>(size, 16),
                               viewed.GetEntry(b)))
            << i;
    }
    // The bytes the record saw are as they were.
    EXPECT_EQ(bytes, out.Bytes());
}

TEST(RecordBody, AViewCopiesOnlyShortBodies) {
    const Byte bytes[30] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
    for (std::size_t size : {std::size_t(0), std::size_t(1), TRecordBody::InlineSize, TRecordBody::InlineSize + 1,
                             sizeof bytes}) {
        SCOPED_TRACE(size);
        TRecordBody v = TRecordBody::View(bytes, size);
        EXPECT_EQ(v.size(), size);
        EXPECT_EQ(v.data() == bytes, size > TRecordBody::InlineSize);
        EXPECT_TRUE(std::equal(v.begin(), v.end(), bytes));
        TRecordBody moved = std::move(v);
        EXPECT_EQ(moved.size(), size);
        EXPECT_EQ(moved.ToVector(), TBytes(bytes, bytes + size));
    }
}

TEST(SST, XlrdReadsATableWeWrote) {
    TSST table;
    const std::vector<WideString> texts = SampleTexts();
    std::vector<std::unique_ptr<TLabelSSTRecord>> cells;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        cells.push_back(std::make_unique<TLabelSSTRecord>(Word(i), Word(i % 3), 0, &table));
        cells.back()->SetAsString(texts[i]);
    }
    table.FixRefs();
    TTempDir tmp;
    const std::string file = tmp.File("sst.xls");
    WriteOneSheet(file, table, cells);
    std::string errors;
    std::vector<std::string> xlrd = XlrdDump(file, errors, true);
    ASSERT_TRUE(errors.empty()) << errors;
    std::vector<std::string> expected = {"S\t0\t" + Utf8(u"시트 하나")};
    for (std::size_t i = 0; i < texts.size(); ++i)
        expected.push_back("C\t0\t" + std::to_string(i) + "\t" + std::to_string(i % 3) + "\tT\t" + Utf8(texts[i]));
    ExpectSameLines(xlrd, expected);
}

// Readers take each 4-byte formatting run from one record: whatever room is left before a
// record's end, no run is cut in two.
TEST(SST, RunsReachingARecordsEndAreNotSplit) {
    for (int gap = 0; gap <= 4; ++gap) {
        SCOPED_TRACE(gap);
        TSST table;
        std::vector<std::unique_ptr<TLabelSSTRecord>> cells;
        // The first string fills the SST record but for the next one's header and 8108
        // characters; the rest of those fill its CONTINUE record up to `gap` bytes.
        const WideString filler(100, u'f');
        WideString text;
        for (int i = 0; i < 8108 + 8223 - gap; ++i) text += char16_t(u'a' + i % 26);
        const TRichString rich{text, {{0, 1}, {5, 2}, {Word(text.size() - 1), 3}}};
        cells.push_back(std::make_unique<TLabelSSTRecord>(0, 0, 0, &table));
        cells.back()->SetAsString(filler);
        cells.push_back(std::make_unique<TLabelSSTRecord>(1, 0, 0, &table));
        cells.back()->SetAsRichString(rich);
        table.FixRefs();

        TMemoryStream out;
        table.SaveToStream(&out);
        EXPECT_EQ(out.Size(), table.TotalSize());
        TSST back;
        Reload(out, back);
        ASSERT_EQ(back.Count(), 2);
        EXPECT_EQ(back.EntryText(back.GetItems(1)), text);
        EXPECT_EQ(back.EntryRuns(back.GetItems(1)), rich.RTFRuns);

        TTempDir tmp;
        const std::string file = tmp.File("runs.xls");
        WriteOneSheet(file, table, cells);
        std::string errors;
        std::vector<std::string> xlrd = XlrdDump(file, errors, true, true);
        ASSERT_TRUE(errors.empty()) << errors.substr(0, 2000);
        ExpectSameLines(xlrd, {"S\t0\t" + Utf8(u"시트 하나"), "C\t0\t0\t0\tT\t" + Utf8(filler),
                               "C\t0\t1\t0\tT\t" + Utf8(text),
                               "R\t0\t1\t0\t0:1 5:2 " + std::to_string(text.size() - 1) + ":3"});
    }
}

TEST(SST, ReferencesFollowTheCells) {
    TSST table;
    TLabelSSTRecord a(0, 0, 15, &table), b(1, 0, 15, &table);
    a.SetAsString(u"같은 글");
    b.SetAsString(u"같은 글");
    ASSERT_EQ(a.EntryOffset(), b.EntryOffset());
    const Cardinal shared = Cardinal(a.EntryOffset());
    EXPECT_EQ(table.Refs(shared), 2u);
    EXPECT_EQ(table.Count(), 1);
    a.SetAsString(u"다른 글");
    EXPECT_EQ(table.Refs(shared), 1u);
    b.SetAsString(u"또 다른 글");
    EXPECT_EQ(table.Refs(shared), 0u);
    table.FixRefs();
    EXPECT_EQ(table.Count(), 2);
    {
        // A copy shares the entry.
        std::unique_ptr<TBaseRecord> copy = a.CopyTo();
        EXPECT_EQ(table.Refs(Cardinal(a.EntryOffset())), 2u);
        EXPECT_EQ(std::get<WideString>(static_cast<TLabelSSTRecord&>(*copy).GetValue()), u"다른 글");
    }
    EXPECT_EQ(table.Refs(Cardinal(a.EntryOffset())), 1u);
    TRichString rich{u"굵게", {{0, 5}, {1, 6}}};
    a.SetAsRichString(rich);
    EXPECT_EQ(a.GetAsRichString().Value, u"굵게");
    EXPECT_EQ(a.GetAsRichString().RTFRuns, rich.RTFRuns);
}

TEST(SST, ManyCellsOfOneTextKeepItOnSave) {
    // 65,536 or more cells with one text ("재학" on every row) must not wrap the count of
    // references to 0 and lose the text on saving.
    TSST table;
    std::vector<std::unique_ptr<TLabelSSTRecord>> cells;
    for (int i = 0; i < 70000; ++i) {
        cells.push_back(std::make_unique<TLabelSSTRecord>(Word(i), 0, 15, &table));
        cells.back()->SetAsString(u"재학");
    }
    EXPECT_EQ(table.Refs(table.GetItems(0)), 70000u);
    table.FixRefs();
    EXPECT_EQ(table.Count(), 1);
    TMemoryStream out;
    table.SaveToStream(&out);
    EXPECT_EQ(le::Load32(out.Bytes().data() + 4), 70000u);  // total references
}

TEST(SST, LongestTextIsKeptAndLongerRefused) {
    TSST table;
    TLabelSSTRecord cell(0, 0, 15, &table);
    cell.SetAsString(WideString(65535, u'k'));
    TMemoryStream out;
    table.SaveToStream(&out);
    TSST back;
    Reload(out, back);
    EXPECT_EQ(back.EntryText(back.GetItems(0)).size(), 65535u);
    try {
        cell.SetAsString(WideString(65536, u'k'));
        ADD_FAILURE() << "a count of 65,536 would be written as 0";
    } catch (const EWorkbookException& e) {
        EXPECT_NE(e.Message().find("String too large"), std::string::npos);
    }
    EXPECT_EQ(cell.GetAsString().size(), 65535u);  // the cell keeps its text
}

TEST(SST, WideEntryOfLatinCharactersIsWrittenEightBit) {
    TBytes sst;
    Append32(sst, 1);
    Append32(sst, 1);
    AppendBytes(sst, {3, 0, 1});
    AppendBytes(sst, Utf16(u"abc"));
    auto r = Next(StreamOf(Rec(BiffIds::SST, sst)).get());
    TSST table;
    table.Load(static_cast<TSSTRecord*>(r.get()));
    table.AddRef(table.GetItems(0));
    TMemoryStream out;
    table.SaveToStream(&out);
    EXPECT_EQ(TBytes(out.Bytes().begin() + 12, out.Bytes().begin() + 18), (TBytes{3, 0, 0, 'a', 'b', 'c'}));
}

TEST(SST, ExtSSTBuckets) {
    TSST empty;
    TMemoryStream out;
    empty.SaveToStream(&out);
    TBytes expected = Rec(BiffIds::SST, {0, 0, 0, 0, 0, 0, 0, 0});
    AppendBytes(expected, Rec(BiffIds::EXTSST, {8, 0}));
    EXPECT_EQ(out.Bytes(), expected);

    TSST table;
    for (int i = 0; i < 1000; ++i) table.AddString(u"s" + WideString(std::size_t(i % 50), u'x') + char16_t(u'0' + i % 10) + char16_t(0x4E00 + i), {});
    ASSERT_EQ(table.Count(), 1000);
    TMemoryStream o2;
    table.SaveToStream(&o2);
    const TBytes& b = o2.Bytes();
    const std::size_t ext = std::size_t(table.SSTRecordSize());
    EXPECT_EQ(le::Load16(&b[ext]), BiffIds::EXTSST);
    EXPECT_EQ(le::Load16(&b[ext + 2]), 2 + 8 * 125);
    EXPECT_EQ(le::Load16(&b[ext + 4]), 8);
    // Bucket k points at string 8k: its position and its offset in its record.
    EXPECT_EQ(le::Load32(&b[ext + 6 + 8 * 3]), table.SavedPosition(8 * 3));
    EXPECT_EQ(le::Load16(&b[ext + 6 + 8 * 3 + 4]), table.SavedOffset(8 * 3));
    // ... and that is where the string's count lies, in the record that holds its header.
    const Cardinal pos = table.SavedPosition(8 * 3);
    EXPECT_EQ(le::Load16(&b[pos]), le::Load16(table.GetEntry(table.GetItems(8 * 3)) + TSST::HeaderSize));
    EXPECT_GT(pos, 0u);
}

TEST(SST, IndexBeyondTheTableIsRefused) {
    TSST table;
    table.AddString(u"only", {});
    TBytes body(10, 0);
    body[6] = 1;
    auto r = Make(BiffIds::LABELSST, body);
    try {
        static_cast<TLabelSSTRecord&>(*r).AttachToSST(&table);
        ADD_FAILURE();
    } catch (const EWorkbookException& e) {
        EXPECT_EQ(e.Message(), "Error reading Excel records. File invalid");
    }
}
