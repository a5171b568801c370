// Cell objects by kind, check-box and radio logic, picture sizes and the hooks' defaults.
#include "GridTestUtil.h"
#include "platform/controls/ImgList.h"

namespace {

// Two kinds of check box are covered. The fourth argument of AddCheckBox picks the kind: false
// keeps the state in the cell's object and leaves the text empty, true derives the state from the
// cell text.
TEST(CellObjects, CheckBoxes) {
    ZIzeDavudaVeda g(nullptr);
    g.AddCheckBox(1, 1, true, false);
    EXPECT_EQ(g.GetCellEx(1, 1), "");
    bool state = false;
    ASSERT_TRUE(g.GetCheckBoxState(1, 1, state));
    EXPECT_TRUE(state);
    EXPECT_TRUE(g.ToggleCheckBox(1, 1));
    g.GetCheckBoxState(1, 1, state);
    EXPECT_FALSE(state);
    EXPECT_TRUE(g.HasCheckBox(1, 1));
    EXPECT_FALSE(g.HasDataCheckBox(1, 1));
    EXPECT_TRUE(g.HasStaticEdit(1, 1));

    // A data check box is its text compared with the check texts, case and all.
    struct Case {
        const char* text;
        bool state;
        const char* toggled;
    };
    // "y" differs from the true text "Y", so it reads as unchecked and toggles to "Y". "Y" toggles
    // to the false text "N". An empty cell counts as unchecked too.
    for (Case k : {Case{"y", false, "Y"}, Case{"Y", true, "N"}, Case{"", false, "Y"}}) {
        g.AddCheckBox(2, 2, false, true);
        g.SetCellEx(2, 2, k.text);
        g.GetCheckBoxState(2, 2, state);
        EXPECT_EQ(state, k.state) << k.text;
        g.ToggleCheck(2, 2, false);
        EXPECT_EQ(g.GetCellEx(2, 2), k.toggled) << k.text;
    }
    // The two check texts can be replaced by different routes, the false text by a property and
    // the true text by a handler. CheckAll and UnCheckAll must pick up both, so the cell ends as
    // "1" and then "0" instead of "Y" and "N".
    g.SetCheckFalse("0");
    g.OnGetCheckTrue = [](TObject*, int, int, AnsiString& v) { v = "1"; };
    g.CheckAll(2);
    EXPECT_EQ(g.GetCellEx(2, 2), "1");
    g.UnCheckAll(2);
    EXPECT_EQ(g.GetCellEx(2, 2), "0");

    // Clicks honour read-only cells unless check boxes are always active.
    g.SetOptions(g.Options() + TGridOptions{goEditing});
    // The read-only flag blocks ToggleCheck when its third argument is true, which stands for a
    // click. The same call succeeds once check boxes are always active, though the cell is still
    // read-only.
    g.SetReadOnly(1, 1, true);
    EXPECT_FALSE(g.ToggleCheck(1, 1, true));
    g.ControlLook()->SetCheckAlwaysActive(true);
    EXPECT_TRUE(g.ToggleCheck(1, 1, true));
    EXPECT_FALSE(g.ToggleCheck(3, 3, false));  // no check box

    g.RemoveCheckBox(1, 1);
    EXPECT_FALSE(g.GetCheckBoxState(1, 1, state));
}

// The fourth argument of AddRadio decides where the selection lives: -1 binds it to the cell text,
// while zero or more keeps an index in the cell's object.
TEST(CellObjects, RadioGroups) {
    ZIzeDavudaVeda g(nullptr);
    TStringList options;
    for (const char* o : {"A", "B", "C"}) options.Add(o);
    struct Case {
        const char* text;
        const char* next;
    };
    // Text-bound: the option after the cell text, wrapping; text not listed selects the first.
    for (Case k : {Case{"C", "A"}, Case{"X", "A"}, Case{"A", "B"}}) {
        g.AddRadio(1, 1, 0, -1, &options);
        g.SetCellEx(1, 1, k.text);
        g.ToggleRadio(1, 1, false);
        EXPECT_EQ(g.GetCellEx(1, 1), k.next) << k.text;
    }
    // Index 2 is the last of three options, so toggling wraps to 0 and writes "A". The last case
    // above left "B" in the cell, from which the text-bound rule would have moved on to "C"; the
    // index decides here.
    g.AddRadio(1, 1, 1, 2, &options);
    g.ToggleRadio(1, 1, false);
    int index = -1;
    EXPECT_TRUE(g.GetRadioIdx(1, 1, index));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(g.GetCellEx(1, 1), "A");
    // The same pointer comes back, so the grid refers to the caller's list instead of copying it,
    // and the list has to live as long as the cell uses it.
    EXPECT_EQ(g.GetRadioStrings(1, 1), &options);

    // No options: nothing to select, nothing written.
    g.CreateRadio(2, 2, 0, 0);
    g.SetCellEx(2, 2, "keep");
    g.ToggleRadio(2, 2, false);
    EXPECT_EQ(g.GetCellEx(2, 2), "keep");
    // A null list is accepted and behaves like an empty one: toggling leaves the text as it was.
    g.AddRadio(3, 3, 0, -1, nullptr);
    g.ToggleRadio(3, 3, false);
    EXPECT_EQ(g.GetCellEx(3, 3), "");

    // Callers must go by the return value and not by the index. On a comment cell both calls
    // return false, yet the 5 is written to the cell's object and handed back through the
    // reference.
    EXPECT_FALSE(g.GetRadioIdx(4, 4, index));
    g.AddComment(4, 4, "note");
    EXPECT_FALSE(g.SetRadioIdx(4, 4, 5));  // stored all the same
    EXPECT_FALSE(g.GetRadioIdx(4, 4, index));
    EXPECT_EQ(index, 5);
    EXPECT_TRUE(g.RemoveRadio(1, 1));
    EXPECT_FALSE(g.IsRadio(1, 1));
}

TEST(CellObjects, MarkersCommentsAndAngles) {
    ZIzeDavudaVeda g(nullptr);
    g.AddButton(1, 1, 40, 20, "Go", haLeft, vaTop);
    // A marker shares the cell's object with whatever is already there. Removing it resets its
    // start and length to 0 and leaves the button in place.
    g.AddMarker(1, 1, 2, 3);
    EXPECT_TRUE(g.HasButton(1, 1));
    int from = 0, len = 0;
    g.GetMarker(1, 1, from, len);
    EXPECT_EQ(from, 2);
    EXPECT_EQ(len, 3);
    g.RemoveMarker(1, 1);
    g.GetMarker(1, 1, from, len);
    EXPECT_EQ(from + len, 0);
    EXPECT_TRUE(g.HasButton(1, 1));
    // On a cell without an object the marker creates one of kind ctEmpty. Since it holds nothing
    // but the marker, removing all markers takes the object away as well.
    g.AddMarker(2, 2, 1, 1);
    EXPECT_EQ(g.GetCellType(2, 2), ctEmpty);
    EXPECT_NE(g.GetCellGraphic(2, 2), nullptr);
    g.RemoveAllMarkers();
    EXPECT_EQ(g.GetCellGraphic(2, 2), nullptr);

    AnsiString comment;
    g.AddColorComment(3, 3, "see", clRed);
    ASSERT_TRUE(g.IsComment(3, 3, comment));
    EXPECT_EQ(comment, "see");
    EXPECT_FALSE(g.RemoveRotated(3, 3));  // another kind stays
    g.RemoveAllComments();
    EXPECT_FALSE(g.IsComment(3, 3, comment));

    // Angles are brought into range by whole turns: -30 + 360 = 330 and 725 - 720 = 5. A full turn
    // stays 360 and is not folded to 0, so a plain remainder by 360 would fail here.
    for (auto [in, out] : {std::pair{-30, 330}, {360, 360}, {725, 5}, {0, 0}}) {
        TCellGraphic c;
        c.SetAngle(Smallint(in));
        EXPECT_EQ(c.CellAngle, out) << in;
        EXPECT_EQ(c.CellType, ctRotated);
    }
    g.AddRotated(1, 2, 90, "up");
    int angle = 0;
    EXPECT_TRUE(g.IsRotated(1, 2, angle));
    EXPECT_EQ(angle, 90);
    EXPECT_EQ(g.GetCellEx(1, 2), "up");
}

TEST(CellObjects, PictureSizes) {
    struct Case {
        TStretchMode mode;
        int w, h, padding, cellW, cellH;
        TPoint size;
    };
    // Padding is taken off once per axis, not per side: 100 - 4 = 96 and 50 - 4 = 46. Shrink
    // leaves a picture that fits alone, but if one side is too big both take the cell's size, so
    // 200 x 10 becomes 100 x 50. With the aspect ratio kept, 200 x 100 is halved to 100 x 50.
    const Case cases[] = {
        {StretchWithAspectRatio, 200, 100, 0, 100, 100, {100, 50}},
        {StretchWithAspectRatio, 100, 200, 0, 100, 100, {50, 100}},
        {noStretch, 200, 100, 0, 100, 100, {200, 100}},
        {Stretch, 20, 10, 4, 100, 50, {96, 46}},
        {Shrink, 20, 10, 0, 100, 50, {20, 10}},
        {Shrink, 200, 10, 0, 100, 50, {100, 50}},
        {ShrinkWithAspectRatio, 20, 10, 0, 100, 50, {20, 10}},
        {ShrinkWithAspectRatio, 200, 100, 0, 100, 100, {100, 50}},
        // An empty picture never divides by zero.
        {StretchWithAspectRatio, 0, 0, 0, 100, 80, {0, 80}},
    };
    for (const Case& k : cases) {
        TCellGraphic g;
        g.CellType = ctPicture;
        // A picture cell reuses general fields: CellAngle holds the stretch mode and CellIndex the
        // padding.
        g.CellAngle = k.mode;
        g.CellIndex = k.padding;
        EXPECT_EQ(g.PictureSize(k.w, k.h, k.cellW, k.cellH), k.size) << int(k.mode) << " " << k.w;
    }
}

TEST(CellObjects, GraphicSizes) {
    ZIzeDavudaVeda g(nullptr);
    g.AddCheckBox(1, 1, false, false);
    EXPECT_EQ(g.GetCellGraphicSize(1, 1), Point(15, 15));
    g.AddButton(2, 1, 40, 20, "Go", haLeft, vaTop);
    EXPECT_EQ(g.GetCellGraphicSize(2, 1), Point(40, 20));
    g.SetCellEx(2, 1, "text");  // a button over text takes no room...
    EXPECT_EQ(g.GetCellGraphicSize(2, 1), Point(0, 0));
    g.AddButton(2, 1, 40, 20, "Go", haBeforeText, vaTop);  // ...unless beside it
    // Beside the text the button claims its width of 40 but no height, so it does not make the row
    // taller.
    EXPECT_EQ(g.GetCellGraphicSize(2, 1), Point(40, 0));
    EXPECT_EQ(g.GetCellGraphicSize(3, 3), Point(0, 0));
    TStringList options;
    options.Add("A");
    options.Add("B");
    // The third argument sets the layout: 0 stacks the options, 1 puts them side by side. Two
    // stacked options are therefore twice as high as the single line, and the line is wider.
    g.AddRadio(3, 1, 0, 0, &options);
    const TPoint stacked = g.GetCellGraphicSize(3, 1);
    g.AddRadio(3, 1, 1, 0, &options);
    const TPoint side = g.GetCellGraphicSize(3, 1);
    EXPECT_EQ(stacked.Y, 2 * side.Y);
    EXPECT_GT(side.X, stacked.X);
    EXPECT_GE(stacked.X, 12);
}

TEST(CellObjects, HookDefaultsAndEvents) {
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(4);
    g.SetRowCount(8);
    EXPECT_FALSE(g.HasCombo(1, 1));
    EXPECT_EQ(g.GetCheckTrue(1, 1), "Y");
    EXPECT_EQ(g.GetCheckFalse(1, 1), "N");

    int fired = 0;
    // The handler is asked just for cells that are not fixed already. Column 0 is fixed by the
    // grid itself, so the count stays 0 there and rises to 1 for column 2.
    g.OnIsFixedCell = [&](TObject*, int, int, bool&) { ++fired; };
    bool fixed = false;
    g.GetCellFixed(0, 5, fixed);
    EXPECT_TRUE(fixed);
    EXPECT_EQ(fired, 0);
    fixed = false;
    g.GetCellFixed(2, 5, fixed);
    EXPECT_FALSE(fixed);
    EXPECT_EQ(fired, 1);

    // A cell without properties keeps the flag as given and still reports, with the
    // base cell's row and column.
    int row = -1, col = -1;
    // This handler receives the row before the column, whereas OnHasComboBox below receives the
    // column first.
    g.OnCanEditCell = [&](TObject*, int r, int c, bool&) { row = r, col = c; };
    for (bool given : {true, false}) {
        bool canEdit = given;
        g.GetCellReadOnly(2, 2, canEdit);
        EXPECT_EQ(canEdit, given);
    }
    EXPECT_EQ(row, 2);
    // The merge starts at column 1, row 3 and spans two by two, so it covers column 2, row 4.
    // Asking about that cell must give the base cell's read-only state and report row 3, column 1.
    g.MergeCells(1, 3, 2, 2);
    g.SetOptions(g.Options() + TGridOptions{goEditing});
    g.SetReadOnly(1, 3, true);
    bool canEdit = true;
    g.GetCellReadOnly(2, 4, canEdit);
    EXPECT_FALSE(canEdit);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(col, 1);

    g.OnHasComboBox = [](TObject*, int c, int, bool& has) { has = c == 2; };
    EXPECT_TRUE(g.HasCombo(2, 1));
    EXPECT_FALSE(g.HasCombo(1, 1));
}

}  // namespace

namespace {

TEST(PictureCells, SizesOwnershipAndImageIndexes) {
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(6);
    g.SetRowCount(6);
    TBitmap shared;
    shared.SetWidth(30);
    shared.SetHeight(12);
    g.AddBitmap(1, 1, &shared, true, haLeft, vaTop);
    g.AddBitmap(2, 1, &shared, false, haBeforeText, vaTop);
    g.SetCellEx(2, 1, "text");
    // CreateBitmap returns a bitmap that the cell owns and the caller only fills, unlike
    // AddBitmap, which refers to the caller's own. The size is read when asked for, so setting it
    // afterwards still counts.
    TBitmap* own = g.CreateBitmap(3, 1, false, haLeft, vaTop);
    own->SetWidth(8);
    own->SetHeight(9);
    TIcon* icon = g.CreateIcon(4, 1, haLeft, vaTop);
    struct Case {
        int col, row;
        TPoint size;
    };
    const Case sizes[] = {
        {1, 1, Point(30, 12)},
        {2, 1, Point(30, 0)},  // beside the text it takes width, under it no height
        {3, 1, Point(8, 9)},
        {4, 1, Point(icon->Width(), icon->Height())},
    };
    for (const Case& k : sizes) EXPECT_EQ(g.GetCellGraphicSize(k.col, k.row), k.size) << k.col;
    EXPECT_EQ(g.GetBitmap(1, 1), &shared);
    EXPECT_EQ(g.GetBitmap(4, 1), nullptr);
    EXPECT_EQ(g.GetCellImageIdx(1, 1), g.GetCellImageIdx(2, 1));  // one bitmap, one key
    EXPECT_NE(g.GetCellImageIdx(1, 1), g.GetCellImageIdx(3, 1));
    EXPECT_TRUE(g.RemoveBitmap(1, 1));
    EXPECT_FALSE(g.RemoveBitmap(1, 1));
    EXPECT_EQ(shared.Width(), 30);  // the caller's stays the caller's
    EXPECT_TRUE(g.RemoveIcon(4, 1));
    EXPECT_FALSE(g.RemoveBitmap(4, 1));
    // A picture and a file picture are separate kinds: the getter and remover of one do not answer
    // for the other. CellCreated records that the cell made the object and has to free it.
    TPicture* pic = g.CreatePicture(5, 1, false, StretchWithAspectRatio, 2, haLeft, vaTop);
    EXPECT_EQ(g.GetPicture(5, 1), pic);
    EXPECT_EQ(g.GetFilePicture(5, 1), nullptr);
    EXPECT_EQ(g.GetCellGraphic(5, 1)->CellAngle, StretchWithAspectRatio);
    EXPECT_EQ(g.GetCellGraphic(5, 1)->CellIndex, 2);
    EXPECT_TRUE(g.GetCellGraphic(5, 1)->CellCreated);
    EXPECT_FALSE(g.RemoveFilePicture(5, 1));
    EXPECT_TRUE(g.RemovePicture(5, 1));

    // Image operations need GridImages.
    g.AddImageIdx(1, 2, 3, haLeft, vaTop);
    // Without an image list AddImageIdx leaves the cell untouched and AddMultiImage returns null,
    // so its result must be checked before anything is added to it.
    EXPECT_EQ(g.GetCellGraphic(1, 2), nullptr);
    EXPECT_EQ(g.AddMultiImage(2, 2, 0, haLeft, vaTop), nullptr);
    TCustomImageList images(20, 10);
    g.SetGridImages(&images);
    g.AddImageIdx(1, 2, 3, haLeft, vaTop);
    int index = -1;
    EXPECT_TRUE(g.GetImageIdx(1, 2, index));
    EXPECT_EQ(index, 3);
    EXPECT_EQ(g.GetCellImageIdx(1, 2), 3);
    EXPECT_EQ(g.GetCellGraphicSize(1, 2), Point(20, 10));
    TIntList* list = g.AddMultiImage(2, 2, 0, haLeft, vaTop);
    ASSERT_NE(list, nullptr);
    list->Add(0);
    list->Add(1);
    list->Add(2);
    EXPECT_EQ(g.GetCellImages(2, 2), list);
    // Three images of 20 x 10 stand side by side: 3 * 20 = 60 wide and 10 high.
    EXPECT_EQ(g.GetCellGraphicSize(2, 2), Point(60, 10));
    g.AddMultiImage(3, 2, 1, haLeft, vaTop)->Add(0);
    EXPECT_EQ(g.GetCellGraphicSize(3, 2), Point(20, 10));
    g.SetCellEx(4, 2, "2");
    g.AddDataImage(4, 2, 0, haLeft, vaTop);
    g.MergeCells(4, 2, 2, 1);
    EXPECT_TRUE(g.HasDataImage(5, 2));  // through the merge's base
    EXPECT_TRUE(g.HasDataCell(5, 2));
    EXPECT_EQ(g.GetPrintGraphicSize(4, 2, 5, 5, 1), Point(20, 10));
    EXPECT_TRUE(g.RemoveMultiImage(2, 2));
    // The index lookup fails once the list is detached, even though the cell was not changed.
    // Detaching also matters for lifetime: images is declared after g and so is destroyed before
    // it.
    g.SetGridImages(nullptr);
    EXPECT_FALSE(g.GetImageIdx(1, 2, index));
}

TEST(PictureCells, ProgressAndPieKeepTheirColours) {
    ZIzeDavudaVeda g(nullptr);
    g.AddProgress(1, 1, clRed, clWhite);
    TCellGraphic* p = g.GetCellGraphic(1, 1);
    EXPECT_EQ(p->CellType, ctProgress);
    // The colours are stored as values in the pointer fields CellBitmap and CellIcon. They must be
    // read through ColorOf and must not be dereferenced or freed as objects.
    EXPECT_EQ(TCellGraphic::ColorOf(p->CellBitmap), clRed);
    EXPECT_EQ(TCellGraphic::ColorOf(p->CellIcon), clWhite);
    EXPECT_FALSE(p->CellBoolean);
    // The formatted variant is told apart by CellBoolean. It needs more room, so further colours
    // go into CellIndex and CellAngle, and the range 10 to 50 into CellErrFrom and CellErrLen.
    g.AddProgressFormatted(2, 1, clBlue, clYellow, clBlack, clLime, "%d%%", 10, 50);
    p = g.GetCellGraphic(2, 1);
    EXPECT_TRUE(p->CellBoolean);
    EXPECT_EQ(TColor(p->CellIndex), clYellow);
    EXPECT_EQ(TColor(p->CellAngle), clLime);
    EXPECT_EQ(p->CellErrFrom, 10);
    EXPECT_EQ(p->CellErrLen, 50);
    EXPECT_EQ(p->CellText, "%d%%");
    // Copies share the colour values; nothing is owned.
    std::unique_ptr<TCellGraphic> copy(p->Clone());
    EXPECT_EQ(TCellGraphic::ColorOf(copy->CellBitmap), clBlue);

    // A pie keeps its value in CellAngle, a field other kinds use differently, so SetProgressPie
    // has to check the kind before writing.
    g.AddProgressPie(3, 1, clGreen, 40);
    g.SetProgressPie(3, 1, 75);
    EXPECT_EQ(g.GetCellGraphic(3, 1)->CellAngle, 75);
    g.SetProgressPie(1, 1, 75);  // not a pie: left alone
    EXPECT_EQ(g.GetCellGraphic(1, 1)->CellAngle, 0);
    EXPECT_TRUE(g.RemoveProgress(1, 1));
    EXPECT_FALSE(g.RemoveProgressPie(2, 1));
    EXPECT_TRUE(g.RemoveProgressPie(3, 1));
}

// Turning a cell's object into rotated text frees what the object owned (the sanitizer build
// reports it lost otherwise) and leaves what the caller gave it alone.
TEST(PictureCells, RotatingFreesWhatTheCellOwned) {
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(4);
    g.SetRowCount(10);
    TCustomImageList images(20, 10);
    g.SetGridImages(&images);
    TBitmap shared;
    shared.SetSize(30, 12);
    TBitmap glyph;
    glyph.SetSize(6, 6);
    struct Case {
        const char* name;
        bool owned;  // the cell made the object it holds
        std::function<void(int, int)> attach;
    };
    const Case cases[] = {
        {"picture", true, [&](int c, int r) { g.CreatePicture(c, r, false, noStretch, 0, haLeft, vaTop)->SetBitmap(&glyph); }},
        {"file picture", true, [&](int c, int r) { g.CreateFilePicture(c, r, false, noStretch, 0, haLeft, vaTop); }},
        {"bitmap", true, [&](int c, int r) { g.CreateBitmap(c, r, false, haLeft, vaTop)->SetSize(4, 4); }},
        {"icon", true, [&](int c, int r) { g.CreateIcon(c, r, haLeft, vaTop); }},
        {"radio list", true, [&](int c, int r) { g.CreateRadio(c, r, 0, 0)->Add("one"); }},
        {"bit button glyph", true, [&](int c, int r) { g.CreateBitButton(c, r, 40, 20, "Go", haLeft, vaTop); }},
        {"image list", true, [&](int c, int r) { g.AddMultiImage(c, r, 0, haLeft, vaTop)->Add(0); }},
        {"caller's bitmap", false, [&](int c, int r) { g.AddBitmap(c, r, &shared, false, haLeft, vaTop); }},
        {"caller's glyph", false, [&](int c, int r) { g.AddBitButton(c, r, 40, 20, "Go", &glyph, haLeft, vaTop); }},
    };
    // Each case gets its own row in column 1, so objects from earlier cases stay in the grid until
    // Clear.
    int row = 0;
    for (const Case& k : cases) {
        k.attach(1, row);
        ASSERT_NE(g.GetCellGraphic(1, row), nullptr) << k.name;
        g.SetRotated(1, row, 30);
        int angle = 0;
        EXPECT_TRUE(g.IsRotated(1, row, angle)) << k.name;
        EXPECT_EQ(angle, 30) << k.name;
        const TCellGraphic* rotated = g.GetCellGraphic(1, row);
        // The flag must be off after the change, or a later clean-up would treat the rotated text
        // as owning an object.
        EXPECT_FALSE(rotated->CellCreated) << k.name;
        if (k.owned) {
            EXPECT_EQ(rotated->CellBitmap, nullptr) << k.name;
            EXPECT_EQ(rotated->CellIcon, nullptr) << k.name;
        }
        ++row;
    }
    // Clearing while shared and glyph are still alive lets the checks below show that they
    // survived both the rotation and the clean-up.
    g.Clear();
    // The caller's stay the caller's.
    EXPECT_EQ(shared.Width(), 30);
    EXPECT_EQ(glyph.Width(), 6);
    g.SetGridImages(nullptr);
}

}  // namespace
