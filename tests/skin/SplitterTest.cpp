// The splitter: dragging by mouse messages resizes the sibling within MinSize and the room
// left, with AutoSnap; the line shown over the parent while it moves; Escape; rsUpdate and
// rsNone; a bottom-aligned sibling; siblings or hooked controls freed during a drag.
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/ScreenCanvas.h"
#include "platform/controls/StdCtrls.h"
#include "skin/ZoSplitter.h"
#include "SkinFixture.h"

namespace {

// These tests drag a splitter with mouse messages sent to its form and check the neighbour's size,
// the feedback line and the number of OnMoved calls. Build must come first, because it makes the
// form, the neighbour, the bar and a client panel. Press then notes the starting point, and Move
// and Release are offsets from it. Tests that need a fresh layout delete the form, set it to null
// and call Build again, which replaces the stored pointers.
class Splitter : public SkinControlsTest {
protected:
    // A 400 x 300 form: a panel on the given edge, the splitter after it, a client panel.
    void Build(TAlign edge, int size = 100) {
        Form(400, 300);
        sibling = new TPanel(Form());
        sibling->SetParent(Form());
        // The neighbour is aligned before the bar is made, so the bar with the same alignment
        // lands on its inner side.
        sibling->SetAlign(edge);
        if (edge == alLeft || edge == alRight) sibling->SetWidth(size);
        else sibling->SetHeight(size);
        split = new TZoCustomSplitter(Form());
        split->SetParent(Form());
        split->SetAlign(edge);
        // Across the form the bar's thickness is its height, so that is set to 3 to match the
        // 3-pixel width of the upright bar.
        if (edge == alTop || edge == alBottom) split->SetHeight(3);
        auto* client = new TPanel(Form());
        client->SetParent(Form());
        client->SetAlign(alClient);
        split->OnMoved = [this](TObject*) { ++moved; };
    }
    // The mouse on the form at the splitter's (x, y) plus a move of (dx, dy).
    void Press(int x = 1, int y = 1) {
        // The point is kept in form coordinates at the time of the press, because the bar may move
        // during the drag while the offsets must still count from here.
        at = {split->Left() + x, split->Top() + y};
        form_->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(at.X, at.Y));
    }
    // The offset is the total since the press, not since the last move: Move(20, 0) then Move(30,
    // 0) ends 30 pixels away.
    void Move(int dx, int dy) { form_->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(at.X + dx, at.Y + dy)); }
    void Release(int dx, int dy) { form_->Perform(WM_LBUTTONUP, 0, MakeLParam(at.X + dx, at.Y + dy)); }
    void Drag(int dx, int dy) {
        Press();
        Move(dx, dy);
        Release(dx, dy);
    }

    TPanel* sibling = nullptr;
    TZoCustomSplitter* split = nullptr;
    TPoint at;
    int moved = 0;
};

TEST_F(Splitter, ADragResizesTheSiblingWithinItsLimits) {
    // Starting from a width of 100, -80 leaves 20, which is under the MinSize of 30, so the result
    // is 0 with AutoSnap and 30 without. The largest width is 400 - 30 - 103 + 100 = 367.
    const struct {
        const char* what;
        bool autoSnap;
        int dx, width;
    } cases[] = {
        {"wider", true, 50, 150},
        {"narrower", true, -40, 60},
        {"below MinSize snaps to nothing", true, -80, 0},
        {"below MinSize stops there without AutoSnap", false, -80, 30},
        // 400 less MinSize, less the panel and the bar, plus the panel.
        {"never beyond the room left", true, 1000, 367},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // The form owns the neighbour and the bar, so they go with it. The null makes Build start
        // from a new form instead of a dead one.
        delete form_;
        form_ = nullptr;
        moved = 0;
        Build(alLeft);
        ASSERT_EQ(split->Left(), 100);
        split->SetAutoSnap(k.autoSnap);
        Drag(k.dx, 0);
        EXPECT_EQ(sibling->Width(), k.width);
        // A null resized control means the drag has ended, so the next press starts afresh.
        EXPECT_EQ(split->ResizedControl(), nullptr);
        EXPECT_EQ(moved, 2) << "once for the size, once as sizing stops";
    }
}

TEST_F(Splitter, TheLineShowsWhereTheBarWillBeAndGoesAtTheRelease) {
    for (TResizeStyle style : {rsPattern, rsLine}) {
        delete form_;
        form_ = nullptr;
        Build(alLeft);
        split->SetResizeStyle(style);
        Press();
        TWinControl* parent = nullptr;
        TRect r;
        bool dithered = false;
        ASSERT_TRUE(FeedbackBarShowing(&parent, &r, &dithered));
        EXPECT_EQ(parent, Form());
        // The line starts exactly over the bar, 3 pixels wide at x = 100 and as high as the form.
        EXPECT_EQ(r, (TRect{100, 0, 103, 300}));
        EXPECT_EQ(dithered, style == rsPattern);
        Move(25, 7);
        ASSERT_TRUE(FeedbackBarShowing(&parent, &r));
        EXPECT_EQ(r, (TRect{125, 0, 128, 300})) << "moved along the split only";
        EXPECT_EQ(sibling->Width(), 100) << "applied only at the release";
        // Clamped: the line stays at the clamped edge.
        Move(-95, 0);
        ASSERT_TRUE(FeedbackBarShowing(&parent, &r));
        EXPECT_EQ(r.Left, 30);
        // Returning to an offset of 25 gives 125 again, because the clamped move before it leaves
        // nothing behind.
        Move(25, 0);
        Release(25, 0);
        EXPECT_FALSE(FeedbackBarShowing());
        EXPECT_FALSE(split->LineVisible());
        EXPECT_EQ(sibling->Width(), 125);
    }
}

TEST_F(Splitter, UpdateFollowsThePointerAndNoneShowsNothing) {
    Build(alLeft);
    split->SetResizeStyle(rsUpdate);
    Press();
    Move(20, 0);
    EXPECT_FALSE(FeedbackBarShowing());
    EXPECT_EQ(sibling->Width(), 120);
    // With rsUpdate the size is applied during the move, so OnMoved has fired before the release.
    EXPECT_EQ(moved, 1);
    Move(30, 0);
    EXPECT_EQ(sibling->Width(), 130);
    Release(30, 0);
    // The two moves count one each and the end of sizing adds the third.
    EXPECT_EQ(moved, 3) << "the same size again is not applied twice";

    split->SetResizeStyle(rsNone);
    Press();
    Move(-20, 0);
    EXPECT_FALSE(FeedbackBarShowing());
    EXPECT_EQ(sibling->Width(), 130);
    Release(-20, 0);
    EXPECT_EQ(sibling->Width(), 110);
}

TEST_F(Splitter, EscapeInTheActiveControlCancels) {
    Build(alLeft);
    auto* edit = new TEdit(Form());
    edit->SetParent(Form());
    int keys = 0;
    edit->OnKeyDown = [&](TObject*, Word&, TShiftState) { ++keys; };
    // The edit has to be the active control before the press, because the splitter hooks its keys
    // when the drag starts.
    Form()->SetActiveControl(edit);
    Press();
    Move(40, 0);
    edit->Perform(WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(keys, 1) << "other keys reach the control's own handler";
    EXPECT_TRUE(FeedbackBarShowing());
    edit->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(FeedbackBarShowing());
    EXPECT_EQ(split->ResizedControl(), nullptr);
    // The one call comes from sizing being stopped; no size was applied.
    EXPECT_EQ(moved, 1);
    Release(40, 0);
    EXPECT_EQ(sibling->Width(), 100);
    EXPECT_EQ(moved, 1) << "the release after a cancel does nothing";
    edit->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
    // Only the A and this second Escape have been counted, so the Escape that cancelled the drag
    // did not reach the edit's handler.
    EXPECT_EQ(keys, 2) << "the control has its own handler back";
}

TEST_F(Splitter, ABottomSiblingKeepsItsBottomEdge) {
    Build(alBottom, 80);
    ASSERT_EQ(sibling->BoundsRect(), (TRect{0, 220, 400, 300}));
    ASSERT_EQ(split->Top(), 217);
    EXPECT_EQ(split->Cursor(), crVSplit);
    // Upwards makes a bottom neighbour larger: 80 + 30 = 110, so its top goes from 220 to 190
    // while its bottom stays at 300, and the bar follows to 187.
    Drag(0, -30);
    EXPECT_EQ(sibling->BoundsRect(), (TRect{0, 190, 400, 300}));
    EXPECT_EQ(split->Top(), 187);
}

TEST_F(Splitter, ARefusedSizeMovesNothingAndNoSiblingStartsNothing) {
    Build(alLeft);
    // The handler sees the proposed size: 100 + 60 = 160 is refused and 100 + 30 = 130 is
    // accepted.
    split->OnCanResize = [](TObject*, int& size, bool& accept) { accept = size < 140; };
    Press();
    Move(60, 0);
    Release(60, 0);
    EXPECT_EQ(sibling->Width(), 100);
    Drag(30, 0);
    EXPECT_EQ(sibling->Width(), 130);

    sibling->SetVisible(false);
    // A hidden neighbour does not count as one to resize, so the press below has nothing to start
    // on.
    ASSERT_EQ(split->FindControl(), nullptr);
    Press();
    EXPECT_EQ(split->ResizedControl(), nullptr);
    EXPECT_FALSE(FeedbackBarShowing());
    Release(0, 0);
}

TEST_F(Splitter, ASiblingOrHookedControlFreedDuringADragEndsIt) {
    Build(alLeft);
    Press();
    Move(30, 0);
    // The splitter has to let go of the neighbour when it is freed, or the later move and release
    // would resize a dead control.
    delete sibling;
    EXPECT_EQ(split->ResizedControl(), nullptr);
    EXPECT_FALSE(FeedbackBarShowing());
    // Only the end of sizing is reported, since the width was still waiting for a release.
    EXPECT_EQ(moved, 1);
    Move(40, 0);
    Release(40, 0);

    delete form_;
    form_ = nullptr;
    Build(alLeft);
    auto* edit = new TEdit(Form());
    edit->SetParent(Form());
    Form()->SetActiveControl(edit);
    ASSERT_NE(split->FindControl(), nullptr);
    Press();
    Move(10, 0);
    // The active control is hooked for the Escape key during a drag, so its deletion must end the
    // drag too, although the neighbour is still there.
    delete edit;
    EXPECT_EQ(split->ResizedControl(), nullptr);
    EXPECT_FALSE(FeedbackBarShowing());
    Release(10, 0);
}

TEST_F(Splitter, TheBevelIsFramedInHighlightAndShadow) {
    Build(alTop, 50);
    split->SetHeight(6);
    split->SetBeveled(true);
    int paints = 0;
    split->OnPaint = [&](TObject*) { ++paints; };
    TBitmap bmp(400, 300, pf32bit);
    // The whole form is painted, so the bar is drawn at its own place and its rows are read from
    // split->Top().
    form_->PaintTo(bmp.Canvas(), 0, 0);
    const int y = split->Top();
    // The bar is 6 pixels high, so y + 5 is its last row: the highlight is at the bottom and the
    // shadow at the top.
    EXPECT_EQ(bmp.Canvas()->Pixels(200, y + 5), TColor(ColorToRGB(clBtnHighlight)));
    EXPECT_EQ(bmp.Canvas()->Pixels(200, y), TColor(ColorToRGB(clBtnShadow)));
    EXPECT_GE(paints, 1);
}

}  // namespace
