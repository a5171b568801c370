#pragma once
// The tool bar's button, and a button that repeats its click while held down.
#include "controls/GlyphButton.h"

class TTimer;

using TVekToolButtonStyle = TGlyphButtonStyle;

// Eight looks (the eighth is the tool bar's own), the 16-band gradient and no visual-style
// frame; the state machine, layout and glyphs are the shared glyph button's.
class TVekToolButton : public TVekGlyphButton {
public:
    explicit TVekToolButton(TComponent* AOwner) : TVekGlyphButton(AOwner) {}
    AnsiString ClassName() const override { return "TVekToolButton"; }
    AnsiString Version() const { return "1.2.1.0"; }

protected:
    TControlActionLinkClass GetActionLinkClass() const override;
};

class TVekToolButtonActionLink : public TVekGlyphButtonActionLink {
public:
    using TVekGlyphButtonActionLink::TVekGlyphButtonActionLink;
    AnsiString ClassName() const override { return "TVekToolButtonActionLink"; }
    static TControlActionLink* Create(TControl* Client) { return new TVekToolButtonActionLink(Client); }
};

// Clicks once on release, and while held inside also after InitRepeatPause and then every
// RepeatPause milliseconds.
class TVekRepeatButton : public TVekToolButton {
public:
    explicit TVekRepeatButton(TComponent* AOwner) : TVekToolButton(AOwner) {}
    AnsiString ClassName() const override { return "TVekRepeatButton"; }
    int InitRepeatPause() const { return initRepeatPause_; }
    void SetInitRepeatPause(int Value) { initRepeatPause_ = Value; }
    int RepeatPause() const { return repeatPause_; }
    void SetRepeatPause(int Value) { repeatPause_ = Value; }
    // Made on the first press; owned by the button.
    TTimer* RepeatTimer() const { return timer_; }

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    void TimerExpired();
    int initRepeatPause_ = 400;
    int repeatPause_ = 100;
    TTimer* timer_ = nullptr;
};
