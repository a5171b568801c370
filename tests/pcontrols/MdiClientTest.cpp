// An MDI frame's client window: a handle with a procedure that can be replaced, its paint and
// erase, its hit test deciding who gets the mouse, and its edge.
#include <vector>

#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/WindowFrame.h"
#include "tests/support/ControlsFixture.h"

namespace {

class MdiClient : public ControlsTest {
protected:
    // A shown MDI frame of 400 x 300 and its client window.
    TWinControl* Frame() {
        TForm* frame = Form(400, 300);
        frame->SetFormStyle(fsMDIForm);
        frame->Show();
        qtdrv::ProcessEvents();
        return FindControl(frame->ClientHandle());
    }
};

// Records what reaches the frame form.
struct TFormLog {
    std::vector<TMessage> seen;
    void Install(TForm* f) {
        TControl::TWndMethod old = f->WindowProc();
        f->SetWindowProc([this, old](TMessage& m) {
            seen.push_back(m);
            old(m);
        });
    }
    int Count(UINT msg) const {
        int n = 0;
        for (const TMessage& m : seen) n += m.Msg == msg;
        return n;
    }
};

TEST_F(MdiClient, OnlyAnMdiFrameHasOneAndItFillsWhatAlignedControlsLeave) {
    EXPECT_EQ(Form()->ClientHandle(), nullptr);
    delete form_;
    form_ = nullptr;
    TWinControl* client = Frame();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->ClassName(), "MDIClient");
    auto* bar = Child<TPanel>(form_, 0, 0, 400, 40);
    bar->SetAlign(alTop);
    qtdrv::ProcessEvents();
    // Inside its two-pixel sunken edge.
    const TRect fc = form_->ClientRect();
    EXPECT_EQ(client->Top(), 40);
    EXPECT_EQ(client->Height(), fc.Height() - 40);
    EXPECT_EQ(client->ClientRect().Width(), fc.Width() - 4);
    EXPECT_EQ(client->ClientRect().Height(), fc.Height() - 44);
    EXPECT_EQ(client->ClientOrigin().Y, form_->ClientOrigin().Y + 42);
}

// The program sizes its main window to the screen, the window manager maximises it to less
// before Qt has told of the first size: Qt then delivers the first size's event to a window
// that already has the second. The form takes the size its window has, and the status bar
// stays at the bottom of what is shown, above it a panel shown later and the MDI area.
TEST_F(MdiClient, AStatusBarStaysInSightWhenTheWindowSystemResizesAgainBeforeQtTellsOfIt) {
    delete form_;
    form_ = nullptr;
    TWinControl* client = Frame();
    auto* status = new TStatusBar(form_);
    status->SetParent(form_);
    status->SetAlign(alBottom);
    auto* page = Child<TPanel>(form_, 0, 0, 10, 10);
    page->SetAlign(alClient);
    page->SetVisible(false);
    qtdrv::ProcessEvents();
    page->SetVisible(true);

    form_->SetBounds(0, 0, 400, 360);
    qtdrv::WindowSystemResize(form_, 400, 330);
    qtdrv::ProcessEvents();

    EXPECT_EQ(form_->Height(), 330);
    const TRect shown = qtdrv::WidgetGeometry(form_);
    EXPECT_EQ(form_->ClientRect().Height(), shown.Height());
    EXPECT_EQ(qtdrv::WidgetGeometry(status), Rect(0, shown.Height() - 19, 400, shown.Height()));
    EXPECT_EQ(page->BoundsRect(), Rect(0, 0, 400, shown.Height() - 19));
    EXPECT_EQ(client->BoundsRect(), page->BoundsRect());
}

TEST_F(MdiClient, TheEdgeGoesWithTheExtendedStyleOnceTheFrameIsRedrawn) {
    TWinControl* client = Frame();
    const HWND h = client->Handle();
    EXPECT_EQ(GetWindowLong(h, GWL_EXSTYLE), WS_EX_CLIENTEDGE);
    const int inner = client->ClientRect().Width();
    EXPECT_EQ(SetWindowLong(h, GWL_EXSTYLE, 0), WS_EX_CLIENTEDGE);
    EXPECT_EQ(client->ClientRect().Width(), inner) << "not before the frame is redrawn";
    EXPECT_TRUE(SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER));
    EXPECT_EQ(client->ClientRect().Width(), inner + 4);
    EXPECT_EQ(GetWindowLong(form_->Handle(), GWL_EXSTYLE), 0) << "a form has no extended style here";
}

TEST_F(MdiClient, PaintErasesThroughTheProcedureWhichMayPaintItsOwnBackground) {
    TWinControl* client = Frame();
    TBitmap plain;
    qtdrv::Grab(client, plain);
    EXPECT_EQ(plain.Canvas()->Pixels(100, 100), TColor(ColorToRGB(clAppWorkSpace)));

    std::vector<UINT> seen;
    HDC erasedWith = nullptr;
    TControl::TWndMethod old = client->WindowProc();
    client->SetWindowProc([&](TMessage& m) {
        seen.push_back(m.Msg);
        if (m.Msg == WM_ERASEBKGND) {
            erasedWith = reinterpret_cast<HDC>(m.WParam);
            erasedWith->Brush()->SetColor(clRed);
            erasedWith->FillRect(client->ClientRect());
            m.Result = 1;
            return;
        }
        old(m);
    });
    TBitmap red;
    qtdrv::Grab(client, red);
    EXPECT_EQ(red.Canvas()->Pixels(100, 100), clRed);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], UINT(WM_PAINT));
    EXPECT_EQ(seen[1], UINT(WM_ERASEBKGND)) << "sent from inside the paint";
    EXPECT_NE(erasedWith, nullptr);

    // Outside a paint there is nothing to paint on and nothing is erased.
    seen.clear();
    PAINTSTRUCT ps;
    EXPECT_EQ(BeginPaint(client->Handle(), ps), nullptr);
    EXPECT_FALSE(EndPaint(client->Handle(), ps));
    EXPECT_TRUE(seen.empty());
    client->SetWindowProc(old);
}

TEST_F(MdiClient, TheHitTestDecidesWhetherTheMouseStaysOrGoesToTheFrame) {
    TWinControl* client = Frame();
    TFormLog formLog;
    formLog.Install(form_);
    std::vector<TMessage> clientSeen;
    int answer = HTCLIENT;
    TControl::TWndMethod old = client->WindowProc();
    client->SetWindowProc([&](TMessage& m) {
        clientSeen.push_back(m);
        if (m.Msg == WM_NCHITTEST) {
            m.Result = answer;
            return;
        }
        old(m);
    });
    auto downs = [&] {
        int n = 0;
        for (const TMessage& m : clientSeen) n += m.Msg == WM_LBUTTONDOWN;
        return n;
    };
    qtdrv::WindowClick(client, 60, 50);
    EXPECT_EQ(downs(), 1);
    EXPECT_EQ(formLog.Count(WM_LBUTTONDOWN), 0);
    // The hit test asked with the screen point.
    const TPoint origin = client->ClientOrigin();
    ASSERT_FALSE(clientSeen.empty());
    EXPECT_EQ(clientSeen.front().Msg, UINT(WM_NCHITTEST));
    EXPECT_EQ(clientSeen.front().LParam, MakeLParam(origin.X + 58, origin.Y + 48));

    answer = HTTRANSPARENT;
    clientSeen.clear();
    qtdrv::WindowClick(client, 60, 50);
    EXPECT_EQ(downs(), 0);
    ASSERT_EQ(formLog.Count(WM_LBUTTONDOWN), 1) << "the window beneath has it";
    for (const TMessage& m : formLog.seen)
        if (m.Msg == WM_LBUTTONDOWN) {
            const TPoint at = form_->ScreenToClient({origin.X + 58, origin.Y + 48});
            EXPECT_EQ(m.LParam, MakeLParam(at.X, at.Y));
        }
    client->SetWindowProc(old);
}

TEST_F(MdiClient, ASizeChangeAsksTheProcedureAboutTheEdgeAndTheWindowGoesWithItsFrame) {
    TWinControl* client = Frame();
    int asked = 0;
    TControl::TWndMethod old = client->WindowProc();
    client->SetWindowProc([&](TMessage& m) {
        if (m.Msg == WM_MDICLIENTFRAME) ++asked;
        old(m);
    });
    form_->SetBounds(0, 0, 500, 350);
    qtdrv::ProcessEvents();
    EXPECT_GE(asked, 1);
    // The window goes with its frame; nothing reaches the procedure afterwards.
    std::vector<UINT> after;
    client->SetWindowProc([&](TMessage& m) { after.push_back(m.Msg); });
    delete form_;
    form_ = nullptr;
    qtdrv::ProcessEvents();
    EXPECT_TRUE(after.empty());
}

TEST_F(MdiClient, ChildrenHearOfTheActivationAsTheWindowSystemTellsThem) {
    Frame();
    struct Heard {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        TForm* to;
    };
    std::vector<Heard> heard;
    auto child = [&](const char* caption) {
        auto* c = new TForm(form_);
        c->SetFormStyle(fsMDIChild);
        c->SetText(caption);
        TControl::TWndMethod old = c->WindowProc();
        c->SetWindowProc([&heard, c, old](TMessage& m) {
            if (m.Msg == WM_NCACTIVATE || m.Msg == WM_MDIACTIVATE) heard.push_back({m.Msg, m.WParam, m.LParam, c});
            old(m);
        });
        c->Show();
        qtdrv::ProcessEvents();
        return c;
    };
    TForm* one = child("one");
    TForm* two = child("two");
    heard.clear();
    one->SetFocus();
    qtdrv::ProcessEvents();
    const WPARAM losing = WPARAM(two->Handle());
    const LPARAM getting = LPARAM(one->Handle());
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[0].to, two);
    EXPECT_EQ(heard[0].msg, UINT(WM_NCACTIVATE));
    EXPECT_EQ(heard[0].wParam, 0u);
    EXPECT_EQ(heard[1].to, two);
    EXPECT_EQ(heard[1].msg, UINT(WM_MDIACTIVATE));
    EXPECT_EQ(heard[2].to, one);
    EXPECT_EQ(heard[2].msg, UINT(WM_NCACTIVATE));
    EXPECT_EQ(heard[2].wParam, 1u);
    EXPECT_EQ(heard[3].to, one);
    EXPECT_EQ(heard[3].msg, UINT(WM_MDIACTIVATE));
    for (int i : {1, 3}) {
        EXPECT_EQ(heard[i].wParam, losing);
        EXPECT_EQ(heard[i].lParam, getting);
    }
    // The frame and its children go while the log still exists.
    delete form_;
    form_ = nullptr;
    qtdrv::ProcessEvents();
}

}  // namespace
