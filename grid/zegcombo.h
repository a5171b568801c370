#pragma once
// The grid set's flat combo box: a combo box whose frame and button can be drawn flat or
// etched, with a drop-down list wider than the box when asked. The grid's combo editors
// are made of it; the Unicode one keeps its texts as wide strings at its edges.
#include "platform/controls/StdCtrls.h"

class TZEGCustomCombo : public TCustomComboBox {
public:
    explicit TZEGCustomCombo(TComponent* AOwner);
    AnsiString ClassName() const override { return "TZEGCustomCombo"; }
    bool Flat() const { return flat_; }
    void SetFlat(bool Value);
    bool Etched() const { return etched_; }
    void SetEtched(bool Value);
    int ButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(int Value) { buttonWidth_ = Value < 0 ? 0 : Value; }
    // Width of the dropped list (0: the box's); CB_SETDROPPEDWIDTH of the base.
    int DropWidth() const { return DropDownWidth(); }
    void SetDropWidth(int Value) { SetDropDownWidth(Value); }
    // The caret and selection of the edit field (CP949 byte offsets), CB_SETEDITSEL's pair.
    int SelStart() const { return selStart_; }
    int SelLength() const { return selLength_; }
    void SetEditSel(int Start, int End);
    // The item whose text begins with Prefix (ASCII case ignored unless CaseSensitive); -1.
    int FindPrefix(const AnsiString& Prefix, bool CaseSensitive) const;
    void SetText(const AnsiString& s) override;

private:
    bool flat_ = true;
    bool etched_ = false;
    int buttonWidth_ = 16;
    int selStart_ = 0, selLength_ = 0;
};

class TZEGComboBox : public TZEGCustomCombo {
public:
    explicit TZEGComboBox(TComponent* AOwner) : TZEGCustomCombo(AOwner) {}
    AnsiString ClassName() const override { return "TZEGComboBox"; }
};

class TZEGUniComboBox : public TZEGComboBox {
public:
    explicit TZEGUniComboBox(TComponent* AOwner) : TZEGComboBox(AOwner) {}
    AnsiString ClassName() const override { return "TZEGUniComboBox"; }
    WideString WideText() const;
    void SetWideText(const WideString& Value);
};
