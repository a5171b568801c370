// The control bar: bands and their rows, the layout, painting, and dragging bands with the
// mouse and through the platform's dock drag.
#include "skin/ZoControlBar.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <unordered_set>

#include "platform/controls/MessageQueue.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/graphics/Gdi.h"
#include "skin/ZoThemes.h"

namespace {
// Row arithmetic runs in 64 bits: RowSize may be 2147483647 and a band may span many rows.
int Clamp(long long v) { return int(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

// Each side moves outwards by its own amount, which turns a control's bounds into its band's
// rectangle when by holds the insets. Sides that would leave the int range stop at its ends.
TRect Grow(const TRect& r, const TRect& by) {
    return {Clamp((long long)r.Left - by.Left), Clamp((long long)r.Top - by.Top),
            Clamp((long long)r.Right + by.Right), Clamp((long long)r.Bottom + by.Bottom)};
}

// Takes a size, not a far corner; a right or bottom edge beyond the int range is held at its end.
TRect ItemRect(int x, int y, int w, int h) {
    return {x, y, Clamp((long long)x + w), Clamp((long long)y + h)};
}

// A lower row of a band lies under the row above it, as wide.
void FollowParent(TZoDockItem* s) {
    // s must be a sub item, as ParentItem is read without a test. Both the settled and the Temp
    // values are copied: under a parent with Y 0 and Height 26 the row gets Y 26. Height stays the
    // row's own.
    const TZoDockItem* p = s->ParentItem;
    s->X = p->X, s->TempX = p->TempX;
    s->Y = Clamp((long long)p->Y + p->Height), s->TempY = Clamp((long long)p->TempY + p->Height);
    s->Width = p->Width, s->TempWidth = p->TempWidth;
}
}  // namespace

// What a band being moved leaves behind: its rows' breaks, list places and vertical insets,
// taken again in order when it is docked anew.
struct TZoCustomControlBar::TSaved {
    std::deque<bool> breaks;
    std::deque<int> indexes;
    std::deque<int> insetSums;
    // Hands out one row's entry from each queue. A queue that has run dry gives false or -1, which
    // DockControl reads as a row with no former place or insets, so a band may come back with more
    // rows than it had.
    void Take(bool& brk, int& index, int& insetSum) {
        brk = false, index = -1, insetSum = -1;
        if (!breaks.empty()) brk = breaks.front(), breaks.pop_front();
        if (!indexes.empty()) index = indexes.front(), indexes.pop_front();
        if (!insetSums.empty()) insetSum = insetSums.front(), insetSums.pop_front();
    }
};

TZoCustomControlBar::TZoCustomControlBar(TComponent* AOwner) : TZoCustomControl(AOwner) {
    // csAcceptsControls lets the bar hold the bands' controls as children, and csCaptureMouse
    // keeps the mouse with it while a band is dragged.
    controlStyle_ = {csAcceptsControls, csCaptureMouse, csClickEvents, csOpaque, csDoubleClicks};
    SetBounds(Left(), Top(), 100, 50);
    SetDockSite(true);
}

TZoCustomControlBar::~TZoCustomControlBar() = default;

// Switching it off leaves the bar at its present size.
void TZoCustomControlBar::SetAutoSize(bool v) {
    if (v == autoSize_) return;
    autoSize_ = v;
    if (v) AdjustSize();
}

void TZoCustomControlBar::SetRowSize(int v) {
    // Anything below 1 is ignored, because DockControl divides by rowSize_. Bands already docked
    // keep the height they were given until they are docked again.
    if (v >= 1) rowSize_ = v;
}

bool TZoCustomControlBar::Shown(const TZoDockItem* Item) const {
    // At design time hidden controls take part in the layout too, so that they can still be seen
    // and moved.
    return Designing() || (Item->Control && Item->Control->Visible());
}

// Compares addresses, so it finds sub items as well as main ones; -1 when the item is not in the
// list.
int TZoCustomControlBar::IndexOf(const TZoDockItem* Item) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == Item) return int(i);
    return -1;
}

// The items of a multi-row band share one Control, so sub items are skipped and the result is the
// head of the chain. Null means the control is not docked here.
TZoDockItem* TZoCustomControlBar::FindPos(TControl* Control) const {
    for (const auto& it : items_)
        if (it->Control == Control && !it->ParentItem) return it.get();
    return nullptr;
}

TZoDockItem* TZoCustomControlBar::HitTest2(int X, int Y) const {
    for (const auto& it : items_) {
        if (it->ParentItem || !Shown(it.get())) continue;
        // The insets count as part of the band, so a press on the grabber beside the control hits
        // it. Where bands overlap, the earlier one in the list wins.
        if (PtInRect(Grow(it->Control->BoundsRect(), it->Insets), {X, Y})) return it.get();
    }
    return nullptr;
}

TControl* TZoCustomControlBar::HitTest(int X, int Y) const {
    TZoDockItem* it = HitTest2(X, Y);
    return it ? it->Control : nullptr;
}

void TZoCustomControlBar::FreeChain(TZoDockItem* Main) {
    // The chain is collected before anything is erased, because its links live in the items being
    // destroyed. Pass the main item, or the rows above stay behind; pointers to the band's items
    // are dead afterwards.
    std::unordered_set<TZoDockItem*> chain;
    for (TZoDockItem* it = Main; it; it = it->SubItem) chain.insert(it);
    // LayoutRows compares movedItem_ with live items, so it must not outlast the item it points
    // to.
    if (chain.count(movedItem_)) movedItem_ = nullptr;
    std::erase_if(items_, [&](const std::unique_ptr<TZoDockItem>& p) { return chain.count(p.get()) > 0; });
}

void TZoCustomControlBar::DoAlignControl(TControl* AControl) {
    // Without a window, or while the bar is being destroyed, nothing is laid out.
    if (!HandleAllocated() || Destroying()) return;
    DisableAlign();
    auto done = ScopeExit([&] {
        // The pending flag is dropped before alignment is enabled again, since this call has just
        // done the layout the flag asks for.
        controlState_ >> csAlignmentNeeded;
        EnableAlign();
    });
    TRect r = GetClientRect();
    AlignControls(AControl, r);
}

void TZoCustomControlBar::ResetDockItems() {
    // With the list empty, the layout at the end docks every child as a newcomer from its present
    // bounds. The pointers are cleared first, so neither a destroyed item nor an old drag
    // influences it.
    items_.clear();
    movedItem_ = nullptr;
    draggedControl_ = nullptr;
    dockingControl_ = nullptr;
    DoAlignControl(nullptr);
}

void TZoCustomControlBar::UnDockControl(TControl* Control) {
    dockingControl_ = Control;
    TZoDockItem* main = FindPos(Control);
    if (!main) return;
    const int i = IndexOf(main);
    // Read before FreeChain destroys the item.
    const bool hadBreak = main->Break;
    FreeChain(main);
    // The band that moves up into the freed place starts the row instead. With A (break) and B in
    // one row, removing A leaves B at index 0, and B gets the break. If nothing follows, there is
    // nothing to mark.
    if (hadBreak && i < int(items_.size())) items_[i]->Break = true;
}

bool TZoCustomControlBar::DragControl(TControl* Control, int X, int Y, bool KeepCapture) {
    // The handler can refuse by clearing drag. The result tells the caller whether the platform's
    // drag has taken over or the band is still the bar's to lay out.
    bool drag = true;
    if (Control && OnBandDrag) OnBandDrag(this, Control, drag);
    if (drag && Control) Control->BeginDrag(true, -1);
    return drag;
}

void TZoCustomControlBar::GetControlInfo(TControl* Control, TRect& Insets, int& PreferredSize, int& RowCount) {
    // The handler is given a row count of at least 1 but may return anything, so DockControl
    // checks the count again afterwards.
    if (RowCount <= 0) RowCount = 1;
    if (OnBandInfo) OnBandInfo(this, Control, Insets, PreferredSize, RowCount);
}

void TZoCustomControlBar::DoBandMove(TControl* Control, TRect& ARect) {
    // The handler may change ARect, and LayoutRows takes the changed rectangle as the band's place
    // and width.
    if (OnBandMove) OnBandMove(this, Control, ARect);
}

void TZoCustomControlBar::DoBandPaint(TControl* Control, TCanvas* Canvas, TRect& ARect,
                                      TBandPaintOptions& Options) {
    if (OnBandPaint) OnBandPaint(this, Control, Canvas, ARect, Options);
}

bool TZoCustomControlBar::CanAutoSize(int& NewWidth, int& NewHeight) {
    // Returning true with the sizes untouched means no change of size: there is no window yet, or
    // an empty bar is being designed and should not collapse.
    if (!HandleAllocated() || (Designing() && ControlCount() == 0)) return true;
    const TRect cr = GetClientRect();
    // Measures how far the shown bands reach across the bar: to the right for a bar at the left or
    // right side, downwards otherwise. A band at TempY 26, 22 high, with insets of 2 above and
    // below, gives 52. Sub items are skipped because the control's own height already spans their
    // rows.
    long long extent = 0;
    for (const auto& it : items_) {
        if (it->ParentItem || !Shown(it.get())) continue;
        TControl* c = it->Control;
        if (Align() == alLeft || Align() == alRight)
            extent = std::max(extent, (long long)c->Width() + it->TempX + it->Insets.Left + it->Insets.Right);
        else
            extent = std::max(extent, (long long)it->TempY + c->Height() + it->Insets.Top + it->Insets.Bottom);
    }
    // The difference between the whole and the client size adds back what the border and built-in
    // scroll bars take.
    if (Align() == alLeft || Align() == alRight) NewWidth = Clamp(extent + (Width() - cr.Width()));
    else NewHeight = Clamp(extent + (Height() - cr.Height()));
    return true;
}

void TZoCustomControlBar::AdjustSize() {
    // Resizing lays the bands out again, which would ask again before the new size is in.
    if (!autoSize_ || adjusting_) return;
    adjusting_ = true;
    // Clears the flag on every way out, so one early return cannot switch automatic sizing off for
    // good.
    auto done = ScopeExit([&] { adjusting_ = false; });
    int w = Width(), h = Height();
    if (CanAutoSize(w, h) && (w != Width() || h != Height())) SetBounds(Left(), Top(), w, h);
}

void TZoCustomControlBar::ConstraintsChanged() {
    // The inherited call may end with this control freed; no member may be touched after it until
    // the guard has been asked.
    TControlFreeGuard guard(this);
    TZoCustomControl::ConstraintsChanged();
    if (!guard.Freed() && !Destroying()) AdjustSize();
}

void TZoCustomControlBar::ControlBoundsChanged(TControl* AControl) {
    // A child moved or resized from code is docked again where it now is; the layout's own
    // moves are not news.
    if (!aligning_ && FindPos(AControl) && AControl != draggedControl_) DoAlignControl(AControl);
}

// ---- Bookkeeping --------------------------------------------------------------------------
bool TZoCustomControlBar::UpdateItems(TControl* AControl) {
    // Brings the list in line with the children: unknown ones are docked, AControl is taken out
    // and docked anew, and the rest keep their items. Returns true when AControl was not docked
    // before. The left inset is refreshed first because the grabber is drawn there.
    defaultInsets_.Left = GetGrabberSize();
    std::vector<TControl*> fresh;
    TSaved saved;
    bool repaint = false, rowBreakAdded = false, result = false, moving = false;
    TRect moveRect;
    for (int k = 0; k < ControlCount(); ++k) {
        TControl* c = Controls(k);
        if (c == removing_) continue;
        const bool visible = Designing() || c->Visible();
        if (TZoDockItem* it = FindPos(c)) {
            // A hidden control keeps its item, and so its place, for when it is shown again; the
            // bar is repainted because its frame appears or vanishes.
            if (it->Visible != visible) repaint = true;
            it->Visible = visible;
            if (c != AControl) continue;
            moving = true;
            saved.insetSums.push_back(it->Insets.Top + it->Insets.Bottom);
            // During a drag the item is ahead of the control, as MouseMove writes the new place
            // into the item first. The insets are taken off here because DockControl adds them
            // again.
            moveRect = draggedControl_ ? TRect{it->X + it->Insets.Left, it->Y + it->Insets.Top,
                                               Clamp((long long)it->X + it->Width - it->Insets.Right),
                                               Clamp((long long)it->Y + it->Insets.Top + c->Height())}
                                       : c->BoundsRect();
            // Each row of the band leaves its break to the band after it.
            for (TZoDockItem* row = it; row; row = row->SubItem) {
                // These places are counted with the band still in the list, so they have to be
                // read before FreeChain below.
                const int i = IndexOf(row);
                if (row != it) saved.insetSums.push_back(row->Insets.Top + row->Insets.Bottom);
                saved.breaks.push_back(row->Break);
                saved.indexes.push_back(i);
                if (row->Break && i + 1 < int(items_.size()) && !items_[i + 1]->Break) {
                    items_[i + 1]->Break = true;
                    if (row == it) {
                        items_[i + 1]->TempBreak = true;
                        rowBreakAdded = true;
                    }
                }
            }
            FreeChain(it);
        } else {
            if (c == AControl) result = true;
            // Newcomers are sorted by Top, then Left, so they are docked row by row as they
            // appear. Those at the same spot keep the order of the children.
            auto pos = std::find_if(fresh.begin(), fresh.end(), [c](TControl* o) {
                return o->Top() > c->Top() || (o->Top() == c->Top() && o->Left() > c->Left());
            });
            fresh.insert(pos, c);
        }
    }
    for (TControl* c : fresh) {
        TSaved none;
        DockControl(c, c->BoundsRect(), none, rowBreakAdded, false);
    }
    // Comes after the newcomers, so that the moved band finds its place among them as well.
    if (moving) DockControl(AControl, moveRect, saved, rowBreakAdded, true);
    if (repaint) Invalidate();
    return result;
}

void TZoCustomControlBar::DockControl(TControl* Control, TRect Rect, TSaved& Saved, bool RowBreakAdded,
                                      bool Moving) {
    dockingControl_ = Control;
    TZoDockItem* parent = nullptr;
    TRect insets = defaultInsets_;
    TRect D = Rect;
    long long rows = -1;
    // One pass per row the band spans: the main item first, then its sub items below it.
    for (;;) {
        bool savedBreak;
        int savedIndex, insetSum;
        Saved.Take(savedBreak, savedIndex, insetSum);
        // Done in the first pass alone: rows starts at -1 and then counts down the rows still to
        // be made.
        if (rows < 0) {
            int width = Rect.Width();
            insets = defaultInsets_;
            if (insetSum < 0) insetSum = insets.Top + insets.Bottom;
            const long long h = (long long)Rect.Height() + insetSum;
            int rowCount = 1;
            if (rowSnap_) {
                // A newcomer's height is rounded down to whole rows, a moved band's up, so that it
                // does not lose height. With rowSize_ 26 and h 60 a newcomer gets 2 rows and a
                // moved band 3.
                long long n = std::max<long long>(1, h / rowSize_);
                if (Moving && rowSize_ * n < h) ++n;
                rowCount = Clamp(n);
            }
            GetControlInfo(Control, insets, width, rowCount);
            if (rowCount <= 0) rowCount = 1;
            // The handler cannot make a moved band too low for its height: if it answers 1 in the
            // example above, 60 / 26 + 1 gives 3 rows again.
            if (rowSnap_ && Moving && (long long)rowSize_ * rowCount < h) rowCount = Clamp(h / rowSize_ + 1);
            rows = rowCount;
            D.Right = Clamp((long long)D.Left + width);
            // From here D is the whole band, insets included, and its corner becomes the item's X
            // and Y.
            D = Grow(D, insets);
            if (rowSnap_) D.Bottom = Clamp((long long)D.Top + rowSize_ * rows);
        }

        // Where the band goes: after the bands left of it in the row its middle falls in.
        const int n = int(items_.size());
        // Judged by the middle of the band's first row: with rowSize_ 26 and a top of 30 this is
        // 43, which falls in a row spanning 26 to 52.
        const long long mid = (long long)D.Top + rowSize_ / 2;
        int index = 0;
        bool brk = false, newRow = false;
        long long rowBottom = LLONG_MIN;
        for (int i = 0; i < n; ++i) {
            const TZoDockItem* it = items_[i].get();
            rowBottom = std::max(rowBottom, (long long)it->Y + it->Height);
            if (it->X < D.Left && it->Y < mid) {
                index = i + 1;
                brk = false;
            }
            // Also ends a row where the band itself used to start one. If it was item 2 with a
            // break, the row still ends after item 1, although the band is no longer in the list.
            // Testing for the last item first keeps items_[i + 1] in range.
            const bool rowEnd = i == n - 1 || (i + 1 == savedIndex && savedBreak) || items_[i + 1]->Break;
            if (!rowEnd) continue;
            if (mid < rowBottom) {
                // Above the first band altogether: the band gets a row of its own, and the present
                // first row stays whole.
                newRow = index == 0 && mid < it->Y;
                break;
            }
            // The band lies below this row, so for now it goes behind it; a later row may still
            // move it on. Past the last row this leaves it at the end of the list.
            index = i + 1;
            brk = D.Left < it->X || !it->SubItem;
            rowBottom = LLONG_MIN;
        }
        if (index == 0) brk = true;
        // The new band becomes the head of the row, so the band that was there gives up its break
        // and follows in the same row. Docking A left of B in the first row makes A, B one row; a
        // band put back where it was, with no break passed on, changes nothing.
        if ((index != savedIndex || RowBreakAdded) && brk && index < n && !newRow)
            items_[index]->Break = items_[index]->TempBreak = false;

        auto item = std::make_unique<TZoDockItem>();
        item->Control = Control;
        item->Break = item->TempBreak = brk;
        item->Visible = Designing() || Control->Visible();
        item->RowCount = Clamp(rows);
        item->Insets = insets;
        item->ParentItem = parent;
        // With row snapping each item is one row high, and a higher band is a chain of such items.
        item->Height = rowSnap_ ? rowSize_ : std::max(0, D.Height());
        item->Width = item->TempWidth = D.Width();
        item->X = item->TempX = D.Left;
        item->Y = item->TempY = D.Top;
        // The plain pointer stays good after the move into the list, since the item itself does
        // not change address when the list grows or shifts.
        TZoDockItem* made = item.get();
        items_.insert(items_.begin() + index, std::move(item));
        if (parent) parent->SubItem = made;
        if (rows < 2) break;
        // The next pass looks for a place one row further down and links what it makes under this
        // item.
        D.Top = Clamp((long long)D.Top + rowSize_);
        parent = made;
        RowBreakAdded = false;
        Moving = false;
        --rows;
    }
}

// ---- Layout -------------------------------------------------------------------------------
void TZoCustomControlBar::AlignControls(TControl* AControl, TRect& Rect) {
    // Placing controls and resizing the bar can call back into here; the layout under way must not
    // have its items replaced.
    if (aligning_) return;
    aligning_ = true;
    auto done = ScopeExit([&] { aligning_ = false; });
    UpdateItems(AControl);
    if (items_.empty()) return;
    // Wraps made by an earlier layout are forgotten, so a band pushed to the next row for want of
    // room can return when there is more. StickControls is what turns such wraps into real breaks.
    for (auto& it : items_) it->TempBreak = it->Break;
    // A multi-row band pushed in a lower row moves its whole chain and asks for one more
    // pass; a layout that keeps asking is left alone.
    for (int pass = 0; pass < 2; ++pass)
        if (LayoutRows(Rect)) return PlaceControls(AControl);
}

bool TZoCustomControlBar::LayoutRows(const TRect& Rect) {
    const int n = int(items_.size());
    const long long avail = Rect.Width();
    long long rowTop = 0;
    int start = 0;
    while (start < n) {
        // TempBreak counts too, which is how a band wrapped below starts its own row when the loop
        // comes round again.
        int end = start + 1;
        while (end < n && !items_[end]->Break && !items_[end]->TempBreak) ++end;
        const int rowY = Clamp(rowTop);
        long long x = 0, slack = 0, nextTop = rowTop;
        std::vector<TZoDockItem*> bands;
        std::vector<long long> slackAt;  // slack collected up to each band
        for (int i = start; i < end; ++i) {
            TZoDockItem* it = items_[i].get();
            if (!Shown(it)) continue;
            TRect R;
            if (it->ParentItem) {
                FollowParent(it);
                R = ItemRect(it->TempX, it->TempY, it->TempWidth, it->Height);
            } else {
                int pref = it->Control->Width();
                TRect ins = it->Insets;
                int rowCount = it->RowCount;
                // ins and rowCount are copies that are dropped afterwards: during layout the
                // handler influences the width alone, while insets and rows are settled when the
                // band is docked.
                GetControlInfo(it->Control, ins, pref, rowCount);
                it->Width = Clamp((long long)it->Insets.Left + pref + it->Insets.Right);
                const bool moved = it == movedItem_;
                // A band pushed in one of its lower rows starts from the place found in the pass
                // before. movedItem_ is cleared once used, so this holds for one pass.
                R = moved ? ItemRect(it->TempX, it->TempY, it->TempWidth, it->Height)
                          : ItemRect(it->X, it->Y, it->Width, it->Height);
                DoBandMove(it->Control, R);
                it->TempWidth = R.Width();
                if (moved) {
                    it->TempX = R.Left, it->TempY = R.Top;
                    movedItem_ = nullptr;
                } else {
                    it->X = R.Left, it->Y = R.Top;
                }
            }
            const int w = R.Width();
            // Example: a band at 30, 50 wide, gives x 80 and slack 30. The next wants to be at 60,
            // so need is 20: the first moves to 10, x becomes 60, slack 10, and the new band
            // stands at 60 as asked.
            if (R.Left < x && slack > 0) {
                // Overlapping the band before: push the row's bands left into its gaps.
                long long need = x - R.Left;
                for (int k = int(bands.size()) - 1; k >= 0 && need > 0; --k) {
                    const long long mv = std::min(need, slackAt[k]);
                    if (mv <= 0) break;
                    bands[k]->TempX = Clamp(bands[k]->TempX - mv);
                    if (k == 0) break;
                    // How far the band before now overlaps the one just moved; that is what it has
                    // to give way by in turn.
                    need = (long long)bands[k - 1]->TempX + bands[k - 1]->TempWidth - bands[k]->TempX;
                }
                const long long shrink = std::min(x - R.Left, slack);
                x -= shrink;
                slack -= shrink;
                // The gaps just used up must not be offered again to a later band of the row.
                for (auto& s : slackAt) s = std::min(s, slack);
            }
            // Whatever overlap the gaps could not take pushes the band right; a gap left before it
            // adds to the slack.
            const int left = Clamp(std::max<long long>(R.Left, x));
            slack += left - x;
            x = (long long)left + w;
            // The next row starts below the tallest band of this one.
            nextTop = std::max(nextTop, (long long)rowY + it->Height);
            bands.push_back(it);
            slackAt.push_back(slack);
            if (!it->ParentItem) {
                it->TempX = left, it->TempY = rowY, it->TempWidth = w;
                // Its rows below follow it (each sub item copies its parent again in its row).
                for (TZoDockItem* s = it->SubItem; s; s = s->SubItem) FollowParent(s);
            } else if (left != it->TempX || w != it->TempWidth) {
                // Pushed in its own row: the whole band moves, and the layout starts again.
                TZoDockItem* main = it;
                while (main->ParentItem) main = main->ParentItem;
                // All rows of a band share one left edge and width, so a push in one of them
                // applies to the whole chain, including rows already laid out.
                for (TZoDockItem* c = main; c; c = c->SubItem) c->TempX = left, c->TempWidth = w;
                movedItem_ = main;
                return false;
            } else {
                // The row may lie lower than the parent's bottom edge when another band in the row
                // above is taller.
                it->TempY = rowY;
            }
        }

        if (x > avail && !bands.empty()) {
            // Too long: first push bands left into the row's gaps, then shrink them, then wrap.
            long long A = avail, allowance = slack;
            std::vector<int> before;
            for (auto* b : bands) before.push_back(b->TempX);
            for (int k = int(bands.size()) - 1; k >= 0; --k) {
                TZoDockItem* b = bands[k];
                const long long right = (long long)b->TempX + b->TempWidth;
                if (k + 1 < int(bands.size())) allowance += right - before[k + 1];
                if (right <= A) break;
                const long long mv = std::clamp<long long>(right - A, 0, std::max(0LL, allowance));
                b->TempX = Clamp(b->TempX - mv);
                allowance -= mv;
                A -= b->TempWidth;
            }
            if (A < 0) {
                // Shrinking runs from the right again. In the example the last band, at 120, is
                // cut from 100 to 80 if its minimum allows; the first then ends exactly at its
                // limit of 120 and keeps its width.
                A = avail;
                for (int k = int(bands.size()) - 1; k >= 0; --k) {
                    TZoDockItem* b = bands[k];
                    if ((long long)b->TempX + b->TempWidth > A) {
                        // The control's minimum width excludes the insets, so they are added
                        // before comparing.
                        const long long minW =
                            (long long)b->Control->Constraints()->MinWidth + b->Insets.Left + b->Insets.Right;
                        b->TempWidth = Clamp(std::max(A - b->TempX, minW));
                        // The minimum width kept it too wide, so it moves left instead, but not
                        // past the left edge.
                        if ((long long)b->TempX + b->TempWidth > A)
                            b->TempX = Clamp(std::max<long long>(Rect.Left, A - b->TempWidth));
                    }
                    A -= b->TempWidth;
                }
                // Even the minimum widths are too much. A band alone in its row is left too long,
                // as wrapping it would gain nothing and the loop would not end.
                if (A < 0 && bands.size() > 1) {
                    TZoDockItem* last = bands.back();
                    // It starts the next row at the left.
                    last->X = last->TempX = 0;
                    last->TempWidth = last->Width;
                    last->TempBreak = true;
                    continue;  // the same row again, without its last band
                }
            }
        }
        rowTop = nextTop;
        start = end;
    }
    return true;
}

void TZoCustomControlBar::PlaceControls(TControl* AControl) {
    bool moved = false;
    for (const auto& it : items_) {
        if (it->ParentItem || !Shown(it.get())) continue;
        // The reverse of Grow: the insets come off the band's rectangle and leave the control's
        // own.
        TRect R{Clamp((long long)it->TempX + it->Insets.Left), Clamp((long long)it->TempY + it->Insets.Top),
                Clamp((long long)it->TempX + it->TempWidth - it->Insets.Right),
                Clamp((long long)it->TempY + it->Height - it->Insets.Bottom)};
        long long bottom = R.Bottom;
        // The control covers all rows of its band: three rows of 26 with insets of 2 above and
        // below make it 74 high.
        for (TZoDockItem* s = it->SubItem; s; s = s->SubItem) bottom += s->Height;
        R.Bottom = Clamp(bottom);
        TControl* c = it->Control;
        if (c->Left() != R.Left || c->Top() != R.Top || c->Height() != R.Height()) {
            // The control keeps its own width; position and height come from the layout.
            c->SetBounds(R.Left, R.Top, c->Width(), std::max(0, R.Height()));
            moved = true;
        }
    }
    // The frames and grabbers are painted by the bar itself, so they must be redrawn when a
    // control moves.
    if (moved || AControl) Invalidate();
    AdjustSize();
}

void TZoCustomControlBar::StickControls() {
    // Makes the present layout the settled one: places are read back from the controls, and wraps
    // become breaks. Later layouts start from these values.
    for (const auto& it : items_) {
        if (TZoDockItem* p = it->ParentItem) {
            it->X = p->X;
            it->Y = Clamp((long long)p->Y + p->Height);
        } else {
            it->X = it->Control->Left() - it->Insets.Left;
            it->Y = it->Control->Top() - it->Insets.Top;
            it->Width = Clamp((long long)it->Control->Width() + it->Insets.Left + it->Insets.Right);
        }
        it->Break = it->TempBreak;
    }
}

// ---- Painting -----------------------------------------------------------------------------
void TZoCustomControlBar::PaintBuffer() {
    // The order is the stacking: OnPaint draws over the background and under the band frames.
    PaintBackground();
    if (OnPaint) OnPaint(this);
    for (const auto& it : items_) {
        if (it->ParentItem || !Shown(it.get())) continue;
        PaintControlFrame(Canvas(), it->Control, Grow(it->Control->BoundsRect(), it->Insets));
    }
}

void TZoCustomControlBar::PaintBackground() {
    // No visual styles here: the classic fill only.
    FillRect(Canvas(), TRect{0, 0, Width(), Height()}, Color());
}

void TZoCustomControlBar::PaintControlFrame(TCanvas* Canvas, TControl* Control, const TRect& ARect) {
    TRect r = ARect;
    TBandPaintOptions options{bpoGrabber, bpoFrame};
    // The handler may change the rectangle and drop the grabber or the frame; what is drawn below
    // follows its answer.
    DoBandPaint(Control, Canvas, r, options);
    if (options.Contains(bpoFrame)) {
        TRect e = r;
        DrawEdge(Canvas, e, BDR_RAISEDINNER, BF_RECT);
    }
    if (options.Contains(bpoGrabber)) {
        // Two upright bars, each 2 wide and 3 apart: with r.Left at 0 they span 3 to 5 and 6 to 8.
        // Light top and left edges and dark right and bottom ones make them look raised.
        TRect g{r.Left + 3, r.Top + 2, r.Left + 5, r.Bottom - 3};
        for (int bar = 0; bar < 2; ++bar, g.Left += 3, g.Right += 3) {
            MoveTo(Canvas, g.Left + 2, g.Top);
            LineTo(Canvas, g.Left, g.Top, clBtnHighlight);
            LineTo(Canvas, g.Left, g.Bottom + 1, clBtnHighlight);
            MoveTo(Canvas, g.Right, g.Top);
            LineTo(Canvas, g.Right, g.Bottom, clBtnShadow);
            LineTo(Canvas, g.Left, g.Bottom, clBtnShadow);
        }
    }
}

// ---- Mouse and docking --------------------------------------------------------------------
void TZoCustomControlBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TZoCustomControl::MouseDown(Button, Shift, X, Y);
    // Rebuilds the items from where the controls really are, so that the hit test and the drag
    // start from true positions.
    ResetDockItems();
    TZoDockItem* it = draggedControl_ ? FindPos(draggedControl_) : nullptr;
    if (!it) it = HitTest2(X, Y);
    if (!it) return;
    // A double click hands the band to the platform's dock drag. If the handler refuses, an
    // ordinary drag within the bar follows.
    if (Shift.Contains(ssDouble) && !Designing() && DragControl(it->Control, X, Y, false)) return;
    draggedControl_ = it->Control;
    if (dockingControl_ == draggedControl_) dockingControl_ = nullptr;
    else StickControls();
    // The way from the pointer to the band's corner, added back on each move: a band at 10 pressed
    // at 14 gives -4, so with the pointer at 50 it stands at 46.
    dragOffset_ = {it->TempX - X, it->TempY - Y};
    // The press began in the floating host, which the toolkit still sends the pointer to.
    if (pickUp_) GrabPointer(this);
    pickUp_ = false;
}

void TZoCustomControlBar::MouseMove(TShiftState Shift, int X, int Y) {
    TZoCustomControl::MouseMove(Shift, X, Y);
    if (!MouseCapture() || !draggedControl_) return;
    TControl* c = draggedControl_;
    if (!Shift.Contains(ssLeft)) {
        // The release went elsewhere (the band was docked by a press posted after it): the
        // drag is over, not carried on by a bare pointer.
        EndBandDrag();
        SetMouseCapture(false);
        return;
    }
    TZoDockItem* it = FindPos(c);
    if (!it) return;
    // Only the item is moved here; DoAlignControl then docks the band from it and moves the
    // control.
    it->X = it->TempX = Clamp((long long)X + dragOffset_.X);
    it->Y = it->TempY = Clamp((long long)Y + dragOffset_.Y);
    it->TempWidth = Clamp((long long)c->Width() + it->Insets.Left + it->Insets.Right);
    if (!Designing() && autoDrag_) {
        // Dragged further out than the control is high, the band leaves the bar.
        const long long h = c->Height();
        // The limit is the control's height on every side: for one 22 high in a bar 300 wide, the
        // band's left edge may run from -21 to 321.
        const bool near = it->X > -h && it->Y > -h && it->X < ClientWidth() + h && it->Y < ClientHeight() + h;
        // DragControl is asked only when the band is too far out, and a refusal keeps it in the
        // bar. The layout replaces the band's items, so it must not be used afterwards.
        if (near || !DragControl(c, X, Y, true)) DoAlignControl(c);
    } else {
        DoAlignControl(c);
    }
}

void TZoCustomControlBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Ends the drag before the inherited call, so whatever that runs finds no band being dragged.
    EndBandDrag();
    TZoCustomControl::MouseUp(Button, Shift, X, Y);
}

void TZoCustomControlBar::EndBandDrag() {
    ReleasePointer();
    TControl* c = draggedControl_;
    if (!c) return;
    draggedControl_ = nullptr;
    // If c was the last control docked, its mark is just cleared; otherwise the layout reached is
    // made the settled one.
    if (dockingControl_ == c) dockingControl_ = nullptr;
    else StickControls();
}

void TZoCustomControlBar::DockOver(TDragDockObject* Source, int X, int Y, TDragState State, bool& Accept) {
    TZoCustomControl::DockOver(Source, X, Y, State, Accept);
    TControl* c = Source ? Source->Control : nullptr;
    // Acts on entering alone, not on each later move over the bar, and respects a refusal by the
    // inherited call.
    if (!autoDrag_ || !Accept || State != dsDragEnter || !autoDock_ || !c || !c->Floating()) return;
    // A floating control entering the bar docks at once and goes on as a band dragged with
    // the mouse.
    draggedControl_ = c;
    // Set before EndDrag, because DockDrop recognises by it the drop that this causes.
    autoDocking_ = c;
    c->EndDrag(true);
}

void TZoCustomControlBar::DockDrop(TDragDockObject* Source, int X, int Y) {
    TZoCustomControl::DockDrop(Source, X, Y);
    TControl* c = Source ? Source->Control : nullptr;
    // Any other drop is an ordinary one and needs no more than the inherited handling.
    if (!c || c != autoDocking_) return;
    autoDocking_ = nullptr;
    // The drop runs once the drag's message has returned: only now is the control in place.
    if (c->Parent() != this) return;
    // Tells MouseDown to grab the pointer. The posted press at the control's corner lies inside
    // its band, so the hit test finds it and the drag goes on from there.
    pickUp_ = true;
    PostMessage(Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(c->Left(), c->Top()));
}

void TZoCustomControlBar::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CM_CONTROLLISTCHANGE:
        TZoCustomControl::Dispatch(Message);
        if (Message.LParam) {
            // A child was added; it has no item yet, so the layout docks it from its bounds.
            DoAlignControl(nullptr);
        } else {
            TControl* c = reinterpret_cast<TControl*>(Message.WParam);
            // The drag must not go on with a control that is leaving the bar.
            if (c == draggedControl_) draggedControl_ = nullptr;
            // Still among the children until this returns: a layout meanwhile must not dock
            // it again.
            removing_ = c;
            auto done = ScopeExit([&] { removing_ = nullptr; });
            UnDockControl(c);
            if (autoSize_) AdjustSize();
            Invalidate();
        }
        return;
    case WM_KEYDOWN:
    case CN_KEYDOWN:
        TZoCustomControl::Dispatch(Message);
        // Ctrl while dragging tears the band off where it is.
        if (Message.WParam == VK_CONTROL && !Designing() && autoDrag_ && draggedControl_ && FindPos(draggedControl_)) {
            // The cursor is read in screen coordinates, since a key message carries no position of
            // its own.
            const TPoint p = ScreenToClient(GetCursorPos());
            DragControl(draggedControl_, p.X, p.Y, true);
        }
        return;
    default:
        TZoCustomControl::Dispatch(Message);
    }
}
