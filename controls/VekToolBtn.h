#pragma once
// A flat tool button: no frame until the mouse is over it; one picture per state (normal,
// hot, pressed, disabled), each falling back to the normal one when empty.
#include <memory>

#include "platform/controls/Controls.h"

enum TVekToolButtonState { tbsUp, tbsHot, tbsDown, tbsDisabled };

class TVekToolButton : public TGraphicControl {
public:
    explicit TVekToolButton(TComponent* AOwner);
    ~TVekToolButton() override;
    AnsiString ClassName() const override { return "TVekToolButton"; }
    AnsiString Version() const { return "1.2.1.0"; }

    // Each setter keeps a copy.
    TBitmap* Glyph() const { return glyph_.get(); }
    void SetGlyph(TBitmap* b);
    TBitmap* GlyphHot() const { return glyphHot_.get(); }
    void SetGlyphHot(TBitmap* b);
    TBitmap* GlyphDown() const { return glyphDown_.get(); }
    void SetGlyphDown(TBitmap* b);
    TBitmap* GlyphDisabled() const { return glyphDisabled_.get(); }
    void SetGlyphDisabled(TBitmap* b);

    // The face while the mouse is over the button, and while it is pressed.
    TColor ColorHot() const { return colorHot_; }
    void SetColorHot(TColor c);
    TColor ColorDown() const { return colorDown_; }
    void SetColorDown(TColor c);
    // Following the desktop theme's colours; the program turns it off.
    bool AutoThemeAdapt() const { return autoThemeAdapt_; }
    void SetAutoThemeAdapt(bool v) { autoThemeAdapt_ = v; }

    // The state drawn now.
    TVekToolButtonState State() const;
    // The picture drawn for a state: its own, or Glyph when that one is empty.
    TBitmap* GlyphFor(TVekToolButtonState s) const;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Dispatch(TMessage& Message) override;

private:
    void Assign(std::unique_ptr<TBitmap>& slot, TBitmap* b);
    std::unique_ptr<TBitmap> glyph_, glyphHot_, glyphDown_, glyphDisabled_;
    TColor colorHot_ = TColor(13289415);
    TColor colorDown_ = TColor(14210002);
    bool autoThemeAdapt_ = false;
    bool mouseIn_ = false;
    bool pressed_ = false;
};
