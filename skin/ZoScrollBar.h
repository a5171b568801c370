#pragma once
// The self-drawn scroll bar: two arrow buttons, a track and a slider painted into the paint
// buffer of the windowless base; Min, Max, PageSize and Position kept ordered; line and
// page steps repeated on a timer while a part is held; every step reported through
// OnScroll before it is applied. Position arithmetic is done in 64 bits: the full range of
// 32-bit positions neither wraps nor overflows.
#include "platform/controls/StdCtrls.h"
#include "skin/ZoControl.h"

class TTimer;


class TZoCustomScrollBar : public TZoGraphicControl {
public:
    explicit TZoCustomScrollBar(TComponent* AOwner);
    ~TZoCustomScrollBar() override;
    AnsiString ClassName() const override { return "TZoCustomScrollBar"; }

    int Position() const { return position_; }
    void SetPosition(int v);
    int Min() const { return min_; }
    void SetMin(int v);
    int Max() const { return max_; }
    void SetMax(int v);
    int PageSize() const { return pageSize_; }
    void SetPageSize(int v);
    TScrollBarKind Kind() const { return kind_; }
    void SetKind(TScrollBarKind v);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int v);
    bool ShowButtons() const { return showButtons_; }
    void SetShowButtons(bool v);
    int LargeChange = 1;  // 1..32767
    int SmallChange = 1;
    bool AutoScrollUp() const { return autoUp_; }
    void SetAutoSrcollUp(bool v);
    bool AutoScrollDown() const { return autoDown_; }
    void SetAutoSrcollDown(bool v);

    TNotifyEvent OnChange;
    TZoScrollEvent OnScroll;

    void UpdateSytemSize();
    // The step a key would make; keys outside VK_PRIOR..VK_DOWN do nothing.
    void ImitateKeyDown(Word& Key, TShiftState Shift);

    // Geometry in control coordinates.
    virtual int GetBtnSize() const;
    virtual int GetSliderSize() const;
    int CalculateSliderSize() const;
    virtual TRect GetLeftTopBtnRect() const;
    virtual TRect GetRightBottomBtnRect() const;
    virtual TRect GetSliderRect() const;
    virtual TRect GetBackgroundRect() const;
    virtual TRect GetLeftTopTrackRect() const;
    virtual TRect GetRightBottomTrackRect() const;
    bool PtInLeftTopBtn(int X, int Y) const { return PtInRect(GetLeftTopBtnRect(), {X, Y}); }
    bool PtInRightBottomBtn(int X, int Y) const { return PtInRect(GetRightBottomBtnRect(), {X, Y}); }
    bool PtInSlider(int X, int Y) const { return PtInRect(GetSliderRect(), {X, Y}); }
    bool PtInLeftTopTrack(int X, int Y) const { return PtInRect(GetLeftTopTrackRect(), {X, Y}); }
    bool PtInRightBottomTrack(int X, int Y) const { return PtInRect(GetRightBottomTrackRect(), {X, Y}); }
    Word PositionCoordinate(int position) const;
    int CoordinatePosition(Word coordinate) const;
    bool IsSliderVizible() const;

    bool GetLeftTopBtnPressed() const { return pressLT_ && hoverLT_; }
    bool GetRightBottomBtnPressed() const { return pressRB_ && hoverRB_; }
    bool GetLeftTopTrackPressed() const { return pressLTTrack_ && hoverLTTrack_; }
    bool GetRightBottomTrackPressed() const { return pressRBTrack_ && hoverRBTrack_; }
    bool GetSliderPressed() const { return dragOffset_ >= 0; }
    // The repeat timer (nullptr before the first press).
    TTimer* RepeatTimer() const { return timer_; }
    // One tick of the repeat timer, as the timer runs it.
    void TimerExpired();
    void Dispatch(TMessage& Message) override;

protected:
    void PaintBuffer() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseLeave() override;
    virtual void Change();
    virtual void Scroll(TZoScrollCode code, int& pos);
    virtual void DrawLeftTopBtn();
    virtual void DrawRightBottomBtn();
    virtual void DrawLeftTopTrack();
    virtual void DrawRightBottomTrack();
    virtual void DrawSlider();
    virtual void DrawBackground();
    virtual void DrawBorder();

private:
    void PartPress(bool first);
    // Along the bar: the track's start and length.
    int TrackStart() const;
    int TrackLength() const;
    int Along(int x, int y) const { return kind_ == sbHorizontal ? x : y; }
    void Step(TZoScrollCode code, Int64 target);

    int lastX_ = -1, lastY_ = -1;
    TTimer* timer_ = nullptr;
    int dragOffset_ = -1;
    bool hoverSlider_ = false, hoverLT_ = false, hoverRB_ = false, hoverLTTrack_ = false,
         hoverRBTrack_ = false;
    bool pressLT_ = false, pressRB_ = false, pressLTTrack_ = false, pressRBTrack_ = false;
    int position_ = 0;
    int min_ = 0;
    int borderWidth_ = 1;
    int max_ = 100;
    int pageSize_ = 0;
    TScrollBarKind kind_ = sbHorizontal;
    bool showButtons_ = true;
    bool autoUp_ = false, autoDown_ = false;
};
