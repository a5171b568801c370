// The platform's side of a form that draws its own frame: the client placed where
// WM_NCCALCSIZE put it, WM_NCPAINT and the window's picture, the mouse on the band as
// WM_NCHITTEST and WM_NC... messages, placement through WM_WINDOWPOSCHANGING, hidden
// utility windows, a window's owner, the frame metrics and the tray's tip.
#include <string>
#include <vector>

#include "platform/controls/SystemInfo.h"
#include "platform/controls/TrayIcon.h"
#include "platform/controls/WindowFrame.h"
#include "tests/support/ControlsFixture.h"

namespace {

// A form procedure in front of the form's own, as a hook installs one.
class WindowFrame : public ControlsTest {
protected:
    // Puts a handler in front of the form's own window procedure; it answers some messages, passes
    // the rest on and records what it saw in the fixture's fields. inset holds four margins, not a
    // rectangle: {5, 25, 5, 5} leaves a 300 by 200 form a client of 290 by 170.
    TForm* OwnFramed(const TRect& inset) {
        TForm* f = Form(300, 200);
        f->SetBounds(20, 30, 300, 200);
        // The old procedure is fetched before the new one is set. Fetched afterwards, inner would
        // be the handler itself and passing a message on would recurse.
        TControl::TWndMethod inner = f->WindowProc();
        f->SetWindowProc([this, f, inner, inset](TMessage& m) {
            log.push_back(m.Msg);
            // A nonzero WParam says that LParam points to NCCALCSIZE_PARAMS. With zero it points
            // to a bare rectangle, so that form of the message goes on to inner.
            if (m.Msg == WM_NCCALCSIZE && m.WParam) {
                auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(m.LParam);
                // rgrc[0] arrives as the window's proposed rectangle and must leave as the
                // client's.
                p->rgrc[0] = {p->rgrc[0].Left + inset.Left, p->rgrc[0].Top + inset.Top,
                              p->rgrc[0].Right - inset.Right, p->rgrc[0].Bottom - inset.Bottom};
                return;
            }
            if (m.Msg == WM_NCHITTEST) {
                const TPoint o = f->ClientOrigin();
                // LParam packs screen coordinates as two signed 16-bit halves, and Smallint keeps
                // a negative y negative. Client origin less the top margin is the window's top
                // edge, so y counts from there: with a margin of 25, y = 10 is caption and y = 25
                // is client.
                const int y = Smallint(HiWord(std::uintptr_t(m.LParam))) - (o.Y - inset.Top);
                m.Result = y < inset.Top ? HTCAPTION : HTCLIENT;
                return;
            }
            if (m.Msg == WM_NCPAINT) {
                // A window DC has its origin at the corner of the whole window, which is why the
                // band starts at 0, 0 and not at a negative y.
                HDC dc = GetWindowDC(f->Handle());
                dc->Brush()->SetColor(clRed);
                dc->FillRect({0, 0, f->Width(), inset.Top});
                ReleaseDC(f->Handle(), dc);
                return;
            }
            if (m.Msg == WM_NCLBUTTONDOWN) {
                downHit = int(m.WParam);
                return;
            }
            if (m.Msg == WM_WINDOWPOSCHANGING && limitWidth) {
                auto* wp = reinterpret_cast<WINDOWPOS*>(m.LParam);
                // cx carries no meaning under SWP_NOSIZE, so it is left alone then. The changed
                // structure still goes to inner below, which sees the narrowed width.
                if (!(wp->flags & SWP_NOSIZE) && wp->cx > 250) wp->cx = 250;
                ++posChanging;
            }
            inner(m);
        });
        f->HandleNeeded();
        // This comes after the handler is in place and the handle exists, because tests read the
        // client rectangle as soon as this method returns, before showing the form.
        f->FrameChanged();
        return f;
    }
    std::vector<UINT> log;
    int downHit = 0;
    int posChanging = 0;
    bool limitWidth = false;
};

TEST_F(WindowFrame, AnsweringNcCalcSizeGivesTheFormItsOwnFrame) {
    TForm* f = OwnFramed({5, 25, 5, 5});
    ASSERT_TRUE(f->OwnFrame());
    // The rectangle is relative to the window's corner, not the screen: 300 - 5 = 295 and 200 - 5
    // = 195, although the form stands at 20, 30.
    EXPECT_EQ(f->OwnClientRect(), TRect(5, 25, 295, 195));
    EXPECT_EQ(f->ClientWidth(), 290);
    EXPECT_EQ(f->ClientHeight(), 170);
    f->Show();
    qtdrv::ProcessEvents();
    EXPECT_EQ(qtdrv::WidgetGeometry(f), TRect(5, 25, 295, 195)) << "the client window in the frame";
    TBitmap shot;
    qtdrv::GrabFrame(f, shot);
    EXPECT_EQ(ColorToRGB(shot.Canvas()->Pixels(150, 10)), ColorToRGB(clRed)) << "WM_NCPAINT drew the band";
    EXPECT_EQ(ColorToRGB(shot.Canvas()->Pixels(150, 100)), ColorToRGB(f->Color())) << "the client";
}

TEST_F(WindowFrame, TheMouseOnTheBandAsksTheHitTestFirst) {
    TForm* f = OwnFramed({5, 25, 5, 5});
    f->Show();
    qtdrv::ProcessEvents();
    // Showing the form has already filled the log, so it is emptied to leave the mouse's messages
    // alone.
    log.clear();
    qtdrv::FrameMouse(f, 1, 100, 10);
    qtdrv::FrameMouse(f, 2, 100, 10);
    EXPECT_EQ(downHit, HTCAPTION);
    // Painting or other traffic may land in the log too. Keeping just hit tests and the non-client
    // mouse range makes the exact comparison below possible.
    const std::vector<UINT> mouse = [&] {
        std::vector<UINT> out;
        for (UINT m : log)
            if (m == WM_NCHITTEST || (m >= WM_NCMOUSEMOVE && m <= WM_NCRBUTTONDBLCLK)) out.push_back(m);
        return out;
    }();
    EXPECT_EQ(mouse, (std::vector<UINT>{WM_NCHITTEST, WM_NCLBUTTONDOWN, WM_NCHITTEST, WM_NCLBUTTONUP}));
}

TEST_F(WindowFrame, PlacementPassesThroughWindowPosChanging) {
    TForm* f = OwnFramed({5, 25, 5, 5});
    // Set after OwnFramed, so the form keeps its 300 until the next placement asks for 400 and
    // gets 250.
    limitWidth = true;
    f->SetBounds(20, 30, 400, 200);
    EXPECT_EQ(f->Width(), 250) << "the handler changed the width";
    EXPECT_EQ(f->OwnClientRect(), TRect(5, 25, 245, 195)) << "and the frame was asked again";
    posChanging = 0;
    // The zero size is ignored because of SWP_NOSIZE, so 250 by 200 must survive. Moving and
    // showing in one call has to give one message, not one for each.
    EXPECT_TRUE(SetWindowPos(f->Handle(), nullptr, 40, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW));
    EXPECT_EQ(posChanging, 1) << "once, showing included";
    EXPECT_EQ(f->BoundsRect(), Bounds(40, 50, 250, 200));
    EXPECT_TRUE(f->Visible());
    EXPECT_TRUE(IsWindowVisible(f->Handle()));
    f->Hide();
    posChanging = 0;
    f->Show();
    EXPECT_EQ(posChanging, 1) << "the form hears of its showing before it shows";
}

TEST_F(WindowFrame, WindowRegionsAndUtilityWindows) {
    TForm* f = OwnFramed({5, 25, 5, 5});
    EXPECT_FALSE(HasWindowRgn(f->Handle()));
    // By the Win32 contract a region that was set belongs to the window, so the test does not
    // delete it.
    EXPECT_EQ(SetWindowRgn(f->Handle(), CreateRectRgn(0, 0, 100, 100), true), 1);
    EXPECT_TRUE(HasWindowRgn(f->Handle()));
    SetWindowRgn(f->Handle(), nullptr, true);
    EXPECT_FALSE(HasWindowRgn(f->Handle()));
    std::vector<UINT> got;
    HWND h = AllocateHWnd([&](TMessage& m) { got.push_back(m.Msg); });
    ASSERT_NE(h, nullptr);
    PostMessage(h, WM_USER + 5, 0, 0);
    // A posted message waits in the queue. An entry here would mean that it was delivered like a
    // sent one.
    EXPECT_TRUE(got.empty());
    qtdrv::ProcessEvents();
    EXPECT_EQ(got, std::vector<UINT>{WM_USER + 5});
    DeallocateHWnd(h);
}

TEST_F(WindowFrame, TopLevelFormsAreOwnedByTheApplicationWindow) {
    TForm* f = Form();
    f->HandleNeeded();
    // Application outlives this test, so its main form is remembered and put back at the end.
    TCustomForm* main = Application->MainForm();
    Application->SetMainForm(nullptr);
    EXPECT_EQ(GetWindowLong(f->Handle(), GWL_HWNDPARENT), LPARAM(Application->Handle()));
    Application->SetMainForm(f);
    EXPECT_EQ(GetWindowLong(f->Handle(), GWL_HWNDPARENT), 0) << "the main form has no owner";
    Application->SetMainForm(main);
}

TEST_F(WindowFrame, MinimizingTheApplicationTakesItsFormsAlong) {
    TForm* f = Form();
    f->Show();
    int minimized = 0, restored = 0;
    Application->OnMinimize = [&](TObject*) { ++minimized; };
    Application->OnRestore = [&](TObject*) { ++restored; };
    Application->Minimize();
    // The second call finds the application minimized already and must not raise OnMinimize again,
    // hence the count of 1 below.
    Application->Minimize();
    EXPECT_EQ(f->WindowState(), wsMinimized);
    EXPECT_TRUE(Application->Minimized());
    Application->Restore();
    EXPECT_EQ(f->WindowState(), wsNormal);
    EXPECT_EQ(minimized, 1);
    EXPECT_EQ(restored, 1);
    // Both handlers hold references to this test's local counters and must be gone before those
    // are.
    Application->OnMinimize = nullptr;
    Application->OnRestore = nullptr;
}

TEST_F(WindowFrame, FrameMetricsComeFromOneTable) {
    NONCLIENTMETRICS m;
    // cbSize is not assigned here, so the test also depends on the structure filling in its own
    // size.
    ASSERT_TRUE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, m.cbSize, &m, 0));
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), m.iCaptionHeight + 1);
    EXPECT_EQ(GetSystemMetrics(SM_CXSIZE), m.iCaptionWidth);
    EXPECT_EQ(GetSystemMetrics(SM_CYSMCAPTION), m.iSmCaptionHeight + 1);
    EXPECT_EQ(GetSystemMetrics(SM_CXFRAME), 4);
    EXPECT_TRUE(m.lfCaptionFont.Bold);
    NONCLIENTMETRICS wrong;
    wrong.cbSize = 12;
    EXPECT_FALSE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, 12, &wrong, 0));
}

TEST_F(WindowFrame, TrayTipsAreCutOnACharacterBoundary) {
    // The tip holds 63 bytes and a terminator. A two-byte character after 62 letters would need 64
    // and is dropped whole; after 61 letters it ends exactly at 63, and the b behind it is cut.
    const struct {
        std::string text, tip;
    } cases[] = {
        {"short", "short"},
        {std::string(70, 'x'), std::string(63, 'x')},
        {std::string(62, 'a') + "\xB0\xA1", std::string(62, 'a')},             // 64 bytes: the pair goes
        {std::string(61, 'a') + "\xB0\xA1" + "b", std::string(61, 'a') + "\xB0\xA1"},  // it fits whole
    };
    for (const auto& k : cases) {
        NOTIFYICONDATA d;
        SetTrayTip(d, k.text);
        EXPECT_EQ(std::string(d.szTip), k.tip);
    }
}

}  // namespace

TEST_F(WindowFrame, TheTitleBarFollowsTheCaptionStyle) {
    const struct {
        TBorderStyle style;
        LPARAM has, hasNot;
    } cases[] = {
        {bsSizeable, WS_CAPTION | WS_THICKFRAME | WS_SYSMENU, 0},
        {bsSingle, WS_CAPTION | WS_SYSMENU, WS_THICKFRAME},
        {bsNone, 0, WS_CAPTION},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(int(k.style));
        TForm* f = Form();
        f->SetBorderStyle(k.style);
        f->Show();
        const HWND h = f->Handle();
        const LPARAM style = GetWindowLong(h, GWL_STYLE);
        // WS_CAPTION consists of two bits, so the test compares with the whole mask; a nonzero
        // result could come from one bit alone.
        EXPECT_EQ(style & k.has, k.has);
        EXPECT_EQ(style & k.hasNot, 0);
        EXPECT_NE(style & WS_VISIBLE, 0);
        EXPECT_EQ(qtdrv::WindowHasSystemTitleBar(f), k.style != bsNone);
        // Taken away, the title bar goes and the window stays shown; given back, it returns.
        EXPECT_EQ(SetWindowLong(h, GWL_STYLE, style & ~LPARAM(WS_CAPTION)), style);
        // SetWindowLong returned the previous style, so the change itself has to be read back.
        EXPECT_EQ(GetWindowLong(h, GWL_STYLE) & WS_CAPTION, 0);
        EXPECT_FALSE(qtdrv::WindowHasSystemTitleBar(f));
        EXPECT_TRUE(qtdrv::WidgetVisible(f));
        SetWindowLong(h, GWL_STYLE, style | WS_CAPTION);
        // For bsNone the added WS_CAPTION has no effect: no title bar appears and the bits read
        // back as 0. The border style decides.
        EXPECT_EQ(qtdrv::WindowHasSystemTitleBar(f), k.style != bsNone);
        EXPECT_EQ(GetWindowLong(h, GWL_STYLE) & WS_CAPTION, k.style != bsNone ? LPARAM(WS_CAPTION) : 0);
        // The next round needs a fresh form, and the pointer is cleared so that nothing reaches
        // the deleted one.
        delete form_;
        form_ = nullptr;
    }
    EXPECT_EQ(SetWindowLong(nullptr, GWL_STYLE, 0), 0);
}
