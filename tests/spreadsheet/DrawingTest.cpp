// Drawing trees on streams built here: reading across BIFF records with the shapes' OBJ and
// TXO records between them, writing back through the planned split, the checks that refuse
// malformed trees, anchors moving with rows and columns, the picture store, comment texts,
// shape copies and rules, and the MD5 digest that identifies pictures.
#include <gtest/gtest.h>

#include <functional>

#include "BiffTestUtil.h"
#include "FormulaTestUtil.h"
#include "MetafileSamples.h"
#include "platform/rtl/Assert.h"
#include "spreadsheet/UBiffClientData.h"
#include "spreadsheet/UBiffMD5.h"
#include "spreadsheet/UBiffOdraw.h"

using namespace bifftest;
using formulatest::MessageOf;

namespace {


// Office drawing records.
TBytes Atom(Word pre, Word type, const TBytes& body) {
    // An atom is an 8-byte header and its body: the 16-bit pre word (low 4 bits version, upper 12
    // bits instance), the 16-bit type and the 32-bit body length. The length leaves the header
    // out, so an empty atom takes 8 bytes and says 0. The cuts at "end - 8" below rely on this.
    TBytes b;
    Append16(b, pre);
    Append16(b, type);
    Append32(b, Cardinal(body.size()));
    AppendBytes(b, body);
    return b;
}
// A container is an atom whose body is its children with their headers, marked by 0xF in the low 4
// bits of pre. The length comes from the joined children, so a tree built here is consistent by
// itself and a malformed one has to be spelled out by hand.
TBytes Box(Word type, std::initializer_list<TBytes> children, Word pre = 0x000F) {
    return Atom(pre, type, Concat(children));
}
TBytes Words32(std::initializer_list<Cardinal> values) {
    TBytes b;
    for (Cardinal v : values) Append32(b, v);
    return b;
}
// Order in the body: flag, then column, x offset, row, y offset for the first corner and again for
// the second. The four offsets are 0 here, which gives 9 words, an 18-byte body and a 26-byte
// atom.
TBytes Anchor(Word flag, Word col1, Word row1, Word col2, Word row2) {
    TBytes b;
    for (Word w : {flag, col1, Word(0), row1, Word(0), col2, Word(0), row2, Word(0)}) Append16(b, w);
    return Atom(0, 0xF010, b);
}
TBytes Sp(Cardinal id) { return Atom(0x0C92, 0xF00A, Words32({id, 0x0A00})); }
// The number of shapes in the drawing, then the last shape id given out. New shapes are numbered
// on from the second value.
TBytes Dg(Cardinal count, Cardinal last) { return Atom(0x0010, 0xF008, Words32({count, last})); }
TBytes ClientData() { return Atom(0, 0xF011, {}); }
TBytes ClientText() { return Atom(0, 0xF00D, {}); }
// The entries come first, 6 bytes each (id, value), then the complex data of them all. The entry
// count goes into the upper 12 bits of pre: one entry gives 0x0013, two give 0x0023. In an id,
// 0x8000 marks complex data, whose value is then its length, and 0x4000 a picture store position.
TBytes Opt(std::initializer_list<std::pair<Word, Cardinal>> props, const TBytes& complex = {}) {
    TBytes b;
    for (const auto& p : props) {
        Append16(b, p.first);
        Append32(b, p.second);
    }
    AppendBytes(b, complex);
    return Atom(Word(props.size() << 4 | 3), 0xF00B, b);
}
// The object id is the fourth word, at byte offset 6.
TBytes ObjBody(Word type, Word id) {
    TBytes b;
    for (Word w : {Word(0x15), Word(0x12), type, id, Word(0x6011)}) Append16(b, w);
    // The first sub-record is its 4-byte header plus the 0x12 bytes it announces, 22 in total. The
    // five words above fill 10 of them and the rest is zero.
    b.resize(22, 0);
    b.resize(26, 0);  // end sub-record
    return b;
}
TBytes Obj(Word type, Word id) { return Rec(BiffIds::OBJ, ObjBody(type, id)); }
// A TXO body has 18 bytes: the text length in characters at offset 10 and the length of the
// formatting runs in bytes at offset 12. An empty text has no runs, hence 0 there, otherwise two
// runs of 8 bytes. The text and the runs follow in CONTINUE records that the caller adds.
TBytes TxoRec(Word length) {
    TBytes b(18, 0);
    b[0] = 0x12, b[1] = 0x02;
    b[10] = Byte(length), b[11] = Byte(length >> 8);
    b[12] = length ? 16 : 0;
    return Rec(BiffIds::TXO, b);
}
// Two runs of 8 bytes, the size TxoRec announces. The first starts at character 0, the second at
// the text's length, which closes the list.
TBytes Runs(Word length) {
    TBytes b(16, 0);
    b[8] = Byte(length), b[9] = Byte(length >> 8);
    return Rec(BiffIds::CONTINUE, b);
}

// A picture store entry for bytes of the type, as a file would hold it.
TBytes Bse(const TBytes& picture) {
    // An entry is 36 fixed bytes, then the embedded picture atom: an 8-byte header, a 16-byte id,
    // one tag byte and the picture. Its body is thus 61 bytes longer than the picture. The size at
    // offset 20 and the reference count at offset 24 stay 0. The id is made from the picture's
    // length alone, so two pictures of equal length would get the same one.
    TBytes body(36, 0);
    body[0] = 6, body[1] = 4;
    for (int i = 0; i < 16; ++i) body[std::size_t(2 + i)] = Byte(picture.size() + i);
    TBytes blip(17, 0xAB);
    AppendBytes(blip, picture);
    AppendBytes(body, Atom(0x06E0, 0xF01E, blip));
    return Atom(0x0062, 0xF007, body);
}

TBytes GroupTree(std::initializer_list<TBytes> entries) {
    // The store's header carries the number of entries in its upper 12 bits, as a property table
    // does: two entries give 0x002F.
    TBytes store;
    for (const TBytes& e : entries) AppendBytes(store, e);
    return Box(0xF000, {Atom(0, 0xF006, Words32({1026, 2, 2, 1, 1, 2})), Atom(Word(entries.size() << 4 | 0xF), 0xF001, store)});
}

// Without a tree the group makes its own empty records, otherwise it reads the given one. A
// TDrawing is handed the group's address, so the fixture is declared before the drawing and
// outlives it.
struct TGroupFixture {
    TDrawingGroup group;
    explicit TGroupFixture(const TBytes& tree = {}) {
        if (tree.empty()) {
            group.EnsureDwgGroup();
            return;
        }
        auto s = StreamOf(Rec(BiffIds::MSODRAWINGGROUP, tree));
        group.LoadFromStream(s.get(), Next(s.get()));
    }
};

// Loads a drawing from a record stream that starts with its first MSODRAWING record; the
// stream's position after it is returned through rest.
// A sheet's drawing is always followed by more records (a picture's OBJ looks at the next
// header): an EOF record is appended.
void LoadDrawing(TDrawing& d, const TBytes& records, Int64* rest = nullptr) {
    auto s = StreamOf(Concat({records, Rec(BiffIds::EOF_, {})}));
    // Next reads the first record from the stream; LoadFromStream takes it and fetches the records
    // that follow by itself.
    d.LoadFromStream(s.get(), Next(s.get()), nullptr);
    // The 4 bytes taken off are the appended EOF record, a header without a body. A drawing that
    // stops where it should, with nothing behind it, gives 0.
    if (rest) *rest = s->Size() - s->Position() - 4;
}

TBytes SaveDrawing(TDrawing& d) {
    TMemoryStream out;
    d.SaveToStream(&out);
    // The size a drawing announces before it is written must match what it writes. It is an EXPECT
    // because an ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(d.TotalSize(), out.Size());
    return out.Bytes();
}

// The first shape is the patriarch, the group shape 1024 that holds the others. It counts as a
// shape, so two shapes give Dg(3, 1026). The shapes passed in are expected to be numbered from
// 1025 without gaps, or the last id in the DG atom does not fit them.
TBytes SheetTree(std::initializer_list<TBytes> shapes) {
    TBytes patriarch = Box(0xF004, {Atom(1, 0xF009, TBytes(16, 0)), Atom(2, 0xF00A, Words32({1024, 5}))});
    for (const TBytes& s : shapes) AppendBytes(patriarch, s);
    return Box(0xF002, {Dg(Cardinal(shapes.size() + 1), 1024 + Cardinal(shapes.size())), Atom(0xF, 0xF003, patriarch)});
}

// The bytes of a tree split at the given points into MSODRAWING records, with the records
// in between.
struct TPiece {
    TBytes Drawing;
    TBytes After;
};
// The cuts may fall anywhere in the tree, because container lengths count tree bytes only and
// ignore the record headers put between them. An empty After puts two MSODRAWING records next to
// each other.
TBytes Split(const std::vector<TPiece>& pieces) {
    TBytes b;
    for (const TPiece& p : pieces) {
        AppendBytes(b, Rec(BiffIds::MSODRAWING, p.Drawing));
        AppendBytes(b, p.After);
    }
    return b;
}

}  // namespace

TEST(DrawingTree, LoadedAndSavedUnchanged) {
    // Types the reader has no class for must survive a load and a save byte for byte, the atom
    // with its instance bits and the box with its children.
    const TBytes unknownAtom = Atom(0x0123, 0xF0AA, {1, 2, 3, 4, 5});
    const TBytes unknownBox = Box(0xF0BB, {Atom(0, 0xF0CC, {9}), Atom(0, 0xF0CD, {})});
    const TBytes shape1 = Box(0xF004, {Sp(1025), unknownAtom, Anchor(2, 1, 2, 3, 4), ClientData()});
    const TBytes shape2 = Box(0xF004, {Sp(1026), unknownBox, Anchor(0, 5, 6, 7, 8), ClientData(), ClientText()});
    const TBytes tree = SheetTree({shape1, shape2});
    // Each piece ends with a client data atom; its OBJ or TXO follows.
    const std::size_t cut1 = tree.size() - shape2.size(), cut2 = tree.size() - 8;
    // The text's CONTINUE starts with an option byte, 0 for one byte per character, so "hi" takes
    // 3 bytes.
    const TBytes txo = Concat({TxoRec(2), Rec(BiffIds::CONTINUE, {0, 'h', 'i'}), Runs(2)});
    // cut1 lies right behind the client data of the first shape. cut2 leaves only the last 8
    // bytes, the empty client text atom, for the third piece, whose TXO follows it.
    const TBytes stream = Split({{TBytes(tree.begin(), tree.begin() + std::ptrdiff_t(cut1)), Obj(8, 1)},
                                 {TBytes(tree.begin() + std::ptrdiff_t(cut1), tree.begin() + std::ptrdiff_t(cut2)), Obj(8, 2)},
                                 {TBytes(tree.begin() + std::ptrdiff_t(cut2), tree.end()), txo}});
    TGroupFixture g;
    TDrawing d(&g.group, nullptr);
    Int64 rest = -1;
    LoadDrawing(d, Concat({stream, Rec(0x0999, {1})}), &rest);
    EXPECT_EQ(rest, 5);  // the record after the drawing is left to the sheet
    // Equality here covers the split as well: the writer must end an MSODRAWING record after a
    // client atom, put that atom's OBJ or TXO there, and open a new record for the rest of the
    // tree.
    EXPECT_EQ(SaveDrawing(d), stream);
    EXPECT_EQ(d.Cache().LastObjId, 2);
    // ObjCache holds client data and client text atoms together in tree order: entries 0 and 1 are
    // the two OBJs, entry 2 is the text box.
    EXPECT_EQ(d.FindObjId(2), d.Cache().ObjCache->Items(1));
    auto* text = dynamic_cast<TOdrawClientTextBoxRecord*>(d.Cache().ObjCache->Items(2));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->GetValue(), u"hi");
}

TEST(DrawingTree, ReadAcrossRecordBoundaries) {
    const TBytes shape = Box(0xF004, {Sp(1025), Atom(0, 0xF0AA, {}), Anchor(0, 1, 1, 2, 2), ClientData()});
    // The tree has 146 bytes: 24 up to the end of the DG atom, 8 for the shape container's header,
    // 48 for the patriarch and 66 for the shape. The cut at 50 in the last case falls 2 bytes into
    // the body of the patriarch's first atom.
    const TBytes tree = SheetTree({shape});
    const struct {
        const char* Name;
        TBytes Stream;
    } cases[] = {
        // A record header cut after 3 bytes, the rest in a CONTINUE record.
        {"header across CONTINUE",
         Concat({Rec(BiffIds::MSODRAWING, TBytes(tree.begin(), tree.begin() + 19)),
                 Rec(BiffIds::CONTINUE, TBytes(tree.begin() + 19, tree.end())), Obj(8, 1)})},
        // The next drawing bytes in the OBJ record's CONTINUE.
        {"drawing bytes after an OBJ",
         Concat({Rec(BiffIds::MSODRAWING, TBytes(tree.begin(), tree.end() - 8)), Obj(8, 1),
                 Rec(BiffIds::CONTINUE, TBytes(tree.end() - 8, tree.end())), Obj(8, 2)})},
        {"body across two MSODRAWING records",
         Split({{TBytes(tree.begin(), tree.begin() + 50), {}}, {TBytes(tree.begin() + 50, tree.end()), Obj(8, 1)}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TGroupFixture g;
        TDrawing d(&g.group, nullptr);
        // The second case holds a client data atom in the middle: give it a shape of its own.
        if (std::string(c.Name) == "drawing bytes after an OBJ") {
            const TBytes two = SheetTree({Box(0xF004, {Sp(1025), ClientData()}), Box(0xF004, {Sp(1026), ClientData()})});
            // A shape of one SP atom (16 bytes) and one client data atom (8 bytes) in an 8-byte
            // container takes 32 bytes. The cut therefore falls exactly between the shapes, where
            // the first OBJ belongs.
            const std::size_t cut = two.size() - 32;
            LoadDrawing(d, Concat({Rec(BiffIds::MSODRAWING, TBytes(two.begin(), two.begin() + std::ptrdiff_t(cut))),
                                   Obj(8, 1), Rec(BiffIds::CONTINUE, TBytes(two.begin() + std::ptrdiff_t(cut), two.end())),
                                   Obj(8, 2)}));
            EXPECT_EQ(d.Cache().ObjCache->Count(), 2);
            EXPECT_EQ(d.Cache().LastObjId, 2);
            continue;
        }
        ASSERT_EQ(MessageOf([&] { LoadDrawing(d, c.Stream); }), "");
        ASSERT_TRUE(d.Container());
        // The size without split counts the tree with its root header but none of the MSODRAWING
        // or CONTINUE headers, so it does not depend on how the input was cut.
        EXPECT_EQ(d.Container()->TotalSizeNoSplit(), Int64(tree.size()));
        EXPECT_EQ(d.Cache().AnchorCache->Count(), 1);
        // Written again in one piece, the tree is what was read.
        EXPECT_EQ(SaveDrawing(d), Concat({Rec(BiffIds::MSODRAWING, tree), Obj(8, 1)}));
    }
}

TEST(DrawingTree, MalformedTreesFailFast) {
    // Seventy boxes around one atom come to 568 bytes with consistent lengths. The tree fits into
    // one record, so only a limit on the depth can refuse it.
    TBytes bomb = Atom(0, 0xF0AA, {});
    for (int i = 0; i < 70; ++i) bomb = Box(0xF0BB, {bomb});
    const TBytes okShape = Box(0xF004, {Sp(1025), ClientData()});
    const TBytes okTree = SheetTree({okShape});
    // The id 0x8380 has the complex bit, so its value 40 is a length, but only 2 bytes follow the
    // entry.
    TBytes longOpt = Opt({{0x8380, 40}}, {'a', 0});
    // Lengths and counts that must be checked before they are used: the child's length reads
    // 0x7FFFFFF0 inside a parent of 8 bytes, the root's 0x10000000, and pre 0x0053 announces 5
    // entries (30 bytes) in a body of 6. Store positions count from 1, so with one entry in the
    // store both 0 and 2 are refused.
    const struct {
        const char* Name;
        TBytes Stream;
        std::string Message;
    } cases[] = {
        {"nesting bomb", Rec(BiffIds::MSODRAWING, Box(0xF002, {bomb})), BiffMessages::ErrBadOdrawRecord},
        {"child longer than its parent",
         Rec(BiffIds::MSODRAWING, Atom(0xF, 0xF002, TBytes{0, 0, 0xAA, 0xF0, 0xF0, 0xFF, 0xFF, 0x7F})),
         BiffMessages::ErrBadOdrawRecord},
        {"root longer than the stream", Rec(BiffIds::MSODRAWING, TBytes{0x0F, 0, 0x02, 0xF0, 0, 0, 0, 0x10}),
         BiffMessages::ErrBadOdrawRecord},
        {"OPT complex data past its body", Rec(BiffIds::MSODRAWING, SheetTree({Box(0xF004, {Sp(1025), longOpt})})),
         BiffMessages::ErrBadOdrawRecord},
        {"OPT entries past its body",
         Rec(BiffIds::MSODRAWING, SheetTree({Box(0xF004, {Sp(1025), Atom(0x0053, 0xF00B, TBytes(6, 0))})})),
         BiffMessages::ErrBadOdrawRecord},
        {"store position 0", Rec(BiffIds::MSODRAWING, SheetTree({Box(0xF004, {Sp(1025), Opt({{0x4104, 0}})})})),
         BiffMessages::ErrExcelInvalid},
        {"store position over the count",
         Rec(BiffIds::MSODRAWING, SheetTree({Box(0xF004, {Sp(1025), Opt({{0x4104, 2}})})})), BiffMessages::ErrExcelInvalid},
        {"short anchor", Rec(BiffIds::MSODRAWING, SheetTree({Box(0xF004, {Sp(1025), Atom(0, 0xF010, TBytes(10, 0))})})),
         BiffMessages::ErrBadOdrawRecord},
        {"short SP", Rec(BiffIds::MSODRAWING, SheetTree({Box(0xF004, {Atom(0, 0xF00A, TBytes(4, 0))})})),
         BiffMessages::ErrBadOdrawRecord},
        {"short DG", Rec(BiffIds::MSODRAWING, Box(0xF002, {Atom(0x10, 0xF008, TBytes(4, 0))})), BiffMessages::ErrBadOdrawRecord},
        {"second DG", Rec(BiffIds::MSODRAWING, Box(0xF002, {Dg(0, 1024), Dg(0, 1024)})), BiffMessages::ErrDupDg},
        {"SP outside a shape", Rec(BiffIds::MSODRAWING, Box(0xF002, {Sp(1025)})), BiffMessages::ErrBadOdrawRecord},
        {"anchor outside a shape", Rec(BiffIds::MSODRAWING, Box(0xF002, {Anchor(0, 1, 1, 1, 1)})),
         BiffMessages::ErrBadOdrawRecord},
        {"align rule", Rec(BiffIds::MSODRAWING, Box(0xF002, {Box(0xF005, {Atom(0, 0xF013, TBytes(8, 0))})})),
         "This file has a not implemented kind of record: Align Rule"},
        {"missing OBJ", Concat({Rec(BiffIds::MSODRAWING, SheetTree({okShape})), Rec(BiffIds::NOTE, TBytes(10, 0))}),
         BiffMessages::ErrUnsupportedDrawing},
        {"TXO where an OBJ belongs", Concat({Rec(BiffIds::MSODRAWING, SheetTree({okShape})), TxoRec(0)}),
         BiffMessages::ErrUnsupportedDrawing},
        {"stream ends inside the tree", Rec(BiffIds::MSODRAWING, TBytes(okTree.begin(), okTree.end() - 8)),
         BiffMessages::ErrBadOdrawRecord},
        {"other record inside the tree",
         Concat({Rec(BiffIds::MSODRAWING, TBytes(okTree.begin(), okTree.end() - 8)), Rec(0x0999, TBytes(8, 0))}),
         BiffMessages::ErrExcelInvalid},
        {"drawing bytes left before the OBJ",
         Concat({Rec(BiffIds::MSODRAWING, Concat({SheetTree({okShape}), TBytes(3, 0)})), Obj(8, 1)}),
         BiffMessages::ErrExcelInvalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // One store entry, so that position 2 is the first one past the end. A fresh group for
        // each case keeps a failed load from touching the next.
        TGroupFixture g(GroupTree({Bse({1, 2, 3})}));
        TDrawing d(&g.group, nullptr);
        EXPECT_EQ(MessageOf([&] { LoadDrawing(d, c.Stream); }), c.Message);
        // A load that throws must not leave a half-built tree behind: the drawing is empty again.
        EXPECT_FALSE(d.Container());
    }
}

TEST(DrawingTree, MalformedGroupsFailFast) {
    // Without entries the store is a bare 8-byte header at the end of the tree. Cutting off those
    // 8 bytes leaves a root that still expects them, so the reader has to go on to the next record
    // and finds the wrong kind.
    const TBytes emptyGroup = GroupTree({});
    const struct {
        const char* Name;
        TBytes Stream;
        std::string Message;
    } cases[] = {
        {"second store", Rec(BiffIds::MSODRAWINGGROUP, Box(0xF000, {Box(0xF001, {}), Box(0xF001, {})})),
         BiffMessages::ErrDupBStore},
        {"second DGG",
         Rec(BiffIds::MSODRAWINGGROUP, Box(0xF000, {Atom(0, 0xF006, TBytes(16, 0)), Atom(0, 0xF006, TBytes(16, 0))})),
         BiffMessages::ErrDupDgg},
        {"short BSE", Rec(BiffIds::MSODRAWINGGROUP, Box(0xF000, {Box(0xF001, {Atom(0x62, 0xF007, TBytes(20, 0))})})),
         BiffMessages::ErrBadOdrawRecord},
        {"a drawing record where the group goes on",
         Concat({Rec(BiffIds::MSODRAWINGGROUP, TBytes(emptyGroup.begin(), emptyGroup.end() - 8)),
                 Rec(BiffIds::MSODRAWING, TBytes(4, 0))}),
         BiffMessages::ErrExcelInvalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TDrawingGroup group;
        auto s = StreamOf(c.Stream);
        EXPECT_EQ(MessageOf([&] { group.LoadFromStream(s.get(), Next(s.get())); }), c.Message);
        // As with a sheet's drawing, the group holds no tree after a failed load.
        EXPECT_FALSE(group.Container());
    }
}

TEST(DrawingWriting, SplitsAtTheRecordLimit) {
    // A tree of exactly n bytes: a root holding one unknown atom.
    auto treeOf = [](std::size_t n) { return Box(0xF002, {Atom(0, 0xF0AA, TBytes(n - 16, 0x5A))}); };
    // A record body holds at most 8224 bytes. One byte more opens a CONTINUE record, and 20000 is
    // 8224 + 8224 + 3552.
    const struct {
        std::size_t Size;
        std::vector<Word> Records;  // body sizes, the first MSODRAWING then CONTINUE records
    } cases[] = {
        {8224, {8224}},
        {8225, {8224, 1}},
        {20000, {8224, 8224, 3552}},
    };
    // The input is cut quite differently from the expected output, so the result shows that the
    // writer plans its own split and does not repeat the records it read.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Size);
        const TBytes tree = treeOf(c.Size);
        TGroupFixture g;
        TDrawing d(&g.group, nullptr);
        // Read as the other side wrote it: one long body in pieces of 100.
        TBytes stream = Rec(BiffIds::MSODRAWING, TBytes(tree.begin(), tree.begin() + 100));
        // For 8225 bytes this adds 82 CONTINUE records, the last with the 25 bytes from 8200 on.
        // The min keeps that last piece inside the tree.
        for (std::size_t at = 100; at < tree.size(); at += 100)
            AppendBytes(stream, Rec(BiffIds::CONTINUE, TBytes(tree.begin() + std::ptrdiff_t(at),
                                                             tree.begin() + std::ptrdiff_t(std::min(at + 100, tree.size())))));
        LoadDrawing(d, stream);
        const TBytes saved = SaveDrawing(d);
        TBytes expected;
        std::size_t at = 0;
        // Without client atoms in the tree nothing interrupts the drawing bytes: only the first
        // record is an MSODRAWING and the rest continue it.
        for (std::size_t i = 0; i < c.Records.size(); ++i) {
            AppendBytes(expected, Rec(i == 0 ? BiffIds::MSODRAWING : BiffIds::CONTINUE,
                                      TBytes(tree.begin() + std::ptrdiff_t(at), tree.begin() + std::ptrdiff_t(at + c.Records[i]))));
            at += c.Records[i];
        }
        EXPECT_EQ(saved, expected);
    }
}

TEST(DrawingWriting, HeaderAcrossTheLimitAndPlannedSize) {
    // The second atom's header starts 3 bytes before the limit.
    const TBytes tree = Box(0xF002, {Atom(0, 0xF0AA, TBytes(8224 - 8 - 8 - 3, 1)), Atom(0, 0xF0AB, {7, 7})});
    TGroupFixture g;
    TDrawing d(&g.group, nullptr);
    TBytes stream = Rec(BiffIds::MSODRAWING, TBytes(tree.begin(), tree.begin() + 8224));
    AppendBytes(stream, Rec(BiffIds::CONTINUE, TBytes(tree.begin() + 8224, tree.end())));
    LoadDrawing(d, stream);
    // The limit cuts by bytes alone: a header is neither moved whole to the next record nor
    // padded.
    EXPECT_EQ(SaveDrawing(d), stream);
}

TEST(DrawingAnchors, MoveWithRowsAndColumns) {
    // Flag 0 moves and resizes, 2 moves and keeps the size, 3 stays in place. A negative count
    // deletes. Deleting 5 rows at row 10 takes rows 10 to 14: a first row of 12 falls back to 10
    // and loses its offset, a last row of 20 becomes 15. Inserting at row 10 leaves a first row of
    // 8 alone and moves the last from 12 to 17, which stretches the picture. At the sheet's edge
    // both ends stop at the limit, even where the size should be kept.
    const struct {
        const char* Name;
        Word Flag;
        Word Row1, Row2, Col1, Col2;
        Integer RowPos, RowCount, ColPos, ColCount;
        Word ERow1, ERow2, ECol1, ECol2;
        bool OffsetsCleared;
        bool OtherSheet;
    } cases[] = {
        {"insert below the first row", 0, 8, 12, 1, 1, 10, 5, 0, 0, 8, 17, 1, 1, false, false},
        {"insert at the first row", 0, 10, 12, 1, 1, 10, 5, 0, 0, 15, 17, 1, 1, false, false},
        {"delete over the first row", 0, 12, 20, 1, 1, 10, -5, 0, 0, 10, 15, 1, 1, true, false},
        {"keep size", 2, 20, 22, 1, 1, 5, 3, 0, 0, 23, 25, 1, 1, false, false},
        {"fixed", 3, 20, 22, 1, 1, 5, 3, 0, 0, 20, 22, 1, 1, false, false},
        {"rows stop at 65535", 0, 65530, 65534, 1, 1, 0, 100, 0, 0, 65535, 65535, 1, 1, false, false},
        {"columns stop at 255", 2, 1, 1, 250, 252, 0, 0, 10, 10, 1, 1, 255, 255, false, false},
        {"columns", 0, 1, 1, 4, 6, 0, 0, 5, 2, 1, 1, 4, 8, false, false},
        {"another sheet", 0, 8, 12, 1, 1, 0, 5, 0, 0, 8, 12, 1, 1, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TOdrawDwgGroupCache group;
        TOdrawDwgCache dwg;
        // The four offsets differ, so a value put into the wrong field would show in the checks of
        // Dx1 and Dy1.
        TClientAnchor a{c.Flag, c.Col1, 7, c.Row1, 9, c.Col2, 11, c.Row2, 13};
        TOdrawClientAnchorRecord r(a, &group, &dwg, nullptr);
        TSheetInfo info;
        // Only drawings on the sheet where the rows are inserted move. The two sheet numbers must
        // be equal for that; the last case makes them differ.
        info.InsertSheet = 0;
        info.FormulaSheet = c.OtherSheet ? 1 : 0;
        r.ArrangeInsertRowsAndCols(c.RowPos, c.RowCount, c.ColPos, c.ColCount, info, false);
        const TClientAnchor b = r.GetAnchor();
        EXPECT_EQ(b.Row1, c.ERow1);
        EXPECT_EQ(b.Row2, c.ERow2);
        EXPECT_EQ(b.Col1, c.ECol1);
        EXPECT_EQ(b.Col2, c.ECol2);
        // Only the y offset is cleared, and only when the first row itself was deleted, since it
        // measured into a row that is gone. No case deletes columns, so Dx1 keeps its 7.
        EXPECT_EQ(b.Dy1, c.OffsetsCleared ? 0 : 9);
        EXPECT_EQ(b.Dx1, 7);
    }
}

TEST(DrawingAnchors, DeletedRowsTakeTheirPictures) {
    TGroupFixture g;
    TDrawing d(&g.group, nullptr);
    const TBytes png = {0x89, 'P', 'N', 'G', 1};
    auto props = [](Integer r1, Integer r2) {
        TImageProperties p;
        p.Row1 = r1, p.Row2 = r2, p.Col1 = 0, p.Col2 = 1;
        return p;
    };
    // DeleteRows(10, 10) below removes rows 10 to 19, which cover this picture from its first to
    // its last row. The next two also lie inside, but only a picture that resizes with its cells
    // goes with them.
    d.AddImage(png, xli_Png, props(10, 19), at_MoveAndResize);      // inside: goes
    d.AddImage(png, xli_Png, props(12, 14), at_MoveAndDontResize);  // kept, moves to the first row
    d.AddImage(png, xli_Png, props(11, 13), at_DontMoveAndDontResize);
    d.AddImage({1, 2, 3}, xli_Png, props(30, 31), at_MoveAndResize);  // below: moves up
    ASSERT_EQ(d.DrawingCount(), 4);
    const Cardinal shapes = d.Cache().DgRecord->ShapeCount();
    TSheetInfo info;
    info.InsertSheet = info.FormulaSheet = 0;
    d.DeleteRows(10, 10, info);
    // The indexes close up after the deletion: the former picture 1 is now 0. It moved from row 12
    // to 10, the fixed one stayed at 11, and rows 30 and 31 became 20 and 21.
    ASSERT_EQ(d.DrawingCount(), 3);
    EXPECT_EQ(d.Cache().DgRecord->ShapeCount(), shapes - 1);
    EXPECT_EQ(d.GetAnchor(0).Row1, 10);
    EXPECT_EQ(d.GetAnchor(1).Row1, 11);
    EXPECT_EQ(d.GetAnchor(2).Row1, 20);
    EXPECT_EQ(d.GetAnchor(2).Row2, 21);
    // rfind from position 0 tests whether the message starts with this text. The line number that
    // follows is left open, so that edits to the source do not break the test.
    EXPECT_EQ(MessageOf([&] { d.GetAnchor(3); }).rfind("Index out of range (UBiffOdraw.cpp, line ", 0), 0u);
}

TEST(DrawingPictures, StoreSharingAndRelease) {
    TGroupFixture g;
    TDrawing d(&g.group, nullptr);
    TOdrawBStoreRecord* store = g.group.GetRecordCache()->BStoreRecord;
    ASSERT_TRUE(store);
    const TBytes jpeg(100, 0x11), png = {0x89, 'P', 'N', 'G'};
    TImageProperties p;
    p.Col2 = 1, p.Row2 = 1;
    d.AddImage(jpeg, xli_Jpeg, p, at_MoveAndResize);
    d.AddImage(png, xli_Png, p, at_MoveAndResize);
    d.AddImage(jpeg, xli_Jpeg, p, at_MoveAndResize);
    // The third picture has the bytes of the first and takes its entry instead of a new one.
    ASSERT_EQ(store->Children.Count(), 2);
    // Pictures are numbered in the order of the property tables, and the first picture reference
    // of a table leads to its store entry. After a deletion the same number means another picture.
    auto entryOf = [&](int picture) { return d.Cache().OPTCache->Items(picture)->PictureRefs.at(0); };
    EXPECT_EQ(entryOf(0), entryOf(2));
    EXPECT_EQ(entryOf(0)->References(), 2u);
    // 36 fixed bytes, 8 of the embedded header and 17 of id and tag give the 61. The size at
    // offset 20 counts the embedded atom alone: 8 + 17 + 100.
    EXPECT_EQ(entryOf(0)->BodyLength, 100 + 61);
    EXPECT_EQ(le::Load32(&entryOf(0)->Body[20]), 100u + 25);
    // The first JPEG goes, the PNG becomes picture 0 and the second JPEG picture 1. The shared
    // entry must stay for the latter; only the next deletion takes its count to 0 and the entry
    // out of the store.
    d.DeleteImage(0);
    EXPECT_EQ(store->Children.Count(), 2);
    EXPECT_EQ(entryOf(1)->References(), 1u);
    d.DeleteImage(1);
    EXPECT_EQ(store->Children.Count(), 1);
    // What is left reads back as stored.
    TMemoryStream out;
    TBiffImgTypes type;
    d.GetDrawingFromStream(0, &out, type);
    EXPECT_EQ(type, xli_Png);
    EXPECT_EQ(out.Bytes(), png);
}

TEST(DrawingPictures, PictureBytesComeBackByType) {
    const TBytes dib = {40, 0, 0, 0, 1, 0, 0, 0};
    // A bitmap is stored without its file header. Reading it back puts 14 bytes in front, "BM" and
    // 12 zeros, so the result is longer than what was given.
    const struct {
        TBiffImgTypes Type;
        TBytes Bytes;
        TBytes Expected;
    } cases[] = {
        {xli_Jpeg, {0xFF, 0xD8, 1}, {0xFF, 0xD8, 1}},
        {xli_Png, {0x89, 'P'}, {0x89, 'P'}},
        {xli_Bmp, dib, Concat({TBytes{'B', 'M'}, TBytes(12, 0), dib})},
    };
    for (const auto& c : cases) {
        TGroupFixture g;
        auto bse = ConvertGraphicToBSE(c.Bytes, c.Type, g.group.GetRecordCache(), nullptr);
        EXPECT_EQ(bse->BodyLength, Integer(c.Bytes.size() + 61));
        // The type byte at the start of the entry comes from the conversion table, and
        // SaveGraphicToStream must lead back from the stored entry to the type that went in.
        EXPECT_EQ(bse->Body[0], BiffImgConv[c.Type]);
        TMemoryStream out;
        TBiffImgTypes type;
        bse->SaveGraphicToStream(&out, type);
        EXPECT_EQ(type, c.Type);
        EXPECT_EQ(out.Bytes(), c.Expected);
    }
    // Bytes of a stored picture are found by its own header: an odd instance has two ids.
    TGroupFixture g(GroupTree({Bse({5, 6, 7})}));
    // The entry built by Bse has the instance 0x6E, an even one: a single 16-byte id and the tag
    // byte are skipped before the picture starts.
    auto* entry = dynamic_cast<TOdrawBSERecord*>(g.group.GetRecordCache()->BStoreRecord->Children.Items(0));
    ASSERT_TRUE(entry);
    TMemoryStream out;
    TBiffImgTypes type;
    entry->SaveGraphicToStream(&out, type);
    EXPECT_EQ(out.Bytes(), (TBytes{5, 6, 7}));
}

// Metafiles are stored deflated after the header that gives their bounds and size, and come
// back as they were given (a WMF with its placeable header); equal ones share one entry.
// One that tells no size, or a picture of no known kind, is refused.
TEST(DrawingPictures, MetafilesAreStoredDeflatedAndComeBackWhole) {
    for (const auto& [type, bytes] : {std::pair{xli_Emf, SmallEmf()}, std::pair{xli_Wmf, SmallWmf()}}) {
        SCOPED_TRACE(int(type));
        TGroupFixture g;
        auto bse = ConvertGraphicToBSE(bytes, type, g.group.GetRecordCache(), nullptr);
        EXPECT_EQ(bse->Body[0], BiffImgConv[type]);
        // Offset 38 is the type word of the embedded atom, behind the 36 fixed bytes of the entry
        // and the 2-byte pre word.
        EXPECT_EQ(le::Load16(&bse->Body[38]), BiffBlipHeaderConv[type]);
        // The metafile's own header starts after the entry's 36 bytes, the atom header of 8 and
        // one id of 16. It has 34 bytes: the plain size at 0, width and height at 20 and 24, the
        // stored size at 28, and the compression byte at 32.
        const TBytes body(bse->Body.begin() + 44 + 16, bse->Body.end());
        // The 22-byte placeable header of a WMF is not stored, so it does not count in the plain
        // size.
        const std::size_t plain = type == xli_Wmf ? bytes.size() - 22 : bytes.size();
        EXPECT_EQ(le::Load32(&body[0]), plain);
        // An inch has 914400 EMU and a millimetre 36000: the WMF measures 2 by 1 inches, the EMF
        // 50 by 25 mm.
        EXPECT_EQ(le::Load32(&body[20]), type == xli_Wmf ? 1828800u : 1800000u) << "width in EMU";
        EXPECT_EQ(le::Load32(&body[24]), type == xli_Wmf ? 914400u : 900000u) << "height in EMU";
        EXPECT_EQ(body[32], 0) << "deflated";
        EXPECT_EQ(le::Load32(&body[28]), body.size() - 34);
        TMemoryStream out;
        TBiffImgTypes back;
        bse->SaveGraphicToStream(&out, back);
        EXPECT_EQ(back, type);
        // For the WMF this includes the 22 bytes that were left out of the store; they have to be
        // made again from the stored bounds and size.
        EXPECT_EQ(out.Bytes(), bytes);
    }
    TGroupFixture g;
    const TBytes wmf = SmallWmf();
    struct TRefusal {
        TBiffImgTypes Type;
        TBytes Bytes;
        const char* Message;
    } refusals[] = {
        {xli_Emf, {1}, "This file has a not implemented kind of record: Metafile picture without its EMF header"},
        {xli_Wmf, TBytes(wmf.begin() + 22, wmf.end()),
         "This file has a not implemented kind of record: Metafile picture without its placeable header"},
        {xli_Unknown, {1, 2, 3}, "This file has a not implemented kind of record: Picture of an unknown kind"},
    };
    // Nothing is guessed for these inputs: without a header there is no size to store, so the
    // conversion throws before an entry exists.
    for (const TRefusal& r : refusals)
        EXPECT_EQ(MessageOf([&] { ConvertGraphicToBSE(r.Bytes, r.Type, g.group.GetRecordCache(), nullptr); }), r.Message);

    // A stored size the deflated bytes cannot give is a damaged file, not an allocation.
    auto bse = ConvertGraphicToBSE(SmallEmf(), xli_Emf, g.group.GetRecordCache(), nullptr);
    // Offset 60 is the plain size, the first field of the metafile header.
    le::Store32(&bse->Body[44 + 16], 0x7FFFFFFF);
    TMemoryStream out;
    TBiffImgTypes type;
    EXPECT_EQ(MessageOf([&] { bse->SaveGraphicToStream(&out, type); }), "Error reading Excel records. File invalid");
}

// A drawing kept as read (a chart sheet's) that names store entries: they count its
// references and the store keeps its order, so the positions it holds stay right when a
// worksheet's picture goes or another comes. Trees that do not read end the walk quietly.
TEST(DrawingPictures, KeptDrawingsHoldTheStoreInPlace) {
    TGroupFixture g(GroupTree({Bse({9, 9, 9}), Bse({1, 2})}));  // picture order would swap them
    TOdrawBStoreRecord* store = g.group.GetRecordCache()->BStoreRecord;
    const TOdrawRecord* first = store->Children.Items(0);
    // Position 2 exists and is counted. Position 7 lies past the two entries. In 0xC104 the
    // complex bit is set, so its value 1 is a length and not a position.
    g.group.AddKeptReferences(SheetTree({Box(0xF004, {Sp(1025), Opt({{0x4104, 2}, {0x4104, 7}, {0xC104, 1}})})}));
    g.group.SortStore();
    EXPECT_EQ(store->Children.Items(0), first);
    EXPECT_EQ(store->Entry(2)->References(), 1u) << "position 7 is none, a complex property no picture";

    TDrawing d(&g.group, nullptr);
    // This worksheet picture uses entry 1, the one the kept drawing does not name.
    LoadDrawing(d, Concat({Rec(BiffIds::MSODRAWING,
                               SheetTree({Box(0xF004, {Sp(1025), Opt({{0x4104, 1}}), Anchor(0, 1, 1, 2, 2), ClientData()})})),
                           Obj(8, 1)}));
    d.DeleteImage(0);
    // Taking the unused entry out would turn position 2 into position 1, and the kept drawing's
    // bytes, which are not rewritten, would then point past the end of the store.
    ASSERT_EQ(store->Children.Count(), 2) << "no longer used, still in its place";
    EXPECT_EQ(store->Children.Items(0), first);
    TImageProperties p;
    p.Row2 = 2, p.Col2 = 2;
    d.AddImage({0x89, 'P', 'N', 'G'}, xli_Png, p, at_MoveAndResize);
    // For the same reason the new picture goes behind the others, whatever its size.
    ASSERT_EQ(store->Children.Count(), 3);
    EXPECT_EQ(store->Entry(3)->References(), 1u) << "a new picture comes last";

    TBytes bomb;
    // Seventy container headers in a row, each announcing 0x7FFFFFFF bytes, which makes them nest
    // inside one another as far as the data goes.
    for (int i = 0; i < 70; ++i) AppendBytes(bomb, {0x0F, 0, 0x04, 0xF0, 0xFF, 0xFF, 0xFF, 0x7F});
    // Three bytes are too few for a header, and the property table announces 3 entries (18 bytes)
    // but has 2. The walk stops there without an exception and, as the count checked below shows,
    // without adding a reference.
    for (const TBytes& odd : {TBytes{1, 2, 3}, bomb, Atom(0x0033, 0xF00B, {0x04, 0x41})})
        EXPECT_NO_THROW(g.group.AddKeptReferences(odd));
    EXPECT_EQ(store->Entry(2)->References(), 1u);
}

TEST(DrawingPictures, ReferencesAreTheOnesRead) {
    // The file says 7 references; one OPT refers to the entry.
    TBytes entry = Bse({1, 2});
    // The 8-byte atom header, then offset 24 in the body: the low byte of the stored reference
    // count.
    entry[8 + 24] = 7;
    TGroupFixture g(GroupTree({entry}));
    TDrawing d(&g.group, nullptr);
    LoadDrawing(d, Concat({Rec(BiffIds::MSODRAWING,
                               SheetTree({Box(0xF004, {Sp(1025), Opt({{0x4104, 1}}), Anchor(0, 1, 1, 2, 2), ClientData()})})),
                           Obj(8, 1)}));
    auto* bse = dynamic_cast<TOdrawBSERecord*>(g.group.GetRecordCache()->BStoreRecord->Children.Items(0));
    // The stored count is dropped and built up again from the property tables that are read. If
    // the 7 were believed, the entry would still have 6 references after the deletion below and
    // stay in the store for good.
    EXPECT_EQ(bse->References(), 1u);
    d.DeleteImage(0);
    EXPECT_EQ(g.group.GetRecordCache()->BStoreRecord->Children.Count(), 0);
}

TEST(DrawingComments, TextOfTheTextBox) {
    const std::u16string hangul = u"\uAC00\uB098\uB2E4";
    // A piece holds an option byte and at most 8223 bytes of text. 8224 narrow characters
    // therefore need a second piece of 1 + 1 bytes. Wide characters are not split: 4111 of them
    // make 8223 bytes, one short of the limit, and the other 889 of 5000 give 1 + 1778 = 1779.
    const struct {
        std::u16string Text;
        std::vector<std::size_t> Pieces;  // body sizes of the text CONTINUE records
        Byte Option;
    } cases[] = {
        {u"abc", {4}, 0},
        {u"", {}, 0},
        {hangul, {7}, 1},
        {std::u16string(8223, u'x'), {8224}, 0},
        {std::u16string(8224, u'x'), {8224, 2}, 0},
        {std::u16string(5000, u'\uAC00'), {8223, 1779}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text.size());
        TTXO txo(0);
        txo.SetValue(c.Text);
        EXPECT_EQ(txo.TxoData->GetWordAt(10), c.Text.size());
        EXPECT_EQ(txo.TxoData->GetWordAt(12), c.Text.empty() ? 0 : 16);
        std::vector<std::size_t> pieces;
        const TBaseRecord* r = txo.TxoData->Continue();
        // The walk stops behind the expected text pieces, so r is then the record with the runs. A
        // text with fewer pieces than expected ends it early and fails the comparison of sizes.
        for (std::size_t i = 0; r && i < c.Pieces.size(); ++i, r = r->Continue()) {
            pieces.push_back(r->DataSize());
            // Every text piece begins with its own option byte: 0 for one byte per character, 1
            // for two.
            EXPECT_EQ(r->Data()[0], c.Option);
        }
        EXPECT_EQ(pieces, c.Pieces);
        if (!c.Text.empty()) {
            ASSERT_TRUE(r);
            EXPECT_EQ(r->DataSize(), 16);
            // The second run starts at the end of the text, counted in characters and not in
            // bytes.
            EXPECT_EQ(r->GetWordAt(8), c.Text.size());
        }
        EXPECT_EQ(txo.GetValue(), c.Text);
    }
    TTXO txo(0);
    txo.SetValue(u"abc");
    EXPECT_EQ(txo.TxoData->Continue()->Data(), (TBytes{0, 'a', 'b', 'c'}));
    // The length field has 16 bits. A text of 65536 characters would be written as length 0, so it
    // is refused.
    EXPECT_EQ(MessageOf([&] { txo.SetValue(std::u16string(65536, u'a')); }),
              "String too large: 65536 characters (the maximum is 65535)");
}

TEST(DrawingComments, TextRecordsAsRead) {
    // The option byte holds for its own record only: 400 bytes of 0x41 read as 200 wide characters
    // U+4141, then 100 bytes of 0x42 as 100 times "B". A text announced without a CONTINUE reads
    // as empty. A CONTINUE that belongs neither to the text nor to its runs is kept in
    // RemainingRecords, as it holds the next drawing bytes.
    const struct {
        const char* Name;
        TBytes Stream;
        std::u16string Text;
        bool Remaining;
    } cases[] = {
        {"no CONTINUE", TxoRec(3), u"", false},
        {"empty text hands its CONTINUE on", Concat({TxoRec(0), Rec(BiffIds::CONTINUE, {1, 2})}), u"", true},
        {"300 wide characters over two records",
         Concat({TxoRec(300), Rec(BiffIds::CONTINUE, Concat({TBytes{1}, TBytes(400, 0x41)})),
                 Rec(BiffIds::CONTINUE, Concat({TBytes{0}, TBytes(100, 0x42)})), Runs(300)}),
         std::u16string(200, u'\u4141') + std::u16string(100, u'B'), false},
        {"drawing bytes after the runs",
         Concat({TxoRec(1), Rec(BiffIds::CONTINUE, {0, 'z'}), Runs(1), Rec(BiffIds::CONTINUE, {9})}), u"z", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto s = StreamOf(c.Stream);
        TTXO txo;
        txo.LoadFromStream(s.get(), Next(s.get()), nullptr);
        EXPECT_EQ(txo.GetValue(), c.Text);
        EXPECT_EQ(bool(txo.RemainingRecords), c.Remaining);
    }
}

TEST(DrawingShapes, CopiesAndRules) {
    TGroupFixture g;
    TDrawing d(&g.group, nullptr);
    // Shapes 1025 (A), 1026 (B), 1027 (connector C), and an arc on 1026.
    const TBytes rules = Box(0xF005, {Atom(0, 0xF012, Concat({Words32({6, 1025, 1026, 1027}), TBytes(8, 0)})),
                                      Atom(0, 0xF014, Words32({2, 1026}))});
    const TBytes tree = Box(0xF002, {Dg(4, 1027),
                                     Atom(0xF, 0xF003, Concat({Box(0xF004, {Atom(1, 0xF009, TBytes(16, 0)), Atom(2, 0xF00A, Words32({1024, 5}))}),
                                                               Box(0xF004, {Sp(1025), Anchor(0, 1, 1, 2, 2), ClientData()})})),
                                     rules});
    // Only A is a full shape; B and C stand for shapes that are not there.
    LoadDrawing(d, Concat({Rec(BiffIds::MSODRAWING, TBytes(tree.begin(), tree.end() - Int64(rules.size()))), Obj(8, 4),
                           Rec(BiffIds::MSODRAWING, rules)}));
    TOdrawSolverContainerRecord* solver = d.Cache().SolverRecord;
    ASSERT_TRUE(solver);
    // The highest id, not the last one read, which is the arc's 2. New rules can then be numbered
    // on without a clash.
    EXPECT_EQ(solver->LastRuleId, 6u);
    auto* connector = dynamic_cast<TOdrawConnectorRuleRecord*>(solver->Children.Items(0));
    ASSERT_TRUE(connector);
    // Rules name shapes by id, and reading them turns the ids into links. Shape 1025 exists; 1027
    // does not, and its link stays null.
    EXPECT_TRUE(connector->Shapes[0]);
    EXPECT_FALSE(connector->Shapes[2]);
    // A copy in the same drawing: a new shape id and object id, moved by the offsets.
    TOdrawClientAnchorRecord* anchor = d.Cache().AnchorCache->Items(0);
    d.Container()->ClearCopiedTo();
    // Moves the copy by 10 rows and 1 column: the anchor at row 1, column 1 gives one at row 11,
    // column 2. The ids go on from the last ones, shape 1027 to 1028 and object 4 to 5.
    anchor->CopyDwg(10, 1);
    EXPECT_EQ(d.Cache().DgRecord->LastShapeId(), 1028u);
    EXPECT_EQ(d.Cache().DgRecord->ShapeCount(), 5u);
    ASSERT_EQ(d.Cache().AnchorCache->Count(), 2);
    EXPECT_EQ(d.Cache().AnchorCache->Items(1)->Row(), 11);
    EXPECT_EQ(d.Cache().AnchorCache->Items(1)->Col(), 2);
    EXPECT_EQ(d.Cache().ObjCache->Items(1)->ObjId(), 5);
    // The connector lost C when it was read, so deleting any shape removes it; the arc too.
    const Int64 before = d.TotalSize();
    TSheetInfo info;
    info.InsertSheet = info.FormulaSheet = 0;
    // Rows 11 and 12 are exactly the copy's rows, so the copy goes and the original at row 1
    // stays.
    d.DeleteRows(11, 2, info);
    EXPECT_EQ(d.Cache().AnchorCache->Count(), 1);
    EXPECT_EQ(solver->Children.Count(), 0);
    EXPECT_LT(d.TotalSize(), before);
    // Called for the check inside it: after shapes and rules were removed, the announced size must
    // still be the size written.
    SaveDrawing(d);
}

TEST(DrawingShapes, NewDrawingAndComments) {
    // The group is left without its records on purpose. Adding the first shape to the drawing has
    // to create both the group's tree and the sheet's.
    TDrawingGroup group;
    TDrawing d(&group, nullptr);
    TImageProperties p;
    p.Row1 = 1, p.Row2 = 3, p.Col1 = 1, p.Col2 = 2;
    TOdrawClientDataRecord* note = d.AddNewComment(p);
    // The group was made with its four records; the sheet with its counter and patriarch.
    ASSERT_TRUE(group.Container());
    EXPECT_EQ(group.Container()->Children.Count(), 4);
    EXPECT_EQ(group.GetRecordCache()->DggRecord->DrawingsSaved(), 2u);
    // The counter starts at 1025, the patriarch takes the next id, the comment the one after.
    EXPECT_EQ(d.Cache().DgRecord->LastShapeId(), 1027u);
    EXPECT_EQ(note->ObjId(), 1);
    // A comment's NOTE record refers to its box by object id, so the new id must be found at once,
    // without a save and a load.
    EXPECT_EQ(d.FindObjId(1), note);
    // Empty picture bytes are not an error: a small bitmap takes their place, whatever type was
    // asked for. It comes back with 14 bytes of file header and 54 of bitmap.
    d.AddImage({}, xli_Png, p, at_MoveAndResize);
    TMemoryStream bmp;
    TBiffImgTypes type;
    d.GetDrawingFromStream(0, &bmp, type);
    EXPECT_EQ(type, xli_Bmp);
    EXPECT_EQ(bmp.Size(), 14 + 54);
    // The group goes first: it numbers the store the sheet's pictures refer to.
    TMemoryStream groupBytes;
    group.SaveToStream(&groupBytes);
    const TBytes saved = SaveDrawing(d);
    // Read back: the same tree with its OBJ and TXO records in place.
    TDrawing again(&group, nullptr);
    LoadDrawing(again, saved);
    // The second drawing shares the group that was saved before, so the store positions in the
    // bytes lead to the same entries and are written again unchanged.
    EXPECT_EQ(SaveDrawing(again), saved);
    p.Row2 = 65536;
    EXPECT_EQ(MessageOf([&] { d.AddNewComment(p); }), "The index \"65536\" of the property \"Row\" is not in the range 0-65535");
    // Row2 goes back into the range, so that the column is the only thing left to complain about.
    // 256 is the first column too many, as 65536 is the first row.
    p.Row2 = 1, p.Col1 = 256;
    EXPECT_EQ(MessageOf([&] { d.AddImage({1}, xli_Png, p, at_MoveAndResize); }),
              "The index \"256\" of the property \"Column\" is not in the range 0-255");
}

TEST(DrawingGroupWriting, StorePositionsFollowTheSortedStore) {
    TGroupFixture g;
    TDrawing d(&g.group, nullptr);
    TImageProperties p;
    p.Row2 = p.Col2 = 1;
    // Added larger first: the sorted store puts the small one first.
    d.AddImage(TBytes(50, 1), xli_Png, p, at_MoveAndResize);
    // Sorting puts this picture at store position 1 and the one of 50 bytes at 2, against the
    // order in which they were added.
    d.AddImage(TBytes(5, 2), xli_Png, p, at_MoveAndResize);
    TMemoryStream out;
    // Saving the group sorts and numbers the store, so it must come before SaveDrawing, which
    // writes those numbers into the property tables. The other way round the two pictures would be
    // swapped when read back.
    g.group.SaveToStream(&out);
    EXPECT_EQ(out.Size(), g.group.TotalSize());
    const TBytes saved = SaveDrawing(d);
    TDrawingGroup group2;
    {
        auto s = StreamOf(out.Bytes());
        group2.LoadFromStream(s.get(), Next(s.get()));
    }
    TDrawing d2(&group2, nullptr);
    LoadDrawing(d2, saved);
    for (int i = 0; i < 2; ++i) {
        TMemoryStream a, b;
        TBiffImgTypes t;
        // Compares by picture number. If the positions had not followed the sort, picture 0 would
        // come back with the 5 bytes of picture 1.
        d.GetDrawingFromStream(i, &a, t);
        d2.GetDrawingFromStream(i, &b, t);
        EXPECT_EQ(a.Bytes(), b.Bytes());
    }
}

TEST(Md5, DigestsOfTheStandardAndOfEveryLength) {
    const struct {
        const char* Text;
        const char* Hex;
    } vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    auto hex = [](TMd5Stream& s) {
        std::string h;
        for (Byte b : s.GetDigest()) h += Format("%02x", Integer(b));
        // Lower case on both sides, whichever case Format gives for %x.
        for (char& ch : h) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        return h;
    };
    TMd5Stream md5;
    // One stream serves all vectors, so a digest that left some state behind would spoil the next
    // one.
    for (const auto& v : vectors) {
        md5.Write(v.Text, Int64(std::strlen(v.Text)));
        EXPECT_EQ(hex(md5), v.Hex) << v.Text;
        // The stream starts again after a digest.
        md5.Write(v.Text, Int64(std::strlen(v.Text)));
        // Seek returns the number of bytes written since the last digest. It must not disturb the
        // running sum, which the digest taken next shows.
        EXPECT_EQ(md5.Seek(0, soBeginning), Int64(std::strlen(v.Text)));
        EXPECT_EQ(hex(md5), v.Hex);
    }
    // The lengths 0 to 130 cross the edges of MD5's 64-byte blocks. The padding needs 9 bytes, so
    // 55 bytes still fit into one block and 56 need a second; the same happens again at 119 and
    // 120.
    const zvtest::TRun run = zvtest::RunCommand(
        "/usr/bin/python3 -c \"import hashlib\nfor n in range(131): print(hashlib.md5(bytes((i * 7 + 3) % 256 for i in "
        "range(n))).hexdigest())\"");
    ASSERT_EQ(run.Status, 0);
    std::string expected;
    for (int n = 0; n <= 130; ++n) {
        // Byte by byte, unlike the vectors above, so the buffering of partial blocks is tried too.
        // The formula must stay the same as in the Python line.
        for (int i = 0; i < n; ++i) md5.AddByte(Byte((i * 7 + 3) % 256));
        expected += hex(md5) + "\n";
    }
    EXPECT_EQ(run.Output, expected);
}

TEST(Assertions, CarryTheirSourcePosition) {
    EXPECT_NO_THROW(Assert(true, "never"));
    try {
        Assert(false, "Index out of range");
        // Reached only if the assertion did not throw.
        FAIL();
    } catch (const EAssertionFailed& e) {
        // The message names the file without its directory, and the file of the caller, not the
        // one that defines Assert. The line number is left open.
        EXPECT_EQ(e.Message().rfind("Index out of range (DrawingTest.cpp, line ", 0), 0u);
    }
}

TEST(DrawingAnchors, CopiedRowsAndDeletedColumns) {
    TGroupFixture g;
    TDrawing d(&g.group, nullptr);
    TImageProperties p;
    p.Row1 = 2, p.Row2 = 3, p.Col1 = 4, p.Col2 = 5;
    d.AddImage({1, 2}, xli_Png, p, at_MoveAndResize);
    TSheetInfo info;
    info.InsertSheet = info.FormulaSheet = 0;
    // Rows 2-3 copied twice at row 10: the picture below the insertion stays, two copies follow.
    d.InsertAndCopyRowsAndCols(2, 3, 10, 2, 0, -1, 0, 0, info);
    ASSERT_EQ(d.DrawingCount(), 3);
    EXPECT_EQ(d.GetAnchor(1).Row1, 10);
    EXPECT_EQ(d.GetAnchor(2).Row1, 12);
    // Copies share the store entry and count as references: the original and two copies make 3.
    EXPECT_EQ(d.Cache().OPTCache->Items(0)->PictureRefs[0]->References(), 3u);
    // Columns 4-5 deleted: every copy lies inside them and goes.
    d.DeleteCols(4, 2, info);
    EXPECT_EQ(d.DrawingCount(), 0);
    EXPECT_EQ(g.group.GetRecordCache()->BStoreRecord->Children.Count(), 0);
}
