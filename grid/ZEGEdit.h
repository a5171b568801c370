#pragma once
// The grid set's edits: an edit with a button at its right ("..." by default; F4 presses
// it too), the same with a unit picked beside the number, and the edits that keep their
// text as wide strings at their edges (one line, with a button, and a memo).
#include "platform/controls/Buttons.h"
#include "platform/controls/StdCtrls.h"

// The button of an edit with button: a speed button that paints itself (raised or sunken
// when Flat, else as a push button; a glyph centred, the caption at 2,2), and the small
// window holding it, which fires its OnClick as the button is pressed.
class TVekSpeedButton : public TSpeedButton {
public:
    explicit TVekSpeedButton(TComponent* AOwner) : TSpeedButton(AOwner) {}
    AnsiString ClassName() const override { return "TVekSpeedButton"; }
    bool IsWinXP = false;
    // Steers this class's painting only.
    bool Flat = false;
    bool MouseOver() const { return mouseOver_; }

protected:
    void Paint() override;
    void Dispatch(TMessage& Message) override;

private:
    bool mouseOver_ = false;
};

class TZegEditButton : public TWinControl {
public:
    explicit TZegEditButton(TComponent* AOwner);
    AnsiString ClassName() const override { return "TZegEditButton"; }
    TVekSpeedButton* Button() const { return button_; }
    AnsiString ButtonCaption() const { return button_->Caption(); }
    void SetButtonCaption(const AnsiString& Value) { button_->SetCaption(Value); }
    // The speed button's picture (copied into it) and how many pictures it holds side by side.
    TBitmap* Glyph() const { return button_->Glyph(); }
    void SetGlyph(TBitmap* Value) { button_->SetGlyph(Value); }
    TNumGlyphs NumGlyphs() const { return button_->NumGlyphs(); }
    void SetNumGlyphs(TNumGlyphs Value) { button_->SetNumGlyphs(Value); }
    bool Flat() const { return flat_; }
    void SetFlat(bool Value);
    TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* Value);
    // Never narrower than 15; the speed button fills it.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    TNotifyEvent OnClick;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void AdjustSize(int& W, int& H);
    void ButtonDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    TVekSpeedButton* button_ = nullptr;
    TWinControl* focusControl_ = nullptr;
    bool flat_ = false;
};

class TZegEditBtn : public TCustomEdit {
public:
    explicit TZegEditBtn(TComponent* AOwner);
    AnsiString ClassName() const override { return "TZegEditBtn"; }
    AnsiString ButtonCaption() const { return buttonCaption_; }
    void SetButtonCaption(const AnsiString& Value);
    // The button's picture, drawn in place of its caption's room.
    TBitmap* GetGlyph() const { return button_->Glyph(); }
    void SetGlyph(TBitmap* Value) { button_->SetGlyph(Value); }
    int ButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(int Value);
    // The button through the visual-style library when it is bound; the classic look else.
    bool IsWinXP() const { return isWinXP_; }
    void SetIsWinXP(bool Value);
    // The button at the right end: clicked as it goes down, which runs ClickButton.
    TZegEditButton* EditButton() const { return button_; }
    // Runs the button: OnClickBtn.
    virtual void ClickButton();
    // Off: typing, cutting and pasting change nothing; only the button sets the value.
    bool EditorEnabled() const { return editorEnabled_; }
    void SetEditorEnabled(bool Value) { editorEnabled_ = Value; }
    // A change makes the window again, right-aligned or not.
    bool RightAlign() const { return rightAlign_; }
    void SetRightAlign(bool Value);
    // The width kept free for a unit between the text and the button.
    int UnitSpace() const { return unitSpace_; }
    void SetUnitSpace(int Value);
    // The control font's height plus a quarter of the smaller of the system font's and its
    // own: no resize makes the edit lower than that.
    int GetMinHeight();
    void WndProc(TMessage& Message) override;
    TNotifyEvent OnClickBtn;

protected:
    void CreateParams(TCreateParams& Params) override;
    void InitWidget() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    // The button stands at the right end, one pixel in without a border, five with one;
    // the text ends before it and the unit space.
    void BoundsChanged(bool sizeChanged) override;
    // The formatting rectangle: the text stops short of the unit space and the button.
    void SetEditRect();

private:
    AnsiString buttonCaption_ = "...";
    int buttonWidth_ = 16;
    TZegEditButton* button_ = nullptr;
    bool editorEnabled_ = true;
    bool isWinXP_ = false;
    bool rightAlign_ = false;
    int unitSpace_ = 0;
    void PlaceButton();
};

// The number edit with its unit: the button opens a menu of the Units, the chosen one
// becomes UnitID and is drawn in the unit space before the button.
class TZegUnitEditBtn : public TZegEditBtn {
public:
    explicit TZegUnitEditBtn(TComponent* AOwner);
    AnsiString ClassName() const override { return "TZegUnitEditBtn"; }
    AnsiString UnitID() const { return unitID_; }
    void SetUnitID(const AnsiString& Value);
    TStringList* Units() const { return units_.get(); }
    // Copies the list; nullptr is ignored.
    void SetUnits(TStringList* Value);
    // The unit menu: item i (1 ..) is unit i - 1, shown under the button's left part.
    void ClickButton() override;
    void WndProc(TMessage& Message) override;
    // Where UnitID is drawn, in client coordinates.
    TRect UnitRect() const;

private:
    void DrawUnit(TCanvas* Canvas);
    AnsiString unitID_;
    std::unique_ptr<TStringList> units_;
};

// The wide-window part of the Unicode edits: the window keeps UTF-16 text, a typed
// character above 255 reaches OnKeyPress as 255 and the window as itself, committed
// input-method text arrives as that many wide characters, and the text outlives the window
// (RecreateWnd). The font's character set is OEM_CHARSET (255).
template <class Base>
class TUniEditOf : public Base {
public:
    explicit TUniEditOf(TComponent* AOwner);
    ~TUniEditOf() override;
    WideString WideText() const;
    // CM_TEXTCHANGED only when the text changes.
    void SetWideText(const WideString& Value);
    WideString WideSelText() const;
    void SetWideSelText(const WideString& Value);
    // The 8-bit text; without a window the kept wide text follows it.
    void SetText(const AnsiString& s) override;
    void DefaultHandler(TMessage& Message) override;

protected:
    void CreateWnd() override;
    void DestroyWnd() override;
    // Quiet while a new window gets its text back: the text did not change.
    void Change() override;

private:
    bool creating_ = false;
};

// The single-line edit whose text is wide.
class TZegUniEdit : public TUniEditOf<TCustomEdit> {
public:
    explicit TZegUniEdit(TComponent* AOwner) : TUniEditOf<TCustomEdit>(AOwner) {}
    AnsiString ClassName() const override { return "TZegUniEdit"; }
};

// The edit with button over a wide edit; it starts empty (the 8-bit one shows "0").
class TZegUniEditBtn : public TUniEditOf<TZegEditBtn> {
public:
    explicit TZegUniEditBtn(TComponent* AOwner);
    AnsiString ClassName() const override { return "TZegUniEditBtn"; }
};

// The wide multi-line edit. Made in code it has no word wrap and no scroll bars, 200 x 100;
// neither Tab nor Enter is its own (the dialog keeps them) unless WantTabs or WantReturns.
class TZegUniMemo : public TUniEditOf<TCustomMemo> {
public:
    explicit TZegUniMemo(TComponent* AOwner);
    AnsiString ClassName() const override { return "TZegUniMemo"; }
    // A change makes the window again.
    void SetScrollBars(TScrollStyle Value);
    void SetWordWrap(bool Value);
    void WndProc(TMessage& Message) override;
};

// Splits a cell text into its number (digits, signs, "," and "." up to the first other
// character) and its unit (the rest): "12.5kg" gives "12.5" and "kg", "A1" gives "" and "A1".
void SplitNumberUnit(const AnsiString& Text, AnsiString& Number, AnsiString& Unit);
