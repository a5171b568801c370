// The tab control's geometry: tab widths, rows, rectangles, the visible range of a single
// row with its scroll buttons, and hit testing.
#include "platform/controls/ImgList.h"
#include "platform/rtl/Cp949.h"
#include "skin/ZoTabControl.h"

namespace {

// Rows before the selected one move to this edge when ScrollOpposite splits a multi-row strip.
TTabPosition Mirrored(TTabPosition p) {
    switch (p) {
    case tpTop: return tpBottom;
    case tpBottom: return tpTop;
    case tpLeft: return tpRight;
    default: return tpLeft;
    }
}

bool Vertical(TTabPosition p) { return p == tpLeft || p == tpRight; }

}  // namespace

int TZoCustomTabControl::EdgeMargin() const {
    switch (tabPosition_) {
    case tpTop: return GetTopMargin();
    case tpBottom: return GetBottomMargin();
    case tpLeft: return GetLeftMargin();
    default: return GetRightMargin();
    }
}

// A tab height above 0 wins. Otherwise the height is measured from the control's font plus 4
// pixels and raised to the image height plus 4: text 13 high gives 17, and 16-pixel images raise
// that to 20. The font is assigned first because the canvas is shared with the painting, which
// changes its font.
int TZoCustomTabControl::GetTabHeight() const {
    if (tabHeight_ > 0) return tabHeight_;
    TCanvas* c = Canvas();
    c->Font()->Assign(Font());
    int h = ::TextHeight(c, u"Pq") + 4;
    if (images_ && images_->Height() + 4 > h) h = images_->Height() + 4;
    return h;
}

// An index out of range has width 0, which lets callers pass -1 without a test of their own. A
// fixed tab width is returned as it is, without the minimum applied below.
int TZoCustomTabControl::GetTabWidth(int Index) const {
    if (Index < 0 || Index >= GetTabCount()) return 0;
    if (tabWidth_ != 0) return tabWidth_;
    TCanvas* c = Canvas();
    c->Font()->Assign(Font());
    int w = ::TextWidth(c, cp949::ToWide(tabs_->Get(Index)), 0) + 12;
    if (usePages_ && images_) {
        const TZoCustomTabSheet* page = GetPage(GetPageIndexFromTabIndex(Index));
        if (page && page->ImageIndex() >= 0) w += images_->Width();
    }
    // Automatic widths never fall below twice the tab height plus edge margin: height 17 and
    // margin 2 give at least 38, so a caption 20 wide (32 with its padding) still gets 38.
    // TabHeightOf takes the height once per layout scope.
    const int least = 2 * (TabHeightOf() + EdgeMargin());
    return w < least ? least : w;
}

int TZoCustomTabControl::Length() const {
    return Vertical(tabPosition_) ? Height() - GetTopMargin() - GetBottomMargin()
                                  : Width() - GetLeftMargin() - GetRightMargin();
}

// Scopes nest by a counter, and just the outermost one drops the old measurements and lays out the
// rows. The rows must be computed before rowsFixed_ is set, because UpdateTabRows returns at once
// when it is. Captions, font, images and size must not change while a scope is open, or the cached
// values no longer match.
TZoCustomTabControl::TLayoutScope::TLayoutScope(const TZoCustomTabControl* c) : c_(c) {
    if (c_->layoutScope_++ > 0) return;
    c_->widths_.clear();
    c_->height_ = -1;
    c_->UpdateTabRows();
    c_->rowsFixed_ = true;
}

// The caches die with the outermost scope. Outside a scope everything is measured afresh, so
// setters need not invalidate widths or height.
TZoCustomTabControl::TLayoutScope::~TLayoutScope() {
    if (--c_->layoutScope_ > 0) return;
    c_->rowsFixed_ = false;
    c_->widths_.clear();
    c_->height_ = -1;
}

// Within a scope each width is measured on first use, with -1 marking one not yet taken. Indexes
// out of range bypass the cache and get GetTabWidth's answer.
int TZoCustomTabControl::TabWidthOf(int Index) const {
    if (layoutScope_ == 0 || Index < 0 || Index >= GetTabCount()) return GetTabWidth(Index);
    if (widths_.size() != std::size_t(GetTabCount())) widths_.assign(std::size_t(GetTabCount()), -1);
    int& w = widths_[std::size_t(Index)];
    if (w < 0) w = GetTabWidth(Index);
    return w;
}

int TZoCustomTabControl::TabHeightOf() const {
    if (layoutScope_ == 0) return GetTabHeight();
    if (height_ < 0) height_ = GetTabHeight();
    return height_;
}

// Fills rows greedily: a tab joins the current row while the sum stays below L, so one that would
// fill the row exactly starts a new row. The rows are computed for a single-row strip too, where
// GetTabRow still uses rowCount_ to tell whether a layout exists. Without tabs the previous table
// is left untouched.
void TZoCustomTabControl::UpdateTabRows() const {
    const int count = GetTabCount();
    if (count == 0 || rowsFixed_) return;
    // The original table held 100 rows; a narrow control with many tabs needs more.
    const int L = Vertical(tabPosition_) ? Height() - GetLeftMargin() - GetRightMargin()
                                         : Width() - GetLeftMargin() - GetRightMargin();
    // The table never shrinks, so rowCount_, not the vector's size, says which entries are valid.
    // Starting from 100 also means that doubling it in close always makes room.
    if (rows_.size() < 100) rows_.resize(100);
    rowCount_ = 0;
    int start = 0;
    int S = TabWidthOf(0);
    auto close = [&](int last) {
        const int k = last + 1 - start;
        if (rowCount_ >= int(rows_.size())) rows_.resize(rows_.size() * 2);
        TRow& r = rows_[std::size_t(rowCount_++)];
        r.last = last;
        // Spreads the row's free space over its tabs: with L 105 and two tabs of 40, 25 pixels are
        // left, so each tab gets 12 and the last one 1 more. A single tab wider than the row gets
        // a negative extra: 130 in a row of 100 gives -30, which shrinks it to fit.
        r.extra = k ? (L - S) / k : 0;
        r.remainder = (L - S) - r.extra * k;
    };
    for (int j = 1; j < count; ++j) {
        const int w = TabWidthOf(j);
        if (S + w < L) {
            S += w;
            continue;
        }
        close(j - 1);
        start = j;
        S = w;
    }
    if (S > 0) close(count - 1);
}

int TZoCustomTabControl::RowStart(int Row) const { return Row > 0 ? rows_[std::size_t(Row) - 1].last + 1 : 0; }

// Reads the last layout, so in multi-row mode UpdateTabRows must have run since the tabs or the
// size changed.
int TZoCustomTabControl::GetTabRowCount() const { return multiLine_ ? rowCount_ : 1; }

// Gives -1 before any layout exists. In multi-row mode an Index of -1 (no selected tab) falls into
// row 0, as does one past the last row, so row arithmetic on tabIndex_ still has a row to start
// from.
int TZoCustomTabControl::GetTabRow(int Index) const {
    if (rowCount_ == 0) return -1;
    // One row holds every tab when the strip scrolls instead of wrapping.
    if (!multiLine_) return 0;
    if (Index <= rows_[0].last) return 0;
    for (int r = 0; r + 1 < rowCount_; ++r)
        if (rows_[std::size_t(r)].last < Index && Index <= rows_[std::size_t(r) + 1].last) return r + 1;
    return 0;
}

bool TZoCustomTabControl::IsTabLastInRow(int Index) const {
    for (int r = 0; r < rowCount_; ++r)
        if (rows_[std::size_t(r)].last == Index) return true;
    return false;
}

// Stretching applies just to automatic widths in justified multi-row mode. Ragged, fixed-width and
// single-row tabs keep their own width.
int TZoCustomTabControl::GetTabExtendedWidth(int Index) const {
    const int w = TabWidthOf(Index);
    if (raggedRight_ || tabWidth_ != 0 || !multiLine_) return w;
    const int r = GetTabRow(Index);
    if (r < 0) return w;
    const TRow& row = rows_[std::size_t(r)];
    return w + row.extra + (row.last == Index ? row.remainder : 0);
}

// Distance from the body to the row's outer side, in tab heights. The selected row counts 1 and so
// touches the body; later rows lie outside it, and earlier rows wrap around to the outside. With 3
// rows and row 1 selected, rows 1, 2, 0 count 1, 2, 3. With ScrollOpposite the earlier rows count
// from the body's other edge instead.
int TZoCustomTabControl::GetTabRowHeight(int Row) const {
    const int A = GetTabRow(tabIndex_);
    const int rc = GetTabRowCount();
    int n;
    if (Row >= A) n = Row - A + 1;
    else n = scrollOpposite_ ? A - Row : Row + rc - A + 1;
    return n * TabHeightOf();
}

// Thickness of the strip on the main edge. With ScrollOpposite the rows before the selected one
// leave it: of 3 rows with row 1 selected, 2 stay here and GetOppositeTabLineHeight accounts for
// the other. Both need an up-to-date row layout.
int TZoCustomTabControl::GetTabLineHeight() const {
    if (GetTabCount() == 0) return 0;
    const int rc = GetTabRowCount();
    const int rows = scrollOpposite_ ? rc - GetTabRow(tabIndex_) : rc;
    return TabHeightOf() * rows + EdgeMargin();
}

int TZoCustomTabControl::GetOppositeTabLineHeight() const {
    return scrollOpposite_ && GetTabCount() ? GetTabRow(tabIndex_) * TabHeightOf() : 0;
}

bool TZoCustomTabControl::IsTabOnOpositeSide(int Index) const {
    return multiLine_ && scrollOpposite_ && GetTabRow(Index) < GetTabRow(tabIndex_);
}

TTabPosition TZoCustomTabControl::TabEdge(int Index) const {
    return IsTabOnOpositeSide(Index) ? Mirrored(tabPosition_) : tabPosition_;
}

// The rectangle runs from the row's outer side across any inner rows to slightly inside the body.
// With 3 rows 20 high and margins of 2, line is 62: the outermost row spans 2 to 64 and the
// innermost 42 to 64. Rectangles of different rows therefore overlap, and drawing and hit tests
// depend on the order in which they visit rows.
TRect TZoCustomTabControl::GetTabRect(int Index) const {
    UpdateTabRows();
    int offset = 0;
    if (multiLine_) {
        // Offsets count from the row's first tab here, but from firstVisible_ in a single row.
        // Tabs scrolled off get negative offsets there, and a firstVisible_ of -1 adds nothing
        // because tab -1 has width 0.
        for (int i = RowStart(GetTabRow(Index)); i < Index; ++i) offset += GetTabExtendedWidth(i);
    } else if (Index >= firstVisible_) {
        for (int i = firstVisible_; i < Index; ++i) offset += GetTabExtendedWidth(i);
    } else {
        for (int i = Index; i < firstVisible_; ++i) offset -= GetTabExtendedWidth(i);
    }
    const bool opposite = IsTabOnOpositeSide(Index);
    const TTabPosition side = opposite ? Mirrored(tabPosition_) : tabPosition_;
    const int line = opposite ? GetOppositeTabLineHeight() : GetTabLineHeight();
    const int H = GetTabRowHeight(GetTabRow(Index));
    const int W = GetTabExtendedWidth(Index);
    TRect r;
    switch (side) {
    case tpTop:
        r.Left = offset + GetLeftMargin();
        r.Right = r.Left + W;
        r.Top = line - H;
        r.Bottom = line + GetTopMargin();
        break;
    case tpBottom:
        r.Left = offset + GetLeftMargin();
        r.Right = r.Left + W;
        r.Bottom = Height() - (line - H);
        r.Top = Height() - line - GetBottomMargin();
        break;
    case tpLeft:
        r.Left = line - H;
        r.Right = line + GetLeftMargin();
        r.Top = offset + GetTopMargin();
        r.Bottom = r.Top + W;
        break;
    case tpRight:
        r.Right = Width() - (line - H);
        r.Left = Width() - line - GetRightMargin();
        r.Top = offset + GetTopMargin();
        r.Bottom = r.Top + W;
        break;
    }
    return r;
}

// Cuts the strip off the main edge and any opposite rows off the other: in a control 200 high with
// tabs on top, a strip of 42 and an opposite row of 20 leave the body from 42 to 180. The rows are
// laid out first because both heights read them.
TRect TZoCustomTabControl::GetBorderRect() const {
    TRect r{0, 0, Width(), Height()};
    UpdateTabRows();
    const int line = GetTabLineHeight(), opposite = GetOppositeTabLineHeight();
    switch (tabPosition_) {
    case tpTop: r.Top += line; r.Bottom -= opposite; break;
    case tpBottom: r.Bottom -= line; r.Top += opposite; break;
    case tpLeft: r.Left += line; r.Right -= opposite; break;
    case tpRight: r.Right -= line; r.Left += opposite; break;
    }
    return r;
}

void TZoCustomTabControl::AdjustClientRect(TRect& Rect) const {
    TZoCustomControl::AdjustClientRect(Rect);
    const TRect b = GetBorderRect();
    // Replaces what the base class computed. With the default margins of 2, children start 3
    // pixels inside the body on each side.
    Rect = {b.Left + GetLeftMargin() + 1, b.Top + GetTopMargin() + 1, b.Right - GetRightMargin() - 1,
            b.Bottom - GetBottomMargin() - 1};
}

// Adds widths from the first visible tab until the next no longer fits, then includes the tab that
// is cut: with 196 pixels and tabs of 80, tabs 0 and 1 fit and 2 is returned. Strict instead asks
// for the last tab shown whole.
int TZoCustomTabControl::GetLastVisibleTab(bool Strict) const {
    const int count = GetTabCount();
    if (count == 0) return -1;
    const int R = Length();
    int i = firstVisible_ < 0 ? 0 : firstVisible_;
    int S = TabWidthOf(i);
    while (i <= count - 2 && S + TabWidthOf(i + 1) <= R) S += TabWidthOf(++i);
    // The tab cut by the edge counts as visible.
    if (i + 1 < count) ++i;
    if (Strict) {
        const bool buttons = GetScrlBtnsVisible();
        const TRect lb = GetLeftScrlBtnRect(), rb = GetRightScrlBtnRect();
        TRect t, x;
        // Steps back over tabs that pass the control's right edge or lie under a scroll button. It
        // stops at 0 without testing that tab, and may end before firstVisible_ when that tab
        // itself does not fit.
        while (i > 0 && ((t = GetTabRect(i)).Right > Width() ||
                         (buttons && (IntersectRect(x, t, lb) || IntersectRect(x, t, rb)))))
            --i;
    }
    return i;
}

TPoint TZoCustomTabControl::GetScrollBtnSize() const {
    const int s = 2 * Font()->Size();
    return {s, s};
}

// The button ends at the strip's inner side, less the margin: on top, with a strip of 22, a margin
// of 2 and a button of 18, it spans 2 to 20. Left and right strips never ask for it to be shown,
// as GetScrlBtnsVisible refuses them.
TRect TZoCustomTabControl::GetRightScrlBtnRect() const {
    const TPoint s = GetScrollBtnSize();
    const int top = tabPosition_ == tpTop ? GetTabLineHeight() - s.Y - GetTopMargin()
                                          : Height() + GetBottomMargin() - GetTabLineHeight();
    return {Width() - s.X, top, Width(), top + s.Y};
}

TRect TZoCustomTabControl::GetLeftScrlBtnRect() const {
    TRect r = GetRightScrlBtnRect();
    OffsetRect(r, -GetScrollBtnSize().X, 0);
    return r;
}

bool TZoCustomTabControl::GetScrlBtnsVisible() const {
    if (Vertical(tabPosition_) || GetTabCount() < 2 || multiLine_) return false;
    // Once scrolled, the buttons stay even if the last tab now fits; otherwise the user could not
    // scroll back.
    return firstVisible_ > 0 || GetTabRect(GetTabCount() - 1).Right > Width();
}

bool TZoCustomTabControl::PtInLeftBtn(int X, int Y) const {
    return GetScrlBtnsVisible() && PtInRect(GetLeftScrlBtnRect(), TPoint{X, Y});
}

bool TZoCustomTabControl::PtInRightBtn(int X, int Y) const {
    return GetScrlBtnsVisible() && PtInRect(GetRightScrlBtnRect(), TPoint{X, Y});
}

void TZoCustomTabControl::ScrollTabs(int Delta) {
    if (Delta == 0) return;
    const int count = GetTabCount();
    if (count == 0) {
        // With no tabs the index is -1; the loops that start from it treat a negative value as 0.
        firstVisible_ = -1;
    } else {
        // Changing firstVisible_ inside the scope is fine, since widths and rows do not depend on
        // it and rectangles are computed anew on each call.
        TLayoutScope scope(this);
        firstVisible_ += Delta;
        if (firstVisible_ < 0) firstVisible_ = 0;
        if (firstVisible_ > count - 1) firstVisible_ = count - 1;
        // Back to the smallest first tab (not below 1) that still shows the last one whole.
        bool back = false;
        while (firstVisible_ > 0 && GetLastVisibleTab(true) == count - 1) {
            --firstVisible_;
            back = true;
        }
        // The loop stops one step too far. If the last of 6 tabs is whole from first tab 3 on, a
        // scroll to 5 walks back to 2, where it no longer is, and this restores 3.
        if (back) ++firstVisible_;
    }
    InvalidateTabs();
}

int TZoCustomTabControl::PtInTab(int X, int Y) const {
    const int count = GetTabCount();
    if (count == 0) return -1;
    TLayoutScope scope(this);
    const TPoint p{X, Y};
    // The zone of both buttons is blocked over the strip's full thickness, so a tab showing above
    // or below a button cannot be hit there.
    const int sw = 2 * GetScrollBtnSize().X;
    if (GetScrlBtnsVisible()) {
        const int line = GetTabLineHeight();
        const TRect zone = tabPosition_ == tpTop ? TRect{Width() - sw, 0, Width(), line}
                                                 : TRect{Width() - sw, Height() - line, Width(), Height()};
        if ((tabPosition_ == tpTop || tabPosition_ == tpBottom) && PtInRect(zone, p)) return -1;
    }
    // The selected tab goes first, with its whole rectangle, because it is painted over its
    // neighbours and the body's edge.
    if (tabIndex_ >= 0 && tabIndex_ < count && PtInRect(GetTabRect(tabIndex_), p)) return tabIndex_;
    if (multiLine_) {
        const int A = GetTabRow(tabIndex_);
        auto searchRow = [&](int r) {
            for (int i = RowStart(r); i <= rows_[std::size_t(r)].last; ++i)
                if (PtInRect(GetTabRect(i), p)) return i;
            return -1;
        };
        // Rows are searched from the body outwards, the reverse of the painting order, because an
        // outer row's rectangle also covers the inner ones. With 3 rows and row 1 selected the
        // order is 1, 2, 0, or 0, 1, 2 with ScrollOpposite.
        std::vector<int> order;
        if (scrollOpposite_)
            for (int r = A - 1; r >= 0; --r) order.push_back(r);
        for (int r = A; r < rowCount_; ++r) order.push_back(r);
        if (!scrollOpposite_)
            for (int r = 0; r < A; ++r) order.push_back(r);
        for (int r : order)
            if (int i = searchRow(r); i >= 0) return i;
        return -1;
    }
    const int last = std::min(count - 1, GetLastVisibleTab(false));
    for (int i = firstVisible_ < 0 ? 0 : firstVisible_; i <= last; ++i) {
        // Drops the part that reaches into the body, where the border covers an unselected tab.
        TRect r = GetTabRect(i);
        switch (tabPosition_) {
        case tpTop: r.Bottom -= GetTopMargin(); break;
        case tpBottom: r.Top += GetBottomMargin(); break;
        case tpRight: r.Left += GetRightMargin(); break;
        case tpLeft: r.Right -= GetLeftMargin(); break;
        }
        if (PtInRect(r, p)) return i;
    }
    return -1;
}
