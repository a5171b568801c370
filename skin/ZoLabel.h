#pragma once
// The windowless text label: a wide caption with alignment, vertical layout, word wrap, an
// accelerator that hands the focus to another control, an embossed disabled look, and
// bounds that follow the text. The message dialogs build their text lines from it.
#include "platform/controls/StdCtrls.h"
#include "skin/ZoControl.h"

class TZoCustomLabel : public TZoGraphicControl {
public:
    explicit TZoCustomLabel(TComponent* AOwner);
    AnsiString ClassName() const override { return "TZoCustomLabel"; }

    TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* c);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v);
    bool AutoSize() const { return autoSize_; }
    virtual void SetAutoSize(bool v);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout v);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool v);
    const WideString& Caption() const { return caption_; }
    void SetCaption(const WideString& s);

    // The text every drawing and measuring path takes.
    virtual WideString GetLabelText() const { return caption_; }
    // Draws the text into r; with DT_CALCRECT r comes back as the text's extent instead.
    virtual void DoDrawText(TRect& r, unsigned flags);
    // Resizes the label to its text (with AutoSize, not while it is read from a stream).
    virtual void AdjustBounds();
    void Dispatch(TMessage& Message) override;

protected:
    void DoLoaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void PaintBuffer() override;

private:
    TWinControl* focusControl_ = nullptr;
    TAlignment alignment_ = taLeftJustify;
    bool autoSize_ = true;
    TTextLayout layout_ = tlTop;
    bool wordWrap_ = false;
    bool showAccelChar_ = true;
    WideString caption_;
    bool settingCaption_ = false;
};

// Text-format flags by alignment: left, right, centre.
extern const Word ZoAlignments[3];
