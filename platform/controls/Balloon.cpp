// zv: utf-8 literals
// The balloon tool tip.
#include "platform/controls/Balloon.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QPainter>
#include <QPen>
#include <QPainterPath>
#include <QRegion>
#include <QWidget>
#include <algorithm>

#include "platform/controls/ControlsQt.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Gdi.h"

namespace {

// The desktop's double-click time, from which the default delays come.
constexpr int DoubleClickTime = 500;
constexpr int Margin = 8;      // between the frame and the content
// Height of the stem and also its width at the base, as the stem's triangle runs from stemX_ to
// stemX_ + StemHeight along the body's edge.
constexpr int StemHeight = 14;
constexpr int StemInset = 16;  // the stem's tip from the window's nearer side
constexpr int Radius = 10;
constexpr int IconSize = 16;
constexpr int Gap = 6;         // between icon and title, title row and text

// Tells which messages of the tool take the tip down. Releases are not among them, so a button
// going up neither pops a tip nor cancels a running wait.
bool IsButtonOrKey(UINT msg) {
    switch (msg) {
        case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN: case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK: case WM_MBUTTONDBLCLK: case WM_KEYDOWN: case WM_SYSKEYDOWN:
        case WM_MOUSEWHEEL:
            return true;
        default:
            return false;
    }
}

}  // namespace

// The tip's place in front of its tool's window procedure. A hook that is no longer the
// front one when the tip goes stays in the chain, passing everything on.
struct TBalloonToolTip::THook {
    // Null once the tip has let go of the tool; the hook then only forwards to prev.
    TBalloonToolTip* tip = nullptr;
    TControl::TWndMethod prev;
};

namespace {
// A named functor instead of a lambda, because Unhook has to find this type again inside the
// tool's window procedure with target<TToolHook>().
struct TToolHook {
    std::shared_ptr<TBalloonToolTip::THook> hook;
    void operator()(TMessage& m) const {
        // The tip may pop itself (and so call the tool back) before the tool sees the message.
        const std::shared_ptr<TBalloonToolTip::THook> keep = hook;
        // The tip looks at the message first but never swallows it: the tool's earlier procedure
        // runs in either case.
        if (keep->tip) keep->tip->RelayEvent(m);
        keep->prev(m);
    }
};
}  // namespace

// The delays have no initial values in the class, so SetDelayTime must run here; it gives 500 ms
// initial, 5000 ms auto-pop and 100 ms reshow. Both timers start disabled and are started by
// StartWait and Popup.
TBalloonToolTip::TBalloonToolTip(TComponent* AOwner, UINT Style) : TCustomControl(AOwner), style_(Style) {
    SetVisible(false);
    SetDelayTime(TTDT_AUTOMATIC, -1);
    waitTimer_ = new TTimer(this);
    waitTimer_->SetEnabled(false);
    waitTimer_->SetOnTimer([this](TObject*) {
        // Switched off first, so that one wait gives at most one Popup.
        waitTimer_->SetEnabled(false);
        if (inside_) Popup();
    });
    popTimer_ = new TTimer(this);
    popTimer_->SetEnabled(false);
    popTimer_->SetOnTimer([this](TObject*) { Pop(); });
}

TBalloonToolTip::~TBalloonToolTip() {
    Unhook();
    if (tool_) tool_->RemoveFreeNotification(this);
}

// Takes the tip out of the tool's procedure chain. Moving hook_ into a local makes a second call
// return at once, and clearing tip turns a hook that has to stay in the chain into a plain
// forwarder.
void TBalloonToolTip::Unhook() {
    if (!hook_) return;
    std::shared_ptr<THook> h = std::move(hook_);
    h->tip = nullptr;
    // Put the tool's own procedure back only when nobody hooked in after us.
    if (tool_ && !(tool_->ComponentState() & csDestroying)) {
        // A local copy, so that front keeps pointing at a live functor during the comparison.
        TControl::TWndMethod current = tool_->WindowProc();
        // Comparing the hook and not just the type matters when two tips watch one tool: only the
        // tip whose own hook is in front may restore prev.
        if (const TToolHook* front = current.target<TToolHook>(); front && front->hook == h)
            tool_->SetWindowProc(h->prev);
    }
}

// The order matters: Pop sends TTN_POP to the old tool and Unhook restores the old tool's
// procedure, so both must run before tool_ changes. A null Tool just leaves the tip without one.
void TBalloonToolTip::AddTool(TWinControl* Tool, UINT Flags) {
    Pop();
    Unhook();
    if (tool_) tool_->RemoveFreeNotification(this);
    tool_ = Tool;
    toolFlags_ = Flags;
    if (!tool_) return;
    tool_->FreeNotification(this);
    if (Flags & TTF_SUBCLASS) {
        hook_ = std::make_shared<THook>();
        hook_->tip = this;
        // Read before the hook goes in; afterwards WindowProc would return the hook itself and
        // prev would call it without end.
        hook_->prev = tool_->WindowProc();
        tool_->SetWindowProc(TToolHook{hook_});
    }
}

// Does by hand what Pop would do, because Pop would send TTN_POP to a tool that is being removed.
// With tool_ null, RelayEvent and Popup return at once.
void TBalloonToolTip::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == tool_) {
        // The tool is going: its procedure goes with it.
        if (hook_) hook_->tip = nullptr;
        hook_.reset();
        tool_ = nullptr;
        waitTimer_->SetEnabled(false);
        popTimer_->SetEnabled(false);
        if (shown_) {
            shown_ = false;
            SetVisible(false);
        }
    }
}

// Drives the tip from the tool's messages, whether they come through the hook or from an owner
// that calls this itself. Without a tool it does nothing.
void TBalloonToolTip::RelayEvent(const TMessage& Message) {
    if (!tool_) return;
    if (Message.Msg == WM_MOUSEMOVE) {
        // A mouse message has the same layout as TMessage, so the cast only gives its fields their
        // mouse meaning; it holds for mouse messages alone.
        const auto& m = reinterpret_cast<const TWMMouse&>(Message);
        toolPoint_ = m.Pos();
        // While the tool has the mouse captured, moves also arrive from outside its client area,
        // so the position has to be tested and a move does not prove the pointer is inside.
        inside_ = PtInRect(tool_->ClientRect(), toolPoint_);
        if (!inside_) {
            Pop();
            return;
        }
        // Each move restarts the wait, so the pointer has to rest. Soon after a tip went, the
        // shorter reshow delay counts: with the defaults the window is 100 + 100 = 200 ms, so a
        // move 150 ms after the pop waits 100 ms instead of 500.
        if (!shown_) StartWait(GetTickCount64() - lastPop_ < UInt64(std::max(reshow_, 0) + 100));
        return;
    }
    if (Message.Msg == CM_MOUSELEAVE || Message.Msg == WM_MOUSELEAVE) {
        inside_ = false;
        waitTimer_->SetEnabled(false);
        Pop();
        return;
    }
    // inside_ stays as it was, so the next move over the tool starts a new wait.
    if (IsButtonOrKey(Message.Msg)) {
        waitTimer_->SetEnabled(false);
        Pop();
    }
}

// Disabling and enabling the timer starts its count afresh. The interval is at least 1 ms, so a
// delay of 0 still goes through the timer.
void TBalloonToolTip::StartWait(bool Reshow) {
    waitTimer_->SetEnabled(false);
    waitTimer_->SetInterval(Cardinal(std::max(Reshow ? reshow_ : initial_, 1)));
    waitTimer_->SetEnabled(true);
}

void TBalloonToolTip::SetTitle(int Icon, const AnsiString& Title) {
    icon_ = Icon >= TTI_NONE && Icon <= TTI_ERROR ? Icon : TTI_NONE;
    title_ = Title;
    // A new title can change the balloon's size, so a tip on show is measured and placed again
    // with its stem on the same point.
    if (shown_) Place(stemTip_);
}

// Only stores the values: a timer already running keeps its interval, and the new delay counts
// from the next start. An auto-pop delay of 0 means that Popup starts no timer to end the tip.
void TBalloonToolTip::SetDelayTime(int Which, int Milliseconds) {
    switch (Which) {
        case TTDT_AUTOMATIC: {
            const int v = Milliseconds < 0 ? DoubleClickTime : Milliseconds;
            initial_ = v;
            autoPop_ = v * 10;
            reshow_ = v / 5;
            break;
        }
        case TTDT_INITIAL: initial_ = Milliseconds < 0 ? DoubleClickTime : Milliseconds; break;
        case TTDT_AUTOPOP: autoPop_ = Milliseconds < 0 ? DoubleClickTime * 10 : Milliseconds; break;
        case TTDT_RESHOW: reshow_ = Milliseconds < 0 ? DoubleClickTime / 5 : Milliseconds; break;
        default: break;
    }
}

// Automatic is a way to set the other three and has no value of its own, so it gives 0 like an
// unknown code.
int TBalloonToolTip::DelayTime(int Which) const {
    switch (Which) {
        case TTDT_INITIAL: return initial_;
        case TTDT_AUTOPOP: return autoPop_;
        case TTDT_RESHOW: return reshow_;
        default: return 0;
    }
}

void TBalloonToolTip::SetTipTextColor(TColor Value) {
    textColor_ = Value;
    Invalidate();
}

void TBalloonToolTip::SetTipBkColor(TColor Value) {
    bkColor_ = Value;
    Invalidate();
}

// The value is kept because each window made later gets it from InitWidget.
void TBalloonToolTip::SetAlpha(Byte Value) {
    alpha_ = Value;
    ApplyAlpha();
}

// The caller fills in the code and makes sure that tool_ is set. The tool's handler runs before
// this returns and may drop the tool, so callers that go on using tool_ must check it again.
void TBalloonToolTip::NotifyTool(NMHDR& Header) {
    // The tool is named by its window, as TTF_IDISHWND tools are; a tool without one yet
    // (painted headless) is named by nothing.
    Header.hwndFrom = HandleAllocated() ? Widget() : nullptr;
    Header.idFrom = WPARAM(tool_->HandleAllocated() ? tool_->Widget() : nullptr);
    tool_->Perform(WM_NOTIFY, Header.idFrom, LPARAM(&Header));
}

// Asks for the text, announces the tip, places it and starts the auto-pop timer. Called while a
// tip is on show, it fetches the text again and moves the tip to the last pointer position without
// a second TTN_SHOW.
bool TBalloonToolTip::Popup() {
    if (!tool_) return false;
    NMTTDISPINFO info;
    info.hdr.code = TTN_NEEDTEXT;
    NotifyTool(info.hdr);
    if (!tool_) return false;
    // Ends the string even when the tool has filled all 80 bytes.
    info.szText[sizeof info.szText - 1] = '\0';
    const AnsiString text = info.lpszText ? AnsiString(info.lpszText) : AnsiString(info.szText);
    if (text.empty()) {
        // An empty answer also takes down a tip that is already showing.
        Pop();
        return false;
    }
    tipText_ = text;
    if (!shown_) {
        NMHDR show;
        show.code = TTN_SHOW;
        NotifyTool(show);
        if (!tool_) return false;
    }
    shown_ = true;
    // The stem points at the pointer's foot.
    Place(tool_->ClientToScreen(toolPoint_));
    popTimer_->SetEnabled(false);
    if (autoPop_ > 0) {
        popTimer_->SetInterval(Cardinal(autoPop_));
        popTimer_->SetEnabled(true);
    }
    return true;
}

// Stops both timers even when nothing shows, which cancels a pending wait. shown_ is cleared
// before anything else happens, so a nested call returns early and TTN_POP goes out once per tip.
void TBalloonToolTip::Pop() {
    waitTimer_->SetEnabled(false);
    popTimer_->SetEnabled(false);
    if (!shown_) return;
    shown_ = false;
    lastPop_ = GetTickCount64();
    SetVisible(false);
    // The next Place makes a new window through HandleNeeded.
    if (HandleAllocated()) DestroyHandle();
    if (tool_) {
        NMHDR pop;
        pop.code = TTN_POP;
        NotifyTool(pop);
    }
}

// Place and Paint both measure here, so the box and its content follow the same sizes. A title 100
// wide and 15 high with an icon gives a row of 100 + 16 + 6 = 122 by 16. The title never wraps and
// can make the tip wider than maxTipWidth_.
void TBalloonToolTip::Measure(TSize& TitleRow, TSize& Text) {
    TCanvas* c = Canvas();
    TitleRow = {0, 0};
    if (!title_.empty()) {
        c->SetFont(Font());
        c->Font()->SetStyle(fsBold);
        TRect r{0, 0, maxTipWidth_, 0};
        DrawText(c, title_, -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        TitleRow.cx = r.Width() + (icon_ != TTI_NONE ? IconSize + Gap : 0);
        TitleRow.cy = std::max(r.Height(), icon_ != TTI_NONE ? IconSize : 0);
    }
    c->SetFont(Font());
    TRect r{0, 0, maxTipWidth_, 0};
    DrawText(c, tipText_, -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    // A single word longer than the limit can widen the measured rectangle, so the width is cut
    // back to maxTipWidth_.
    Text = {std::min(r.Width(), maxTipWidth_), r.Height()};
}

void TBalloonToolTip::Place(const TPoint& At) {
    EnsureWidgetApplication();
    TSize titleRow, text;
    Measure(titleRow, text);
    // For a title row of 122 x 16 and a text of 200 x 30 the width is 200 + 16 = 216 and the
    // height 16 + 6 + 30 + 16 + 14 = 82.
    const int w = std::max(titleRow.cx, text.cx) + 2 * Margin;
    const int h = titleRow.cy + (titleRow.cy ? Gap : 0) + text.cy + 2 * Margin + StemHeight;
    const int sw = Screen ? Screen->Width() : 1024, sh = Screen ? Screen->Height() : 768;
    // Below the pointer with the stem on top; above it when there is no room below.
    stemTip_ = At;
    // With that height on a screen 768 high, a pointer at y 700 would need 782, so the tip goes
    // above it with its top at 618.
    stemOnTop_ = At.Y + h <= sh;
    const int top = stemOnTop_ ? At.Y : At.Y - h;
    int left = At.X - StemInset;
    // Near the right edge the window shifts left and the stem moves within it: at x 1000 on a
    // screen 1024 wide, a tip 216 wide starts at 808 and stemX_ becomes 192. A tip wider than the
    // screen starts at 0.
    left = std::max(0, std::min(left, sw - w));
    // Keeps the stem off the rounded corners. The inner max keeps the upper bound from falling
    // below the lower one, which std::clamp requires.
    stemX_ = std::clamp(At.X - left, Radius, std::max(Radius, w - Radius));
    SetBounds(left, top, w, h);
    SetVisible(true);
    HandleNeeded();
    if (QWidget* win = FrameWidget()) {
        win->move(left, top);
        // The mask depends on the size and the stem's side, so it is renewed at each placing and
        // before the window shows.
        ApplyShape();
        win->show();
        win->raise();
    }
    Invalidate();
}

QWidget* TBalloonToolTip::CreateWidget(QWidget*) {
    auto* w = new TZvWindow(this, nullptr);
    // The stem's tip sits on the pointer: the window must let the pointer through, or the
    // tool would see it leave and pop the tip at once.
    Qt::WindowFlags flags = Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput;
    if (style_ & TTS_ALWAYSTIP) flags |= Qt::WindowStaysOnTopHint;
    w->setWindowFlags(flags);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    return w;
}

void TBalloonToolTip::InitWidget() {
    TCustomControl::InitWidget();
    ApplyAlpha();
    ApplyShape();
}

void TBalloonToolTip::ApplyAlpha() {
    if (QWidget* w = FrameWidget()) w->setWindowOpacity(alpha_ / 255.0);
}

void TBalloonToolTip::ApplyShape() {
    QWidget* w = FrameWidget();
    if (!w || Width() <= 0 || Height() <= 0) return;
    // A display without windows (offscreen) has no shapes to give them.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
    // The window is the balloon: a rounded body and the stem, nothing around them.
    const int bodyTop = stemOnTop_ ? StemHeight : 0;
    const int bodyBottom = stemOnTop_ ? Height() : Height() - StemHeight;
    QPainterPath path;
    path.addRoundedRect(QRectF(0, bodyTop, Width(), bodyBottom - bodyTop), Radius, Radius);
    QPolygonF stem;
    // The stem reaches two pixels into the body, so that no gap opens between them.
    if (stemOnTop_)
        stem << QPointF(stemX_, 0) << QPointF(stemX_, bodyTop + 2) << QPointF(stemX_ + StemHeight, bodyTop + 2);
    else
        stem << QPointF(stemX_, Height()) << QPointF(stemX_, bodyBottom - 2)
             << QPointF(stemX_ + StemHeight, bodyBottom - 2);
    path.addPolygon(stem);
    path.setFillRule(Qt::WindingFill);
    // Filled and outlined two pixels wide, so that the painted frame stays inside the window.
    QBitmap shape(Width(), Height());
    shape.fill(Qt::color0);
    QPainter painter(&shape);
    painter.setPen(QPen(Qt::color1, 2));
    painter.setBrush(Qt::color1);
    painter.drawPath(path);
    painter.end();
    w->setMask(shape);
}

void TBalloonToolTip::Paint() {
    TCanvas* c = Canvas();
    const TColor bk = bkColor_ == clNone ? clInfoBk : bkColor_;
    const TColor fg = textColor_ == clNone ? clInfoText : textColor_;
    // The body's limits must stay the same as in ApplyShape, or the frame would not follow the
    // window's mask.
    const int bodyTop = stemOnTop_ ? StemHeight : 0;
    const int bodyBottom = stemOnTop_ ? Height() : Height() - StemHeight;
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(bk);
    c->Pen()->SetColor(fg);
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetWidth(1);
    // RoundRect takes the full width and height of the corner ellipse, hence twice the radius.
    c->RoundRect(0, bodyTop, Width(), bodyBottom, 2 * Radius, 2 * Radius);
    // The stem: a right triangle whose upright edge falls from the tip onto the body.
    const int edge = stemOnTop_ ? bodyTop : bodyBottom - 1;
    const int tip = stemOnTop_ ? 0 : Height() - 1;
    c->Polygon({{stemX_, tip}, {stemX_, edge}, {stemX_ + StemHeight, edge}});
    // Paints over the frame line under the stem in the background colour, so that stem and body
    // look like one piece. Starting at stemX_ + 1 spares the outline of the upright edge.
    c->Pen()->SetColor(bk);
    c->MoveTo(stemX_ + 1, edge);
    c->LineTo(stemX_ + StemHeight, edge);

    TSize titleRow, text;
    Measure(titleRow, text);
    int y = bodyTop + Margin;
    int x = Margin;
    c->Brush()->SetStyle(bsClear);
    if (!title_.empty()) {
        if (icon_ != TTI_NONE) {
            const TRect ir = Bounds(x, y + (titleRow.cy - IconSize) / 2, IconSize, IconSize);
            c->Brush()->SetStyle(bsSolid);
            c->Pen()->SetColor(clBlack);
            if (icon_ == TTI_WARNING) {
                c->Brush()->SetColor(TColor(0x00C8FF));
                c->Polygon({{ir.Left + IconSize / 2, ir.Top}, {ir.Right - 1, ir.Bottom - 1}, {ir.Left, ir.Bottom - 1}});
            } else {
                c->Brush()->SetColor(icon_ == TTI_INFO ? TColor(0xC06000) : TColor(0x2828DC));
                c->Pen()->SetColor(c->Brush()->Color());
                c->Ellipse(ir);
            }
            // The mark inside: i, ! or x, drawn in lines so no font decides its look.
            c->Pen()->SetColor(icon_ == TTI_WARNING ? clBlack : clWhite);
            c->Pen()->SetWidth(2);
            const int cx = ir.Left + IconSize / 2;
            if (icon_ == TTI_ERROR) {
                c->MoveTo(ir.Left + 5, ir.Top + 5);
                c->LineTo(ir.Right - 5, ir.Bottom - 5);
                c->MoveTo(ir.Right - 5, ir.Top + 5);
                c->LineTo(ir.Left + 5, ir.Bottom - 5);
            } else {
                // Measured from the icon's top, the i has its line from 7 to 12 and its dot at 3;
                // the exclamation mark has its line from 5 to 9 and its dot at 12.
                const bool info = icon_ == TTI_INFO;
                c->MoveTo(cx, ir.Top + (info ? 7 : 5));
                c->LineTo(cx, ir.Bottom - (info ? 4 : 7));
                c->MoveTo(cx, info ? ir.Top + 3 : ir.Bottom - 4);
                c->LineTo(cx, info ? ir.Top + 4 : ir.Bottom - 3);
            }
            // The thin pen and the clear brush come back so that the texts are drawn without a
            // filled background.
            c->Pen()->SetWidth(1);
            c->Brush()->SetStyle(bsClear);
            x += IconSize + Gap;
        }
        c->SetFont(Font());
        c->Font()->SetStyle(fsBold);
        c->Font()->SetColor(fg);
        TRect tr{x, y, Width() - Margin, y + titleRow.cy};
        DrawText(c, title_, -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        y += titleRow.cy + Gap;
    }
    c->SetFont(Font());
    c->Font()->SetColor(fg);
    // The width is the measured one, so the text breaks into the same lines as in Measure.
    TRect r{Margin, y, Margin + text.cx, y + text.cy};
    DrawText(c, tipText_, -1, &r, DT_WORDBREAK | DT_NOPREFIX);
}
