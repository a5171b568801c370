// The push button and the skinned push button: glyph cells and layout, the kinds, the
// mouse, Space and dialog keys, the default role following the focus, buttons freed by
// their own click, and the skinned faces from a skin built in code.
#include "platform/controls/ActnList.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/Cp949.h"
#include "skin/ZoSampleSkin.h"
#include "skin/ZoSkinEngine.h"
#include "skin/ZoSkinSource.h"
#include "skin/ZoStartUp.h"
#include "skin/Zo_controls.h"
#include "tests/skin/SkinFixture.h"
#include "tests/support/ControlsFixture.h"

namespace {

// Sets up the skin source and the controls library around each test and offers a button and a
// glyph to work with. The library counts its references, so the start-up in SetUp needs its
// shut-down in TearDown. The base fixture goes down before the library does.
class Buttons : public ControlsTest, protected ControlPicture {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        ZoSkinSourceStartUp();
        ZoControlsStartUp();
    }
    void TearDown() override {
        ControlsTest::TearDown();
        ZoControlsShutDown();
    }
    // The buttons share one place and one click counter, so tests that build several in a loop
    // delete each before the next.
    TZoCustomButton* Button(const WideString& caption = u"Go") {
        auto* b = Child<TZoCustomButton>(Form(), 10, 10, 75, 25);
        b->SetCaption(caption);
        b->OnClick = [this](TObject*) { ++clicks; };
        return b;
    }
    // Olive with a block of ink set in by 2 pixels, so the corners keep the background colour. At
    // 16 x 16 the ink covers 12 x 12 = 144 pixels, which the pixel counts in later tests rely on.
    static std::unique_ptr<TBitmap> Glyph(int w, int h, TColor ink = clRed) {
        auto g = std::make_unique<TBitmap>(w, h, pf24bit);
        g->Canvas()->Brush()->SetColor(clOlive);
        g->Canvas()->FillRect({0, 0, w, h});
        g->Canvas()->Brush()->SetColor(ink);
        g->Canvas()->FillRect({2, 2, w - 2, h - 2});
        return g;
    }
    int clicks = 0;
};

TEST_F(Buttons, NumGlyphsFollowsTheGlyphsShape) {
    struct Case {
        // A width that is a whole multiple of the height gives the number of cells: 48 / 16 = 3.
        // 80 / 16 = 5 is more than the four cells a glyph can have and falls back to 1, and 40 /
        // 16 is no whole number, so the count stays as it was.
        int w, h, expected;
    } cases[] = {{48, 16, 3}, {80, 16, 1}, {40, 16, 2}, {16, 16, 1}, {64, 16, 4}, {32, 16, 2}};
    for (const Case& k : cases) {
        auto* b = Button();
        // Preset to 2 so that the 40 x 16 case can show that the value is left alone.
        b->SetNumGlyphs(2);
        b->SetGlyph(Glyph(k.w, k.h).get());
        EXPECT_EQ(b->NumGlyphs(), k.expected) << k.w << "x" << k.h << " (40 x 16 leaves it alone)";
        delete b;
    }
}

TEST_F(Buttons, TheCellShownNeverLiesBeyondTheGlyph) {
    struct Case {
        int cells;
        bool enabled;
        // Cell 0 is the normal face, 1 the disabled one, 2 the pressed one and 3 disabled and
        // pressed together. If the wanted cell is missing, an enabled button falls back to cell 0,
        // and a disabled one to cell 1 or, with a single cell, to 0.
        TZoButtonState state;
        int expected;
    } cases[] = {
        {1, true, kbsNormal, 0}, {1, false, kbsPressed, 0}, {2, false, kbsNormal, 1},
        {2, true, kbsPressed, 0}, {3, true, kbsPressed, 2}, {3, false, kbsNormal, 1},
        {3, false, kbsPressed, 1},  // no fourth cell: the disabled one
        {4, false, kbsPressed, 3}, {4, true, kbsNormal, 0},
    };
    for (const Case& k : cases) {
        auto* b = Button();
        // The cell count comes from the shape, so a strip of 16 * cells by 16 is enough to set it.
        b->SetGlyph(Glyph(16 * k.cells, 16).get());
        b->SetEnabled(k.enabled);
        // Set directly, because the table also needs a disabled button in the pressed state.
        b->SetState(k.state);
        EXPECT_EQ(b->GlyphCell(), k.expected) << k.cells << " " << k.enabled << " " << k.state;
        Paint(b);  // must not read past the glyph
        delete b;
    }
}

TEST_F(Buttons, KindsBringCaptionModalResultRoleAndGlyph) {
    struct Case {
        // In this table OK and Yes take the default role and the other kinds do not. Help and
        // Close carry modal result 0.
        TBitBtnKind kind;
        const char* caption;
        int modalResult;
        bool isDefault;
    } cases[] = {
        {bkOK, "OK", 1, true}, {bkCancel, "Cancel", 2, false}, {bkHelp, "&Help", 0, false},
        {bkYes, "&Yes", 6, true}, {bkNo, "&No", 7, false}, {bkClose, "&Close", 0, false},
        {bkAbort, "Abort", 3, false}, {bkRetry, "&Retry", 4, false},
        {bkIgnore, "&Ignore", 5, false}, {bkAll, "&All", 8, false},
    };
    for (const Case& k : cases) {
        // Starts with a caption of its own, so the check proves that the kind replaces it.
        auto* b = Button(u"Save");
        b->SetKind(k.kind);
        EXPECT_EQ(cp949::FromWide(b->Caption()), k.caption);
        EXPECT_EQ(b->ModalResult(), k.modalResult) << k.caption;
        EXPECT_EQ(b->Default(), k.isDefault) << k.caption;
        EXPECT_EQ(b->NumGlyphs(), 2) << k.caption;
        EXPECT_EQ(b->Glyph()->Width(), 32);
        EXPECT_EQ(b->Glyph()->Height(), 16);
        // The enabled cell is drawn on the transparent colour, the disabled one in grey.
        const TColor key = b->Glyph()->Canvas()->Pixels(0, 15);
        int ink = 0, greyInk = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                ink += b->Glyph()->Canvas()->Pixels(x, y) != key;
                // The disabled cell is the right half of the 32 pixel strip, so its columns start
                // at 16.
                greyInk += b->Glyph()->Canvas()->Pixels(16 + x, y) == TColor(clGray);
            }
        EXPECT_GT(ink, 8) << k.caption;
        EXPECT_GT(greyInk, 8) << k.caption;
        delete b;
    }
    auto* loading = Button(u"Save");
    // Setting the loading flag by hand puts the button in the state it has while it is read from a
    // stream. The kind then leaves the caption alone but still sets the modal result.
    loading->SetComponentState(loading->ComponentState() | csLoading);
    loading->SetKind(bkOK);
    EXPECT_EQ(loading->Caption(), u"Save") << "streamed in with a caption: kept";
    EXPECT_EQ(loading->ModalResult(), 1);
}

TEST_F(Buttons, TopLayoutPlacesGlyphAboveCaption) {
    auto* b = Button(u"Save");
    b->SetGlyph(Glyph(16, 16).get());
    b->SetLayout(blGlyphTop);
    b->SetSpacing(4);
    TBitmap probe(1, 1);
    // Measures the text with the button's own font, so the expected numbers hold whatever font the
    // system supplies.
    probe.Canvas()->SetFont(b->Font());
    const int tw = probe.Canvas()->TextWidth("Save"), th = probe.Canvas()->TextHeight("Save");
    // The height is the text plus 16 for the glyph and 4 for the spacing, and the spacing belongs
    // to the glyph's rectangle. The layout may be taller than the button: with a text height of 13
    // it is 33, and its top becomes (25 - 33) / 2 = -4.
    const int lw = std::max(tw, 16), lh = th + 20;
    const TRect L{(75 - lw) / 2, (25 - lh) / 2, (75 - lw) / 2 + lw, (25 - lh) / 2 + lh};
    EXPECT_EQ(b->GetLayoutRect(), L);
    EXPECT_EQ(b->GetCaptionRect(), (TRect{L.Left, L.Top + 20, L.Right, L.Bottom}));
    EXPECT_EQ(b->GetGlyphRect(), (TRect{L.Left, L.Top, L.Right, L.Top + 20}));
    b->SetState(kbsPressed);
    TRect moved = L;
    OffsetRect(moved, 1, 1);
    EXPECT_EQ(b->GetLayoutRect(), moved) << "pressed: one pixel down and right";
}

TEST_F(Buttons, ADisabledButtonGreysItsOneCellGlyphAndEmbossesItsCaption) {
    auto* b = Button(u"Save");
    // Blue ink, so that any pixel that kept its colour can be told from the greys.
    b->SetGlyph(Glyph(16, 16, clBlue).get());
    b->SetEnabled(false);
    Paint(b);
    const TRect g = b->GetGlyphRect();
    int greys = 0, others = 0;
    for (int y = 0; y < 25; ++y)
        for (int x = g.Left; x < g.Left + 16; ++x) {
            const COLORREF p = ColorToRGB(At(x, y));
            const bool grey = GetRValue(p) == GetGValue(p) && GetGValue(p) == GetBValue(p);
            // The range leaves out both dark text and the near white of the highlight, so what is
            // counted is mainly the greyed glyph.
            if (grey && GetRValue(p) >= 160 && GetRValue(p) <= 210) ++greys;
            if (GetBValue(p) > 200 && GetRValue(p) < 50) ++others;
        }
    EXPECT_GT(greys, 50) << "light greys 160 to 210";
    EXPECT_EQ(others, 0) << "no blue left";
    int light = 0;
    const TRect t = b->GetCaptionRect();
    // Goes one pixel past the caption's rectangle below and to the right, to take in a highlight
    // that is drawn shifted.
    for (int y = t.Top; y < t.Bottom + 1; ++y)
        for (int x = t.Left; x < t.Right + 1; ++x) {
            const COLORREF p = ColorToRGB(At(x, y));
            light += GetRValue(p) > 235 && GetGValue(p) > 235 && GetBValue(p) > 235;
        }
    EXPECT_GT(light, 3);
}

TEST_F(Buttons, TheMouseClicksOnlyWhenReleasedOverTheButton) {
    auto* b = Button();
    b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(10, 10));
    EXPECT_EQ(b->State(), kbsPressed);
    // The button is 75 wide, so x = 100 lies outside it. The press is still remembered, which is
    // why moving back in further down presses it again without a new button-down message.
    b->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(100, 10));
    EXPECT_EQ(b->State(), kbsNormal) << "dragged off";
    // The release comes while the button shows its normal state, so it ends the press without a
    // click.
    b->Perform(WM_LBUTTONUP, 0, MakeLParam(100, 10));
    EXPECT_EQ(clicks, 0);
    b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(10, 10));
    b->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(100, 10));
    b->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(20, 10));
    EXPECT_EQ(b->State(), kbsPressed) << "back in: pressed again";
    b->Perform(WM_LBUTTONUP, 0, MakeLParam(20, 10));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(b->State(), kbsNormal);
    b->Perform(WM_RBUTTONDOWN, MK_RBUTTON, MakeLParam(10, 10));
    EXPECT_EQ(b->State(), kbsNormal) << "only the left button presses";
}

TEST_F(Buttons, SpaceClicksOnRelease) {
    auto* b = Button();
    b->Perform(WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(b->State(), kbsPressed);
    EXPECT_EQ(clicks, 0);
    // The key press only changes the state. The click belongs to the release, as it does with the
    // mouse.
    b->Perform(WM_KEYUP, VK_SPACE, 0);
    EXPECT_EQ(b->State(), kbsNormal);
    EXPECT_EQ(clicks, 1);
}

TEST_F(Buttons, EnterEscapeAndAcceleratorsReachTheirButtons) {
    TForm* form = Form(400, 300, true);  // only a button that can take the focus answers
    auto* edit = Child<TEdit>(form, 0, 100, 80, 20);
    auto* ok = Button(u"&Save");
    auto* cancel = Child<TZoCustomButton>(form, 100, 10, 75, 25);
    int cancels = 0;
    cancel->OnClick = [&](TObject*) { ++cancels; };
    cancel->Cancel = true;
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    // With the focus on the edit, no button claims Enter for itself, so the default button is the
    // one to answer it.
    form->FocusControl(edit);
    EXPECT_TRUE(ok->ActiveDefault());
    // The result 1 means that a control took the key. The unmatched letter at the end of the test
    // gives 0.
    EXPECT_EQ(form->Perform(CM_DIALOGKEY, VK_RETURN, 0), 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(form->ModalResult(), mrOk) << "the click sets the form's modal result";
    EXPECT_EQ(cancels, 0);
    EXPECT_EQ(form->Perform(CM_DIALOGKEY, VK_ESCAPE, 0), 1);
    EXPECT_EQ(cancels, 1);
    // The letter S matches the accelerator in the caption and clicks the button although the focus
    // stays elsewhere.
    EXPECT_EQ(form->Perform(CM_DIALOGCHAR, 'S', 0), 1);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(form->Perform(CM_DIALOGCHAR, 'Q', 0), 0);
}

TEST_F(Buttons, ActiveDefaultFollowsTheFocus) {
    TForm* form = Form(400, 300, true);
    auto* edit = Child<TEdit>(form, 0, 100, 80, 20);
    auto* def = Button(u"OK");
    auto* other = Child<TZoCustomButton>(form, 100, 10, 75, 25);
    auto* native = Child<TButton>(form, 200, 10, 75, 25);
    def->SetDefault(true);
    struct Step {
        TWinControl* focus;
        bool active;
    } steps[] = {{edit, true}, {other, false}, {edit, true}, {native, false}, {def, false}};
    // Returning to the edit between the two other buttons shows that the role comes back when the
    // focus leaves a button. The native button takes it away just as one of the library's own
    // does. In the last step the default button itself has the focus and the flag is still false.
    for (const Step& s : steps) {
        form->FocusControl(s.focus);
        EXPECT_EQ(def->ActiveDefault(), s.active) << s.focus->ClassName();
    }
    form->FocusControl(def);
    EXPECT_EQ(form->Perform(CM_DIALOGKEY, VK_RETURN, 0), 1) << "the focused button answers Enter";
    EXPECT_EQ(clicks, 1);
    // The flag has to be true before the role is withdrawn, or the check that follows would prove
    // nothing.
    form->FocusControl(edit);
    def->SetDefault(false);
    EXPECT_FALSE(def->ActiveDefault()) << "no longer the default: re-evaluated at once";
    Paint(def);
}

TEST_F(Buttons, AButtonFreedByItsOwnClickIsNotTouchedAgain) {
    struct Case {
        const char* how;
        std::function<void(TZoCustomButton*)> act;
    } cases[] = {
        {"mouse", [](TZoCustomButton* b) {
             b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
             b->Perform(WM_LBUTTONUP, 0, MakeLParam(5, 5));
         }},
        {"space", [](TZoCustomButton* b) {
             b->Perform(WM_KEYDOWN, VK_SPACE, 0);
             b->Perform(WM_KEYUP, VK_SPACE, 0);
         }},
        {"escape", [](TZoCustomButton* b) { b->Perform(CM_DIALOGKEY, VK_ESCAPE, 0); }},
        {"accelerator", [](TZoCustomButton* b) { b->Perform(CM_DIALOGCHAR, 'X', 0); }},
    };
    // The dialog key and the accelerator are answered only by a button that can take the focus, so
    // the form is made as in the test of those keys.
    Form(400, 300, true);
    for (const Case& k : cases) {
        auto* b = Button(u"E&xit");
        b->Cancel = true;
        // Must be in place before the click, since the pointer may not be used to ask the button
        // anything afterwards.
        TControlFreeGuard guard(b);
        // Deletes the button while the message that caused the click is still being handled, so
        // the code after the event must not use any member of it.
        b->OnClick = [&](TObject* s) { delete static_cast<TZoCustomButton*>(s); };
        k.act(b);
        EXPECT_TRUE(guard.Freed()) << k.how;
    }
}

// ---- The skinned button -------------------------------------------------------------------
class SkinButton : public Buttons {
protected:
    // The caption is set before the engine. Passing null gives a button that paints without a
    // skin.
    TZoSkinButton* Skinned(TZoSkinEngine* engine) {
        auto* b = Child<TZoSkinButton>(Form(), 10, 10, 75, 25);
        b->SetCaption(u"Go");
        b->SetSkinEngine(engine);
        return b;
    }
    // Fills the source before a button is attached, because the button looks up its element when
    // it is given the engine. The engine belongs to the form unless a test names another owner to
    // control when it is freed.
    TZoSkinEngine* Engine(TComponent* owner = nullptr) {
        auto* e = new TZoSkinEngine(owner ? owner : Form());
        BuildSampleSkin(e->Source());
        return e;
    }
};

TEST_F(SkinButton, WithoutAnEnginePaintsAsThePlainButton) {
    auto* s = Skinned(nullptr);
    auto* p = Child<TZoCustomButton>(Form(), 10, 50, 75, 25);
    p->SetCaption(u"Go");
    EXPECT_FALSE(s->UseSkin());
    // Both switches have an effect only while a skin is in use, so the caption must still be drawn
    // here.
    s->SetShowCaption(false);
    s->SetShowGlyph(false);
    Paint(p);
    // Painting the second button replaces the picture, so the first one's 75 x 25 pixels are kept
    // aside for the comparison.
    std::vector<TColor> plain;
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 75; ++x) plain.push_back(At(x, y));
    Paint(s);
    std::size_t i = 0, differ = 0;
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 75; ++x) differ += At(x, y) != plain[i++];
    EXPECT_EQ(differ, 0u);
    EXPECT_EQ(At(74, 24), Sys(clBlack)) << "the push button's black outer line";
}

TEST_F(SkinButton, EachSkinStateDrawsItsFace) {
    auto* e = Engine();
    auto* b = Skinned(e);
    ASSERT_TRUE(b->UseSkin());
    EXPECT_TRUE(b->Transparent()) << "the face has masked edges";
    // The face colours of the sample skin. They differ from each other, so one pixel is enough to
    // tell which face was drawn.
    const TColor normal = TColor(RGB(0xD4, 0xD0, 0xC8)), hot = TColor(RGB(0xE8, 0xF0, 0xFF)),
                 pressed = TColor(RGB(0xA0, 0xA8, 0xC0)), disabled = TColor(RGB(0xE0, 0xE0, 0xE0));
    Paint(b);
    EXPECT_EQ(b->SkinState(), ssNormal);
    EXPECT_EQ(At(6, 5), normal);
    b->Perform(CM_MOUSEENTER);
    EXPECT_EQ(b->SkinState(), ssHot);
    Paint(b);
    EXPECT_EQ(At(6, 5), hot);
    b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
    EXPECT_EQ(b->SkinState(), ssPressed);
    Paint(b);
    EXPECT_EQ(At(6, 5), pressed);
    // Released far outside, so the press ends without a click. Leaving with the mouse afterwards
    // clears the hot state before the button is disabled.
    b->Perform(WM_LBUTTONUP, 0, MakeLParam(500, 5));
    b->Perform(CM_MOUSELEAVE);
    b->SetEnabled(false);
    EXPECT_EQ(b->SkinState(), ssDisabled);
    Paint(b);
    EXPECT_EQ(At(6, 5), disabled);
    b->SetEnabled(true);
    // Sent as a message, so the focused state is reached without moving the real focus.
    b->Perform(CM_ENTER);
    EXPECT_EQ(b->SkinState(), ssFocused);
}

TEST_F(SkinButton, ShowGlyphHidesShowCaptionFallsBackToThePaintFont) {
    auto* e = Engine();
    auto* b = Skinned(e);
    b->SetGlyph(Glyph(16, 16, clRed).get());
    // Red in the button's own font shows which font drew the caption, because the skin's font is
    // black.
    b->Font()->SetColor(clRed);
    auto redPixels = [&] {
        Paint(b);
        int n = 0;
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 75; ++x) {
                const COLORREF p = ColorToRGB(At(x, y));
                // Counts clearly red pixels, which can come from the glyph's ink or from a caption
                // in the button's own font.
                n += GetRValue(p) > 180 && GetGValue(p) < 90 && GetBValue(p) < 90;
            }
        return n;
    };
    const int withGlyph = redPixels();
    b->SetShowGlyph(false);
    const int noGlyph = redPixels();
    // The glyph has 144 pixels of ink, so hiding it must take away well over 100 even if the
    // caption covers some of them.
    EXPECT_GE(withGlyph, noGlyph + 100) << "the glyph is hidden";
    EXPECT_EQ(noGlyph, 0) << "the skin's font is black, not the button's red";
    b->SetShowCaption(false);
    EXPECT_GT(redPixels(), 0) << "the caption in the button's own font";
}

TEST_F(SkinButton, FollowsTheEnginesChangesAndItsElementName) {
    auto* e = Engine();
    auto* b = Skinned(e);
    ASSERT_NE(b->ElementCopy(), nullptr);
    // The button drops its copy of the element before the engine changes and takes a new one on
    // the second message. In between it counts as unskinned.
    b->Perform(WM_BEFORECHANGE, WPARAM(e), LPARAM(e));
    EXPECT_EQ(b->ElementCopy(), nullptr);
    EXPECT_FALSE(b->UseSkin());
    b->Perform(WM_SKINCHANGE, WPARAM(e), LPARAM(e));
    EXPECT_TRUE(b->UseSkin());
    b->Perform(WM_BEFORECHANGE, 0, LPARAM(b));  // another engine's notice
    EXPECT_TRUE(b->UseSkin());

    b->SetSkinObject("Nothing");
    EXPECT_NE(b->ElementCopy(), nullptr) << "a new name waits for the next rebuild";
    // Giving it the same engine once more makes the button look its element up again, this time
    // under the new name.
    b->SetSkinEngine(e);
    EXPECT_EQ(b->ElementCopy(), nullptr) << "no such element: unskinned";
    EXPECT_FALSE(b->UseSkin());
    Paint(b);
    // The black corner is the mark of the plain push button, so the button has fallen back to
    // painting itself without a skin.
    EXPECT_EQ(At(74, 24), Sys(clBlack));

    // An element without a "Face" child is drawn whole as the face.
    auto* plain = new TZoSkinObject(nullptr);
    plain->SetName("Flat");
    plain->Color = clTeal;
    // The element has to be in the source before the engine is set again below, as that is when
    // the name is looked up.
    e->Source()->Add(plain);
    b->SetSkinObject("Flat");
    b->SetSkinEngine(e);
    ASSERT_TRUE(b->UseSkin());
    Paint(b);
    // Taken near the upper edge, where the caption is not expected to reach.
    EXPECT_EQ(At(40, 2), Sys(clTeal));
}

TEST_F(SkinButton, AnEngineOwnedElsewhereTellsTheButtonWhenItGoes) {
    auto* holder = new TComponent(nullptr);
    auto* e = Engine(holder);
    auto* b = Skinned(e);
    ASSERT_TRUE(b->UseSkin());
    // Frees the engine through its owner while the button lives on. The button has to clear its
    // pointer, or the painting below would use a freed engine.
    delete holder;
    EXPECT_EQ(b->SkinEngine(), nullptr);
    EXPECT_FALSE(b->UseSkin());
    Paint(b);
}

}  // namespace

// A button bound to an action takes the action's image as its glyph (on magenta), its
// caption and its execute handler; without an image in range the glyph stays its own.
TEST_F(Buttons, AnActionBringsItsImageCaptionAndClick) {
    TCustomImageList images(16, 16);
    TBitmap strip(32, 16, pf24bit);
    // Two cells in one strip, so a single Add yields image 0 in red and image 1 in blue, and index
    // 2 is the first one out of range.
    PaintStrip(strip, {clRed, clBlue});
    images.SetMasked(false);
    ASSERT_EQ(images.Add(&strip, nullptr), 0);
    TCustomActionList list(nullptr);
    list.SetImages(&images);
    TCustomAction save(nullptr);
    save.SetCaption("저장");
    int executed = 0;
    save.OnExecute = [&](TObject*) { ++executed; };

    struct Case {
        TCustomActionList* list;
        int index;
        bool fromAction;
    };
    // The cases are an image in range, an index past the end, no index and no list. In the last
    // three the caption and the handler still come from the action.
    for (const Case& k : {Case{&list, 1, true}, Case{&list, 2, false}, Case{&list, -1, false},
                          Case{nullptr, 0, false}}) {
        TZoCustomButton* b = Button();
        TBitmap own(8, 8, pf24bit);
        // At 8 x 8 it cannot be mistaken for an image of the list, which is 16 wide.
        b->SetGlyph(&own);
        save.SetActionList(k.list);
        save.SetImageIndex(k.index);
        b->SetAction(&save);
        EXPECT_EQ(b->Caption(), u"저장");
        // A glyph taken from the action is not stored with the button, while one of its own is.
        EXPECT_EQ(b->IsGlyphStored(), !k.fromAction) << k.index;
        if (k.fromAction) {
            ASSERT_EQ(b->Glyph()->Width(), 16);
            EXPECT_EQ(b->Glyph()->Canvas()->Pixels(5, 5), clBlue);
        } else {
            EXPECT_EQ(b->Glyph()->Width(), 8) << k.index;
        }
        const int before = executed;
        b->Click();
        EXPECT_EQ(executed, before + 1);
        // Unbinds the button first, because the action is used again for the next case.
        b->SetAction(nullptr);
        delete b;
    }
    // A freed image list leaves the action without images.
    {
        auto* gone = new TCustomImageList(16, 16);
        list.SetImages(gone);
        delete gone;
        EXPECT_EQ(list.Images(), nullptr);
        // The last case left the action without a list and with index 0. Bound to the list again,
        // it has a usable index, so the null below comes from the missing images.
        save.SetActionList(&list);
        EXPECT_EQ(save.ImagesWithIndex(), nullptr);
    }
}
