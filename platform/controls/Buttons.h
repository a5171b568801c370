#pragma once
// The speed button: a windowless, self-drawn button with a glyph, flat look and group
// behaviour (buttons of one GroupIndex under one parent act as radio buttons).
#include "platform/controls/Controls.h"

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
// The stock push buttons of dialogs, each with its caption, glyph and modal result.
enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };
using TNumGlyphs = int;

// Where a button puts its glyph and caption inside Client: across the layout axis both are
// centred; along it Margin and Spacing place them, -1 sharing the free room out evenly.
// The caption is measured with the canvas font; both results are moved by Offset.
void CalcButtonLayout(TCanvas* Canvas, const TRect& Client, const TPoint& Offset,
                      const AnsiString& Caption, TButtonLayout Layout, int Margin, int Spacing,
                      const TSize& GlyphSize, TPoint& GlyphPos, TRect& TextBounds);

class TSpeedButton : public TGraphicControl {
public:
    explicit TSpeedButton(TComponent* AOwner);
    ~TSpeedButton() override;
    AnsiString ClassName() const override { return "TSpeedButton"; }

    // The picture; its bottom-left pixel's colour is drawn transparent. With NumGlyphs > 1
    // the bitmap holds side-by-side images for up, disabled, down and exclusive.
    TBitmap* Glyph() const { return glyph_.get(); }
    void SetGlyph(TBitmap* b);  // copies
    TNumGlyphs NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(TNumGlyphs n);
    bool Flat() const { return flat_; }
    void SetFlat(bool v);
    bool Down() const { return down_; }
    void SetDown(bool v);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int v);
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool v);
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout l);
    int Margin() const { return margin_; }
    void SetMargin(int v);
    int Spacing() const { return spacing_; }
    void SetSpacing(int v);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);
    // The state drawn now (pressed while the mouse holds it, down, up, disabled).
    TButtonState State() const { return state_; }
    bool MouseInControl() const { return mouseIn_; }
    void Click() override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Dispatch(TMessage& Message) override;

private:
    void UpdateExclusive();
    std::unique_ptr<TBitmap> glyph_;
    TNumGlyphs numGlyphs_ = 1;
    bool flat_ = false;
    bool down_ = false;
    int groupIndex_ = 0;
    bool allowAllUp_ = false;
    TButtonLayout layout_ = blGlyphLeft;
    int margin_ = -1;
    int spacing_ = 4;
    bool transparent_ = true;
    TButtonState state_ = bsUp;
    bool dragging_ = false;
    bool mouseIn_ = false;
};
