#pragma once
// The spin edit: the edit with a spin button docked inside. Its text is a number in one of
// three notations (decimal integer, fixed-point real, hexadecimal integer); the arrows, the
// page keys, the spin button's halves and its slider step the value within a range (none when
// MinValue equals MaxValue), and OnChanging may veto each change. Typing is filtered to the
// notation's characters.
//
// The text is the value: the spin button is not bound to the edit, so it neither polls nor
// rewrites the text in its own (decimal, 32-bit, 0 to 100) terms. Integers and hexadecimal
// hold 64 bits (a negative hexadecimal value is written with a minus sign); what the edit
// writes reads back as the same value.
#include "skin/ZoButtonEdit.h"
#include "skin/ZoSpinButton.h"

enum TZoSpinValueType { vtInt, vtFloat, vtHex };
using Extended = long double;

class TZoCustomSpinEdit : public TZoCustomInplaceControlEdit {
public:
    explicit TZoCustomSpinEdit(TComponent* AOwner);
    ~TZoCustomSpinEdit() override;
    AnsiString ClassName() const override { return "TZoCustomSpinEdit"; }

    TZoCustomSpinButton* SpinButton() const { return dynamic_cast<TZoCustomSpinButton*>(button_); }

    // The text read in the notation: 0 while loading; MinValue (truncated for the integer
    // notations) when it does not parse. No range check.
    Extended GetValue() const;
    void SetValue(Extended x);
    Extended Value() const { return GetValue(); }
    int GetAsInteger() const;
    void SetAsInteger(int n) { SetValue(n); }
    Cardinal AsCardinal() const { return Cardinal(AsInt64()); }
    Int64 AsInt64() const;
    double AsFloat() const { return double(GetValue()); }
    double AsCurrency() const { return double(GetValue()); }
    AnsiString AsString() const { return Text(); }
    // x within [MinValue, MaxValue]; x itself when they are equal.
    Extended CheckValue(Extended x) const;
    void ChangeValueBy(TObject* Sender, Extended Delta);
    void BtnClick(TObject* Sender);

    bool ArrowKeys() const { return arrowKeys_; }
    void SetArrowKeys(bool v) { arrowKeys_ = v; }
    int Decimal() const { return decimal_; }
    void SetDecimal(int v);
    Extended Increment() const { return increment_; }
    void SetIncrement(Extended v);
    Extended LargeStep() const { return largeStep_; }
    void SetLargeStep(Extended v) { largeStep_ = v; }
    Extended MaxValue() const { return maxValue_; }
    void SetMax(Extended v);
    void SetMaxValue(Extended v) { SetMax(v); }
    Extended MinValue() const { return minValue_; }
    void SetMin(Extended v);
    void SetMinValue(Extended v) { SetMin(v); }
    TZoSpinValueType ValueType() const { return valueType_; }
    // The value is kept across the change of notation (a hexadecimal 1A becomes 26).
    void SetValueType(TZoSpinValueType t);
    bool EditorEnabled() const { return editorEnabled_; }
    void SetEditorEnabled(bool v) { editorEnabled_ = v; }

    TBitmap* UpGlyph() const;
    void SetUpGlyph(TBitmap* b);
    TBitmap* DownGlyph() const;
    void SetDownGlyph(TBitmap* b);
    int UpNumGlyphs() const;
    void SetUpNumGlyphs(int n);
    int DownNumGlyphs() const;
    void SetDownNumGlyphs(int n);
    bool EnabledSlider() const;
    void SetEnabledSlider(bool v);

    bool IsIncrementStored() const { return increment_ != 1; }
    bool IsLargeStepStored() const { return largeStep_ != 10; }
    bool IsMaxStored() const { return maxValue_ != 0; }
    bool IsMinStored() const { return minValue_ != 0; }
    bool IsValueStored() const { return GetValue() != 0; }

    TZoChangingEvent OnChanging;
    TNotifyEvent OnDownClick;
    TNotifyEvent OnUpClick;

protected:
    virtual void SpinButtonChanging(TObject* Sender, bool& AllowChange);
    virtual bool IsValidChar(char Key);
    // Committed text passes the same filter as typed characters.
    bool AcceptsComposedChar(const WideString& Char) override;
    TZoCustomControl* CreateButton() override;
    void Change() override;
    void DoLoaded() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void KillFocus() override;
    void ContextMenuAt(TPoint P) override;

private:
    Extended ReadText(TZoSpinValueType t) const;
    WideString Format(Extended x) const;
    void WriteText(Extended x);
    void BindSpinButton();
    void SyncSpinPosition();

    bool arrowKeys_ = true;
    int decimal_ = 2;
    Extended maxValue_ = 0, minValue_ = 0;
    Extended increment_ = 1, largeStep_ = 10;
    TZoSpinValueType valueType_ = vtInt;
    bool editorEnabled_ = true;
    bool changing_ = false;
    bool syncing_ = false;  // moving the spin button to the value is no step of its own
};

class TZoSpinEdit : public TZoCustomSpinEdit {
public:
    using TZoCustomSpinEdit::TZoCustomSpinEdit;
    AnsiString ClassName() const override { return "TZoSpinEdit"; }
};
