#pragma once
// The library's hints: a hint component, made active, puts its own window class in place of
// the application's and itself into every hint shown, and measures and paints the text.
//
// Components may be freed in any order: each activation is remembered in one list, the newest
// living component serves, and when the last goes the application gets back the handler and
// window class it had before the first (unless someone else replaced them meanwhile).
#include <memory>

#include "platform/controls/Forms.h"
#include "platform/controls/MessageQueue.h"
#include "skin/ZoDropEffects.h"
#include "skin/ZoForms.h"

class TZoAnimation;
class TZoBlending;
class TZoShadow;

// The status-bar font of the system's metrics, made at library start-up.
extern TFont* HintFont;

class TZoCustomHint : public TComponent {
public:
    explicit TZoCustomHint(TComponent* AOwner);
    ~TZoCustomHint() override;
    AnsiString ClassName() const override { return "TZoCustomHint"; }

    TShowHintEvent OnShowHint;
    bool Active() const { return active_; }
    void SetActive(bool Value);
    TZoAnimation* Animation() const { return animation_.get(); }
    void SetAnimation(TZoAnimation* Value);
    TZoBlending* Blending() const { return blending_.get(); }
    void SetBlending(TZoBlending* Value);
    TZoShadow* Shadow() const { return shadow_.get(); }
    void SetShadow(TZoShadow* Value);

    // Puts this component into the hint's data, then asks OnShowHint.
    void DoShowHint(AnsiString& HintStr, bool& CanShow, THintInfo& HintInfo);
    // The text's extent (word-wrapped within 1000 pixels) plus 6, plus the shadow.
    virtual TRect GetHintBounds(TCanvas* Canvas, const AnsiString& Hint);
    virtual void PaintHint(TCanvas* Canvas, TRect& Rect, const AnsiString& Hint);

    // A living hint component (the hint data is an untyped pointer).
    static TZoCustomHint* FromData(void* Data);

private:
    bool active_ = true;
    std::unique_ptr<TZoAnimation> animation_;
    std::unique_ptr<TZoBlending> blending_;
    std::unique_ptr<TZoShadow> shadow_;
};

class TZoHintWindow;

// The hint window's decorator: a fixed, borderless form whose client the hint component
// paints. Owned by the window; each showing with a component gives it the component's
// blending, shadow and animation and hooks it to the window. The window draws the effects.
class TZoHintForm : public TZoCustomForm {
public:
    // Owned by its hint window.
    explicit TZoHintForm(TZoHintWindow* AOwner);
    AnsiString ClassName() const override { return "TZoHintForm"; }
    TPoint GetMinTrackSize() override { return {5, 5}; }
    // The hint component of the window's current hint paints the window's text in the
    // hint font over the hint (the window less its shadow band).
    void PaintClientArea() override;
    using TZoCustomForm::PaintClient;

protected:
    // The window answers its own hit tests: the hint stays transparent to the mouse.
    void HookMessage(TMessage& Message) override;

private:
    TZoHintWindow* window_;
};

class TZoHintWindow : public THintWindow {
public:
    explicit TZoHintWindow(TComponent* AOwner);
    AnsiString ClassName() const override { return "TZoHintWindow"; }
    static THintWindow* Create(TComponent* AOwner) { return new TZoHintWindow(AOwner); }

    TRect CalcHintRect(int MaxWidth, const AnsiString& AHint, void* AData) override;
    // Held on the desktop: moved back from its right and bottom, never left of its left.
    void ActivateHint(const TRect& Rect, const AnsiString& AHint) override;
    void ActivateHintData(const TRect& Rect, const AnsiString& AHint, void* AData) override;
    TZoCustomHint* HintComponent() const { return TZoCustomHint::FromData(hint_); }
    void Dispatch(TMessage& Message) override;
    // Whether a queued message puts the hint away: keyboard input, the class library's
    // activation, deactivation and application key and system-command notifications, menu
    // commands, mouse buttons and wheel, and the pointer moving over a frame.
    virtual bool IsHintMsg(TMsg& Msg);
    // The hint component's blending, shadow and show animation for this showing.
    const TZoDropEffects& Effects() const { return effects_; }
    TZoHintForm* Form() const { return form_.get(); }

protected:
    void Paint() override;

private:
    void PaintBody(TCanvas* Canvas);
    bool activating_ = false;
    void* hint_ = nullptr;
    TZoDropEffects effects_;
    std::unique_ptr<TZoHintForm> form_;
};

void InitHintFont();
void FreeHintFont();
