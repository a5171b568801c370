#pragma once
// The group box: a container whose caption sits in its etched frame's top line. The caption
// may be a check box; the box then stays usable itself and the check box enables or disables
// every other child. Classic look only.
#include "skin/ZoCheckBox.h"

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
