/*
 * Wraps seven platform controls in one template that paints their background and edge itself and,
 * where the look asks for it, keeps a pair of in-place bars. A message goes to the bars first;
 * erasing and frame painting are then done here, mouse enter and leave also set the hot flag, and
 * the rest goes to the platform's class. The look constants carry the differences between members,
 * while the grids add a window border and the mask edit its alignment and key handling. The frame
 * stands apart: it has the parent draw behind it on a canvas whose origin is shifted to match.
 */
#include "skin/Zo_controls_std.h"

#include <algorithm>

#include "platform/graphics/Gdi.h"
#include "platform/rtl/ScopeExit.h"
#include "skin/ZoUtils.h"

// ---- The common part ----------------------------------------------------------------------------
template <class Base>
TZoStandardControl<Base>::TZoStandardControl(TComponent* AOwner, const TZoStandardLook& Look)
    : Base(AOwner), look_(Look) {
    if (look_.scrollBars)
        sub_ = std::make_unique<TZoSubScrollBar>(
            this, [this](TZoCustomScrollBar*& ScrollBar, TComponent* Owner) { CreateScrollBar(ScrollBar, Owner); });
    // The edge is drawn over the platform's border after each paint.
    this->SetNonClientPaint(true);
}

template <class Base>
TZoStandardControl<Base>::~TZoStandardControl() {
    // The bars lie on our parent: they go before we do, and never see us half-destroyed.
    if (sub_) {
        // Detaching comes first: it ends the bars' free notification on this control and takes
        // them off the parent, so deleting them afterwards touches neither.
        sub_->SetControl(nullptr);
        sub_.reset();
    }
}

template <class Base>
void TZoStandardControl<Base>::CreateScrollBar(TZoCustomScrollBar*& ScrollBar, TComponent* Owner) {
    ScrollBar = new TZoCustomScrollBar(Owner);
}

template <class Base>
void TZoStandardControl<Base>::SetParent(TWinControl* AParent) {
    // The bars are siblings of this control, not children, so they have to be moved along with it.
    Base::SetParent(AParent);
    if (sub_) sub_->SetParent(AParent);
}

template <class Base>
void TZoStandardControl<Base>::ScrollBarChanged(int Bar) {
    Base::ScrollBarChanged(Bar);
    if (sub_) sub_->ScrollBarChanged(Bar);
}

template <class Base>
void TZoStandardControl<Base>::PaintBuffer(TCanvas* Canvas, const TRect& R) {
    FillRect(Canvas, R, this->Color());
}

template <class Base>
void TZoStandardControl<Base>::PaintBorder(TCanvas* Canvas, TRect R) {
    // Painted before the edge, which then runs over it. In a 200 x 100 window a size of 25 fills
    // 175,75 to 200,100, of which only the part outside the client area survives the clipping in
    // WndProc.
    if (look_.cornerSquare > 0)
        FillRect(Canvas, R.Right - look_.cornerSquare, R.Bottom - look_.cornerSquare, R.Right, R.Bottom, clBtnFace);
    DrawEdge(Canvas, R, clBtnShadow, clBtnHighlight);
    // The edge is two nested one-pixel rings. R stays shrunk afterwards, so in a 200 x 100 window
    // the grid corner fills 179,79 to 199,99.
    InflateRect(R, -1, -1);
    DrawEdge(Canvas, R, cl3DDkShadow, clBtnFace);
    if (look_.gridCorner && this->WindowScrollBars() == ssBoth)
        FillRect(Canvas, R.Right - 20, R.Bottom - 20, R.Right, R.Bottom, clBtnFace);
}

template <class Base>
void TZoStandardControl<Base>::WndProc(TMessage& Message) {
    if (sub_) sub_->SubWndProc(Message);
    switch (Message.Msg) {
    case WM_ERASEBKGND:
        if (auto* dc = reinterpret_cast<TCanvas*>(Message.WParam)) {
            TRect r{0, 0, this->Width(), this->Height()};
            InflateRect(r, 2, 2);
            PaintBuffer(dc, r);
        }
        // Set even without a canvas: the message ends here, so the platform never erases with its
        // own brush.
        Message.Result = 1;
        return;
    case WM_NCPAINT: {
        // The platform's frame has to come first, or it would cover the edge.
        if (look_.platformFrameFirst) Base::WndProc(Message);
        auto* dc = reinterpret_cast<TCanvas*>(Message.WParam);
        Message.Result = 0;
        if (!dc) return;
        TRect r{0, 0, this->Width(), this->Height()};
        // Without a border the edge lies outside the window.
        if (this->BorderStyle() == bsNone) InflateRect(r, 2, 2);
        // The clipping set below must not outlast this message; the guard puts it back on every
        // way out.
        const int save = SaveDC(dc);
        auto restore = ScopeExit([&] { RestoreDC(dc, save); });
        // The client area, kept inside the two-pixel edge even where the platform's own
        // frame is thinner.
        TRect client = WindowClientArea(this);
        // With a one-pixel frame in a 200 x 100 window, the client area 1,1,199,99 becomes
        // 2,2,198,98. Without a border r starts at -2,-2, so the limits are the window itself.
        client = {std::max(client.Left, r.Left + 2), std::max(client.Top, r.Top + 2),
                  std::min(client.Right, r.Right - 2), std::min(client.Bottom, r.Bottom - 2)};
        // Keeps the corner squares, which reach further in than the edge, off the control's
        // contents.
        ExcludeClipRect(dc, client.Left, client.Top, client.Right, client.Bottom);
        PaintBorder(dc, r);
        return;
    }
    case CM_MOUSEENTER:
        Base::WndProc(Message);
        // Set before the hook runs, so that MouseEnter already sees Hot() as true; leaving works
        // the same way.
        hot_ = true;
        MouseEnter();
        return;
    case CM_MOUSELEAVE:
        Base::WndProc(Message);
        hot_ = false;
        MouseLeave();
        return;
    default:
        Base::WndProc(Message);
    }
}

// The template's bodies are in this unit, so a new base class needs its own line here or it will
// not link.
template class TZoStandardControl<TStringGrid>;
template class TZoStandardControl<TDrawGrid>;
template class TZoStandardControl<TMemo>;
template class TZoStandardControl<TMaskEdit>;
template class TZoStandardControl<TScrollBox>;
template class TZoStandardControl<TTreeView>;
template class TZoStandardControl<TListView>;

// ---- Members -------------------------------------------------------------------------------------
namespace {
// The fields in order: scrollBars, cornerSquare, gridCorner, platformFrameFirst.
constexpr TZoStandardLook kGridLook{true, 0, true, false};
constexpr TZoStandardLook kViewLook{true, 25, false, false};
constexpr TZoStandardLook kMemoLook{true, 25, false, true};
constexpr TZoStandardLook kMaskEditLook{false, 0, false, false};
}  // namespace

template <class Base>
TZoStandardGrid<Base>::TZoStandardGrid(TComponent* AOwner) : TZoStandardControl<Base>(AOwner, kGridLook) {
    // Sets the style the base already has, only to give the window the border that goes with it.
    SetBorderStyle(this->BorderStyle());
}

template <class Base>
void TZoStandardGrid<Base>::SetBorderStyle(TBorderStyle Value) {
    Base::SetBorderStyle(Value);
    this->SetWindowBorder(Value == bsSingle ? wbSunken3D : wbNone);
}

template class TZoStandardGrid<TStringGrid>;
template class TZoStandardGrid<TDrawGrid>;

TZoCustomMemo::TZoCustomMemo(TComponent* AOwner) : TZoStandardControl(AOwner, kMemoLook) {}

TZoCustomScrollBox::TZoCustomScrollBox(TComponent* AOwner) : TZoStandardControl(AOwner, kViewLook) {}

TZoCustomTreeView::TZoCustomTreeView(TComponent* AOwner) : TZoStandardControl(AOwner, kViewLook) {}

TZoCustomListView::TZoCustomListView(TComponent* AOwner) : TZoStandardControl(AOwner, kViewLook) {}

// ---- Mask edit -----------------------------------------------------------------------------------
TZoCustomMaskEdit::TZoCustomMaskEdit(TComponent* AOwner) : TZoStandardControl(AOwner, kMaskEditLook) {}

void TZoCustomMaskEdit::SetTextAlign(TAlignment Value) {
    if (Value == textAlign_) return;
    textAlign_ = Value;
    // Alignment is a window style read when the window is made, so the new value is stored before
    // the window is built again.
    RecreateWnd();
}

void TZoCustomMaskEdit::CreateParams(TCreateParams& Params) {
    // The base fills in the style first; its alignment bits are then cleared, so that at most one
    // is set. Left alignment needs no bit.
    TZoStandardControl::CreateParams(Params);
    // One line still: the alignment styles work on a one-line edit here.
    Params.Style &= ~DWORD(ES_MULTILINE | ES_CENTER | ES_RIGHT);
    if (textAlign_ == taRightJustify) Params.Style |= ES_RIGHT;
    else if (textAlign_ == taCenter) Params.Style |= ES_CENTER;
}

void TZoCustomMaskEdit::WndProc(TMessage& Message) {
    if (Message.Msg == WM_KEYDOWN) {
        // The key is rewritten in the message itself, so the base class handles it as a real left
        // or right arrow.
        if (Message.WParam == VK_UP) Message.WParam = VK_LEFT;
        else if (Message.WParam == VK_DOWN) Message.WParam = VK_RIGHT;
    } else if (Message.Msg == WM_CHAR && Message.WParam == 13) {
        // Dropped before the base class or the common part sees it; the key-down message of Enter
        // still passes.
        return;
    }
    TZoStandardControl::WndProc(Message);
}

// ---- Frame ---------------------------------------------------------------------------------------
TZoFrame::TZoFrame(TComponent* AOwner) : TFrame(AOwner) {}

void TZoFrame::PaintOwnerBackground(TCanvas* DC) {
    TWinControl* parent = Parent();
    if (!parent || !DC) return;
    const int save = SaveDC(DC);
    auto restore = ScopeExit([&] { RestoreDC(DC, save); });
    // P is the frame's client origin in the parent's coordinates. For P = 30,40 the origin moves
    // by -30,-40, so the parent's point 30,40 lands on the frame's 0,0, and BoundsRect, also in
    // parent coordinates, names the right piece.
    const TPoint P = parent->ScreenToClient(ClientOrigin());
    MoveWindowOrg(DC, -P.X, -P.Y);
    AskParent(parent, DC, BoundsRect(), ComponentState() & csDesigning);
}

void TZoFrame::PerformEraseBackground(TControl* Control, TCanvas* DC) {
    if (!Control || !Control->Parent() || !DC) return;
    const int save = SaveDC(DC);
    auto restore = ScopeExit([&] { RestoreDC(DC, save); });
    // The same shift by Left and Top, for a control that draws on its own canvas; the guard undoes
    // it after the parent has painted.
    MoveWindowOrg(DC, -Control->Left(), -Control->Top());
    Control->Parent()->Perform(WM_ERASEBKGND, WPARAM(DC), LPARAM(DC));
}

void TZoFrame::Dispatch(TMessage& Message) {
    if (Message.Msg == WM_ERASEBKGND) {
        // No parent here buffers its painting twice: the background always comes by request.
        PaintOwnerBackground(reinterpret_cast<TCanvas*>(Message.WParam));
        Message.Result = 1;
        return;
    }
    TFrame::Dispatch(Message);
}

void TZoFrame::PaintWindow(TCanvas* Canvas) {
    // Nothing of its own: what lies behind, then the windowless children (by the caller).
    PaintOwnerBackground(Canvas);
}
