// ZIzeDavudaVeda: the grid-level painting (the background no cell covers, the flat looks'
// border, sizing lines) and the rules that decide how a cell looks: font, colours,
// alignment, word wrap and the text as shown.
#include <algorithm>
#include <cmath>

#include "grid/DarAvod.h"
#include "platform/controls/ExtCtrls.h"
#include "grid/RorArar.h"
#include "platform/rtl/Cp949.h"

namespace {

// Copies the part of Bitmap at (BX, BY) that falls on R of the canvas, clipped to the bitmap.
void CopyBitmapPart(TCanvas* Canvas, TBitmap* Bitmap, int BX, int BY, const TRect& R) {
    // The bitmap is laid on the canvas as a rectangle and cut with R; the source offset is how far
    // the cut begins inside the bitmap. A 50 by 50 bitmap at (10, 10) with R starting at (40, 40)
    // gives a part from 40 to 60, read from pixel 30 of the bitmap.
    TRect bm = Rect(BX, BY, BX + Bitmap->Width(), BY + Bitmap->Height());
    TRect part;
    if (!IntersectRect(part, bm, R)) return;
    BitBlt(Canvas, part.Left, part.Top, part.Width(), part.Height(), Bitmap->Canvas(),
           part.Left - BX, part.Top - BY, SRCCOPY);
}

// The pen of the canvas, put back however the scope ends.
class TPenKeeper {
public:
    // The values of the pen are copied, not its pointer, because the code in the scope changes
    // that same pen object in place.
    explicit TPenKeeper(TCanvas* Canvas) : canvas_(Canvas) { saved_.Assign(Canvas->Pen()); }
    ~TPenKeeper() { canvas_->Pen()->Assign(&saved_); }
    TPenKeeper(const TPenKeeper&) = delete;
    TPenKeeper& operator=(const TPenKeeper&) = delete;

private:
    TCanvas* canvas_;
    TPen saved_;
};

}  // namespace

// ---- Paint ------------------------------------------------------------------------------------

void ZIzeDavudaVeda::Paint() {
    TCanvas* cv = Canvas();
    cv->Pen()->SetStyle(psSolid);
    // The base grid paints the cells first; the frame of the open editor, the background and the
    // pan marker then go over its result in that order.
    TBaseGrid::Paint();
    if (InplaceEditor() && InplaceEditor()->Visible() && EditorMode()) {
        const bool lines = Options().Contains(goHorzLine) || Options().Contains(goVertLine);
        // The frame round the edited cell looks like a grid line. Without line width or line
        // options it takes the grid's own colour, so that no line shows where the other cells have
        // none.
        cv->Pen()->SetColor(GridLineWidth() < 1 || !lines ? Color() : GridLineColor());
        // A clear brush makes Rectangle draw the outline only; a solid one would fill over the
        // cell.
        cv->Brush()->SetStyle(bsClear);
        cv->Rectangle(CellRect(Col(), Row()));
        cv->Brush()->SetStyle(bsSolid);
    }
    cv->Pen()->SetColor(clBlack);
    PaintBackground();
    if (Panning()) PaintPanMarker(cv);
}

void ZIzeDavudaVeda::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
    TBaseGrid::DrawCell(ACol, ARow, ARect, AState);
}

// ---- Background outside the cells -------------------------------------------------------------

void ZIzeDavudaVeda::PaintBackground() {
    // What gets painted is the strip right of the last column and the strip below the last row.
    // They are joined into one clip region, and the gradient or wallpaper is then drawn through
    // it.
    const int lastCol = ColCount() - 1, lastRow = RowCount() - 1;
    if (lastCol < 0 || lastRow < 0) return;
    const bool gradient = backGround_->Display() == bdGradientHorz || backGround_->Display() == bdGradientVert;
    TBitmap* bitmap = backGround_->Bitmap();
    const bool hasBitmap = bitmap && !bitmap->Empty() && bitmap->Width() > 0 && bitmap->Height() > 0;
    if (gradient && backGround_->ColorTo() == clNone) return;
    // Only a gradient or a wallpaper paints here; the base grid has filled the rest plain.
    if (!gradient && !hasBitmap) return;
    const TRect client = ClientRect();
    const int firstCol = LeftCol(), firstRow = TopRow();
    // A fixed last column is in view, and so is one no further than the partly visible column
    // after the whole ones. With LeftCol 2 and 5 whole columns, 2 to 6 are whole and 7 may be cut
    // off, so a last column of 7 still counts.
    const bool colShown = lastCol < TBaseGrid::FixedCols() || lastCol <= firstCol + VisibleColCount();
    const bool rowShown = lastRow < TBaseGrid::FixedRows() || lastRow <= firstRow + VisibleRowCount();
    if (!colShown && !rowShown) return;

    TRect paint = client;
    HRGN region = nullptr;
    if (colShown) {
        // The rectangle is asked for in a row that is in view, row 0 when there are fixed rows and
        // otherwise the top row, since only the right edge matters here.
        TRect r = CellRect(lastCol, TBaseGrid::FixedRows() > 0 ? 0 : firstRow);
        // Emptiness has to be tested before InflateRect, which would turn an empty rectangle into
        // one of 2 by 2 pixels and let a column out of view pass as shown.
        const bool shown = !IsRectEmpty(r);
        InflateRect(r, 1, 1);
        if (shown && r.Right < client.Right) region = CreateRectRgn(r.Right, 0, client.Right, client.Bottom);
    }
    if (rowShown) {
        TRect r = CellRect(TBaseGrid::FixedCols() > 0 ? 0 : firstCol, lastRow);
        const bool shown = !IsRectEmpty(r);
        InflateRect(r, 1, 1);
        if (shown && r.Bottom < client.Bottom) {
            HRGN bottom = CreateRectRgn(0, r.Bottom, client.Right, client.Bottom);
            if (region) {
                // CombineRgn writes the union into region and leaves bottom as it was, so bottom
                // is deleted here. In the other branch region takes over the handle, and the
                // single DeleteObject at the end frees it.
                CombineRgn(region, region, bottom, RGN_OR);
                DeleteObject(bottom);
            } else {
                region = bottom;
            }
        }
    }
    // The footers shorten only the area the pattern is laid out in, not the clip region. With both
    // visible, both heights come off.
    if (searchFooter_->Visible()) paint.Bottom -= 32;
    if (floatingFooter_->Visible()) paint.Bottom -= floatingFooter_->Height();
    // No region means that the cells reach the right and bottom edges. Leaving before SaveDC keeps
    // the save and restore paired.
    if (!region) return;

    TCanvas* cv = Canvas();
    // The clip region belongs to the canvas state, so RestoreDC takes it off again. While it is
    // set, the drawing below may cover the whole of paint and still change only pixels outside the
    // cells.
    const int saved = SaveDC(cv);
    SelectClipRgn(cv, region);
    // A usable bitmap wins over a gradient: with both set, the bitmap is drawn once at its fixed
    // place, because the display is not bdTile.
    if (!hasBitmap) {
        if (gradient)
            RorArar::DrawGradient(cv, backGround_->Color(), backGround_->ColorTo(), 128, paint,
                                  backGround_->Display() == bdGradientHorz);
    } else if (backGround_->Display() != bdTile) {
        DrawWallPaperFixed(cv, paint);
    } else {
        TRect tile = paint;
        // With bcNormal the tiling starts at the first cell that is not fixed; otherwise it starts
        // at the corner of the client area.
        if (backGround_->Cells() == bcNormal) {
            const TRect first = CellRect(TBaseGrid::FixedCols(), TBaseGrid::FixedRows());
            tile.Left = first.Left;
            tile.Top = first.Top;
        }
        OffsetRect(tile, xyOffset_.X, xyOffset_.Y);
        // OffsetRect moves all four edges, so a negative offset would leave a bare strip. With a
        // right edge of 200 and an offset of -4 the tile area ends at 196, and this puts it back
        // to 200.
        tile.Right = std::max(tile.Right, paint.Right);
        tile.Bottom = std::max(tile.Bottom, paint.Bottom);
        // With bcFixed no tiles are drawn outside the cells.
        if (backGround_->Cells() != bcFixed) DrawWallPaperTile(cv, tile);
    }
    RestoreDC(cv, saved);
    DeleteObject(region);
}

void ZIzeDavudaVeda::DrawWallPaperFixed(TCanvas* Canvas, const TRect& R) {
    TBitmap* bitmap = backGround_->Bitmap();
    if (!bitmap || bitmap->Empty()) return;
    SetBkMode(Canvas, TRANSPARENT);
    // The position comes from the background settings alone and R only clips. Calls with different
    // rectangles therefore show parts of one and the same picture, without a seam.
    CopyBitmapPart(Canvas, bitmap, backGround_->Left(), backGround_->Top(), R);
}

void ZIzeDavudaVeda::DrawWallPaperTile(TCanvas* Canvas, const TRect& R) {
    TBitmap* bitmap = backGround_->Bitmap();
    // A bitmap without width or height has nothing to tile (and would never advance).
    if (!bitmap || bitmap->Width() <= 0 || bitmap->Height() <= 0) return;
    // The copies are anchored one pixel left of and above R, and CopyBitmapPart cuts off what lies
    // outside. With R.Left 100 and a width of 30 they start at 99, 129, 159 and so on, so the
    // first shows from its second pixel column.
    const int w = bitmap->Width(), h = bitmap->Height();
    for (int y = R.Top - 1; y < R.Bottom; y += h)
        for (int x = R.Left - 1; x < R.Right; x += w) CopyBitmapPart(Canvas, bitmap, x, y, R);
}

// ---- Non-client border and theme colours ----------------------------------------------------

void ZIzeDavudaVeda::NCPaintProc(TCanvas* Canvas) {
    // The frame is drawn only for a bordered grid that is not flat and has one of the four looks
    // below; in every other case nothing is drawn.
    if (!Canvas || FFlat || BorderStyle() == bsNone) return;
    if (look_ != glSoft && look_ != glDOZ && look_ != glXP && look_ != glListView) return;
    const int w = Width(), h = Height();
    PaintFlatFrame(Canvas, w, h, themesInUse_ ? TColor(0xB99D7F) : clGray, Parent());
}

void PaintFlatFrame(TCanvas* Canvas, int w, int h, TColor Frame, TWinControl* Parent) {
    TPenKeeper keep(Canvas);
    Canvas->Pen()->SetWidth(1);
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetColor(Frame);
    // LineTo leaves out its end pixel, so each stroke starts on the corner the one before it left
    // open. The last stroke stops short of (1, h - 2), which the first has already drawn.
    Canvas->MoveTo(1, h);
    Canvas->LineTo(1, 1);
    Canvas->LineTo(w - 2, 1);
    Canvas->LineTo(w - 2, h - 2);
    Canvas->LineTo(1, h - 2);
    // The outermost ring takes the parent's colour, so the control seems one pixel smaller on each
    // side. Drawn second, it also covers the end of the first stroke at (1, h - 1).
    if (Parent) {
        Canvas->Pen()->SetColor(Parent->Color());
        Canvas->MoveTo(0, h);
        Canvas->LineTo(0, 0);
        Canvas->LineTo(w - 1, 0);
        Canvas->LineTo(w - 1, h - 1);
        Canvas->LineTo(0, h - 1);
    }
}

void ZIzeDavudaVeda::WndProc(TMessage& Message) {
    // The message ends here in each case, so the base grid does no non-client painting of its own,
    // even during an update.
    if (Message.Msg == WM_NCPAINT) {
        if (updateCount_ == 0) NCPaintProc(reinterpret_cast<HDC>(Message.WParam));
        Message.Result = 0;
        return;
    }
    if (Message.Msg == WM_SETFOCUS) {
        WMSetFocus(Message);
        return;
    }
    // An editor control being hidden gives the focus away on the grid's behalf.
    if (Message.Msg == WM_KILLFOCUS && controlHiding_) {
        // This test must stay ahead of the general WM_KILLFOCUS branch below, which would end a
        // pending edit.
        Message.Result = 1;
        return;
    }
    // Between BeginUpdate and EndUpdate nothing is painted; the grid draws every pixel of its
    // cells itself, so the background is never erased under them (no flicker).
    if (Message.Msg == WM_PAINT && updateCount_ > 0) {
        Message.Result = 0;
        return;
    }
    if (Message.Msg == WM_ERASEBKGND) {
        Message.Result = 0;
        return;
    }
    if (Message.Msg == WM_KILLFOCUS) {
        // An edit left open by a scroll ends as the focus leaves for another control or
        // window (a Save button reads the cell), as it would from its editor: judged once,
        // before anyone else sees the cell, and closed. Left open, the keys typed after the
        // focus came back would run on in an edit already judged.
        TInplaceEdit* ie = InplaceEditor();
        // WParam of WM_KILLFOCUS is the window that receives the focus. The grid's own editor does
        // not count as leaving. HandleAllocated is asked first because reading Handle may create
        // the window.
        const bool toEditor = ie && ie->HandleAllocated() && HWND(Message.WParam) == ie->Handle();
        if (!toEditor && InplaceEditPending(false) && !ie->Focused()) {
            // Ending the edit can run code that frees the grid. After that no member may be
            // touched and the base must not be called, hence the guard and the early return.
            TControlFreeGuard guard(this);
            EndInplaceEditForFocusLoss();
            if (guard.Freed()) return;
        }
        // A mini-HTML button held down as the focus goes would stay drawn pressed: no button
        // up reaches the grid once another window has the focus.
        TBaseGrid::WndProc(Message);
        if (htmlButtonDown_) SetHtmlButtonDown(false);
        return;
    }
    if (Message.Msg == CM_COLORCHANGED) {
        // The base handles the change first, so that the footer panel repaints after it and not
        // before.
        TBaseGrid::WndProc(Message);
        if (floatingFooter_->Visible() && footerPanel_) footerPanel_->Invalidate();
        return;
    }
    if (Message.Msg == WM_THEMECHANGED && FAutoThemeAdapt) ThemeAdapt();
    // The pressed looks follow the left button; set before the handlers run, which may free
    // the grid.
    if (Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) leftButtonDown_ = true;
    if (Message.Msg == WM_LBUTTONUP) {
        // Cleared before the base runs its handlers, for the same reason as the flag is set early
        // on button down.
        leftButtonDown_ = false;
        if (htmlButtonDown_) SetHtmlButtonDown(false);
    }
    TBaseGrid::WndProc(Message);
}

// This overwrites the colours whatever they were, so with FAutoThemeAdapt on, colours set by hand
// last only until the next theme change.
void ZIzeDavudaVeda::ThemeAdapt() {
    // No visual-style library here, so no colour scheme to read: the classic colours.
    SetFixedGradient(clWhite, clBtnFace);
    controlLook_->SetFixedGradientFrom(clNone);
    controlLook_->SetFixedGradientTo(clNone);
    searchFooter_->SetColor(clWhite);
    searchFooter_->SetColorTo(TColor(0xFFD9B3));
    FActiveCellColor = clWhite;
    FActiveCellColorTo = TColor(0xFFD9B3);
}

void ZIzeDavudaVeda::SetAutoThemeAdaptEx(bool Value) {
    FAutoThemeAdapt = Value;
    // Switching off keeps the colours as they are; the earlier ones are not stored anywhere here.
    if (!Value) return;
    ThemeAdapt();
    Invalidate();
}

// ---- Sizing lines -----------------------------------------------------------------------------

void ZIzeDavudaVeda::DrawSizingLine(int X) {
    TCanvas* cv = Canvas();
    // The keeper matters here because of the xor mode: left on the canvas, it would invert
    // whatever is drawn next.
    TPenKeeper keep(cv);
    // A black xor pen changes nothing; white inverts what it crosses, and a second draw
    // inverts it back.
    cv->Pen()->SetColor(clWhite);
    cv->Pen()->SetStyle(psDot);
    cv->Pen()->SetMode(pmXor);
    // A dotted pen needs a width of one; wider pens of this kind come out solid.
    cv->Pen()->SetWidth(1);
    const TRect last = CellRect(LeftCol(), RowCount() - 1);
    cv->MoveTo(X, 0);
    // The line reaches the bottom of the control or of the last row, whichever is lower. Both
    // draws of a pair must get the same X and the same length, or part of the line stays on the
    // screen.
    cv->LineTo(X, std::max(Height(), last.Bottom));
}

void ZIzeDavudaVeda::DrawSizingLineR(int Y) {
    TCanvas* cv = Canvas();
    TPenKeeper keep(cv);
    cv->Pen()->SetColor(clWhite);  // see DrawSizingLine
    cv->Pen()->SetStyle(psDot);
    cv->Pen()->SetMode(pmXor);
    cv->Pen()->SetWidth(1);
    const TRect last = CellRect(ColCount() - 1, TopRow());
    cv->MoveTo(0, Y);
    cv->LineTo(std::max(Width(), last.Right), Y);
}

// ---- Small setters ----------------------------------------------------------------------------

void ZIzeDavudaVeda::SetSelectionColorEx(TColor Value) {
    ChangeValue(FSelectionColor, Value, true, [this] { Invalidate(); });
}

void ZIzeDavudaVeda::SetSelectionColorToEx(TColor Value) {
    ChangeValue(FSelectionColorTo, Value, true, [this] { Invalidate(); });
}

void ZIzeDavudaVeda::SetSelectionTextColorEx(TColor Value) {
    ChangeValue(FSelectionTextColor, Value, true, [this] { Invalidate(); });
}

void ZIzeDavudaVeda::SetShowSelectionEx(bool Value) {
    ChangeValue(FShowSelection, Value, true, [this] { Invalidate(); });
}

void ZIzeDavudaVeda::SetVAlignmentEx(TVAlignment Value) {
    FVAlignment = Value;
    // WM_PAINT is dropped while an update is open, so no repaint is asked for then; the value
    // itself is stored at once.
    if (updateCount_ == 0) Invalidate();
}

void ZIzeDavudaVeda::SetFlatEx(bool Value) {
    FFlat = Value;
    // While the component is loading the value is only stored. It also decides in NCPaintProc
    // whether the frame is drawn.
    if (!(ComponentState() & csLoading)) Invalidate();
}

// ---- How a cell looks -------------------------------------------------------------------------

void ZIzeDavudaVeda::GetVisualProperties(int ACol, int ARow, TGridDrawState& AState, bool Print,
                                         bool Select, bool Remap, TBrush* ABrush,
                                         TColor& AColorTo, TFont* AFont, TAlignment& HA,
                                         TVAlignment& VA, bool& WW) {
    // The look is built in layers, and a later one overrides an earlier one: the default font, the
    // cell's own properties, bands or fixed colour, the fixed look on screen, GetCellPrintColor or
    // GetCellColor, and the selection. Moving a block changes which of them wins.
    const int fixedCols = TBaseGrid::FixedCols(), fixedRows = TBaseGrid::FixedRows();
    const bool fixedPos = ACol < fixedCols || ARow < fixedRows;
    if (Print && !printSettings_->UseDisplayFont())
        AFont->Assign(fixedPos ? printSettings_->FixedFont() : printSettings_->Font());
    else
        AFont->Assign(fixedPos ? fixedFont_.get() : Font());

    // Here c is the stored column, used for properties and texts, and dc is the displayed one. If
    // column 1 is hidden, displayed column 1 is stored column 2: with Remap, ACol 1 gives c 2 and
    // dc 1.
    const int c = Remap ? RemapCol(ACol) : ACol;
    const int dc = Remap ? ACol : RemapColInv(ACol);
    const bool disRow = mouseActions_->DisjunctRowSelect(), disCol = mouseActions_->DisjunctColSelect();
    // With persistent row selection the flag of a row is looked up under RemapRowInv(ARow) instead
    // of the place the row has now; RTFPaint does the same.
    const int selRow = disRow && mouseActions_->RowSelectPersistent() ? RemapRowInv(ARow) : ARow;
    const bool inStore = c >= 0 && ARow >= 0 && c <= StoreColCount() && ARow <= TBaseGrid::RowCount();

    TColor brush = clNone;
    AColorTo = clNone;
    WW = FWordWrap;
    if (TCellProperties* p = inStore ? GetGridObject(c, ARow) : nullptr) {
        // clNone, zero and an empty name mean not set and keep the default. Word wrap and the
        // second brush colour have no such test: once a cell has a properties object, for whatever
        // reason, it no longer follows FWordWrap.
        if (p->BrushColor() != clNone) brush = p->BrushColor();
        if (p->FontColor() != clNone) AFont->SetColor(p->FontColor());
        if (p->FontStyle()) AFont->SetStyle(p->FontStyle());
        if (p->FontSize() != 0) AFont->SetSize(p->FontSize());
        if (!p->FontName().empty()) AFont->SetName(p->FontName());
        WW = p->WordWrap();
        AColorTo = p->BrushColorTo();
    }
    if (brush == clNone) {
        brush = Color();
        // The bound counts stored columns. With 8 shown, 2 hidden and 1 fixed at the right it is
        // 9, so the displayed column 7 passes the band test; the check of dc below (7 >= 8 - 1)
        // then gives it the fixed colour.
        const int lastBandCol = ColCount() + hiddenColCount_ - fixedRightCols_;
        if (bands_->Active() && (!Print || bands_->Print()) && ACol >= fixedCols && ACol < lastBandCol &&
            ARow >= fixedRows && ARow < RowCount() - fixedFooters_) {
            // With one fixed row, a primary length of 2 and a total of 3, rows 1 and 2 are
            // primary, row 3 is secondary and row 4 is primary again. A total below 1 is caught
            // first, as the remainder would divide by zero.
            const int cycle = bands_->TotalLength();
            if (cycle < 1) brush = Color();
            else if ((ARow - fixedRows) % cycle < bands_->PrimaryLength()) brush = bands_->PrimaryColor();
            else brush = bands_->SecondaryColor();
        }
        if (fixedPos || dc >= ColCount() - fixedRightCols_ || ARow >= RowCount() - fixedFooters_)
            brush = FixedColor();
    }
    ABrush->SetColor(brush);

    const bool fixed = IsFixed(ACol, ARow) || fixedPos;
    if (fixed && !Print) {
        // On screen a fixed cell loses the brush and font of its own properties here. In print it
        // keeps them, since this block is skipped.
        ABrush->SetColor(FixedColor());
        AFont->Assign(fixedFont_.get());
        AState << gdFixed;
    }

    if (inStore) {
        if (Print) {
            if (TCellProperties* p = GetGridObject(c, ARow)) {
                if (p->BrushColor() != clNone) ABrush->SetColor(p->BrushColor());
                if (p->FontColor() != clNone) AFont->SetColor(p->FontColor());
            }
            GetCellPrintColor(c, ARow, AState, ABrush, AFont);
        } else {
            // Called when the defaults are complete, so what it puts into the brush and font
            // stands unless the selection colours replace it.
            GetCellColor(c, ARow, AState, ABrush, AFont);
        }
    }

    const auto selectionColours = [&] {
        if (FSelectionColor != clNone) ABrush->SetColor(FSelectionColor);
        // Assigned even when it is clNone; otherwise the cell's own second colour would run on as
        // a gradient into the selection colour.
        AColorTo = FSelectionColorTo;
        if (FSelectionTextColor != clNone) AFont->SetColor(FSelectionTextColor);
    };
    const bool mayShow = Select && !Print && FShowSelection && !fixed;
    // While a disjunct selection is dragged, the cells the drag covers (gdSelected from the
    // base grid) show selected before they join the list.
    const bool dragging = disjunctDragging_;
    if (mayShow && ACol >= fixedCols && ARow >= fixedRows) {
        // While dragging, a covered row that is not yet in the list shows selected through dragged
        // && !rowSel. A row already in it shows through rowSel, except the current row, which is
        // left to the gdSelected test further down. Columns work the same way.
        const bool dragged = dragging && AState.Contains(gdSelected);
        const bool rowSel = GetRowSelect(selRow);
        const bool colSel = GetColSelect(ACol);
        if (disRow && (((!dragging || ARow != Row()) && rowSel) || (dragged && !rowSel))) {
            // The state is replaced, not added to, so other flags such as gdFocused are gone for
            // the cells of such a row.
            AState = TGridDrawState{gdSelected};
            selectionColours();
        } else if (disCol && (((!dragging || ACol != Col()) && colSel) || (dragged && !colSel))) {
            AState = TGridDrawState{gdSelected};
            selectionColours();
        }
    }
    // The ordinary rectangular selection counts only when neither rows nor columns are selected
    // singly. The second half colours the cells under a drag whatever mayShow says.
    if ((mayShow && !disRow && !disCol && IsSelected(ACol, ARow)) ||
        (dragging && AState.Contains(gdSelected))) {
        selectionColours();
        AState << gdSelected;
    }
    if (mouseActions_->DisjunctCellSelect()) {
        if (IsSelectedCell(ACol, ARow)) {
            selectionColours();
            AState << gdSelected;
        } else if (ACol == Col() && ARow == Row()) {
            // The current cell shows as selected only through the list of selected cells.
            AState >> gdSelected;
            // The plain grid colours come back here, so a colour set in the layers above does not
            // show in a current cell that is not in the list.
            ABrush->SetColor(Color());
            AFont->SetColor(Font()->Color());
        }
    }

    if (inStore) {
        GetCellWordWrap(c, ARow, WW);
        const Word align = GetCellAlignment(c, ARow);
        // GetCellAlignment packs the horizontal value into the low byte and the vertical one into
        // the high byte.
        HA = TAlignment(align & 0xFF);
        VA = TVAlignment(align >> 8);
    } else {
        HA = taLeftJustify;
        VA = FVAlignment;
    }
}

Word ZIzeDavudaVeda::GetCellAlignment(int ACol, int ARow) {
    // The horizontal alignment starts at left, goes right for numbers when FAutoNumAlign is set,
    // then follows the properties object, and GetCellAlign can change both values last. With ha 1
    // and va 2 the result is 0x0201.
    TVAlignment va = FVAlignment;
    TAlignment ha = taLeftJustify;
    if (FAutoNumAlign) {
        AnsiString s = GetCellEx(ACol, ARow);
        // A formula starts with '=' or has '=' as its fourth character after a leading '|' or
        // backslash; "|30=1+2" passes, and the length test protects s[3]. The type is then judged
        // by the result and not by the formula text.
        const bool formula = (!s.empty() && s[0] == '=') ||
                             (s.size() > 3 && (s[0] == '|' || s[0] == '\\') && s[3] == '=');
        if (formula) s = CalcCell(ACol, ARow);
        if (RorArar::IsType(s) < RorArar::atString) ha = taRightJustify;
    }
    // Any properties object decides, even one made only for a colour, so such a number no longer
    // goes right by itself.
    if (TCellProperties* p = GetGridObject(ACol, ARow)) ha = p->Alignment();
    GetCellAlign(ACol, ARow, ha, va);
    return Word(unsigned(ha) | (unsigned(va) << 8));
}

AnsiString ZIzeDavudaVeda::GetFormattedCell(int ACol, int ARow) {
    AnsiString text = GetCellEx(ACol, ARow);
    if (!OnGetFloatFormat) return text;
    // The handler gets a first guess from the type of the text and may change both the flag and
    // the format. With "%.2f" a cell holding 3.14159 shows as 3.14.
    bool isFloat = RorArar::IsType(text) < RorArar::atString;
    AnsiString format = FFloatFormat;
    OnGetFloatFormat(this, ACol, ARow, isFloat, format);
    if (!isFloat) return text;
    try {
        return Format(format, GetFloats(ACol, ARow));
    } catch (const Exception&) {
        return text;  // text that is no number shows as it is
    }
}

// ---- Sort indicator and rich text -------------------------------------------------------------

void ZIzeDavudaVeda::DrawSortIndicator(TCanvas* Canvas, int ACol, int X, int Y) {
    TPenKeeper keep(Canvas);
    TSortSettings* ss = sortSettings_.get();
    if (ss->IndexShow()) {
        // The number drawn is the column's place in the sort order counted from 1. A column that
        // is not sorted on draws nothing.
        const int k = sortIndexes_->FindIndex(ACol);
        if (k < 0) return;
        Canvas->Brush()->SetColor(ss->IndexColor());
        SetBkMode(Canvas, TRANSPARENT);
        TFont saved;
        // TPenKeeper covers only the pen, so the font is saved by hand and put back before the
        // return.
        saved.Assign(Canvas->Font());
        Canvas->Font()->SetColor(clBlack);
        Canvas->Font()->SetSize(6);
        Canvas->Pen()->SetColor(clBlack);
        Canvas->Pen()->SetWidth(1);
        // Both glyphs must be there; with only one, both directions use the drawn triangle, so
        // that they match.
        const bool glyphs = !ss->IndexUpGlyph()->Empty() && !ss->IndexDownGlyph()->Empty();
        const AnsiString number = IntToStr(k + 1);
        // The sign of the entry holds the direction. A negative one draws the triangle with its
        // tip down, as descending does in the single indicator below.
        if (sortIndexes_->GetInteger(k) < 0) {
            if (glyphs) RorArar::DrawBitmapTransp(Canvas, ss->IndexUpGlyph(), FixedColor(), Rect(X - 7, Y - 7, X + 9, Y + 9));
            else Canvas->Polygon({Point(X - 7, Y - 5), Point(X + 7, Y - 5), Point(X, Y + 8)});
            SetBkMode(Canvas, TRANSPARENT);
            Canvas->TextOut(X - 2, Y - 4, number);
        } else {
            if (glyphs) RorArar::DrawBitmapTransp(Canvas, ss->IndexDownGlyph(), FixedColor(), Rect(X - 7, Y - 7, X + 9, Y + 9));
            else Canvas->Polygon({Point(X - 6, Y + 8), Point(X + 6, Y + 8), Point(X, Y - 4)});
            SetBkMode(Canvas, TRANSPARENT);
            Canvas->TextOut(X - 2, Y - 2, number);
        }
        Canvas->Font()->Assign(&saved);
        return;
    }
    TBitmap* up = ss->UpGlyph();
    TBitmap* down = ss->DownGlyph();
    if (up->Empty() || down->Empty()) {
        Canvas->Pen()->SetWidth(1);
        if (ss->Direction() == sdDescending) {
            Canvas->Pen()->SetColor(clWhite);
            Canvas->MoveTo(X + 4, Y - 4);
            Canvas->LineTo(X, Y + 4);
            Canvas->Pen()->SetColor(clGray);
            Canvas->LineTo(X - 4, Y - 4);
            Canvas->LineTo(X + 4, Y - 4);
        } else {
            Canvas->Pen()->SetColor(clWhite);
            Canvas->MoveTo(X - 4, Y + 4);
            Canvas->LineTo(X + 4, Y + 4);
            Canvas->LineTo(X, Y - 4);
            Canvas->Pen()->SetColor(clGray);
            Canvas->LineTo(X - 4, Y + 4);
        }
        return;
    }
    TBitmap* glyph = ss->Direction() == sdDescending ? down : up;
    RorArar::DrawBitmapTransp(Canvas, glyph, FixedColor(),
                              Rect(X - 4, Y - 4, X - 4 + glyph->Width(), Y - 4 + glyph->Height()));
}

void ZIzeDavudaVeda::RTFPaint(int ACol, int ARow, TCanvas* Canvas, const TRect& ARect) {
    // One rich edit serves every cell, so the text has to be loaded before each use. ACol is a
    // stored column here, while the selection checks need the displayed one in dc.
    CellToRich(ACol, ARow, richEdit_);
    const int dc = RemapColInv(ACol);
    // The current cell of a focused grid does not count as selected unless goDrawFocusSelected is
    // set, so its text keeps its own colours.
    const bool focusedCurrent = dc == Col() && ARow == Row() && Focused() &&
                                !Options().Contains(goDrawFocusSelected);
    const int selRow = mouseActions_->RowSelectPersistent() ? RemapRowInv(ARow) : ARow;
    const bool selected = (IsSelected(dc, ARow) && !focusedCurrent && !mouseActions_->DisjunctRowSelect()) ||
                          (mouseActions_->DisjunctRowSelect() && GetRowSelect(selRow)) ||
                          (mouseActions_->DisjunctColSelect() && GetColSelect(dc));
    // Our canvas has no map modes: it is always in device units of 96 dots per inch, so the
    // margins are XYOffset as they are.
    richEdit_->SetAllTextColor(selected && !FSelectionRTFKeep ? FSelectionTextColor : clNone);
    const TRect r{ARect.Left + xyOffset_.X, ARect.Top + xyOffset_.Y, ARect.Right - xyOffset_.X,
                  ARect.Bottom - xyOffset_.Y};
    richEdit_->FormatRange(Canvas, r);
    // Takes the selection colour off the shared control again, so that it cannot reach the next
    // cell drawn through it.
    richEdit_->SetAllTextColor(clNone);
}

// ---- Paint state ------------------------------------------------------------------------------

void ZIzeDavudaVeda::BlinkTick() {
    if (!FEnableBlink) return;
    // The phase flips for the whole grid at once, so all blinking cells change together. True is
    // the phase in which the text shows.
    blinkPhase_ = !blinkPhase_;
    // Only cells in view whose text blinks: the scrolled area with the partly visible row
    // and column after it, and the fixed rows and columns alongside it.
    const int lastRow = std::min(TopRow() + VisibleRowCount(), RowCount() - 1);
    // Capped at the last column, since the column after the whole ones may not exist.
    const int lastCol = std::min(LeftCol() + VisibleColCount(), ColCount() - 1);
    auto scan = [&](int Col1, int Col2, int Row1, int Row2) {
        // Upper case lets "<blink>" in any casing match. The loop counts displayed columns, so
        // RemapCol is needed for the text but not for RepaintCell.
        for (int r = Row1; r <= Row2; ++r)
            for (int c = Col1; c <= Col2; ++c)
                if (cp949::Upper(GetGridCell(RemapCol(c), r)).find("<BLI") != AnsiString::npos) RepaintCell(c, r);
    };
    scan(LeftCol(), lastCol, TopRow(), lastRow);
    // Without fixed rows the last row is -1 and the scan does nothing; the same holds for the
    // fixed columns below.
    scan(LeftCol(), lastCol, 0, std::min(TBaseGrid::FixedRows(), RowCount()) - 1);
    scan(0, std::min(TBaseGrid::FixedCols(), ColCount()) - 1, TopRow(), lastRow);
}

bool ZIzeDavudaVeda::WMTimer(TMessage& Message) {
    // False tells the caller that the timer is not the grid's own and that the message is still
    // unhandled.
    if (Message.WParam != GridTimerId) return false;
    ++timerTicks_;
    // Two seconds without a typed character end the type-ahead search.
    if (navigation_->AutoGotoIncremental() && ++searchIdle_ >= 4) {
        FIncrementalSearch.clear();
        searchIdle_ = 0;
    }
    // Hovering comes before blinking because it can move the current cell and scroll, and
    // BlinkTick scans the rows and columns then in view.
    if (FHovering && !(ComponentState() & csDesigning)) HoverTick();
    BlinkTick();
    Message.Result = 0;
    return true;
}

void ZIzeDavudaVeda::HoverTick() {
    if (!HandleAllocated()) return;
    const TPoint screen = GetCursorPos();
    // The grid must be the topmost window under the pointer. A window covering it, or its own open
    // editor, which has a handle of its own, leaves the current cell alone.
    if (WindowFromPoint(screen) != Handle()) return;
    const TPoint p = ScreenToClient(screen);
    if (p.X < 0 || p.Y < 0 || p.X >= ClientWidth() || p.Y >= ClientHeight()) return;
    const TGridCoord at = MouseCoord(p.X, p.Y);
    // Only ordinary cells can become current this way; a pointer over a fixed cell or past the
    // last one changes nothing.
    if (at.X < TBaseGrid::FixedCols() || at.X >= ColCount() || at.Y < TBaseGrid::FixedRows() || at.Y >= RowCount())
        return;
    if (CanFocus()) SetFocus();
    SetRow(at.Y);
    SetCol(at.X);
}

void ZIzeDavudaVeda::SetEnableBlink(bool Value) {
    FEnableBlink = Value;
    if (!Value && !blinkPhase_) {
        // Switched off in the hidden phase: the text must not stay hidden.
        blinkPhase_ = true;
        Invalidate();
    }
}

void ZIzeDavudaVeda::SetHtmlButtonDown(bool Value) {
    if (htmlButtonDown_ == Value) return;
    htmlButtonDown_ = Value;
    Invalidate();
}

void ZIzeDavudaVeda::AddSelectedCell(int ACol, int ARow) {
    if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount()) return;
    // The set answers whether a cell is selected, and the list keeps the order as column and row
    // pairs, so both must change together. Adding (2, 5) and then (3, 1) gives the list 2, 5, 3,
    // 1. A cell already in the set is not added twice.
    if (!selectedSet_.insert(CellKey(ACol, ARow)).second) return;
    selectedCells_->Add(ACol);
    selectedCells_->Add(ARow);
    Invalidate();
}

void ZIzeDavudaVeda::RemoveSelectedCell(int ACol, int ARow) {
    if (selectedSet_.erase(CellKey(ACol, ARow)) == 0) return;
    // The step of two keeps to whole pairs: in 2, 5, 3, 1 the neighbours 5 and 3 are never taken
    // for a cell.
    for (int i = 0; i + 1 < selectedCells_->Count(); i += 2) {
        if (selectedCells_->GetInteger(i) == ACol && selectedCells_->GetInteger(i + 1) == ARow) {
            // The row goes first; deleting the column first would shift the row down to i.
            selectedCells_->Delete(i + 1);
            selectedCells_->Delete(i);
            Invalidate();
            return;
        }
    }
}

void ZIzeDavudaVeda::ClearSelectedCells() {
    if (selectedCells_->Count() == 0) return;
    selectedCells_->Clear();
    selectedSet_.clear();
    Invalidate();
}

bool ZIzeDavudaVeda::IsSelectedCell(int ACol, int ARow) const {
    // Painting asks this for each cell, so it uses the set instead of searching the list.
    return selectedSet_.count(CellKey(ACol, ARow)) != 0;
}

TGridCoord ZIzeDavudaVeda::SelectedCell(int Index) const {
    if (Index < 0 || Index >= SelectedCellsCount()) RaiseFmt<EListError>("List index out of bounds (%d)", Index);
    // Index counts cells, not list entries: in 2, 5, 3, 1 index 1 reads entries 2 and 3 and gives
    // (3, 1).
    return {selectedCells_->GetInteger(2 * Index), selectedCells_->GetInteger(2 * Index + 1)};
}
