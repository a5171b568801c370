// zv: utf-8 literals
// The balloon tool tip: it asks its tool for the text, shows title, icon and colours with its
// delays and opacity, follows the tool's mouse through the tool's window procedure, and goes
// on leaving, pressing and popping.
#include <QWidget>

#include "platform/controls/Balloon.h"
#include "platform/controls/ExtCtrls.h"
#include "tests/support/ControlsFixture.h"

namespace {

// A panel that answers the tool tip's questions and counts what it hears.
class TToolPanel : public TPanel {
public:
    using TPanel::TPanel;
    AnsiString Answer;      // handed back through lpszText
    AnsiString ShortAnswer; // copied into szText when Answer is empty
    std::vector<int> Codes;
    int Moves = 0;

protected:
    void WndProc(TMessage& Message) override {
        if (Message.Msg == WM_MOUSEMOVE) ++Moves;
        if (Message.Msg == WM_NOTIFY) {
            auto* hdr = reinterpret_cast<NMHDR*>(Message.LParam);
            Codes.push_back(hdr->code);
            if (hdr->code == TTN_NEEDTEXT) {
                auto* info = reinterpret_cast<NMTTDISPINFO*>(hdr);
                if (!Answer.empty()) info->lpszText = Answer.c_str();
                else std::snprintf(info->szText, sizeof info->szText, "%s", ShortAnswer.c_str());
            }
            return;
        }
        TPanel::WndProc(Message);
    }
};

class Balloon : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        tool = Child<TToolPanel>(Form(300, 200, true), 10, 10, 200, 100);
        tip = new TBalloonToolTip(Form());
        tip->AddTool(tool, TTF_IDISHWND | TTF_SUBCLASS);
    }
    void MoveTo(int x, int y) {
        TMessage m;
        m.Msg = WM_MOUSEMOVE;
        m.LParam = MakeLParam(x, y);
        tool->CallWindowProc(m);
    }
    TToolPanel* tool = nullptr;
    TBalloonToolTip* tip = nullptr;
};

TEST_F(Balloon, AsksTheToolAndShowsItsText) {
    struct Case {
        const char* name;
        const char* answer;
        const char* shortAnswer;
        bool shown;
        const char* text;
    } const cases[] = {
        {"text by pointer", "\xC7\xD1\xB1\xDB balloon", "", true, "\xC7\xD1\xB1\xDB balloon"},
        {"text in the buffer", "", "short", true, "short"},
        {"no text", "", "", false, ""},
    };
    for (const Case& k : cases) {
        tool->Answer = k.answer;
        tool->ShortAnswer = k.shortAnswer;
        tool->Codes.clear();
        MoveTo(30, 40);
        EXPECT_EQ(tip->Popup(), k.shown) << k.name;
        EXPECT_EQ(tip->TipShown(), k.shown) << k.name;
        if (k.shown) {
            EXPECT_EQ(tip->TipText(), k.text) << k.name;
            EXPECT_EQ(tool->Codes, (std::vector<int>{TTN_NEEDTEXT, TTN_SHOW})) << k.name;
            EXPECT_EQ(tip->StemTip(), tool->ClientToScreen({30, 40})) << k.name;
            EXPECT_TRUE(qtdrv::WidgetVisible(tip)) << k.name;
        } else {
            EXPECT_EQ(tool->Codes, (std::vector<int>{TTN_NEEDTEXT})) << k.name;
        }
        tool->Codes.clear();
        tip->Pop();
        EXPECT_FALSE(tip->TipShown());
        EXPECT_EQ(tool->Codes, k.shown ? std::vector<int>{TTN_POP} : std::vector<int>{}) << k.name;
    }
}

TEST_F(Balloon, RestingShowsAfterTheInitialDelayAndAutoPopEnds) {
    tool->Answer = "rest";
    tip->SetDelayTime(TTDT_INITIAL, 1);
    tip->SetDelayTime(TTDT_AUTOPOP, 50);
    qtdrv::MouseMove(tool, 50, 20);  // through Qt, the tool's window procedure and the hook
    EXPECT_GE(tool->Moves, 1);       // the tool still hears its moves
    ASSERT_TRUE(zvtest::WaitFor([&] {
        Application->ProcessMessages();
        return tip->TipShown();
    }));
    EXPECT_EQ(tip->ToolPoint(), (TPoint{50, 20}));
    ASSERT_TRUE(zvtest::WaitFor([&] {
        Application->ProcessMessages();
        return !tip->TipShown();
    }));
    EXPECT_EQ(tool->Codes.back(), TTN_POP);
}

TEST_F(Balloon, PressesKeysAndLeavingPopTheTip) {
    tool->Answer = "x";
    for (const UINT msg : {UINT(WM_LBUTTONDOWN), UINT(WM_RBUTTONDOWN), UINT(WM_KEYDOWN), UINT(CM_MOUSELEAVE)}) {
        MoveTo(5, 5);
        ASSERT_TRUE(tip->Popup());
        tool->Perform(msg, 0, 0);
        EXPECT_FALSE(tip->TipShown()) << msg;
    }
    // A move off the client area counts as leaving.
    MoveTo(5, 5);
    ASSERT_TRUE(tip->Popup());
    MoveTo(500, 5);
    EXPECT_FALSE(tip->TipShown());
    // Moves within the tool keep a shown tip.
    MoveTo(5, 5);
    ASSERT_TRUE(tip->Popup());
    MoveTo(150, 80);
    EXPECT_TRUE(tip->TipShown());
}

TEST_F(Balloon, TitleIconsAndDelays) {
    struct Icon {
        int given, kept;
    } const icons[] = {{TTI_NONE, TTI_NONE}, {TTI_INFO, TTI_INFO}, {TTI_WARNING, TTI_WARNING},
                       {TTI_ERROR, TTI_ERROR}, {4, TTI_NONE}, {-1, TTI_NONE}};
    for (const Icon& i : icons) {
        tip->SetTitle(i.given, "T");
        EXPECT_EQ(tip->TitleIcon(), i.kept) << i.given;
    }
    struct Delay {
        int which, ms;
        int initial, autoPop, reshow;
    } const delays[] = {
        {TTDT_AUTOMATIC, -1, 500, 5000, 100},
        {TTDT_AUTOMATIC, 300, 300, 3000, 60},
        {TTDT_INITIAL, 40, 40, 3000, 60},
        {TTDT_AUTOPOP, 900, 40, 900, 60},
        {TTDT_RESHOW, 7, 40, 900, 7},
        {TTDT_INITIAL, -1, 500, 900, 7},
    };
    for (const Delay& d : delays) {
        tip->SetDelayTime(d.which, d.ms);
        EXPECT_EQ(tip->DelayTime(TTDT_INITIAL), d.initial) << d.which << " " << d.ms;
        EXPECT_EQ(tip->DelayTime(TTDT_AUTOPOP), d.autoPop) << d.which << " " << d.ms;
        EXPECT_EQ(tip->DelayTime(TTDT_RESHOW), d.reshow) << d.which << " " << d.ms;
    }
}

TEST_F(Balloon, PaintsColoursIconAndStem) {
    tool->Answer = "painted text";
    tip->SetTipBkColor(TColor(0x80FFFF));
    tip->SetTipTextColor(TColor(0x000080));
    tip->SetTitle(TTI_INFO, "Title");
    MoveTo(20, 20);
    ASSERT_TRUE(tip->Popup());
    ASSERT_TRUE(tip->StemOnTop());
    TBitmap bmp(tip->Width(), tip->Height(), pf24bit);
    bmp.Canvas()->Brush()->SetColor(clWhite);
    bmp.Canvas()->FillRect(Rect(0, 0, tip->Width(), tip->Height()));
    tip->PaintTo(bmp.Canvas(), 0, 0);
    // The body's ground below the text, the info icon's blue beside the title.
    EXPECT_EQ(ColorToRGB(bmp.Canvas()->Pixels(tip->Width() - 5, tip->Height() - 6)), COLORREF(0x80FFFF));
    const int iconY = 14 + 8 + 8;  // stem, margin, half the icon
    EXPECT_EQ(ColorToRGB(bmp.Canvas()->Pixels(8 + 3, iconY)), COLORREF(0xC06000));
    // The window's corner outside the rounded body is not painted.
    EXPECT_EQ(ColorToRGB(bmp.Canvas()->Pixels(tip->Width() - 1, 0)), COLORREF(0xFFFFFF));
    // The text below the title is drawn in the text colour (smoothed at its edges: more
    // red than green where the ground is yellow).
    int inText = 0;
    for (int y = 40; y < tip->Height() - 8; ++y)
        for (int x = 8; x < tip->Width() - 8; ++x) {
            const COLORREF c = ColorToRGB(bmp.Canvas()->Pixels(x, y));
            if (c == 0x80FFFF) continue;
            inText += GetRValue(c) > GetGValue(c) + 40 && GetBValue(c) < 0x60;
        }
    EXPECT_GT(inText, 20);
}

TEST_F(Balloon, TheWindowIsSeeThroughForThePointerAndAsOpaqueAsAsked) {
    tool->Answer = "see through";
    tip->SetAlpha(155);
    MoveTo(20, 20);
    ASSERT_TRUE(tip->Popup());
    EXPECT_EQ(tip->Alpha(), 155);
    ASSERT_NE(tip->Widget(), nullptr);
    EXPECT_NEAR(tip->Widget()->windowOpacity(), 155 / 255.0, 0.01);
    EXPECT_TRUE(tip->Widget()->windowFlags() & Qt::ToolTip);
    // The stem's tip sits on the pointer: a window that took the pointer would make the tool
    // see it leave, and the tip would pop as soon as it showed.
    EXPECT_TRUE(tip->Widget()->windowFlags() & Qt::WindowTransparentForInput);
}

TEST_F(Balloon, NearTheScreensEdgesTheBalloonStaysOnTheScreen) {
    tool->Answer = "a text wide enough to need some room beside the pointer";
    // At the foot of the screen it stands above the pointer, its stem pointing down.
    Form()->SetBounds(Screen->Width() - 300, Screen->Height() - 150, 300, 200);
    MoveTo(190, 100);
    ASSERT_TRUE(tip->Popup());
    const TPoint at = tool->ClientToScreen({190, 100});
    EXPECT_EQ(tip->StemTip(), at);
    EXPECT_FALSE(tip->StemOnTop());
    EXPECT_EQ(tip->Top() + tip->Height(), at.Y);
    // At the right edge it moves left rather than off the screen.
    EXPECT_LE(tip->Left() + tip->Width(), Screen->Width());
    EXPECT_GT(tip->Width(), Screen->Width() - at.X);
    tip->Pop();
    // With room below, it hangs from the pointer.
    Form()->SetBounds(0, 0, 300, 200);
    MoveTo(30, 20);
    ASSERT_TRUE(tip->Popup());
    EXPECT_TRUE(tip->StemOnTop());
    EXPECT_EQ(tip->Top(), tool->ClientToScreen({30, 20}).Y);
}

TEST_F(Balloon, ToolAndTipMayGoInEitherOrder) {
    tool->Answer = "x";
    MoveTo(5, 5);
    ASSERT_TRUE(tip->Popup());
    delete tip;  // the tool's procedure is its own again
    tip = nullptr;
    MoveTo(6, 6);
    NMHDR other;
    tool->Perform(WM_NOTIFY, 0, LPARAM(&other));
    EXPECT_EQ(tool->Codes.back(), 0);
    auto* second = new TBalloonToolTip(Form());
    second->AddTool(tool, TTF_SUBCLASS);
    MoveTo(5, 5);
    ASSERT_TRUE(second->Popup());
    delete tool;  // the tip forgets its tool and hides
    tool = nullptr;
    EXPECT_FALSE(second->TipShown());
    EXPECT_EQ(second->Tool(), nullptr);
    EXPECT_FALSE(second->Popup());
}

}  // namespace
