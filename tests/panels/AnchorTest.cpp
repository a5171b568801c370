// Anchors, hover, hints and caption buttons through messages; the panel's text dialect.
#include "controls/HtmlRender.h"
#include "platform/controls/Forms.h"
#include "tests/panels/PanelFixture.h"

using namespace paneltest;

namespace {

// The panel's handlers record into vectors held by the test object. Google Test builds a new
// object for each test, so these lists and the recorded shell calls start empty every time.
class PanelAnchors : public PanelTest {
protected:
    // The anchor opens the text, so a point near the top left such as (5, 5) is on the link, while
    // (5, 60) is well below it. The handlers capture the fixture and not the panel, so a test may
    // delete the panel and still read the lists.
    TVekPanel* LinkPanel(const char* target) {
        TVekPanel* p = NewPanel(0, 0, 200, 100);
        p->SetText(AnsiString("<A href=\"") + target + "\">link text</A> plain");
        p->SetHover(true);
        p->OnAnchorEnter = [this](TObject*, const AnsiString& a) { entered.push_back(a); };
        p->OnAnchorExit = [this](TObject*, const AnsiString& a) { exited.push_back(a); };
        p->OnAnchorClick = [this](TObject*, const AnsiString& a) { clicked.push_back(a); };
        return p;
    }
    std::vector<AnsiString> entered, exited, clicked;
    zvtest::TRecordingProcesses shell;
};

TEST_F(PanelAnchors, HoverEnterClickAndLeave) {
    TVekPanel* p = LinkPanel("Next");
    p->Perform(WM_MOUSEMOVE, 0, Pt(5, 5));
    EXPECT_EQ(p->Cursor(), crHandPoint);
    p->Perform(WM_MOUSEMOVE, 0, Pt(8, 6));
    EXPECT_EQ(entered, (std::vector<AnsiString>{"Next"})) << "entered once";
    Click(p, 5, 5);
    EXPECT_EQ(clicked, (std::vector<AnsiString>{"Next"}));
    p->Perform(WM_MOUSEMOVE, 0, Pt(5, 60));
    EXPECT_EQ(p->Cursor(), crDefault);
    // The exit event carries an empty string, not the anchor being left. A handler that needs the
    // name has to keep it from the enter event.
    EXPECT_EQ(exited, (std::vector<AnsiString>{""}));
    EXPECT_TRUE(shell.ShellExecuteCalls.empty());
}

TEST_F(PanelAnchors, AddressesGoToTheShell) {
    for (const char* target : {"http://example.org/a", "mailto:teacher@school.kr"}) {
        TVekPanel* p = LinkPanel(target);
        Click(p, 5, 5);
        delete p;
    }
    ASSERT_EQ(shell.ShellExecuteCalls.size(), 2u);
    EXPECT_EQ(shell.ShellExecuteCalls[0].File, "http://example.org/a");
    EXPECT_EQ(shell.ShellExecuteCalls[0].Verb, "open");
    EXPECT_EQ(shell.ShellExecuteCalls[1].File, "mailto:teacher@school.kr");
    // The shell takes these two targets in place of OnAnchorClick; a bare name such as "Next" goes
    // the other way.
    EXPECT_TRUE(clicked.empty());
}

TEST_F(PanelAnchors, AnchorHints) {
    TVekPanel* p = LinkPanel("Tip");
    THintInfo info;
    info.CursorPos = {5, 5};
    info.HintStr = "plain hint";
    EXPECT_EQ(p->Perform(CM_HINTSHOW, 0, LPARAM(&info)), 0);
    EXPECT_EQ(info.HintStr, "plain hint") << "AnchorHint off";
    p->SetAnchorHint(true);
    // The handler gets the anchor by reference, and what it leaves there becomes the hint: "Tip"
    // turns into "about Tip" and replaces the plain hint still in info from the first call.
    p->OnAnchorHint = [](TObject*, AnsiString& a) { a = "about " + a; };
    EXPECT_EQ(p->Perform(CM_HINTSHOW, 0, LPARAM(&info)), 0);
    EXPECT_EQ(info.HintStr, "about Tip");
    const TPoint at = p->ClientToScreen({5, 5});
    EXPECT_EQ(info.HintPos, (TPoint{at.X + 10, at.Y - 10}));
}

TEST_F(PanelAnchors, CaptionAnchorsOnlyOnATopCaption) {
    TVekPanel* p = NewPanel(0, 0, 200, 100);
    p->Caption()->SetVisible(true);
    p->Caption()->SetText("<A href=\"cap\">caption link</A>");
    TRect r;
    // The same point is asked twice: it gives "cap" under a top caption and an empty string,
    // meaning no anchor, once the caption sits at the left.
    EXPECT_EQ(p->IsAnchor(5, 8, r), "cap");
    p->Caption()->SetPosition(cpLeft);
    EXPECT_EQ(p->IsAnchor(5, 8, r), "");
}

TEST_F(PanelAnchors, CaptionButtonsAndClicks) {
    TVekPanel* p = NewPanel(0, 0, 200, 100);
    TPanelCaption* c = p->Caption();
    c->SetVisible(true);
    c->SetMinMaxButton(true);
    c->SetMinMaxCaption(true);
    int captionClicks = 0, doubles = 0, closes = 0;
    p->OnCaptionClick = [&](TObject*) { ++captionClicks; };
    p->OnCaptionDBlClick = [&](TObject*) { ++doubles; };
    p->OnClose = [&](TObject*) { ++closes; };
    // The close box without a close button: nothing closes; the min/max box is there.
    Click(p, 192, 6);
    EXPECT_TRUE(p->Visible());
    EXPECT_TRUE(p->Collaps()) << "toggled once, not twice with MinMaxCaption";
    EXPECT_EQ(captionClicks, 1);
    Click(p, 100, 6);
    EXPECT_FALSE(p->Collaps()) << "MinMaxCaption: the caption toggles too";
    EXPECT_EQ(captionClicks, 2);
    p->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, Pt(100, 6));
    EXPECT_EQ(doubles, 1);

    // With a close button, (192, 6) belongs to the close box and no longer to the min/max box, so
    // the click that collapsed the panel above now closes it.
    c->SetCloseButton(true);
    c->SetCloseButtonHoverColor(TColor(RGB(255, 0, 0)));
    p->Perform(WM_MOUSEMOVE, 0, Pt(192, 6));
    Paint(p);
    EXPECT_EQ(At(193, 7), TColor(RGB(255, 0, 0))) << "the cross in its hover colour";
    p->Perform(CM_MOUSELEAVE);
    Paint(p);
    EXPECT_EQ(At(193, 7), TColor(0xFFFFFF));
    Click(p, 192, 6);
    EXPECT_FALSE(p->Visible());
    EXPECT_EQ(closes, 1);
}

// The button press alone closes and frees the panel, so only WM_LBUTTONDOWN is sent; a later
// message through p would reach a freed object. The zero caption clicks show that the press is not
// handled any further after the close.
TEST_F(PanelAnchors, FreeOnCloseEndsThePress) {
    TVekPanel* p = NewPanel(0, 0, 200, 100);
    p->Caption()->SetVisible(true);
    p->Caption()->SetCloseButton(true);
    p->SetFreeOnClose(true);
    int captionClicks = 0;
    p->OnCaptionClick = [&](TObject*) { ++captionClicks; };
    TFreeWatcher watch(p);
    p->Perform(WM_LBUTTONDOWN, MK_LBUTTON, Pt(192, 6));
    EXPECT_EQ(watch.Freed, 1);
    EXPECT_EQ(captionClicks, 0);
}

// ---- The panel dialect ------------------------------------------------------------------
class PanelText : public PanelTest {
protected:
    struct Out {
        bool hit;
        AnsiString anchor, plain;
        int width, height;
    };
    // Hides the long argument list of DrawPanelHTML and gathers its by-reference results in one
    // Out. The defaults of -1 for x and y lie outside the rectangle, so a plain draw points at no
    // anchor; a hit test passes hitTest and a real point.
    Out Draw(TCanvas* c, const AnsiString& text, TRect r, int lineSpacing = 0, bool hitTest = false,
             int x = -1, int y = -1) {
        Out o{};
        AnsiString focused;
        int count = 0, index = -1;
        TRect ar;
        o.hit = DrawPanelHTML(c, text, r, nullptr, x, y, -1, 0, 1, hitTest, false, false, false,
                              false, false, true, 1.0, clBlue, clNone, clNone, clGray, o.anchor,
                              o.plain, focused, o.width, o.height, count, index, ar, nullptr,
                              nullptr, lineSpacing);
        return o;
    }
    std::unique_ptr<TBitmap> White(int w, int h) {
        auto b = std::make_unique<TBitmap>(w, h, pf24bit);
        b->Canvas()->Brush()->SetColor(clWhite);
        b->Canvas()->FillRect({0, 0, w, h});
        return b;
    }
};

TEST_F(PanelText, AmpersandsLineSpacingAndAnchors) {
    auto b = White(200, 100);
    TCanvas* c = b->Canvas();
    EXPECT_EQ(Draw(c, "a &amp; b", {0, 0, 200, 100}).plain, "a && b");
    const int plain = Draw(c, "one<br>two", {0, 0, 200, 100}).height;
    // Two lines at a spacing of 4 add 8, not 4, so the spacing counts for the last line as well.
    EXPECT_EQ(Draw(c, "one<br>two", {0, 0, 200, 100}, 4).height, plain + 8);
    const Out o = Draw(c, "<A NAME=\"MiXed\">go</A>", {0, 0, 200, 100}, 0, true, 3, 3);
    EXPECT_TRUE(o.hit);
    EXPECT_EQ(o.anchor, "MiXed") << "the first quoted value, as written";
    // A CONTROL takes no room and draws nothing.
    EXPECT_EQ(Draw(c, "ab<CONTROL TYPE=\"EDIT\" WIDTH=\"80\" ID=\"x\">cd", {0, 0, 200, 100}).width,
              Draw(c, "abcd", {0, 0, 200, 100}).width);
    // A zero-width rectangle still ends.
    Draw(c, "many words that cannot fit anywhere", {0, 0, 0, 100});
}

TEST_F(PanelText, SinglePrefixUnderlinesInsteadOfShowing) {
    auto b = White(100, 30);
    auto d = White(100, 30);
    Draw(b->Canvas(), "&Ab", {0, 0, 100, 30});
    Draw(d->Canvas(), "Ab", {0, 0, 100, 30});
    // Counts equal and different pixels in the 40 by 30 corner that holds both texts. An underline
    // changes a few pixels, at least 1 and fewer than 20; a drawn '&' would also push "Ab" to the
    // right and change far more.
    int differ = 0, same = 0;
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 30; ++y)
            (b->Canvas()->Pixels(x, y) == d->Canvas()->Pixels(x, y) ? same : differ)++;
    EXPECT_GT(differ, 0) << "the underline";
    EXPECT_LT(differ, 20) << "no '&' drawn";
}

TEST_F(PanelText, BodyAndParagraphGradients) {
    auto b = White(128, 40);
    TCanvas* c = b->Canvas();
    Draw(c, "<BODY BGCOLOR=\"#000000\" BGCOLORTO=\"#0000FF\"></BODY>", {0, 0, 128, 40});
    EXPECT_LT(Blue(c->Pixels(1, 20)), Blue(c->Pixels(126, 20))) << "left to right by default";
    EXPECT_EQ(c->Pixels(60, 2), c->Pixels(60, 38));
    // Drawn over the first gradient on the same canvas, which works because the body's background
    // fills the whole rectangle.
    Draw(c, "<BODY BGCOLOR=\"#000000\" BGCOLORTO=\"#0000FF\" DIR=\"V\"></BODY>", {0, 0, 128, 40});
    EXPECT_LT(Blue(c->Pixels(60, 1)), Blue(c->Pixels(60, 38))) << "any other DIR: top to bottom";
    auto p = White(128, 40);
    Draw(p->Canvas(), "<P BGCOLOR=\"#FF0000\" BGCOLORTO=\"#00FF00\">x</P>", {0, 0, 128, 40});
    EXPECT_GT(Red(p->Canvas()->Pixels(1, 3)), Red(p->Canvas()->Pixels(126, 3)));
    EXPECT_EQ(p->Canvas()->Pixels(60, 35), TColor(0xFFFFFF)) << "only the paragraph's band";
}

}  // namespace
