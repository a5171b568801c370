// Skinned menu items: measured and painted from the skin's "MenuBar" and "PopupMenu" elements,
// the plain look without them, the drop-down's frame, and rebinding after the skin changes
// or the engine goes.
#include "platform/graphics/Gdi.h"
#include "skin/ZoSkinEngine.h"
#include "skin/ZoSkinMenus.h"
#include "skin/ZoUtils.h"
#include "tests/skin/FormSkin.h"
#include "tests/skin/MenuDrawingFixture.h"

namespace {

// The engine is a raw pointer because one test deletes it halfway, while the skin list is made by
// the first Load. Tests load a skin, give the engine to root_ or to a single item, then measure or
// draw and read pixels back.
class SkinMenus : public MenuDrawingTest<TZoSkinItem> {
protected:
    void SetUp() override {
        MenuDrawingTest::SetUp();
        ZoSkinSourceStartUp();
        engine_ = new TZoSkinEngine(nullptr);
    }
    void TearDown() override {
        // Items refer to the engine, so they go first, then the engine, then what the base fixture
        // set up. list_ is a member and outlives them all. Deleting engine_ is harmless when a
        // test has already set it to null.
        FreeItems();
        delete engine_;
        MenuDrawingTest::TearDown();
    }
    // The engine's skin replaced through a list item, as a program switches skins.
    void Load(const formskin::TOptions& o) {
        if (!list_) {
            list_ = std::make_unique<TZoSkinList>(nullptr);
            engine_->SetSkinList(list_.get());
        }
        // The new skin is filled before it is selected. Earlier entries stay in the list, so the
        // first Load selects index 0, the second index 1.
        TZoSkinStream* s = list_->Skins()->Add();
        formskin::Build(s->Source(), o);
        engine_->SetSkinIndex(list_->Skins()->Count() - 1);
    }
    // Wipes the area the tests draw in, so a colour found afterwards comes from the latest drawing
    // and not from an earlier pass.
    void Clear() {
        C()->Brush()->SetColor(clBlack);
        C()->FillRect({0, 0, 300, 60});
    }

    TZoSkinEngine* engine_ = nullptr;
    std::unique_ptr<TZoSkinList> list_;
};

// Turns on both menu elements, because an item with only one of them falls back to the plain look.
formskin::TOptions Menus(int itemHeight = 18) {
    formskin::TOptions o;
    o.menuBar = o.popupMenu = true;
    o.popupItemHeight = itemHeight;
    return o;
}

}  // namespace

TEST_F(SkinMenus, MeasuresFromTheElements) {
    Load(Menus());
    auto* open = Item(u"Open");
    // Setting the engine on the root is enough for the items already below it.
    root_->SetSkinEngine(engine_);
    ASSERT_TRUE(open->UseSkin());
    int w = 0, h = 0;
    open->CalcSize(C(), bar_.get(), w, h);
    EXPECT_EQ(w, TextWidth(C(), u"Open", 0) + 5 + 7);
    EXPECT_EQ(h, 22);
    open->MDIButton = 2;
    // The button takes its width from the bar's item height, 22, and the caption no longer counts.
    open->CalcSize(C(), bar_.get(), w, h);
    EXPECT_EQ(w, 22) << "an MDI button is square";
    open->MDIButton = 0;

    open->CalcSize(C(), drop_.get(), w, h);
    EXPECT_EQ(w, TextWidth(C(), u"Open", 0) + 22 + 42);
    open->SetShortCut(ShortCut('O', {ssCtrl}));
    open->CalcSize(C(), drop_.get(), w, h);
    // The shortcut adds exactly the width of its own text; the fixed 22 and 42 stay the same.
    EXPECT_EQ(w, TextWidth(C(), u"Open", 0) + 22 + 42 + TextWidth(C(), u"Ctrl+O", 0));
}

TEST_F(SkinMenus, ARowLowerThanTheGlyphGrowsToIt) {
    // The glyph column is 22 wide without images: rows under 18 become 26 high.
    const struct {
        int element;
        const char16_t* caption;
        int height;
    } cases[] = {{10, u"Open", 26}, {17, u"Open", 26}, {18, u"Open", 18}, {20, u"Open", 20}, {10, u"-", 10}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.element);
        Load(Menus(k.element));
        auto* item = Item(k.caption);
        item->SetSkinEngine(engine_);
        int w = 0, h = 0;
        item->CalcSize(C(), drop_.get(), w, h);
        EXPECT_EQ(h, k.height);
    }
}

// Each pass leaves out one of the two elements. The item must then measure like a TZoCustomItem
// that never had an engine, in the bar and in the drop-down alike.
TEST_F(SkinMenus, WithoutBothMenuElementsItemsArePlain) {
    for (bool bar : {false, true}) {
        SCOPED_TRACE(bar);
        formskin::TOptions o;
        o.menuBar = bar;
        o.popupMenu = !bar;
        Load(o);
        auto* skinned = Item(u"Open");
        skinned->SetSkinEngine(engine_);
        EXPECT_FALSE(skinned->UseSkin());
        TZoCustomItem plain(nullptr);
        plain.SetCaption(u"Open");
        int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
        for (TZoItemView* v : {bar_.get(), drop_.get()}) {
            skinned->CalcSize(C(), v, w1, h1);
            plain.CalcSize(C(), v, w2, h2);
            EXPECT_EQ(w1, w2);
            EXPECT_EQ(h1, h2);
        }
        Clear();
        skinned->DrawItem(C(), bar_.get(), {0, 0, 60, 20}, false, false);
        EXPECT_EQ(At(1, 1), Rgb(clMenu));
    }
}

TEST_F(SkinMenus, ItemsPaintOnTheSkinsElements) {
    Load(Menus());
    auto* open = Item(u"Open");
    auto* line = Item(u"-");
    root_->SetSkinEngine(engine_);
    // Items on the same engine share the skin's "Item" element. Drawing a row leaves its state,
    // margin and shortcut text on that element, and the checks below read them there.
    TZoSkinObject* popupItem = open->PopupItemObject();
    ASSERT_TRUE(popupItem);

    Clear();
    open->DrawItem(C(), bar_.get(), {0, 0, 60, 22}, false, false);
    EXPECT_EQ(At(1, 1), Rgb(formskin::kBarItem));
    EXPECT_EQ(open->BarItemObject()->Text, u"Open");

    // Drop-down rows by state: normal, hot under the mouse, selected from the keyboard.
    const struct {
        // hot alone means chosen from the keyboard and gives the focused look; hovering with it
        // gives the hot look.
        bool hot, hovering;
        TZoState state;
        TColor colour;
    } states[] = {{false, false, ssNormal, formskin::kPopupItem},
                  {true, true, ssHot, formskin::kPopupHot},
                  {true, false, ssFocused, formskin::kPopupFocused}};
    for (const auto& s : states) {
        SCOPED_TRACE(int(s.state));
        Clear();
        open->DrawItem(C(), drop_.get(), {0, 0, 120, 18}, s.hot, s.hovering);
        EXPECT_EQ(popupItem->State(), s.state);
        // The last column of the top row lies clear of the caption, so it shows the row's
        // background.
        EXPECT_EQ(At(119, 1), Rgb(s.colour));
    }
    // The caption starts after the glyph column, and the element keeps that margin.
    EXPECT_EQ(popupItem->TextMarginLeft, 22);
    open->SetShortCut(ShortCut('O', {ssCtrl}));
    open->DrawItem(C(), drop_.get(), {0, 0, 120, 18}, false, false);
    EXPECT_EQ(popupItem->ShortCutText, u"Ctrl+O");

    Clear();
    // The separator is drawn as hot and hovered on purpose: it must still show its own colour and
    // leave the shared item element in the normal state.
    line->DrawItem(C(), drop_.get(), {0, 20, 120, 28}, true, true);
    EXPECT_EQ(At(60, 22), Rgb(formskin::kSeparator));
    EXPECT_EQ(popupItem->State(), ssNormal);
}

// The shortcut ends where the sub-menu arrow's column starts, clear of the drop-down's right
// edge, whatever right margin the skin's item element has.
TEST_F(SkinMenus, TheShortcutKeepsClearOfTheRightEdge) {
    Load(Menus());
    auto* cut = Item(u"Cut");
    root_->SetSkinEngine(engine_);
    cut->SetShortCut(ShortCut('X', {ssCtrl}));
    const int width = 120;
    // Counts the columns that hold at least one pixel differing from the row's background. The
    // break moves on to the next column, so a tall stroke counts once.
    auto inkColumns = [&](int from, int to) {
        int n = 0;
        for (int x = from; x < to; ++x)
            for (int y = 0; y < 18; ++y)
                if (At(x, y) != Rgb(formskin::kPopupItem)) {
                    ++n;
                    break;
                }
        return n;
    };
    for (int margin : {0, 4, 30}) {
        SCOPED_TRACE(margin);
        // The margin is set straight on the bound element, so the skin need not be loaded again
        // for each value.
        cut->PopupItemObject()->TextMarginRight = margin;
        Clear();
        cut->DrawItem(C(), drop_.get(), {0, 0, width, 18}, false, false);
        // Margins 0 and 4 give way to the 22 wide arrow column, while 30 is wider and wins. In a
        // row of 120 the shortcut therefore ends at 98, 98 and 90, with ink in the 12 columns
        // before that and none after.
        const int column = std::max(margin, 22);
        EXPECT_EQ(inkColumns(width - column, width), 0);
        EXPECT_GT(inkColumns(width - column - 12, width - column), 0) << "the shortcut ends at the column";
    }
}

TEST_F(SkinMenus, WithoutASeparatorElementTheItemDrawsItsLine) {
    formskin::TOptions o = Menus(10);
    o.separator = false;
    Load(o);
    auto* line = Item(u"-");
    line->SetSkinEngine(engine_);
    Clear();
    line->DrawItem(C(), drop_.get(), {0, 0, 120, 10}, false, false);
    // The corner shows the item's background, so the row is painted by the item element and the
    // line is drawn over it near the middle.
    EXPECT_EQ(At(1, 1), Rgb(formskin::kPopupItem));
    EXPECT_EQ(At(60, 4), Rgb(formskin::kItemText)) << "the element's separator line";
}

TEST_F(SkinMenus, ACheckedRowDrawsItsMarkOnlyWithoutAnImage) {
    Load(Menus(20));
    auto* item = Item(u"Bold");
    item->SetChecked(true);
    item->SetSkinEngine(engine_);
    // Counts pixels in the text colour within the 22 by 20 glyph box. The caption starts right of
    // the box, so its letters do not add to the count.
    auto inkInGlyphBox = [&] {
        int n = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 22; ++x) n += At(x, y) == Rgb(formskin::kItemText);
        return n;
    };
    Clear();
    item->DrawItem(C(), drop_.get(), {0, 0, 140, 20}, false, false);
    EXPECT_GT(inkInGlyphBox(), 10) << "the check mark";

    TCustomImageList images(16, 16);
    TBitmap red(16, 16, pf32bit);
    PaintStrip(red, {clRed});
    images.Add(&red, nullptr);
    root_->SetImages(&images);
    item->SetImageIndex(0);
    Clear();
    item->DrawItem(C(), drop_.get(), {0, 0, 140, 20}, false, false);
    EXPECT_EQ(inkInGlyphBox(), 0);
    // The middle of the glyph box is red, so the image took the place of the mark; no ink alone
    // could also mean that nothing was drawn.
    EXPECT_EQ(At(11, 10), Rgb(clRed));
    // images is local to this test, but root_ lives on until TearDown, so the pointer must be
    // taken back before the list is destroyed.
    root_->SetImages(nullptr);
}

TEST_F(SkinMenus, APressedScrollArrowShowsTheFocusedItemBehindIt) {
    Load(Menus());
    root_->SetSkinEngine(engine_);
    for (bool pressed : {false, true}) {
        Clear();
        root_->DrawScrollButton(C(), drop_.get(), {0, 0, 100, 10}, ksbDown, pressed);
        EXPECT_EQ(At(2, 2), Rgb(pressed ? formskin::kPopupFocused : formskin::kPopupItem));
        EXPECT_EQ(At(50, 4), Rgb(formskin::kItemText)) << "the arrow in the font's colour";
    }
    // The last pass drew the pressed look. Had it changed the shared element, rows drawn later
    // would come out focused.
    EXPECT_EQ(root_->PopupItemObject()->State(), ssNormal) << "a copy was drawn, not the element";
}

TEST_F(SkinMenus, TheDropDownTakesItsMarginsAndFrameFromTheSkin) {
    for (bool frame : {true, false}) {
        SCOPED_TRACE(frame);
        formskin::TOptions o = Menus();
        o.popupFrame = frame;
        Load(o);
        root_->SetSkinEngine(engine_);
        Item(u"Open")->SetSkinEngine(engine_);
        std::unique_ptr<TZoPopupWindow> w(root_->CreatePopupWindowClass(nullptr, nullptr));
        ASSERT_TRUE(dynamic_cast<TZoSkinPopupWindow*>(w.get()));
        ASSERT_TRUE(dynamic_cast<TZoSkinPopupForm*>(w->Form()));
        EXPECT_EQ(w->Form()->PopupWindow(), w.get());
        // It took the plain decorator's place on the window's hook: one hook, its own.
        EXPECT_EQ(w->Form()->GetWinControl(), w.get());
        ASSERT_NE(HookListIfAny(), nullptr);
        ASSERT_NE(HookListIfAny()->FindControlHook(w.get()), nullptr);
        EXPECT_EQ(HookListIfAny()->FindControlHook(w.get())->HookCount(), 1);
        // Starting from an empty rectangle, the size checked below has to come from CalcSize.
        w->SetBounds(0, 0, 0, 0);
        w->CalcSize();
        const TRect cb = w->GetClientBounds();
        const TPoint size = w->View()->Size();
        if (frame) {
            // The frame takes 2 on the left, 5 on top, 4 on the right and 6 at the bottom, 6
            // across and 11 down in total. A view of 100 by 40 gives a window of 106 by 51 with
            // the client area from (2, 5) to (102, 45).
            EXPECT_EQ(cb, (TRect{2, 5, w->Width() - 4, w->Height() - 6}));
            EXPECT_EQ(w->Width(), size.X + 6);
            EXPECT_EQ(w->Height(), size.Y + 11);
        } else {
            // Without a frame element the margin is 3 on each side.
            EXPECT_EQ(cb, (TRect{3, 3, w->Width() - 3, w->Height() - 3}));
        }
        EXPECT_EQ(w->View()->Position(), (TPoint{cb.Left, cb.Top}));
        TBitmap pic(w->Width(), w->Height(), pf32bit);
        pic.Canvas()->Brush()->SetColor(clBlack);
        pic.Canvas()->FillRect({0, 0, w->Width(), w->Height()});
        w->Form()->PaintNonClientArea(pic.Canvas());
        // The bitmap was filled with black first, so without a frame the corner must still read 0.
        EXPECT_EQ(Rgb(pic.Canvas()->Pixels(0, 0)), frame ? Rgb(formskin::kFrame) : 0u);
        while (root_->Count()) delete root_->Items(0);
    }
}

TEST_F(SkinMenus, ASkinChangeNeverLeavesAnItemOnTheOldElements) {
    Load(Menus());
    auto* open = Item(u"Open");
    root_->SetSkinEngine(engine_);
    // Only shows that the item was bound before the change. The pointer must not be followed after
    // the second Load.
    TZoSkinObject* old = open->PopupItemObject();
    ASSERT_TRUE(old);
    Load(Menus(24));
    // The old skin is gone; the item binds again before it measures.
    int w = 0, h = 0;
    open->CalcSize(C(), drop_.get(), w, h);
    // The old element would give 18. 24 is above the limit for growing, so the new skin's height
    // comes through unchanged.
    EXPECT_EQ(h, 24);
    EXPECT_EQ(open->PopupItemObject(), engine_->Source()->GetObjectByName("PopupMenu")->FindObjectByName("Item"));
    open->DropSkinObjects();
    // Reading the pointer does not bind by itself; UseSkin on the next line does.
    EXPECT_FALSE(open->PopupItemObject());
    EXPECT_TRUE(open->UseSkin()) << "bound again on use";

    // The engine goes: the items let go of it and paint plainly.
    delete engine_;
    // Keeps TearDown from deleting the engine a second time.
    engine_ = nullptr;
    EXPECT_EQ(open->SkinEngine(), nullptr);
    EXPECT_FALSE(open->UseSkin());
    EXPECT_FALSE(open->PopupItemObject());
    Clear();
    open->DrawItem(C(), drop_.get(), {0, 0, 120, 20}, false, false);
    EXPECT_EQ(At(119, 1), Rgb(clMenu));
}
