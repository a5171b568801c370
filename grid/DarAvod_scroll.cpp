// zv: own unit
// Scroll bars and size changes of the grid: flat bars, proportional thumbs, scroll hints,
// scrolling while something is dragged near the edges, the stretch column and sizing all
// columns (rows) along with the one sized by the mouse.
#include <algorithm>
#include <cmath>

#include "grid/DarAvod.h"
#include "platform/controls/FlatSB.h"
#include "platform/graphics/Gdi.h"

namespace {

// Sets a flag for the life of the object.
class TFlagScope {
public:
    // The destructor writes false rather than the value found at the start, so two scopes on the
    // same flag must not nest: the inner one would clear it while the outer one still runs.
    explicit TFlagScope(bool& Flag) : flag_(Flag) { flag_ = true; }
    ~TFlagScope() { flag_ = false; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& flag_;
};

// The flat scroll-bar function of that name, looked up afresh: the library may lack it.
template <class F>
F FlatProc(const char* Name) {
    // GetModuleHandle finds the library only if the process has loaded it already and takes no
    // reference on it. Either a missing library or a missing function yields a null pointer, so
    // callers test the result before the call.
    HMODULE m = GetModuleHandle("comctl32.dll");
    return m ? reinterpret_cast<F>(GetProcAddress(m, Name)) : nullptr;
}

// Any Bar value other than SB_HORZ is treated as the vertical bar.
bool HasBar(TScrollStyle Bars, int Bar) {
    return Bars == ssBoth || (Bar == SB_HORZ ? Bars == ssHorizontal : Bars == ssVertical);
}

// The thumb scale of proportional thumbs: positions 0..127.
constexpr int kThumbSteps = 128;

}  // namespace

// ---- Flat scroll bars -------------------------------------------------------------------------

void ZIzeDavudaVeda::FlatInit() {
    // Without a window there is nothing to dress yet; creating the window comes back here.
    if (!HandleAllocated()) return;
    // flatInit_ records that the library has the function, not that the call succeeded. The
    // property, show and update methods below do nothing until it is set.
    auto init = FlatProc<TInitializeFlatSB>("InitializeFlatSB");
    flatInit_ = init != nullptr;
    if (init) init(Handle());
}

// The flag falls before the window test, so the grid counts as plain again even when there is no
// window to undress.
void ZIzeDavudaVeda::FlatDone() {
    flatInit_ = false;
    if (!HandleAllocated()) return;
    if (auto done = FlatProc<TUninitializeFlatSB>("UninitializeFlatSB")) done(Handle());
}

// Unlike its neighbours this does not test flatInit_. UpdateVScrollBar and UpdateHScrollBar do
// that before they call it. Without a window or the library function the result is 0.
int ZIzeDavudaVeda::FlatSetScrollInfo(int Bar, const SCROLLINFO& Info, bool Redraw) {
    if (!HandleAllocated()) return 0;
    auto set = FlatProc<TFlatSB_SetScrollInfo>("FlatSB_SetScrollInfo");
    return set ? set(Handle(), Bar, &Info, Redraw) : 0;
}

void ZIzeDavudaVeda::FlatSetScrollProp(int Index, int Value, bool Redraw) {
    if (!flatInit_ || !HandleAllocated()) return;
    if (auto set = FlatProc<TFlatSB_SetScrollProp>("FlatSB_SetScrollProp"))
        set(Handle(), UINT(Index), Value, Redraw);
}

// A bar that scrollBarsEx_ does not include is neither shown nor hidden here, so callers may ask
// for both bars without checking the style first.
void ZIzeDavudaVeda::FlatShowScrollBar(int Bar, bool Show) {
    if (!flatInit_ || !HandleAllocated() || !HasBar(scrollBarsEx_, Bar)) return;
    if (auto show = FlatProc<TFlatSB_ShowScrollBar>("FlatSB_ShowScrollBar")) show(Handle(), Bar, Show);
}

// Pushes the stored type, colour and width to both flat bars. While flatInit_ is false each
// FlatSetScrollProp call returns at once, so the setters may call this at any time and the values
// wait in their fields for the next FlatUpdate.
void ZIzeDavudaVeda::ApplyScrollLook() {
    const int mode = FScrollType == ssFlat      ? FSB_FLAT_MODE
                     : FScrollType == ssEncarta ? FSB_ENCARTA_MODE
                                                : FSB_REGULAR_MODE;
    FlatSetScrollProp(WSB_PROP_VSTYLE, mode, true);
    FlatSetScrollProp(WSB_PROP_HSTYLE, mode, true);
    // With clNone the background property is not written at all, and the bars keep whatever colour
    // they have.
    if (FScrollColor != clNone) {
        const int rgb = int(ColorToRGB(FScrollColor));
        FlatSetScrollProp(WSB_PROP_VBKGCOLOR, rgb, true);
        FlatSetScrollProp(WSB_PROP_HBKGCOLOR, rgb, true);
    }
    FlatSetScrollProp(WSB_PROP_CXVSCROLL, FScrollWidth, true);
    FlatSetScrollProp(WSB_PROP_CYHSCROLL, FScrollWidth, true);
}

void ZIzeDavudaVeda::FlatUpdate() {
    ApplyScrollLook();
    // A bar is needed when fixed and visible scrollable rows together do not reach the row count.
    // With 20 rows, 1 fixed and 10 visible, 11 < 20 shows the bar; with 19 visible, 20 < 20 fails
    // and it is hidden.
    if (VisibleRowCount() + TBaseGrid::FixedRows() < RowCount()) {
        FlatShowScrollBar(SB_VERT, true);
        UpdateVScrollBar();
    } else {
        FlatShowScrollBar(SB_VERT, false);
    }
    if (VisibleColCount() + TBaseGrid::FixedCols() < ColCount()) {
        FlatShowScrollBar(SB_HORZ, true);
        UpdateHScrollBar();
    } else {
        FlatShowScrollBar(SB_HORZ, false);
    }
}

// The grid's own bar holds the true range, page and position, and this copies them to the flat
// bar. It has to follow each change of the plain bar, or the flat thumb shows an old position.
void ZIzeDavudaVeda::UpdateVScrollBar() {
    if (!HasBar(scrollBarsEx_, SB_VERT) || !flatInit_) return;
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    GetScrollInfo(SB_VERT, si);
    FlatSetScrollInfo(SB_VERT, si, true);
}

void ZIzeDavudaVeda::UpdateHScrollBar() {
    if (!HasBar(scrollBarsEx_, SB_HORZ) || !flatInit_) return;
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    GetScrollInfo(SB_HORZ, si);
    FlatSetScrollInfo(SB_HORZ, si, true);
}

void ZIzeDavudaVeda::SetScrollType(TScrollType Value) {
    if (Value != FScrollType) {
        FScrollType = Value;
        // FlatInit has to come before FlatUpdate, which does nothing useful until flatInit_ is
        // set. After FlatDone the final ApplyScrollLook has no effect, for the same reason.
        if (Value == ssFlat || Value == ssEncarta) {
            FlatInit();
            FlatUpdate();
        } else {
            FlatDone();
        }
    }
    ApplyScrollLook();
}

void ZIzeDavudaVeda::SetScrollColor(TColor Value) {
    FScrollColor = Value;
    ApplyScrollLook();
}

void ZIzeDavudaVeda::SetScrollWidth(int Value) {
    FScrollWidth = Value;
    ApplyScrollLook();
}

void ZIzeDavudaVeda::SetScrollProportional(bool Value) {
    FScrollProportional = Value;
    // Flat bars are taken down here only when the type is ssNormal; with ssFlat or ssEncarta they
    // stay, since the type itself asks for them.
    if (!Value && flatInit_ && FScrollType == ssNormal) {
        FlatDone();
        for (int bar : {SB_HORZ, SB_VERT}) {
            SCROLLINFO si;
            // Only the page is written, so range and position stay as they are. A page of 0 gives
            // the thumb its standard size again instead of the proportional one.
            si.fMask = SIF_PAGE;
            si.nPage = 0;
            SetScrollInfo(bar, si, true);
        }
    }
    // The bars go back to (or onto) their scale at once.
    UpdateScrollRange();
}

void ZIzeDavudaVeda::SetScrollBarsEx(TScrollStyle Value) {
    scrollBarsEx_ = Value;
    TBaseGrid::SetScrollBars(Value);
    if (flatInit_) FlatUpdate();
}

// ---- Proportional thumbs ----------------------------------------------------------------------

void ZIzeDavudaVeda::UpdateScrollRange() {
    // The proportional thumbs follow on the platform grid's notification (WindowUpkeep).
    TBaseGrid::UpdateScrollRange();
}

void ZIzeDavudaVeda::UpdateHScroller() { ProportionalThumb(true); }
void ZIzeDavudaVeda::UpdateVScroller() { ProportionalThumb(false); }

// Gives the bar a thumb whose length shows how much of the scrollable cells fits into the control.
// It measures cells in pixels, turns the share into a range and page on a 128-step scale, writes
// that to the plain bar and then copies it to the flat one. ThumbToIndex is the way back from a
// position to a column or row.
void ZIzeDavudaVeda::ProportionalThumb(bool Horizontal) {
    // inProportional_ stops the method from entering itself again while it is still setting the
    // bar.
    if (!FScrollProportional || inProportional_) return;
    if (ComponentState() & (csLoading | csDesigning)) return;
    TFlagScope guard(inProportional_);
    const int bar = Horizontal ? SB_HORZ : SB_VERT;
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    GetScrollInfo(bar, si);

    const int count = Horizontal ? ColCount() : RowCount();
    const int fixed = Horizontal ? TBaseGrid::FixedCols() : TBaseGrid::FixedRows();
    const int first = Horizontal ? LeftCol() : TopRow();
    const long long L = GridLineWidth();
    // F sums the fixed cells, T the scrollable ones and B those scrolled out before the first
    // visible one. Each starts with one grid line and adds a line per cell; 64-bit sums keep large
    // grids from overflowing.
    long long F = L, T = L, B = L;
    for (int i = 0; i < count; ++i) {
        const long long step = (Horizontal ? ColWidths(i) : RowHeights(i)) + L;
        if (i < fixed) F += step;
        else {
            T += step;
            if (i < first) B += step;
        }
    }
    const long long size = Horizontal ? Width() : Height();
    if (T <= 0) return;
    // The share of the scrollable cells that fits beside the fixed ones. With no grid lines, 1
    // fixed and 10 other columns of 50 and a width of 300, it is (300 - 50) / 500 = 0.5.
    float d = float(size - F) / float(T);
    // Leaving here also keeps 1 - d below from becoming zero. The bar then stays as the platform
    // grid set it.
    if (d >= 0.9999f) return;  // everything fits
    // A control narrower than its fixed part still shows a one-step page.
    d = std::max(d, 0.0f);
    // The page is always max - 126, which puts the highest thumb position, max - page + 1, at 127
    // whatever d is. For d = 0.5, max is 127.5 / 0.5 = 255 and the page 129; for d = 0 they are
    // 127 and 1.
    const int max = int((d + float(kThumbSteps - 1)) / (1.0f - d));
    const int page = max - (kThumbSteps - 2);
    // The position is the scrolled part over the part that does not fit, on 128 steps. In the
    // example with two columns scrolled out, 100 / (500 - 300) * 128 = 64. The test T > size keeps
    // the divisor positive, and the clamp catches a scrolled part larger than the divisor.
    int pos;
    if (T > size)
        pos = std::clamp(int(float(B) / float(T - size) * float(kThumbSteps)), 0, kThumbSteps - 1);
    else
        pos = Horizontal ? si.nPos : kThumbSteps - 1;
    si.fMask = SIF_ALL;
    si.nMin = 0;
    si.nMax = max;
    si.nPage = UINT(page);
    si.nPos = pos;
    SetScrollInfo(bar, si, true);
    if (Horizontal) UpdateHScrollBar();
    else UpdateVScrollBar();
}

int ZIzeDavudaVeda::ThumbToIndex(bool Horizontal, int Pos) {
    // The bar's highest thumb position stands for the last first column (row): 127 on the
    // proportional scale, the number of columns out of view on the plain one.
    SCROLLINFO si;
    // Range and page are read from the plain bar, so the conversion suits whichever scale is in
    // force, proportional or not.
    si.fMask = SIF_RANGE | SIF_PAGE;
    GetScrollInfo(Horizontal ? SB_HORZ : SB_VERT, si);
    // A page of 0 counts as 1, which makes the highest position the plain nMax. For nMin 0, nMax
    // 255 and page 129 it is 127.
    const int top = si.nMax - std::max(int(si.nPage), 1) + 1 - si.nMin;
    const int fixed = Horizontal ? TBaseGrid::FixedCols() : TBaseGrid::FixedRows();
    const int hidden = Horizontal ? ColCount() - VisibleColCount() - fixed
                                  : RowCount() - VisibleRowCount() - fixed;
    // With nothing out of view, or a bar without a range, the answer is the first scrollable
    // index. This also keeps MulDiv from dividing by zero.
    if (hidden <= 0 || top <= 0) return fixed;
    // MulDiv rounds to the nearest whole number. With 5 hidden columns, 1 fixed and a top of 127,
    // position 64 gives 2.52, rounded to 3, and so column 4; position 127 gives column 6.
    const int n = MulDiv(std::clamp(Pos - si.nMin, 0, top), hidden, top);
    return fixed + std::clamp(n, 0, hidden);
}

// ---- Scroll messages --------------------------------------------------------------------------

void ZIzeDavudaVeda::Dispatch(TMessage& Message) {
    // The order matters: upkeep sees each message first and may consume it. Timer and command
    // messages go on down the method when their handler returns false.
    if (WindowUpkeep(Message)) return;
    if (Message.Msg == WM_TIMER && WMTimer(Message)) return;
    if (Message.Msg == WM_COMMAND && WMCommand(Message)) return;
    if (Message.Msg == WM_NOTIFY) {
        WMNotify(Message);
        return;
    }
    // There is no return here: the balloon only watches the movement, and the message still
    // reaches the platform grid.
    if (Message.Msg == WM_MOUSEMOVE && balloonTip_) {
        const auto& m = reinterpret_cast<const TWMMouse&>(Message);
        BalloonMouseMove(m.XPos, m.YPos);
    }
    // A nonzero ScrollBar is the handle of a separate scroll-bar control. Such messages are not
    // about the grid's own bars and fall through to the platform grid.
    if ((Message.Msg == WM_HSCROLL || Message.Msg == WM_VSCROLL) &&
        reinterpret_cast<TWMScroll&>(Message).ScrollBar == 0) {
        WMScroll(Message, Message.Msg == WM_HSCROLL);
        return;
    }
    if (Message.Msg == WM_KEYDOWN) {
        WMKeyDown(Message);
        return;
    }
    if (Message.Msg == WM_RBUTTONDOWN) {
        WMRButtonDown(Message);
        return;
    }
    if (Message.Msg == WM_LBUTTONDBLCLK) {
        WMLButtonDblClk(Message);
        return;
    }
    switch (Message.Msg) {
        case WM_LBUTTONDOWN: WMLButtonDown(Message); return;
        case WM_LBUTTONUP: WMLButtonUp(Message); return;
        case WM_RBUTTONUP: WMRButtonUp(Message); return;
        case WM_SETCURSOR: WMSetCursor(Message); return;
        case CM_CURSORCHANGED: CMCursorChanged(Message); return;
        case CM_MOUSELEAVE: CMMouseLeave(Message); return;
        case CM_HINTSHOW: CMHintShow(Message); return;
        default: break;
    }
    if (Message.Msg == CM_DIALOGCHAR) {
        CMDialogChar(Message);
        return;
    }
    // A composition begun over a closed editor opens it on the current cell, as a typed
    // character does: a cell scrolled out of view comes back into view first.
    if (Message.Msg == WM_IME_STARTCOMPOSITION && Options().Contains(goEditing) && !CurrentCellInView())
        ScrollInView(Col(), Row());
    TBaseGrid::Dispatch(Message);
}

void ZIzeDavudaVeda::ShowScrollHint(bool Horizontal, int Index) {
    AnsiString text = AnsiString(Horizontal ? "Col : " : "Row : ") + IntToStr(Index);
    if (OnScrollHint) OnScrollHint(this, Index, text);
    // The hint window is created at first use, with the grid as owner, and used again for later
    // hints.
    if (!scrollHint_) scrollHint_ = new THTMLHintWindow(this);
    scrollHint_->SetColor(FHintColor);
    TRect r = scrollHint_->CalcHintRect(100, text, nullptr);
    const TPoint p = GetCursorPos();
    OffsetRect(r, p.X + 10, p.Y);
    scrollHint_->ActivateHint(r, text);
    scrollHintShown_ = true;
}

void ZIzeDavudaVeda::ReleaseScrollHint() {
    // Only the window handle goes; the object stays for the next ShowScrollHint.
    if (scrollHint_) scrollHint_->ReleaseHandle();
    scrollHintShown_ = false;
}

// Handles a scroll of the grid's own bars. Thumb messages are turned into a column or row here,
// and other codes go to the platform grid. Afterwards it repairs what a scroll disturbs: cells
// over a fixed picture, the flat bars, the cell editor and the floating footer.
void ZIzeDavudaVeda::WMScroll(TMessage& Message, bool Horizontal) {
    auto& m = reinterpret_cast<TWMScroll&>(Message);
    const int code = m.ScrollCode;
    // The message carries 16 bits of position; Word reads them as unsigned, so values above 32767
    // do not turn negative.
    int pos = Word(m.Pos);
    const bool hints = FScrollHints == shBoth || FScrollHints == (Horizontal ? shHorizontal : shVertical);
    if (hints) {
        // The hint appears while the thumb is tracked even if the grid does not scroll along, so
        // it can name the column or row the thumb stands for before the release.
        if (code == SB_ENDSCROLL) ReleaseScrollHint();
        else if (code == SB_THUMBTRACK) ShowScrollHint(Horizontal, ThumbToIndex(Horizontal, pos));
    }
    if (Horizontal && code == SB_THUMBPOSITION && flatInit_ && ColCount() > 0) {
        // A flat bar over a bar without a page of its own reaches only 128 - A of the
        // 128 steps; a bar that keeps its page (as every bar here does) needs nothing.
        SCROLLINFO si;
        si.fMask = SIF_PAGE;
        GetScrollInfo(SB_HORZ, si);
        // A is the share of visible columns in steps of 128. With 10 of 40 columns visible it is
        // 32, and position 96, the end of the reachable part, is stretched to 96 * 127 / 96 = 127.
        const int a = int(std::lround(VisibleColCount() * double(kThumbSteps) / ColCount()));
        if (si.nPage == 0 && a < kThumbSteps)
            pos = int(std::lround(pos * double(kThumbSteps - 1) / (kThumbSteps - a)));
    }

    // Cells under a fixed background picture, before and after the scroll.
    TBitmap* picture = backGround_->Bitmap();
    // The picture stays in place while the cells move beneath it. Both the cells that were over it
    // and those that are over it now hold wrong pixels after a scroll.
    const bool fixedPicture = backGround_->Display() == bdFixed && picture && !picture->Empty();
    auto underPicture = [&]() {
        const TGridCoord a = MouseCoord(backGround_->Left(), backGround_->Top());
        const TGridCoord b = MouseCoord(backGround_->Left() + picture->Width(),
                                        backGround_->Top() + picture->Height());
        return TGridRect{a.X, a.Y, b.X, b.Y};
    };
    TGridRect before{};
    // This must be taken before the scroll below, since MouseCoord answers for the current scroll
    // position.
    if (fixedPicture) before = underPicture();

    // Thumb positions are on the bar's own scale: the grid turns them into a column (row).
    // Dragging the thumb scrolls along only with ScrollSynch (or thumb tracking).
    if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) {
        // The release position always scrolls; tracking positions do so only when one of the two
        // options asks for it.
        if (code == SB_THUMBPOSITION || FScrollSynch || Options().Contains(goThumbTracking)) {
            const int n = ThumbToIndex(Horizontal, pos);
            if (Horizontal) SetLeftCol(n);
            else SetTopRow(n);
        }
        Message.Result = 0;
    } else {
        TBaseGrid::Dispatch(Message);
    }

    if (fixedPicture && code != SB_THUMBTRACK) {
        const TGridRect after = underPicture();
        // The same cells under the picture mean that nothing moved there, and the repaint is
        // spared.
        if (!(after == before)) {
            RepaintRect(before);
            RepaintRect(after);
        }
    }
    if (Horizontal) {
        UpdateHScrollBar();
        UpdateVScrollBar();
    } else {
        UpdateVScrollBar();
        UpdateHScrollBar();
    }
    // A cell with a check box has no use for an open editor, so it is closed if the current cell
    // is one.
    if (HasCheckBox(RemapCol(Col()), Row())) HideEditor();
    if (Horizontal && floatingFooter_->Visible()) footerPanel_->Invalidate();
}

// ---- Drag scrolling ---------------------------------------------------------------------------

void ZIzeDavudaVeda::StopDragTimer() {
    // The field is cleared before the timer is stopped and deleted, so it never points at a dead
    // timer. A repeated call finds null and returns.
    TTimer* t = dragTimer_;
    dragTimer_ = nullptr;
    if (!t) return;
    t->SetEnabled(false);
    delete t;
}

// Works out from the mouse position which edges the drag is near and keeps a timer running as long
// as it is near one. DragTimerProc does the scrolling from dragScrollDir_, so the grid goes on
// moving while the mouse rests. The platform grid gets the call in any case.
void ZIzeDavudaVeda::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    if (dragScrollOptions_->Active()) {
        const TDragScrollDirection previous = dragScrollDir_;
        dragScrollDir_.Clear();
        if (State == dsDragLeave) {
            StopDragTimer();
        } else {
            const TDragScrollMargins* m = dragScrollOptions_->Margins();
            // The bounds themselves lie outside the margins: with a height of 200 and a bottom
            // margin of 20, Y = 181 scrolls down and Y = 180 does not.
            if (Y < m->TopMargin()) dragScrollDir_ << dsdUp;
            else if (Y > Height() - m->BottomMargin()) dragScrollDir_ << dsdDown;
            // Tested apart from the vertical pair, so a drag in a corner scrolls both ways at
            // once.
            if (X < m->LeftMargin()) dragScrollDir_ << dsdLeft;
            else if (X > Width() - m->RightMargin()) dragScrollDir_ << dsdRight;
            const int initial = dragScrollOptions_->Delays()->InitialDelay();
            // Dropping the timer outside the margins makes the next entry build a new one, which
            // waits the initial delay again.
            if (dragScrollDir_.Empty()) {
                StopDragTimer();
            } else if (!dragTimer_) {
                // The grid owns the timer: it cannot outlive the grid and tick on it.
                dragTimer_ = new TTimer(this);
                dragTimer_->SetEnabled(false);
                // The lower bound of 1 keeps zero out and stops a negative delay from becoming a
                // huge unsigned number.
                dragTimer_->SetInterval(Cardinal(std::max(1, initial)));
                dragTimer_->SetOnTimer([this](TObject* Sender) { DragTimerProc(Sender); });
                dragTimer_->SetEnabled(true);
            } else if (previous.Empty()) {
                // Back in a margin: the first step waits the initial delay again.
                dragTimer_->SetEnabled(false);
                dragTimer_->SetInterval(Cardinal(std::max(1, initial)));
                dragTimer_->SetEnabled(true);
            }
        }
    } else {
        StopDragTimer();
    }
    TBaseGrid::DragOver(Source, X, Y, State, Accept);
}

void ZIzeDavudaVeda::DragTimerProc(TObject*) {
    if (!dragScrollOptions_->Active()) {
        StopDragTimer();
        return;
    }
    // The first tick came after the initial delay; from here on the shorter or longer repeat delay
    // sets the pace.
    if (dragTimer_)
        dragTimer_->SetInterval(Cardinal(std::max(1, dragScrollOptions_->Delays()->RepeatDelay())));
    bool canScroll = true;
    // The handler can refuse a single step. The timer keeps running, so it is asked again at the
    // next tick.
    if (OnDragScroll) OnDragScroll(this, TopRow(), LeftCol(), dragScrollDir_, canScroll);
    if (!canScroll) return;
    if (dragScrollDir_.Contains(dsdUp) && TopRow() > TBaseGrid::FixedRows()) SetTopRow(TopRow() - 1);
    // Stops when the last row is in view: with 20 rows, 10 visible and TopRow 10, 10 + 10 < 20
    // fails. The column test below works the same way.
    if (dragScrollDir_.Contains(dsdDown) && VisibleRowCount() + TopRow() < RowCount())
        SetTopRow(TopRow() + 1);
    if (dragScrollDir_.Contains(dsdLeft) && LeftCol() > TBaseGrid::FixedCols()) SetLeftCol(LeftCol() - 1);
    if (dragScrollDir_.Contains(dsdRight) && VisibleColCount() + LeftCol() < ColCount())
        SetLeftCol(LeftCol() + 1);
}

// ---- Stretching -------------------------------------------------------------------------------

void ZIzeDavudaVeda::StretchColumn(int ACol) {
    if ((ComponentState() & csLoading) || FDestroyingGrid || Destroying()) return;
    // The range is checked before the Stretch setting, so a bad index throws even with stretching
    // off. -1 is valid and stands for the last column.
    if (ACol < -1 || ACol >= ColCount()) throw EDarAvodError("Stretch column index out of range");
    if (ColCount() <= 0 || !columnSize_->Stretch()) return;
    if (ACol == -1) ACol = ColCount() - 1;
    // Setting a width can bring up ColWidthsChanged, which would call StretchColumn again; it sees
    // inStretch_ and leaves that out.
    TFlagScope guard(inStretch_);
    const int client = ClientWidth();
    if (ColCount() == 1) {
        SetColWidths(0, client);
    } else {
        long long others = 0;
        for (int c = 0; c < ColCount(); ++c)
            if (c != ACol) others += ColWidths(c);
        // One pixel is left free: a client width of 400 with 300 taken by the others gives 99.
        // When the others fill the client width, the column falls back to the default width, but
        // only while the grid is not scrolled sideways.
        if (others < client) SetColWidths(ACol, int(client - others - 1));
        else if (LeftCol() == TBaseGrid::FixedCols()) SetColWidths(ACol, DefaultColWidth());
    }
    // From now on ColWidthsChanged stretches again after each change of width.
    stretchDone_ = true;
    if (floatingFooter_->Visible()) footerPanel_->SetAlign(alBottom);
}

// The stretch column named by the settings, when the grid still has it.
bool ZIzeDavudaVeda::StretchColumnInRange() const {
    // Callers ask this first because StretchColumn throws on an index the grid no longer has, for
    // instance after columns were removed.
    const int c = columnSize_->StretchColumn();
    return c >= -1 && c < ColCount();
}

// ---- Size changes -----------------------------------------------------------------------------

void ZIzeDavudaVeda::SizeChanged(int OldColCount, int OldRowCount) {
    if (!Parent() || (ComponentState() & (csLoading | csReading))) return;
    // Stretching comes first so that the visible counts below are taken with the new widths.
    if (columnSize_->Stretch() && StretchColumnInRange()) StretchColumn(columnSize_->StretchColumn());
    TBaseGrid::SizeChanged(OldColCount, OldRowCount);
    FlatShowScrollBar(SB_VERT, VisibleRowCount() + TBaseGrid::FixedRows() < RowCount());
    UpdateVScrollBar();
    FlatShowScrollBar(SB_HORZ, VisibleColCount() + TBaseGrid::FixedCols() < ColCount());
    UpdateHScrollBar();
}

// Scales the other columns or rows by the factor the mouse gave the sized one. It needs the sizes
// that MouseDown stored and the sizing index, so EndMouseSizing calls it before clearing either.
void ZIzeDavudaVeda::ScaleOthers(bool Columns) {
    const int index = Columns ? sizingCol_ : sizingRow_;
    if (index < 0 || index >= int(sizingStart_.size())) return;
    const int start = sizingStart_[std::size_t(index)];
    // A cell that started at zero size gives no factor to scale by.
    if (start <= 0) return;
    // From the sizes at the start of the drag, whatever happened to them meanwhile.
    const double factor = double(Columns ? ColWidths(index) : RowHeights(index)) / start;
    // Columns or rows may have come or gone since the press; the smaller count keeps both the grid
    // and the stored sizes in range.
    const int count = std::min(Columns ? ColCount() : RowCount(), int(sizingStart_.size()));
    const int fixed = Columns ? TBaseGrid::FixedCols() : TBaseGrid::FixedRows();
    for (int i = fixed; i < count; ++i) {
        if (i == index) continue;
        const int v = int(std::lround(sizingStart_[std::size_t(i)] * factor));
        if (Columns) SetColWidths(i, v);
        else SetRowHeights(i, v);
    }
}

void ZIzeDavudaVeda::KeepEditorOnCell() {
    if (!editorOpen_ || !editControl_) return;
    // An open editor does not move with its cell by itself, so it is put back on the cell's
    // current rectangle.
    const TRect r = CellRect(Col(), Row());
    editControl_->SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

void ZIzeDavudaVeda::ColWidthsChanged() {
    // Needs an earlier StretchColumn that ran to its end, and must not run inside one, or the two
    // would call each other without end.
    if (stretchDone_ && !inStretch_ && StretchColumnInRange()) StretchColumn(columnSize_->StretchColumn());
    if ((ComponentState() & csDesigning) && scrollHintShown_) ReleaseScrollHint();
    TBaseGrid::ColWidthsChanged();
    widthsChanged_ = true;
    KeepEditorOnCell();
    if (HasCheckBox(RemapCol(Col()), Row())) HideEditor();
    if (floatingFooter_->Visible()) footerPanel_->Invalidate();
    CellControlsUpdate();
}

void ZIzeDavudaVeda::RowHeightsChanged() {
    if ((ComponentState() & csDesigning) && scrollHintShown_) ReleaseScrollHint();
    TBaseGrid::RowHeightsChanged();
    if (HasCheckBox(RemapCol(Col()), Row())) HideEditor();
    CellControlsUpdate();
}

void ZIzeDavudaVeda::UpdateColSize(int ACol, int& AWidth) {
    if (OnUpdateColumnSize) OnUpdateColumnSize(this, ACol, AWidth);
}

// ---- Sizing with the mouse ----------------------------------------------------------------
// The platform sizes the column live while the mouse moves. The other columns follow at the
// release: scaling those left of it during the drag would move the sized column's edge
// under the mouse and feed back into its width.

void ZIzeDavudaVeda::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Cleared before the platform grid handles the press, so values left from an earlier press
    // cannot be taken for a sizing begun by this one.
    pendingSizeState_ = gsNormal;
    pendingSizeIndex_ = -1;
    if (Button == mbLeft) pressCell_ = MouseCoord(X, Y);
    // Event handlers run during the press may free the grid. After each such call the guard is
    // asked, and no member is touched once it reports the grid freed.
    TControlFreeGuard guard(this);
    const TGridRect before = Selection();
    TBaseGrid::MouseDown(Button, Shift, X, Y);
    if (guard.Freed()) return;
    if (const TGridRect now = Selection(); !(now == before)) {
        SelectionChanged(now.Left, now.Top, now.Right, now.Bottom);
        if (guard.Freed()) return;
    }
    if (!Shift.Contains(ssDouble)) FixedEditOnPress(Button, X, Y);
    // The stored sizes are taken only if the grid is in the very state noted as pending during
    // this press.
    if (guard.Freed() || Button != mbLeft || FGridState != pendingSizeState_) return;
    if (FGridState == gsColSizing && pendingSizeIndex_ >= 0) {
        sizingCol_ = pendingSizeIndex_;
        sizingRow_ = -1;
        // The sizes of all columns at the press serve two ends: ScaleOthers scales from them, and
        // MouseUp puts the sized column back from them if the sizing is dropped.
        sizingStart_.assign(std::size_t(ColCount()), 0);
        for (int c = 0; c < ColCount(); ++c) sizingStart_[std::size_t(c)] = ColWidths(c);
    } else if (FGridState == gsRowSizing && pendingSizeIndex_ >= 0) {
        sizingRow_ = pendingSizeIndex_;
        sizingCol_ = -1;
        sizingStart_.assign(std::size_t(RowCount()), 0);
        for (int r = 0; r < RowCount(); ++r) sizingStart_[std::size_t(r)] = RowHeights(r);
    }
}

void ZIzeDavudaVeda::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // A sizing let go outside the grid is no sizing: the width (height) goes back.
    if (Button == mbLeft && ((FGridState == gsColSizing && X > Width()) || (FGridState == gsRowSizing && Y > Height()))) {
        // Dropped means past the right edge for a column or past the bottom for a row. This path
        // returns before EndMouseSizing, so no end-of-sizing event fires and nothing is scaled.
        const int index = FGridState == gsColSizing ? sizingCol_ : sizingRow_;
        if (index >= 0 && index < int(sizingStart_.size())) {
            if (FGridState == gsColSizing) SetColWidths(index, sizingStart_[std::size_t(index)]);
            else SetRowHeights(index, sizingStart_[std::size_t(index)]);
        }
        // The platform grid's MouseUp is not called on this path, so the state is reset by hand.
        FGridState = gsNormal;
        sizingCol_ = sizingRow_ = -1;
        sizingStart_.clear();
        return;
    }
    TControlFreeGuard guard(this);
    const TGridRect before = Selection();
    if (Button == mbLeft && mouseActions_->DisjunctCellSelect()) {
        const TGridCoord at = MouseCoord(X, Y);
        if (at.X >= 0 && at.Y >= 0) {
            const TPoint b = BaseCell(at.X, at.Y);
            if (!IsFixed(b.X, b.Y)) {
                bool allow = true;
                if (OnSelectCell) OnSelectCell(this, b.X, b.Y, allow);
                if (guard.Freed() || !allow) return;
            }
            // With Ctrl a click toggles the one cell and keeps the rest; without it the set starts
            // anew from the clicked cell.
            if (Shift.Contains(ssCtrl)) {
                if (IsSelectedCell(b.X, b.Y)) RemoveSelectedCell(b.X, b.Y);
                else AddSelectedCell(b.X, b.Y);
            } else {
                ClearSelectedCells();
                AddSelectedCell(b.X, b.Y);
            }
            // The rest of the ordinary selection joins the set too. The clicked cell is left out,
            // or one just toggled off would come straight back. Min and max allow for a rectangle
            // given with its corners in either order.
            const TGridRect s = Selection();
            for (int c = std::min(s.Left, s.Right); c <= std::max(s.Left, s.Right); ++c)
                for (int r = std::min(s.Top, s.Bottom); r <= std::max(s.Top, s.Bottom); ++r)
                    if (!(c == b.X && r == b.Y) && !IsSelectedCell(c, r)) AddSelectedCell(c, r);
            RepaintCell(b.X, b.Y);
        }
    }
    if (Button == mbRight && FGridState == gsColMoving) return;
    TBaseGrid::MouseUp(Button, Shift, X, Y);
    if (guard.Freed()) return;
    if (const TGridRect now = Selection(); !(now == before)) {
        SelectionChanged(now.Left, now.Top, now.Right, now.Bottom);
        if (guard.Freed()) return;
    }
    // Comes after the platform grid's MouseUp, so the scaling works from the size the column or
    // row has once the release is handled.
    if (Button == mbLeft) EndMouseSizing();
}

void ZIzeDavudaVeda::EndMouseSizing() {
    // Copies, because the fields are cleared before the events that need the index.
    const int col = sizingCol_, row = sizingRow_;
    if (col >= 0 && mouseActions_->AllColumnSize()) ScaleOthers(true);
    else if (row >= 0 && mouseActions_->AllRowSize()) ScaleOthers(false);
    // Sizing is over before the events run: what they change is not scaled again.
    sizingCol_ = sizingRow_ = -1;
    sizingStart_.clear();
    if (col >= 0) {
        if (OnEndColumnSize) OnEndColumnSize(this, col);
        // The event handler may have removed columns, so the index is tested again before use.
        if (col < ColCount()) {
            // UpdateColSize works on a copy. A negative result becomes 0, and the width is set
            // only if it differs, which spares a needless round of width changes.
            int w = ColWidths(col);
            UpdateColSize(col, w);
            w = std::max(0, w);
            if (w != ColWidths(col)) SetColWidths(col, w);
        }
    } else if (row >= 0) {
        if (OnEndRowSize) OnEndRowSize(this, row);
    }
}

// ---- Small setters ------------------------------------------------------------------------

void ZIzeDavudaVeda::SetActiveCellShow(bool Value) {
    FActiveCellShow = Value;
    Invalidate();
}

void ZIzeDavudaVeda::SetActiveCellColor(TColor Value) {
    FActiveCellColor = Value;
    Invalidate();
}

void ZIzeDavudaVeda::SetActiveCellColorTo(TColor Value) {
    FActiveCellColorTo = Value;
    Invalidate();
}

void ZIzeDavudaVeda::SetAutoThemeAdapt(bool Value) {
    FAutoThemeAdapt = Value;
    searchFooter_->SetAutoThemeAdapt(Value);
    // Switching the option off does not repaint the grid here.
    if (Value) Invalidate();
}

void ZIzeDavudaVeda::SetXYOffset(TPoint Value) {
    xyOffset_ = Value;
    Invalidate();
}

// The first arrow speaks for them all, since SetArrowColor gives each the same colour; without
// arrows the answer is clNone.
TColor ZIzeDavudaVeda::ArrowColor() const { return arrows_.empty() ? clNone : arrows_.front()->Color(); }

void ZIzeDavudaVeda::SetArrowColor(TColor Value) {
    for (TArrowWindow* a : arrows_) a->SetColor(Value);
}
