#include "platform/controls/Tabs.h"

#include <algorithm>

namespace {

// The first tab starts this far from the left edge; each tab is its caption plus a margin
// on either side, slanted at both ends.
constexpr int StartMargin = 5;
constexpr int TextMargin = 8;
constexpr int Slant = 4;

}  // namespace

TTabSet::TTabSet(TComponent* AOwner) : TCustomControl(AOwner), tabs_(std::make_unique<TStringList>()) {
    controlStyle_ = {csCaptureMouse, csDoubleClicks, csOpaque};
    SetBounds(0, 0, 185, 21);
    tabs_->OnChange = [this](TObject*) { TabsChanged(); };
}

TTabSet::~TTabSet() { tabs_->OnChange = nullptr; }

// Deleted tabs never leave the index past the last tab.
void TTabSet::TabsChanged() {
    if (tabIndex_ >= tabs_->Count()) tabIndex_ = tabs_->Count() - 1;
    Invalidate();
}

void TTabSet::SetTabIndex(int Value) {
    if (Value < -1 || Value >= tabs_->Count() || Value == tabIndex_) return;
    tabIndex_ = Value;
    Invalidate();
}

void TTabSet::SetSelectedColor(TColor Value) {
    selectedColor_ = Value;
    Invalidate();
}

void TTabSet::SetUnselectedColor(TColor Value) {
    unselectedColor_ = Value;
    Invalidate();
}

void TTabSet::SetBackgroundColor(TColor Value) {
    backgroundColor_ = Value;
    Invalidate();
}

void TTabSet::SetDitherBackground(bool Value) {
    ditherBackground_ = Value;
    Invalidate();
}

TRect TTabSet::ItemRect(int Index) {
    if (Index < 0 || Index >= tabs_->Count()) return TRect{};
    TCanvas* c = Canvas();
    c->SetFont(Font());
    int x = StartMargin;
    for (int i = 0;; ++i) {
        const int w = c->TextWidth(tabs_->Get(i)) + 2 * TextMargin;
        if (i == Index) return Rect(x, 0, x + w, std::max(ClientHeight() - 1, 1));
        x += w - Slant;
    }
}

int TTabSet::ItemAtPos(const TPoint& p) {
    // Neighbouring tabs share their slanted ends: the one drawn later, on top, wins.
    for (int i = tabs_->Count() - 1; i >= 0; --i) {
        const TRect r = ItemRect(i);
        if (p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom) return i;
    }
    return -1;
}

void TTabSet::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft) {
        const int tab = ItemAtPos(Point(X, Y));
        if (tab >= 0 && tab != tabIndex_) {
            bool allow = true;
            if (OnChange) OnChange(this, tab, allow);
            if (allow) SetTabIndex(tab);
        }
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TTabSet::Paint() {
    TCanvas* c = Canvas();
    const TRect client = ClientRect();
    if (ditherBackground_) {
        // A two-colour checker, as a pattern brush.
        TBitmap pattern;
        pattern.SetSize(8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                pattern.Canvas()->SetPixels(x, y, (x + y) % 2 ? clBtnHighlight : backgroundColor_);
        c->Brush()->SetBitmap(&pattern);
        c->FillRect(client);
        c->Brush()->SetBitmap(nullptr);
    } else {
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(backgroundColor_);
        c->FillRect(client);
    }
    // The edge the tabs hang from.
    c->Pen()->SetColor(clBtnShadow);
    c->MoveTo(client.Left, client.Top);
    c->LineTo(client.Right, client.Top);

    c->SetFont(Font());
    const auto draw = [&](int i) {
        const TRect r = ItemRect(i);
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(i == tabIndex_ ? selectedColor_ : unselectedColor_);
        c->Pen()->SetColor(clBtnText);
        c->Polygon({Point(r.Left, r.Top), Point(r.Left + Slant, r.Bottom - 1), Point(r.Right - 1 - Slant, r.Bottom - 1),
                    Point(r.Right - 1, r.Top)});
        // The selected tab is open towards the page above it.
        if (i == tabIndex_) {
            c->Pen()->SetColor(selectedColor_);
            c->MoveTo(r.Left + 1, r.Top);
            c->LineTo(r.Right - 1, r.Top);
        }
        c->Brush()->SetStyle(bsClear);
        const AnsiString caption = tabs_->Get(i);
        c->TextOut(r.Left + TextMargin, r.Top + (r.Height() - c->TextHeight(caption)) / 2, caption);
    };
    // Unselected tabs first, so the selected one lies over its neighbours.
    for (int i = 0; i < tabs_->Count(); ++i)
        if (i != tabIndex_) draw(i);
    if (tabIndex_ >= 0) draw(tabIndex_);
}
