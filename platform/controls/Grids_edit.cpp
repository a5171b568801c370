// The grid's inplace editor: an edit over the current cell that hands the navigation keys
// back to its grid.
#include "platform/controls/Grids.h"

TInplaceEdit::TInplaceEdit(TComponent* AOwner) : TCustomEdit(AOwner) {
    SetTabStop(false);
    SetVisible(false);
    SetBorderStyle(bsNone);
}

void TInplaceEdit::UpdateContents() {
    if (!grid_) return;
    SetText(grid_->GetEditText(grid_->Col(), grid_->Row()));
}

void TInplaceEdit::Move(const TRect& Loc) {
    SetBounds(Loc.Left, Loc.Top, Loc.Width(), Loc.Height());
    SetVisible(true);
}

void TInplaceEdit::KeyDown(Word& Key, TShiftState Shift) {
    TCustomEdit::KeyDown(Key, Shift);
    if (!grid_) return;
    switch (Key) {
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_ESCAPE:
            grid_->KeyDown(Key, Shift);
            break;
        case VK_TAB:
            if (grid_->Options().Contains(goTabs)) grid_->KeyDown(Key, Shift);
            break;
        default:
            break;
    }
}

void TInplaceEdit::KeyPress(char& Key) {
    if (Key == '\r' && grid_) {
        grid_->KeyPress(Key);
        return;
    }
    TCustomEdit::KeyPress(Key);
}

void TInplaceEdit::DoExit() {
    TCustomEdit::DoExit();
    if (grid_) grid_->UpdateText();
}
