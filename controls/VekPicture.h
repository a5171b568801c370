#pragma once
// The picture control and its graphic: TIPicture keeps a picture file's bytes and can step
// through a GIF's frames; TVekPicture places it by position and stretch mode and animates
// it from a timer window of its own.
#include <memory>

#include "controls/PictureGraphic.h"
#include "platform/controls/Controls.h"

class TTimer;
class TComposedFrames;

// Frame 0 shows the data as stored; drawing adds the frame's offsets.
class TIPicture : public TPictureGraphic {
public:
    AnsiString ClassName() const override { return "TIPicture"; }
    void Assign(TPersistent* Source) override;
    void Draw(TCanvas* canvas, const TRect& r) override;
    TGraphic* CreateNew() const override { return new TIPicture(); }
    // Silent when the resource does not exist.
    void LoadFromResourceName(HINSTANCE Instance, const AnsiString& ResName);
    // "RES://name" and "FILE://path", the prefix in any case; other addresses are ignored.
    void LoadFromURL(const AnsiString& url);
    const AnsiString& URL() const { return url_; }

    bool DoubleBuffered() const { return doubleBuffered_; }
    void SetDoubleBuffered(bool v) { doubleBuffered_ = v; }
    TColor BackgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(TColor v) { backgroundColor_ = v; }

    TNotifyEvent OnClear;

protected:
    void DataReplaced() override { frame_ = 1; }
    void FileLoaded() override {
        if (OnClear) OnClear(this);
    }

private:
    AnsiString url_;
    bool doubleBuffered_ = false;
    TColor backgroundColor_ = clWhite;
};

// A window without a face whose timer (identifier 500, every 10 ms) runs while its window
// exists; each tick arrives as WM_TIMER and calls OnTimer.
class THelperWnd : public TWinControl {
public:
    explicit THelperWnd(TComponent* AOwner);
    ~THelperWnd() override;
    AnsiString ClassName() const override { return "THelperWnd"; }
    TNotifyEvent OnTimer;

protected:
    void CreateWnd() override;
    void DestroyWnd() override;
    void WndProc(TMessage& Message) override;

private:
    std::unique_ptr<TTimer> timer_;
};

class TVekPicture : public TGraphicControl {
public:
    enum TPicturePosition {
        bpTopLeft, bpTopRight, bpBottomLeft, bpBottomRight, bpCenter, bpTiled, bpStretched,
        bpStretchedWithAspect
    };
    enum TStretchMode { smNever, smShrink };

    explicit TVekPicture(TComponent* AOwner);
    ~TVekPicture() override;
    AnsiString ClassName() const override { return "TVekPicture"; }

    TIPicture* Picture() const { return picture_.get(); }
    void SetIPicture(TIPicture* Value);
    TPicturePosition PicturePosition() const { return position_; }
    void SetPicturePosition(TPicturePosition v);
    TStretchMode StretchMode() const { return stretchMode_; }
    void SetStretchMode(TStretchMode v);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSizeP(bool v);
    bool Animate() const { return animate_; }
    void SetAnimate(bool v);
    AnsiString Version() const;
    void SetVersion(const AnsiString&) {}

    TNotifyEvent OnFrameChange;

    // The timer window's tick (public so that a test can drive the animation).
    void Timer(TObject* Sender);

protected:
    void DoLoaded() override;
    void Paint() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void FreeHelper();
    void PictureChanged(TObject* Sender);
    void FrameChanged(TObject* Sender);
    void PictureCleared(TObject* Sender);
    void UpdateAnimated();
    // Draws the frame shown into the composed picture; the part of the screen that changed.
    TRect Compose();
    enum TPlacing { plUnscaled, plScaled, plTiled };
    // Where the picture's screen lands in the control (tiled: the first copy).
    TPlacing Placement(TRect& area) const;
    // A part of the picture's screen as it lands in the control (the whole control when tiled).
    TRect ControlRect(const TRect& part) const;

    std::unique_ptr<TIPicture> picture_;
    THelperWnd* helper_ = nullptr;  // a child of the parent, which may free it first
    TPicturePosition position_ = bpTopLeft;
    TStretchMode stretchMode_ = smNever;
    bool autoSize_ = false;
    bool animate_ = false;
    bool animated_ = false;
    bool clearing_ = false;
    bool failed_ = false;  // a frame did not decode: the animation stopped
    int ticks_ = 0;
    int nextSwitch_ = 0;
    // What the animation shows: each frame over those before it, as the frames' disposal
    // leaves them. Painting shows it whole, so a frame of a small box keeps what lies beneath.
    std::unique_ptr<TComposedFrames> composed_;
    int composedFrame_ = -1;
    TRect shownBox_;  // the last frame drawn into it, on the screen
};
