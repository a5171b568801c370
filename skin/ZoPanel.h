#pragma once
// Containers with a caption: the panel, whose caption bar carries a button that rolls the
// panel up to the bar and down again or hides it, and the group box, whose caption sits in
// its etched frame's top line and may be a check box that enables the other children.
// Classic look only.
#include "platform/classes/Filer.h"
#include "skin/ZoCheckBox.h"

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

class TZoCustomGroupBox : public TZoCustomControl {
public:
    explicit TZoCustomGroupBox(TComponent* AOwner);
    AnsiString ClassName() const override { return "TZoCustomGroupBox"; }

    int CaptionMargin() const { return captionMargin_; }
    void SetCaptionMargin(int v);
    bool UseCheckBox() const { return useCheckBox_ && checkBox_; }
    void SetUseCheckBox(bool v);
    TZoCustomCheckBox* CheckBox() const { return checkBox_; }
    TZoLeftRight CheckBoxAlignment() const;
    void SetCheckBoxAlignment(TZoLeftRight v);
    bool Checked() const { return checked_; }
    void SetChecked(bool v);
    const WideString& Caption() const { return caption_; }
    void SetCaption(const WideString& s);
    // True while the box's own flag is set or the check box is in use: the box itself stays
    // usable so that its check box can be ticked.
    bool GetEnabled() const;
    void SetEnabled(bool v) override;

    TNotifyEvent OnCheckBoxClick;

    TRect GetClientRect() const override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    // The frame's rectangle.
    virtual TRect GetBoxRect();
    void Dispatch(TMessage& Message) override;

protected:
    void DoLoaded() override;
    void AdjustClientRect(TRect& Rect) const override;
    void PaintBuffer() override;
    virtual void CheckBoxClick(TObject* Sender);
    virtual TZoCustomCheckBox* CreateCheckBox(TComponent* AOwner);
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void ModifyChecked(bool v);
    void AdjustCheckBounds();
    void ApplyEnabled();

    int captionMargin_ = 12;
    bool ownEnabled_ = true;
    bool useCheckBox_ = false;
    TZoCustomCheckBox* checkBox_ = nullptr;
    TZoLeftRight checkBoxAlignment_ = ktaLeftJustify;
    bool checked_ = true;
    WideString caption_;
    bool modifying_ = false;
};
