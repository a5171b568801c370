// Hyperlinks and notes: link bodies written and read back by kind, their bounds, screen
// tips, sorted writing and deleted ranges; notes made with their comment shapes, found by
// object id, and refused outside the sheet.
#include <gtest/gtest.h>

#include <functional>

#include "BiffTestUtil.h"
#include "FormulaTestUtil.h"
#include "spreadsheet/UBiffHyperLink.h"
#include "spreadsheet/UBiffNotes.h"
#include "spreadsheet/UBiffOdraw.h"

using namespace bifftest;
using formulatest::MessageOf;

namespace {

// Builds hyperlink and note records in memory, edits them through their lists, and checks both the
// objects and the bytes they write. The link tests turn THyperLink values, made by the helper here
// with unset texts left empty, into THLinkRecord objects, and Reread passes a record through a
// stream so that writer and reader are checked against each other. The note tests need a TDrawing
// beside the TNoteList, because a note's text is reached through its shape in the drawing. Refused
// moves are checked for their message and for positions left as they were.
THyperLink Link(THyperLinkType type, const WideString& text, const WideString& description = u"",
                const WideString& mark = u"", const WideString& tip = u"", const WideString& frame = u"") {
    THyperLink l;
    l.LinkType = type;
    l.Text = text;
    l.Description = description;
    l.TextMark = mark;
    l.Hint = tip;
    l.TargetFrame = frame;
    return l;
}

// The record as it comes back from a stream.
std::unique_ptr<THLinkRecord> Reread(THLinkRecord& link) {
    TMemoryStream out;
    link.SaveToStream(&out);
    // TotalSize covers the tip record as well as the link, so a link with a tip fails here if
    // either one is miscounted.
    EXPECT_EQ(out.Size(), link.TotalSize());
    auto s = StreamOf(out.Bytes());
    // A single Next brings back the link together with its tip: the Hint compared by the caller
    // comes from this one call.
    std::unique_ptr<TBaseRecord> r = Next(s.get());
    return std::unique_ptr<THLinkRecord>(dynamic_cast<THLinkRecord*>(r.release()));
}
}  // namespace

TEST(HyperLinks, WrittenAndReadBackByKind) {
    const struct {
        const char* Name;
        THyperLink Link;
        Cardinal Flags;
        std::size_t BodySize;
    } cases[] = {
        {"URL with description", Link(hl_URL, u"http://x", u"desc"), 0x17, 32 + (4 + 10) + 16 + (4 + 18)},
        {"file two levels up", Link(hl_LocalFile, u"..\\..\\a\\b.xls"), 0x01, 32 + 51 + 7},
        {"file with Hangul", Link(hl_LocalFile, u"\uC131\uC801.xls"), 0x01, 32 + 51 + 6 + (4 + 2 + 2 * 6)},
        {"UNC", Link(hl_UNC, u"\\\\srv\\share\\f.xls"), 0x103, 32 + 4 + 2 * 18},
        {"in this workbook", Link(hl_CurrentWorkbook, u"", u"", u"Sheet2!A1"), 0x08, 32 + 4 + 20},
        {"all texts and a tip", Link(hl_URL, u"http://y", u"d", u"m", u"\uD301", u"_blank"), 0x9F,
         32 + 8 + 18 + 16 + 22 + 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        THLinkRecord link({1, 2, 3, 4}, c.Link);
        EXPECT_EQ(link.OptionFlags(), c.Flags);
        EXPECT_EQ(link.DataSize(), c.BodySize);
        auto back = Reread(link);
        ASSERT_TRUE(back);
        const THyperLink got = back->GetProperties();
        EXPECT_EQ(got.LinkType, c.Link.LinkType);
        EXPECT_EQ(got.Text, c.Link.Text);
        EXPECT_EQ(got.Description, c.Link.Description);
        EXPECT_EQ(got.TextMark, c.Link.TextMark);
        EXPECT_EQ(got.TargetFrame, c.Link.TargetFrame);
        EXPECT_EQ(got.Hint, c.Link.Hint);
        EXPECT_EQ(back->GetCellRange(), (TBiffCellRange{1, 2, 3, 4}));
        if (!c.Link.Hint.empty()) EXPECT_EQ(back->ScreenTip()->GetWordAt(2), 2);  // its range follows the link
    }
    // The Hangul path keeps a '?' in its 8-bit form.
    THLinkRecord file({0, 0, 0, 0}, Link(hl_LocalFile, u"\uC131.xls"));
    // The path bytes start after the 32 fixed bytes, a 16-byte identifier, a 2-byte count of
    // levels up and a 4-byte length.
    EXPECT_EQ(file.GetByteAt(32 + 16 + 6), '?');
}

TEST(HyperLinks, TipsReplacedAndRemoved) {
    THLinkRecord link({0, 0, 0, 0}, Link(hl_URL, u"http://a", u"", u"", u"one"));
    link.SetProperties(Link(hl_URL, u"http://a", u"", u"", u"two"));
    EXPECT_EQ(link.GetProperties().Hint, u"two");
    link.SetProperties(Link(hl_URL, u"http://a"));
    EXPECT_FALSE(link.ScreenTip());
    // With the tip gone the total is just the 4-byte record header and the body, so a leftover tip
    // would show up as extra size.
    EXPECT_EQ(link.TotalSize(), 4 + Int64(link.DataSize()));
}

TEST(HyperLinks, FieldsPastTheBodyAreRefused) {
    // The body is 102 bytes: 32 fixed, 14 for the description, 16 of identifier, 26 for the URL
    // and 14 for the mark. The URL's characters lie at 66 to 87, so cutting 20 bytes off the end
    // leaves 82 and stops inside them. Cutting at 34 leaves half of the description's count, which
    // starts at 32.
    THLinkRecord good({0, 0, 0, 0}, Link(hl_URL, u"http://abc", u"desc", u"mark"));
    const std::vector<Byte> body = good.Data().ToVector();
    const struct {
        const char* Name;
        std::vector<Byte> Body;
    } cases[] = {
        {"cut inside the URL", std::vector<Byte>(body.begin(), body.end() - 20)},
        {"cut inside a count", std::vector<Byte>(body.begin(), body.begin() + 34)},
        {"count past the body", [&] {
             std::vector<Byte> b = body;
             // The description's count becomes 0x0FFFFFFF characters, far more than the body
             // holds.
             b[32] = 0xFF, b[33] = 0xFF, b[34] = 0xFF, b[35] = 0x0F;
             return b;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Built outside MessageOf on purpose: these bodies are long enough for the constructor,
        // and the bad text is only noticed when GetProperties reads it.
        THLinkRecord r(BiffIds::HLINK, c.Body);
        EXPECT_EQ(MessageOf([&] { r.GetProperties(); }), BiffMessages::ErrExcelInvalid);
    }
    // A count of 0 is an empty text.
    std::vector<Byte> zero(body.begin(), body.begin() + 32);
    // Offset 28 holds the low byte of the option flags. 0x14 leaves the description as the only
    // text, so the body can end right after its 4-byte count.
    zero[28] = 0x14;
    zero.resize(36, 0);
    EXPECT_EQ(THLinkRecord(BiffIds::HLINK, zero).GetProperties().Description, u"");
    // Here the constructor itself refuses, as 20 bytes cannot hold the 32 fixed ones.
    EXPECT_EQ(MessageOf([] { THLinkRecord(BiffIds::HLINK, std::vector<Byte>(20, 0)); }), "Record with ID 0x1B8 is invalid");
}

TEST(HyperLinks, ListWritesSortedAndDeletesRanges) {
    THLinkList list;
    // Added in falling order, so the order seen after saving comes from SaveToStream, which sorts
    // the list itself and not just the output.
    for (Integer row : {20, 6, 5})
        list.Add(new THLinkRecord({0, row, 0, row + 1}, Link(hl_URL, u"http://r")));
    TMemoryStream out;
    list.SaveToStream(&out);
    EXPECT_EQ(out.Size(), list.TotalSize());
    EXPECT_EQ(list.Items(0)->FirstRow(), 5);
    EXPECT_EQ(list.Items(2)->FirstRow(), 20);
    TSheetInfo info;
    info.InsertSheet = info.FormulaSheet = 0;
    // Rows 5 to 9 go: the link on 6-7 goes, the one on 20-21 moves to 15-16, 5-6 goes.
    list.DeleteRange({0, 5, 255, 9}, 1, 0, info);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0)->FirstRow(), 15);
    EXPECT_EQ(list.Items(0)->LastRow(), 16);
    // A move past the last row is refused and moves nothing.
    THLinkRecord low({0, 65530, 0, 65535}, Link(hl_URL, u"http://r"));
    // Five rows go in at row 100. The first row would still fit at 65535, but the last would
    // become 65540, so both ends must be checked before either is changed.
    EXPECT_EQ(MessageOf([&] { low.ArrangeInsertRange({0, 100, 255, 104}, 1, 0, info); }),
              "Too many entries for this kind of record (65540 out of a maximum of 65535)");
    EXPECT_EQ(low.FirstRow(), 65530);
}

// Links wholly inside a range are copied by the offsets, with their tips; a list copying
// from itself does not copy what it appended; inserting copies of rows and of columns puts
// a copy of each source link on each copy.
TEST(HyperLinks, CopiedByRangeAndWithInsertedCopies) {
    THLinkList list;
    list.Add(new THLinkRecord({1, 2, 1, 2}, Link(hl_URL, u"http://in", u"", u"", u"tip")));
    list.Add(new THLinkRecord({1, 2, 3, 2}, Link(hl_URL, u"http://wide")));
    list.Add(new THLinkRecord({0, 9, 0, 9}, Link(hl_URL, u"http://below")));
    // The range is columns 0-2 and rows 0-5. The second link reaches column 3 and the third is on
    // row 9, so only the first is copied, 10 rows down and 1 column right.
    list.CopyObjectsFrom(list, {0, 0, 2, 5}, 10, 1);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Items(3)->GetCellRange(), (TBiffCellRange{2, 12, 2, 12}));
    ASSERT_TRUE(list.Items(3)->ScreenTip());
    // Zero offsets over the whole sheet put each copy inside the source range, where a loop that
    // reread Count() would never end.
    list.CopyObjectsFrom(list, {0, 0, 255, 65535}, 0, 0);
    EXPECT_EQ(list.Count(), 8) << "each link once, not the ones appended meanwhile";

    THLinkList rows;
    rows.Add(new THLinkRecord({1, 2, 1, 2}, Link(hl_URL, u"http://a")));
    rows.Add(new THLinkRecord({1, 9, 1, 9}, Link(hl_URL, u"http://b")));
    TSheetInfo info;
    info.InsertSheet = info.FormulaSheet = 0;
    rows.InsertAndCopyRange({0, 1, 255, 3}, 5, 0, 2, 0, info);  // rows 2-4 twice at row 6
    std::vector<Integer> at;
    for (int i = 0; i < rows.Count(); ++i) at.push_back(rows.Items(i)->FirstRow());
    // The link on row 2 is one row into the source band of rows 1-3, so its copies land one row
    // into each inserted band: 5 + 1 and 5 + 3 + 1. Copies are appended, so the moved links come
    // first.
    EXPECT_EQ(at, (std::vector<Integer>{2, 15, 6, 9})) << "b pushed down by the six rows, a copied to rows 6 and 9";
    THLinkList cols;
    cols.Add(new THLinkRecord({2, 4, 2, 4}, Link(hl_URL, u"http://c")));
    cols.InsertAndCopyRange({2, 0, 2, 65535}, 0, 0, 0, 1, info);  // column C before A
    ASSERT_EQ(cols.Count(), 2);
    // The insertion lies before the source column, so the original shifts from 2 to 3 while its
    // copy takes column 0.
    EXPECT_EQ(cols.Items(0)->FirstCol(), 3);
    EXPECT_EQ(cols.Items(1)->FirstCol(), 0);
}

TEST(Notes, CommentsWithTheirShapes) {
    // The drawing is given a pointer to the group, so the group is declared first and destroyed
    // after it.
    TDrawingGroup group;
    TDrawing drawing(&group, nullptr);
    TNoteList notes;
    TImageProperties p;
    p.Col1 = 2, p.Row1 = 1, p.Col2 = 4, p.Row2 = 5;
    TNoteRecord* a = notes.AddNewComment(3, 1, u"\uBA54\uBAA8 \uB0B4\uC6A9", &drawing, p);
    TNoteRecord* b = notes.AddNewComment(0, 0, u"plain", &drawing, p);
    EXPECT_EQ(a->GetText(), u"\uBA54\uBAA8 \uB0B4\uC6A9");
    EXPECT_EQ(b->GetText(), u"plain");
    EXPECT_NE(a->ObjId(), b->ObjId());
    EXPECT_EQ(notes.Find(3, 1), a);
    const struct {
        Integer Row, Column;
        const char* Message;
    } bad[] = {
        {65536, 0, "The index \"65536\" of the property \"Row\" is not in the range 0-65535"},
        {-1, 0, "The index \"-1\" of the property \"Row\" is not in the range 0-65535"},
        {0, 256, "The index \"256\" of the property \"Column\" is not in the range 0-255"},
    };
    for (const auto& c : bad) EXPECT_EQ(MessageOf([&] { notes.AddNewComment(c.Row, c.Column, u"x", &drawing, p); }), c.Message);
    // The refused calls must not leave a note behind in the list.
    EXPECT_EQ(notes.NoteCount(), 2);
    // A note whose shape is gone has no text and no pointer to it.
    drawing.Clear();
    EXPECT_EQ(a->Shape(), nullptr);
    EXPECT_EQ(a->GetText(), u"");
}

TEST(Notes, ShapesFoundByObjectIdOncePerShape) {
    TDrawingGroup group;
    TDrawing drawing(&group, nullptr);
    TImageProperties p;
    p.Col2 = p.Row2 = 1;
    TOdrawClientDataRecord* shape = drawing.AddNewComment(p);
    auto note = [&](Word id) {
        std::vector<Byte> b(10, 0);
        // Bytes 6 and 7 hold the object id. Only the low byte is filled, which is enough for the
        // small ids used here; row and column stay 0 until SetRow.
        b[6] = Byte(id);
        return new TNoteRecord(BiffIds::NOTE, b);
    };
    TNoteList notes;
    notes.AddRecord(note(shape->ObjId()));
    auto* second = note(shape->ObjId());
    second->SetRow(1);
    notes.AddRecord(second);
    auto* missing = note(77);
    missing->SetRow(2);
    notes.AddRecord(missing);
    // Both notes carry the same id, but a shape is given to one note only: the one on row 0 gets
    // it and the one on row 1 stays without. No shape has the id 77.
    notes.FixDwgIds(&drawing);
    EXPECT_EQ(notes.Find(0, 0)->Shape(), shape);
    EXPECT_EQ(notes.Find(1, 0)->Shape(), nullptr);
    EXPECT_EQ(notes.Find(2, 0)->Shape(), nullptr);
}

TEST(Notes, MoveWithRowsAndGoWithDeletedOnes) {
    TDrawingGroup group;
    TDrawing drawing(&group, nullptr);
    TNoteList notes;
    TImageProperties p;
    p.Col2 = p.Row2 = 1;
    for (Integer row : {2, 10, 12}) notes.AddNewComment(row, 1, u"n", &drawing, p);
    TSheetInfo info;
    info.InsertSheet = info.FormulaSheet = 0;
    // Three rows go in at row 5, so the notes on 10 and 12 move to 13 and 15 and the one on 2
    // stays.
    notes.ArrangeInsertRowsAndCols(5, 3, 0, 0, info);
    EXPECT_TRUE(notes.Find(2, 1));
    EXPECT_TRUE(notes.Find(13, 1));
    EXPECT_TRUE(notes.Find(15, 1));
    // Rows 13 and 14 go: the note on 13 goes with its shape, the one on 15 comes up to 13.
    const Word goneId = notes.Find(13, 1)->ObjId();
    // A negative count deletes that many rows, starting at the given one.
    notes.ArrangeInsertRowsAndCols(13, -2, 0, 0, info);
    EXPECT_EQ(notes.NoteCount(), 2);
    EXPECT_TRUE(notes.Find(13, 1));
    EXPECT_FALSE(drawing.FindObjId(goneId));
    EXPECT_EQ(notes.Find(13, 1)->GetText(), u"n");
    EXPECT_EQ(MessageOf([&] { notes.ArrangeInsertRowsAndCols(0, 65530, 0, 0, info); }),
              "Too many entries for this kind of record (65543 out of a maximum of 65535)");
    // Row 2 could have moved to 65532, but 13 + 65530 is past the end, and one note that does not
    // fit keeps all of them in place.
    EXPECT_TRUE(notes.Find(2, 1));
}
