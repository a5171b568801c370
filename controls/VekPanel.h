#pragma once
// The panel of the program's forms: a container with an optional caption bar, a background
// picture, bevels, and, when CanMove, dragged about by its caption (or its face when it has
// no caption).
#include <memory>

#include "platform/controls/Controls.h"
#include "platform/controls/ExtCtrls.h"

class TVekPanel;

// Where the background picture goes in the client area.
enum TBackgroundPosition {
    bpTopLeft, bpTopRight, bpBottomLeft, bpBottomRight, bpCenter, bpTiled, bpStretched
};

// The caption bar across the top of the panel.
class TVekPanelCaption : public TPersistent {
public:
    explicit TVekPanelCaption(TVekPanel* Owner);
    ~TVekPanelCaption() override;
    AnsiString ClassName() const override { return "TVekPanelCaption"; }
    void Assign(TPersistent* Source) override;

    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    const AnsiString& Text() const { return text_; }
    void SetText(const AnsiString& s);
    int Height() const { return height_; }
    void SetHeight(int v);
    // The bar runs from Color to ColorTo (clNone: one colour).
    TColor Color() const { return color_; }
    void SetColor(TColor c);
    TColor ColorTo() const { return colorTo_; }
    void SetColorTo(TColor c);
    TFont* Font() const { return font_.get(); }
    void SetFont(TFont* f);
    // The minimise/maximise button at the right end of the bar.
    bool MinMaxButton() const { return minMaxButton_; }
    void SetMinMaxButton(bool v);

private:
    void Changed();
    TVekPanel* owner_;
    bool visible_ = false;
    AnsiString text_;
    int height_ = 20;
    TColor color_ = clHighlight;
    TColor colorTo_ = clNone;
    std::unique_ptr<TFont> font_;
    bool minMaxButton_ = false;
};

class TVekPanel : public TCustomControl {
public:
    explicit TVekPanel(TComponent* AOwner);
    ~TVekPanel() override;
    AnsiString ClassName() const override { return "TVekPanel"; }
    AnsiString Version() const { return "1.6.0.1"; }

    TPanelBevel BevelInner() const { return bevelInner_; }
    void SetBevelInner(TPanelBevel b);
    TPanelBevel BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TPanelBevel b);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int w);

    // The picture drawn behind the children; the panel keeps its own copy.
    TPicture* Background() const { return background_.get(); }
    void SetBackground(TPicture* p);
    TBackgroundPosition BackgroundPosition() const { return backgroundPosition_; }
    void SetBackgroundPosition(TBackgroundPosition p);

    TVekPanelCaption* CaptionBar() const { return captionBar_.get(); }
    // The user may drag the panel about, and resize it by its lower right corner.
    bool CanMove() const { return canMove_; }
    void SetCanMove(bool v) { canMove_ = v; }
    bool CanSize() const { return canSize_; }
    void SetCanSize(bool v) { canSize_ = v; }
    // Collapsed to its caption bar by the minimise/maximise button.
    bool Collapsed() const { return collapsed_; }
    void SetCollapsed(bool v);
    // The caption bar's button, in client coordinates (empty without one).
    TRect MinMaxButtonRect() const;

    void CaptionChanged();

protected:
    void Paint() override;
    void AdjustClientRect(TRect& Rect) const override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

    void PaintBackground(TCanvas* Canvas, const TRect& Area);
    void PaintCaptionBar(TCanvas* Canvas);
    void PaintBevels(TCanvas* Canvas);
    // The rectangle inside the bevels.
    TRect InsideRect() const;

private:
    TPanelBevel bevelInner_ = bvNone;
    TPanelBevel bevelOuter_ = bvRaised;
    int bevelWidth_ = 1;
    std::unique_ptr<TPicture> background_;
    TBackgroundPosition backgroundPosition_ = bpTopLeft;
    std::unique_ptr<TVekPanelCaption> captionBar_;
    bool canMove_ = false;
    bool canSize_ = false;
    bool collapsed_ = false;
    int expandedHeight_ = 0;
    enum class TDrag { None, Move, Size } drag_ = TDrag::None;
    TPoint dragStart_;   // screen coordinates of the mouse when the drag began
    TRect dragBounds_;   // the bounds then
};
