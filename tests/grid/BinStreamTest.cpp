// The binary grid stream: round trips of texts (code page 949 and wide), property records,
// cell graphics with their objects, placement of partial streams, and damaged streams that
// must leave the grid as it was.
#include <functional>
#include <string>

#include "GridTestUtil.h"
#include "fuzz/FuzzEntries.h"
#include "grid/RorArar.h"
#include "platform/classes/Classes.h"
#include "tests/support/TestSupport.h"

namespace {

using gridtest::FillLabels;
using gridtest::Label;

// The raw bytes are returned so that tests can search them, cut them short or replace parts of
// them before loading.
std::string Save(ZIzeDavudaVeda& g) {
    TStringStream s;
    g.SaveToBinStream(&s);
    return s.DataString();
}

std::string SaveRect(ZIzeDavudaVeda& g, const TRect& r) {
    TStringStream s;
    g.SaveRectToBinStream(r, &s);
    return s.DataString();
}

// Builds a new stream from the bytes on every call, so reading starts at the first byte and the
// same bytes can be loaded more than once.
void Load(ZIzeDavudaVeda& g, const std::string& bytes) {
    TStringStream s(bytes);
    g.LoadFromBinStream(&s);
}

// Writes one holder component as a complete record with its own signature. Records put one after
// another form a grid stream: the header first, then a cell record, then whatever further records
// that cell announces.
template <class Holder>
std::string Record(Holder& h) {
    TStringStream s;
    WriteComponent(&s, &h);
    return s.DataString();
}

// The counts and the size lists are set independently so that they can contradict each other:
// Header(3, 2, "64,64", "24,24", true) announces three columns but gives only two widths.
std::string Header(int cols, int rows, const AnsiString& widths, const AnsiString& heights, bool full) {
    TGridPropIO h;
    h.ColCount = cols;
    h.RowCount = rows;
    h.ColWidths = widths;
    h.RowHeights = heights;
    h.FullGrid = full;
    return Record(h);
}

// With hasProp set, the record announces that a property record follows, and the caller must
// append it. Leaving it out would make the stream fail for a reason other than the one under test.
std::string CellRecord(int col, int row, const AnsiString& text, bool hasProp = false) {
    TGridCellIO c;
    c.Col = col;
    c.Row = row;
    c.Cell = text;
    c.HasProp = hasProp;
    return Record(c);
}

// What a load may not change when it fails: counts, sizes, every text and which cells
// carry a record.
struct TSnapshot {
    int cols = 0, rows = 0;
    std::vector<int> widths, heights;
    std::vector<AnsiString> texts;
    std::vector<bool> props;
    // The defaulted comparison also covers the lengths of the vectors, so a lost or added column,
    // row or cell counts as a difference.
    bool operator==(const TSnapshot&) const = default;
};

// Asks HasCellProperties and not GetCellProperties, because the latter hands out a writable record
// even for a cell that had none, and taking the snapshot would then change what it measures.
TSnapshot Snap(ZIzeDavudaVeda& g) {
    TSnapshot s;
    s.cols = g.ColCount();
    s.rows = g.RowCount();
    for (int c = 0; c < g.ColCount(); ++c) s.widths.push_back(g.ColWidths(c));
    // Texts and flags go in row by row, so cell (c, r) sits at r * columns + c. In a grid of four
    // columns, cell (1, 2) is entry 9.
    for (int r = 0; r < g.RowCount(); ++r) {
        s.heights.push_back(g.RowHeights(r));
        for (int c = 0; c < g.ColCount(); ++c) {
            s.texts.push_back(g.GetCellEx(c, r));
            s.props.push_back(g.HasCellProperties(c, r));
        }
    }
    return s;
}

// Pixels are red where x + y is odd and blue elsewhere: (0, 0) and (1, 1) are blue, (1, 0) and (0,
// 1) red. A shifted, flipped or blank copy is thus noticed from a few pixels. The same pointer
// comes back so that the call can stand inside an Assign; ownership does not change.
TBitmap* Checker(TBitmap* b) {
    b->SetPixelFormat(pf24bit);
    b->SetSize(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) b->Canvas()->SetPixels(x, y, (x + y) % 2 ? clRed : clBlue);
    return b;
}

// Five syllables and a space: six characters, which is the count looked for in the saved bytes,
// but eleven bytes in code page 949.
const AnsiString kKorean = "가나다 성적";  // code page 949 at run time
const AnsiString kGulim = "굴림";

// Most tests save from a and load into b, and both are new for each test. Neither has an owner,
// which ControlsAreFoundAgainByName relies on for the case where a control cannot be found.
class BinStream : public ::testing::Test {
protected:
    ZIzeDavudaVeda a{nullptr};
    ZIzeDavudaVeda b{nullptr};
};

}  // namespace

TEST_F(BinStream, FullGridKeepsTextsSizesAndKoreanForms) {
    a.SetColCount(4);
    a.SetRowCount(5);
    FillLabels(a);
    // The special texts are set after FillLabels, which would otherwise write its labels over
    // them.
    a.SetCellEx(1, 1, kKorean);
    // 300 characters are more than a one-byte length can count, so this text needs the long string
    // form.
    a.SetCellEx(2, 2, AnsiString(300, 'x'));
    // Replaces a label with nothing, so the copy must be empty here and not hold a leftover.
    a.SetCellEx(3, 3, "");
    const WideString wide = u"\u00e9\u2603\ud55c";  // é, a snowman (not in code page 949), 한
    a.SetWideCells(2, 4, wide);
    a.SetColWidths(1, 91);
    a.SetRowHeights(3, 44);
    const std::string bytes = Save(a);

    // Korean text goes as UTF-16: tag 18 and a count of characters.
    const std::string koreanCell = std::string("\x04") + "Cell" + "\x12" + std::string("\x06\0\0\0", 4);
    // The count is four bytes, low byte first. The literal above is given its length explicitly,
    // because its zero bytes would otherwise end the string early.
    EXPECT_NE(bytes.find(koreanCell), std::string::npos);
    // Sixteen bytes: four for the signature, one for the length of the class name (11) and the
    // eleven letters of the name.
    EXPECT_EQ(bytes.substr(0, 16), std::string("TPF0\x0BTGridPropIO", 16));

    // The target starts with fewer columns and more rows than the source, and with a text in a row
    // the source does not have. Equality afterwards shows that loading replaces the old size and
    // contents instead of adding to them.
    b.SetColCount(2);
    b.SetRowCount(9);
    b.SetCellEx(1, 7, "old");
    Load(b, bytes);
    EXPECT_EQ(Snap(b), Snap(a));
    // The snapshot compares only code page texts, in which the snowman cannot be represented, so
    // the wide text needs a check of its own.
    EXPECT_EQ(b.GetWideCells(2, 4), wide);
    EXPECT_EQ(b.GetCellEx(1, 1), kKorean);
    EXPECT_EQ(b.ColWidths(1), 91);
    EXPECT_EQ(b.RowHeights(3), 44);
}

TEST_F(BinStream, PropertyRecordsAndMergesRoundTrip) {
    a.SetColCount(5);
    a.SetRowCount(5);
    a.SetCellEx(1, 1, "merged");
    a.MergeCells(1, 1, 2, 2);
    TCellProperties* p = a.GetCellProperties(3, 3);
    p->SetAlignment(taCenter);
    p->SetVAlignment(vtaBottom);
    p->SetBrushColor(clRed);
    // Set twice: the record keeps the last value, and that one must come back. Unlike clYellow
    // below, it has no named constant.
    p->SetBrushColor(TColor(0x123456));
    // clNone is a marker and not a real colour, so it must survive exactly and not turn into some
    // RGB value.
    p->SetFontColor(clNone);
    p->SetBorderColor(clYellow);
    p->SetBorderWidth(2);
    p->SetBrushStyle(bsDiagCross);
    p->SetFontName(kGulim);
    p->SetFontSize(11);
    p->SetFontStyle(fsBold | fsStrikeOut);
    p->SetEditor(edUniComboList);
    p->SetReadOnly(true);
    p->SetWordWrap(true);
    p->SetNodeLevel(3);
    Load(b, Save(a));

    EXPECT_TRUE(b.IsBaseCell(1, 1));
    // The span counts the cells beyond the base cell, so the 2 by 2 merge made above reads back as
    // 1 and 1.
    EXPECT_EQ(b.CellSpan(1, 1).X, 1);
    EXPECT_EQ(b.CellSpan(1, 1).Y, 1);
    EXPECT_EQ(b.BaseCell(2, 2).X, 1);
    // Only (1, 1) was given a text; a covered cell answers with the text of its base cell.
    EXPECT_EQ(b.GetCellEx(2, 2), "merged");
    const TCellProperties* q = b.GetCellProperties(3, 3);
    EXPECT_EQ(q->Alignment(), taCenter);
    EXPECT_EQ(q->VAlignment(), vtaBottom);
    EXPECT_EQ(q->BrushColor(), TColor(0x123456));
    EXPECT_EQ(q->FontColor(), clNone);
    EXPECT_EQ(q->BorderColor(), clYellow);
    EXPECT_EQ(q->BorderWidth(), 2);
    EXPECT_EQ(q->BrushStyle(), bsDiagCross);
    EXPECT_EQ(q->FontName(), kGulim);
    EXPECT_EQ(q->FontSize(), 11);
    EXPECT_EQ(q->FontStyle(), TFontStyles(fsBold | fsStrikeOut));
    EXPECT_EQ(q->Editor(), edUniComboList);
    EXPECT_TRUE(q->ReadOnly());
    EXPECT_TRUE(q->WordWrap());
    EXPECT_EQ(q->NodeLevel(), 3);
    // The owner of the record is the cell it lands in.
    EXPECT_FALSE(b.HasCellProperties(4, 4));
}

TEST_F(BinStream, GraphicsRoundTripWithTheirObjects) {
    // Each case builds a graphic in a source grid and inspects the copy in another. The checks run
    // in void lambdas, so a failed ASSERT leaves only its lambda and the loop goes on with the
    // next case.
    struct Case {
        const char* name;
        std::function<void(ZIzeDavudaVeda&)> make;    // on cell (1, 1)
        std::function<void(ZIzeDavudaVeda&)> check;
    } cases[] = {
        {"bitmap",
         [](ZIzeDavudaVeda& g) { Checker(g.CreateBitmap(1, 1, true, haCenter, vaBottom)); },
         [](ZIzeDavudaVeda& g) {
             TBitmap* bmp = g.GetBitmap(1, 1);
             ASSERT_NE(bmp, nullptr);
             EXPECT_EQ(bmp->Width(), 4);
             // By the rule in Checker, (1, 0) is red and (1, 1) is blue; a picture of one colour
             // or one moved by a row would fail one of the two.
             EXPECT_EQ(bmp->Canvas()->Pixels(1, 0), clRed);
             EXPECT_EQ(bmp->Canvas()->Pixels(1, 1), clBlue);
             const TCellGraphic* cg = g.GetCellGraphic(1, 1);
             EXPECT_TRUE(cg->CellTransparent);
             EXPECT_TRUE(cg->CellCreated);
             EXPECT_EQ(cg->CellHAlign, haCenter);
             EXPECT_EQ(cg->CellVAlign, vaBottom);
         }},
        {"icon",
         [](ZIzeDavudaVeda& g) {
             // The bitmap is local to the lambda, so the icon has to take over its contents
             // through Assign before the lambda ends.
             TBitmap face;
             g.CreateIcon(1, 1, haLeft, vaTop)->Assign(Checker(&face));
         },
         [](ZIzeDavudaVeda& g) {
             auto* icon = dynamic_cast<TIcon*>(g.GetCellGraphic(1, 1)->CellIcon);
             ASSERT_NE(icon, nullptr);
             // The bitmap made from the icon belongs to the caller, hence the smart pointer.
             std::unique_ptr<TBitmap> face(icon->ToBitmap());
             EXPECT_EQ(face->Width(), 4);
             EXPECT_EQ(face->Canvas()->Pixels(0, 0), clBlue);
         }},
        {"picture",
         [](ZIzeDavudaVeda& g) {
             TBitmap face;
             g.CreatePicture(1, 1, false, StretchWithAspectRatio, 3, haRight, vaTop)->Assign(Checker(&face));
         },
         [](ZIzeDavudaVeda& g) {
             TPicture* pic = g.GetPicture(1, 1);
             ASSERT_NE(pic, nullptr);
             ASSERT_NE(pic->Graphic(), nullptr);
             EXPECT_EQ(pic->Width(), 4);
             EXPECT_EQ(pic->Bitmap()->Canvas()->Pixels(0, 1), clRed);
             // The stretch mode and the number 3 given to CreatePicture are kept in the angle and
             // index fields, so these two fields are what has to come back.
             EXPECT_EQ(g.GetCellGraphic(1, 1)->CellAngle, int(StretchWithAspectRatio));
             EXPECT_EQ(g.GetCellGraphic(1, 1)->CellIndex, 3);
         }},
        {"file picture kept by name",
         [](ZIzeDavudaVeda& g) {
             TFilePicture missing;
             // Setting the name of a file that does not exist may raise, and the case goes on
             // regardless: what it needs is a picture that still holds the name, so that the name
             // can travel without any image.
             try {
                 missing.SetFilename("no-such-picture.bmp");
             } catch (const Exception&) {
             }
             g.CreateFilePicture(1, 1, false, noStretch, 0, haLeft, vaTop)->Assign(&missing);
         },
         [](ZIzeDavudaVeda& g) {
             ASSERT_NE(g.GetFilePicture(1, 1), nullptr);
             EXPECT_EQ(g.GetFilePicture(1, 1)->Filename(), "no-such-picture.bmp");
         }},
        {"radio with Korean options",
         [](ZIzeDavudaVeda& g) {
             TStringList* l = g.CreateRadio(1, 1, 1, 2);
             l->Add("A");
             l->Add(kKorean);
         },
         [](ZIzeDavudaVeda& g) {
             // The option list sits in the same field that holds the bitmap of a bitmap cell, so
             // its real class must be asked for before it is used.
             auto* l = dynamic_cast<TStringList*>(g.GetCellGraphic(1, 1)->CellBitmap);
             ASSERT_NE(l, nullptr);
             ASSERT_EQ(l->Count(), 2);
             EXPECT_EQ(l->Get(1), kKorean);
             // The two options have indexes 0 and 1, so 2 selects neither. The stream keeps the
             // number as it is and does not bring it into range.
             EXPECT_EQ(g.GetCellGraphic(1, 1)->CellIndex, 2);
             EXPECT_TRUE(g.GetCellGraphic(1, 1)->CellBoolean);
         }},
        {"image indexes",
         [](ZIzeDavudaVeda& g) {
             TCellGraphic* cg = g.CreateCellGraphic(1, 1);
             auto* l = new TIntList(1, 1);
             for (int i : {4, 0, 17}) l->Add(i);
             cg->CellType = ctImages;
             cg->CellBitmap = l;
             // This graphic is put together by hand, so the test must set the flag that the bitmap
             // case finds set after CreateBitmap. The test never deletes the list; it is handed to
             // the graphic.
             cg->CellCreated = true;
         },
         [](ZIzeDavudaVeda& g) {
             auto* l = dynamic_cast<TIntList*>(g.GetCellGraphic(1, 1)->CellBitmap);
             ASSERT_NE(l, nullptr);
             EXPECT_EQ(l->GetStrValue(), "4,0,17");
             // The list carries its own position, which must be set again in the loaded copy.
             EXPECT_EQ(l->Row(), 1);
         }},
        {"check box (no object record)",
         [](ZIzeDavudaVeda& g) { g.AddCheckBox(1, 1, true, false); },
         [](ZIzeDavudaVeda& g) {
             // Starts as false, so the true checked below can only have come from the call.
             bool state = false;
             EXPECT_TRUE(g.GetCheckBoxState(1, 1, state));
             EXPECT_TRUE(state);
         }},
        {"comment in Korean",
         [](ZIzeDavudaVeda& g) { g.AddComment(1, 1, kKorean); },
         [](ZIzeDavudaVeda& g) {
             EXPECT_EQ(g.GetCellType(1, 1), ctComment);
             EXPECT_EQ(g.GetCellGraphic(1, 1)->CellText, kKorean);
         }},
        {"value with fraction",
         [](ZIzeDavudaVeda& g) {
             TCellGraphic* cg = g.CreateCellGraphic(1, 1);
             cg->CellType = ctValue;
             // A sum of powers of two (12 + 3/8), so it is exact in binary floating point and can
             // be compared with plain equality.
             cg->CellValue = -12.375;
             cg->CellErrFrom = 2;
             cg->CellErrLen = 5;
         },
         [](ZIzeDavudaVeda& g) {
             EXPECT_EQ(g.GetCellGraphic(1, 1)->CellValue, -12.375);
             EXPECT_EQ(g.GetCellGraphic(1, 1)->CellErrFrom, 2);
             EXPECT_EQ(g.GetCellGraphic(1, 1)->CellErrLen, 5);
         }},
    };
    // Both grids are new for each case, so a graphic left by one case cannot make the next one
    // pass.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZIzeDavudaVeda from{nullptr}, to{nullptr};
        from.SetColCount(3);
        from.SetRowCount(3);
        from.SetCellEx(1, 1, "t");
        c.make(from);
        // The expected type is read from the source after it was built, so the table need not
        // repeat it.
        const TCellType type = from.GetCellType(1, 1);
        Load(to, Save(from));
        EXPECT_EQ(to.GetCellType(1, 1), type);
        EXPECT_EQ(to.GetCellEx(1, 1), "t");
        c.check(to);
        // The copy is the loading grid's own: the source can go.
    }
}

TEST_F(BinStream, ObjectsTheApplicationOwnsStayBehind) {
    a.SetColCount(3);
    a.SetRowCount(3);
    TBitmap mine;
    Checker(&mine);
    a.SetCellEx(1, 1, "pic");
    // AddBitmap lends the cell a bitmap that remains the test's, where CreateBitmap gives the cell
    // one of its own. Only the graphic is left out of the stream: the text and the font size of
    // the same cell still arrive, and the cell type reads back as empty.
    a.AddBitmap(1, 1, &mine, false, haLeft, vaTop);
    a.GetCellProperties(1, 1)->SetFontSize(14);
    Load(b, Save(a));
    EXPECT_EQ(b.GetCellEx(1, 1), "pic");
    EXPECT_EQ(b.GetCellProperties(1, 1)->FontSize(), 14);
    EXPECT_EQ(b.GetCellType(1, 1), ctEmpty);
}

TEST_F(BinStream, PartialStreamsLandRelativeToTheirFirstCell) {
    struct Case {
        const char* name;
        // The grid cell on which the first cell in the stream lands.
        TPoint at;
        std::vector<std::pair<TPoint, AnsiString>> expected;  // cells with text after loading
    } cases[] = {
        {"first cell at P", {10, 10}, {{{10, 10}, "x"}, {{9, 11}, "y"}}},
        {"left of the grid skipped", {0, 3}, {{{0, 3}, "x"}}},
        {"below the grid skipped", {5, 19}, {{{5, 19}, "x"}}},
        {"right of the grid skipped", {12, 4}, {{{11, 5}, "y"}}},
    };
    ZIzeDavudaVeda src{nullptr};
    src.SetColCount(4);
    src.SetRowCount(8);
    src.SetCellEx(2, 5, "x");
    src.SetCellEx(1, 6, "y");
    // The right and bottom edges belong to the rectangle, so row 6 is included. The anchor is the
    // first cell written, "x" at (2, 5), and not the corner (1, 5). "y" lies one column left and
    // one row down from it: placed at (10, 10), it lands on (9, 11); placed at (0, 3), it would
    // need column -1 and is skipped.
    const std::string bytes = SaveRect(src, Rect(1, 5, 3, 6));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZIzeDavudaVeda g{nullptr};
        g.SetColCount(12);
        g.SetRowCount(20);
        // Reading moves the position, so each case needs a stream of its own.
        TStringStream s(bytes);
        g.LoadAtPointFromBinStream(c.at, &s);
        // Counting every filled cell also catches a text that landed somewhere unexpected, which
        // the checks of the listed cells would miss.
        int filled = 0;
        for (int r = 0; r < g.RowCount(); ++r)
            for (int col = 0; col < g.ColCount(); ++col) filled += !g.GetCellEx(col, r).empty();
        EXPECT_EQ(filled, int(c.expected.size()));
        for (const auto& [p, text] : c.expected) EXPECT_EQ(g.GetCellEx(p.X, p.Y), text) << p.X << "," << p.Y;
        // A partial stream never resizes the grid, even when some of its cells fall outside.
        EXPECT_EQ(g.ColCount(), 12);
        EXPECT_EQ(g.RowCount(), 20);
    }
}

TEST_F(BinStream, PlacedRecordsBelongToTheirNewCell) {
    a.SetColCount(4);
    a.SetRowCount(4);
    a.SetCellEx(2, 2, "p");
    a.GetCellProperties(2, 2)->SetFontSize(9);
    b.SetColCount(8);
    b.SetRowCount(8);
    TStringStream s(SaveRect(a, Rect(1, 1, 3, 3)));
    // (2, 2) is the only filled cell in the rectangle, so it is the one that lands on (5, 6). Its
    // record must then name the new cell as its owner and not the one it was saved from.
    b.LoadAtPointFromBinStream(TPoint{5, 6}, &s);
    ASSERT_TRUE(b.HasCellProperties(5, 6));
    EXPECT_EQ(b.GetCellProperties(5, 6)->FontSize(), 9);
    EXPECT_EQ(b.GetCellProperties(5, 6)->OwnerCol(), 5);
    EXPECT_EQ(b.GetCellProperties(5, 6)->OwnerRow(), 6);
}

TEST_F(BinStream, ControlsAreFoundAgainByName) {
    // The form owns the edit and both grids and frees them, so the plain pointers below need no
    // delete.
    TComponent form(nullptr);
    auto* edit = new TEdit(&form);
    // The stream refers to the control by its name, so an unnamed control could not be found
    // again.
    edit->SetName("ScoreEdit");
    auto* from = new ZIzeDavudaVeda(&form);
    auto* to = new ZIzeDavudaVeda(&form);
    from->SetColCount(2);
    from->SetRowCount(2);
    from->GetCellProperties(1, 1)->SetControl(edit);
    const std::string bytes = Save(*from);
    Load(*to, bytes);
    EXPECT_EQ(to->GetCellProperties(1, 1)->Control(), edit);
    // A grid of another owner has no such control: the reference is dropped.
    Load(b, bytes);
    EXPECT_EQ(b.GetCellProperties(1, 1)->Control(), nullptr);
}

TEST_F(BinStream, FullGridAtAPointClearsSizesAndShifts) {
    a.SetColCount(3);
    a.SetRowCount(3);
    FillLabels(a);
    b.SetColCount(6);
    b.SetRowCount(6);
    FillLabels(b);
    TStringStream s(Save(a));
    // A full grid brings its own size, so the target shrinks from 6 by 6 to 3 by 3, and the cells
    // then shift by one: (0, 0) lands on (1, 1) and (1, 1) on (2, 2). What stood in column or row
    // 2 would land on 3, outside the new grid, and is dropped.
    b.LoadAtPointFromBinStream(TPoint{1, 1}, &s);
    EXPECT_EQ(b.ColCount(), 3);
    EXPECT_EQ(b.RowCount(), 3);
    EXPECT_EQ(b.GetCellEx(1, 1), Label(0, 0));
    EXPECT_EQ(b.GetCellEx(2, 2), Label(1, 1));
    EXPECT_EQ(b.GetCellEx(0, 0), "");  // cleared, nothing lands there
}

TEST_F(BinStream, HeaderOnlyStreams) {
    // An empty rectangle writes the header alone; reading it changes no cell.
    a.SetColCount(4);
    a.SetRowCount(4);
    const std::string partial = SaveRect(a, Rect(1, 1, 2, 2));
    b.SetColCount(5);
    b.SetRowCount(5);
    FillLabels(b);
    const TSnapshot before = Snap(b);
    Load(b, partial);
    EXPECT_EQ(Snap(b), before);
    // A full-grid header still clears the grid and takes its size.
    a.SetColWidths(2, 33);
    Load(b, Save(a));
    // The target had five columns and rows full of labels. The header alone takes it to four and
    // leaves no text behind.
    EXPECT_EQ(Snap(b), Snap(a));
    EXPECT_EQ(b.ColWidths(2), 33);
}

TEST_F(BinStream, RectanglesBeyondTheCellsRaiseBeforeWriting) {
    a.SetColCount(3);
    a.SetRowCount(3);
    // The last valid index is 2, and each rectangle breaks just one edge, so every bound is tested
    // by itself.
    for (const TRect& r : {Rect(-1, 0, 1, 1), Rect(0, -1, 1, 1), Rect(0, 0, 9, 1), Rect(0, 0, 1, 9)}) {
        TStringStream s;
        EXPECT_THROW(a.SaveRectToBinStream(r, &s), EDarAvodError) << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
        // The rectangle is checked before the first byte goes out, so the caller's stream is not
        // left with half a record.
        EXPECT_EQ(s.Size(), 0);
    }
}

TEST_F(BinStream, OneTrailingByteIsIgnored) {
    a.SetColCount(2);
    a.SetRowCount(2);
    a.SetCellEx(1, 1, kKorean);
    // Only a single stray byte is tolerated; a whole further header behind a good stream has to
    // fail, as DamagedStreamsChangeNothing checks.
    Load(b, Save(a) + "\x01");
    EXPECT_EQ(b.GetCellEx(1, 1), kKorean);
}

TEST_F(BinStream, NodeRowsAreCountedAgain) {
    a.SetColCount(3);
    a.SetRowCount(10);
    FillLabels(a);
    a.AddNode(1, 3);
    a.AddNode(5, 2);
    ASSERT_EQ(a.NodeCount(), 2);
    Load(b, Save(a));
    // The loading grid had no nodes before, so this count can only come from the cells it has just
    // read.
    EXPECT_EQ(b.NodeCount(), 2);
    EXPECT_EQ(b.GetCellType(0, 5), ctNode);
    // Row 6 lies under the node in row 5, so it carries level 1.
    EXPECT_EQ(b.GetCellProperties(0, 6)->NodeLevel(), 1);
}

TEST_F(BinStream, RowsPast65535KeepTheirPlace) {
    a.SetColCount(2);
    // More rows than a 16-bit number can address: cut to 16 bits, row 65536 would become 0 and row
    // 69999 would become 4463.
    a.SetRowCount(70000);
    a.SetCellEx(1, 65536, "past");
    // 69999 is 0x1116F, which gives the bytes 6F 11 01 00, low byte first.
    a.SetCellEx(1, 69999, "last");
    a.SetCellEx(0, 0, "first");
    const std::string bytes = Save(a);
    // The row number is whole, in the four-byte form.
    EXPECT_NE(bytes.find(std::string("\x03Row\x04\x6F\x11\x01\x00", 9)), std::string::npos);
    Load(b, bytes);
    EXPECT_EQ(b.RowCount(), 70000);
    EXPECT_EQ(b.GetCellEx(0, 0), "first");
    // A row number cut to 16 bits would have put "past" here, so the empty cell matters as much as
    // the filled ones.
    EXPECT_EQ(b.GetCellEx(1, 0), "");
    EXPECT_EQ(b.GetCellEx(1, 65536), "past");
    EXPECT_EQ(b.GetCellEx(1, 69999), "last");
}

TEST_F(BinStream, WithoutFixedCellsTheWholeGridStillComesBack) {
    a.SetColCount(4);
    a.SetRowCount(3);
    FillLabels(a);
    a.SetColWidths(3, 77);
    a.SaveFixedCells = false;
    b.SaveFixedCells = false;
    // The target is larger and full of labels, so any cell or size that the load fails to reset
    // shows up.
    b.SetColCount(6);
    b.SetRowCount(6);
    FillLabels(b);
    Load(b, Save(a));
    EXPECT_EQ(b.ColCount(), 4);
    EXPECT_EQ(b.RowCount(), 3);
    EXPECT_EQ(b.ColWidths(3), 77);
    // Starts at 1, since row 0 and column 0 are the fixed cells that were left out.
    for (int r = 1; r < 3; ++r)
        for (int c = 1; c < 4; ++c) EXPECT_EQ(b.GetCellEx(c, r), Label(c, r)) << c << "," << r;
    EXPECT_EQ(b.GetCellEx(0, 0), "");  // the fixed cells were not in the stream
    // Loaded again and again, the sheet keeps its size.
    Load(b, Save(b));
    EXPECT_EQ(b.ColCount(), 4);
    EXPECT_EQ(b.GetCellEx(3, 2), Label(3, 2));
}

TEST_F(BinStream, ProgressIsReportedWhenItChanges) {
    a.SetColCount(2);
    a.SetRowCount(7);
    std::vector<int> seen;
    a.OnFileProgress = [&](TObject*, Smallint p) { seen.push_back(p); };
    Save(a);
    // Seven rows give six steps, so row r reports r * 100 / 6, rounded: row 1 gives 16.7, reported
    // as 17. Each value appears once.
    EXPECT_EQ(seen, (std::vector<int>{0, 17, 33, 50, 67, 83, 100}));
}

TEST_F(BinStream, FilesRoundTripAndMissingFilesRaise) {
    zvtest::TTempDir dir;
    a.SetColCount(3);
    a.SetRowCount(3);
    FillLabels(a);
    a.SetCellEx(2, 2, kKorean);
    a.SaveToBinFile(dir.File("grid.bin"));
    b.LoadFromBinFile(dir.File("grid.bin"));
    EXPECT_EQ(Snap(b), Snap(a));
    // The missing file must raise before the grid is touched, so the snapshot below still equals
    // the source.
    EXPECT_THROW(b.LoadFromBinFile(dir.File("none.bin")), Exception);
    EXPECT_EQ(Snap(b), Snap(a));
}

TEST_F(BinStream, DamagedStreamsChangeNothing) {
    ZIzeDavudaVeda src{nullptr};
    src.SetColCount(3);
    src.SetRowCount(3);
    FillLabels(src);
    Checker(src.CreateBitmap(1, 1, false, haLeft, vaTop));
    src.GetCellProperties(2, 2)->SetFontName(kGulim);
    const std::string good = Save(src);
    // A valid 2 by 2 header for the cases that are put together by hand, so that what follows it
    // is the only thing wrong.
    const std::string header = Header(2, 2, "64,64", "24,24", true);
    // Changes the first match only. If the pattern is not found the test fails, since an undamaged
    // stream would otherwise pass for a damaged one. It uses EXPECT because ASSERT cannot leave a
    // lambda that returns a value.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        const std::size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
        return s;
    };
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not a record", "hello, world"},
        {"cut in the header", good.substr(0, 30)},
        {"cut in a cell record", good.substr(0, good.find("TGridCellIO") + 20)},
        {"cut in the bitmap", good.substr(0, good.find("Bitmap.Data") + 30)},
        {"cut before the last bytes", good.substr(0, good.size() - 3)},
        {"a header where a cell should be", good + header},
        {"another class", replaced("TGridCellIO", "TGridCellIX")},
        {"an unknown property", replaced("\x07HasProp", "\x07HasPrup")},
        {"an unknown cell type", replaced("\x08" "ctBitmap", "\x08" "ctBitmop")},
        {"a text where a number should be", replaced("\x08" "ColCount\x02\x03", "\x08" "ColCount\x06\x01" "3")},
        {"more columns than widths", Header(3, 2, "64,64", "24,24", true)},
        {"fewer rows than heights", Header(2, 1, "64,64", "24,24", true)},
        {"a width that is no number", Header(2, 2, "64,x", "24,24", true)},
        {"a negative height", Header(2, 2, "64,64", "24,-2", true)},
        {"a full grid of no columns", Header(0, 2, "", "24,24", true)},
        {"a huge count without its list", Header(2000000000, 2, "64", "24,24", true)},
        {"a negative column", header + CellRecord(-1, 0, "x")},
        {"a text longer than the stream",
         header + CellRecord(0, 0, AnsiString(300, 'a')).substr(0, 60)},
        {"a binary length of 2 GB", replaced("Bitmap.Data\x0A", std::string("Bitmap.Data\x0A\xFF\xFF\xFF\x7F", 16))
                                        .substr(0, good.find("Bitmap.Data") + 40)},
        {"a bitmap length that differs from its data",
         [&] {
             std::string s = good;
             // Skips the 11 letters of the name, one tag byte and the four-byte length of the
             // binary, 16 in all, to reach the first byte of the data, where the bitmap's own
             // length begins.
             const std::size_t at = s.find("Bitmap.Data") + 16;
             // One more in the low byte is enough to make the inner length disagree with the outer
             // one.
             s[at] = char(s[at] + 1);
             return s;
         }()},
        {"image indexes that are no numbers",
         header + CellRecord(0, 0, "", true) +
             [&] {
                 // The records announce one another: HasProp in the cell record calls for this
                 // one, HasGraphic for the graphic record, and the type ctImages for the list.
                 // They must follow in that order to reach the faulty list.
                 TGridCellPropIO p(&src);
                 p.HasGraphic = true;
                 TGridGraphicIO g;
                 g.CellGraphic->CellType = ctImages;
                 TGridSLIO l;
                 // A good number comes first, so the failure happens in the middle of the list.
                 l.Strings->Add("1");
                 l.Strings->Add("two");
                 return Record(p) + Record(g) + Record(l);
             }()},
        {"a picture of an unknown class",
         header + CellRecord(0, 0, "", true) +
             [&] {
                 TGridCellPropIO p(&src);
                 p.HasGraphic = true;
                 TGridGraphicIO g;
                 g.CellGraphic->CellType = ctPicture;
                 TStringStream s;
                 // Written piece by piece because the data must name a graphic class that does not
                 // exist. The order is that of any component record: signature, class name,
                 // component name, properties, then one end mark for the properties and one for
                 // the children.
                 TWriter w(&s);
                 w.WriteSignature();
                 w.WriteStr("TGridPicIO");
                 w.WriteStr("");
                 w.WritePropName("Picture.Data");
                 // One length byte of 5 and the five letters of the name, six bytes together.
                 w.WriteBinary("\x05TNone", 6);
                 w.WriteListEnd();
                 w.WriteListEnd();
                 return Record(p) + Record(g) + s.DataString();
             }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZIzeDavudaVeda g{nullptr};
        g.SetColCount(4);
        g.SetRowCount(5);
        FillLabels(g);
        g.SetColWidths(1, 50);
        const TSnapshot before = Snap(g);
        // The damage is noticed at different depths, so the kind of exception is left open.
        EXPECT_ANY_THROW(Load(g, c.bytes));
        // Part of the damage comes after valid records, so this holds only if the load changes
        // nothing until the whole stream has proved readable.
        EXPECT_EQ(Snap(g), before);
    }
    // The good stream itself loads.
    ZIzeDavudaVeda g{nullptr};
    // Shows that the cases above failed through their damage and not because the source itself
    // could not be loaded.
    Load(g, good);
    EXPECT_EQ(Snap(g), Snap(src));
}

TEST(FuzzCorpus, GridBinStreamsLoadWholeOrNotAtAll) {
    // The lower bound makes the test fail when the corpus folder is empty or not found, instead of
    // passing with nothing replayed.
    EXPECT_GE(zvtest::ReplayCorpus(ZV_SOURCE_DIR "/fuzz/corpus-grid-binstream", ZvFuzzGridBinStreamInput), 20);
}
