#pragma once
// The platform's standard controls in the library's look, behaving as they always do: the
// library's scroll bars lie over their own (in-place bars), they draw a two-pixel sunken
// edge in place of the platform's border, and they erase their background in the same
// style. Classic look only. TZoFrame shows its parent's background through itself.
#include <memory>

#include "platform/controls/ComCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Grids.h"
#include "platform/controls/Mask.h"
#include "platform/controls/StdCtrls.h"
#include "skin/Zo_controls_scroll.h"

// What sets the members apart.
struct TZoStandardLook {
    bool scrollBars = true;      // in-place bars over the control's own
    int cornerSquare = 0;        // a clBtnFace square of this size at the outer corner
    bool gridCorner = false;     // a 20 x 20 square inside the edge while both bars show
    bool platformFrameFirst = false;  // the platform draws its frame, the edge goes over it
};

template <class Base>
class TZoStandardControl : public Base {
public:
    TZoStandardControl(TComponent* AOwner, const TZoStandardLook& Look);
    ~TZoStandardControl() override;

    void SetParent(TWinControl* AParent) override;
    void WndProc(TMessage& Message) override;
    // The mouse is over the control (nothing repaints for it).
    bool Hot() const { return hot_; }
    TZoSubScrollBar* SubScrollBar() const { return sub_.get(); }

protected:
    // The face of an in-place bar; descendants may give another.
    virtual void CreateScrollBar(TZoCustomScrollBar*& ScrollBar, TComponent* Owner);
    virtual void PaintBuffer(TCanvas* Canvas, const TRect& R);
    virtual void PaintBorder(TCanvas* Canvas, TRect R);
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    void ScrollBarChanged(int Bar) override;

private:
    TZoStandardLook look_;
    std::unique_ptr<TZoSubScrollBar> sub_;
    bool hot_ = false;
};

// The grids: bsSingle is the two-pixel edge, outside the cells.
template <class Base>
class TZoStandardGrid : public TZoStandardControl<Base> {
public:
    explicit TZoStandardGrid(TComponent* AOwner);
    void SetBorderStyle(TBorderStyle Value);
};

class TZoCustomStringGrid : public TZoStandardGrid<TStringGrid> {
public:
    explicit TZoCustomStringGrid(TComponent* AOwner) : TZoStandardGrid(AOwner) {}
    AnsiString ClassName() const override { return "TZoCustomStringGrid"; }
};

class TZoCustomDrawGrid : public TZoStandardGrid<TDrawGrid> {
public:
    explicit TZoCustomDrawGrid(TComponent* AOwner) : TZoStandardGrid(AOwner) {}
    AnsiString ClassName() const override { return "TZoCustomDrawGrid"; }
};

class TZoCustomMemo : public TZoStandardControl<TMemo> {
public:
    explicit TZoCustomMemo(TComponent* AOwner);
    AnsiString ClassName() const override { return "TZoCustomMemo"; }
};

// A one-line masked edit with its text aligned; Enter types nothing, and the up and down
// arrows move the cursor as left and right do.
class TZoCustomMaskEdit : public TZoStandardControl<TMaskEdit> {
public:
    explicit TZoCustomMaskEdit(TComponent* AOwner);
    AnsiString ClassName() const override { return "TZoCustomMaskEdit"; }
    TAlignment TextAlign() const { return textAlign_; }
    // Makes the window again with the alignment.
    void SetTextAlign(TAlignment Value);
    void WndProc(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;

private:
    TAlignment textAlign_ = taLeftJustify;
};

class TZoCustomScrollBox : public TZoStandardControl<TScrollBox> {
public:
    explicit TZoCustomScrollBox(TComponent* AOwner);
    AnsiString ClassName() const override { return "TZoCustomScrollBox"; }
};

class TZoCustomTreeView : public TZoStandardControl<TTreeView> {
public:
    explicit TZoCustomTreeView(TComponent* AOwner);
    AnsiString ClassName() const override { return "TZoCustomTreeView"; }
};

class TZoCustomListView : public TZoStandardControl<TListView> {
public:
    explicit TZoCustomListView(TComponent* AOwner);
    AnsiString ClassName() const override { return "TZoCustomListView"; }
};

// A frame that paints nothing of its own: its parent's background shows through it.
class TZoFrame : public TFrame {
public:
    explicit TZoFrame(TComponent* AOwner);
    AnsiString ClassName() const override { return "TZoFrame"; }
    void Dispatch(TMessage& Message) override;
    // The parent's picture behind the frame, drawn on DC at the frame's origin.
    void PaintOwnerBackground(TCanvas* DC);
    // Control's parent paints into DC, shifted by Control's position.
    static void PerformEraseBackground(TControl* Control, TCanvas* DC);

protected:
    void PaintWindow(TCanvas* Canvas) override;
};
