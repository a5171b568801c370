#pragma once
// The edit with one child control docked inside its border, left or right: the button. The
// text area keeps clear of it, it is laid out again after every resize, its properties are
// forwarded, and a click on it raises OnButtonClick. TZoCustomEditButton makes it a push
// button with a glyph: the user's bitmap, a subclass's default bitmap or three drawn dots.
//
// "ButtonData", the extra streamed property, is a list of ButtonBlend, ButtonBlendValue,
// ButtonCaption (8-bit), ButtonHint, ButtonTransparent, ButtonShowHint and ButtonWidth,
// written for every such edit; WriteButtonData and ReadButtonData put and take its value.
#include "skin/ZoEdit.h"

class TReader;
class TWriter;
class TZoCustomButton;

enum TZoButtonAlign { baLeft, baRight };
enum TGlyphKind { gkCustom, gkDefault, gkEllipsis };

class TZoCustomInplaceControlEdit : public TZoCustomEdit {
public:
    explicit TZoCustomInplaceControlEdit(TComponent* AOwner);
    ~TZoCustomInplaceControlEdit() override;
    AnsiString ClassName() const override { return "TZoCustomInplaceControlEdit"; }

    TZoCustomControl* Button() const { return button_; }
    TZoButtonAlign ButtonAlign() const { return buttonAlign_; }
    void SetButtonAlign(TZoButtonAlign v);
    virtual int GetButtonHeight() const;
    virtual int GetButtonWidth() const;
    virtual void SetButtonWidth(int w);
    // Whether the width differs from its default (and so is streamed).
    virtual bool BtnWidthStored() const;
    virtual void UpdateButtonBounds();

    AnsiString ButtonHint() const;
    void SetButtonHint(const AnsiString& v);
    bool ButtonTabStop() const;
    void SetButtonTabStop(bool v);
    bool ButtonTransparent() const;
    void SetButtonTransparent(bool v);
    bool ButtonShowHint() const;
    void SetButtonShowHint(bool v);
    WideString ButtonCaption() const;
    void SetButtonCaption(const WideString& v);
    bool ButtonBlend() const;
    void SetButtonBlend(bool v);
    int ButtonBlendValue() const;
    void SetButtonBlendValue(int v);

    void WriteButtonData(TWriter& Writer);
    // Raises EReadError for anything but the list WriteButtonData writes.
    void ReadButtonData(TReader& Reader);

    // Runs ButtonClick, as a click on the button does.
    void DoClick() { ButtonClick(); }
    TNotifyEvent OnButtonClick;

    TRect GetEditRect() override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

protected:
    virtual TZoCustomControl* CreateButton();
    virtual void ButtonClick();
    void EditButtonClick(TObject*) { ButtonClick(); }
    // Makes the button anew with CreateButton: a subclass's constructor calls it, as its
    // CreateButton is not the one the base constructor reached.
    void RecreateButton();
    void CreateWnd() override;
    void PaintBackground(const TRect& Rect) override;
    void EnabledChanged() override;
    bool constructing_ = true;

    TZoCustomControl* button_ = nullptr;

private:
    TZoButtonAlign buttonAlign_ = baRight;
};

class TZoCustomEditButton : public TZoCustomInplaceControlEdit {
public:
    explicit TZoCustomEditButton(TComponent* AOwner);
    ~TZoCustomEditButton() override;
    AnsiString ClassName() const override { return "TZoCustomEditButton"; }

    TZoCustomButton* PushButton() const;
    TBitmap* Glyph() const;
    // Assigning a glyph makes the kind gkCustom.
    void SetGlyph(TBitmap* b);
    TGlyphKind GlyphKind() const { return glyphKind_; }
    void SetGlyphKind(TGlyphKind k);
    int NumGlyphs() const;
    void SetNumGlyphs(int n);
    // The glyph is streamed only when it is the user's own.
    bool IsCustomGlyph() const { return glyphKind_ == gkCustom; }
    void RecreateGlyph();
    void SetButtonWidth(int w) override;
    bool BtnWidthStored() const override;

protected:
    TZoCustomControl* CreateButton() override;
    // A subclass's default glyph; MustFree says whether the caller frees it.
    virtual TBitmap* GetDefaultBitmap(bool& MustFree);
    int defaultGlyphCount_ = 1;

private:
    TGlyphKind glyphKind_ = gkCustom;
};

// The three dots of gkEllipsis on a white monochrome bitmap for a button of this width.
void MakeEllipsisGlyph(TBitmap* Bitmap, int ButtonWidth);

class TZoEditButton : public TZoCustomEditButton {
public:
    using TZoCustomEditButton::TZoCustomEditButton;
    AnsiString ClassName() const override { return "TZoEditButton"; }
};
