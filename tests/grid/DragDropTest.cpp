// Drag and drop: the drag's data object and enumerator, the drop target's effects and
// refusals, drops of text, rich text, files and columns, and the grid's own drags played by a
// scripted drag service.
#include <array>
#include <fstream>

#include "GridTestUtil.h"
#include "grid/zegdd.h"
#include "spreadsheet/DarAvodOffice.h"
#include "tests/support/TestSupport.h"

namespace {

::testing::Environment* const gui = ::testing::AddGlobalTestEnvironment(new gridtest::GuiEnvironment);

// Turns text into the bytes of a CF_TEXT block. The terminating zero is part of the block, so "x"
// becomes two bytes.
std::vector<Byte> Z(const AnsiString& s) {
    std::vector<Byte> b(s.begin(), s.end());
    b.push_back(0);
    return b;
}

// Offers CF_TEXT and nothing else, so a target that takes this object can only be acting on plain
// text, not on files, a column or rich text.
std::shared_ptr<TBlockDataObject> Offer(const AnsiString& text) {
    auto d = std::make_shared<TBlockDataObject>();
    d->Add(CF_TEXT, Z(text));
    return d;
}

// The vector copies the drop-files block before GlobalFree releases it, so the returned object
// depends on its own bytes and p must not be used after that.
std::shared_ptr<TBlockDataObject> FilesOffer(const std::vector<AnsiString>& names) {
    auto d = std::make_shared<TBlockDataObject>();
    HGLOBAL h = MakeDropFiles(names);
    const Byte* p = static_cast<const Byte*>(GlobalLock(h));
    d->Add(CF_HDROP, std::vector<Byte>(p, p + GlobalSize(h)));
    GlobalFree(h);
    return d;
}

// The defaults are the combination the drag's data object answers to. A case can then spoil just
// the aspect or just the medium and show that this alone gets the format refused.
FORMATETC Entry(TClipboardFormat cf, DWORD aspect = DVASPECT_CONTENT, DWORD tymed = TYMED_HGLOBAL) {
    FORMATETC f;
    f.cfFormat = cf;
    f.dwAspect = aspect;
    f.tymed = tymed;
    return f;
}

// ---- The drag's enumerator and data object ----------------------------------------------------

TEST(DragData, EnumeratorCodes) {
    // The order in which the enumerator hands out its formats. The column format comes last, so a
    // drag without a column simply ends after three entries.
    const TClipboardFormat order[] = {CF_TEXT, CF_UNICODETEXT, zegdd::CF_RTF(), zegdd::CF_GRIDCOL()};
    // Each case skips some entries and then asks for some. With a column, skip 2 and ask 1 gives
    // order[2], the rich text. Skipping 4 of 4 still succeeds and only the following Next comes up
    // short, while skipping 9 already reports S_FALSE.
    struct Case {
        bool column;
        unsigned long skip, ask;
        HRESULT skipResult, nextResult;
        unsigned long fetched;
        int first;  // index into order of the first entry fetched
    } cases[] = {
        {true, 0, 4, S_OK, S_OK, 4, 0},     {true, 0, 5, S_OK, S_FALSE, 4, 0},
        {false, 0, 4, S_OK, S_FALSE, 3, 0}, {true, 2, 1, S_OK, S_OK, 1, 2},
        {true, 4, 1, S_OK, S_FALSE, 0, -1}, {true, 9, 1, S_FALSE, S_FALSE, 0, -1},
        {false, 3, 1, S_OK, S_FALSE, 0, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.column << " skip " << k.skip << " ask " << k.ask);
        // A column of -1 means the drag carries no column, which takes the last format off the
        // list.
        TSourceDataObject data("t", k.column ? 2 : -1, "");
        std::shared_ptr<IEnumFORMATETC> e;
        ASSERT_EQ(data.EnumFormatEtc(DATADIR_GET, e), S_OK);
        EXPECT_EQ(e->Skip(k.skip), k.skipResult);
        FORMATETC items[8];
        // Starts at a value no case expects, so a Next that fails to write its count is noticed
        // even where the right count is 0.
        unsigned long got = 99;
        EXPECT_EQ(e->Next(k.ask, items, &got), k.nextResult);
        EXPECT_EQ(got, k.fetched);
        // Bounded by what was really fetched: with nothing fetched the loop does not run, and the
        // -1 in first is never used as an index.
        for (unsigned long i = 0; i < got; ++i) {
            EXPECT_EQ(items[i].cfFormat, order[k.first + int(i)]);
            EXPECT_EQ(items[i].dwAspect, DWORD(DVASPECT_CONTENT));
            EXPECT_EQ(items[i].lindex, -1);
            EXPECT_EQ(items[i].tymed, DWORD(TYMED_HGLOBAL));
        }
    }
    // A clone goes on from where the original stood; Reset starts over.
    TSourceDataObject data("t", 1, "");
    std::shared_ptr<IEnumFORMATETC> e, c;
    data.EnumFormatEtc(DATADIR_GET, e);
    // After three skips the next entry is the fourth, the column format, and that is what the
    // clone has to return first.
    e->Skip(3);
    ASSERT_EQ(e->Clone(c), S_OK);
    FORMATETC f;
    // A null count pointer is accepted when a single entry is asked for.
    ASSERT_EQ(c->Next(1, &f, nullptr), S_OK);
    EXPECT_EQ(f.cfFormat, zegdd::CF_GRIDCOL());
    EXPECT_EQ(e->Reset(), S_OK);
    ASSERT_EQ(e->Next(1, &f, nullptr), S_OK);
    EXPECT_EQ(f.cfFormat, TClipboardFormat(CF_TEXT));
    // Only the GET direction can be enumerated. For SET the out pointer must also be cleared; e
    // still held the earlier enumerator here, so a call that left it alone would be caught.
    EXPECT_EQ(data.EnumFormatEtc(DATADIR_SET, e), E_NOTIMPL);
    EXPECT_EQ(e, nullptr);
}

TEST(DragData, DataObjectCodesAndBlocks) {
    // One request for each way a format can be granted or refused. The sizes count the terminator:
    // the text is three bytes in the ANSI code page, two for the Korean syllable and one for the
    // letter, so CF_TEXT takes 4.
    struct Case {
        AnsiString text;
        int col;
        bool rtfAware;
        FORMATETC format;
        HRESULT result;
        std::size_t size;
    } cases[] = {
        {"가a", -1, false, Entry(CF_TEXT), S_OK, 4},
        {"가a", -1, false, Entry(CF_UNICODETEXT), S_OK, 8},  // 2 x 3 bytes + 2
        {"가a", -1, false, Entry(zegdd::CF_RTF()), DV_E_FORMATETC, 0},
        {"가a", -1, true, Entry(zegdd::CF_RTF()), S_OK, 4},  // the rich text "{r}" + 0
        {"가a", -1, false, Entry(zegdd::CF_GRIDCOL()), DV_E_FORMATETC, 0},
        {"", 3, false, Entry(zegdd::CF_GRIDCOL()), S_OK, 4},
        {"", 3, false, Entry(CF_TEXT), DV_E_FORMATETC, 0},
        {"가a", -1, false, Entry(CF_TEXT, 4), DV_E_FORMATETC, 0},
        {"가a", -1, false, Entry(CF_TEXT, DVASPECT_CONTENT, 4), DV_E_FORMATETC, 0},
        {"가a", -1, false, Entry(CF_HDROP), DV_E_FORMATETC, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.format.cfFormat << " col " << k.col << " rtf " << k.rtfAware);
        // Awareness of rich text is a setting outside the data object, so it is set for every case
        // and switched off again after the loop; otherwise later tests would inherit it.
        zegdd::SetRTFAware(k.rtfAware);
        // The column-only cases have neither text nor rich text, which is why they refuse CF_TEXT
        // although the same object grants its column.
        TSourceDataObject data(k.text, k.col, k.text.empty() ? "" : "{r}");
        EXPECT_EQ(data.QueryGetData(k.format), k.result);
        STGMEDIUM m;
        EXPECT_EQ(data.GetData(k.format, m), k.result);
        // A refused request must leave no block behind: the expected size is then 0, which is what
        // GlobalSize gives for a null handle.
        EXPECT_EQ(GlobalSize(m.hGlobal), k.size);
        ReleaseStgMedium(m);
    }
    zegdd::SetRTFAware(false);
    TSourceDataObject data("가a", 7, "");
    std::vector<Byte> b;
    ASSERT_TRUE(GetDataBytes(data, CF_UNICODETEXT, b));
    // The syllable is U+AC00, stored low byte first as 00 AC, then the letter as 61 00. The block
    // is sized from the three ANSI bytes, not from the two UTF-16 units, so four zero bytes follow
    // instead of two.
    EXPECT_EQ(b, (std::vector<Byte>{0x00, 0xAC, 'a', 0, 0, 0, 0, 0}));
    ASSERT_TRUE(GetDataBytes(data, zegdd::CF_GRIDCOL(), b));
    // The column index travels as a four-byte integer, low byte first.
    EXPECT_EQ(b, (std::vector<Byte>{7, 0, 0, 0}));
    STGMEDIUM m;
    FORMATETC out;
    // CF_TEXT is a format this object does grant through GetData, so the refusals here belong to
    // the calls themselves and not to the format.
    EXPECT_EQ(data.GetDataHere(Entry(CF_TEXT), m), DV_E_FORMATETC);
    EXPECT_EQ(data.SetData(Entry(CF_TEXT), m, false), DV_E_FORMATETC);
    EXPECT_EQ(data.GetCanonicalFormatEtc(Entry(CF_TEXT), out), E_NOTIMPL);
    DWORD conn = 0;
    EXPECT_EQ(data.DAdvise(Entry(CF_TEXT), 0, nullptr, conn), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(data.DUnadvise(0), OLE_E_ADVISENOTSUPPORTED);
}

// Without Ctrl a move wins where it is allowed, and a copy is the fallback. With Ctrl the answer
// is a copy even when the allowed effects hold only a move, as the last case fixes.
TEST(DragData, StandardEffect) {
    struct Case {
        bool ctrl;
        DWORD allowed, effect;
    } cases[] = {{false, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_MOVE},
                 {true, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_COPY},
                 {false, DROPEFFECT_COPY, DROPEFFECT_COPY},
                 {false, DROPEFFECT_MOVE, DROPEFFECT_MOVE},
                 {true, DROPEFFECT_MOVE, DROPEFFECT_COPY}};
    for (const Case& k : cases)
        EXPECT_EQ(StandardEffect(k.ctrl ? TShiftState{ssCtrl} : TShiftState{}, k.allowed), k.effect);
}

// Blocks from other programs are taken as they come: short, unterminated, or odd.
TEST(DragData, ReaderStaysWithinTheBlocks) {
    // Each block breaks its format in a different way, and the reader has to judge it by the
    // block's real size instead of what the contents claim.
    auto d = std::make_shared<TBlockDataObject>();
    d->Add(CF_TEXT, {'a', 'b'});                  // no terminating zero
    d->Add(zegdd::CF_GRIDCOL(), {5, 0});          // too short for an index
    d->Add(zegdd::CF_RTF(), {'{', 0, 'x'});       // ends at its zero
    // The first field of a drop-files header is the offset of the names. An offset of 200 in a
    // block of 20 bytes points outside it, so the list must be refused and not read.
    std::vector<Byte> files(20, 0);
    files[0] = 200;  // names beyond the block
    d->Add(CF_HDROP, files);
    TEnumFormats f(d);
    EXPECT_EQ(f.Text(), "ab");
    // A block too short for an index reads the same as no column at all: -1, with HasCol false.
    EXPECT_EQ(f.Col(), -1);
    EXPECT_FALSE(f.HasCol());
    EXPECT_EQ(f.RTF(), "{");
    TStringList list;
    EXPECT_FALSE(f.SomeFiles(list));
    // A format that was never offered also gives -1.
    EXPECT_EQ(f.SomeInt(CF_UNICODETEXT), -1);

    // The counterpart to the broken block: a well-formed list yields its names in order, including
    // one that is not plain ASCII.
    const auto two = FilesOffer({"/tmp/가.csv", "/tmp/b.txt"});
    TEnumFormats g(two);
    ASSERT_TRUE(g.SomeFiles(list));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Strings(0), "/tmp/가.csv");
    EXPECT_EQ(list.Strings(1), "/tmp/b.txt");
}

// ---- Dropping onto a grid ---------------------------------------------------------------------

class GridDrop : public ::testing::Test {
protected:
    // Builds a form with one 5 by 10 grid whose cells hold labels naming their column and row.
    // Some tests call TearDown and SetUp themselves to start afresh, so the two must stay a
    // matching pair that can be repeated.
    void SetUp() override {
        form = new TForm(nullptr);
        form->SetBounds(0, 0, 600, 500);
        g = new ZIzeDavudaVeda(form);
        g->SetParent(form);
        g->SetBounds(0, 0, 560, 460);
        g->SetColCount(5);
        g->SetRowCount(10);
        gridtest::FillLabels(*g);
        // dropped text is pasted, which needs cells that can be edited
        g->SetOptions(g->Options() + TGridOptions{goEditing});
        g->DragDropSettings()->SetOleDropTarget(true);
        form->Show();
        Application->ProcessMessages();
        // The tests talk to the target registered for the grid's window, as the platform would,
        // instead of calling the grid directly.
        target = RegisteredDropTarget(g->Handle());
        // The earlier service is kept so that TearDown can put it back; drag is a member of the
        // fixture and must not stay installed once the fixture is gone.
        previous = SetDragDropService(&drag);
    }
    void TearDown() override {
        SetDragDropService(previous);
        g->DragDropSettings()->SetOleDropRTF(false);
        // The fixture gives up its reference to the target before the form, and the grid with it,
        // is destroyed.
        target.reset();
        delete form;
        Application->ProcessMessages();
    }
    // The centre of a cell in screen coordinates, which is what the drop target's methods are
    // given.
    TPoint At(int c, int r) const {
        const TRect cell = g->CellRect(c, r);
        return g->ClientToScreen({(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2});
    }
    // Plays the hover and returns the answer of DragOver; that of DragEnter is discarded. The drag
    // is still open afterwards, so the caller has to finish it with DragLeave or Drop.
    DWORD Enter(const std::shared_ptr<IDataObject>& d, int c, int r, DWORD keys = 0,
                DWORD ok = DROPEFFECT_COPY | DROPEFFECT_MOVE) {
        DWORD e = ok;
        target->DragEnter(d, keys, At(c, r), e);
        // The effect goes in as what is allowed and comes out as what was chosen, so it is
        // refilled before the second call. Otherwise DragOver would see only the choice DragEnter
        // had made.
        e = ok;
        target->DragOver(keys, At(c, r), e);
        return e;
    }
    // Enter, move and drop as the platform plays them; the drop's effect.
    DWORD DropAt(const std::shared_ptr<IDataObject>& d, int c, int r, DWORD keys = 0) {
        // A refused hover ends in DragLeave and never in Drop, so DROPEFFECT_NONE from here can
        // mean that Drop was not called at all.
        if (Enter(d, c, r, keys) == DROPEFFECT_NONE) {
            target->DragLeave();
            return DROPEFFECT_NONE;
        }
        DWORD e = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        target->Drop(d, keys, At(c, r), e);
        return e;
    }
    // The grid's own drag from (c, r), dropped on this grid at (toC, toR).
    long OwnDrag(int c, int r, int toC, int toR, DWORD keys = 0) {
        drag.Play = [&](const std::shared_ptr<IDataObject>& d, const std::shared_ptr<IDropSource>& s, DWORD ok,
                        DWORD& effect) {
            return TScriptedDragDrop::MoveOnto(g->Handle(), At(toC, toR), keys, d, s, ok, effect);
        };
        return g->OleDragStart(c, r);
    }
    // A second grid on the form that takes drops; drags are played onto its cell (c, r).
    ZIzeDavudaVeda* SecondGrid(int rows, bool editing, int c, int r) {
        // The form owns the grid, so TearDown destroys it together with the form.
        auto* other = new ZIzeDavudaVeda(form);
        other->SetParent(form);
        other->SetBounds(0, 300, 300, 150);
        other->SetColCount(5);
        other->SetRowCount(rows);
        if (editing) other->SetOptions(other->Options() + TGridOptions{goEditing});
        other->DragDropSettings()->SetOleDropTarget(true);
        Application->ProcessMessages();
        // The script runs after this function has returned, so it captures the pointer and the
        // cell by value. The cell's position is worked out only when the drag is played.
        drag.Play = [other, c, r](const std::shared_ptr<IDataObject>& d, const std::shared_ptr<IDropSource>& s,
                                  DWORD ok, DWORD& effect) {
            const TRect cell = other->CellRect(c, r);
            return TScriptedDragDrop::MoveOnto(other->Handle(), other->ClientToScreen({cell.Left + 3, cell.Top + 3}),
                                               0, d, s, ok, effect);
        };
        return other;
    }
    // Takes the fixed row too. Comparing two such lists therefore checks the number of rows as
    // well as their contents and order.
    std::vector<AnsiString> Column(int c) const {
        std::vector<AnsiString> v;
        for (int r = 0; r < g->RowCount(); ++r) v.push_back(g->Cells(c, r));
        return v;
    }

    TForm* form = nullptr;
    ZIzeDavudaVeda* g = nullptr;
    std::shared_ptr<IDropTarget> target;
    TScriptedDragDrop drag;
    IDragDropService* previous = nullptr;
};

TEST_F(GridDrop, RegistrationFollowsTheSetting) {
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(g->OleDropTargetRegistered());
    // The fixture's target still holds the first registration, so the checks look the target up by
    // window handle each time.
    g->DragDropSettings()->SetOleDropTarget(false);
    EXPECT_EQ(RegisteredDropTarget(g->Handle()), nullptr);
    EXPECT_FALSE(g->OleDropTargetRegistered());
    g->DragDropSettings()->SetOleDropTarget(true);
    EXPECT_NE(RegisteredDropTarget(g->Handle()), nullptr);
}

TEST_F(GridDrop, EffectsAndRefusals) {
    struct Case {
        const char* what;
        // Runs after the fixture has been rebuilt for its case. The lambdas reach g through the
        // fixture, so they change the new grid and not the one that existed when the table was
        // made.
        std::function<void()> setup;
        std::shared_ptr<IDataObject> data;
        int c, r;
        DWORD keys, ok, effect;
    } cases[] = {
        {"text, move", {}, Offer("x"), 1, 3, 0, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_MOVE},
        {"text, Ctrl copies", {}, Offer("x"), 1, 3, MK_CONTROL, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_COPY},
        {"text, copy only", {}, Offer("x"), 1, 3, 0, DROPEFFECT_COPY, DROPEFFECT_COPY},
        {"text refused", [&] { g->DragDropSettings()->SetOleAcceptText(false); }, Offer("x"), 1, 3, 0,
         DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_NONE},
        {"over the fixed row", {}, Offer("x"), 1, 0, 0, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_NONE},
        {"over the fixed column", {}, Offer("x"), 0, 3, 0, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_MOVE},
        {"one-row grid with FixedRowAlways",
         [&] {
             // Row 0 normally refuses text, as the fixed row case shows. With FixedRowAlways and a
             // single row, the same cell accepts it.
             g->SetFixedRowAlways(true);
             g->SetRowCount(1);
         },
         Offer("x"), 1, 0, 0, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_MOVE},
        {"application refuses", [&] { g->OnOleDragOver = [](TObject*, int, int, bool& a) { a = false; }; },
         Offer("x"), 1, 3, 0, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_NONE},
        {"files refused", [&] { g->DragDropSettings()->SetOleAcceptFiles(false); }, FilesOffer({"/tmp/a.csv"}), 1,
         3, 0, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_NONE},
        {"files", {}, FilesOffer({"/tmp/a.csv"}), 1, 3, 0, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_MOVE},
        {"text onto cells that take no paste", [&] { g->SetOptions(g->Options() - TGridOptions{goEditing}); },
         Offer("x"), 1, 3, 0, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_NONE},
        {"files onto cells that take no paste", [&] { g->SetOptions(g->Options() - TGridOptions{goEditing}); },
         FilesOffer({"/tmp/a.csv"}), 1, 3, 0, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_MOVE},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Every case gets a new grid, so a setting or handler from one case cannot decide the
        // next.
        TearDown();
        SetUp();
        if (k.setup) k.setup();
        EXPECT_EQ(Enter(k.data, k.c, k.r, k.keys, k.ok), k.effect);
        target->DragLeave();
    }
}

// With OleInsertRows the drop makes its own room instead of overwriting. Two lines that each end
// in a line break count as two line ends and so three rows, the last of them blank: 10 rows become
// 13.
TEST_F(GridDrop, TextWithInsertedRows) {
    g->DragDropSettings()->SetOleInsertRows(true);
    TGridRect dropped{};
    g->OnOleDropped = [&](TObject*, const TGridRect& r) { dropped = r; };
    EXPECT_EQ(DropAt(Offer("a\tb\tc\r\nd\te\tf\r\n"), 1, 3), DWORD(DROPEFFECT_MOVE));
    EXPECT_EQ(g->RowCount(), 13);  // h = 2 line ends: three rows
    EXPECT_EQ(g->Cells(1, 3), "a");
    EXPECT_EQ(g->Cells(3, 4), "f");
    EXPECT_EQ(g->Cells(1, 5), "");
    EXPECT_EQ(g->Cells(1, 6), gridtest::Label(1, 3));  // the old row 3 below them
    // The event reports columns 1 to 3 and rows 3 to 5. The blank row belongs to the dropped range
    // and to the selection.
    EXPECT_EQ(dropped, (TGridRect{1, 3, 3, 5}));
    EXPECT_EQ(g->Selection(), dropped);
}

TEST_F(GridDrop, TextPastedOverCellsAndRefusedByTheApplication) {
    EXPECT_EQ(DropAt(Offer("가\t나"), 2, 4), DWORD(DROPEFFECT_MOVE));
    EXPECT_EQ(g->RowCount(), 10);
    EXPECT_EQ(g->Cells(2, 4), "가");
    EXPECT_EQ(g->Cells(3, 4), "나");

    // Clearing the flag in this event stops the paste, so the cell must keep its label.
    g->OnOleDrop = [](TObject*, int, int, const AnsiString&, bool& a) { a = false; };
    DropAt(Offer("z"), 1, 5);
    EXPECT_EQ(g->Cells(1, 5), gridtest::Label(1, 5));
}

// The same object offers both formats, and the setting alone decides which one is used. When rich
// text is taken, its markup goes into the cell as it is.
TEST_F(GridDrop, RichTextOnlyWhenTheGridTakesIt) {
    auto d = std::make_shared<TBlockDataObject>();
    d->Add(CF_TEXT, Z("plain"));
    d->Add(zegdd::CF_RTF(), Z("{\\rtf1 rich}"));
    DropAt(d, 1, 2);
    EXPECT_EQ(g->Cells(1, 2), "plain");
    g->DragDropSettings()->SetOleDropRTF(true);
    DropAt(d, 1, 3);
    EXPECT_EQ(g->Cells(1, 3), "{\\rtf1 rich}");
}

TEST_F(GridDrop, Files) {
    zvtest::TTempDir dir;
    const std::string csv = dir.File("data.csv"), cells = dir.File("cells.txt");
    // python's csv writes it: a quoted comma, doubled quotes and Korean text in CP949
    const std::vector<std::vector<AnsiString>> rows = {{"이름", "점수"}, {"김, 철수", "90"}, {"say \"hi\"", "85"}};
    {
        // One line per cell: row, column, then the bytes in hex. The cell "90" in row 1, column 1
        // becomes "1 1 3930", so quotes, commas and Korean bytes reach the script without any
        // escaping. The enclosing block closes the file before the script reads it.
        std::ofstream out(cells);
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c) {
                out << r << ' ' << c << ' ';
                // The byte is taken as unsigned because a negative char would give a negative
                // index into the digits.
                for (unsigned char ch : rows[r][c]) out << "0123456789abcdef"[ch >> 4] << "0123456789abcdef"[ch & 15];
                out << '\n';
            }
    }
    const zvtest::TRun run = zvtest::RunCommand("/usr/bin/python3 " ZV_SOURCE_DIR "/tests/grid/csv_interop.py write '" +
                                                csv + "' ',' '" + cells + "' 2>&1");
    ASSERT_EQ(run.Status, 0) << run.Output;

    std::vector<AnsiString> asked;
    // For a dropped file the event carries the file's name and -1 for both row and column, since
    // the file fills the grid and not a particular cell.
    g->OnOleDrop = [&](TObject*, int r, int c, const AnsiString& name, bool&) {
        EXPECT_EQ(r, -1);
        EXPECT_EQ(c, -1);
        asked.push_back(name);
    };
    // Two files, or a name of another kind, change nothing.
    const auto before = Column(1);
    DropAt(FilesOffer({csv.c_str(), csv.c_str()}), 1, 3);
    DropAt(FilesOffer({dir.File("a.txt").c_str()}), 1, 3);
    EXPECT_EQ(Column(1), before);
    // The event was not raised either: these drops are turned away before the application is
    // asked.
    EXPECT_TRUE(asked.empty());

    DropAt(FilesOffer({csv.c_str()}), 1, 3);
    ASSERT_EQ(asked.size(), 1u);
    // Stops the test here if rows are missing, so the loop below does not read cells outside the
    // grid.
    ASSERT_GE(g->RowCount(), 3);
    // The contents start at cell (0, 0) although the drop was on (1, 3): the drop position does
    // not shift a loaded file.
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) EXPECT_EQ(g->Cells(int(c), int(r)), rows[r][c]) << r << c;

    // A spreadsheet drop reaches the import: without the workbook server it raises and
    // nothing changes; with it the worksheet replaces the cells.
    const auto loaded = Column(0);
    // The upper-case extension is deliberate: it has to be recognised as a spreadsheet just as the
    // lower-case one is.
    EXPECT_THROW(DropAt(FilesOffer({dir.File("book.XLS").c_str()}), 1, 1), EDarAvodError);
    EXPECT_EQ(Column(0), loaded);
    {
        // The workbook server has to be running both for writing the book and for the drop that
        // reads it back, so both happen between Initialize and Finalize.
        DarAvodOffice::Initialize();
        ZIzeDavudaVeda book(nullptr);
        gridtest::Fill(book, {{AnsiString("과목"), AnsiString("점수")}, {AnsiString("국어"), "97"}});
        book.SaveToXLS(dir.File("book.XLS").c_str(), true);
        DropAt(FilesOffer({dir.File("book.XLS").c_str()}), 1, 1);
        DarAvodOffice::Finalize();
        EXPECT_EQ(g->RowCount(), 2);
        EXPECT_EQ(g->ColCount(), 2);
        EXPECT_EQ(g->Cells(1, 0), AnsiString("점수"));
        EXPECT_EQ(g->Cells(0, 1), AnsiString("국어"));
        EXPECT_EQ(g->Cells(1, 1), "97");
    }
    // The server is finalized again, so an import would raise. That nothing is thrown shows the
    // refusal takes effect before the import starts.
    g->OnOleDropFile = [&](TObject*, int, int, const AnsiString&, bool& a) { a = false; };
    EXPECT_NO_THROW(DropAt(FilesOffer({dir.File("book.xls").c_str()}), 1, 1));
}

TEST_F(GridDrop, CsvSavedByLibreOffice) {
    if (zvtest::RunCommand("command -v soffice").Status != 0) GTEST_SKIP() << "soffice is not installed";
    zvtest::TTempDir dir;
    {
        // Binary mode writes the line ends exactly as they are given.
        std::ofstream in(dir.File("in.csv"), std::ios::binary);
        in << "name,score,note\r\nKim,90,\"a, b\"\r\nLee,85,\"say \"\"hi\"\"\"\r\n";
    }
    const std::string out = dir.File("out");
    using zvtest::ShellQuote;
    // HOME and the profile both point into the temporary directory, so the run neither uses nor
    // changes the user's own office profile. A conversion that hangs is ended after 120 seconds
    // and killed 10 seconds later.
    const zvtest::TRun run = zvtest::RunCommand(
        "cd " + ShellQuote(dir.Path()) + " && HOME=" + ShellQuote(dir.Path()) + " timeout -k 10 120 soffice " +
        ShellQuote("-env:UserInstallation=" + zvtest::FileUrl(dir.File("profile"))) +
        " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true' --outdir " + ShellQuote(out) +
        " in.csv 2>&1");
    const std::string saved = out + "/in.csv";
    // A missing or empty output says nothing about the grid, so the test is skipped instead of
    // failed.
    if (zvtest::ReadFileBytes(saved).empty()) GTEST_SKIP() << "soffice did not convert: " << run.Output;
    DropAt(FilesOffer({saved.c_str()}), 1, 3);
    EXPECT_EQ(g->Cells(0, 0), "name");
    EXPECT_EQ(g->Cells(2, 1), "a, b");
    EXPECT_EQ(g->Cells(2, 2), "say \"hi\"");
    EXPECT_EQ(g->Cells(1, 2), "85");
}

TEST_F(GridDrop, ColumnOntoTheHeaderOnly) {
    std::vector<std::array<int, 3>> dropped;
    g->OnOleDropCol = [&](TObject*, int r, int c, int col) { dropped.push_back({r, c, col}); };
    auto column = std::make_shared<TSourceDataObject>("", 2, "");
    // A column is taken only over the header, while text is the other way round: it is refused on
    // the fixed row and taken on the rows below.
    EXPECT_EQ(Enter(column, 3, 5), DWORD(DROPEFFECT_NONE));  // over a normal row
    target->DragLeave();
    EXPECT_EQ(DropAt(column, 3, 0), DWORD(DROPEFFECT_MOVE));
    ASSERT_EQ(dropped.size(), 1u);
    // Row 0, column 3 under the pointer, and dragged column 2.
    EXPECT_EQ(dropped[0], (std::array<int, 3>{0, 3, 2}));
    // The grid only reports the drop and leaves its own columns alone; moving them is up to the
    // handler.
    EXPECT_EQ(g->Cells(3, 0), gridtest::Label(3, 0));

    // Another program's "Grid Column" too short for an index is no column: its text is pasted.
    auto odd = std::make_shared<TBlockDataObject>();
    odd->Add(CF_TEXT, Z("t"));
    odd->Add(zegdd::CF_GRIDCOL(), {1, 2});
    DropAt(odd, 2, 4);
    EXPECT_EQ(dropped.size(), 1u);
    EXPECT_EQ(g->Cells(2, 4), "t");
}

// ---- The grid's own drags -----------------------------------------------------------------------

TEST_F(GridDrop, MoveBetweenGridsClearsTheSource) {
    // The source block covers columns 1 and 2 of rows 2 and 3, so dropped at (1, 1) it fills the
    // cells up to (2, 2). The source is emptied only because the drag ends with a move.
    ZIzeDavudaVeda* other = SecondGrid(6, true, 1, 1);
    g->SetSelection(TGridRect{1, 2, 2, 3});
    int stopped = -1;
    g->OnOleDragStop = [&](TObject*, int e) { stopped = e; };
    EXPECT_EQ(g->OleDragStart(1, 2), DRAGDROP_S_DROP);
    EXPECT_EQ(drag.LastOkEffects, DWORD(DROPEFFECT_COPY | DROPEFFECT_MOVE));
    EXPECT_EQ(stopped, int(DROPEFFECT_MOVE));
    EXPECT_EQ(other->Cells(1, 1), gridtest::Label(1, 2));
    EXPECT_EQ(other->Cells(2, 2), gridtest::Label(2, 3));
    EXPECT_EQ(g->Cells(1, 2), "");
    EXPECT_EQ(g->Cells(2, 3), "");
    EXPECT_FALSE(g->OleDragging());
}

// A grid that would not paste the text refuses the drop, so the source keeps its rows.
TEST_F(GridDrop, MoveOntoAGridThatTakesNoPasteKeepsTheSource) {
    ZIzeDavudaVeda* other = SecondGrid(6, false, 1, 2);
    other->DragDropSettings()->SetOleInsertRows(true);
    g->SetOptions(g->Options() + TGridOptions{goRowSelect});
    // With this set, a drag wrongly taken for a completed move would cost the source its row,
    // which is what the first half of the test rules out.
    g->DragDropSettings()->SetOleRemoveRows(true);
    g->SetSelection(TGridRect{1, 3, 4, 3});
    EXPECT_EQ(g->OleDragStart(1, 3), DRAGDROP_S_CANCEL);
    EXPECT_EQ(g->RowCount(), 10);
    EXPECT_EQ(g->Cells(1, 3), gridtest::Label(1, 3));
    EXPECT_EQ(other->RowCount(), 6);
    // This lets the grid take pasted text without goEditing, and the same drag now succeeds. The
    // single dragged row adds one row there, 6 to 7, and leaves the source, where the old row 4
    // moves up to 3.
    other->Navigation()->SetAllowClipboardAlways(true);
    EXPECT_EQ(g->OleDragStart(1, 3), DRAGDROP_S_DROP);
    EXPECT_EQ(other->RowCount(), 7);
    EXPECT_EQ(other->Cells(1, 2), gridtest::Label(1, 3));
    EXPECT_EQ(g->Cells(1, 3), gridtest::Label(1, 4));
}

TEST_F(GridDrop, CancelledDragLeavesTheSource) {
    g->SetSelection(TGridRect{1, 2, 1, 2});
    g->SetMouseCapture(true);  // the press that starts a drag holds the mouse
    EXPECT_EQ(g->OleDragStart(1, 2), DRAGDROP_S_CANCEL);  // no script: the drag is cancelled
    EXPECT_EQ(g->Cells(1, 2), gridtest::Label(1, 2));
    EXPECT_FALSE(g->MouseCapture());  // the drag took it: the grid waits for no release
}

// Rows moved with OleRemoveRows: the dragged rows go, whichever way the drop made room.
TEST_F(GridDrop, RemovedRowsAreTheDraggedOnes) {
    struct Case {
        bool insert, disjunct;
    } cases[] = {{false, false}, {true, false}, {true, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "insert " << k.insert << " disjunct " << k.disjunct);
        TearDown();
        SetUp();
        g->SetOptions(g->Options() + TGridOptions{goRowSelect});
        g->DragDropSettings()->SetOleRemoveRows(true);
        g->DragDropSettings()->SetOleInsertRows(k.insert);
        g->MouseActions()->SetDisjunctRowSelect(k.disjunct);
        g->SetSelection(TGridRect{1, 5, 4, 6});
        // Separate row selection is kept apart from the ordinary selection, so the same two rows
        // are marked in both.
        if (k.disjunct) {
            g->SetRowSelect(5, true);
            g->SetRowSelect(6, true);
        }
        // Measured before the drag, while the selected text is still that of the dragged rows.
        const int inserted = g->PasteSize(g->SelectedText()).Y + 1;  // rows a drop inserts
        ASSERT_EQ(OwnDrag(1, 5, 1, 2), DRAGDROP_S_DROP);
        std::vector<AnsiString> expected;
        for (int r = 0; r < 10; ++r) expected.push_back(gridtest::Label(1, r));
        // the dragged rows' text lands at row 2
        if (k.insert) {
            std::vector<AnsiString> added(std::size_t(inserted), "");
            added[0] = gridtest::Label(1, 5);
            added[1] = gridtest::Label(1, 6);
            // Insertion at row 2 pushes the dragged rows down by the number of rows added. If that
            // is 3, old rows 5 and 6 stand at 8 and 9, and those are the ones to go.
            expected.insert(expected.begin() + 2, added.begin(), added.end());
            expected.erase(expected.begin() + 5 + inserted, expected.begin() + 7 + inserted);
        } else {
            // Without insertion rows 2 and 3 are overwritten and nothing shifts, so the dragged
            // rows are still at 5 and 6 when they are removed. Eight rows remain.
            expected[2] = gridtest::Label(1, 5);
            expected[3] = gridtest::Label(1, 6);
            expected.erase(expected.begin() + 5, expected.begin() + 7);
        }
        EXPECT_EQ(Column(1), expected);
    }
}

TEST_F(GridDrop, MoveOntoItsOwnSourceIsRefusedCopyIsNot) {
    // The block is two by two, so dropped at (2, 4) it would cover columns 2 and 3 of rows 4 and
    // 5. It shares the cell (2, 4) with its source, and clearing the source after a move would
    // wipe part of what was just pasted.
    g->SetSelection(TGridRect{1, 3, 2, 4});
    EXPECT_EQ(OwnDrag(1, 3, 2, 4), DRAGDROP_S_CANCEL);
    for (int r = 3; r <= 5; ++r)
        for (int c = 1; c <= 3; ++c) EXPECT_EQ(g->Cells(c, r), gridtest::Label(c, r));

    g->SetSelection(TGridRect{1, 3, 2, 4});
    EXPECT_EQ(OwnDrag(1, 3, 2, 4, MK_CONTROL), DRAGDROP_S_DROP);
    EXPECT_EQ(g->Cells(1, 3), gridtest::Label(1, 3));  // a copy leaves the source
    EXPECT_EQ(g->Cells(2, 4), gridtest::Label(1, 3));
    // Cell (2, 4) is overwritten by this copy, yet its old label arrives here: the text was taken
    // before any cell changed.
    EXPECT_EQ(g->Cells(3, 5), gridtest::Label(2, 4));

    // Clear of the source: elsewhere in the same grid a move is fine.
    g->SetSelection(TGridRect{1, 7, 1, 7});
    EXPECT_EQ(OwnDrag(1, 7, 3, 8), DRAGDROP_S_DROP);
    EXPECT_EQ(g->Cells(3, 8), gridtest::Label(1, 7));
    EXPECT_EQ(g->Cells(1, 7), "");
}

// The drop arrows float in screen coordinates beside the cell under the pointer, and go with
// the drop or when the drag leaves.
TEST_F(GridDrop, DropArrowsStandBesideTheCellAndGoAway) {
    // Moves the form away from the screen's origin, so that client and screen coordinates differ
    // and a mix-up between them shows.
    form->SetBounds(230, 170, 600, 500);
    Application->ProcessMessages();
    // The first two arrows mark a column drop from above and below the header; the third marks the
    // cell for a text drop.
    TArrowWindow *up = g->MoveArrow(0), *down = g->MoveArrow(1), *left = g->MoveArrow(2);
    auto screenOf = [&](int x, int y) { return g->ClientToScreen({x, y}); };
    const struct {
        const char* what;
        std::function<std::shared_ptr<IDataObject>()> offer;
        int c, r;
        bool leave;
    } cases[] = {
        {"text, dropped", [] { return Offer("x"); }, 2, 4, false},
        {"text, left", [] { return Offer("x"); }, 3, 6, true},
        {"column, dropped", [] { return std::make_shared<TSourceDataObject>("", 2, ""); }, 3, 0, false},
        {"column, left", [] { return std::make_shared<TSourceDataObject>("", 2, ""); }, 2, 0, true},
    };
    // The cases share one grid. Each ends its drag with a drop or a leave, so the next one starts
    // with no arrow showing.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const auto d = k.offer();
        ASSERT_NE(Enter(d, k.c, k.r), DWORD(DROPEFFECT_NONE));
        const TRect cell = g->CellRect(k.c, k.r);
        if (k.r == 0) {
            ASSERT_TRUE(up->Visible() && down->Visible());
            // Both arrows stand at the cell's left edge, the upper one 8 pixels above the cell and
            // the lower one directly beneath it.
            EXPECT_EQ(TPoint(down->Left(), down->Top()), screenOf(cell.Left, cell.Top - 8));
            EXPECT_EQ(TPoint(up->Left(), up->Top()), screenOf(cell.Left, cell.Bottom));
        } else {
            ASSERT_TRUE(left->Visible());
            // The text mark stands 10 pixels to the left of the cell, level with its top.
            EXPECT_EQ(TPoint(left->Left(), left->Top()), screenOf(cell.Left - 10, cell.Top));
        }
        if (k.leave) {
            target->DragLeave();
        } else {
            DWORD e = DROPEFFECT_COPY | DROPEFFECT_MOVE;
            target->Drop(d, 0, At(k.c, k.r), e);
        }
        EXPECT_FALSE(up->Visible() || down->Visible() || left->Visible()) << "no mark stays behind";
    }
}

}  // namespace
