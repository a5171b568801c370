#include "controls/VekPicture.h"

#include <cmath>

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/Version.h"

// ---- TIPicture --------------------------------------------------------------------------
void TIPicture::Assign(TPersistent* Source) {
    if (AssignData(Source) || Source) return;
    Changed();
    if (OnClear) OnClear(this);
}

void TIPicture::Draw(TCanvas* canvas, const TRect& r) {
    if (Empty() || !Decoded()) return;
    TRect at = r;
    OffsetRect(at, FrameLeft(), FrameTop());
    if (!doubleBuffered_) {
        Render(canvas, at);
        return;
    }
    TBitmap buffer(Width(), Height(), pf24bit);
    TCanvas* b = buffer.Canvas();
    b->Brush()->SetColor(backgroundColor_);
    b->Pen()->SetColor(backgroundColor_);
    b->Rectangle(0, 0, Width(), Height());
    Render(b, TRect{0, 0, Width(), Height()});
    canvas->StretchDraw(at, &buffer);
}

void TIPicture::LoadFromResourceName(HINSTANCE, const AnsiString& ResName) {
    LoadResourceIfPresent(ResName);
}

void TIPicture::LoadFromURL(const AnsiString& url) { LoadFromLocalURL(url, url_); }

// ---- THelperWnd -------------------------------------------------------------------------
THelperWnd::THelperWnd(TComponent* AOwner) : TWinControl(AOwner) {}
THelperWnd::~THelperWnd() = default;

void THelperWnd::CreateWnd() {
    TWinControl::CreateWnd();
    timer_ = std::make_unique<TTimer>(nullptr);
    timer_->SetInterval(10);
    timer_->SetOnTimer([this](TObject*) { Perform(WM_TIMER, 500, 0); });
}

void THelperWnd::DestroyWnd() {
    timer_.reset();
    TWinControl::DestroyWnd();
}

void THelperWnd::WndProc(TMessage& Message) {
    if (Message.Msg == WM_TIMER) {
        // The handler may free this window: it runs from a copy.
        TNotifyEvent handler = OnTimer;
        if (handler) handler(this);
        return;
    }
    TWinControl::WndProc(Message);
}

// ---- TVekPicture ------------------------------------------------------------------------
TVekPicture::TVekPicture(TComponent* AOwner)
    : TGraphicControl(AOwner), picture_(std::make_unique<TIPicture>()) {
    SetBounds(Left(), Top(), 100, 100);
    picture_->OnChange = [this](TObject* s) { PictureChanged(s); };
    picture_->OnFrameChange = [this](TObject* s) { FrameChanged(s); };
    picture_->OnClear = [this](TObject* s) { PictureCleared(s); };
}

TVekPicture::~TVekPicture() { FreeHelper(); }

void TVekPicture::FreeHelper() {
    THelperWnd* h = helper_;
    helper_ = nullptr;
    delete h;
}

void TVekPicture::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == helper_) helper_ = nullptr;
}

AnsiString TVekPicture::Version() const { return VersionText(0x01030000); }

void TVekPicture::SetIPicture(TIPicture* Value) {
    picture_->Assign(Value);
    Invalidate();
}

void TVekPicture::SetPicturePosition(TPicturePosition v) {
    if (v == position_) return;
    position_ = v;
    Invalidate();
}

void TVekPicture::SetStretchMode(TStretchMode v) {
    if (v == stretchMode_) return;
    stretchMode_ = v;
    Invalidate();
}

void TVekPicture::SetAutoSizeP(bool v) {
    autoSize_ = v;
    if (v && !picture_->Empty()) SetBounds(Left(), Top(), picture_->Width(), picture_->Height());
}

void TVekPicture::SetAnimate(bool v) {
    if (v == animate_) return;
    animate_ = v;
    if (ComponentState() & csDesigning) return;
    if (v) {
        helper_ = new THelperWnd(nullptr);
        helper_->FreeNotification(this);
        helper_->SetParent(Parent());
        helper_->OnTimer = [this](TObject* s) { Timer(s); };
        ticks_ = 0;
        nextSwitch_ = 0;
        failed_ = false;
    } else {
        FreeHelper();
    }
}

void TVekPicture::UpdateAnimated() {
    animated_ = !failed_ && picture_->IsGIFFile() && picture_->GetFrameCount() > 1;
}

void TVekPicture::DoLoaded() {
    TGraphicControl::DoLoaded();
    picture_->SetPixelsPerInch(GetDeviceCaps(Canvas(), LOGPIXELSX), GetDeviceCaps(Canvas(), LOGPIXELSY));
    if (!picture_->Empty()) UpdateAnimated();
}

void TVekPicture::Timer(TObject*) {
    if (!animated_ || picture_->Empty()) return;
    if (ticks_ >= nextSwitch_) {
        const int frame = picture_->GetFrameCount() > picture_->Frame() ? picture_->Frame() + 1 : 1;
        TControlFreeGuard guard(this);
        try {
            picture_->SetFrame(frame);
        } catch (const EInvalidGraphic& e) {
            if (guard.Freed()) throw;
            // Reported once: the animation stops instead of failing every tick.
            failed_ = true;
            animated_ = false;
            if (Application) Application->HandleException(this, e);
            return;
        }
        if (guard.Freed()) return;
        nextSwitch_ += picture_->GetFrameTime(picture_->Frame());
    }
    ++ticks_;
}

void TVekPicture::FrameChanged(TObject*) {
    TControlFreeGuard guard(this);
    switch (picture_->FrameDisposal()) {
        case 0:
        case 1:
        case 3: Repaint(); break;
        case 2:
            if (Parent() && Parent()->HandleAllocated()) {
                TRect r{picture_->FrameLeft(), picture_->FrameTop(),
                        picture_->FrameLeft() + picture_->FrameWidth(),
                        picture_->FrameTop() + picture_->FrameHeight()};
                OffsetRect(r, Left(), Top());
                Parent()->InvalidateRect(r);
            }
            break;
        default: break;
    }
    if (OnFrameChange) OnFrameChange(this);
}

void TVekPicture::PictureChanged(TObject*) {
    if (picture_->Empty()) return;
    if (autoSize_) SetBounds(Left(), Top(), picture_->Width(), picture_->Height());
    failed_ = false;
    UpdateAnimated();
    TControlFreeGuard guard(this);
    picture_->SetFrame(0);
    if (!guard.Freed()) Invalidate();
}

void TVekPicture::PictureCleared(TObject*) {
    clearing_ = true;
    Repaint();
    clearing_ = false;
}

void TVekPicture::Paint() {
    const int W = Width(), H = Height();
    if (clearing_ || picture_->Empty() || W <= 0 || H <= 0) return;
    const int MW = picture_->GetMaxWidth(), MH = picture_->GetMaxHeight();
    const double rx = double(MW) / W, ry = double(MH) / H;
    int w = MW, h = MH;
    if (rx > 1 || ry > 1) {
        if (rx > ry) {
            h = int(std::trunc(MH / rx));
            w = W;
        } else {
            w = int(std::trunc(MW / ry));
            h = H;
        }
    }
    TCanvas* c = Canvas();
    TIPicture* p = picture_.get();
    const bool shrink = stretchMode_ == smShrink;
    // Unscaled at the origin (smNever) or scaled into the shrunk rectangle there (smShrink).
    auto place = [&](int neverX, int neverY, int shrinkX, int shrinkY) {
        if (shrink) c->StretchDraw(TRect{shrinkX, shrinkY, shrinkX + w, shrinkY + h}, p);
        else c->Draw(neverX, neverY, p);
    };
    const int right = std::max(0, W - MW), bottom = std::max(0, H - MH);
    const int rightS = std::max(0, W - w), bottomS = std::max(0, H - h);
    switch (position_) {
        case bpTopLeft: place(0, 0, 0, 0); break;
        case bpTopRight: place(right, 0, rightS, 0); break;
        case bpBottomLeft: place(0, bottom, 0, bottomS); break;
        case bpBottomRight: place(right, bottom, rightS, bottomS); break;
        case bpCenter: place(right / 2, bottom / 2, rightS / 2, bottomS / 2); break;
        case bpTiled: TileGraphic(c, p, MW, MH, W, H); break;
        case bpStretched: c->StretchDraw(TRect{0, 0, W, H}, p); break;
        case bpStretchedWithAspect:
            if (rx > ry) c->StretchDraw(TRect{0, 0, W, int(std::trunc(MH / rx))}, p);
            else c->StretchDraw(TRect{0, 0, int(std::trunc(MW / ry)), H}, p);
            break;
    }
}
