#pragma once
// The grid set's edits: an edit with a button at its right ("..." by default; F4 presses
// it too), the same with a unit picked beside the number, and the edits that keep their
// text as wide strings at their edges (one line, with a button, and a memo).
#include "platform/controls/StdCtrls.h"

class TZegEditBtn : public TCustomEdit {
public:
    explicit TZegEditBtn(TComponent* AOwner);
    AnsiString ClassName() const override { return "TZegEditBtn"; }
    AnsiString ButtonCaption() const { return buttonCaption_; }
    void SetButtonCaption(const AnsiString& Value) { buttonCaption_ = Value; }
    int ButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(int Value) { buttonWidth_ = Value < 0 ? 0 : Value; }
    // Runs the button: OnClickBtn.
    virtual void ClickButton();
    TNotifyEvent OnClickBtn;

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;

private:
    AnsiString buttonCaption_ = "...";
    int buttonWidth_ = 16;
};

class TZegUnitEditBtn : public TZegEditBtn {
public:
    explicit TZegUnitEditBtn(TComponent* AOwner);
    AnsiString ClassName() const override { return "TZegUnitEditBtn"; }
    AnsiString UnitID() const { return unitID_; }
    void SetUnitID(const AnsiString& Value) { unitID_ = Value; }
    TStringList* Units() const { return units_.get(); }

private:
    AnsiString unitID_;
    std::unique_ptr<TStringList> units_;
};

class TZegUniEdit : public TCustomEdit {
public:
    explicit TZegUniEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
    AnsiString ClassName() const override { return "TZegUniEdit"; }
    WideString WideText() const;
    void SetWideText(const WideString& Value);
};

class TZegUniEditBtn : public TZegEditBtn {
public:
    explicit TZegUniEditBtn(TComponent* AOwner) : TZegEditBtn(AOwner) {}
    AnsiString ClassName() const override { return "TZegUniEditBtn"; }
    WideString WideText() const;
    void SetWideText(const WideString& Value);
};

class TZegUniMemo : public TCustomMemo {
public:
    explicit TZegUniMemo(TComponent* AOwner) : TCustomMemo(AOwner) {}
    AnsiString ClassName() const override { return "TZegUniMemo"; }
    WideString WideText() const;
    void SetWideText(const WideString& Value);
};

// Splits a cell text into its number (digits, signs, "," and "." up to the first other
// character) and its unit (the rest): "12.5kg" gives "12.5" and "kg", "A1" gives "" and "A1".
void SplitNumberUnit(const AnsiString& Text, AnsiString& Number, AnsiString& Unit);
