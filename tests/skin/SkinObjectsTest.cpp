// Skin elements: layout passes, searches, hit tests, regions, drawing read back as pixels,
// state looks, caption-button rules, rolling, and both element records for every class.
#include <gtest/gtest.h>

#include <map>

#include "platform/controls/Forms.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/Bytes.h"
#include "skin/ZoForms.h"
#include "skin/ZoSkinObjects2.h"
#include "skin/ZoUtils.h"

namespace {

using ZoSkinObjects::bsDown;
using ZoSkinObjects::bsHover;
using ZoSkinObjects::bsNormal;

// Shared fixture for the tests below. googletest builds a new instance for each test, so the
// startup calls run again and the bitmap list begins without the bitmaps an earlier test added.
class SkinObjects : public ::testing::Test {
protected:
    void SetUp() override {
        InitForms();
        ZoSkinObjectsStartUp();
    }
    // A 30 x 30 bitmap of nine 10 x 10 cells, each its own colour, named "skin".
    TZoBitmap* NineCells() {
        auto* b = new TZoBitmap;
        b->SetSize(30, 30);
        // The rectangles leave out their right and bottom edges, so the cells meet without
        // overlapping: cell (1, 0) covers x 10 to 19 and y 0 to 9.
        for (int cy = 0; cy < 3; ++cy)
            for (int cx = 0; cx < 3; ++cx) b->FillRect({cx * 10, cy * 10, cx * 10 + 10, cy * 10 + 10}, Cell(cx, cy));
        b->Name = "skin";
        list.Add(b);
        return b;
    }
    // The column sets red and the row sets green while blue stays 0x40, so no two cells share a
    // colour and a pixel read back names its cell. Cell(2, 1) has red 0x20 + 0x60 = 0x80 and green
    // 0x50, giving 0xFF805040.
    static TKColor Cell(int cx, int cy) { return 0xFF000000u | TKColor(0x20 + cx * 0x30) << 16 | TKColor(0x20 + cy * 0x30) << 8 | 0x40; }
    // Sets nothing but the name and the source rectangle. The tests then call SetBitmaps(&list)
    // and AfterLoad before drawing, so that the name can be matched to a bitmap in the list.
    void Link(TZoBitmapLink* l, const TRect& r) {
        l->Name = "SKIN";  // resolved case-insensitively
        l->Rect = r;
    }
    TZoBitmapList list;
};

// Forces alpha to 0xFF so that comparisons look at the colour alone: 0x00FF0000 and 0xFFFF0000
// both read back as 0xFFFF0000.
TKColor Px(TZoBitmap& b, int x, int y) { return b.GetPixel(x, y) | 0xFF000000u; }

// Builds a child with the given size at the origin. Calls must be made in the order the test
// wants, because that becomes the child order that stacking, GetObject and overlapping hits depend
// on. A size of 0 marks the dimension the layout is expected to fill in.
TZoSkinObject* Child(TZoSkinObject* parent, TZoAlign a, int w, int h, const char* name = "") {
    auto* c = new TZoSkinObject(parent);
    c->SetName(name);
    c->Align = a;
    c->SetBoundsRect({0, 0, w, h});
    return c;
}

// Stands in for a skinned form's control: answers WM_GETSKINFORM with its decorator and
// counts the invalidations.
class TDecoratedControl : public TWinControl {
public:
    explicit TDecoratedControl(TComponent* o) : TWinControl(o) {}
    // Null makes the control answer WM_GETSKINFORM with 0, which is how a test plays a control
    // that has no skinned form.
    TZoCustomForm* Decorator = nullptr;
    int Invalidations = 0;

protected:
    // The form query is answered here and goes no further. An invalidation is counted and still
    // handed to the base class.
    void WndProc(TMessage& m) override {
        if (m.Msg == WM_GETSKINFORM) {
            m.Result = LRESULT(Decorator);
            return;
        }
        if (m.Msg == WM_INVALIDATESKINOBJECT) ++Invalidations;
        TWinControl::WndProc(m);
    }
};

// Each override notes its name and does not call the base, so a test can check which window action
// was asked for, how often and in what order, without a window changing.
class TRecordingDecorator : public TZoCustomForm {
public:
    using TZoCustomForm::TZoCustomForm;
    std::vector<std::string> Calls;
    void Close() override { Calls.push_back("Close"); }
    void Minimize() override { Calls.push_back("Minimize"); }
    void Restore() override { Calls.push_back("Restore"); }
    void Rollup() override { Calls.push_back("Rollup"); }
};

}  // namespace

TEST_F(SkinObjects, AligningPassesPlaceChildrenInTheirOrder) {
    TZoSkinObject root(nullptr);
    auto* top = Child(&root, saTop, 0, 5, "top");  // earlier in the list, still below MostTop
    auto* mt1 = Child(&root, saMostTop, 0, 10, "mt1");
    auto* mt2 = Child(&root, saMostTop, 0, 7, "mt2");
    auto* mb = Child(&root, saMostBottom, 0, 4, "mb");
    auto* left = Child(&root, saLeft, 6, 0, "left");
    auto* ml = Child(&root, saMostLeft, 3, 0, "ml");
    auto* right = Child(&root, saRight, 8, 0, "right");
    auto* client = Child(&root, saClient, 0, 0, "client");
    auto* centre = Child(&root, saCenter, 10, 4, "centre");
    // At 50 pixels high this would push the other elements far down if hidden children took part
    // in the layout.
    auto* hidden = Child(&root, saMostTop, 0, 50, "hidden");
    hidden->Visible = false;
    auto* text = Child(&root, saText, 1, 9, "text");
    text->TextMarginLeft = 4;
    text->TextMarginRight = 6;
    // Resizing the root is what lays the children out, so the children, their margins and the
    // hidden flag must be in place first.
    root.SetBoundsRect({100, 200, 200, 300});
    // Each pass cuts a strip from what is left. The MostTop pair takes y 200 to 217 in list order,
    // MostBottom takes the last 4 rows, and MostLeft takes x 100 to 103. Top therefore starts at x
    // 103, left and right start below it at y 222, and the client gets the remaining 83 x 74.
    // Centre sits in that rest at 109 + 36 = 145 and 222 + 35 = 257 without using it up.
    const struct {
        TZoSkinObject* o;
        TRect r;
    } cases[] = {
        {mt1, {100, 200, 200, 210}}, {mt2, {100, 210, 200, 217}}, {mb, {100, 296, 200, 300}},
        {top, {103, 217, 200, 222}}, {ml, {100, 217, 103, 296}}, {left, {103, 222, 109, 296}},
        {right, {192, 222, 200, 296}}, {client, {109, 222, 192, 296}},
        {centre, {109 + (83 - 10) / 2, 222 + (74 - 4) / 2, 109 + (83 - 10) / 2 + 10, 222 + (74 - 4) / 2 + 4}},
        {text, {0, 0, 10, 9}},  // empty text: the two margins, left and top kept
    };
    for (const auto& c : cases) EXPECT_EQ(c.o->GetBoundsRect(), c.r) << c.o->Name();
    // The hidden child keeps the rectangle that Child gave it, neither moved nor widened.
    EXPECT_EQ(hidden->GetBoundsRect(), (TRect{0, 0, 0, 50}));
    // The same bounds again lay nothing out.
    client->SetBoundsRect({1, 1, 2, 2});
    root.SetBoundsRect({100, 200, 200, 300});
    // The client was moved by hand just before, so its odd rectangle surviving shows that no
    // layout ran.
    EXPECT_EQ(client->GetBoundsRect(), (TRect{1, 1, 2, 2}));
    // One pixel more in width is enough to run the layout again. The right element moves to x 193,
    // and the client is restored and ends there.
    root.SetBoundsRect({100, 200, 201, 300});
    EXPECT_EQ(client->GetBoundsRect(), (TRect{109, 222, 193, 296}));
}

TEST_F(SkinObjects, CornerChildrenFollowOneResizeOnce) {
    TZoSkinObject root(nullptr);
    // The root gets its size before the children are placed, so their distances to the right and
    // bottom edges are measured against 100 x 50.
    root.SetBoundsRect({0, 0, 100, 50});
    auto* tr = Child(&root, saTopRight, 0, 0, "tr");
    tr->SetBoundsRect({80, 5, 95, 15});
    auto* bl = Child(&root, saBottomLeft, 0, 0, "bl");
    bl->SetBoundsRect({5, 40, 20, 48});
    auto* br = Child(&root, saBottomRight, 0, 0, "br");
    br->SetBoundsRect({90, 40, 98, 48});
    // The root grows by 40 x 20. An element tied to the right edge moves by 40 and one tied to the
    // bottom by 20, so br goes from (90, 40) to (130, 60).
    root.SetBoundsRect({0, 0, 140, 70});
    EXPECT_EQ(tr->Left(), 120);  // 20 from the right edge, as before
    EXPECT_EQ(bl->Top(), 60);
    EXPECT_EQ((TPoint{br->Left(), br->Top()}), (TPoint{130, 60}));
    // Drawing bitmap elements aligns again: the corners stay.
    root.Aligning();
    root.Aligning();
    // Applying the last growth again in each of the two passes would have put tr at 200 and bl at
    // 100.
    EXPECT_EQ(tr->Left(), 120);
    EXPECT_EQ(bl->Top(), 60);
}

TEST_F(SkinObjects, SearchesAndHitTests) {
    TZoSkinObject root(nullptr);
    root.SetName("Form");
    root.SetBoundsRect({0, 0, 100, 100});
    auto* a = Child(&root, saNone, 0, 0, "Caption");
    a->SetBoundsRect({0, 0, 60, 20});
    a->Kind = skCaption;
    // Nested in the caption rather than in the root, so finding it by name, kind or point requires
    // the search to go down a level.
    auto* b = Child(a, saNone, 0, 0, "Close");
    b->SetBoundsRect({40, 0, 60, 20});
    b->Kind = skSysButton;
    // Overlaps Close for x 50 to 59 and belongs to the root, where it comes after the caption. In
    // the shared strip the later sibling wins.
    auto* over = Child(&root, saNone, 0, 0, "Over");
    over->SetBoundsRect({50, 0, 70, 20});
    auto* glass = Child(&root, saNone, 0, 0, "Glass");
    glass->SetBoundsRect({80, 80, 100, 100});
    glass->Kind = skTranparent;
    EXPECT_EQ(root.FindObjectByName("cLOSE"), b);
    EXPECT_EQ(root.FindObjectByName("form"), &root);
    EXPECT_EQ(root.FindObjectByName("none"), nullptr);
    EXPECT_EQ(root.FindObjectByKind(skSysButton), b);
    EXPECT_EQ(GetSkinObjectClass("TZoBitmapObject"), TZoBitmapObject::ClassInfo());
    // Class names must match exactly in case, unlike the element names searched above.
    EXPECT_EQ(GetSkinObjectClass("tzobitmapobject"), nullptr);
    // The index counts direct children: Caption is 0, Over is 1 and Glass is 2. Close is not
    // counted because it belongs to Caption. An index outside the range gives null.
    EXPECT_EQ(root.GetObject(2), glass);
    EXPECT_EQ(root.GetObject(3), nullptr);
    EXPECT_EQ(root.GetObject(-1), nullptr);
    // The deepest element under the point is returned. The transparent one lets the hit fall
    // through to the root, and (100, 50) misses because the right edge is outside the rectangle.
    const struct {
        TPoint p;
        TZoSkinObject* hit;
    } hits[] = {{{10, 10}, a}, {{45, 10}, b}, {{55, 10}, over}, {{90, 90}, &root},
                {{99, 99}, &root}, {{100, 50}, nullptr}, {{30, 50}, &root}};
    for (const auto& h : hits) EXPECT_EQ(root.FindObjectByPoint(h.p), h.hit) << h.p.X << "," << h.p.Y;
    DesignMode = true;
    EXPECT_EQ(root.FindObjectByPoint({90, 90}), glass);
    // DesignMode belongs to neither the fixture nor an element, so it would outlive this test.
    // Left true, it would let transparent elements take later hits.
    DesignMode = false;
    over->Visible = false;
    // With Over hidden, the same point reaches the caption button beneath it.
    EXPECT_EQ(root.FindObjectByPoint({55, 10}), b);
}

TEST_F(SkinObjects, RegionsMergeVisibleChildren) {
    TZoSkinObject root(nullptr);
    root.SetBoundsRect({0, 0, 100, 100});
    Child(&root, saNone, 0, 0)->SetBoundsRect({0, 0, 10, 10});
    Child(&root, saNone, 0, 0)->SetBoundsRect({50, 50, 60, 60});
    auto* hidden = Child(&root, saNone, 0, 0);
    hidden->SetBoundsRect({20, 20, 30, 30});
    hidden->Visible = false;
    // Masked without DrawIfOwner gives the union of the visible children: (55, 59) is in the
    // second child, (25, 25) is in the hidden one and (10, 10) is just past the first. Unmasked,
    // or with DrawIfOwner set, the element's whole rectangle counts, which is why (99, 99) is
    // inside in the last row.
    const struct {
        bool masked, drawIfOwner;
        TPoint p;
        bool in;
    } cases[] = {{true, false, {5, 5}, true},   {true, false, {55, 59}, true},
                 {true, false, {25, 25}, false}, {true, false, {10, 10}, false},
                 {false, false, {25, 25}, true}, {true, true, {99, 99}, true}};
    for (const auto& c : cases) {
        root.Masked = c.masked;
        root.DrawIfOwner = c.drawIfOwner;
        HRGN r = root.GetRegion();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(PtInRegion(r, c.p.X, c.p.Y), c.in) << c.p.X << "," << c.p.Y;
        // GetRegion hands out a new handle that the caller must delete, so the loop frees it
        // before asking for the next one.
        DeleteObject(r);
    }
    // No bounds and no children were set, so there is no area to describe and the result is null
    // instead of an empty region.
    TZoSkinObject empty(nullptr);
    EXPECT_EQ(empty.GetRegion(), nullptr);
}

TEST_F(SkinObjects, BaseDrawFillsTextAndSeparator) {
    TZoBitmap b;
    b.SetSize(40, 20);
    b.Clear(ckWhite);
    TZoSkinObject o(nullptr);
    o.SetBoundsRect({0, 0, 40, 20});
    o.Color = clRed;
    o.Font()->SetColor(clBlue);
    o.Draw(b.Canvas());
    EXPECT_EQ(Px(b, 20, 5), 0xFFFF0000u);
    // clNone turns the fill off, so the white background stays and the separator can be checked
    // alone.
    o.Color = clNone;
    b.Clear(ckWhite);
    o.Text = u"-";
    o.Draw(b.Canvas());
    // A text of just "-" becomes a line in the font colour. In a 40 x 20 element it lies at y 9
    // and runs from x 3 to 36, three pixels short of either side. Checking the whole surface also
    // shows that no glyph is drawn.
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 20; ++y)
            EXPECT_EQ(Px(b, x, y), (y == 9 && x >= 3 && x < 37) ? 0xFF0000FFu : 0xFFFFFFFFu) << x << "," << y;
    // Text in the font colour, greyed when disabled.
    o.Text = u"WWWW";
    o.TextAlign = ZoSkinObjects::taLeft;
    // Glyph edges are smoothed: count the pixels of the hue, not of the exact colour.
    auto count = [&](TKColor rgb) {
        int n = 0;
        for (int i = 0; i < 40 * 20; ++i) {
            const TKColor p = b.Bits()[i];
            const int r = int(p >> 16 & 255), g = int(p >> 8 & 255), bl = int(p & 255);
            n += rgb == 0x0000FF ? (bl > 200 && r < 100 && g < 100) : (r == g && g == bl && r > 90 && r < 160);
        }
        return n;
    };
    b.Clear(ckWhite);
    o.Draw(b.Canvas());
    EXPECT_GT(count(0x0000FF), 10);
    b.Clear(ckWhite);
    o.Enabled = false;
    o.Draw(b.Canvas());
    // Disabled text must lose the blue entirely and not just gain grey, so both counts are
    // checked.
    EXPECT_EQ(count(0x0000FF), 0);
    EXPECT_GT(count(0x808080), 10);
}

TEST_F(SkinObjects, NinePiecesAndWholeBitmapStyles) {
    NineCells();
    TZoBitmap canvas;
    canvas.SetSize(120, 80);
    TZoBitmapObject o(nullptr);
    Link(o.Bitmap.get(), {0, 0, 30, 30});
    o.SetBitmaps(&list);
    o.AfterLoad();
    // The element is 100 x 60 and its last pixel is (109, 69), so the corner samples below sit on
    // the very edge of the drawn area.
    o.SetBoundsRect({10, 10, 110, 70});
    o.MarginLeft = o.MarginTop = o.MarginRight = o.MarginBottom = 10;
    canvas.Clear(ckWhite);
    o.Draw(canvas.Canvas());
    // With margins of 10 the corner pieces keep their size and the others fill the space between
    // them. The sample at (25, 25) is past the corner piece, which ends at x 19 and y 19, so it
    // already shows the centre cell.
    const struct {
        int x, y, cx, cy;
    } nine[] = {{10, 10, 0, 0}, {109, 10, 2, 0}, {10, 69, 0, 2}, {109, 69, 2, 2}, {60, 10, 1, 0},
                {60, 69, 1, 2}, {10, 40, 0, 1}, {109, 40, 2, 1}, {60, 40, 1, 1}, {25, 25, 1, 1}};
    for (const auto& c : nine) EXPECT_EQ(Px(canvas, c.x, c.y), Cell(c.cx, c.cy)) << c.x << "," << c.y;
    EXPECT_EQ(Px(canvas, 9, 9), 0xFFFFFFFFu);
    // A zero margin on the left: no left pieces, the centre and the top edge start at the
    // element's edge with the left column of the bitmap.
    o.MarginLeft = 0;
    canvas.Clear(ckWhite);
    o.Draw(canvas.Canvas());
    // Without a left piece the centre is cut from bitmap columns 0 to 19. Canvas x 20 is 10 pixels
    // into the element, and column 10 is the first of the middle cell, so the piece is laid at its
    // own scale here.
    EXPECT_EQ(Px(canvas, 20, 40), Cell(1, 1));
    EXPECT_EQ(Px(canvas, 20, 10), Cell(1, 0));
    EXPECT_EQ(Px(canvas, 10, 10), Cell(0, 0));
    // No margins: the whole link by tile style; tsCenter of 40 x 20 in 100 x 50 at (10, 10).
    TZoBitmapSkinObject whole(nullptr);
    Link(whole.Bitmap.get(), {0, 0, 30, 30});
    auto* wide = new TZoBitmap;
    wide->SetSize(40, 20);
    wide->Clear(0xFF00FF00);
    wide->Name = "wide";
    list.Add(wide);
    // The link was filled in for "skin" above. Both name and rectangle are replaced before
    // SetBitmaps and AfterLoad, so the green bitmap is the one that gets drawn.
    whole.Bitmap->Name = "wide";
    whole.Bitmap->Rect = {0, 0, 40, 20};
    whole.SetBitmaps(&list);
    whole.AfterLoad();
    whole.TileStyle = tsCenter;
    whole.SetBoundsRect({10, 10, 110, 60});
    canvas.Clear(ckWhite);
    whole.Draw(canvas.Canvas());
    // Centred, the bitmap starts at x 10 + (100 - 40) / 2 = 40 and y 10 + (50 - 20) / 2 = 25, and
    // its last pixel is (79, 44). The four samples sit just inside and just outside that box.
    EXPECT_EQ(Px(canvas, 40, 25), 0xFF00FF00u);
    EXPECT_EQ(Px(canvas, 79, 44), 0xFF00FF00u);
    EXPECT_EQ(Px(canvas, 39, 25), 0xFFFFFFFFu);
    EXPECT_EQ(Px(canvas, 80, 44), 0xFFFFFFFFu);
    whole.TileStyle = tsStretch;
    canvas.Clear(ckWhite);
    whole.Draw(canvas.Canvas());
    EXPECT_EQ(Px(canvas, 10, 10), 0xFF00FF00u);
    EXPECT_EQ(Px(canvas, 109, 59), 0xFF00FF00u);
    // An unresolved link draws nothing.
    TZoBitmapObject lost(nullptr);
    lost.Bitmap->Name = "missing";
    lost.Bitmap->Rect = {0, 0, 10, 10};
    lost.SetBitmaps(&list);
    lost.AfterLoad();
    lost.SetBoundsRect({0, 0, 20, 20});
    canvas.Clear(ckWhite);
    lost.Draw(canvas.Canvas());
    EXPECT_EQ(Px(canvas, 5, 5), 0xFFFFFFFFu);
}

TEST_F(SkinObjects, EachStateChoosesItsLook) {
    NineCells();
    TZoBitmap canvas;
    canvas.SetSize(20, 20);
    // Each look is one solid cell, so the colour at (15, 15) names the chosen bitmap whether the
    // 10 x 10 source is repeated or stretched over the 20 x 20 element.
    auto cellRect = [](int cx, int cy) { return TRect{cx * 10, cy * 10, cx * 10 + 10, cy * 10 + 10}; };
    TZoButtonObject button(nullptr);
    Link(button.Bitmap.get(), cellRect(0, 0));
    Link(button.BitmapHot.get(), cellRect(1, 0));
    Link(button.BitmapFocused.get(), cellRect(2, 0));
    Link(button.BitmapDisabled.get(), cellRect(0, 1));
    // BitmapPressed left unassigned: pressed draws Bitmap.
    TZoButtonBitmapBoxObject box(nullptr);
    Link(box.Bitmap.get(), cellRect(0, 0));
    Link(box.HotBitmap.get(), cellRect(1, 0));
    Link(box.FocusedBitmap.get(), cellRect(2, 0));
    Link(box.DisabledBitmap.get(), cellRect(0, 1));
    // This class gets no hot bitmap: hot shares the focused look, and pressed falls back to
    // Bitmap.
    TZoActiveBitmapBoxObject activeBox(nullptr);
    Link(activeBox.Bitmap.get(), cellRect(0, 0));
    Link(activeBox.FocusedBitmap.get(), cellRect(2, 0));
    TZoActiveBitmap active(nullptr);
    Link(active.Bitmap.get(), cellRect(0, 0));
    Link(active.ActiveBitmap.get(), cellRect(2, 2));
    // For the last element either the active flag or the focused state selects ActiveBitmap;
    // pressed without the flag does not.
    const struct {
        TZoSkinObject* o;
        TZoState state;
        bool activeFlag;
        TKColor expect;
    } cases[] = {
        {&button, ssNormal, false, Cell(0, 0)},    {&button, ssHot, false, Cell(1, 0)},
        {&button, ssFocused, false, Cell(2, 0)},   {&button, ssDisabled, false, Cell(0, 1)},
        {&button, ssPressed, false, Cell(0, 0)},   {&box, ssHot, false, Cell(1, 0)},
        {&box, ssPressed, false, Cell(0, 0)},      {&box, ssDisabled, false, Cell(0, 1)},
        {&activeBox, ssHot, false, Cell(2, 0)},    {&activeBox, ssPressed, false, Cell(0, 0)},
        {&active, ssNormal, false, Cell(0, 0)},    {&active, ssNormal, true, Cell(2, 2)},
        {&active, ssFocused, false, Cell(2, 2)},   {&active, ssPressed, false, Cell(0, 0)},
    };
    for (const auto& c : cases) {
        c.o->SetBitmaps(&list);
        c.o->AfterLoad();
        c.o->SetBoundsRect({0, 0, 20, 20});
        // The same elements serve several rows, so state and active flag are both set each time to
        // keep the row before from showing through.
        c.o->SetState(c.state);
        c.o->SetActive(c.activeFlag);
        canvas.Clear(ckWhite);
        c.o->Draw(canvas.Canvas());
        EXPECT_EQ(Px(canvas, 15, 15), c.expect) << c.o->ClassName() << " " << int(c.state);
    }
    // State colours and fonts.
    TZoColorButtonObject colours(nullptr);
    colours.SetBoundsRect({0, 0, 20, 20});
    colours.Color = clRed;
    colours.HotColor = clLime;
    colours.DisabledColor = clBlue;
    TZoActiveObject activeObj(nullptr);
    activeObj.SetBoundsRect({0, 0, 20, 20});
    activeObj.Color = clRed;
    activeObj.ActiveColor = clLime;
    TZoActiveSkinObject activeSkin(nullptr);
    activeSkin.SetBoundsRect({0, 0, 20, 20});
    activeSkin.Color = clRed;
    activeSkin.ActiveColor = clLime;
    // The two active classes differ when pressed: TZoActiveObject fills with ActiveColor, while
    // TZoActiveSkinObject keeps Color.
    const struct {
        TZoSkinObject* o;
        TZoState state;
        TKColor expect;
    } fills[] = {{&colours, ssNormal, 0xFFFF0000}, {&colours, ssHot, 0xFF00FF00},
                 {&colours, ssDisabled, 0xFF0000FF}, {&activeObj, ssPressed, 0xFF00FF00},
                 {&activeObj, ssDisabled, 0xFFFF0000}, {&activeSkin, ssPressed, 0xFFFF0000},
                 {&activeSkin, ssHot, 0xFF00FF00}};
    for (const auto& f : fills) {
        f.o->SetState(f.state);
        canvas.Clear(ckWhite);
        f.o->Draw(canvas.Canvas());
        EXPECT_EQ(Px(canvas, 5, 5), f.expect) << f.o->ClassName() << " " << int(f.state);
    }
    EXPECT_EQ(colours.Color, clRed);  // put back after drawing
    TZoTextObject text(nullptr);
    text.FontHot->SetColor(clLime);
    const struct {
        TZoState state;
        TFont* font;
    } fonts[] = {{ssNormal, text.Font()}, {ssHot, text.FontHot.get()}, {ssPressed, text.FontPressed.get()},
                 {ssFocused, text.FontFocused.get()}, {ssDisabled, text.FontDisabled.get()}};
    for (const auto& f : fonts) {
        text.SetState(f.state);
        // Compares addresses, not looks: GetFont must return the element's own font object for the
        // state, so a change made to that font reaches the drawing.
        EXPECT_EQ(text.GetFont(), f.font);
    }
}

TEST_F(SkinObjects, FramesAndCaptionButtonsDrawByTheirState) {
    NineCells();
    TZoBitmap canvas;
    canvas.SetSize(20, 20);
    auto cellRect = [](int cx, int cy) { return TRect{cx * 10, cy * 10, cx * 10 + 10, cy * 10 + 10}; };
    TZoFormBitmapSkinObject frame(nullptr);
    Link(frame.Bitmap.get(), cellRect(0, 0));
    Link(frame.InactiveBitmap.get(), cellRect(1, 1));
    TZoSysButtonSkinObject sysButton(nullptr);
    Link(sysButton.Bitmap.get(), cellRect(0, 0));
    Link(sysButton.BitmapHover.get(), cellRect(1, 0));
    Link(sysButton.BitmapDown.get(), cellRect(2, 0));
    TZoSystemButton button(nullptr);
    Link(button.Bitmap.get(), cellRect(0, 0));
    Link(button.ActiveBitmap.get(), cellRect(0, 2));
    Link(button.BitmapHot.get(), cellRect(1, 2));
    // BitmapPressed not assigned: pressed draws Bitmap with the active look off.
    auto* glyph = new TZoTextObject(&button);
    glyph->SetBoundsRect({0, 0, 4, 4});
    const struct {
        TZoSkinObject* o;
        bool active;
        ZoSkinObjects::TZoButtonState state;
        TKColor expect;
    } cases[] = {
        {&frame, true, bsNormal, Cell(0, 0)},      {&frame, false, bsNormal, Cell(1, 1)},
        {&sysButton, true, bsNormal, Cell(0, 0)},  {&sysButton, true, bsHover, Cell(1, 0)},
        {&sysButton, true, bsDown, Cell(2, 0)},    {&button, true, bsNormal, Cell(0, 2)},
        {&button, true, bsHover, Cell(1, 2)},      {&button, true, bsDown, Cell(0, 0)},
        {&button, false, bsNormal, Cell(0, 0)},
    };
    for (const auto& c : cases) {
        c.o->SetBitmaps(&list);
        c.o->AfterLoad();
        c.o->SetBoundsRect({0, 0, 20, 20});
        c.o->SetActive(c.active);
        // ButtonState is set through the concrete class. A failed cast gives null and leaves the
        // element alone, as happens for the frame, whose look depends on the active flag.
        if (auto* b = dynamic_cast<TZoSysButtonSkinObject*>(c.o)) b->ButtonState = c.state;
        if (auto* b = dynamic_cast<TZoSystemButton*>(c.o)) b->ButtonState = c.state;
        canvas.Clear(ckWhite);
        c.o->Draw(canvas.Canvas());
        EXPECT_EQ(Px(canvas, 15, 15), c.expect) << c.o->ClassName() << " " << c.active << " " << int(c.state);
        if (c.o == &button) {
            EXPECT_TRUE(button.Active() == c.active);  // put back after drawing
            EXPECT_EQ(glyph->State(), ssNormal);
        }
    }
    // The box: nine pieces too, without children.
    TZoBitmapBoxObject box(nullptr);
    Link(box.Bitmap.get(), {0, 0, 30, 30});
    box.SetBitmaps(&list);
    box.AfterLoad();
    box.MarginLeft = box.MarginTop = box.MarginRight = box.MarginBottom = 10;
    // At 20 x 20 with margins of 10 the four corner pieces fill the box exactly, leaving no room
    // for edges or centre.
    box.SetBoundsRect({0, 0, 20, 20});
    auto* inside = new TZoSkinObject(&box);
    // Black and as large as the box, this child would cover both sampled corners if the box drew
    // its children.
    inside->Color = clBlack;
    inside->SetBoundsRect({0, 0, 20, 20});
    canvas.Clear(ckWhite);
    box.Draw(canvas.Canvas());
    EXPECT_EQ(Px(canvas, 0, 0), Cell(0, 0));
    EXPECT_EQ(Px(canvas, 19, 19), Cell(2, 2));
}

TEST_F(SkinObjects, BitmapRegionsFollowTheKey) {
    TZoBitmap* b = NineCells();
    b->SetPixel(0, 0, ckTransparent);  // a see-through corner
    for (bool masked : {true, false}) {
        TZoBitmapObject o(nullptr);
        Link(o.Bitmap.get(), {0, 0, 30, 30});
        o.SetBitmaps(&list);
        o.AfterLoad();
        o.Masked = masked;
        o.TileStyle = tsCenter;
        o.SetBoundsRect({100, 50, 130, 80});
        // Added after the element has its bounds, 5 pixels from its right edge. Any move or resize
        // during CreateRegion that was not undone would show in this child's position.
        auto* child = new TZoSkinObject(&o);
        child->Align = saTopRight;
        child->SetBoundsRect({120, 50, 125, 55});
        HRGN r = o.CreateRegion();
        ASSERT_NE(r, nullptr);
        // Bitmap pixel (0, 0) lands on (100, 50). It is cut out of the region when the element is
        // masked and kept when it is not, while its neighbour at x 101 is inside both times.
        EXPECT_EQ(PtInRegion(r, 100, 50), !masked);
        EXPECT_TRUE(PtInRegion(r, 101, 50));
        EXPECT_TRUE(PtInRegion(r, 129, 79));
        EXPECT_FALSE(PtInRegion(r, 130, 80));
        DeleteObject(r);
        // Drawn aside to shape it, the element and its corner child are back where they were.
        EXPECT_EQ(o.GetBoundsRect(), (TRect{100, 50, 130, 80}));
        EXPECT_EQ(child->GetBoundsRect(), (TRect{120, 50, 125, 55}));
    }
    TZoBitmapSkinObject client(nullptr);
    Link(client.Bitmap.get(), {0, 0, 30, 30});
    client.SetBitmaps(&list);
    client.AfterLoad();
    client.Kind = skClient;
    client.SetBoundsRect({0, 0, 30, 30});
    HRGN r = client.CreateRegion();
    // The bitmap still has its see-through corner here, so the point being inside shows that
    // skClient ignores the pixels.
    EXPECT_TRUE(PtInRegion(r, 0, 0));  // the client is a plain rectangle
    DeleteObject(r);
}

TEST_F(SkinObjects, CaptionButtonsFollowWindowStateAndBorderIcons) {
    TDecoratedControl control(nullptr);
    TRecordingDecorator form(nullptr);
    control.Decorator = &form;
    const TZoAction actions[] = {sbaClose, sbaMinimize, sbaMaximize, sbaRestore, sbaRollUp, sbaRollDown, sbaNone};
    // Visible per state, in the order of actions above.
    const struct {
        TZoState state;
        std::vector<bool> visible;
    } cases[] = {
        {ssNormal, {true, true, true, false, true, false, true}},
        {ssMaximized, {true, true, false, true, true, false, true}},
        {ssMinimized, {true, false, false, true, false, false, true}},
        {ssRollup, {true, true, true, false, false, true, true}},
    };
    for (bool second : {false, true})
        for (const auto& c : cases)
            for (std::size_t i = 0; i < std::size(actions); ++i) {
                // The two branches have different pointer types, so one is cast to the base class
                // to give the conditional a common type.
                std::unique_ptr<TZoSkinObject> b(second ? static_cast<TZoSkinObject*>(new TZoSysButtonSkinObject(nullptr))
                                                        : new TZoSystemButton(nullptr));
                if (auto* s = dynamic_cast<TZoSystemButton*>(b.get())) s->Action = actions[i];
                if (auto* s = dynamic_cast<TZoSysButtonSkinObject*>(b.get())) s->Action = actions[i];
                // The control goes in before the state, because SetState needs the decorator to
                // settle visibility. With a null decorator it leaves Visible as it was, as the end
                // of this test shows.
                b->SetParentControl(&control);
                b->SetState(c.state);
                EXPECT_EQ(b->Visible, c.visible[i]) << second << " " << int(c.state) << " " << int(actions[i]);
            }
    // A missing border icon hides its button whatever the state; nothing without a decorator.
    form.SetBorderIcons(TZoBorderIcons() << kbiClose << kbiMaximize);
    TZoSystemButton min(nullptr);
    min.Action = sbaMinimize;
    min.SetParentControl(&control);
    for (TZoState s : {ssNormal, ssMaximized, ssRollup}) {
        // Made visible again each time, so that the false below comes from this SetState and not
        // from the pass before.
        min.Visible = true;
        min.SetState(s);
        EXPECT_FALSE(min.Visible);
    }
    control.Decorator = nullptr;
    min.Visible = true;
    min.SetState(ssNormal);
    EXPECT_TRUE(min.Visible);
}

TEST_F(SkinObjects, CaptionButtonPressMoveAndRelease) {
    TDecoratedControl control(nullptr);
    TRecordingDecorator form(nullptr);
    control.Decorator = &form;
    TZoSysButtonSkinObject b(nullptr);
    b.Action = sbaClose;
    b.SetParentControl(&control);
    TShiftState held;
    held << ssLeft;
    b.MouseHover();
    EXPECT_EQ(b.ButtonState, bsHover);
    b.MouseDown(mbLeft, 1, 1);
    EXPECT_EQ(b.ButtonState, bsDown);
    // Moving and leaving with the left button held drops the pressed look but keeps the press, so
    // returning shows bsDown again and the release still counts as a click.
    b.MouseMove(held, 1, 1);
    b.MouseLeave();  // off the button with the button held
    EXPECT_EQ(b.ButtonState, bsNormal);
    b.MouseHover();  // back: still held
    EXPECT_EQ(b.ButtonState, bsDown);
    b.MouseUp(mbLeft, 1, 1);
    EXPECT_EQ(b.ButtonState, bsHover);
    EXPECT_EQ(form.Calls, std::vector<std::string>{"Close"});
    b.MouseUp(mbLeft, 1, 1);  // not pressed: no second action
    EXPECT_EQ(form.Calls.size(), 1u);
    // A lower bound instead of an exact count, so extra redraw requests do not fail the test.
    EXPECT_GE(control.Invalidations, 4);
    // Actions on the decorator; a system-menu button closes on a double click.
    const struct {
        TZoAction a;
        const char* call;
    } acts[] = {{sbaMinimize, "Minimize"}, {sbaRestore, "Restore"}, {sbaRollDown, "Restore"}, {sbaRollUp, "Rollup"}};
    for (const auto& a : acts) {
        // The decorator is shared by the rows, so its log is emptied to leave just this row's
        // call.
        form.Calls.clear();
        TZoSystemButton s(nullptr);
        s.Action = a.a;
        s.SetParentControl(&control);
        s.DoAction();
        EXPECT_EQ(form.Calls, std::vector<std::string>{a.call});
    }
    form.Calls.clear();
    TZoSystemButton sys(nullptr);
    sys.Action = sbaSysMenu;
    sys.SetParentControl(&control);
    sys.MouseDouble(mbLeft, 0, 0);
    EXPECT_EQ(form.Calls, std::vector<std::string>{"Close"});
    TZoSkinObject* seen = nullptr;
    form.OnCustomAction = [&](TObject*, TZoSkinObject* o) { seen = o; };
    TZoSystemButton custom(nullptr);
    custom.Action = sbaCustom;
    custom.SetParentControl(&control);
    custom.DoAction();
    // The handler receives the button itself, so one handler can tell several custom buttons
    // apart.
    EXPECT_EQ(seen, &custom);
}

TEST_F(SkinObjects, RollPanelRollsAndUnrollsKeepingItsEdge) {
    TZoSkinObject root(nullptr);
    root.SetName("Form");
    auto* panel = new TZoRollPanelObject(&root);
    panel->SetName("Panel");
    panel->RollValue = 10;
    auto* button = new TZoSysButtonSkinObject(&root);
    // This action works on an element under the same root and needs no parent control, unlike the
    // window actions. The panel is found by name regardless of case.
    button->Action = sbaRollPanel;
    button->RollPanel = "panel";
    // The kind names the edge that moves, and RollValue is the thickness left. With rkLeft the
    // left edge goes to 100 - 10 = 90 and the right stays; with rkBottom the bottom goes to 20 +
    // 10 = 30 and the top stays.
    const struct {
        TZoRollKind kind;
        TRect rolled;
    } cases[] = {{rkLeft, {90, 20, 100, 60}}, {rkTop, {50, 50, 100, 60}}, {rkRight, {50, 20, 60, 60}},
                 {rkBottom, {50, 20, 100, 30}}};
    for (const auto& c : cases) {
        panel->RollKind = c.kind;
        panel->SetBoundsRect({50, 20, 100, 60});
        button->DoAction();
        EXPECT_EQ(panel->GetBoundsRect(), c.rolled) << int(c.kind);
        // The same action toggles: a second call brings back the bounds held before rolling. They
        // are set anew for each kind, so the rows do not depend on one another.
        button->DoAction();
        EXPECT_EQ(panel->GetBoundsRect(), (TRect{50, 20, 100, 60})) << int(c.kind);
    }
    // A copy never rolled unrolls to nothing; an owner-less panel does not roll.
    TZoRollPanelObject lone(nullptr);
    lone.SetBoundsRect({0, 0, 30, 30});
    lone.Roll();
    EXPECT_EQ(lone.Width(), 30);
    // The name does find an element, the root, but of the wrong class. No value is checked here;
    // the call just has to return normally.
    button->RollPanel = "Form";  // not a roll panel: nothing
    button->DoAction();
}

TEST_F(SkinObjects, LinkPlaceholderDrawsOnlyInDesign) {
    TZoBitmap canvas;
    canvas.SetSize(20, 20);
    // Black, so that the white of the placeholder stands out and an untouched pixel can be
    // recognised.
    canvas.Clear(ckBlack);
    TZoLinkSkinObject link(nullptr);
    link.SetBoundsRect({0, 0, 20, 20});
    link.Draw(canvas.Canvas());
    EXPECT_EQ(Px(canvas, 10, 10), 0xFF000000u);
    link.SetState(ssDesign);
    link.Draw(canvas.Canvas());
    EXPECT_EQ(Px(canvas, 10, 2), 0xFFFFFFFFu);
    EXPECT_EQ(Px(canvas, 0, 0), 0xFF000000u);
}

TEST_F(SkinObjects, HueAndCharsetReachEveryChild) {
    TZoActiveObject root(nullptr);
    root.Color = clRed;
    root.ActiveColor = clNone;
    auto* child = new TZoTextObject(&root);
    child->Color = clNone;
    child->FontHot->SetColor(clRed);
    root.ChangeHue(120);
    EXPECT_NE(root.Color, clRed);
    // clNone means no colour at all, so a hue change must leave it alone; shifting it would turn
    // an unfilled element into a filled one.
    EXPECT_EQ(root.ActiveColor, clNone);
    EXPECT_EQ(child->Color, clNone);
    // The expected value goes through the same colour conversions as the element does, which
    // avoids a mismatch from rounding.
    EXPECT_EQ(child->FontHot->Color(), KColorToColor(ChangeHue(KColor(clRed, 255), 120)));
    root.SetCharset(HANGEUL_CHARSET);
    EXPECT_EQ(child->FontDisabled->Charset(), HANGEUL_CHARSET);
    EXPECT_EQ(root.ActiveFont->Charset(), HANGEUL_CHARSET);
}

TEST_F(SkinObjects, CopiesTakeTheLookButNotTheState) {
    TZoSystemButton src(nullptr);
    src.SetName("Close");
    src.Action = sbaClose;
    src.Color = clLime;
    src.MarginLeft = 3;
    src.Text = u"x";
    // Set so that the ssNormal expected of the copy below cannot simply have come from the source.
    src.SetState(ssHot);
    src.BitmapHot->Name = "hot";
    src.SetBoundsRect({1, 2, 30, 40});
    auto* kid = new TZoTextObject(&src);
    kid->SetName("Text");
    // With no parent given, the test holds the copy in a unique_ptr and frees it itself.
    std::unique_ptr<TZoSkinObject> copy(src.CreateCopy(nullptr));
    auto* c = dynamic_cast<TZoSystemButton*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Name(), "Close");
    EXPECT_EQ(c->Action, sbaClose);
    EXPECT_EQ(c->Color, clLime);
    EXPECT_EQ(c->MarginLeft, 3);
    EXPECT_EQ(c->BitmapHot->Name, "hot");
    EXPECT_EQ(c->GetBoundsRect(), src.GetBoundsRect());
    EXPECT_TRUE(c->Text.empty());
    EXPECT_EQ(c->State(), ssNormal);
    // Children are copied along with the element and keep their own class, not just the base
    // class.
    ASSERT_EQ(c->GetCount(), 1);
    EXPECT_NE(dynamic_cast<TZoTextObject*>(c->GetObject(0)), nullptr);
    // A font is not a skin element, so Assign has nothing it can take over and reports that by
    // throwing.
    TFont notAnElement;
    EXPECT_THROW(c->Assign(&notAnElement), EConvertError);
}
