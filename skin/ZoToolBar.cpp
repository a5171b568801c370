// The tool bar: its children (speed buttons and dividers) in one row or column, sized along
// the bar.
#include <algorithm>

#include "skin/ZoControlBar.h"
#include "skin/ZoSpeedButton.h"

TZoCustomToolBar::TZoCustomToolBar(TComponent* AOwner) : TZoCustomControl(AOwner) {
    controlStyle_ << csAcceptsControls;
    SetColor(clBtnFace);
    SetHeight(29);
    // With the height of 29 just set, this gives 25.
    buttonWidth_ = Height() - 4;
}

bool TZoCustomToolBar::IsHorizontal() const {
    // A square bar counts as horizontal, and one aligned to the top or bottom does so even when it
    // is taller than wide.
    return Width() >= Height() || Align() == alTop || Align() == alBottom;
}

TRect TZoCustomToolBar::GetClientRect() const {
    return {borderWidth_, borderWidth_, Width() - borderWidth_, Height() - borderWidth_};
}

void TZoCustomToolBar::AdjustClientRect(TRect& Rect) const {
    // The incoming rectangle is discarded; layout starts from the area inside the border.
    Rect = GetClientRect();
}

void TZoCustomToolBar::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TZoCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    // The size the limits kept, not the one asked: the buttons fill the bar's thickness.
    if (buttonAutoSize_) buttonWidth_ = (IsHorizontal() ? Height() : Width()) - 2 * borderWidth_;
    // Last, because the layout reads the button width worked out above. A horizontal bar 29 high
    // with a border of 2 gives buttons of 25.
    Realign();
}

void TZoCustomToolBar::SetBorderWidth(int v) {
    if (v == borderWidth_) return;
    borderWidth_ = v;
    Realign();
}

void TZoCustomToolBar::SetButtonWidth(int v) {
    if (v == buttonWidth_) return;
    buttonWidth_ = v;
    Realign();
}

void TZoCustomToolBar::SetDividerWidth(int v) {
    if (v == dividerWidth_) return;
    dividerWidth_ = v;
    Realign();
}

void TZoCustomToolBar::SetButtonAutoSize(bool v) {
    if (v == buttonAutoSize_) return;
    buttonAutoSize_ = v;
    // Switching off moves nothing: the children keep the sizes they were last given.
    if (v) Realign();
}

void TZoCustomToolBar::AlignControls(TControl* AControl, TRect& Rect) {
    const bool horizontal = IsHorizontal();
    std::vector<TControl*> order;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (!c->Visible()) continue;
        if (buttonAutoSize_) {
            // Stays -1 for a child that is neither button nor divider, which then keeps its own
            // length along the bar.
            int size = -1;
            if (auto* b = dynamic_cast<TZoCustomSpeedButton*>(c))
                size = buttonWidth_ + (b->ShowChevron() ? b->GetChevronWidth() : 0);
            else if (dynamic_cast<TZoSpeedDivider*>(c))
                size = dividerWidth_;
            if (size >= 0) {
                if (horizontal) c->SetBounds(c->Left(), c->Top(), size, c->Height());
                else c->SetBounds(c->Left(), c->Top(), c->Width(), size);
            }
        }
    }
    AdjustClientRect(Rect);
    // The control being placed goes in first, so it comes ahead of others at the same coordinate.
    // Placed at 30 among controls at 0, 30 and 60, it becomes the second of four. Ties between the
    // others keep child order.
    if (AControl && AControl->Visible()) order.push_back(AControl);
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (!c->Visible() || c == AControl) continue;
        auto pos = std::find_if(order.begin(), order.end(), [&](TControl* o) {
            return horizontal ? o->Left() > c->Left() : o->Top() > c->Top();
        });
        order.insert(pos, c);
    }
    // Each child gets the full thickness and keeps its length. Rect gives up that length, read
    // back after SetBounds so that the next child starts where this one really ends; the caller
    // receives what remains.
    for (TControl* c : order) {
        if (horizontal) {
            c->SetBounds(Rect.Left, Rect.Top, c->Width(), Rect.Height());
            Rect.Left += c->Width();
        } else {
            c->SetBounds(Rect.Left, Rect.Top, Rect.Width(), c->Height());
            Rect.Top += c->Height();
        }
    }
}

void TZoCustomToolBar::PaintBuffer() {
    // No visual styles here: the classic fill only.
    FillRect(Canvas(), TRect{0, 0, Width(), Height()}, Color());
}
