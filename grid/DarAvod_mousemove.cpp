// Following the mouse: cursor zones and the grid's cursors, anchors under the pointer,
// header drag selections, sizing fixed columns and rows, the drag threshold, moving a
// header with a floating caption and drop arrows, and the sizing hint.
#include <algorithm>
#include <cstdlib>

#include "grid/DarAvod.h"
#include "grid/RorArar.h"
#include "platform/controls/Forms.h"

namespace {
// A press inside the selection becomes a drag once the pointer has left this many pixels.
constexpr int DragThreshold = 3;
// The sizing edge of a fixed column or row, each side.
constexpr int FixedSizeMargin = 3;

bool IsMoving(TGridState s) { return s == gsColMoving || s == gsRowMoving; }
}  // namespace

// An index outside the list gives nullptr, so a caller can ask for an arrow before any have been
// created.
TArrowWindow* ZIzeDavudaVeda::MoveArrow(int Index) const {
    return Index >= 0 && Index < int(arrows_.size()) ? arrows_[std::size_t(Index)] : nullptr;
}

void ZIzeDavudaVeda::HideMoveArrows() {
    for (TArrowWindow* a : arrows_) a->SetVisible(false);
}

// The handle is the 6 by 6 pixel square inside the bottom right corner of the selection. With
// r.Right 100 and r.Bottom 40 it covers X 94 to 99 and Y 34 to 39. The larger of each pair of
// bounds is taken because a selection may run backwards, and a cell rectangle without width gives
// no handle.
bool ZIzeDavudaVeda::InResizeHandle(int X, int Y) {
    if (!FSelectionResizer || !FSelectionRectangle) return false;
    const TGridRect s = Selection();
    const TRect r = CellRect(std::max(s.Left, s.Right), std::max(s.Top, s.Bottom));
    if (r.Right <= r.Left) return false;
    return X >= r.Right - 6 && X < r.Right && Y >= r.Bottom - 6 && Y < r.Bottom;
}

// The flag is up during the assignment so that CMCursorChanged can tell the grid's own change from
// one made outside. Without it the change would reset zone_ to 0.
void ZIzeDavudaVeda::SetOwnCursor(TCursor Value) {
    ownCursor_ = true;
    if (Cursor() != Value) TBaseGrid::SetCursor(Value);
    ownCursor_ = false;
}

// The order matters. The header drag reads zone_ as the previous move left it, then the sizing
// edges, drag threshold and header move are handled, and only then is zone_ worked out again. The
// inherited handler runs near the end, so the scroll correction and the selection report see its
// results.
void ZIzeDavudaVeda::MouseMove(TShiftState Shift, int X, int Y) {
    // Event handlers and the drag may free the grid. After each step that can do so, guard is
    // asked before another member is touched.
    TControlFreeGuard guard(this);
    if (leftButtonDown_ && mouseActions_->RangeSelectAndEdit() && Options().Contains(goEditing))
        SetOptions(Options() - TGridOptions{goEditing});
    // Compared with the selection at the very end, so changes made by the header drag and by the
    // inherited handler lead to one SelectionChanged call.
    const TGridRect before = Selection();
    if (FGridState == gsSelecting && FSelectionRectangle && !(Selection() == lastPaintedSelection_)) {
        Invalidate();
        lastPaintedSelection_ = Selection();
    }
    const TGridCoord at = MouseCoord(X, Y);
    const int fixedCols = TBaseGrid::FixedCols(), fixedRows = TBaseGrid::FixedRows();

    // Both the cell left and the cell entered are repainted, but only where they are fixed cells.
    // Coordinates of -1, meaning no cell, are passed over.
    if (look_ == glListView && !(at == hoverCell_)) {
        auto repaintFixed = [&](TGridCoord c) {
            if (c.X >= 0 && c.Y >= 0 && (c.X < fixedCols || c.Y < fixedRows)) RepaintCell(c.X, c.Y);
        };
        repaintFixed(hoverCell_);
        hoverCell_ = at;
        repaintFixed(hoverCell_);
    }
    const bool overHeader = headerAnchor_ >= 0 && HeaderDragSelect(at.X, at.Y, Y);
    FixedSizingMove(at.X, at.Y, X, Y);
    const bool onHandle = InResizeHandle(X, Y);

    // The drag threshold: a press inside the selection turns into a drag here.
    if (dragPending_ && at.X >= 0 && at.Y >= 0) {
        // One axis is enough. After a press at X 50, moving to 53 is still within the threshold
        // and 54 is beyond it.
        const bool far = std::abs(X - pressPoint_.X) > DragThreshold || std::abs(Y - pressPoint_.Y) > DragThreshold;
        if (far && dragDropSettings_->OleDropSource() && FGridState != gsColSizing && !onHandle) {
            // Cleared before the drag starts, so that moves arriving while it runs cannot start a
            // second one.
            dragPending_ = false;
            OleDragStart(at.X, at.Y);
            if (guard.Freed()) return;
        } else if (far && FGridState == gsNormal) {
            FGridState = gsSelecting;
        }
    }

    // The handler is asked on each move, not just at the start. A refusal puts the state back to
    // gsNormal, which also keeps EnhancedMove below from running; without a handler the move is
    // allowed.
    if (!(ComponentState() & csDesigning) && IsMoving(FGridState)) {
        bool allow = true;
        const TGridMoveEvent& ask = FGridState == gsColMoving ? OnColumnMove : OnRowMove;
        if (ask) ask(this, MoveIndex(), allow);
        if (guard.Freed()) return;
        if (!allow) FGridState = gsNormal;
    }
    // The pointer must have left the press point, so a plain click on a header does not bring up
    // the floating caption.
    if (IsMoving(FGridState) && !(X == pressPoint_.X && Y == pressPoint_.Y) && FEnhRowColMove && !fixedSizing_) {
        EnhancedMove(at.X, at.Y, X, Y);
        if (guard.Freed()) return;
    }

    UpdateZone(at.X, at.Y, X, Y);
    // Scrolling upwards takes the pointer over the header row, where UpdateZone may report 0.
    // Setting 2 again keeps the row drag alive, since HeaderDragSelect goes on only while zone_ is
    // 2.
    if (overHeader && mouseActions_->RowSelect() && at.X >= 0 && at.X < fixedCols && zone_ == 0) zone_ = 2;
    const bool anchorClaimed = UpdateAnchor(at.X, at.Y, X, Y);
    if (guard.Freed()) return;
    // The normal cursor returns only when neither a zone nor an anchor wants its own.
    if (zone_ == 0 && !anchorClaimed && Cursor() != normalCursor_) SetOwnCursor(normalCursor_);

    // A hint belongs to one cell and goes when the pointer leaves it. Resetting hintCell_ keeps
    // later moves from cancelling again.
    if (Application && Application->HintWindow() && hintCell_.X >= 0 && !(at == hintCell_)) {
        Application->CancelHint();
        hintCell_ = {-1, -1};
    }
    // The old area is invalidated as well as the new one, otherwise cells that dropped out of the
    // selection would keep their highlight.
    if (FGridState == gsSelecting && FSelectionRectangle && !(Selection() == lastPaintedSelection_)) {
        InvalidateGridRect(lastPaintedSelection_);
        InvalidateGridRect(Selection());
        lastPaintedSelection_ = Selection();
    }

    TBaseGrid::MouseMove(Shift, X, Y);
    if (guard.Freed()) return;
    // Takes back horizontal scrolling that happened during the press. Moving a column is exempt,
    // because it has to scroll to reach its target.
    if (navigation_->KeepHorizScroll() && pressedFlag_ && FGridState != gsColMoving && LeftCol() != pressLeftCol_) {
        StartUpdate();
        SetLeftCol(pressLeftCol_);
        ResetUpdate();
    }
    if (((ComponentState() & csDesigning) || FHintShowSizing) &&
        (FGridState == gsColSizing || FGridState == gsRowSizing || fixedSizing_))
        ShowSizingHint(X, Y);
    if (FEnhRowColMove && HandleAllocated()) Update();
    const TGridRect now = Selection();
    if (!(now == before)) SelectionChanged(now.Left, now.Top, now.Right, now.Bottom);
}

// Stretches a selection of whole rows or columns from headerAnchor_ to the cell under the pointer.
// The result is true only when the grid was scrolled up from the header row, which MouseMove uses
// to keep the row zone.
bool ZIzeDavudaVeda::HeaderDragSelect(int ACol, int ARow, int Y) {
    if (!pressedFlag_) return false;
    const int fixedCols = TBaseGrid::FixedCols(), fixedRows = TBaseGrid::FixedRows();
    bool overHeader = false;
    if (mouseActions_->RowSelect() && zone_ == 2) {
        // Fixed rows and the trailing fixedFooters_ rows do not extend the selection.
        if (ARow >= fixedRows && ARow < RowCount() - fixedFooters_) {
            const int to = std::max(fixedRows, ARow);
            // The anchor may lie on either side of the pointer. With headerAnchor_ 7 and the
            // pointer on row 4, the band runs from 4 to 7.
            const TGridRect band{fixedCols, std::min(headerAnchor_, to), ColCount() - 1, std::max(headerAnchor_, to)};
            if (!(Selection() == band)) {
                SetSelection(band);
                if (FSelectionRectangle) {
                    RepaintRect(TGridRect{LeftCol(), band.Top, LeftCol() + VisibleColCount(), band.Bottom});
                    // Recording the band here spares MouseMove from invalidating the same area
                    // again.
                    lastPaintedSelection_ = band;
                }
            }
        }
        // The bottom edge scrolls one row per mouse move; with a client height of 300 this starts
        // at Y 297. The selection takes in the new row on a following move.
        if (Y > ClientHeight() - 4 && TopRow() + VisibleRowCount() < RowCount()) SetTopRow(TopRow() + 1);
        // Scrolling up happens over row 0 and stops once TopRow is the first row that is not
        // fixed.
        if (fixedRows > 0 && Y >= 0 && Y < RowHeights(0) && TopRow() > fixedRows) {
            SetTopRow(TopRow() - 1);
            overHeader = true;
        }
    }
    if (mouseActions_->ColSelect() && zone_ == 1 && ACol >= fixedCols && ACol < ColCount()) {
        const int to = std::max(fixedCols, ACol);
        const TGridRect band{std::min(headerAnchor_, to), fixedRows, std::max(headerAnchor_, to), RowCount() - 1};
        if (!(Selection() == band)) {
            SetSelection(band);
            if (FSelectionRectangle) {
                RepaintRect(TGridRect{band.Left, TopRow(), band.Right, TopRow() + VisibleRowCount()});
                lastPaintedSelection_ = band;
            }
        }
    }
    return overHeader;
}

// Finds the fixed column or row edge under the pointer and, while one is being sized, moves the
// sizing line. A column edge wins over a row edge, and the first match ends the search.
void ZIzeDavudaVeda::FixedSizingMove(int ACol, int ARow, int X, int Y) {
    const bool designing = ComponentState() & csDesigning;
    fixedColZone_ = fixedRowZone_ = false;
    // During sizing the index stays on the column or row that was grabbed, even when the pointer
    // crosses other edges.
    if (!fixedSizing_) fixedZoneIndex_ = -1;
    if (ACol >= 0 && ARow >= 0 && !designing) {
        int x = 0;
        for (int i = 0; i < TBaseGrid::FixedCols() && !fixedColZone_; ++i) {
            // With widths 40 and 60 the edges are at 40 and 101, the extra pixel being the grid
            // line added to x below. The first edge reacts from 38 to 42.
            if (std::abs(x + ColWidths(i) - X) < FixedSizeMargin && mouseActions_->SizeFixedCol()) {
                fixedColZone_ = true;
                if (!fixedSizing_) fixedZoneIndex_ = i;
            }
            x += ColWidths(i) + 1;
        }
        int y = 0;
        for (int i = 0; i < TBaseGrid::FixedRows() && !fixedColZone_ && !fixedRowZone_; ++i) {
            if (std::abs(y + RowHeights(i) - Y) < FixedSizeMargin && mouseActions_->SizeFixedRow()) {
                fixedRowZone_ = true;
                if (!fixedSizing_) fixedZoneIndex_ = i;
            }
            y += RowHeights(i) + 1;
        }
    }
    if (!fixedSizing_) return;
    // The old line is drawn again to take it away.
    if (fixedSizingCol_) {
        DrawSizingLine(sizingLinePos_);
        sizingLinePos_ = X;
        DrawSizingLine(X);
    } else {
        DrawSizingLineR(sizingLinePos_);
        sizingLinePos_ = Y;
        DrawSizingLineR(Y);
    }
}

// Zones are 1 for column headers, 2 for row headers, 3 for the fixed corner, 5 for the selection's
// resize handle and 0 for none. The handle is tested first and wins. Sizing edges and tree node
// areas are left out so they keep their own behaviour.
void ZIzeDavudaVeda::UpdateZone(int ACol, int ARow, int X, int Y) {
    const int fixedCols = TBaseGrid::FixedCols(), fixedRows = TBaseGrid::FixedRows();
    const int old = zone_;
    zone_ = InResizeHandle(X, Y) ? 5 : 0;
    if (ACol >= 0 && ARow >= 0 && zone_ == 0) {
        if (ACol < fixedCols && ARow < fixedRows && mouseActions_->AllSelect())
            zone_ = 3;
        else if (ARow < fixedRows && ACol >= fixedCols && mouseActions_->ColSelect() && !InSizeZone(X, Y))
            zone_ = 1;
        else if (ACol < fixedCols && ARow >= fixedRows && mouseActions_->RowSelect() && !InSizeZone(X, Y) &&
                 !(IsNode(ARow) && InNodeRect(ARow, X)))
            zone_ = 2;
    }
    // Marks the cursor change that may follow on entering a zone as the grid's own, so
    // CMCursorChanged does not clear the zone just found.
    if (zone_ != 0 && zone_ != old) ownCursor_ = true;
}

// Returns true when the anchor cursor is claimed, which stops MouseMove from restoring the normal
// one. lastAnchor_ holds the anchor last reported, so the events fire on changes and not on each
// move.
bool ZIzeDavudaVeda::UpdateAnchor(int ACol, int ARow, int X, int Y) {
    if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount()) return false;
    // Cell text is read by the remapped column, while the events and the hit test get the column
    // as displayed.
    const int c = RemapCol(ACol);
    const AnsiString text = GetGridCell(c, ARow);
    const RorArar::TTextType kind = RorArar::TextType(text, FEnableHTML);
    // A cell whose whole text is a URL acts as an anchor over its full area, so no hit test is
    // needed.
    if (urlShow_ && kind != RorArar::ttHTML && RorArar::IsURL(text)) {
        SetOwnCursor(GridCursor(anchorCursor_));
        return true;
    }
    if (kind != RorArar::ttHTML) {
        if (!lastAnchor_.empty()) {
            lastAnchor_.clear();
            if (OnAnchorExit) OnAnchorExit(this, ARow, ACol, AnsiString());
        }
        return false;
    }
    THtmlDrawResult hit;
    const bool onAnchor = HitCellHtml(ACol, ARow, X, Y, hit) && !hit.AnchorAtPoint.empty();
    if (onAnchor) {
        SetOwnCursor(GridCursor(anchorCursor_));
        if (hit.AnchorAtPoint != lastAnchor_) {
            lastAnchor_ = hit.AnchorAtPoint;
            if (OnAnchorEnter) OnAnchorEnter(this, ARow, ACol, lastAnchor_);
        }
    } else if (!lastAnchor_.empty()) {
        lastAnchor_.clear();
        if (OnAnchorExit) OnAnchorExit(this, ARow, ACol, AnsiString());
    }
    return onAnchor;
}

// ---- Moving a header along with the pointer --------------------------------------------------

bool ZIzeDavudaVeda::EnhancedMove(int ACol, int ARow, int X, int Y) {
    if (!popupButton_) return false;
    const bool cols = FGridState == gsColMoving;
    const int index = MoveIndex();
    if (index < 0) return false;
    if (cols) {
        popupButton_->SetCaption(GetGridCell(RemapCol(index), 0));
        // The size follows the dragged header in one direction and the cell under the pointer in
        // the other. The clamp covers a pointer outside the cells: ARow -1 uses the height of row
        // 0.
        popupButton_->SetBounds(popupButton_->Left(), popupButton_->Top(), ColWidths(index),
                                RowHeights(std::max(0, std::min(ARow, RowCount() - 1))));
    } else {
        popupButton_->SetCaption(GetGridCell(RemapCol(0), index));
        popupButton_->SetBounds(popupButton_->Left(), popupButton_->Top(),
                                ColWidths(std::max(0, std::min(ACol, ColCount() - 1))), RowHeights(index));
    }
    popupButton_->Invalidate();
    // Subtracting the grab offset keeps the caption under the pointer at the point where it was
    // grabbed. With X 200 and an offset of 30, its left edge is at client X 170 before conversion
    // to screen coordinates.
    const TPoint p = ClientToScreen({X - grabOffset_.X, Y - grabOffset_.Y});
    popupButton_->SetBounds(p.X, p.Y, popupButton_->Width(), popupButton_->Height());
    PlaceMoveArrows(ACol, ARow);

    // Scrolling toward a pointer over the fixed area or beyond the cells.
    const int fixedCols = TBaseGrid::FixedCols(), fixedRows = TBaseGrid::FixedRows();
    const int fixedRight = fixedCols > 0 ? CellRect(fixedCols - 1, 0).Right : 0;
    const int fixedBottom = fixedRows > 0 ? CellRect(0, fixedRows - 1).Bottom : 0;
    // Scrolls one column per call, and only when the columns do not all fit. Without fixed columns
    // fixedRight is 0, so the pointer has to leave the client area on the left.
    if (cols && VisibleColCount() + fixedCols < ColCount()) {
        if (X < fixedRight && LeftCol() > fixedCols) SetLeftCol(LeftCol() - 1);
        else if (X > ClientWidth() && LeftCol() + VisibleColCount() < ColCount()) SetLeftCol(LeftCol() + 1);
    }
    if (!cols && VisibleRowCount() + fixedRows < RowCount()) {
        if (Y < fixedBottom && TopRow() > fixedRows) SetTopRow(TopRow() - 1);
        else if (Y > ClientHeight() && TopRow() + VisibleRowCount() < RowCount()) SetTopRow(TopRow() + 1);
    }
    // Colours and images are set once per move; EndEnhancedMove clears the flag for the next one.
    // A gradient colour of clNone in controlLook_ falls back to the grid's own.
    if (!moveShown_) {
        moveShown_ = true;
        if (look_ == glDOZ || look_ == glXP) {
            popupButton_->SetGradFrom(controlLook_->FixedGradientFrom() != clNone ? controlLook_->FixedGradientFrom() : gradFrom_);
            popupButton_->SetGradTo(controlLook_->FixedGradientTo() != clNone ? controlLook_->FixedGradientTo() : gradTo_);
        } else {
            popupButton_->SetGradFrom(clNone);
            popupButton_->SetGradTo(clNone);
        }
        popupButton_->SetImages(gridImages_);
        popupButton_->SetVisible(true);
    }
    if (!popupButton_->Enabled()) popupButton_->SetEnabled(true);
    // The screen cursor overrides those of the controls until EndEnhancedMove sets crDefault.
    if (Screen) Screen->SetCursor(crDrag);
    return true;
}

// Depends on the order up, down, left, right in arrows_ and does nothing with fewer than four.
void ZIzeDavudaVeda::PlaceMoveArrows(int ACol, int ARow) {
    if (arrows_.size() < 4) return;
    TArrowWindow *up = arrows_[0], *down = arrows_[1], *left = arrows_[2], *right = arrows_[3];
    const int fixedCols = TBaseGrid::FixedCols(), fixedRows = TBaseGrid::FixedRows();
    const int index = MoveIndex();
    if (FGridState == gsColMoving) {
        const int t = arrowTarget_.X;
        const bool shown = t >= fixedCols && t < ColCount() && t >= LeftCol() && t <= LeftCol() + VisibleColCount();
        if (shown) {
            const TRect r = CellRect(t, 0);
            // The arrows mark the side where the header will land. Moving column 2 to 5 uses the
            // right edge of column 5, so Right 300 gives x 295; moving it to 1 uses the left edge
            // of column 1.
            const int x = (t > index ? r.Right : r.Left) - 5;
            const TPoint below = ClientToScreen({x, r.Bottom}), above = ClientToScreen({x, r.Top - 8});
            up->SetBounds(below.X, below.Y, up->Width(), up->Height());
            down->SetBounds(above.X, above.Y, down->Width(), down->Height());
        }
        up->SetVisible(shown);
        down->SetVisible(shown);
        arrowTarget_.X = ACol;
    } else {
        const int t = arrowTarget_.Y;
        // A last row shown as the floating footer is no drop target, matching the refusal in
        // EndEnhancedMove.
        const bool footer = floatingFooter_->Visible() && floatingFooter_->FooterStyle() == fsFixedLastRow &&
                            t == RowCount() - 1;
        const bool shown = !footer && t >= fixedRows && t < RowCount() && t >= TopRow() &&
                           t <= TopRow() + VisibleRowCount();
        if (shown) {
            const TRect r = CellRect(0, t);
            const int y = (t > index ? r.Bottom : r.Top) - 5;
            const TPoint l = ClientToScreen({r.Left - 10, y}), rr = ClientToScreen({r.Right, y});
            // The right arrow stands at the row's left end and the left arrow at its right end, so
            // both point at the row.
            right->SetBounds(l.X, l.Y, right->Width(), right->Height());
            left->SetBounds(rr.X, rr.Y, left->Width(), left->Height());
        }
        left->SetVisible(shown);
        right->SetVisible(shown);
        arrowTarget_.Y = ARow;
    }
}

void ZIzeDavudaVeda::EndEnhancedMove(int ACol, int ARow) {
    if (Screen) Screen->SetCursor(crDefault);
    moveShown_ = false;
    if (popupButton_) {
        popupButton_->SetEnabled(false);
        popupButton_->SetVisible(false);
    }
    // Index and direction are read before the state is reset, because gsNormal no longer tells a
    // column move from a row move.
    const int index = MoveIndex();
    const bool cols = FGridState == gsColMoving;
    KillScrollTimer();
    FGridState = gsNormal;
    // A drop on a fixed column, outside the grid or on the starting column ends the drag without
    // moving anything.
    if (cols && ACol >= TBaseGrid::FixedCols() && ACol < ColCount() && index >= 0 && index != ACol) {
        MoveColumn(index, ACol);
    } else if (!cols && ARow >= TBaseGrid::FixedRows() && ARow < RowCount() && index >= 0 && index != ARow) {
        // The floating footer keeps its fixed last row.
        const bool footer = floatingFooter_->Visible() && floatingFooter_->FooterStyle() == fsFixedLastRow &&
                            ARow == RowCount() - 1;
        if (!footer) MoveRow(index, ARow);
    }
}

// ---- Sizing hint -----------------------------------------------------------------------------

void ZIzeDavudaVeda::ShowSizingHint(int X, int Y) {
    const bool rows = fixedSizing_ ? !fixedSizingCol_ : FGridState == gsRowSizing;
    TGridCoord cell = fixedSizing_ ? TGridCoord{0, 0} : sizingCell_;
    int size;
    if (fixedSizing_) {
        size = sizingLinePos_;
    } else {
        // With no sizing cell recorded, the last row or last column is measured instead.
        if (cell.X < 0 || cell.Y < 0) cell = rows ? TGridCoord{0, RowCount() - 1} : TGridCoord{ColCount() - 1, 0};
        const TRect r = CellRect(cell.X, cell.Y);
        // The offset makes up for where the edge was grabbed. With r.Left 120, X 205 and an offset
        // of 3 the hint reads cw=82.
        size = rows ? Y - r.Top - sizingOffset_.Y : X - r.Left - sizingOffset_.X;
    }
    const AnsiString text = AnsiString(rows ? "rh=<b>" : "cw=<b>") + IntToStr(size) + "</b>";
    // Created on first use with the grid as its owner, then reused for later hints.
    if (!sizingHint_) sizingHint_ = new THTMLHintWindow(this);
    TRect hr = sizingHint_->CalcHintRect(200, text, nullptr);
    sizingHint_->SetColor(FHintColor);
    const TRect cr = CellRect(cell.X, cell.Y);
    const TPoint p = ClientToScreen({cr.Left, cr.Top});
    OffsetRect(hr, p.X, p.Y);
    sizingHint_->ActivateHint(hr, text);
    sizingHintShown_ = true;
}

// ---- Cursors ---------------------------------------------------------------------------------

TCursor ZIzeDavudaVeda::GridCursor(TCursor Id) {
    // The numbered cursors are the program's resources; the screen keeps them by number.
    if (Id <= 0 || !Screen || Screen->HasCursor(Id)) return Id;
    // Ids of zero or below have already returned, being the built-in cursors, as have those the
    // screen holds. Only the first use of a numbered cursor loads it.
    DarAvod::RegisterGridBitmaps();
    HCURSOR h = LoadCursor(HInstance, int(Id));
    Screen->SetCursors(Id, h);
    DestroyIcon(h);
    return Id;
}

// Turns zone_ into a cursor, except during column or row sizing, when the inherited handling
// decides.
void ZIzeDavudaVeda::WMSetCursor(TMessage& Message) {
    const bool sizing = FGridState == gsColSizing || FGridState == gsRowSizing;
    if ((zone_ == 1 || zone_ == 2 || zone_ == 3 || zone_ == 5) && !sizing) {
        SetCursorShape(this, GridCursor(zone_ == 1 ? 8011 : zone_ == 2 ? 8010 : 8012));
        // A nonzero result tells Windows the cursor has been set, so default handling does not
        // replace it.
        Message.Result = 1;
    } else {
        TBaseGrid::Dispatch(Message);
    }
    // Tested last so that the edge of a fixed column or row overrides the header cursor chosen
    // above.
    if (fixedColZone_) SetCursorShape(this, crHSplit);
    else if (fixedRowZone_) SetCursorShape(this, crVSplit);
}

void ZIzeDavudaVeda::CMCursorChanged(TMessage& Message) {
    TBaseGrid::Dispatch(Message);
    // A cursor set from outside ends the current zone. The flag is used up here, so it covers one
    // change only.
    if (!ownCursor_) zone_ = 0;
    ownCursor_ = false;
}

void ZIzeDavudaVeda::CMMouseLeave(TMessage& Message) {
    TBaseGrid::Dispatch(Message);
    // Applies the same test for fixed cells as the hover repaint in MouseMove; cells in the body
    // need no repaint.
    if (look_ == glListView && hoverCell_.X >= 0 && hoverCell_.Y >= 0 &&
        (hoverCell_.X < TBaseGrid::FixedCols() || hoverCell_.Y < TBaseGrid::FixedRows()))
        RepaintCell(hoverCell_.X, hoverCell_.Y);
}
