// Cell objects by kind, check-box and radio logic, picture sizes and the hooks' defaults.
#include "GridTestUtil.h"

namespace {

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
    for (Case k : {Case{"y", false, "Y"}, Case{"Y", true, "N"}, Case{"", false, "Y"}}) {
        g.AddCheckBox(2, 2, false, true);
        g.SetCellEx(2, 2, k.text);
        g.GetCheckBoxState(2, 2, state);
        EXPECT_EQ(state, k.state) << k.text;
        g.ToggleCheck(2, 2, false);
        EXPECT_EQ(g.GetCellEx(2, 2), k.toggled) << k.text;
    }
    g.SetCheckFalse("0");
    g.OnGetCheckTrue = [](TObject*, int, int, AnsiString& v) { v = "1"; };
    g.CheckAll(2);
    EXPECT_EQ(g.GetCellEx(2, 2), "1");
    g.UnCheckAll(2);
    EXPECT_EQ(g.GetCellEx(2, 2), "0");

    // Clicks honour read-only cells unless check boxes are always active.
    g.SetOptions(g.Options() + TGridOptions{goEditing});
    g.SetReadOnly(1, 1, true);
    EXPECT_FALSE(g.ToggleCheck(1, 1, true));
    g.ControlLook()->SetCheckAlwaysActive(true);
    EXPECT_TRUE(g.ToggleCheck(1, 1, true));
    EXPECT_FALSE(g.ToggleCheck(3, 3, false));  // no check box

    g.RemoveCheckBox(1, 1);
    EXPECT_FALSE(g.GetCheckBoxState(1, 1, state));
}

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
    g.AddRadio(1, 1, 1, 2, &options);
    g.ToggleRadio(1, 1, false);
    int index = -1;
    EXPECT_TRUE(g.GetRadioIdx(1, 1, index));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(g.GetCellEx(1, 1), "A");
    EXPECT_EQ(g.GetRadioStrings(1, 1), &options);

    // No options: nothing to select, nothing written.
    g.CreateRadio(2, 2, 0, 0);
    g.SetCellEx(2, 2, "keep");
    g.ToggleRadio(2, 2, false);
    EXPECT_EQ(g.GetCellEx(2, 2), "keep");
    g.AddRadio(3, 3, 0, -1, nullptr);
    g.ToggleRadio(3, 3, false);
    EXPECT_EQ(g.GetCellEx(3, 3), "");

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
    EXPECT_EQ(g.GetCellGraphicSize(2, 1), Point(40, 0));
    EXPECT_EQ(g.GetCellGraphicSize(3, 3), Point(0, 0));
    TStringList options;
    options.Add("A");
    options.Add("B");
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
    g.OnCanEditCell = [&](TObject*, int r, int c, bool&) { row = r, col = c; };
    for (bool given : {true, false}) {
        bool canEdit = given;
        g.GetCellReadOnly(2, 2, canEdit);
        EXPECT_EQ(canEdit, given);
    }
    EXPECT_EQ(row, 2);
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
