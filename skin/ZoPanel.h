#pragma once
// The panel: a container whose caption bar carries a button that rolls the panel up to the
// bar and down again (optionally animated, optionally taking its parent along) or hides it.
// The height to restore is stored with the form. Classic look only.
#include "platform/classes/Filer.h"
#include "skin/ZoControl.h"

enum TZoPanelButtonKind { pbkRoll, pbkHide };

class TZoCustomPanel : public TZoCustomControl {
public:
    explicit TZoCustomPanel(TComponent* AOwner);
    AnsiString ClassName() const override { return "TZoCustomPanel"; }

    int CaptionHeight() const { return captionHeight_; }
    void SetCaptionHeight(int v);
    bool ShowCaption() const { return showCaption_; }
    void SetShowCaption(bool v);
    // The panel's own margin and frame (the base's border and bevels stay unused).
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int v);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int v);
    bool ShowBevel() const { return showBevel_; }
    void SetShowBevel(bool v);
    bool ShowButton() const { return showButton_; }
    void SetShowButton(bool v);
    TZoPanelButtonKind ButtonKind() const { return buttonKind_; }
    void SetButtonKind(TZoPanelButtonKind v);
    bool Rolled() const { return rolled_; }
    void SetRolled(bool v);
    int NormalHeight() const { return normalHeight_; }
    void SetNormalHeight(int v) { normalHeight_ = v; }
    const WideString& Caption() const { return caption_; }
    void SetCaption(const WideString& s);
    const AnsiString& ButtonHint() const { return buttonHint_; }
    void SetButtonHint(const AnsiString& s) { buttonHint_ = s; }
    const AnsiString& CaptionHint() const { return captionHint_; }
    void SetCaptionHint(const AnsiString& s) { captionHint_ = s; }
    TCursor ButtonCursor() const { return buttonCursor_; }
    void SetButtonCursor(TCursor c) { buttonCursor_ = c; }
    TCursor CaptionCursor() const { return captionCursor_; }
    void SetCaptionCursor(TCursor c) { captionCursor_ = c; }
    bool AnimateRoll() const { return animateRoll_; }
    void SetAnimateRoll(bool v) { animateRoll_ = v; }
    bool ParentRoll() const { return parentRoll_; }
    void SetParentRoll(bool v) { parentRoll_ = v; }
    bool ButtonHot() const { return buttonHot_; }
    bool ButtonPressed() const { return buttonPressed_; }

    TNotifyEvent OnButtonClick;
    TNotifyEvent OnRollup;
    TNotifyEvent OnHide;
    TNotifyEvent OnBeforeRoll;

    virtual TRect GetCaptionRect() const;
    TRect GetButtonRect() const;
    TRect GetClientRect() const override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void RollUp();
    void RollDown();
    void DoButtonClick();

    // The stored property "NormalHeight": exactly 4 bytes, the height to restore as a
    // little-endian int32. Reading anything but 4 bytes raises EReadError.
    void WriteNormalHeight(TStream* s) const;
    void ReadNormalHeight(TStream* s);
    // The same as a binary property of the component stream: its name, then the value.
    void WriteBinaryProperties(TWriter& Writer) const;
    // False for a property other than "NormalHeight".
    bool ReadBinaryProperty(TReader& Reader, const AnsiString& Name);

    void Dispatch(TMessage& Message) override;

protected:
    void DoLoaded() override;
    void AdjustClientRect(TRect& Rect) const override;
    void PaintBuffer() override;
    virtual void DrawCaption();
    virtual void DrawFace();
    void MouseLeave() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    void Changed(bool realign);
    void InvalidateButton();
    // The parent takes the panel's height; a panel without one rolls alone.
    void FollowParent();
    // One height of the animated roll, and the parent after it.
    void AnimationStep(int v);
    void SetHot(bool v);
    void SetPressed(bool v);

    int captionHeight_ = 20;
    bool showCaption_ = true;
    int borderWidth_ = 3;
    int bevelWidth_ = 1;
    bool showBevel_ = true;
    bool showButton_ = true;
    bool buttonHot_ = false;
    bool buttonPressed_ = false;
    bool rolled_ = false;
    int normalHeight_ = 0;
    TZoPanelButtonKind buttonKind_ = pbkRoll;
    WideString caption_;
    bool settingCaption_ = false;
    AnsiString buttonHint_;
    AnsiString captionHint_;
    TCursor buttonCursor_ = crDefault;
    TCursor captionCursor_ = crDefault;
    TCursor bodyCursor_ = crDefault;
    bool inCaption_ = false;
    bool animateRoll_ = false;
    bool parentRoll_ = false;
};
