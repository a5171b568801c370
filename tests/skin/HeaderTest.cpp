// The header control: hit testing of sections and their edges, clicks against drags,
// resizing live and with a tracking line, reordering with a veto, painting of the states,
// and sections' content geometry.
#include "skin/ZoHeader.h"
#include "SkinFixture.h"

namespace {

using S = TZoSectionState;

// Drives the header by performing mouse messages on it and reads the result from its state, its
// events or the painted picture.
class Header : public SkinControlsTest, protected ControlPicture {
protected:
    // Sections 60, 24 and 50 wide on a 300 x 17 header.
    TZoCustomHeaderControl* Make(std::initializer_list<int> widths = {60, 24, 50}) {
        auto* h = Child<TZoCustomHeaderControl>(Form(), 0, 0, 300, 17);
        for (int w : widths) {
            TZoHeaderSection* s = h->Sections()->Add();
            s->SetWidth(w);
            // The caption is S and the index as one digit, so it is meant for at most ten
            // sections.
            s->SetText(u"S" + std::u16string(1, char16_t(u'0' + s->Index())));
        }
        return h;
    }
    // The default y of 8 is the middle row of the 17-pixel header. Pass MK_LBUTTON for a move with
    // the button held, as the drag and resize tests do.
    void Move(TControl* c, int x, int y = 8, WPARAM keys = 0) { c->Perform(WM_MOUSEMOVE, keys, MakeLParam(x, y)); }
    void Down(TControl* c, int x, int y = 8) { c->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(x, y)); }
    void Up(TControl* c, int x, int y = 8) { c->Perform(WM_LBUTTONUP, 0, MakeLParam(x, y)); }
};

// Around an edge the catch area reaches left by the section's own catch width and right by the
// next section's. For the edge at 60 that is 51 to 67, from widths 10 and 8; for the edge at 84 it
// is 77 to 93, from 8 and 10. A point right of the edge still counts for the section on its left.
TEST_F(Header, HitTestFindsSectionsAndTheirEdges) {
    auto* h = Make();
    EXPECT_EQ(h->Height(), 17);
    EXPECT_EQ(h->Sections()->Items(0)->GetResizeCatchAreaWidth(), 10);
    EXPECT_EQ(h->Sections()->Items(1)->GetResizeCatchAreaWidth(), 8);
    struct Case {
        int x, y, section;
        bool edge;
    } cases[] = {
        {0, 8, 0, false},   {50, 8, 0, false},  {51, 8, 0, true},    {60, 8, 0, true},
        {67, 8, 0, true},   {68, 8, 1, false},  {76, 8, 1, false},   {77, 8, 1, true},
        {84, 8, 1, true},   {93, 8, 1, true},   {94, 8, 2, false},   {125, 8, 2, true},
        {143, 8, 2, true},  {144, 8, -1, true}, {145, 8, -1, false}, {20, 17, -1, false},
        {20, -1, -1, false},
    };
    for (const Case& k : cases) {
        // Starts as the opposite of the expected answer, so a call that leaves it unset fails the
        // check.
        bool edge = !k.edge;
        EXPECT_EQ(h->GetPtInSection({k.x, k.y}, edge), k.section) << k.x << "," << k.y;
        EXPECT_EQ(edge, k.edge) << k.x << "," << k.y;
    }
    bool edge = true;
    h->Sections()->Clear();
    EXPECT_EQ(h->GetPtInSection({5, 5}, edge), -1);
    EXPECT_FALSE(edge);
}

// The drop position changes at a section's middle, the index at its edge. Section 0 spans 0 to 60,
// so 29 drops before it and 30 after it, while both have index 0. Past the last section both
// answers equal the number of sections.
TEST_F(Header, IndexesAndDropPositions) {
    auto* h = Make();
    struct Case {
        int x, index, drop;
    } cases[] = {{-1, -1, 0}, {0, 0, 0}, {29, 0, 0}, {30, 0, 1}, {59, 0, 1}, {60, 1, 1},
                 {72, 1, 2}, {134, 3, 3}, {500, 3, 3}};
    for (const Case& k : cases) {
        EXPECT_EQ(h->GetSectionIndexAtPoint(k.x), k.index) << k.x;
        EXPECT_EQ(h->GetDropPosition(k.x), k.drop) << k.x;
    }
    EXPECT_EQ(h->GetSectionRect(1), (TRect{60, 0, 84, 17}));
    EXPECT_EQ(h->Sections()->Items(2)->GetLeft(), 84);
    EXPECT_EQ(h->Sections()->Items(2)->GetRight(), 134);
}

// Tries the values just outside the valid range 0 to 2 and one far beyond it.
TEST_F(Header, IndexesOutsideTheSectionsRaiseTheCollectionsError) {
    auto* h = Make();
    for (int i : {-1, 3, 100}) {
        EXPECT_THROW(h->GetSectionRect(i), EListError) << i;
        EXPECT_THROW(h->Sections()->Items(i), EListError) << i;
    }
    h->SectionChanged(7, true);  // a repaint asks nothing of the index
}

// At 144 the split cursor shows although no section is under the pointer, so the hot section is -1
// and pressing there starts neither a resize nor a click.
TEST_F(Header, TheSplitCursorShowsOnEdgesAndJustPastTheLast) {
    auto* h = Make();
    struct Case {
        int x;
        TCursor cursor;
        int hot;
    } cases[] = {{20, crDefault, 0}, {58, crHSplit, 0}, {143, crHSplit, 2}, {144, crHSplit, -1}, {145, crDefault, -1}};
    for (const Case& k : cases) {
        Move(h, k.x);
        EXPECT_EQ(h->Cursor(), k.cursor) << k.x;
        EXPECT_EQ(h->HotSection(), k.hot) << k.x;
    }
    Move(h, 144);
    Down(h, 144);
    EXPECT_EQ(h->ResizingSection(), -1) << "nothing to resize past the last edge";
    EXPECT_EQ(h->GetPressedSection(), -1);
    Up(h, 144);
}

// From 20, a move to 25 is still a click, while 26 and 14 are six steps away and start a drag.
// Without reordering there is nothing to drag, so the six-step move stays a click.
TEST_F(Header, AFiveStepMoveIsStillAClickASixStepOneADrag) {
    struct Case {
        int to;
        bool reorder;
        int clicks;
        int dragging;
    } cases[] = {{25, true, 1, -1}, {26, true, 0, 0}, {26, false, 1, -1}, {14, true, 0, 0}};
    for (const Case& k : cases) {
        auto* h = Make();
        h->SetDragReorder(k.reorder);
        int clicks = 0;
        // Counts clicks on section 0 only, the one that was pressed.
        h->OnSectionClick = [&](TZoCustomHeaderControl*, TZoHeaderSection* s) { clicks += s->Index() == 0; };
        Move(h, 20);
        Down(h, 20);
        EXPECT_EQ(h->SectionState(0), S::ssPressed);
        Move(h, k.to, 8, MK_LBUTTON);
        EXPECT_EQ(h->DraggingSection(), k.dragging) << k.to;
        Up(h, k.to);
        EXPECT_EQ(clicks, k.clicks) << k.to << " " << k.reorder;
        EXPECT_EQ(h->DraggingSection(), -1);
        delete h;
    }
}

// Such a section still turns hot under the pointer, but pressing it changes nothing and the
// release reports no click.
TEST_F(Header, ASectionThatAllowsNoClickIsNeverPressed) {
    auto* h = Make();
    h->Sections()->Items(1)->SetAllowClick(false);
    int clicks = 0;
    h->OnSectionClick = [&](TZoCustomHeaderControl*, TZoHeaderSection*) { ++clicks; };
    Move(h, 70);
    Down(h, 70);
    EXPECT_EQ(h->SectionState(1), S::ssHot);
    Up(h, 70);
    // Pressed on one section, released over another: no click either.
    Move(h, 20);
    Down(h, 20);
    Move(h, 100, 8, MK_LBUTTON);
    Up(h, 100);
    EXPECT_EQ(clicks, 0);
}

// The veto is asked for on release, with the dragged section and the one whose place it would
// take. A refusal leaves the order as it was and sends no end event, but the drop position is
// cleared either way.
TEST_F(Header, ReorderingMovesTheSectionUnlessVetoed) {
    for (bool allow : {true, false}) {
        auto* h = Make();
        h->SetDragReorder(true);
        TZoHeaderSection* first = h->Sections()->Items(0);
        int ended = 0;
        std::vector<std::pair<int, int>> asked;
        h->OnSectionDrag = [&](TObject*, TZoHeaderSection* from, TZoHeaderSection* to, bool& ok) {
            asked.emplace_back(from->Index(), to->Index());
            ok = allow;
        };
        h->OnSectionEndDrag = [&](TObject*) { ++ended; };
        Move(h, 10);
        Down(h, 10);
        // The dragged section's left edge ends in the right half of its neighbour (60..84).
        Move(h, 20, 8, MK_LBUTTON);
        // Pressed at 10 and now at 85, the section has moved by 75 and its left edge stands at 75.
        // That is past 72, the middle of section 1, so the drop position is 2. Once the section is
        // lifted out, that place is index 1.
        Move(h, 10 + 75, 8, MK_LBUTTON);
        EXPECT_EQ(h->DropPosition(), 2);
        EXPECT_EQ(h->SectionState(0), S::ssDraggedOut);
        EXPECT_EQ(h->SectionState(2), S::ssUnderDrag);
        Up(h, 85);
        EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{0, 1}}));
        EXPECT_EQ(first->Index(), allow ? 1 : 0);
        EXPECT_EQ(ended, allow ? 1 : 0);
        EXPECT_EQ(h->DropPosition(), -1);
        delete h;
    }
}

// The distance between pointer and edge at the press is kept: pressed at 59 with the edge at 60, a
// pointer at 70 gives width 71. The width is then held between 20 and 80, and a resize event comes
// only when it really changes, so repeating 70 or going from 200 to 210 adds none.
TEST_F(Header, ResizingFollowsThePointerWithinTheLimits) {
    auto* h = Make();
    TZoHeaderSection* s = h->Sections()->Items(0);
    s->SetMinWidth(20);
    s->SetMaxWidth(80);
    std::vector<std::pair<int, TZoSectionTrackState>> track;
    int resized = 0;
    h->OnSectionTrack = [&](TZoCustomHeaderControl*, TZoHeaderSection*, int w, TZoSectionTrackState st) {
        track.emplace_back(w, st);
    };
    h->OnSectionResize = [&](TZoCustomHeaderControl*, TZoHeaderSection*) { ++resized; };
    Move(h, 59);
    Down(h, 59);  // one pixel left of the edge
    EXPECT_EQ(h->ResizingSection(), 0);
    struct Step {
        int x, width, resizes;
    } steps[] = {{70, 71, 1}, {70, 71, 1}, {200, 80, 2}, {210, 80, 2}, {-50, 20, 3}, {40, 41, 4}};
    for (const Step& k : steps) {
        Move(h, k.x, 8, MK_LBUTTON);
        EXPECT_EQ(s->Width(), k.width) << k.x;
        EXPECT_EQ(resized, k.resizes) << k.x;
    }
    EXPECT_EQ(h->GetSectionRect(1).Left, 41) << "the later sections move along";
    Up(h, 40);
    EXPECT_EQ(h->ResizingSection(), -1);
    // One begin, six moves and one end. Tracking reports every move, also those that leave the
    // width alone.
    ASSERT_EQ(track.size(), 8u);
    EXPECT_EQ(track.front(), std::make_pair(60, tsTrackBegin));
    // Pointer 200 plus the kept distance of 1. The section itself stopped at 80.
    EXPECT_EQ(track[3], std::make_pair(201, tsTrackMove)) << "the tracked width is not cut";
    EXPECT_EQ(track.back(), std::make_pair(41, tsTrackEnd));
    EXPECT_EQ(resized, 4) << "the release changes nothing more";
}

// With full drag off the width stays at 60 while the pointer moves. TrackedWidth holds the coming
// width, a line is drawn there, and the release applies it with a single resize event.
TEST_F(Header, WithoutFullDragALineTracksAndTheReleaseResizes) {
    auto* h = Make();
    h->SetFullDrag(false);
    TZoHeaderSection* s = h->Sections()->Items(0);
    int resized = 0;
    h->OnSectionResize = [&](TZoCustomHeaderControl*, TZoHeaderSection*) { ++resized; };
    Move(h, 60);
    Down(h, 60);
    // Past the captions, where the faces are plain.
    Move(h, 110, 8, MK_LBUTTON);
    EXPECT_EQ(s->Width(), 60);
    EXPECT_EQ(h->TrackedWidth(), 110);
    Paint(h);
    EXPECT_EQ(At(110, 8), Sys(clBtnText)) << "the tracking line";
    EXPECT_EQ(At(110, 2), Sys(clBtnText));
    Move(h, 125, 8, MK_LBUTTON);
    Paint(h);
    EXPECT_EQ(At(110, 8), Sys(clBtnFace)) << "the old line is gone";
    EXPECT_EQ(At(125, 8), Sys(clBtnText));
    EXPECT_EQ(resized, 0);
    Up(h, 125);
    EXPECT_EQ(s->Width(), 125);
    EXPECT_EQ(resized, 1);
    Paint(h);
    EXPECT_NE(At(126, 8), Sys(clBtnText)) << "no line once released";
}

TEST_F(Header, SectionStatesPaintAsTheyShould) {
    auto* h = Make();
    h->SetHotTrack(true);
    // Counts clearly blue pixels within the given columns, which tells hot text from normal text
    // without depending on the exact glyph shapes.
    auto blueIn = [&](int left, int right) {
        return CountPixels({left, 0, right, 17}, [](TColor c) {
            const COLORREF p = ColorToRGB(c);
            return GetBValue(p) > 150 && GetRValue(p) < 100 && GetGValue(p) < 100;
        });
    };
    Paint(h);
    // Two opposite corners of the normal frame, kept to compare with the pressed one.
    const TColor normalCorner = At(0, 0), normalFar = At(59, 16);
    EXPECT_EQ(blueIn(0, 60), 0);
    Move(h, 20);
    Paint(h);
    EXPECT_GT(blueIn(0, 60), 0) << "hot with HotTrack: blue text";
    EXPECT_EQ(blueIn(60, 134), 0);
    Down(h, 20);
    Paint(h);
    EXPECT_GT(blueIn(0, 60), 0);
    EXPECT_NE(std::make_pair(At(0, 0), At(59, 16)), std::make_pair(normalCorner, normalFar))
        << "pressed: a flat frame, not the raised one";
    Up(h, 20);
    h->SetDragReorder(true);
    Down(h, 20);
    Move(h, 100, 8, MK_LBUTTON);
    Paint(h);
    // Dragged from 20 to 100, the section floats 80 pixels to the right of its place. Column 5
    // lies in the slot it left, column 85 in the floating copy.
    EXPECT_EQ(At(5, 8), Sys(cl3DDkShadow)) << "the slot the dragged section left";
    EXPECT_NE(At(85, 8), Sys(cl3DDkShadow)) << "the floating section";
    Up(h, 100);
}

// These widths leave little or no room once the margins are taken off. The text width must then
// stop at zero and not go negative, and painting must get through for each alignment.
TEST_F(Header, NarrowSectionsDrawLittleOrNothingAndNeverFail) {
    auto* h = Make({1, 5, 12, 40});
    for (int i = 0; i < 4; ++i) h->Sections()->Items(i)->SetText(u"A long section caption");
    Paint(h);
    EXPECT_EQ(At(0, 8), TColor(clBlack)) << "a one-pixel section draws nothing";
    for (int i = 0; i < 4; ++i) EXPECT_GE(h->GetTextSize(h->Sections()->Items(i)).cx, 0) << i;
    h->Sections()->Items(1)->SetAlignment(taCenter);
    h->Sections()->Items(2)->SetAlignment(taRightJustify);
    // Nothing is compared after this; it has to finish without an error for centred and
    // right-aligned text too.
    Paint(h);
}

TEST_F(Header, AutoSizedSectionsFitTheirText) {
    auto* h = Make({60});
    TZoHeaderSection* s = h->Sections()->Items(0);
    s->SetText(u"Grades");
    TBitmap measure(10, 10, pf32bit);
    // Measured with the header's own font, so the expected width follows whatever font the machine
    // supplies.
    measure.Canvas()->SetFont(h->Font());
    const int tw = measure.Canvas()->TextWidth("Grades");
    s->SetAutoSize(true);
    // The text width plus 7 pixels of margin on either side.
    EXPECT_EQ(s->Width(), tw + 14);
    s->SetMaxWidth(5);
    EXPECT_EQ(s->Width(), tw + 14) << "limits do not bind the automatic width";
    s->SetMaxWidth(10000);
    s->SetAutoSize(false);
    EXPECT_EQ(s->Width(), tw + 14) << "the automatic width is kept";
    s->SetWidth(20000);
    EXPECT_EQ(s->Width(), 10000);
    // A negative minimum is stored as zero, so the width below is cut to zero as well.
    s->SetMinWidth(-5);
    EXPECT_EQ(s->MinWidth(), 0);
    s->SetWidth(-3);
    EXPECT_EQ(s->Width(), 0);
}

// A glyph takes 16 pixels and a gap of 4, the margins 7 each. When centred, glyph and text move as
// one block: with a text 10 wide the block is 30 and starts at 35, so the glyph is at 35 and the
// text runs from 55 to 65. With the glyph on the right, the text runs from 35 to 45 and the glyph
// starts at 49.
TEST_F(Header, TextAndGlyphPlaces) {
    auto* h = Make({100});
    TCustomImageList images(16, 16);
    TBitmap strip(16, 16, pf24bit);
    images.Add(&strip, nullptr);
    TZoHeaderSection* s = h->Sections()->Items(0);
    s->SetText(u"Gr");
    TBitmap measure(10, 10, pf32bit);
    measure.Canvas()->SetFont(h->Font());
    const int tw = measure.Canvas()->TextWidth("Gr");
    EXPECT_EQ(h->GetTextRect(s).Left, 7) << "no images: no glyph";
    s->SetImageIndex(0);
    h->SetImages(&images);
    struct Case {
        TAlignment align;
        TZoHeaderGliphLayout layout;
        int glyphLeft, textLeft, textRight;
    } cases[] = {
        {taLeftJustify, hglGlyphLeft, 7, 7 + 16 + 4, 93},
        {taRightJustify, hglGlyphRight, 100 - 7 - 16, 7, 100 - 7 - 16 - 4},
        {taCenter, hglGlyphLeft, (100 - (20 + tw)) / 2, 20 + (100 - (20 + tw)) / 2, 20 + (100 - (20 + tw)) / 2 + tw},
        {taCenter, hglGlyphRight, 100 - (100 - (20 + tw)) / 2 - 16, (100 - (20 + tw)) / 2,
         (100 - (20 + tw)) / 2 + tw},
    };
    for (const Case& k : cases) {
        s->SetAlignment(k.align);
        s->SetLayout(k.layout);
        EXPECT_EQ(h->GetImageRect(s).Left, k.glyphLeft) << int(k.align) << int(k.layout);
        EXPECT_EQ(h->GetTextRect(s).Left, k.textLeft) << int(k.align) << int(k.layout);
        EXPECT_EQ(h->GetTextRect(s).Right, k.textRight) << int(k.align) << int(k.layout);
    }
    EXPECT_EQ(h->GetImageRect(s).Top, (17 - 16) / 2);
    s->SetShowImage(false);
    // The last case left the section centred, so with its image off the text is centred alone,
    // without the 20 pixels for glyph and gap.
    EXPECT_EQ(h->GetTextRect(s).Left, (100 - tw) / 2);
}

// The header does not own the list. It must notice the deletion, or the paint that follows would
// use a freed object.
TEST_F(Header, AFreedImageListIsLetGo) {
    auto* h = Make({100});
    auto* images = new TCustomImageList(16, 16);
    h->SetImages(images);
    delete images;
    EXPECT_EQ(h->Images(), nullptr);
    Paint(h);
}

// Sections come from a replaceable factory, can be copied one by one or as a collection, and can
// move from one header to another.
TEST_F(Header, SectionsOfAnotherClassAndCopies) {
    auto* h = Make({});
    int made = 0;
    h->OnCreateSectionClass = [&](TObject*, TZoHeaderSectionClass& cls) {
        cls = [&](TCollection* c) {
            ++made;
            return new TZoHeaderSection(c);
        };
    };
    // The collection is empty, so position 5 lies past its end; the section is added all the same.
    // AddItem with null also goes through the factory, which is why two are made.
    h->Sections()->Insert(5);
    h->Sections()->AddItem(nullptr, 0);
    EXPECT_EQ(h->Sections()->Count(), 2);
    EXPECT_EQ(made, 2);
    TZoHeaderSection* a = h->Sections()->Items(0);
    a->SetText(u"Name");
    a->SetWidth(77);
    a->SetAlignment(taCenter);
    h->Sections()->Items(1)->Assign(a);
    EXPECT_EQ(h->Sections()->Items(1)->Width(), 77);
    EXPECT_EQ(h->Sections()->Items(1)->Alignment(), taCenter);
    EXPECT_EQ(h->Sections()->Items(1)->DisplayName(), "Name");
    auto* other = Make({});
    other->Sections()->Assign(h->Sections());
    EXPECT_EQ(other->Sections()->Count(), 2);
    EXPECT_EQ(other->Sections()->Items(1)->Text(), u"Name");
    // An item of another header moves over, to the place asked for when there is one.
    TZoHeaderSection* moved = other->Sections()->Items(1);
    // The same object changes header rather than being copied, so the other header's count drops
    // to one.
    EXPECT_EQ(h->Sections()->AddItem(moved, 0), moved);
    EXPECT_EQ(moved->HeaderControl(), h);
    EXPECT_EQ(moved->Index(), 0);
    EXPECT_EQ(other->Sections()->Count(), 1);
    // The header holds three sections by now, so position 99 ends up as index 3, the last place.
    EXPECT_EQ(h->Sections()->AddItem(other->Sections()->Items(0), 99)->Index(), 3);
}

// Without this message the section would stay hot, since no further move reaches the header once
// the pointer has left.
TEST_F(Header, LeavingClearsTheHotSection) {
    auto* h = Make();
    Move(h, 20);
    EXPECT_EQ(h->HotSection(), 0);
    h->Perform(CM_MOUSELEAVE);
    EXPECT_EQ(h->HotSection(), -1);
    EXPECT_FALSE(h->OnResizeArea());
}

}  // namespace
