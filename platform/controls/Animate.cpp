// The animation control: the common animations drawn here frame by frame, and film strips.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"

namespace {

constexpr int kCommonFrames = 16;
constexpr int kCommonWidth = 272, kCommonHeight = 60;
// Serves both as the timer's interval and as the least age of a frame in CatchUp; 16 frames make a
// loop of 1280 ms.
constexpr Cardinal kFrameMs = 80;

void Sheet(TCanvas* c, int x, int y, int w, int h) {
    c->Pen()->SetColor(clBlack);
    c->Brush()->SetColor(clWhite);
    c->Polygon({{x, y}, {x + w - 6, y}, {x + w, y + 6}, {x + w, y + h}, {x, y + h}});
    c->Pen()->SetColor(clGray);
    // The text lines stop short of the lower edge: a sheet 22 high gets three, at 8, 12 and 16
    // below its top.
    for (int ly = y + 8; ly < y + h - 3; ly += 4) {
        c->MoveTo(x + 3, ly);
        c->LineTo(x + w - 3, ly);
    }
}

// The animations playing now, for StepAnimations.
std::vector<TAnimate*>& Playing() {
    static std::vector<TAnimate*> playing;
    return playing;
}

void Folder(TCanvas* c, int x, int y) {
    c->Pen()->SetColor(clBlack);
    c->Brush()->SetColor(TColor(RGB(255, 220, 90)));
    c->Polygon({{x, y + 6}, {x + 12, y + 6}, {x + 16, y}, {x + 40, y}, {x + 40, y + 30}, {x, y + 30}});
    // The darker front is drawn over the back, leaving the tab and a strip of the back showing
    // above it.
    c->Brush()->SetColor(TColor(RGB(240, 190, 50)));
    c->Rectangle(x, y + 10, x + 40, y + 30);
}

}  // namespace

TAnimate::TAnimate(TComponent* AOwner) : TCustomControl(AOwner) {
    SetBounds(0, 0, 100, 80);
    timer_ = new TTimer(this);
    timer_->SetEnabled(false);
    timer_->SetInterval(kFrameMs);
    timer_->SetOnTimer([this](TObject*) { NextFrame(); });
}

// Leaves the shared list so that StepAnimations can't reach a freed control. OnStop does not fire
// here.
TAnimate::~TAnimate() { std::erase(Playing(), this); }

void TAnimate::Reset() {
    // Stopping comes first, so OnStop runs while the old strip and sizes are still in place.
    SetActive(false);
    strip_.reset();
    frameCount_ = frameWidth_ = frameHeight_ = frame_ = 0;
}

void TAnimate::SetCommonAVI(TCommonAVI v) {
    Reset();
    fileName_.clear();
    commonAVI_ = v;
    // With aviNone the frame count stays 0, which makes SetActive refuse to start; the control
    // keeps its bounds.
    if (v != aviNone) {
        frameCount_ = kCommonFrames;
        frameWidth_ = kCommonWidth;
        frameHeight_ = kCommonHeight;
        SetBounds(Left(), Top(), frameWidth_, frameHeight_);
    }
    Invalidate();
}

void TAnimate::SetFileName(const AnsiString& v) {
    Reset();
    commonAVI_ = aviNone;
    fileName_ = v;
    Invalidate();
    if (v.empty()) return;
    auto strip = std::make_unique<TBitmap>();
    try {
        strip->LoadFromFile(v);
    } catch (const std::exception&) {
        // A file that can't be loaded ends in the same error as a strip of the wrong shape,
        // through a width and height of 0.
        strip.reset();
    }
    const int w = strip ? strip->Width() : 0, h = strip ? strip->Height() : 0;
    // Frames are squares side by side: 480 by 60 gives 8 frames, while 100 by 60 is refused.
    // Testing h first keeps the remainder from dividing by zero. After a refusal the control is
    // left empty, with no file name.
    if (w <= 0 || h <= 0 || w % h != 0) {
        fileName_.clear();
        throw EInvalidOperation("Cannot open AVI");
    }
    strip_ = std::move(strip);
    frameCount_ = w / h;
    frameWidth_ = frameHeight_ = h;
    SetBounds(Left(), Top(), frameWidth_, frameHeight_);
}

void TAnimate::SetActive(bool v) {
    if (v && frameCount_ == 0) v = false;
    if (v == active_) {
        // Starting a running animation only rewinds it, with no second entry in Playing() and no
        // OnStart.
        if (v) frame_ = 0;
        return;
    }
    active_ = v;
    frame_ = 0;
    shownMs_ = GetTickCount64();
    timer_->SetEnabled(v);
    if (v) Playing().push_back(this);
    else std::erase(Playing(), this);
    // Painted at once: the caller often goes on with work that keeps the event loop waiting.
    if (v && HandleAllocated() && Visible()) Repaint();
    else Invalidate();
    // Events come last, when timer, list and frame already agree, so a handler may call SetActive
    // again.
    if (v && OnStart) OnStart(this);
    if (!v && OnStop) OnStop(this);
}

void TAnimate::NextFrame() {
    if (!active_ || frameCount_ == 0) return;
    // Wraps to the start: after frame 15 of 16 comes 0.
    frame_ = (frame_ + 1) % frameCount_;
    shownMs_ = GetTickCount64();
    Invalidate();
}

void TAnimate::CatchUp(UInt64 Now) {
    // The timer and StepAnimations both advance frames; the shared shownMs_ keeps this path from
    // stepping again within 80 ms. A long delay still advances one frame, not all those missed.
    if (Now - shownMs_ < kFrameMs) return;
    NextFrame();
    // NextFrame only invalidates; Update paints without waiting for the event loop.
    if (HandleAllocated() && Showing()) Update();
}

void StepAnimations() {
    if (Playing().empty()) return;
    const UInt64 now = GetTickCount64();
    // A copy: painting may run code that stops an animation.
    const std::vector<TAnimate*> playing = Playing();
    for (TAnimate* a : playing)
        if (std::find(Playing().begin(), Playing().end(), a) != Playing().end()) a->CatchUp(now);
}

void TAnimate::Paint() {
    TCanvas* c = Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(ClientRect());
    if (strip_) {
        const TRect dest{0, 0, frameWidth_, frameHeight_};
        // Frame 3 of a strip 60 high is copied from x 180 to 240.
        c->CopyRect(dest, strip_->Canvas(), {frame_ * frameWidth_, 0, (frame_ + 1) * frameWidth_, frameHeight_});
    } else if (commonAVI_ != aviNone) {
        DrawCommon(c);
    }
}

// Drawn for this program: a page searched by a circling magnifier, or a page flying from one
// folder to the other.
void TAnimate::DrawCommon(TCanvas* c) {
    // Runs from 0 to 15/16 and never reaches 1, so the last frame leads into the first without
    // repeating it.
    const double t = double(frame_) / kCommonFrames;
    if (commonAVI_ == aviFindFile) {
        Sheet(c, 110, 8, 36, 46);
        // The lens circles (128, 30) on an ellipse: frame 0 puts it at (150, 30), frame 4 at (128,
        // 40).
        const int cx = 128 + int(std::lround(22 * std::cos(t * 2 * M_PI)));
        const int cy = 30 + int(std::lround(10 * std::sin(t * 2 * M_PI)));
        c->Pen()->SetColor(TColor(RGB(90, 60, 30)));
        c->Pen()->SetWidth(4);
        c->MoveTo(cx + 8, cy + 8);
        c->LineTo(cx + 18, cy + 18);
        c->Pen()->SetWidth(2);
        c->Pen()->SetColor(clBlack);
        c->Brush()->SetColor(TColor(RGB(200, 230, 255)));
        c->Ellipse(cx - 11, cy - 11, cx + 12, cy + 12);
        // Sheet sets only the pen's colour, so a wider pen left here would thicken its outline in
        // later drawing.
        c->Pen()->SetWidth(1);
        return;
    }
    Folder(c, 20, 20);
    Folder(c, 212, 20);
    // Every common animation except aviFindFile comes here. The page flies in an arc over both
    // folders: (40, 24) at frame 0, (126, 4) at frame 8, (201, 20) at frame 15.
    const int x = 40 + int(std::lround(172 * t));
    const int y = 24 - int(std::lround(20 * std::sin(t * M_PI)));
    Sheet(c, x, y, 18, 22);
}
