#pragma once
// The self-drawn progress bar: the fraction of Position between Min and Max as one smooth
// fill or as blocks, across or upwards, inside an optional sunken frame.
#include "skin/ZoControl.h"

enum TZoBarOrientation { kboHorizontal, kboVertical };

class TZoCustomProgressBar : public TZoCustomControl {
public:
    explicit TZoCustomProgressBar(TComponent* AOwner);
    AnsiString ClassName() const override { return "TZoCustomProgressBar"; }

    int Max() const { return max_; }
    void SetMax(int v);
    int Min() const { return min_; }
    void SetMin(int v);
    // Stored as given; a value outside the range shows an empty bar.
    int Position() const { return position_; }
    void SetPosition(int v);
    TZoBarOrientation Orientation() const { return orientation_; }
    void SetOrientation(TZoBarOrientation v);
    // The bar's own inner margin; the base's border stays unused.
    int BorderWidth() const { return barBorderWidth_; }
    void SetBorderWidth(int v);
    bool ShowBorder() const { return showBorder_; }
    void SetShowBorder(bool v);
    bool Smooth() const { return smooth_; }
    void SetSmooth(bool v);

    float GetPercent(int value) const;
    virtual TRect GetBarRect() const;
    // The block pitch along the bar; below 1 the bar is filled smoothly.
    int BlockPitch() const;

protected:
    void PaintBuffer() override;
    virtual void PaintBar();
    virtual void PaintFrame();

private:
    int max_ = 100;
    int min_ = 0;
    int position_ = 0;
    TZoBarOrientation orientation_ = kboHorizontal;
    int barBorderWidth_ = 0;
    bool showBorder_ = true;
    bool smooth_ = false;
};
