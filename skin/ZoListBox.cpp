// The list box: its items, layout, scroll bar, selection, check boxes, mouse and keys.
// Painting is in ZoListBox_paint.cpp.
#include "skin/ZoListBox.h"

#include <algorithm>

#include "platform/controls/Forms.h"
#include "platform/controls/SystemInfo.h"
#include "platform/rtl/ScopeExit.h"
#include "skin/ZoScrollBar.h"

// ---- Items ----------------------------------------------------------------------------------
void TWqListBoxItems::CheckItemIndex(int index) const {
    // State, SetState, ItemEnabled and SetItemEnabled call this first, because they then index the
    // per-item vectors without a check of their own.
    if (index < 0 || index >= Count()) Error("List index out of bounds (%d)", index);
}

int TWqListBoxItems::Add(const AnsiString& s) { return AddObject(s, nullptr); }

int TWqListBoxItems::AddObject(const AnsiString& s, TObject* o) {
    const int r = TStringList::AddObject(s, o);
    listBox_->ItemsChanged();
    return r;
}

void TWqListBoxItems::Clear() {
    TStringList::Clear();
    listBox_->ItemsChanged();
}

void TWqListBoxItems::Delete(int index) {
    TStringList::Delete(index);
    auto& st = listBox_->states_;
    // The state has to leave together with its string. ItemsChanged can just trim the end:
    // deleting item 0 from checked, unchecked, checked must leave unchecked, checked, whereas
    // trimming alone would leave checked, unchecked.
    if (index < int(st.size())) st.erase(st.begin() + index);
    listBox_->ItemsChanged();
}

void TWqListBoxItems::Exchange(int a, int b) {
    auto& st = listBox_->states_;
    const int n = int(st.size());
    // The range test protects the vector; the inherited call below deals with a bad index in its
    // own way.
    if (a >= 0 && a < n && b >= 0 && b < n) std::swap(st[std::size_t(a)], st[std::size_t(b)]);
    TStringList::Exchange(a, b);
    listBox_->ItemsChanged();
}

void TWqListBoxItems::InsertObject(int index, const AnsiString& s, TObject* o) {
    TStringList::InsertObject(index, s, o);
    auto& st = listBox_->states_;
    // Opens a gap at the same place, so later items keep their check marks: inserting at 1 into
    // checked, grayed gives checked, unchecked, grayed.
    if (index <= int(st.size())) st.insert(st.begin() + index, cbUnchecked);
    listBox_->ItemsChanged();
}

void TWqListBoxItems::Put(int index, const AnsiString& s) {
    TStringList::Put(index, s);
    listBox_->ItemsChanged();
}

void TWqListBoxItems::PutObject(int index, TObject* o) {
    TStringList::PutObject(index, o);
    listBox_->ItemsChanged();
}

void TWqListBoxItems::SetUpdateState(bool updating) {
    TStringList::SetUpdateState(updating);
    // While this is set, ItemsChanged still resizes the per-item vectors but leaves the scroll bar
    // and the repaint alone. The end of the batch then does both once, so the flag must be cleared
    // before the call below.
    listBox_->updating_ = updating;
    if (!updating) {
        listBox_->Invalidate();
        listBox_->ItemsChanged();
    }
}

// ---- Life -----------------------------------------------------------------------------------
TZoCustomListBox::TZoCustomListBox(TComponent* AOwner)
    : TZoCustomControl(AOwner), items_(std::make_unique<TWqListBoxItems>(this)),
      valueFont_(std::make_unique<TFont>()) {
    performance_ = kspDoubleBuffer;
    SetColor(clWindow);
    SetParentColor(false);
    SetBevelKind(kbkSingle);
    SetBevelWidth(1);
    SetBorderWidth(0);
    SetTabStop(true);
    controlStyle_ << csCaptureMouse << csClickEvents << csDoubleClicks;
    scrollBar_ = CreateScrollBar();
    scrollBar_->SetBorderWidth(0);
    scrollBar_->SetKind(sbVertical);
    scrollBar_->SetTransparent(false);
    scrollBar_->SetParent(this);
    // Scroll may still correct the position through p; Change runs after the position has moved
    // and brings the list into line with it.
    scrollBar_->OnScroll = [this](TObject* s, TZoScrollCode c, int& p) { ScrlBarScroll(s, c, p); };
    scrollBar_->OnChange = [this](TObject* s) { ScrlBarChange(s); };
    SetBounds(Left(), Top(), 121, 97);
}

TZoCustomListBox::~TZoCustomListBox() {
    // The items go before the children; nothing may call back into the list box meanwhile.
    scrollBar_->OnScroll = nullptr;
    scrollBar_->OnChange = nullptr;
}

TZoCustomScrollBar* TZoCustomListBox::CreateScrollBar() { return new TZoCustomScrollBar(this); }

void TZoCustomListBox::DoLoaded() {
    TZoCustomControl::DoLoaded();
    UpdateScrlBar();
}

// ---- Item changes ---------------------------------------------------------------------------
void TZoCustomListBox::ItemsChanged() {
    // The item list's changes end here. An empty list has no current item (-1), and the first item
    // put into an empty list becomes the current one.
    const int n = items_->Count();
    if (n == 0) itemIndex_ = -1;
    else if (itemIndex_ == -1) itemIndex_ = 0;
    // A deletion from the end must not leave the current item past the last one.
    else if (itemIndex_ >= n) itemIndex_ = n - 1;
    // Runs even during a batch update, so that the three vectors match the item count. Growth and
    // trimming happen at the end; new items start unchecked, enabled and not selected.
    states_.resize(std::size_t(n), cbUnchecked);
    enabled_.resize(std::size_t(n), 1);
    selected_.resize(std::size_t(n), 0);
    if (updating_) return;
    UpdateScrlBar();
    Invalidate();
}

// ---- Geometry -------------------------------------------------------------------------------
int TZoCustomListBox::DoMeasureItem(int Index) const {
    if (!OnMeasureItem) return -1;
    // The handler receives the fixed height as its starting value, so one that leaves h alone gets
    // ordinary rows. The result is -1 when no handler is set.
    int h = itemHeight_;
    OnMeasureItem(const_cast<TZoCustomListBox*>(this), Canvas(), Index, h);
    return h;
}

bool TZoCustomListBox::VariableHeights() const {
    return wordWrap_ || (listStyle_ == lbOwnerDrawVariable && OnMeasureItem);
}

int TZoCustomListBox::GetItemHeight(int i) const {
    if (!VariableHeights()) return itemHeight_;
    TCanvas* c = Canvas();
    // Text is measured with the canvas's current font, which painting may have left different from
    // the list's.
    c->SetFont(Font());
    if (listStyle_ == lbOwnerDrawVariable && OnMeasureItem) return std::max(0, DoMeasureItem(i));
    // The width is fixed and DT_CALCRECT stretches the height to the wrapped lines. The result
    // therefore depends on GetItemWidth, and through it on whether the scroll bar is shown.
    TRect r{0, 0, GetItemWidth() - 2, TextHeight(c, u"Pq")};
    const unsigned flags = DrawTextBiDiModeFlags(DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
    ::DrawText(c, items_->Get(i), -1, &r, flags);
    return r.Height();
}

int TZoCustomListBox::GetItemWidth() const {
    const TRect b = GetBorderRect();
    int w = b.Width();
    // With columns the bar lies along the bottom and takes no width. A 200 pixel area with two
    // columns and a 20 pixel check box field leaves 80 for the text of an item.
    if (columns_ > 0) w /= columns_;
    else if (scrlBarShown_ || alwaysShowScrlBar_ || Designing()) w -= scrollBar_->Width();
    if (showCheckBoxes_) w -= GetChckBxFieldWidth();
    return w;
}

int TZoCustomListBox::GetItemAreaBottom() const {
    const TRect b = GetBorderRect();
    const bool bar = scrollBar_->Visible() || alwaysShowScrlBar_ || Designing();
    // The bar's height is its thickness just when it is horizontal, so this limit is meant for the
    // column layout.
    return b.Bottom - (bar ? scrollBar_->Height() : 0);
}

// The scroll bar's position is the sole record of the scroll state. It counts rows in a
// single-column list, but columns when columns_ is above zero.
int TZoCustomListBox::TopIndex() const { return scrollBar_->Position(); }

void TZoCustomListBox::SetTopIndex(int v) {
    if (v != TopIndex()) scrollBar_->SetPosition(v);
    UpdateScrlBar();
    Invalidate();
}

int TZoCustomListBox::GetItemTop(int i) const {
    const int top = TopIndex();
    if (i < top) return -1;
    int y = GetBorderRect().Top;
    // Rows may differ in height, so the heights from the top row down are added up. A row scrolled
    // off above yields -1, while one below the visible area still gets its true offset.
    for (int k = top; k < i; ++k) y += GetItemHeight(k);
    return y;
}

TRect TZoCustomListBox::GetItemRect(int i) const {
    const TRect b = GetBorderRect();
    const int top = GetItemTop(i);
    if (top < 0) return {};
    const int bar = scrlBarShown_ ? scrollBar_->Width() : 0;
    return {b.Left, top, b.Right - bar, top + GetItemHeight(i)};
}

int TZoCustomListBox::GetListHeight() const {
    int h = 0;
    for (int i = 0; i < items_->Count(); ++i) h += GetItemHeight(i);
    return h;
}

void TZoCustomListBox::WalkLayout(const std::function<bool(const TPlaced&)>& Each) const {
    WalkLayoutFrom(TopIndex(), Each);
}

void TZoCustomListBox::WalkLayoutFrom(int top, const std::function<bool(const TPlaced&)>& Each) const {
    // Calls Each for the items on show until it returns true. The top is a parameter, so that
    // SetItemIndex can try scroll positions without moving the bar.
    const int n = items_->Count();
    if (n == 0) return;
    const TRect b = GetBorderRect();
    const int field = showCheckBoxes_ ? GetChckBxFieldWidth() : 0;
    const int w = GetItemWidth();
    const int box = GetCheckBoxSize();
    auto place = [&](int i, int x, int y, int h) {
        TPlaced p{i, {}, {x + field, y, x + field + w, y + h}};
        if (showCheckBoxes_) {
            // Centres the box in the row: with a row of 18 and a box of 13 it starts 2 pixels
            // down.
            const int t = y + (h - box) / 2;
            p.CheckBox = {x + 1, t, x + 1 + box, t + box};
        }
        return Each(p);
    };
    if (columns_ <= 0) {
        int y = b.Top;
        // The test looks at the row's top, so a last row that is cut off at the bottom is still
        // placed.
        for (int i = std::max(top, 0); i < n && y < b.Bottom; ++i) {
            const int h = GetItemHeight(i);
            if (place(i, b.Left, y, h)) return;
            y += h;
        }
        return;
    }
    WalkColumns(GetItemAreaBottom(), [&](int i, int col, int y, int h) {
        // The walk starts at item 0 even when scrolled, because where a column breaks depends on
        // the items before it. With top 1 and two columns, column 0 is passed over, columns 1 and
        // 2 are placed and column 3 ends the walk.
        if (col >= top + columns_) return true;
        return col >= top && place(i, b.Left + (col - top) * (field + w), y, h);
    });
}

void TZoCustomListBox::WalkColumns(int limit, const std::function<bool(int, int, int, int)>& Each) const {
    const int top = GetBorderRect().Top;
    int col = 0, y = top;
    for (int i = 0; i < items_->Count(); ++i) {
        const int h = GetItemHeight(i);
        // An item too tall for any column still takes a column of its own.
        if (i > 0 && y + h > limit) {
            ++col;
            y = top;
        }
        if (Each(i, col, y, h)) return;
        y += h;
    }
}

int TZoCustomListBox::ColumnsNeeded(int limit) const {
    int cols = 0;
    // Returning false throughout lets the walk reach the last item, whose column gives the count.
    // An empty list needs 0 columns.
    WalkColumns(limit, [&](int, int col, int, int) {
        cols = col + 1;
        return false;
    });
    return cols;
}

void TZoCustomListBox::VisibleRangeAt(int top, int& first, int& last) const {
    first = last = -1;
    const int bottom = GetBorderRect().Bottom;
    // The top row counts as first even if it is cut off. The last row, in contrast, must fit
    // whole, so last stays -1 when not even one row fits.
    if (columns_ <= 0 && items_->Count() > 0) first = std::max(top, 0);
    WalkLayoutFrom(top, [&](const TPlaced& p) {
        if (columns_ > 0) {
            if (first == -1) first = p.Index;
            last = p.Index;
        } else if (p.Item.Bottom - 1 < bottom) {
            last = p.Index;
        }
        return false;
    });
}

void TZoCustomListBox::UpdateVisibleRange() { VisibleRangeAt(TopIndex(), firstVisible_, lastVisible_); }

int TZoCustomListBox::ItemAtPos(TPoint Pos, bool Existing) const {
    int hit = -1;
    const int left = GetBorderRect().Left;
    WalkLayout([&](const TPlaced& p) {
        // The hit area takes in the check box field as well, so a point on the box or beside it
        // still finds the item.
        const TRect row{columns_ > 0 ? p.Item.Left - (showCheckBoxes_ ? GetChckBxFieldWidth() : 0) : left,
                        p.Item.Top, p.Item.Right, p.Item.Bottom};
        if (!PtInRect(row, Pos)) return false;
        hit = p.Index;
        return true;
    });
    if (hit >= 0) return hit;
    // A point on no item gives -1, or the item count when Existing is false, which is the position
    // after the last item.
    return Existing ? -1 : items_->Count();
}

bool TZoCustomListBox::PtInItem(int, const TRect& Rect, int X, int Y) const { return PtInRect(Rect, {X, Y}); }

bool TZoCustomListBox::PtInCheckBox(int, const TRect& Rect, int X, int Y) const {
    return PtInRect(Rect, {X, Y});
}

void TZoCustomListBox::UpdatePtInPart(int X, int Y) {
    // At most one of the two is set afterwards, and the check box is tested before the text.
    hotItem_ = hotCheckBox_ = -1;
    WalkLayout([&](const TPlaced& p) {
        if (showCheckBoxes_ && PtInCheckBox(p.Index, p.CheckBox, X, Y)) {
            hotCheckBox_ = p.Index;
            return true;
        }
        if (PtInItem(p.Index, p.Item, X, Y)) {
            hotItem_ = p.Index;
            return true;
        }
        return false;
    });
}

// ---- Scroll bar -----------------------------------------------------------------------------
int TZoCustomListBox::PageSize() const { return scrollBar_->PageSize(); }

int TZoCustomListBox::ScrollLimit() const {
    const int page = PageSize(), max = scrollBar_->Max();
    // The highest position that still fills the last page: max 9 and page 4 give 6, showing rows 6
    // to 9. A page of 0 marks variable heights, where Max already holds the top row of the last
    // page.
    return page != 0 ? std::max(0, max - page + 1) : max;
}

void TZoCustomListBox::UpdateScrlBar() {
    // The bar is null until the constructor has made it, and during a batch update the final call
    // does this work once.
    if (!scrollBar_ || updating_) return;
    const TRect b = GetBorderRect();
    const int n = items_->Count();
    const int thick = GetScrollBarHeight();
    const bool force = alwaysShowScrlBar_ || Designing();
    int max = 0, page = 0;
    if (columns_ > 0) {
        scrollBar_->SetKind(sbHorizontal);
        scrollBar_->SetBounds(b.Left, b.Bottom - thick, b.Width(), thick);
        // First counts the columns as if no bar were there, unless it is forced. If they do not
        // fit, the bar will take some height, the columns get shorter and more may be needed, so
        // they are counted again.
        int needed = ColumnsNeeded(force ? b.Bottom - thick : b.Bottom);
        if (!force && needed > columns_) needed = ColumnsNeeded(b.Bottom - thick);
        max = needed - 1;
        page = columns_;
    } else {
        scrollBar_->SetKind(sbVertical);
        scrollBar_->SetBounds(b.Right - thick, b.Top, thick, b.Height());
        if (listStyle_ == lbOwnerDrawVariable || wordWrap_) {
            // Heights depend on the width left beside the bar: measure without it first.
            auto firstFitting = [&] {
                // Adds up rows from the end until the area is full and returns the top row of the
                // last page. Heights 20, 20, 30, 30 in an area of 60 give row 2.
                int sum = 0, a = n;
                while (a > 0) {
                    const int h = GetItemHeight(a - 1);
                    if (sum + h > b.Height()) break;
                    sum += h;
                    --a;
                }
                // If even the last row is taller than the area, a is still n, so the result is
                // held to the last row. An empty list gives -1 here, which is raised to 0 below.
                return std::min(a, n - 1);
            };
            // GetItemWidth reads this flag, so it must be off for the first measurement. If the
            // rows then overflow, the bar narrows them, text may wrap onto more lines, and the
            // limit is worked out again with the flag on.
            scrlBarShown_ = false;
            max = firstFitting();
            if (max > 0) {
                scrlBarShown_ = true;
                max = firstFitting();
            }
        } else {
            // Equal rows: ten rows of 18 in a height of 90 give max 9 and page 5, which makes the
            // scroll limit 5.
            max = n - 1;
            const int h = n > 0 ? GetItemHeight(0) : 0;
            page = h > 0 ? b.Height() / h : 0;
        }
    }
    max = std::max(max, 0);
    // Five rows with a page of 5 need no bar, since 5 is not below 5. With a page of 0 the first
    // test holds anyway, and max alone decides.
    const bool needed = page < max + 1 && max != 0;
    scrollBar_->SetMin(0);
    scrollBar_->SetMax(max);
    scrollBar_->SetPageSize(page);
    // Fewer items than before: the last page stays full.
    if (page != 0 && TopIndex() > ScrollLimit()) scrollBar_->SetPosition(ScrollLimit());
    scrollBar_->SetVisible(force || needed);
    scrollBar_->SetEnabled(needed);
    // Taken back from the bar, since item widths and rectangles are worked out from this flag.
    scrlBarShown_ = scrollBar_->Visible();
}

void TZoCustomListBox::ScrlBarScroll(TObject*, TZoScrollCode, int& Pos) {
    // Pos is a reference, so the corrected value goes back to the bar. Without this a drag could
    // run past the last full page, because Max is the last index and not the last top position.
    if (PageSize() != 0 && Pos > ScrollLimit()) Pos = ScrollLimit();
}

void TZoCustomListBox::ScrlBarChange(TObject*) {
    // SetItemIndex below may move the bar again, which would lead back here through OnChange.
    if (inScrollChange_) return;
    inScrollChange_ = true;
    auto done = ScopeExit([this] { inScrollChange_ = false; });
    UpdateVisibleRange();
    // When the list scrolls by itself, the current item goes along with the edge it scrolls
    // towards, so the selection keeps growing while the pointer is held outside.
    if (scrollBar_->AutoScrollUp() && firstVisible_ >= 0) SetItemIndex(firstVisible_);
    else if (scrollBar_->AutoScrollDown() && lastVisible_ >= 0) SetItemIndex(lastVisible_);
    // The rows have moved under a mouse that may be standing still, so the hot item is looked up
    // again at its last position.
    UpdatePtInPart(lastX_, lastY_);
    Invalidate();
}

int WheelScrollLines() {
    unsigned lines = 3;
    if (!SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) lines = 3;
    // The system may report 0, or a huge value meaning a whole page. The upper bound of 120 keeps
    // the divisor in WheelScroll at 1 or more, and the lower one avoids dividing by zero here.
    return int(std::clamp(lines, 1u, 120u));
}

void TZoCustomListBox::WheelScroll(int WheelDelta) {
    // One notch of 120 at 3 lines is 120 / 40 = 3 rows, and a positive delta scrolls up. A delta
    // below one line's share gives 0 and moves nothing.
    const int step = WheelDelta / (120 / WheelScrollLines());
    if (step == 0) return;
    int pos = TopIndex() - step;
    if (PageSize() != 0) pos = std::min(pos, ScrollLimit());
    scrollBar_->SetPosition(pos);
}

void TZoCustomListBox::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    const TAlign a = Align();
    // Rounding to whole rows needs one fixed row height, and an alignment that leaves the height
    // to the list; with the others the parent dictates it.
    if (!Loading() && !wordWrap_ && listStyle_ != lbOwnerDrawVariable && itemHeight_ > 0 &&
        HandleAllocated() && (a == alNone || a == alTop || a == alBottom)) {
        const int frame = CurrentHeight() - GetBorderRect().Height();
        const int inside = AHeight - frame;
        // For a requested height of 97, a frame of 4 and rows of 18, 93 pixels hold five rows, so
        // the height becomes 94. If the frame leaves no room, the request stands.
        if (inside > 0) AHeight = inside / itemHeight_ * itemHeight_ + frame;
    }
    TZoCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    UpdateScrlBar();
}

// Sends the present size through SetBounds again, so that the rounding follows a changed style or
// row height.
void TZoCustomListBox::ResetHeight() { SetBounds(Left(), Top(), Width(), Height()); }

// ---- Current item and selection -------------------------------------------------------------
void TZoCustomListBox::SetItemIndex(int n) {
    if (n == itemIndex_) {
        // Even for an unchanged index the selection is rebuilt, since the anchor may have moved or
        // single items may have been toggled.
        if (selAnchor_ == -1) selAnchor_ = n;
        UpdateSelRange();
        return;
    }
    const int count = items_->Count();
    // -1 itself is let through and means no current item. Lower values go to the first item and
    // values past the end to the last; in an empty list that again gives -1.
    if (n < -1) n = 0;
    if (n > count - 1) n = count - 1;
    itemIndex_ = n;
    // The scrolling below starts from the visible range, which may be out of date after item or
    // size changes.
    UpdateVisibleRange();
    if (n != -1) {
        // Until the item shows whole or the bar can go no further: one step at a time, or
        // at once where all rows are equal.
        int top = TopIndex(), first = firstVisible_, last = lastVisible_;
        const int limit = ScrollLimit();
        if (columns_ <= 0 && !VariableHeights() && itemHeight_ > 0) {
            // With rows of 18 in an area of 90, whole is 5. Going to item 7 while rows 0 to 4 show
            // gives top 3, so item 7 becomes the last whole row. If no row fits whole, the item
            // itself goes to the top.
            const int whole = GetBorderRect().Height() / itemHeight_;
            if (whole == 0) top = std::min(n, limit);
            else if (last < n) top = std::min(n - whole + 1, limit);
            else if (n < first) top = n;
            top = std::clamp(top, 0, std::max(limit, 0));
        } else {
            while (last < n && top < limit) VisibleRangeAt(++top, first, last);
            while (n < first && top > 0) VisibleRangeAt(--top, first, last);
        }
        if (top != TopIndex()) scrollBar_->SetPosition(top);
        UpdateVisibleRange();
        // The first item made current also becomes the fixed end of later ranges.
        if (selAnchor_ == -1) selAnchor_ = n;
    }
    UpdateSelRange();
    UpdateScrlBar();
    Invalidate();
}

void TZoCustomListBox::UpdateSelRange() {
    // Without an anchor there is no range, and the present selection is left alone.
    if (selAnchor_ == -1) return;
    std::fill(selected_.begin(), selected_.end(), 0);
    const int n = int(selected_.size());
    if (multiSelect_) {
        // The range runs either way: anchor 5 and current item 2 select 2 to 5. The bounds also
        // cover a current item of -1 and an anchor left beyond the end of a list that has shrunk.
        const int from = std::max(0, std::min(selAnchor_, itemIndex_));
        const int to = std::min(n - 1, std::max(selAnchor_, itemIndex_));
        for (int i = from; i <= to; ++i) selected_[std::size_t(i)] = 1;
    } else if (itemIndex_ >= 0 && itemIndex_ < n) {
        selected_[std::size_t(itemIndex_)] = 1;
    }
    Repaint();
}

bool TZoCustomListBox::Selected(int i) const {
    return i >= 0 && i < int(selected_.size()) && selected_[std::size_t(i)];
}

void TZoCustomListBox::SetSelected(int i, bool v) {
    if (i < 0 || i >= int(selected_.size())) return;
    selected_[std::size_t(i)] = v;
    Invalidate();
}

// Counting ones works because the entries are stored as 0 or 1.
int TZoCustomListBox::SelCount() const { return int(std::count(selected_.begin(), selected_.end(), 1)); }

void TZoCustomListBox::SetMultiSelect(bool v) {
    multiSelect_ = v;
    // Clears the selection even when the mode stays the same.
    std::fill(selected_.begin(), selected_.end(), 0);
    Invalidate();
}

void TZoCustomListBox::HasFocus() {
    TZoCustomControl::HasFocus();
    UpdateSelRange();
}

void TZoCustomListBox::KillFocus() {
    TZoCustomControl::KillFocus();
    UpdateSelRange();
    // The button may now be released over another window; left set, a later move would go on
    // selecting.
    mouseDown_ = false;
}

// ---- Check boxes ----------------------------------------------------------------------------
TCheckBoxState TZoCustomListBox::State(int i) const {
    items_->CheckItemIndex(i);
    return states_[std::size_t(i)];
}

void TZoCustomListBox::SetState(int i, TCheckBoxState v) {
    items_->CheckItemIndex(i);
    if (states_[std::size_t(i)] == v) return;
    states_[std::size_t(i)] = v;
    Invalidate();
}

bool TZoCustomListBox::ItemEnabled(int i) const {
    items_->CheckItemIndex(i);
    return enabled_[std::size_t(i)];
}

void TZoCustomListBox::SetItemEnabled(int i, bool v) {
    items_->CheckItemIndex(i);
    if (bool(enabled_[std::size_t(i)]) == v) return;
    enabled_[std::size_t(i)] = v;
    Invalidate();
}

void TZoCustomListBox::CycleState(int i) {
    // A disabled item does not react to a click or key, but SetState can still change it from
    // code.
    if (i < 0 || i >= items_->Count() || !enabled_[std::size_t(i)]) return;
    TCheckBoxState& s = states_[std::size_t(i)];
    switch (s) {
    case cbUnchecked: s = cbChecked; break;
    case cbChecked: s = allowGrayed_ ? cbGrayed : cbUnchecked; break;
    case cbGrayed: s = cbUnchecked; break;
    }
    Invalidate();
}

void TZoCustomListBox::SetAllowGrayed(bool v) {
    if (v == allowGrayed_) return;
    allowGrayed_ = v;
    // A change in either direction turns grayed boxes into checked ones, so none keeps a state
    // that clicking could no longer produce.
    std::replace(states_.begin(), states_.end(), cbGrayed, cbChecked);
    Invalidate();
}

// ---- Properties -----------------------------------------------------------------------------
void TZoCustomListBox::SetAlwaysShowScrlBar(bool v) {
    alwaysShowScrlBar_ = v;
    UpdateScrlBar();
}

void TZoCustomListBox::SetShowCheckBoxes(bool v) {
    showCheckBoxes_ = v;
    Invalidate();
}

void TZoCustomListBox::SetFlat(bool v) {
    flat_ = v;
    Invalidate();
}

void TZoCustomListBox::SetItemHeight(int v) {
    itemHeight_ = v;
    Invalidate();
}

void TZoCustomListBox::SetColumns(int v) {
    columns_ = v;
    UpdateScrlBar();
    Invalidate();
}

void TZoCustomListBox::SetWordWrap(bool v) {
    wordWrap_ = v;
    // The bar comes first because wrapping changes the row heights; ResetHeight then rounds to
    // whole rows if wrapping was turned off.
    UpdateScrlBar();
    ResetHeight();
    Invalidate();
}

void TZoCustomListBox::SetSorted(bool v) {
    sorted_ = v;
    items_->SetSorted(v);
    // Sorting moves the strings without telling anyone.
    ItemsChanged();
}

void TZoCustomListBox::SetFontDevice(TZoFontDevice v) {
    fontDevice_ = v;
    if (listStyle_ == lbFonts || listStyle_ == lbFontSamples) BuildFontList();
}

void TZoCustomListBox::SetFontType(TZoFontType v) {
    fontType_ = v;
    if (listStyle_ == lbFonts || listStyle_ == lbFontSamples) BuildFontList();
}

void TZoCustomListBox::SetListStyle(TZoListBoxStyle v) {
    // The font and colour styles replace the existing items with their own list and fix the row
    // height at 18; the other styles leave both alone.
    listStyle_ = v;
    if (v == lbFonts || v == lbFontSamples) {
        BuildFontList();
        itemHeight_ = 18;
    } else if (v == lbColors || v == lbColorNames) {
        BuildColorList();
        itemHeight_ = 18;
    }
    UpdateScrlBar();
    ResetHeight();
    Invalidate();
}

void TZoCustomListBox::BuildFontList() {
    items_->Clear();
    SetSorted(true);
    UpdateSelRange();
    items_->BeginUpdate();
    // Ends the batch on an exception too; otherwise the list would stay in its updating state and
    // no longer refresh.
    auto end = ScopeExit([this] { items_->EndUpdate(); });
    for (const TFontFamily& f : EnumFontFamilies()) {
        const bool take = fontType_ == ftAll || (fontType_ == ftTrueType && (f.PitchAndFamily & TMPF_TRUETYPE)) ||
                          (fontType_ == ftFixedPitch && !(f.PitchAndFamily & TMPF_FIXED_PITCH));
        // The object slot carries the pitch flags as a plain number. It must not be dereferenced
        // or freed as an object.
        if (take) items_->AddObject(f.Name, reinterpret_cast<TObject*>(std::uintptr_t(f.PitchAndFamily)));
    }
}

void TZoCustomListBox::BuildColorList() {
    items_->Clear();
    UpdateSelRange();
    // Switched off before the names are added, so the colours keep the order in which they are
    // listed.
    SetSorted(false);
    GetColorValues([this](const AnsiString& name) { EnumColorsProc(name); });
}

void TZoCustomListBox::EnumColorsProc(const AnsiString& Name) { items_->Add(Name); }

bool ItemColor(const AnsiString& text, TColor& color) {
    try {
        color = StringToColor(text);
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

TColor TZoCustomListBox::GetColorValue() const {
    TColor c = TColor(0);
    // No current item and a text that names no colour both give 0, which is also black, so the
    // caller cannot tell these cases apart.
    if (itemIndex_ < 0 || itemIndex_ >= items_->Count() || !ItemColor(items_->Get(itemIndex_), c)) return TColor(0);
    return c;
}

TFont* TZoCustomListBox::GetFontValue() const {
    // The list box owns this font and reuses it: the next call may rename it, and the caller must
    // not free it. With no current item it keeps the name it had.
    if (itemIndex_ >= 0 && itemIndex_ < items_->Count()) valueFont_->SetName(items_->Get(itemIndex_));
    return valueFont_.get();
}

// ---- Mouse and keys -------------------------------------------------------------------------
void TZoCustomListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Taking the focus runs handlers that may free the list box, so no member is touched before
    // the guard has been asked.
    TControlFreeGuard guard(this);
    if (CanFocus() && !Focused()) SetFocus();
    if (guard.Freed() || Button != mbLeft) return;
    mouseDown_ = true;
    // The press decides by where it is, even without a move before it.
    UpdatePtInPart(X, Y);
    // Ctrl adds to or takes from what is selected: moving to the item must not first turn
    // the selection into the range from the anchor.
    const bool toggle = Shift.Contains(ssCtrl) && multiSelect_;
    const std::vector<char> kept = selected_;
    if (hotCheckBox_ != -1) {
        SetItemIndex(hotCheckBox_);
        CycleState(itemIndex_);
    } else if (hotItem_ != -1) {
        SetItemIndex(hotItem_);
    }
    // Must come after the move and before the range is rebuilt. With the anchor at 2, Shift and a
    // click on 5 select 2 to 5; a plain click moves the anchor too, so 5 alone stays selected.
    if (!Shift.Contains(ssShift)) selAnchor_ = itemIndex_;
    if (toggle) {
        // The copy is put back only if it still matches the items; then the pressed item alone is
        // flipped.
        if (kept.size() == selected_.size()) selected_ = kept;
        SetSelected(itemIndex_, !Selected(itemIndex_));
    } else {
        UpdateSelRange();
    }
    TZoCustomControl::MouseDown(Button, Shift, X, Y);
}

void TZoCustomListBox::MouseMove(TShiftState Shift, int X, int Y) {
    lastX_ = X;
    lastY_ = Y;
    const int item = hotItem_, box = hotCheckBox_;
    UpdatePtInPart(X, Y);
    if (item != hotItem_ || box != hotCheckBox_) Repaint();
    const bool cols = columns_ > 0;
    // Beyond the edge the bar starts scrolling by itself, and ScrlBarChange moves the current item
    // with it. In a column list the scrolling direction is horizontal, so X decides.
    if (cols ? X < 0 : Y < 0) {
        scrollBar_->SetAutoSrcollUp(true);
    } else if (cols ? X > Width() : Y > Height()) {
        scrollBar_->SetAutoSrcollDown(true);
    } else {
        StopAutoScroll();
        // Dragging inside the list selects as it goes. Ctrl is left out because SetItemIndex would
        // replace the toggled selection with a range.
        if (mouseDown_ && !Shift.Contains(ssCtrl) && hotItem_ != -1) SetItemIndex(hotItem_);
    }
    TZoCustomControl::MouseMove(Shift, X, Y);
}

void TZoCustomListBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    mouseDown_ = false;
    // Released outside: the list must not go on scrolling by itself.
    StopAutoScroll();
    TZoCustomControl::MouseUp(Button, Shift, X, Y);
}

void TZoCustomListBox::StopAutoScroll() {
    scrollBar_->SetAutoSrcollUp(false);
    scrollBar_->SetAutoSrcollDown(false);
}

void TZoCustomListBox::MouseLeave() {
    TZoCustomControl::MouseLeave();
    // Puts the remembered position outside the list, so that a later scroll does not light up an
    // item under a mouse that has gone.
    lastX_ = lastY_ = -1;
    if (hotItem_ == -1 && hotCheckBox_ == -1) return;
    hotItem_ = hotCheckBox_ = -1;
    Invalidate();
}

void TZoCustomListBox::KeyDown(Word& Key, TShiftState Shift) {
    TControlFreeGuard guard(this);
    // The inherited handling comes first and may change Key, which the switch below then sees, or
    // free the list box.
    TZoCustomControl::KeyDown(Key, Shift);
    if (guard.Freed()) return;
    const int c = itemIndex_;
    // Variable heights have no page size: a page is then what shows now.
    const int page = PageSize() > 0 ? PageSize() : std::max(1, lastVisible_ - firstVisible_ + 1);
    switch (Key) {
    case VK_RETURN:
    case VK_SPACE: CycleState(c); break;
    // Moves by one less than a page, so that one row of context remains: from item 10 with a page
    // of 5 to item 6. Overshoot in either direction is limited by SetItemIndex.
    case VK_PRIOR: SetItemIndex(c - page + 1); break;
    case VK_NEXT: SetItemIndex(c + page - 1); break;
    case VK_END: SetItemIndex(items_->Count() - 1); break;
    case VK_HOME: SetItemIndex(0); break;
    case VK_LEFT:
    case VK_UP:
        if (c > 0) SetItemIndex(c - 1);
        break;
    case VK_RIGHT:
    case VK_DOWN: SetItemIndex(c + 1); break;
    default: break;
    }
    // Page up from item 3 with a page of 5 gives exactly -1, which SetItemIndex takes as no item;
    // this turns it into the first. An empty list stays at -1.
    if (itemIndex_ == -1) SetItemIndex(0);
    if (ClickOnKeyMove && itemIndex_ != c) {
        Click();
        if (guard.Freed()) return;
    }
    // These key codes are contiguous, from page up to the down arrow. SetItemIndex has just
    // selected from the old anchor, so without Shift the anchor follows and the range is rebuilt
    // down to the one item.
    if (Key >= VK_PRIOR && Key <= VK_DOWN) {
        if (!Shift.Contains(ssShift)) selAnchor_ = itemIndex_;
        UpdateSelRange();
    }
}

void TZoCustomListBox::WndProc(TMessage& Message) {
    const UINT msg = Message.Msg;
    // Special handling is needed just for left presses that could start an automatic drag; other
    // messages take the normal path.
    if ((msg != WM_LBUTTONDOWN && msg != WM_LBUTTONDBLCLK) || DragMode() != dmAutomatic || Dragging())
        return TZoCustomControl::WndProc(Message);
    const TWMMouse& m = reinterpret_cast<TWMMouse&>(Message);
    const TShiftState shift = KeysToShiftState(Word(m.Keys));
    const bool ctrl = shift.Contains(ssCtrl), shiftOnly = shift.Contains(ssShift) && !ctrl;
    // A press on what is already selected drags the whole selection and leaves it as it is.
    if (msg == WM_LBUTTONDOWN && multiSelect_ && !shiftOnly) {
        const int i = ItemAtPos(m.Pos(), true);
        // The press is not passed on, so MouseDown does not run and the selection survives. The
        // false argument makes the drag wait until the mouse has moved some way.
        if (i >= 0 && Selected(i)) return BeginDrag(false);
    }
    // The platform would take the press for the drag at once: pass it on as a plain click.
    TControlFreeGuard guard(this);
    SetDragMode(dmManual);
    TZoCustomControl::WndProc(Message);
    if (guard.Freed()) return;
    // Must follow the guard's check, since the click's handlers may have freed the list box.
    SetDragMode(dmAutomatic);
    // With Ctrl or Shift in a multi-select list the press was meant to change the selection, so no
    // drag is begun.
    if (msg == WM_LBUTTONDOWN && !(multiSelect_ && (ctrl || shift.Contains(ssShift)))) BeginDrag(false);
}

void TZoCustomListBox::DoEndDrag(TObject* Target, int X, int Y) {
    // The drag took the release: the button is no longer down for the list.
    mouseDown_ = false;
    StopAutoScroll();
    TZoCustomControl::DoEndDrag(Target, X, Y);
}

void TZoCustomListBox::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    // Asks the dialog for the arrow keys, which it would otherwise use to move the focus between
    // controls.
    case WM_GETDLGCODE: Message.Result = DLGC_WANTARROWS; return;
    case WM_MOUSEWHEEL:
        WheelScroll(reinterpret_cast<TWMMouseWheel&>(Message).WheelDelta);
        Message.Result = 1;
        return;
    case CM_ENABLEDCHANGED:
        Invalidate();
        TZoCustomControl::Dispatch(Message);
        return;
    case WM_SIZE: {
        TControlFreeGuard guard(this);
        TZoCustomControl::Dispatch(Message);
        // The page size, the column count and the wrapped heights depend on the new size. The
        // handlers run by the inherited call may have freed the list, hence the guard.
        if (!guard.Freed()) UpdateScrlBar();
        return;
    }
    default: TZoCustomControl::Dispatch(Message);
    }
}
