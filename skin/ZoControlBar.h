#pragma once
// The control bar lays its child controls out as bands in rows: each band has a grabber on
// its left and a raised frame; bands are dragged by the grabber to another place or row,
// pushed left, shrunk or wrapped when a row is too long, torn off into a floating host by
// dragging them out of the bar (or by Ctrl while dragging), and a floating control dragged
// over the bar docks back. The tool bar lines speed buttons and dividers up in one row or
// column. Classic look only.
#include <functional>
#include <memory>
#include <vector>

#include "platform/controls/Controls.h"
#include "platform/controls/Forms.h"
#include "skin/ZoControl.h"

enum TBandPaintOption { bpoGrabber, bpoFrame };
using TBandPaintOptions = TFlagSet<TBandPaintOption>;

using TBandDragEvent = std::function<void(TObject* Sender, TControl* Control, bool& Drag)>;
using TBandInfoEvent = std::function<void(TObject* Sender, TControl* Control, TRect& Insets,
                                          int& PreferredSize, int& RowCount)>;
using TBandMoveEvent = std::function<void(TObject* Sender, TControl* Control, TRect& ARect)>;
using TBandPaintEvent = std::function<void(TObject* Sender, TControl* Control, TCanvas* Canvas,
                                           TRect& ARect, TBandPaintOptions& Options)>;

// One band in one row. A control spanning n rows has a main item and n - 1 sub items,
// chained through ParentItem and SubItem. The Temp values are the layout being worked out;
// StickControls commits them.
struct TZoDockItem {
    TControl* Control = nullptr;
    TRect Insets;  // left, top, right, bottom widths of the band around the control
    bool Visible = false;
    bool Break = false;  // starts a row
    int X = 0, Y = 0;
    int Width = 0, Height = 0;
    int RowCount = 1;
    TZoDockItem* ParentItem = nullptr;
    TZoDockItem* SubItem = nullptr;
    bool TempBreak = false;
    int TempX = 0, TempY = 0, TempWidth = 0;
};

class TZoCustomControlBar : public TZoCustomControl {
public:
    explicit TZoCustomControlBar(TComponent* AOwner);
    ~TZoCustomControlBar() override;
    AnsiString ClassName() const override { return "TZoCustomControlBar"; }

    bool AutoDrag() const { return autoDrag_; }
    void SetAutoDrag(bool v) { autoDrag_ = v; }
    bool AutoDock() const { return autoDock_; }
    void SetAutoDock(bool v) { autoDock_ = v; }
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    // 1 .. 2147483647; other values are ignored.
    int RowSize() const { return rowSize_; }
    void SetRowSize(int v);
    bool RowSnap() const { return rowSnap_; }
    void SetRowSnap(bool v) { rowSnap_ = v; }

    // Bands are never mirrored.
    void FlipChildren(bool AllLevels) {}
    // The main item of the visible control whose band holds (X, Y), and its control.
    TZoDockItem* HitTest2(int X, int Y) const;
    TControl* HitTest(int X, int Y) const;
    TZoDockItem* FindPos(TControl* Control) const;
    void DoAlignControl(TControl* AControl);
    // Rebuilds every band from the controls' current bounds.
    void ResetDockItems();
    void UnDockControl(TControl* Control);
    // The new size the bar wants to fit its bands; always true.
    bool CanAutoSize(int& NewWidth, int& NewHeight);
    void AdjustSize();

    const std::vector<std::unique_ptr<TZoDockItem>>& Items() const { return items_; }
    TControl* DraggedControl() const { return draggedControl_; }
    TControl* DockingControl() const { return dockingControl_; }

    void DockOver(TDragDockObject* Source, int X, int Y, TDragState State, bool& Accept) override;
    void DockDrop(TDragDockObject* Source, int X, int Y) override;
    void Dispatch(TMessage& Message) override;

    TBandDragEvent OnBandDrag;
    TBandInfoEvent OnBandInfo;
    TBandMoveEvent OnBandMove;
    TBandPaintEvent OnBandPaint;
    TNotifyEvent OnPaint;

    virtual void DoBandMove(TControl* Control, TRect& ARect);
    virtual void DoBandPaint(TControl* Control, TCanvas* Canvas, TRect& ARect, TBandPaintOptions& Options);
    // Starts the platform's dock drag of the band's control unless OnBandDrag says no.
    virtual bool DragControl(TControl* Control, int X, int Y, bool KeepCapture);
    virtual void GetControlInfo(TControl* Control, TRect& Insets, int& PreferredSize, int& RowCount);
    virtual void PaintControlFrame(TCanvas* Canvas, TControl* Control, const TRect& ARect);
    virtual void PaintBackground();
    virtual int GetGrabberSize() const { return 11; }
    virtual void StickControls();

protected:
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void ControlBoundsChanged(TControl* AControl) override;
    // New limits: the bar fits its bands again within them.
    void ConstraintsChanged() override;
    void PaintBuffer() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    struct TSaved;
    bool UpdateItems(TControl* AControl);
    void DockControl(TControl* Control, TRect Rect, TSaved& Saved, bool RowBreakAdded, bool Moving);
    bool LayoutRows(const TRect& Rect);
    void PlaceControls(TControl* AControl);
    void FreeChain(TZoDockItem* Main);
    // The band under the mouse is let go: the layout is committed.
    void EndBandDrag();
    int IndexOf(const TZoDockItem* Item) const;
    bool Shown(const TZoDockItem* Item) const;

    bool aligning_ = false;
    bool autoDrag_ = true;
    bool autoDock_ = true;
    bool autoSize_ = true;
    TControl* dockingControl_ = nullptr;
    TControl* draggedControl_ = nullptr;
    TPoint dragOffset_;
    std::vector<std::unique_ptr<TZoDockItem>> items_;
    TRect defaultInsets_{11, 2, 2, 2};
    int rowSize_ = 26;
    bool rowSnap_ = false;
    TZoDockItem* movedItem_ = nullptr;  // the main item a multi-row band last moved
    TControl* removing_ = nullptr;      // the child on its way out
    bool adjusting_ = false;
    TControl* autoDocking_ = nullptr;  // a floating control docked on entering the bar
    bool pickUp_ = false;              // the next press picks that control up
};

class TZoCustomToolBar : public TZoCustomControl {
public:
    explicit TZoCustomToolBar(TComponent* AOwner);
    AnsiString ClassName() const override { return "TZoCustomToolBar"; }

    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int v);
    int ButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(int v);
    int DividerWidth() const { return dividerWidth_; }
    void SetDividerWidth(int v);
    bool ButtonAutoSize() const { return buttonAutoSize_; }
    void SetButtonAutoSize(bool v);
    bool IsHorizontal() const;

    TRect GetClientRect() const override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

protected:
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void AdjustClientRect(TRect& Rect) const override;
    void PaintBuffer() override;

private:
    int borderWidth_ = 2;
    int buttonWidth_ = 25;
    int dividerWidth_ = 8;
    bool buttonAutoSize_ = true;
};
