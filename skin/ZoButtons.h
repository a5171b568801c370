#pragma once
// The library's push button: a wide caption, an optional glyph of up to four cells placed
// beside, above or below it, stock kinds (OK, Cancel, Yes ...) that bring caption, glyph and
// modal result, the default and cancel roles of dialogs, and a pressed state driven by the
// mouse and Space. A button freed by its own click is not touched afterwards.
#include <memory>

#include "platform/controls/Buttons.h"
#include "skin/ZoControl.h"

enum TZoButtonState { kbsNormal, kbsPressed };

class TZoCustomButton : public TZoCustomControl {
public:
    explicit TZoCustomButton(TComponent* AOwner);
    ~TZoCustomButton() override;
    AnsiString ClassName() const override { return "TZoCustomButton"; }

    const WideString& Caption() const { return caption_; }
    void SetCaption(const WideString& s);
    bool ActiveDefault() const { return activeDefault_; }
    bool Default() const { return default_; }
    void SetDefault(bool v);
    bool Cancel = false;
    TBitmap* Glyph() const { return glyph_.get(); }
    void SetGlyph(TBitmap* b);
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout v);
    TBitBtnKind Kind() const { return kind_; }
    void SetKind(TBitBtnKind k);
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int v);
    int Spacing() const { return spacing_; }
    void SetSpacing(int v);
    TZoButtonState State() const { return state_; }
    void SetState(TZoButtonState s) { state_ = s; }
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int v) { modalResult_ = v; }
    bool BlackAndWhiteGlyph() const { return blackAndWhiteGlyph_; }
    void SetBlackAndWhiteGlyph(bool v);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);

    // (Glyph width div NumGlyphs, Glyph height).
    TSize GetGlyphSize() const;
    virtual TRect GetLayoutRect() const;
    virtual TRect GetCaptionRect() const;
    virtual TRect GetGlyphRect() const;
    // The cell PaintGlyph takes now.
    int GlyphCell() const;

    void Click() override;
    void Dispatch(TMessage& Message) override;
    // False exactly when the glyph comes from the action's image.
    bool IsGlyphStored() const;

protected:
    void PaintBuffer() override;
    virtual void PaintFace();
    virtual void PaintGlyph();
    virtual void PaintText();
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void DoLoaded() override;
    // The action's image becomes the glyph (on magenta), its caption the caption and its
    // execute handler the click.
    void ActionChange(TObject* Sender, bool CheckDefaults) override;
    // The caption box of PaintText, measured and centred in the caption rectangle.
    TRect TextBox(unsigned flags);
    void GlyphChangedHandler();

private:
    WideString caption_;
    bool activeDefault_ = false;
    bool default_ = false;
    bool tracking_ = false;
    std::unique_ptr<TBitmap> glyph_;
    TButtonLayout layout_ = blGlyphLeft;
    TBitBtnKind kind_ = bkCustom;
    int numGlyphs_ = 1;
    int spacing_ = 4;
    TZoButtonState state_ = kbsNormal;
    int modalResult_ = 0;
    bool blackAndWhiteGlyph_ = false;
    bool wordWrap_ = false;
    bool settingCaption_ = false;
};

// The kinds' captions (the program's strings 65505-65514, loaded at start-up) and the glyph
// of each kind, made from its named bitmap on first use and shared by all buttons.
AnsiString KindCaption(TBitBtnKind k);
int KindModalResult(TBitBtnKind k);
const char* KindGlyphName(TBitBtnKind k);
TBitmap* KindGlyph(TBitBtnKind k);
void LoadKindCaptions();
void ClearKindCaptions();
void ClearKindGlyphs();
void FreeKindGlyphs();
// The named bitmaps "ZO_BTN_OK" ... "ZO_BTN_ALL": 32 x 16, the enabled glyph and the
// disabled one, on olive (the transparent colour, bottom-left).
void RegisterKindGlyphBitmaps();
