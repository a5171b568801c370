#pragma once
// The window-less glyph button shared by the grid and the tool bar: state machine, looks,
// layout, grey glyph and shade.
#include <memory>

#include "platform/controls/Buttons.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Menus.h"

enum TGlyphButtonStyle { tasButton, tasCheck };

// A window-less push or toggle button with a glyph, a caption, two-colour gradients for its
// normal, hot, pressed and checked looks, an optional drop-down part at its right end and
// colour presets that follow the visual-style colour scheme. Buttons of one GroupIndex
// under one parent act as radio buttons.
class TVekGlyphButton : public TGraphicControl {
public:
    explicit TVekGlyphButton(TComponent* AOwner);
    ~TVekGlyphButton() override;
    AnsiString ClassName() const override { return "TVekGlyphButton"; }

    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool Value);
    bool AutoThemeAdapt() const { return autoThemeAdapt_; }
    void SetAutoThemeAdapt(bool Value);
    TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor Value);
    TColor BorderDownColor() const { return borderDownColor_; }
    void SetBorderDownColor(TColor Value) { borderDownColor_ = Value; }
    TColor BorderHotColor() const { return borderHotColor_; }
    void SetBorderHotColor(TColor Value) { borderHotColor_ = Value; }
    TColor ColorTo() const { return colorTo_; }
    void SetColorTo(TColor Value);
    TColor ColorDown() const { return colorDown_; }
    void SetColorDown(TColor Value) { colorDown_ = Value; }
    TColor ColorDownTo() const { return colorDownTo_; }
    void SetColorDownTo(TColor Value) { colorDownTo_ = Value; }
    TColor ColorHot() const { return colorHot_; }
    void SetColorHot(TColor Value) { colorHot_ = Value; }
    TColor ColorHotTo() const { return colorHotTo_; }
    void SetColorHotTo(TColor Value) { colorHotTo_ = Value; }
    TColor ColorChecked() const { return colorChecked_; }
    void SetColorChecked(TColor Value);
    TColor ColorCheckedTo() const { return colorCheckedTo_; }
    void SetColorCheckedTo(TColor Value);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int Value);
    bool Down() const { return down_; }
    void SetDown(bool Value);
    bool DropDownButton() const { return dropDownButton_; }
    void SetDropDownButton(bool Value);
    TPopupMenu* DropDownMenu() const { return dropDownMenu_; }
    void SetDropDownMenu(TPopupMenu* Value);
    bool Flat() const { return flat_; }
    void SetFlat(bool Value);
    // The glyphs are copies; the bottom-left pixel gives a glyph's transparent colour.
    TBitmap* Glyph() const { return glyph_.get(); }
    void SetGlyph(TBitmap* Value);
    TBitmap* GlyphHot() const { return glyphHot_.get(); }
    void SetGlyphHot(TBitmap* Value);
    TBitmap* GlyphDown() const { return glyphDown_.get(); }
    void SetGlyphDown(TBitmap* Value);
    TBitmap* GlyphDisabled() const { return glyphDisabled_.get(); }
    void SetGlyphDisabled(TBitmap* Value);
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout Value);
    int Margin() const { return margin_; }
    void SetMargin(int Value);
    bool Rounded() const { return rounded_; }
    void SetRounded(bool Value);
    bool Shaded() const { return shaded_; }
    void SetShaded(bool Value);
    bool ShowCaption() const { return showCaption_; }
    void SetShowCaption(bool Value);
    int Spacing() const { return spacing_; }
    void SetSpacing(int Value);
    TGlyphButtonStyle Style() const { return style_; }
    void SetStyle(TGlyphButtonStyle Value);

    TNotifyEvent OnDropDown;

    // Colour presets 0 to LookCount() - 1; any other number does nothing.
    void SetLook(int Preset);
    // The preset of the current colour scheme.
    void ThemeAdapt();
    // Rebuilds the grey silhouette drawn under a hot glyph.
    void GenerateShade();
    TBitmap* ShadeGlyph() const { return shade_.get(); }

    TButtonState State() const { return state_; }
    bool Hot() const { return hot_; }
    void Click() override;

protected:
    void DoLoaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void WndProc(TMessage& Message) override;
    void Paint() override;
    TControlActionLinkClass GetActionLinkClass() const override;
    void Dispatch(TMessage& Message) override;
    // What the grid's button and the tool button draw differently.
    virtual int LookCount() const { return 8; }
    // 16 bands from Top + Round(i * h / 16), each Round(h / 16) + 1 high.
    virtual void DrawGradient(TCanvas* Canvas, TColor From, TColor To, const TRect& R);
    // The active colour scheme, 0 when there is none.
    virtual int ColorScheme() const { return 0; }
    // Draws the raised frame through the visual style; false leaves it to the classic frame.
    virtual bool DrawStyledFrame(TCanvas*, TRect&, bool) { return false; }
    // Without a caption the glyph goes to the corner instead of the layout's place.
    virtual bool GlyphInCornerWithoutCaption() const { return false; }
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DblClick() override;

private:
    void UpdateExclusive();
    void UpdateTracking();
    void MouseEnter();
    void MouseLeave();
    // Fills R from Color to ColorTo (plainly when ColorTo is clNone) with an outline in
    // Border unless that is clNone.
    void Fill(TRect R, TColor Color, TColor ColorTo, TColor Border);
    void DrawGlyphAndCaption(TRect R, TPoint Offset, TButtonState State);
    static void CopyGlyph(TBitmap* Target, TBitmap* Source);

    bool allowAllUp_ = false;
    bool autoThemeAdapt_ = false;
    TColor borderColor_ = clNone;
    TColor borderDownColor_ = clNone;
    TColor borderHotColor_ = clNone;
    TColor colorTo_ = clNone;
    TColor colorDown_ = TColor(0xD8D3D2);
    TColor colorDownTo_ = clNone;
    TColor colorHot_ = TColor(0xCAC7C7);
    TColor colorHotTo_ = clNone;
    TColor colorChecked_ = clGray;
    TColor colorCheckedTo_ = clNone;
    int groupIndex_ = 0;
    bool down_ = false;
    bool dropDownButton_ = false;
    TPopupMenu* dropDownMenu_ = nullptr;
    bool flat_ = true;
    std::unique_ptr<TBitmap> glyph_, glyphHot_, glyphDown_, glyphDisabled_, shade_;
    TButtonLayout layout_ = blGlyphLeft;
    int margin_ = -1;
    bool rounded_ = false;
    bool shaded_ = true;
    bool showCaption_ = true;
    int spacing_ = 4;
    TGlyphButtonStyle style_ = tasButton;
    TButtonState state_ = bsUp;
    bool hot_ = false;
    bool dragging_ = false;
};

// Ties a TVekGlyphButton to an action: caption, checked state (as Down) and group index.
class TVekGlyphButtonActionLink : public TControlActionLink {
public:
    explicit TVekGlyphButtonActionLink(TControl* AClient);
    AnsiString ClassName() const override { return "TVekGlyphButtonActionLink"; }
    static TControlActionLink* Create(TControl* Client) { return new TVekGlyphButtonActionLink(Client); }

    // The caption's test and change are the control link's.
    bool IsCheckedLinked() override;
    bool IsGroupIndexLinked() override;
    void SetChecked(bool Value) override;
    void SetGroupIndex(int Value) override;

protected:
    TVekGlyphButton* button_;
};

