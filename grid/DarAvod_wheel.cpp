// The wheel (moving the selection, scrolling, Ctrl zooming), middle-button panning, cancelled
// row and column moves, scroll-range refreshes and the upkeep after every scroll.
#include <algorithm>
#include <vector>

#include "grid/DarAvod.h"
#include "grid/DarAvod_editors.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/ScopeExit.h"

namespace {

constexpr UINT kPanTimer = 999;
constexpr TCursor kPanCursor = 8000;

bool SameRect(const TGridRect& a, const TGridRect& b) {
    return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

}  // namespace

bool ZIzeDavudaVeda::WindowUpkeep(TMessage& Message) {
    switch (Message.Msg) {
    case WM_CANCELMODE:
        // The mouse went elsewhere in the middle of a row or column move: the move ends.
        if (Screen && Screen->Cursor() == crDrag && (FGridState == gsRowMoving || FGridState == gsColMoving) &&
            FEnhRowColMove) {
            Screen->SetCursor(crDefault);
            if (popupButton_) {
                popupButton_->SetEnabled(false);
                popupButton_->SetVisible(false);
            }
            FGridState = gsNormal;
            KillScrollTimer();
        }
        if (panning_) StopPanning();
        return false;
    case WM_SIZE:
    case CM_SCROLLRANGE:
    case WM_LBUTTONUP:
        if (!(ComponentState() & csDesigning)) {
            UpdateVScroller();
            UpdateHScroller();
        }
        if (Message.Msg == WM_LBUTTONUP && panning_) StopPanning();
        return false;
    case WM_TIMER:
        if (panning_ && FIntelliPan != ipNone) PanStep();
        return false;
    case WM_MBUTTONDOWN:
        if (panning_) {
            StopPanning();
        } else if (FIntelliPan != ipNone && RowCount() > TBaseGrid::FixedRows()) {
            const auto& m = reinterpret_cast<const TWMMouse&>(Message);
            StartPanning(m.XPos, m.YPos);
        }
        return false;
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDOWN:
    case WM_KEYDOWN:
        if (panning_) StopPanning();
        return false;
    case WM_MOUSEWHEEL:
        return !panning_ && WheelMessage(Message);
    default:
        return false;
    }
}

// ---- Notifications of the combo editors --------------------------------------------------------

bool ZIzeDavudaVeda::WMCommand(TMessage& Message) {
    const Word code = HiWord(Message.WParam);
    // A window placed on the grid hears its own command back, as the window that asked for
    // it; once, an edit's change too, so that it is not counted twice.
    // Only a window on the grid is told: a handle from elsewhere is not looked into.
    TWinControl* sender = nullptr;
    for (int i = 0; Message.LParam && !sender && i < ControlCount(); ++i) {
        auto* w = dynamic_cast<TWinControl*>(Controls(i));
        if (w && w->HandleAllocated() && LPARAM(w->Handle()) == Message.LParam) sender = w;
    }
    if (sender) {
        TControlFreeGuard guard(this);
        sender->Perform(WM_COMMAND, Message.WParam, Message.LParam);
        if (guard.Freed()) return true;
    }
    // Once the grid's own editor exists, an edit's change ends here.
    if (code == EN_CHANGE && InplaceEditor()) return true;
    if (code != CBN_SELCHANGE && code != CBN_EDITCHANGE && code != CBN_CLOSEUP) return false;
    // A window sends its handle; the combo editor of a grid without a window sends none.
    auto sentBy = [&](TWinControl* c) {
        return c && Message.LParam == LPARAM(c->HandleAllocated() ? c->Handle() : nullptr);
    };
    const int c = RemapCol(Col()), r = Row();
    TGridCombo* combo = editors_ ? editors_->Combo : nullptr;
    const bool fromCombo = sentBy(combo);
    if (fromCombo && code != CBN_CLOSEUP) {
        const int i = combo->ItemIndex();
        const bool item = i >= 0 && i < combo->Items()->Count();
        const AnsiString text = item ? combo->Items()->Get(i) : AnsiString();
        if (OnComboChange) OnComboChange(this, c, r, i, text);
        if (OnComboObjectChange) OnComboObjectChange(this, c, r, i, text, item ? combo->Items()->GetObject(i) : nullptr);
    }
    TWinControl* linked = editLink_ ? editLink_->GetEditControl() : nullptr;
    if (!fromCombo && code != CBN_CLOSEUP && OnComboChange && linked && linked->HandleAllocated() &&
        sentBy(linked)) {
        const int i = int(linked->Perform(CB_GETCURSEL, 0, 0));
        AnsiString text;
        if (i != -1) {
            // The item's own length, so that no text is cut or written past its buffer.
            const LRESULT n = linked->Perform(CB_GETLBTEXTLEN, WPARAM(i), 0);
            if (n > 0) {
                std::vector<char> buf(std::size_t(n) + 1, '\0');
                linked->Perform(CB_GETLBTEXT, WPARAM(i), LPARAM(buf.data()));
                text.assign(buf.data());
            }
        }
        OnComboChange(this, c, r, i, text);
    }
    if (fromCombo && code == CBN_CLOSEUP && OnComboCloseUp) OnComboCloseUp(this, r, c);
    // A typed text reports once more, by the text alone.
    if (fromCombo && code == CBN_EDITCHANGE && OnComboChange) OnComboChange(this, c, r, -1, combo->Text());
    return false;
}

bool ZIzeDavudaVeda::WheelMessage(TMessage& Message) {
    // The wheel goes to the window that has the keyboard: an open combo editor takes it
    // wherever the pointer is (its next or previous item) and its edit goes on.
    if (IsSpecialOpen() && editControl_ && HoldsWindowFocus(editControl_) &&
        (activeEditor_ == edComboEdit || activeEditor_ == edComboList || activeEditor_ == edUniComboEdit ||
         activeEditor_ == edUniComboList)) {
        editControl_->Perform(WM_MOUSEWHEEL, Message.WParam, Message.LParam);
        Message.Result = 0;
        return true;
    }
    const auto& m = reinterpret_cast<const TWMMouseWheel&>(Message);
    const bool ctrl = (m.Keys & MK_CONTROL) || GetKeyState(VK_CONTROL) < 0;
    // Towards the user (a negative delta) zooms in and moves down.
    const bool down = m.WheelDelta < 0;
    if (ctrl && FIntelliZoom) {
        Zoom(down ? wheelLines_ : -wheelLines_);
        Message.Result = 1;
        return true;
    }
    if (!FEnableWheel) return false;
    Message.Result = 1;
    if (FFixedRowAlways && RowCount() == 1) return true;
    const TGridRect before = Selection();
    const int n = mouseActions_->WheelIncrement() >= 1 ? mouseActions_->WheelIncrement() : wheelLines_;
    const int fixedRows = TBaseGrid::FixedRows();
    int t = Row();
    if (mouseActions_->WheelAction() == waScroll) {
        if (down) {
            if (TopRow() < RowCount() - VisibleRowCount() && TopRow() + n >= fixedRows)
                SetTopRow(std::min(TopRow() + n, std::max(fixedRows, RowCount() - VisibleRowCount())));
        } else if (TopRow() > fixedRows && TopRow() - n >= fixedRows) {
            SetTopRow(TopRow() - n);
        }
    } else {
        t = down ? Row() + n : Row() - n;
    }
    t = std::max(fixedRows, std::min(t, RowCount() - fixedFooters_ - 1));
    if (Col() > ColCount() - 1) SetCol(ColCount() - 1);
    if (Col() < TBaseGrid::FixedCols()) SetCol(TBaseGrid::FixedCols());
    if (t >= 0 && t < RowCount()) {
        const int left = LeftCol();
        const int from = Row();
        StartUpdate();
        if (t != from) SetRow(t);
        if (Options().Contains(goRowSelect) && navigation_->KeepHorizScroll()) SetLeftCol(left);
        ResetUpdate();
        // The lock kept the old and the new row from repainting.
        if (t != from) Invalidate();
    }
    if (!SameRect(Selection(), before)) {
        const TGridRect s = Selection();
        SelectionChanged(s.Left, s.Top, s.Right, s.Bottom);
    }
    return true;
}

bool ZIzeDavudaVeda::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    return PlatformWheel(true, Shift, MousePos);
}

bool ZIzeDavudaVeda::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    return PlatformWheel(false, Shift, MousePos);
}

bool ZIzeDavudaVeda::PlatformWheel(bool Down, TShiftState Shift, TPoint MousePos) {
    if (mouseActions_->WheelAction() == waScroll) return false;
    auto base = [&] {
        return Down ? TBaseGrid::DoMouseWheelDown(Shift, MousePos) : TBaseGrid::DoMouseWheelUp(Shift, MousePos);
    };
    if (Options().Contains(goRowSelect) && navigation_->KeepHorizScroll()) {
        StartUpdate();
        const int left = LeftCol();
        base();
        SetLeftCol(left);
        ResetUpdate();
        return true;
    }
    if (!Down && (Row() >= RowCount() || Col() >= ColCount())) return true;
    const bool editing = EditorMode();
    const bool done = base();
    if (editing && HandleAllocated() && CanFocus()) SetFocus();
    return done;
}

// ---- Panning ----------------------------------------------------------------------------------

void ZIzeDavudaVeda::StartPanning(int X, int Y) {
    panSavedCursor_ = CursorShape();
    panCursor_ = kPanCursor;
    SetCursorShape(this, panCursor_);
    panning_ = true;
    panOrigin_ = {X, Y};
    if (!panTimer_) {
        panTimer_ = new TTimer(this);
        panTimer_->SetInterval(10);
        panTimer_->SetOnTimer([this](TObject*) { Perform(WM_TIMER, kPanTimer, 0); });
    }
    panTimer_->SetEnabled(true);
    if (HandleAllocated()) SetCapture(Handle());
    panShowHint_ = ShowHint();
    SetShowHint(false);
    DrawIntelliFocusPoint();
}

// The marker is painted with the cells while panning (PaintPanMarker): putting it on and
// taking it off both repaint its square at the origin, without erasing first.
void ZIzeDavudaVeda::EraseIntelliFocusPoint() {
    InvalidateRect(Rect(panOrigin_.X, panOrigin_.Y, panOrigin_.X + 32, panOrigin_.Y + 32));
}

void ZIzeDavudaVeda::DrawIntelliFocusPoint() { EraseIntelliFocusPoint(); }

void ZIzeDavudaVeda::PaintPanMarker(TCanvas* Canvas) {
    const char* name = FIntelliPan == ipVertical ? "INTLI3" : FIntelliPan == ipHorizontal ? "INTLI2" : "INTLI1";
    TBitmap marker;
    try {
        marker.LoadFromResourceName(HInstance, name);
    } catch (const Exception&) {
        return;
    }
    if (marker.Empty()) return;
    // The key colour (the top-left pixel's) shows white.
    const TColor key = marker.Canvas()->Pixels(0, 0);
    for (int y = 0; y < marker.Height(); ++y)
        for (int x = 0; x < marker.Width(); ++x)
            if (marker.Canvas()->Pixels(x, y) == key) marker.Canvas()->SetPixels(x, y, clWhite);
    Canvas->Draw(panOrigin_.X, panOrigin_.Y, &marker);
}

void ZIzeDavudaVeda::StopPanning() {
    panning_ = false;
    if (HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
    if (panTimer_) panTimer_->SetEnabled(false);
    SetCursorShape(this, panSavedCursor_);
    SetShowHint(panShowHint_);
    EraseIntelliFocusPoint();
}

void ZIzeDavudaVeda::PanStep() {
    const TPoint p = ScreenToClient(GetCursorPos());
    int dx = p.X < panOrigin_.X - 5 ? -1 : p.X > panOrigin_.X + 5 ? 1 : 0;
    int dy = p.Y < panOrigin_.Y - 5 ? -1 : p.Y > panOrigin_.Y + 5 ? 1 : 0;
    if (FIntelliPan == ipHorizontal) dy = 0;
    if (FIntelliPan == ipVertical) dx = 0;
    static const TCursor cursors[3][3] = {{8006, 8004, 8005}, {8002, 8000, 8003}, {8008, 8001, 8007}};
    panCursor_ = cursors[dy + 1][dx + 1];

    const TGridRect before = Selection();
    const int fixedRows = TBaseGrid::FixedRows(), fixedCols = TBaseGrid::FixedCols();
    const int lastRow = RowCount() - fixedFooters_ - 1, lastCol = ColCount() - fixedRightCols_ - 1;
    int row = std::max(fixedRows, std::min(Row(), lastRow));
    int col = Col() > lastCol ? lastCol : Col();
    if (col < fixedCols) col = fixedCols;
    if ((dx < 0 && col > fixedCols) || (dx > 0 && col < lastCol)) col += dx;
    if ((dy < 0 && row > fixedRows) || (dy > 0 && row < lastRow)) row += dy;
    row = std::min(row, RowCount() - 1);
    if (row != Row() || col != Col()) {
        const bool scrolls = col < LeftCol() || col >= LeftCol() + VisibleColCount() || row < TopRow() ||
                             row >= TopRow() + VisibleRowCount();
        if (scrolls) EraseIntelliFocusPoint();
        FocusCell(col, row, true);
    }
    SetCursorShape(this, panCursor_);
    if (!SameRect(Selection(), before)) {
        const TGridRect s = Selection();
        SelectionChanged(s.Left, s.Top, s.Right, s.Bottom);
    }
}

// ---- After a scroll ---------------------------------------------------------------------------

void ZIzeDavudaVeda::TopLeftChanged() {
    TBaseGrid::TopLeftChanged();
    // A picture fixed on the client leaves its old cells as the scroll moved them: those and
    // the cells under it now are painted again.
    TBitmap* picture = backGround_->Bitmap();
    if (backGround_->Display() == bdFixed && picture && !picture->Empty() && lastTopLeft_.X >= 0) {
        const TGridCoord a = MouseCoord(backGround_->Left(), backGround_->Top());
        const TGridCoord b = MouseCoord(backGround_->Left() + picture->Width(), backGround_->Top() + picture->Height());
        const TGridRect now{a.X, a.Y, b.X, b.Y};
        const int dx = lastTopLeft_.X - LeftCol(), dy = lastTopLeft_.Y - TopRow();
        RepaintRect(now);
        RepaintRect(TGridRect{now.Left + dx, now.Top + dy, now.Right + dx, now.Bottom + dy});
    }
    lastTopLeft_ = {LeftCol(), TopRow()};
    const TBackGroundDisplay d = backGround_->Display();
    if (FSelectionRectangle ||
        ((d == bdGradientHorz || d == bdGradientVert) && backGround_->ColorTo() != clNone))
        Invalidate();
    // The plain editor stays open while scrolling, its edit going on: nothing is judged or
    // written here. Shown over its cell again it has the focus back (the base grid), hidden
    // with its cell out of view it takes the keys typed on the grid and brings the cell back;
    // the edit is judged once, when it ends. The other editors close.
    if ((EditorMode() || editorOpen_) && EditorKindAt(RemapCol(Col()), Row()) != edNormal) {
        // Closed, an editor other than the text editor is judged at once, on its own cell.
        if (IsSpecialOpen() || controlShown_) EndControlEdit();
        else HideInplaceEdit();
    }
    UpdateVScrollBar();
    UpdateHScrollBar();
    if (floatingFooter_->Visible()) footerPanel_->Invalidate();
    CellControlsUpdate();
}
