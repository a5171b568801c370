#pragma once
// The self-drawn track bar (one thumb) and range bar (a low and a high thumb selecting an
// interval): a sunken track, ticks on one or both sides and pointed thumbs moved by mouse
// and keys. Value and coordinate arithmetic is done in 64 bits, so that the whole 32-bit
// range maps, draws and steps.
#include <vector>

#include "skin/ZoControl.h"

enum TTrackOrientation { toHorizontal, toVertical };
enum TTickMark { tmBoth, tmBottomRight, tmTopLeft };
enum TIntervalHighlightType { htLowInterval, htHighInterval, htNone };

// What the two bars share: the measures across the track, the track and the ticks.
class TZoTrackBase : public TZoCustomControl {
public:
    explicit TZoTrackBase(TComponent* AOwner);
    TTrackOrientation Orientation() const { return orientation_; }
    void SetOrientation(TTrackOrientation v);
    int Min() const { return min_; }
    int Max() const { return max_; }
    bool ShowTicks() const { return showTicks_; }
    void SetShowTicks(bool v);
    TTickMark TickMarks() const { return tickMarks_; }
    void SetTickMarks(TTickMark v);
    int LineSize() const { return lineSize_; }
    void SetLineSize(int v) { lineSize_ = v; }
    int PageSize() const { return pageSize_; }
    void SetPageSize(int v) { pageSize_ = v; }
    // Tick spacing and drag snapping; a value below 1 counts as 1.
    int Frequency() const { return frequency_; }
    void SetFrequency(int v);

    virtual int GetThumbWidth() const = 0;
    virtual int GetSideMargin() const { return 9; }
    virtual int GetTopBottomMargin() const { return 7; }
    // The thumb's length across the track.
    int ThumbLength() const;
    // Where the thumbs start across the track.
    int ThumbTop() const;
    // The control's length along the track.
    int Length() const;
    virtual Word PositionCoordinate(int v) const = 0;
    virtual int CoordinatePosition(int c) const = 0;
    // The track's rectangle with the thumbs at the given coordinates.
    TRect TrackRect() const;
    void Dispatch(TMessage& Message) override;

protected:
    void DoLoaded() override;
    void HasFocus() override;
    void KillFocus() override;
    virtual void DrawTrack(int start, int end, TRect highlight);
    virtual void DrawTicks();
    virtual void DrawTick(Int64 v, int coordinate, bool topLeft);
    virtual int TickGap() const = 0;
    virtual bool ShrinkBothTrack() const { return false; }
    // A thumb's outline along [lead, lead + W) at the given point coordinate, in the shapes
    // the two bars use; a rectangle as four points.
    std::vector<TPoint> Orient(std::vector<TPoint> pts) const;
    void DrawThumbShape(const std::vector<TPoint>& pts, bool held);
    bool Horizontal() const { return orientation_ == toHorizontal; }
    int Along(int x, int y) const { return Horizontal() ? x : y; }
    int Eff() const { return frequency_ < 1 ? 1 : frequency_; }

    TTrackOrientation orientation_ = toHorizontal;
    int min_ = 0, max_ = 10;
    bool showTicks_ = true;
    TTickMark tickMarks_ = tmBottomRight;
    int lineSize_ = 1, pageSize_ = 2, frequency_ = 1;
};

class TZoCustomTrackBar : public TZoTrackBase {
public:
    explicit TZoCustomTrackBar(TComponent* AOwner);
    AnsiString ClassName() const override { return "TZoCustomTrackBar"; }

    int Position() const { return position_; }
    void SetPosition(int v);
    void SetMin(int v);
    void SetMax(int v);
    int ThumbHalfWidth() const { return thumbHalfWidth_; }
    void SetThumbHalfWidth(Word v);
    bool ThumbVisible() const { return thumbVisible_; }
    void SetThumbVisible(bool v);
    TIntervalHighlightType IntervalHighlightType() const { return highlight_; }
    void SetIntervalHighlightType(TIntervalHighlightType v);
    TNotifyEvent OnChange;

    int GetThumbWidth() const override { return 2 * thumbHalfWidth_ + 1; }
    Word PositionCoordinate(int v) const override;
    int CoordinatePosition(int c) const override;
    std::vector<TPoint> ThumbPolygon() const;
    virtual bool PtInThumb(int X, int Y) const;
    bool ThumbHeld() const { return held_; }
    bool ThumbHot() const { return hover_; }

protected:
    virtual void Change();
    void PaintBuffer() override;
    virtual void DrawThumb(int a);
    int TickGap() const override { return tickMarks_ == tmBoth ? 6 : 2; }
    bool ShrinkBothTrack() const override { return true; }
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseLeave() override;

private:
    bool held_ = false;
    int position_ = 3;
    Word thumbHalfWidth_ = 4;
    bool hover_ = false;
    bool thumbVisible_ = true;
    TIntervalHighlightType highlight_ = htNone;
};

class TZoCustomRangeBar : public TZoTrackBase {
public:
    explicit TZoCustomRangeBar(TComponent* AOwner);
    AnsiString ClassName() const override { return "TZoCustomRangeBar"; }

    int LowPosition() const { return low_; }
    void SetLowPosition(int v);
    int HighPosition() const { return high_; }
    void SetHighPosition(int v);
    // Any maximum and minimum are taken; the positions follow.
    void SetMin(int v);
    void SetMax(int v);
    // 9 whether constructed or read back.
    int ThumbWidth() const { return thumbWidth_; }
    void SetThumbWidth(Word v);
    bool LowThumbVisible() const { return lowVisible_; }
    void SetLowThumbVisible(bool v);
    bool HighThumbVisible() const { return highVisible_; }
    void SetHighThumbVisible(bool v);
    bool HighlightInterval() const { return highlightInterval_; }
    void SetHighlightInterval(bool v);
    TNotifyEvent OnLowChange;
    TNotifyEvent OnHighChange;

    int GetThumbWidth() const override { return thumbWidth_; }
    Word PositionCoordinate(int v) const override;
    int CoordinatePosition(int c) const override;
    std::vector<TPoint> LowThumbPolygon() const;
    std::vector<TPoint> HighThumbPolygon() const;
    virtual bool PtInLowThumb(int X, int Y) const;
    virtual bool PtInHighThumb(int X, int Y) const;
    bool LowHeld() const { return lowHeld_; }
    bool HighHeld() const { return highHeld_; }

protected:
    virtual void LowChange();
    virtual void HighChange();
    void PaintBuffer() override;
    virtual void DrawLowThumb(int a);
    virtual void DrawHighThumb(int a);
    int TickGap() const override { return tickMarks_ == tmBoth ? 5 : 1; }
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseLeave() override;

private:
    bool highHeld_ = false, lowHeld_ = false;
    Word thumbWidth_ = 9;
    bool lowHover_ = false, highHover_ = false;
    bool highVisible_ = true, lowVisible_ = true;
    bool highlightInterval_ = true;
    int high_ = 7, low_ = 3;
};
