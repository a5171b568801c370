#pragma once
// The splitter: a thin windowless bar on one edge of its parent that the user drags to
// resize the sibling aligned just before it on the same edge, within MinSize (snapping to
// zero with AutoSnap) and the room the parent's other aligned controls leave. While it is
// dragged a line (solid or dithered, drawn over the parent) marks the new edge, or the
// sibling follows the pointer (rsUpdate). Escape in the form's active control cancels.
#include <functional>

#include "skin/ZoControl.h"

enum TResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };
// The handler may change NewSize or refuse it.
using TZoCanResizeEvent = std::function<void(TObject* Sender, int& NewSize, bool& Accept)>;

class TZoCustomSplitter : public TZoGraphicControl {
public:
    explicit TZoCustomSplitter(TComponent* AOwner);
    ~TZoCustomSplitter() override;
    AnsiString ClassName() const override { return "TZoCustomSplitter"; }

    bool AutoSnap() const { return autoSnap_; }
    void SetAutoSnap(bool v) { autoSnap_ = v; }
    bool Beveled() const { return beveled_; }
    void SetBeveled(bool v);
    int MinSize() const { return minSize_; }
    void SetMinSize(int v) { minSize_ = v < 0 ? 0 : v; }
    TResizeStyle ResizeStyle() const { return resizeStyle_; }
    void SetResizeStyle(TResizeStyle v) { resizeStyle_ = v; }

    TZoCanResizeEvent OnCanResize;
    TNotifyEvent OnMoved;
    TNotifyEvent OnPaint;

    // The sibling a press would resize: the first visible, enabled control of the parent
    // just outside the bar's aligned side.
    TControl* FindControl() const;
    // The control being resized (none unless a drag runs) and the drag's state.
    TControl* ResizedControl() const { return control_; }
    bool LineVisible() const { return lineVisible_; }
    int MaxSize() const { return maxSize_; }
    int NewSize() const { return newSize_; }
    int Split() const { return split_; }
    // Where the line shows on the parent: the bar moved by the split.
    TRect LineRect() const;

    virtual bool CanResize(int& NewSize);
    virtual bool DoCanResize(int& NewSize);

protected:
    using TZoGraphicControl::CanResize;
    void PaintBuffer() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void RequestAlign() override;
    void MouseEnter() override;
    void MouseLeave() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    virtual void StopSizing();

private:
    void CalcSplitSize(int X, int Y, int& NewSize, int& Split) const;
    void UpdateSize(int X, int Y);
    void UpdateControlSize();
    // The drag shows a line where the new edge will be.
    bool DrawsLine() const { return resizeStyle_ == rsLine || resizeStyle_ == rsPattern; }
    void DrawLine();
    void AllocateLineDC();
    void ReleaseLineDC();
    void FocusKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void SetResized(TControl* c);
    void SetHooked(TWinControl* c);
    void Unhook();

    TWinControl* activeControl_ = nullptr;
    bool autoSnap_ = true;
    bool beveled_ = false;
    TControl* control_ = nullptr;
    TPoint downPos_;
    bool lineDC_ = false;
    bool lineVisible_ = false;
    int minSize_ = 30;
    int maxSize_ = 0;
    int newSize_ = 0;
    TKeyEvent oldKeyDown_;
    int oldSize_ = -1;
    TResizeStyle resizeStyle_ = rsPattern;
    int split_ = 0;
};
