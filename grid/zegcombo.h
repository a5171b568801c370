#pragma once
// The grid set's flat combo box: a combo box whose frame and button can be drawn flat or
// etched, with a drop-down list wider than the box when asked. The grid's combo editors
// are made of it; the Unicode one keeps its texts as wide strings at its edges.
#include <memory>

#include "grid/ZegUni.h"
#include "platform/controls/StdCtrls.h"

class TZEGCustomCombo : public TCustomComboBox {
public:
    explicit TZEGCustomCombo(TComponent* AOwner);
    ~TZEGCustomCombo() override;
    AnsiString ClassName() const override { return "TZEGCustomCombo"; }
    // Flat: the combo paints its own three-line frame and button border over the box;
    // changing it turns Ctl3D the other way.
    bool Flat() const { return flat_; }
    void SetFlat(bool Value);
    bool Etched() const { return etched_; }
    void SetEtched(bool Value);
    // The standard box's sunken look; the platform's box has one look, so only kept.
    bool Ctl3D() const { return ctl3D_; }
    void SetCtl3D(bool Value) { ctl3D_ = Value; }
    // 14 to 32; other values are ignored.
    int ButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(int Value);
    bool AutoFocus() const { return autoFocus_; }
    void SetAutoFocus(bool Value) { autoFocus_ = Value; }
    // Allows a sunken outer line while the mouse is over the combo or it has the focus.
    bool FocusBorder() const { return focusBorder_; }
    void SetFocusBorder(bool Value) { focusBorder_ = Value; }
    // Button through the visual-style library; never set here, where there is none.
    bool IsWinXP = false;
    // Width of the dropped list; above 0 it reaches the list at once, else nothing changes.
    int DropWidth() const { return dropWidth_; }
    void SetDropWidth(int Value);
    // The caret and selection of the edit field (CP949 byte offsets), CB_SETEDITSEL's pair.
    int SelStart() const { return selStart_; }
    int SelLength() const { return selLength_; }
    void SetEditSel(int Start, int End);
    // The item whose text begins with Prefix (ASCII case ignored unless CaseSensitive); -1.
    int FindPrefix(const AnsiString& Prefix, bool CaseSensitive) const;
    void SetText(const AnsiString& s) override;
    bool MouseInControl() const { return mouseIn_; }
    // The look decided by the hot state: sunken outer line, raised button.
    bool Is3DBorderControl() const;
    bool Is3DBorderButton() const;

    AnsiString Version() const;
    void SetVersion(const AnsiString&) {}
    virtual int GetVersionNr() const;

    void WndProc(TMessage& Message) override;
    // A Unicode combo's default handling types the real character its key handlers saw
    // as 255.
    void DefaultHandler(TMessage& Message) override;

protected:
    // The Unicode twin (made so by its constructor): a wide window whose items and text are
    // UTF-16 and survive a new window, and the twin's button painting (the button inset by a
    // pixel, its border drawn also with IsWinXP, a plain button face while not hot).
    void MakeUnicode();
    bool IsUnicode() const { return wideItems_ != nullptr; }
    TWideStrings* GetWideItems() const { return wideItems_.get(); }
    WideString GetWideText() const;
    void PutWideText(const WideString& Value);
    // Empty for a pick-only list.
    WideString GetWideSelText() const;
    void PutWideSelText(const WideString& Value);
    // A typed character of a Unicode combo's field (narrowed to 255 above 255), before the
    // standard handling; nothing here.
    virtual void DoEditCharMsg(TMessage& Message) {}
    void CreateWnd() override;
    void DestroyWnd() override;

private:
    std::unique_ptr<TComboBoxStrings> wideItems_;
    bool flat_ = true;
    bool etched_ = false;
    bool ctl3D_ = true;
    int buttonWidth_;
    bool autoFocus_ = false;
    bool focusBorder_ = false;
    int dropWidth_ = 0;
    bool mouseIn_ = false;
    TColor savedColor_;
    bool savedParentColor_;
    int selStart_ = 0, selLength_ = 0;
    // Drawing onto the canvas the box hands over after its own painting.
    void DrawButton(TCanvas* DC);
    void DrawBorders(TCanvas* DC);
    void DrawControlBorder(TCanvas* DC);
    void DrawButtonBorder(TCanvas* DC);
};

class TZEGComboBox : public TZEGCustomCombo {
public:
    explicit TZEGComboBox(TComponent* AOwner) : TZEGCustomCombo(AOwner) {}
    AnsiString ClassName() const override { return "TZEGComboBox"; }
};

// The flat combo whose items and text are UTF-16 (Items stays the 8-bit view of them).
class TZEGUniComboBox : public TZEGComboBox {
public:
    explicit TZEGUniComboBox(TComponent* AOwner) : TZEGComboBox(AOwner) { MakeUnicode(); }
    AnsiString ClassName() const override { return "TZEGUniComboBox"; }
    TWideStrings* WideItems() const { return GetWideItems(); }
    // Copies the list.
    void SetWideItems(TWideStrings* Value) { GetWideItems()->Assign(Value); }
    WideString WideText() const { return GetWideText(); }
    void SetWideText(const WideString& Value) { PutWideText(Value); }
    WideString WideSelText() const { return GetWideSelText(); }
    void SetWideSelText(const WideString& Value) { PutWideSelText(Value); }
};
