#pragma once
// The spin button: two flat speed buttons stacked, the upper raising and the lower lowering
// Position by Increment within [Min, Max], with a thin slider strip between them. It may be
// bound to a windowed control whose text it writes and, every 400 ms, reads back.
#include <functional>

#include "skin/ZoSpeedButton.h"

class TTimer;

enum TZoSpinAlign { saLeft, saRight };
using TZoChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;

class TZoCustomSpinButton : public TZoCustomControl {
public:
    explicit TZoCustomSpinButton(TComponent* AOwner);
    ~TZoCustomSpinButton() override;
    AnsiString ClassName() const override { return "TZoCustomSpinButton"; }

    int Position() const { return position_; }
    void SetPosition(int v);
    int Min() const { return min_; }
    void SetMin(int v);
    int Max() const { return max_; }
    void SetMax(int v);
    int Increment() const { return increment_; }
    void SetIncrement(int v) { increment_ = v; }
    TWinControl* Associate() const { return associate_; }
    void SetAssociate(TWinControl* c);
    TZoSpinAlign SpinAlign() const { return spinAlign_; }
    void SetSpinAlign(TZoSpinAlign v);
    bool EnabledSlider() const { return enabledSlider_; }
    void SetEnabledSlider(bool v);
    // An empty or null bitmap brings the built-in arrow back, in one cell.
    void SetUpGlyph(TBitmap* b);
    void SetDownGlyph(TBitmap* b);
    TBitmap* UpGlyph() const { return up_->Glyph(); }
    TBitmap* DownGlyph() const { return down_->Glyph(); }

    TZoCustomSpeedButton* UpButton() const { return up_; }
    TZoCustomSpeedButton* DownButton() const { return down_; }
    TZoCustomSpeedButton* FocusedButton() const { return focused_; }
    TTimer* AssociateTimer() const { return timer_; }
    bool SliderDragging() const { return dragging_; }

    TNotifyEvent OnUpClick, OnDownClick;
    TZoChangingEvent OnChanging;

    // A tick of the associate timer.
    void CheckAssosiate();
    void UpdateAssociate();
    void UpdateAssociatePosition();
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void Invalidate() override;
    void Dispatch(TMessage& Message) override;

protected:
    void WndProc(TMessage& Message) override;
    virtual TZoCustomSpeedButton* CreateButton();
    void DoLoaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void PaintBuffer() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseLeave() override;

private:
    void AdjustSize(int w, int h);
    void BtnClick(TObject* Sender);
    void BtnMouseDown(TObject* Sender, TMouseButton Button);
    void SetFocusBtn(TZoCustomSpeedButton* b);

    TZoCustomSpeedButton* up_ = nullptr;
    TZoCustomSpeedButton* down_ = nullptr;
    TZoCustomSpeedButton* focused_ = nullptr;
    TWinControl* associate_ = nullptr;
    int dragX_ = 0, dragY_ = 0;
    bool dragging_ = false;
    bool enabledSlider_ = true;
    int increment_ = 1;
    int min_ = 0;
    int position_ = 0;
    int max_ = 100;
    TZoSpinAlign spinAlign_ = saRight;
    bool updating_ = false;
    TTimer* timer_ = nullptr;
};
