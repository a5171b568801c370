// Dragging controls and docking them: the one drag that can run, the dock sites, and the
// floating host form. Everything goes through messages, so a drag runs the same from the
// mouse and from a test's Perform.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/controls/Controls.h"
#include "platform/controls/DockHost.h"
#include "platform/graphics/Gdi.h"

namespace {
struct TDragRun {
    TControl* control = nullptr;
    TDragKind kind = dkDrag;
    std::unique_ptr<TDragDockObject> own;
    TDragDockObject* obj = nullptr;
    bool started = false;
    TPoint start;
    TPoint pos;
    int threshold = 5;
    TControl* target = nullptr;
    bool accepted = false;
    int inMessage = 0;
    int pendingEnd = -1;  // -1 none, else the Drop of an EndDrag asked for inside a message
    TObject* source = nullptr;  // a plain drag's own object from OnStartDrag, else none
};
TDragRun* gRun = nullptr;
// The dock sites in the order they became ones: made with the first and freed with the last,
// so that a program without dock sites runs nothing for them at its start or its exit.
std::vector<TWinControl*>* gDockSites = nullptr;

void ForgetDockSite(const TControl* Control) {
    if (!gDockSites) return;
    std::erase_if(*gDockSites, [Control](TWinControl* w) { return static_cast<const TControl*>(w) == Control; });
    if (gDockSites->empty()) {
        delete gDockSites;
        gDockSites = nullptr;
    }
}

bool Within(const TControl* c, const TControl* ancestor) {
    for (; c; c = c->Parent())
        if (c == ancestor) return true;
    return false;
}

bool VisibleChain(const TControl* c) {
    for (; c; c = c->Parent())
        if (!c->Visible()) return false;
    return true;
}

TRect ClientOnScreen(const TWinControl* c) {
    TPoint o = c->ClientOrigin();
    return Bounds(o.X, o.Y, c->ClientWidth(), c->ClientHeight());
}

LRESULT SendDrag(TDragRun* run, TControl* target, TDragMessage m, TObject* source) {
    TDragRec rec;
    rec.Pos = run->pos;
    rec.Source = source;
    rec.Target = target;
    rec.Docking = run->kind == dkDock;
    ++run->inMessage;
    LRESULT r = target->Perform(CM_DRAG, WPARAM(m), LPARAM(&rec));
    --run->inMessage;
    return r;
}

TObject* DragSource(TDragRun* run) {
    if (run->kind == dkDock) return run->obj;
    return run->source ? run->source : static_cast<TObject*>(run->control);
}

TControl* FindTarget(TDragRun* run) {
    if (run->kind == dkDrag) return FindDragTarget(run->pos, false);
    TWinControl* best = nullptr;
    long long bestArea = 0;
    for (TWinControl* site : gDockSites ? std::vector<TWinControl*>(*gDockSites) : std::vector<TWinControl*>()) {
        if (Within(site, run->control) || !VisibleChain(site)) continue;
        TRect r;
        bool can = true;
        site->GetSiteInfo(run->control, r, run->pos, can);
        if (!can || !PtInRect(r, run->pos)) continue;
        // Nested sites: the innermost one under the pointer takes the control.
        long long area = (long long)r.Width() * r.Height();
        if (!best || area < bestArea) best = site, bestArea = area;
    }
    return best;
}

// A docking control's outline under the pointer at pos, held where it was grabbed.
void FollowPointer(TDragDockObject* obj, const TControl* c, TPoint pos) {
    obj->DragPos = pos;
    obj->DockRect = Bounds(pos.X - obj->GrabOffset.X, pos.Y - obj->GrabOffset.Y, c->Width(), c->Height());
}

TPoint TargetPoint(TObject* target, TPoint screen) {
    if (auto* c = dynamic_cast<TControl*>(target)) return c->ScreenToClient(screen);
    return screen;
}

// Ends the drag: the drop goes to the accepting target, else (dock drags) the control floats.
void Finish(bool drop) {
    std::unique_ptr<TDragRun> run(gRun);
    gRun = nullptr;  // handlers below may start a new drag
    // The drag took the release that would have ended the press's capture.
    ReleaseCapture();
    TControl* c = run->control;
    if (!c) return;  // freed during the drag
    TControlFreeGuard guard(c);
    TObject* endTarget = nullptr;
    if (run->started) {
        TControl* target = run->target;
        bool dropHere = drop && target && run->accepted;
        if (run->obj) run->obj->Dropped = drop;
        if (target) SendDrag(run.get(), target, dropHere ? dmDragDrop : dmDragLeave, DragSource(run.get()));
        if (guard.Freed()) return;
        if (run->kind == dkDock) {
            if (dropHere) {
                if (c->Parent() == target) endTarget = target;
            } else if (drop) {
                c->ManualFloat(run->obj->DockRect);
                if (guard.Freed()) return;
                if (c->Floating()) endTarget = c->Parent();
            }
        } else if (dropHere) {
            endTarget = target;
        }
    }
    TPoint p = TargetPoint(endTarget, run->pos);
    if (run->kind == dkDock) c->DoEndDock(endTarget, p.X, p.Y);
    else c->DoEndDrag(endTarget, p.X, p.Y);
}

void FinishIfAsked() {
    if (!gRun || gRun->inMessage) return;
    if (!gRun->control) Finish(false);
    else if (gRun->pendingEnd >= 0) Finish(gRun->pendingEnd == 1);
}

void MoveTo(TPoint pos) {
    TDragRun* run = gRun;
    run->pos = pos;
    if (!run->control) return;
    if (!run->started) {
        if (std::abs(pos.X - run->start.X) < run->threshold && std::abs(pos.Y - run->start.Y) < run->threshold)
            return;
        run->started = true;
    }
    if (run->obj) FollowPointer(run->obj, run->control, pos);
    TControl* t = FindTarget(run);
    TObject* src = DragSource(run);
    if (t != run->target) {
        if (TControl* old = run->target) SendDrag(run, old, dmDragLeave, src);
        run->accepted = false;
        run->target = t;
        if (run->control && t && run->target == t) run->accepted = SendDrag(run, t, dmDragEnter, src) != 0;
    } else if (t) {
        run->accepted = SendDrag(run, t, dmDragMove, src) != 0;
    }
    if (run->obj) {
        run->obj->DragTarget = dynamic_cast<TWinControl*>(run->target);
        run->obj->Accepted = run->accepted;
    }
}
}  // namespace

// ---- The drag ---------------------------------------------------------------------------
void TControl::BeginDrag(bool Immediate, int Threshold) {
    if (gRun) return;
    auto run = std::make_unique<TDragRun>();
    run->control = this;
    run->kind = dragKind_;
    run->start = run->pos = GetCursorPos();
    run->threshold = Threshold < 0 ? 5 : Threshold;
    run->started = Immediate;
    if (run->kind == dkDock) {
        run->own = std::make_unique<TDragDockObject>();
        TDragDockObject* obj = run->own.get();
        DoStartDock(obj);
        run->obj = obj ? obj : run->own.get();
        run->obj->Control = this;
        TPoint o = ClientToScreen({0, 0});
        // Grabbed outside the control (torn off from afar): it comes under the pointer.
        run->obj->GrabOffset = {std::clamp(run->pos.X - o.X, 0, std::max(0, Width() - 1)),
                                std::clamp(run->pos.Y - o.Y, 0, std::max(0, Height() - 1))};
        FollowPointer(run->obj, this, run->pos);
    } else {
        DoStartDrag(run->source);
        if (gRun) return;  // the handler started a drag of its own
    }
    gRun = run.release();
    if (Immediate) {
        MoveTo(gRun->pos);
        FinishIfAsked();
    }
}

void TControl::EndDrag(bool Drop) {
    if (!gRun || gRun->control != this) return;
    if (gRun->inMessage) gRun->pendingEnd = Drop ? 1 : 0;
    else Finish(Drop);
}

bool TControl::Dragging() const { return gRun && gRun->control == this; }

TDragDockObject* DragDockObject() { return gRun ? gRun->obj : nullptr; }

bool DragMouseMessage(TControl* Receiver, TMessage& Message) {
    if (!gRun) return false;
    switch (Message.Msg) {
    case WM_MOUSEMOVE: {
        auto& m = reinterpret_cast<TWMMouse&>(Message);
        MoveTo(Receiver->ClientToScreen({m.XPos, m.YPos}));
        // A plain drag shows whether it may drop here.
        if (gRun->kind == dkDrag && gRun->started && gRun->control) {
            auto* w = dynamic_cast<TWinControl*>(Receiver);
            SetCursorShape(w ? w : Receiver->Parent(), gRun->accepted ? gRun->control->DragCursor() : crNoDrop);
        }
        FinishIfAsked();
        return true;
    }
    case WM_LBUTTONUP: {
        auto& m = reinterpret_cast<TWMMouse&>(Message);
        MoveTo(Receiver->ClientToScreen({m.XPos, m.YPos}));
        if (gRun && !gRun->inMessage) Finish(gRun->control && gRun->pendingEnd != 0);
        return true;
    }
    case WM_RBUTTONDOWN:
        if (!gRun->inMessage) Finish(false);
        return true;
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK:
        return true;
    case WM_KEYDOWN: case CN_KEYDOWN:
        if (Message.WParam != VK_ESCAPE) return false;
        if (!gRun->inMessage) Finish(false);
        return true;
    default:
        return false;
    }
}

void DragControlFreed(TControl* Control) {
    // Called from ~TControl, where the control is no longer a TWinControl to dynamic_cast.
    ForgetDockSite(Control);
    if (!gRun) return;
    if (gRun->target == Control) gRun->target = nullptr, gRun->accepted = false;
    if (gRun->control != Control) return;
    gRun->control = nullptr;
    if (!gRun->inMessage) Finish(false);
}

void TControl::DragDrop(TObject* Source, int X, int Y) {
    if (OnDragDrop) OnDragDrop(this, Source, X, Y);
}

void TControl::DoStartDock(TDragDockObject*& DragObject) {
    if (OnStartDock) OnStartDock(this, DragObject);
}

void TControl::DoStartDrag(TObject*& DragObject) {
    if (OnStartDrag) OnStartDrag(this, DragObject);
}

void TControl::DoEndDock(TObject* Target, int X, int Y) {
    if (OnEndDock) OnEndDock(this, Target, X, Y);
}

void TControl::DoEndDrag(TObject* Target, int X, int Y) {
    if (OnEndDrag) OnEndDrag(this, Target, X, Y);
}

// ---- Floating and docking ----------------------------------------------------------------
bool TControl::Floating() const { return dynamic_cast<TFloatDockForm*>(parent_) != nullptr; }

void TControl::ManualFloat(const TRect& ScreenRect) {
    auto* host = dynamic_cast<TFloatDockForm*>(parent_);
    if (!host) {
        if (parent_ && parent_->DockSite() && !parent_->DoUnDock(nullptr, this)) return;
        host = new TFloatDockForm(nullptr);
        host->SetCaption(Caption());
    }
    const int b = TFloatDockForm::Border, g = TFloatDockForm::GripHeight;
    host->SetBounds(ScreenRect.Left - b, ScreenRect.Top - g - b, ScreenRect.Width() + 2 * b,
                    ScreenRect.Height() + g + 2 * b);
    if (parent_ != host) SetParent(host);
    SetBounds(b, g + b, ScreenRect.Width(), ScreenRect.Height());
    if (!Visible()) Show();
    host->Show();
}

bool TControl::ManualDock(TWinControl* Site, TPoint Pos) {
    if (!Site || Within(Site, this)) return false;
    TWinControl* old = parent_;
    if (old && old != Site && old->DockSite() && !old->DoUnDock(Site, this)) return false;
    // Placed first, so that the site lays it out where it was dropped.
    SetBounds(Pos.X, Pos.Y, Width(), Height());
    if (old != Site) SetParent(Site);
    return true;
}

void TWinControl::SetDockSite(bool v) {
    if (v == dockSite_) return;
    dockSite_ = v;
    if (!v) {
        ForgetDockSite(this);
        return;
    }
    if (!gDockSites) gDockSites = new std::vector<TWinControl*>;
    gDockSites->push_back(this);
}

void TWinControl::DockOver(TDragDockObject* Source, int X, int Y, TDragState State, bool& Accept) {
    if (OnDockOver) OnDockOver(this, Source, X, Y, State, Accept);
}

void TWinControl::DockDrop(TDragDockObject* Source, int X, int Y) {
    if (!Source || !Source->Control) return;
    if (!Source->Control->ManualDock(this, ScreenToClient({Source->DockRect.Left, Source->DockRect.Top}))) return;
    if (OnDockDrop) OnDockDrop(this, Source, X, Y);
}

void TWinControl::GetSiteInfo(TControl* DockClient, TRect& InfluenceRect, TPoint MousePos, bool& CanDock) {
    InfluenceRect = ClientOnScreen(this);
    InflateRect(InfluenceRect, 10, 10);
    if (OnGetSiteInfo) OnGetSiteInfo(this, DockClient, InfluenceRect, MousePos, CanDock);
}

bool TWinControl::DoUnDock(TWinControl* NewTarget, TControl* Client) {
    bool allow = true;
    if (OnUnDock) OnUnDock(this, Client, NewTarget, allow);
    return allow;
}

// ---- The floating host ------------------------------------------------------------------
TFloatDockForm::TFloatDockForm(TComponent* AOwner) : TCustomForm(AOwner) {
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    SetColor(clBtnFace);
}

void TFloatDockForm::Dispatch(TMessage& Message) {
    // Docked from here with the button still down: the toolkit keeps sending the rest of the
    // press to this (hidden) window; it belongs to whoever took the capture since.
    if (Message.Msg >= WM_MOUSEMOVE && Message.Msg <= WM_MBUTTONDBLCLK && !DockClient()) {
        TWinControl* owner = FindControl(GetCapture());
        if (owner && owner != this) {
            auto& m = reinterpret_cast<TWMMouse&>(Message);
            const TPoint p = owner->ScreenToClient(ClientToScreen({m.XPos, m.YPos}));
            Message.Result = owner->Perform(Message.Msg, Message.WParam, MakeLParam(p.X, p.Y));
            return;
        }
    }
    TCustomForm::Dispatch(Message);
    // Its control left: the host has no more use.
    if (Message.Msg == CM_CONTROLLISTCHANGE && Message.LParam == 0 && !Destroying()) {
        Hide();
        Release();
    }
}

void TFloatDockForm::Paint() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    DrawEdge(c, r, BDR_RAISED, BF_RECT);
    TRect grip{Border, Border, r.Right - Border, Border + GripHeight};
    c->Brush()->SetColor(clActiveCaption);
    c->FillRect(grip);
    c->Font()->SetColor(clCaptionText);
    c->Brush()->SetStyle(bsClear);
    c->TextOut(grip.Left + 3, grip.Top + (GripHeight - c->TextHeight("Wg")) / 2, Caption());
    TCustomForm::Paint();
}

void TFloatDockForm::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomForm::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft && Y < Border + GripHeight)
        if (TControl* c = DockClient()) c->BeginDrag(false);
}
