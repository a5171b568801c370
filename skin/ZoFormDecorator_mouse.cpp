// The form decorator's mouse on the frame: caption buttons pressed and released, moving and
// sizing (the window following the mouse, or an inverted outline applied at the release),
// and snapping to the edges of the parent area.
#include <algorithm>
#include <cstdlib>

#include "platform/controls/WindowFrame.h"
#include "platform/rtl/ScopeExit.h"
#include "skin/ZoForms.h"
#include "skin/ZoUtils.h"

TPoint TZoCustomForm::WindowOrigin() {
    TCustomForm* form = GetForm();
    if (!form) return {0, 0};
    // The client origin less the client's place in the window.
    const TPoint origin = form->ClientOrigin();
    const TRect c = form->OwnFrame() ? form->OwnClientRect() : TRect{};
    return {origin.X - c.Left, origin.Y - c.Top};
}

TPoint TZoCustomForm::NormalizePoint(TPoint P) {
    const TPoint o = WindowOrigin();
    return {P.X - o.X, P.Y - o.Y};
}

TRect TZoCustomForm::GetParentRect() {
    TCustomForm* form = GetForm();
    if (!form) return {};
    if (TCustomForm* parent = GetMDIParentForm(); parent && MDIChild()) return MDIClientRect(parent);
    return GetRectOfMonitorContainingWindow(form->Handle(), !stayOnTop_);
}

TRect TZoCustomForm::ApplyGravitation(TRect R) {
    TRect result = R;
    if (!gravitation_->Enabled()) return result;
    TRect v = R;
    if (ShadowShown()) {
        v.Right -= shadow_->Size();
        v.Bottom -= shadow_->Size();
    }
    const TRect p = GetParentRect();
    const int s = gravitation_->Size();
    if (std::abs(v.Left - p.Left) < s) OffsetRect(result, p.Left - v.Left, 0);
    else if (std::abs(v.Right - p.Right) < s) OffsetRect(result, p.Right - v.Right, 0);
    if (std::abs(v.Top - p.Top) < s) OffsetRect(result, 0, p.Top - v.Top);
    else if (std::abs(v.Bottom - p.Bottom) < s) OffsetRect(result, 0, p.Bottom - v.Bottom);
    return result;
}

void TZoCustomForm::MoveWindow(const TRect& R) { MoveWindow(R.Left, R.Top, R.Width(), R.Height()); }

void TZoCustomForm::MoveWindow(int X, int Y, int AWidth, int AHeight) {
    TCustomForm* form = GetForm();
    if (!form) return;
    TControlFreeGuard guard(form);
    auto alive = AliveToken();
    // A window the window manager maximized keeps the place it gave until it lets go of it.
    if (windowState_ != kwsMaximized && !MDIChild() && form->Visible() && form->WindowState() == wsMaximized) {
        form->SetWindowState(wsNormal);
        if (guard.Freed() || alive.expired()) return;
    }
    const bool was = ownMove_;
    ownMove_ = true;
    auto back = ScopeExit([&] {
        if (!alive.expired()) ownMove_ = was;
    });
    form->SetBounds(X, Y, AWidth, AHeight);
    if (guard.Freed() || alive.expired()) return;
    // A window already of that size (the window manager put it there) is laid out for the
    // state it is in now: the shadow band comes and goes with the maximized state.
    const int s = ShadowBand();
    if (fullWidth_ == form->Width() && fullHeight_ == form->Height() &&
        (width_ != std::max(0, fullWidth_ - s) || height_ != std::max(0, fullHeight_ - s)))
        FollowWindowSize();
    if (!guard.Freed()) form->Update();
}

void TZoCustomForm::MoveWindowBy(int DX, int DY) {
    TCustomForm* form = GetForm();
    if ((DX == 0 && DY == 0) || !form) return;
    // The window's size, shadow band included: the form's alone would shrink it each time.
    MoveWindow(form->Left() + DX, form->Top() + DY, form->Width(), form->Height());
}

void TZoCustomForm::DrawDragFrame(const TRect& R) {
    TCustomForm* form = GetForm();
    if (!form || windowState_ == kwsMaximized) return;
    // The outline is drawn on the screen (a window has no picture outside its painting
    // here); an MDI child's bounds are its parent's client window's coordinates.
    TPoint offset{0, 0};
    if (TCustomForm* parent = GetMDIParentForm(); parent && MDIChild()) {
        const TWinControl* client = FindControl(parent->ClientHandle());
        offset = client ? client->ClientOrigin() : parent->ClientOrigin();
    }
    HDC dc = GetWindowDC(nullptr);
    if (!dc) return;
    auto release = ScopeExit([&] { ReleaseDC(nullptr, dc); });
    dc->Brush()->SetStyle(bsClear);
    dc->Pen()->SetStyle(psInsideFrame);
    dc->Pen()->SetColor(clWhite);
    dc->Pen()->SetWidth(2);
    dc->Pen()->SetMode(pmXor);
    auto outline = [&](TRect r) {
        if (r.Width() <= 0 || r.Height() <= 0) return;
        OffsetRect(r, offset.X, offset.Y);
        dc->Rectangle(r);
    };
    outline(dragFrame_);
    outline(R);
    dragFrame_ = R;
}

void TZoCustomForm::NCMouseDown(TMouseButton Button, TShiftState, int X, int Y) {
    if (Button != mbLeft) return;
    downCode_ = hoverCode_ = GetHitTest(X, Y);
    dragStart_ = lastDrag_ = {X, Y};
    const TPoint o = WindowOrigin();
    dragScreen_ = {X + o.X, Y + o.Y};
    if (TCustomForm* form = GetForm()) dragBounds_ = form->BoundsRect();
    UpdateNonClientArea();
    if (downCode_ >= 1 && downCode_ <= 10) {
        dragging2_ = true;
        dragFrame_ = {};
        if (dragging_->DragMode == kfdmBorder) {
            drawingEnabled_ = false;
            outlineDrag_ = true;
        }
    }
    if (TWinControl* c = GetWinControl()) SetCapture(c->Handle());
}

void TZoCustomForm::NCMouseMove(TShiftState Shift, int X, int Y) {
    TCustomForm* form = GetForm();
    if (!form) return;
    if (!(Shift.Contains(ssLeft) && dragging2_)) {
        const int code = GetHitTest(X, Y);
        if (code != hoverCode_) {
            hoverCode_ = code;
            UpdateNonClientArea();
        }
        return;
    }
    // The pointer's way on the screen since the press moves or sizes the bounds the form had
    // then. The window's origin, which the window points are taken against, has followed
    // the moves asked so far only when the window system got round to them.
    const TPoint o = WindowOrigin();
    const int dx = X + o.X - dragScreen_.X, dy = Y + o.Y - dragScreen_.Y;
    TRect b = form->BoundsRect();
    const bool sizing = dragging_->Sizeable && windowState_ == kwsNormal;
    const TPoint least = GetMinTrackSize(), most = GetMaxTrackSize();
    // An edge follows the pointer until the size reaches a limit, where it stops; the
    // opposite edge stays where it was.
    auto within = [](int size, int low, int high) { return std::max(low, std::min(size, high)); };
    auto left = [&] {
        b.Right = dragBounds_.Right;
        b.Left = b.Right - within(b.Right - (dragBounds_.Left + dx), least.X, most.X);
    };
    auto top = [&] {
        b.Bottom = dragBounds_.Bottom;
        b.Top = b.Bottom - within(b.Bottom - (dragBounds_.Top + dy), least.Y, most.Y);
    };
    auto right = [&] {
        b.Left = dragBounds_.Left;
        b.Right = b.Left + within(dragBounds_.Right + dx - b.Left, least.X, most.X);
    };
    auto bottom = [&] {
        b.Top = dragBounds_.Top;
        b.Bottom = b.Top + within(dragBounds_.Bottom + dy - b.Top, least.Y, most.Y);
    };
    switch (downCode_) {
    case 1:
        if (dragging_->Moveable && windowState_ != kwsMaximized) {
            b = dragBounds_;
            OffsetRect(b, dx, dy);
            b = ApplyGravitation(b);
        }
        break;
    case 2: if (sizing) left(); break;
    case 3: if (sizing) top(); break;
    case 4: if (sizing) right(); break;
    case 5: if (sizing) bottom(); break;
    case 7: if (sizing) top(), left(); break;
    case 8: if (sizing) top(), right(); break;
    case 9: if (sizing) bottom(), left(); break;
    case 10: if (sizing) bottom(), right(); break;
    default: break;
    }
    if (dragging_->DragMode == kfdmFullDrag) {
        auto alive = AliveToken();
        MoveWindow(b);
        if (alive.expired()) return;
        hoverCode_ = GetHitTest(X, Y);
        UpdateNonClientArea();
    } else {
        DrawDragFrame(b);
    }
    lastDrag_ = {X, Y};
}

void TZoCustomForm::NCMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    const int code = GetHitTest(X, Y);
    auto alive = AliveToken();
    if (Button == mbLeft) {
        ReleaseCapture();
        if (Shift.Contains(ssDouble)) {
            if (downCode_ == 1 && borderIcons_.Contains(kbiMaximize)) {
                // Back from maximized is a restore, not another maximize.
                if (windowState_ == kwsMinimized || windowState_ == kwsMaximized) Restore();
                else Maximize();
                if (!alive.expired()) downCode_ = 0, dragging2_ = false;
                return;
            }
            if (downCode_ == 17) {
                Close();
                if (!alive.expired()) downCode_ = 0, dragging2_ = false;
                return;
            }
        }
        if (downCode_ == code) {
            switch (code) {
            case 11: Close(); break;
            case 12: Help(); break;
            case 13: Minimize(); break;
            case 14: Maximize(); break;
            case 15: Rollup(); break;
            case 16: MinToTray(); break;
            case 17: SysMenu(); break;
            default: break;
            }
            if (alive.expired()) return;
        }
        if (!outlineDrag_) {
            UpdateNonClientArea();
        } else {
            DrawDragFrame({});
            const TZoFormDragMode mode = dragging_->DragMode;
            dragging_->DragMode = kfdmFullDrag;
            {
                auto putBack = ScopeExit([&] {
                    if (!alive.expired()) dragging_->DragMode = mode;
                });
                NCMouseMove({ssLeft}, X, Y);
            }
            if (alive.expired()) return;
            outlineDrag_ = false;
            drawingEnabled_ = true;
            UpdateNonClientArea();
            if (TCustomForm* form = GetForm()) form->Invalidate();
        }
        downCode_ = 0;
        dragging2_ = false;
    }
    if (Button == mbRight && code == 1) {
        if (TCustomForm* form = GetForm()) {
            const TRect c = GetClientBounds();
            sysMenuPos_ = form->ClientToScreen({X - c.Left, Y - c.Top});
            SysMenu();
            if (alive.expired()) return;
            sysMenuPos_ = {0, 0};
        }
    }
    downCode_ = 0;
}

void TZoCustomForm::WMNCMouse(TMessage& m) {
    MessageHandled();
    const TPoint p = NormalizePoint({Smallint(m.LParamLo()), Smallint(m.LParamHi())});
    auto alive = AliveToken();
    switch (m.Msg) {
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN: {
        const bool left = m.Msg == WM_NCLBUTTONDOWN;
        if (!active_)
            if (TCustomForm* form = GetForm(); form && form->Visible()) form->SetFocus();
        if (alive.expired()) return;
        // A dropped-down combo box of the library closes here once the combo box exists.
        mouseButtons_ = left ? TShiftState{ssLeft} : TShiftState{ssRight};
        NCMouseDown(left ? mbLeft : mbRight, mouseButtons_, p.X, p.Y);
        if (!alive.expired()) m.Result = 0;
        return;
    }
    case WM_NCLBUTTONUP:
    case WM_NCRBUTTONUP:
        mouseButtons_ = {};
        NCMouseUp(m.Msg == WM_NCLBUTTONUP ? mbLeft : mbRight, {}, p.X, p.Y);
        if (!alive.expired()) m.Result = 0;
        return;
    case WM_NCLBUTTONDBLCLK:
        NCMouseDown(mbLeft, {ssLeft, ssDouble}, p.X, p.Y);
        if (alive.expired()) return;
        NCMouseUp(mbLeft, {ssLeft, ssDouble}, p.X, p.Y);
        if (alive.expired()) return;
        mouseButtons_ = {};
        m.Result = 1;
        return;
    case WM_NCMOUSEMOVE:
        NCMouseMove(mouseButtons_, p.X, p.Y);
        if (!alive.expired()) m.Result = 0;
        return;
    default: return;
    }
}

void TZoCustomForm::WMClientMouse(TMessage& m) {
    // Not handled: the form sees its client mouse as ever. After a press on the frame the
    // mouse is captured and its moves and release arrive here in client coordinates.
    TCustomForm* form = GetForm();
    if (!form) return;
    const bool held = mouseButtons_.Contains(ssLeft);
    if (m.Msg == WM_MOUSEMOVE && hoverCode_ != 0 && !held) {
        hoverCode_ = 0;
        UpdateNonClientArea();
    }
    if (!held) return;
    const TPoint p = NormalizePoint(form->ClientToScreen({Smallint(m.LParamLo()), Smallint(m.LParamHi())}));
    if (m.Msg == WM_MOUSEMOVE) {
        NCMouseMove(mouseButtons_, p.X, p.Y);
    } else {
        mouseButtons_ = {};
        NCMouseUp(mbLeft, {}, p.X, p.Y);
    }
}
