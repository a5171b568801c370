// zv: utf-8 literals
// The grid's inplace editor: an edit over the current cell that hands the navigation keys
// back to its grid, and takes the cell's edit mask.
#include <QWidget>

#include "platform/controls/Grids.h"

TInplaceEdit::TInplaceEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
    SetTabStop(false);
    SetVisible(false);
    SetBorderStyle(bsNone);
}

void TInplaceEdit::InitWidget() {
    TCustomMaskEdit::InitWidget();
    // The editor covers its cell whole: drawn opaque, a key typed into it repaints the editor
    // alone, not the grid under it first (a grid's paint pass per key made typing lag behind).
    Widget()->setAutoFillBackground(true);
}

void TInplaceEdit::UpdateContents() {
    if (!grid_) return;
    // The mask first: the cell's text is then shown through it.
    SetEditMask(AnsiString());
    SetText(AnsiString());
    SetEditMask(grid_->GetEditMask(grid_->Col(), grid_->Row()));
    SetText(grid_->GetEditText(grid_->Col(), grid_->Row()));
    SetModified(false);
}

void TInplaceEdit::Move(const TRect& Loc) {
    SetBounds(Loc.Left, Loc.Top, Loc.Width(), Loc.Height());
    SetVisible(true);
}

bool HoldsWindowFocus(const TWinControl* c) {
    QWidget* w = c ? c->Widget() : nullptr;
    if (!w) return false;
    if (w->hasFocus()) return true;
    const QWidget* top = w->window();
    return top != w && !top->isActiveWindow() && top->focusWidget() == w;
}

void TInplaceEdit::KeyDown(Word& Key, TShiftState Shift) {
    if (grid_ && (Key == VK_DELETE || Key == VK_BACK) && !grid_->CanEditModify()) {
        Key = 0;
        return;
    }
    TCustomMaskEdit::KeyDown(Key, Shift);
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
    // A key that changes the text asks the grid first (a data grid puts its record into Edit).
    const Byte k = Byte(Key);
    if (grid_ && (k >= 0x20 || k == 0x08 || k == 0x16 || k == 0x18) && !grid_->CanEditModify()) {
        Key = 0;
        return;
    }
    TCustomMaskEdit::KeyPress(Key);
}

void TInplaceEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomMaskEdit::MouseUp(Button, Shift, X, Y);
    // A click among the blanks of a masked cell puts the caret after what the cell holds:
    // typed on where the click fell, the digits would be stored with blanks between them.
    if (!IsMasked() || SelLength() != 0) return;
    const AnsiString shown = EditText();
    const TEditMaskEngine& mask = MaskEngine();
    int end = 0;
    for (int p = 0; p < mask.Length() && p < int(shown.size()); ++p)
        if (mask.Filled(shown, p)) end = p + 1;
    if (SelStart() > end) SetSelStart(end);
}

void TInplaceEdit::WndProc(TMessage& Message) {
    TCustomMaskEdit::WndProc(Message);
    if (Message.Msg == WM_KILLFOCUS && grid_) grid_->EditorFocusLeft(reinterpret_cast<HWND>(Message.WParam));
}

void TInplaceEdit::DoExit() {
    TCustomMaskEdit::DoExit();
    if (grid_) grid_->UpdateText();
}
