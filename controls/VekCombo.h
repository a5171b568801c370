#pragma once
// The flat combo box of the program's forms: the platform's combo box with a frame and
// drop-down button it paints itself, focus colours, hot tracking, an attached caption
// label and a drop-down list width of its own.
#include <memory>

#include "platform/controls/StdCtrls.h"

enum TLabelPosition {
    lpLeftTop, lpLeftCenter, lpLeftBottom, lpTopLeft, lpBottomLeft, lpLeftTopLeft,
    lpLeftCenterLeft, lpLeftBottomLeft, lpTopCenter, lpBottomCenter
};

class TVekCustomCombo : public TCustomComboBox {
public:
    explicit TVekCustomCombo(TComponent* AOwner);
    ~TVekCustomCombo() override;
    AnsiString ClassName() const override { return "TVekCustomCombo"; }

    bool AutoFocus() const { return autoFocus_; }
    void SetAutoFocus(bool v) { autoFocus_ = v; }
    int ButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(int v);  // 14 to 32; other values are ignored
    bool Flat() const { return flat_; }
    void SetFlat(bool v);
    TColor FlatLineColor() const { return flatLineColor_; }
    void SetFlatLineColor(TColor c);
    bool FlatParentColor() const { return flatParentColor_; }
    void SetFlatParentColor(bool v);
    bool Etched() const { return etched_; }
    void SetEtched(bool v);
    bool FocusBorder() const { return focusBorder_; }
    void SetFocusBorder(bool v) { focusBorder_ = v; }
    TColor FocusBorderColor() const { return focusBorderColor_; }
    void SetFocusBorderColor(TColor c) { focusBorderColor_ = c; }
    TColor FocusColor() const { return focusColor_; }
    void SetFocusColor(TColor c) { focusColor_ = c; }
    // Color's published setter: while loading it is also the colour the combo returns to.
    void SetColorEx(TColor c);
    // Width of the opened list; above 0 it reaches the window at once.
    int DropWidth() const { return dropWidth_; }
    void SetDropWidth(int Width);

    AnsiString LabelCaption() const;
    void SetLabelCaption(const AnsiString& s);  // creates the label on first use
    TLabelPosition LabelPosition() const { return labelPosition_; }
    void SetLabelPosition(TLabelPosition p);
    int LabelMargin() const { return labelMargin_; }
    void SetLabelMargin(int m);
    bool LabelTransparent() const { return labelTransparent_; }
    void SetLabelTransparent(bool v);
    bool LabelAlwaysEnabled() const { return labelAlwaysEnabled_; }
    void SetLabelAlwaysEnabled(bool v);
    TFont* LabelFont() const { return labelFont_.get(); }
    void SetLabelFont(TFont* f);
    TLabel* Label() const { return label_; }  // nullptr until a caption is given

    void SetEnabled(bool v) override;
    void SetVisible(bool v) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void WndProc(TMessage& Message) override;

    AnsiString Version() const;
    void SetVersion(const AnsiString&) {}
    virtual int GetVersionNr() const;

    TNotifyEvent OnDropUp;

protected:
    void DoLoaded() override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    bool autoFocus_ = false;
    int buttonWidth_;
    bool flat_ = false;
    TColor flatLineColor_ = TColor(0);
    bool flatParentColor_ = true;
    bool etched_ = false;
    bool focusBorder_ = false;
    TColor focusBorderColor_ = clNone;
    TColor focusColor_ = clNone;
    int dropWidth_ = 0;
    TLabelPosition labelPosition_ = lpLeftTop;
    int labelMargin_ = 4;
    bool labelTransparent_ = false;
    bool labelAlwaysEnabled_ = false;
    std::unique_ptr<TFont> labelFont_;
    TLabel* label_ = nullptr;

    TColor normalColor_ = clWindow;     // Color as loaded
    TColor restoreColor_ = clWindow;    // Color after the focus leaves
    TColor disabledColor_ = clWindow;   // saved while a flat combo is disabled
    bool disabledParentColor_ = false;
    bool hot_ = false;
    bool hotButton_ = false;
    bool focused_ = false;

    void UpdateLabel();
    bool PaintsFrame() const;
    void DrawButton(TCanvas* dc);
    void DrawBorders(TCanvas* dc);
    void DrawControlBorder(TCanvas* dc);
    void DrawButtonBorder(TCanvas* dc);
    void RestoreFocusColor();
};

class TVekComboBox : public TVekCustomCombo {
public:
    explicit TVekComboBox(TComponent* AOwner) : TVekCustomCombo(AOwner) {}
    AnsiString ClassName() const override { return "TVekComboBox"; }
};
