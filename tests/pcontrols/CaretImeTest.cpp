// The caret (one per application, counted shows and hides, blinking, gone with its window),
// a self-drawn window's composition as input methods send it (ibus included), Qt's
// questions to such a window, WM_CONTEXTMENU, and CF_UNICODETEXT on the clipboard.
#include <unistd.h>

#include "platform/controls/Caret.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/Ime.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/Cp949.h"
#include "tests/support/ControlsFixture.h"

namespace {

// A self-drawn window that may want characters and records what the input method sends.
class TComposer : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // Chooses the path for committed text: true answers WM_GETDLGCODE with DLGC_WANTCHARS and
    // brings composition messages, false brings the commit as WM_CHARs alone.
    bool wantChars = true;
    // When false, a result message goes on to the inherited WndProc, which types it as WM_CHARs.
    bool takeResult = true;
    std::vector<std::string> log;
    WideString typed;  // WM_CHARs, as CP949 bytes made wide again
    AnsiString bytes;
    void WndProc(TMessage& m) override {
        switch (m.Msg) {
        case WM_GETDLGCODE: m.Result = wantChars ? DLGC_WANTCHARS : 0; return;
        case WM_IME_STARTCOMPOSITION: log.push_back("start"); break;
        case WM_IME_ENDCOMPOSITION: log.push_back("end"); break;
        case WM_IME_COMPOSITION: {
            // A message that carries both flags counts as a result, and its composition part is
            // not logged.
            const DWORD kind = (m.LParam & GCS_RESULTSTR) ? DWORD(GCS_RESULTSTR) : DWORD(GCS_COMPSTR);
            HIMC ctx = ImmGetContext(Handle());
            // With no buffer the call answers the length in bytes, so n / 2 is the number of
            // UTF-16 units: "한a" gives 4 and a string of 2. An emptied composition gives 0 and
            // logs "comp " with nothing after it.
            const int n = ImmGetCompositionStringW(ctx, kind, nullptr, 0);
            WideString s(std::size_t(n / 2), u'\0');
            ImmGetCompositionStringW(ctx, kind, s.data(), DWORD(n));
            log.push_back(std::string(kind == DWORD(GCS_RESULTSTR) ? "result " : "comp ") + cp949::FromWide(s));
            // Returning here keeps the text from being typed as well; the break further down
            // leaves it to the inherited handler.
            if (kind == DWORD(GCS_RESULTSTR) && takeResult) return;
            if (kind == DWORD(GCS_COMPSTR)) return;
            break;
        }
        case WM_CHAR: bytes += char(m.WParam); break;
        // Both halves are signed 16-bit screen coordinates, so an LParam with all of its low 32
        // bits set logs as "menu -1,-1".
        case WM_CONTEXTMENU: log.push_back("menu " + std::to_string(Smallint(m.LParam & 0xFFFF)) + "," + std::to_string(Smallint(m.LParam >> 16))); return;
        default: break;
        }
        TCustomControl::WndProc(m);
    }
};

using Caret = ControlsTest;

// The hide count stands at 1 on creation, 0 after the first show on a, 2 after the two hides, 1
// after the next show and 0 after the last; the caret shows only at 0. The refused show on b does
// not change it.
TEST_F(Caret, ShowsAndHidesCountAndBelongToOneWindow) {
    TForm* form = Form(300, 200, true);
    auto* a = Child<TComposer>(form, 10, 10, 100, 20);
    auto* b = Child<TComposer>(form, 10, 40, 100, 20);
    ASSERT_TRUE(CreateCaret(a->Handle(), nullptr, 0, 14));
    TCaretInfo info = GetCaretInfo();
    EXPECT_EQ(info.Window, a->Handle());
    EXPECT_FALSE(info.Shown) << "a new caret starts hidden";
    EXPECT_EQ(info.Rect, (TRect{0, 0, 1, 14})) << "width 0 takes the border width";
    EXPECT_FALSE(ShowCaret(b->Handle())) << "another window's caret is left alone";
    EXPECT_TRUE(ShowCaret(a->Handle()));
    EXPECT_TRUE(GetCaretInfo().Shown);
    // Null stands for whichever window owns the caret, so this hide counts the same as one with
    // a's handle.
    HideCaret(nullptr);
    HideCaret(a->Handle());
    ShowCaret(a->Handle());
    EXPECT_FALSE(GetCaretInfo().Shown) << "two hides need two shows";
    ShowCaret(nullptr);
    EXPECT_TRUE(GetCaretInfo().Shown);

    EXPECT_TRUE(SetCaretPos(30, 4));
    TPoint p{};
    EXPECT_TRUE(GetCaretPos(&p));
    EXPECT_EQ(p, (TPoint{30, 4}));
    // Moving the caret keeps its size: 30 + 1 gives the right edge 31, and 4 + 14 the bottom 18.
    EXPECT_EQ(GetCaretInfo().Rect, (TRect{30, 4, 31, 18}));

    // One per application: making one for b ends a's.
    ASSERT_TRUE(CreateCaret(b->Handle(), nullptr, 2, 10));
    EXPECT_EQ(GetCaretInfo().Window, b->Handle());
    // The handle is still a valid window, but it no longer owns the caret, so the call is refused.
    EXPECT_FALSE(HideCaret(a->Handle()));
    EXPECT_TRUE(DestroyCaret());
    // With no caret left, destroying it again and asking for its position both fail, and a caret
    // cannot be made without a window.
    EXPECT_FALSE(DestroyCaret());
    EXPECT_FALSE(GetCaretPos(&p));
    EXPECT_FALSE(CreateCaret(nullptr, nullptr, 1, 1));
}

TEST_F(Caret, EndsWithItsWindowAndBlinks) {
    TForm* form = Form(300, 200, true);
    auto* a = Child<TComposer>(form, 10, 10, 100, 20);
    ASSERT_TRUE(CreateCaret(a->Handle(), nullptr, 1, 12));
    ShowCaret(a->Handle());
    EXPECT_TRUE(GetCaretInfo().Drawn);
    // The blink: within a few blink times the caret is off once and back again.
    bool off = false, backOn = false;
    // The caret starts drawn, so a drawn state counts as "back" only after an undrawn one was
    // seen. The limit adds up the 10 ms sleeps alone: a blink time of 500 ms would allow 400
    // passes. Events must be handled on each pass for the blink to advance.
    for (unsigned waited = 0; waited < 8 * GetCaretBlinkTime() && !backOn; waited += 10) {
        usleep(10000);
        qtdrv::ProcessEvents();
        const bool drawn = GetCaretInfo().Drawn;
        if (!drawn) off = true;
        else if (off) backOn = true;
    }
    EXPECT_TRUE(off && backOn);
    // No DestroyCaret is called here: the window's end alone has to take the caret with it.
    delete a;
    qtdrv::ProcessEvents();
    EXPECT_EQ(GetCaretInfo().Window, nullptr);
    EXPECT_FALSE(SetCaretPos(1, 1));
}

using Composition = ControlsTest;

TEST_F(Composition, IbusSequenceComesAsImeMessages) {
    TForm* form = Form(300, 200, true);
    auto* c = Child<TComposer>(form, 10, 10, 100, 20);
    c->Handle();
    // As ibus-hangul sends 한 then ㄱ: preedits, an empty event, the commit with the next preedit.
    qtdrv::SendInputMethod(c, u"ㅎ", u"");
    qtdrv::SendInputMethod(c, u"하", u"");
    qtdrv::SendInputMethod(c, u"한", u"");
    qtdrv::SendInputMethod(c, u"", u"");
    qtdrv::SendInputMethod(c, u"", u"한");
    qtdrv::SendInputMethod(c, u"ㄱ", u"");
    // Each preedit replaces the one before, and an empty one leaves the composition open, so no
    // "end" follows "comp ". The commit closes it with the result first and "end" after, and ㄱ
    // then needs a "start" of its own.
    const std::vector<std::string> want = {"start", "comp ㅎ", "comp 하", "comp 한", "comp ", "result 한", "end",
                                           "start", "comp ㄱ"};
    EXPECT_EQ(c->log, want);
    WideString comp(8, u'\0');
    // Sizes are in bytes both ways: the buffer of 8 units is passed as 16, and the single unit ㄱ
    // comes back as 2.
    EXPECT_EQ(ImmGetCompositionStringW(ImmGetContext(c->Handle()), GCS_COMPSTR, comp.data(), 16), 2);
    EXPECT_EQ(comp[0], u'ㄱ');

    // The focus leaving mid-syllable commits what is composed and ends the composition.
    c->log.clear();
    qtdrv::SendFocusEvent(c, false, false);
    EXPECT_EQ(c->log, (std::vector<std::string>{"result ㄱ", "end"}));
    // Once the composition has ended, its string is empty, so the flushed ㄱ cannot be read a
    // second time.
    EXPECT_EQ(ImmGetCompositionStringW(ImmGetContext(c->Handle()), GCS_COMPSTR, nullptr, 0), 0);
}

TEST_F(Composition, AnUnhandledResultIsTypedAndOtherWindowsKeepTheOldPath) {
    TForm* form = Form(300, 200, true);
    auto* c = Child<TComposer>(form, 10, 10, 100, 20);
    c->takeResult = false;
    // A commit with no preedit before it still comes framed by a start and an end.
    qtdrv::SendInputMethod(c, u"", u"한a");
    EXPECT_EQ(c->log, (std::vector<std::string>{"start", "result 한a", "end"}));
    // WM_CHAR carries one byte at a time: 한 takes two and a takes one, so three messages rebuild
    // the text.
    EXPECT_EQ(c->bytes, "한a") << "the default handling sends CP949 WM_CHARs";

    // A window that wants no characters gets the commit as characters only.
    auto* plain = Child<TComposer>(form, 10, 40, 100, 20);
    plain->wantChars = false;
    qtdrv::SendInputMethod(plain, u"가", u"");
    qtdrv::SendInputMethod(plain, u"", u"가");
    // Neither the preedit nor the commit may reach this window as a composition message.
    EXPECT_TRUE(plain->log.empty());
    EXPECT_EQ(plain->bytes, "가");
}

TEST_F(Composition, QtIsAnsweredFromTheWindow) {
    TForm* form = Form(300, 200, true);
    auto* c = Child<TComposer>(form, 10, 10, 100, 20);
    auto* plain = Child<TComposer>(form, 10, 40, 100, 20);
    plain->wantChars = false;
    EXPECT_FALSE(qtdrv::QueryInputMethod(plain).enabled);
    EXPECT_TRUE(qtdrv::QueryInputMethod(c).enabled);

    // Without a composition window the caret's rectangle; with one, its position.
    CreateCaret(c->Handle(), nullptr, 1, 13);
    SetCaretPos(20, 3);
    // The rectangle is the caret's position plus its size: 20 + 1 is 21 and 3 + 13 is 16.
    EXPECT_EQ(qtdrv::QueryInputMethod(c).cursor, (TRect{20, 3, 21, 16}));
    COMPOSITIONFORM form1;
    form1.dwStyle = CFS_RECT;
    form1.ptCurrentPos = {40, 2};
    form1.rcArea = {0, 2, 100, 17};
    HIMC ctx = ImmGetContext(c->Handle());
    ASSERT_TRUE(ImmSetCompositionWindow(ctx, &form1));
    // The position comes from ptCurrentPos, not from the corner of rcArea, while the size is still
    // the 1 by 13 caret's: 40 + 1 is 41 and 2 + 13 is 15.
    EXPECT_EQ(qtdrv::QueryInputMethod(c).cursor, (TRect{40, 2, 41, 15}));
    COMPOSITIONFORM back;
    ASSERT_TRUE(ImmGetCompositionWindow(ctx, &back));
    EXPECT_EQ(back.rcArea, form1.rcArea);

    TFont font;
    font.SetName("Gulim");
    font.SetHeight(-13);
    font.SetStyle({fsBold});
    // A negative height means character height in a LOGFONT and passes through unchanged, while
    // fsBold becomes the weight 700.
    const LOGFONTA lf = LogFontOf(&font);
    EXPECT_EQ(lf.lfHeight, -13);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_STREQ(lf.lfFaceName, "Gulim");
    ASSERT_TRUE(ImmSetCompositionFontA(ctx, &lf));
    LOGFONTA got;
    ASSERT_TRUE(ImmGetCompositionFontA(ctx, &got));
    EXPECT_STREQ(got.lfFaceName, "Gulim");

    // The mode reaches Qt as a hint for Latin input, and choosing Hangul has to take that hint
    // back.
    SetImeMode(c, IME_MODE_ALPHANUMERIC);
    EXPECT_TRUE(qtdrv::QueryInputMethod(c).preferLatin);
    SetImeMode(c, IME_MODE_HANGUL);
    EXPECT_FALSE(qtdrv::QueryInputMethod(c).preferLatin);
    DestroyCaret();
}

TEST_F(Composition, ContextMenuEventBecomesWmContextMenu) {
    TForm* form = Form(300, 200, true);
    auto* c = Child<TComposer>(form, 10, 10, 100, 20);
    // The event is sent in client coordinates but WM_CONTEXTMENU carries screen ones, so the
    // expected point is converted.
    const TPoint s = c->ClientToScreen({5, 6});
    qtdrv::SendContextMenu(c, 5, 6, true);
    // A menu not asked for with the mouse has no point: the message carries -1,-1 whatever
    // coordinates were passed.
    qtdrv::SendContextMenu(c, 0, 0, false);
    EXPECT_EQ(c->log, (std::vector<std::string>{"menu " + std::to_string(s.X) + "," + std::to_string(s.Y), "menu -1,-1"}));
}

TEST(ClipboardUnicode, TextOfEveryScriptRoundTripsAsUtf16) {
    TMemoryClipboardScope memory;
    // The last text starts with a character outside the 16-bit range, which takes two UTF-16
    // units, so the text has 4 units and 8 bytes.
    const WideString texts[] = {u"한글", u"\u00E9t\u00E9", u"\U0001F600 a"};
    for (const WideString& t : texts) {
        std::vector<Byte> block;
        for (char16_t u : t) {
            // The low byte goes first: 한 is U+D55C and is stored as 5C D5.
            block.push_back(Byte(u & 0xFF));
            block.push_back(Byte(u >> 8));
        }
        block.push_back(0);
        block.push_back(0);
        block.push_back('x');  // after the terminating zero: not text
        block.push_back(0);
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        SetClipboardData(CF_UNICODETEXT, block);
        CloseClipboard();
        ASSERT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
        ASSERT_TRUE(IsClipboardFormatAvailable(CF_TEXT)) << "the 8-bit form is there too";
        // Cuts the terminator and the x after it, which must not come back: 한글 was set as 8 bytes
        // and reads as 4.
        block.resize(t.size() * 2);
        EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), block);
        // The 8-bit form is compared with the CP949 conversion, not with the original, because
        // CP949 cannot hold every character used here.
        EXPECT_EQ(Clipboard()->AsText(), cp949::FromWide(t));
    }
    // 8-bit text reads as UTF-16, and a new text replaces both forms.
    Clipboard()->SetAsText("가");
    // 가 is U+AC00, low byte first, and no terminating zero is returned.
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), (std::vector<Byte>{0x00, 0xAC}));
    ASSERT_TRUE(OpenClipboard(nullptr));
    // There is no EmptyClipboard before this, so the new Unicode text itself has to displace the
    // old 8-bit 가.
    SetClipboardData(CF_UNICODETEXT, {'b', 0, 0, 0});
    CloseClipboard();
    EXPECT_EQ(Clipboard()->AsText(), "b");
}

}  // namespace
