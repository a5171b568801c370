// ZIzeDavudaVeda::DrawGridCell, the per-cell painter: after the base grid has filled the
// cell and drawn its lines, the fixed-cell looks, markers, the combo button, the text, the
// borders, the 3-D edges, the tree lines, the cell graphic, the user's events and the focus.
#include <algorithm>

#include "controls/PictureContainer.h"
#include "grid/DarAvod.h"
#include "grid/DarAvod_editors.h"
#include "grid/MiniHtml.h"
#include "grid/RorArar.h"
#include "platform/rtl/Cp949.h"

namespace {

// Paints one grid cell as a chain of layers in which later ones lie over earlier ones.
// DrawGridCell settles colours, alignment and selection, keeps the plain brush and font colours,
// and passes a copy of its working rectangle to DrawCellText. That step chooses colours and
// content kind, lays wallpaper and the selection rectangle, draws the text and returns the width
// the graphic step needs. The layers share one canvas, so a step that changes pen, brush or font
// affects those after it unless it is set back. Small helpers hold the line geometry and the test
// for the sort mark.
constexpr unsigned HorzFlags[] = {0, DT_RIGHT, DT_CENTER};  // taLeftJustify, taRightJustify, taCenter
// Left and top need no flag because DT_LEFT and DT_TOP are zero. Win32 DrawText honours DT_VCENTER
// and DT_BOTTOM only together with DT_SINGLELINE.
constexpr unsigned VertFlags[] = {0, DT_VCENTER, DT_BOTTOM};  // vtaTop, vtaCenter, vtaBottom

// The cast to unsigned turns a negative value into a large one, so a single comparison guards both
// ends of the table. Anything out of range falls back to 0, which means left.
unsigned HorzFlag(TAlignment HA) { return unsigned(HA) < 3 ? HorzFlags[HA] : 0; }
unsigned VertFlag(TVAlignment VA) { return unsigned(VA) < 3 ? VertFlags[VA] : 0; }

// Lines from (left - 1, top - 1) around to (right + 1, bottom + 1), by the fixed line options.
void FixedOutline(TCanvas* C, const TRect& R, TGridOptions Options) {
    // Draws with whatever pen the caller has set. LineTo leaves out its end point, so the far
    // corner pixel is not painted by these lines.
    if (Options.Contains(goFixedHorzLine)) {
        C->MoveTo(R.Left - 1, R.Top - 1);
        C->LineTo(R.Right + 1, R.Top - 1);
        C->MoveTo(R.Left - 1, R.Bottom + 1);
        C->LineTo(R.Right + 1, R.Bottom + 1);
    }
    if (Options.Contains(goFixedVertLine)) {
        C->MoveTo(R.Left - 1, R.Top - 1);
        C->LineTo(R.Left - 1, R.Bottom + 1);
        C->MoveTo(R.Right + 1, R.Top - 1);
        C->LineTo(R.Right + 1, R.Bottom + 1);
    }
}

// A dark bottom line and a white top and left line.
void RaisedLines(TCanvas* C, const TRect& R, TColor Dark) {
    // Changes the pen colour and leaves it white, so a caller that draws more lines must set its
    // own colour first.
    C->Pen()->SetColor(Dark);
    C->MoveTo(R.Left, R.Bottom - 1);
    C->LineTo(R.Right - 1, R.Bottom - 1);
    C->Pen()->SetColor(clWhite);
    C->MoveTo(R.Right, R.Top + 1);
    C->LineTo(R.Left + 1, R.Top + 1);
    C->LineTo(R.Left + 1, R.Bottom - 1);
}

}  // namespace

void ZIzeDavudaVeda::DrawGridCell(TCanvas* Canvas, int ACol, int ARow, TRect ARect,
                                  TGridDrawState AState) {
    // ACol is the painted column and rc the stored column it maps to. Content, graphics and events
    // take rc, while position, current-cell and fixed tests mostly take ACol; mixing them picks
    // the wrong cell once the two differ.
    const int rc = RemapCol(ACol);
    if (rc < 0 || ARow < 0 || rc > StoreColCount() || ARow > TBaseGrid::RowCount()) return;
    const int fixedCols = TBaseGrid::FixedCols(), fixedRows = TBaseGrid::FixedRows();
    const TGridOptions opt = Options();
    const bool ctl3D = !FFlat;
    // The row is mapped back for selection lookups only when disjunct row selection and
    // persistence are both on; otherwise the painted row is used directly.
    const int selRow =
        mouseActions_->DisjunctRowSelect() && mouseActions_->RowSelectPersistent() ? RemapRowInv(ARow) : ARow;
    const bool fixed = IsFixed(ACol, ARow) || ACol < fixedCols || ARow < fixedRows;
    // With goRowSelect a selected row colours its scrolling cells even when the base grid marks
    // them unselected. The fixed columns on both sides stay out: with 10 columns and 2 fixed on
    // the right, the last one counted is 10 - 2 - 1 = 7.
    const bool selected = AState.Contains(gdSelected) ||
                          (opt.Contains(goRowSelect) && GetRowSelect(selRow) && rc >= fixedCols &&
                           rc <= ColCount() - fixedRightCols_ - 1);

    int W = 0, H = 0;
    bool showText = true;
    TCellHAlign gHA = haLeft;
    TCellVAlign gVA = vaTop;
    TCellGraphic* graphic = GetGraphicDetails(rc, ARow, W, H, showText, gHA, gVA);
    const bool nodeRow = HasNodes() && IsNode(ARow);
    // In the first column of a node row the graphic width follows the depth instead of the
    // picture: level 2 gives 2 * 12 + 4 = 28 pixels.
    if (rc == 0 && nodeRow) W = GetNodeLevel(ARow) * 12 + 4;

    TColor colorTo = clNone;
    TAlignment HA = taLeftJustify;
    TVAlignment VA = FVAlignment;
    bool WW = FWordWrap;
    GetVisualProperties(ACol, ARow, AState, false, false, true, Canvas->Brush(), colorTo, Canvas->Font(),
                        HA, VA, WW);
    // Without a selection colour of its own, a selected cell that is not the focused one gets the
    // system highlight. This must precede the saving of plainBrush, which then carries the
    // highlight too.
    if (AState.Contains(gdSelected) && !AState.Contains(gdFocused) && FSelectionColor == clNone)
        Canvas->Brush()->SetColor(clHighlight);
    // The lower bound keeps the size at 1 or more: an 8 point font with a step of -9 becomes 1,
    // not -1.
    if (zoomStep_ != 0) Canvas->Font()->SetSize(std::max(1, Canvas->Font()->Size() + zoomStep_));

    TRect R = ARect;
    int indicatorShift = 0;
    // The bitmap marks the current row in the first column. R then starts to its right, so the
    // fixed face, text and cell borders leave it alone; ARect stays whole for wallpaper and
    // OnDrawCell.
    if (ACol == 0 && ARow == Row() && fixedCols > 0 && rowIndicator_ && !rowIndicator_->Empty()) {
        RorArar::DrawBitmapTransp(Canvas, rowIndicator_.get(), FixedColor(), R);
        indicatorShift = rowIndicator_->Width();
        R.Left += indicatorShift;
    }
    // Saved after zoom and highlight are settled, because the following steps recolour the canvas.
    // They restore the brush between layers and serve DrawCellText as its unselected colours.
    const TColor plainBrush = Canvas->Brush()->Color();
    const TColor plainFont = Canvas->Font()->Color();

    // With FActiveCellShow, the first cell of the current row and the top cell of the current
    // column get the active-cell gradient, so the headers point at the current cell.
    if (fixed && !FFlat && (look_ == glDOZ || look_ == glXP)) {
        const bool header = FActiveCellShow && ((ACol == 0 && ARow == Row() && fixedCols > 0) ||
                                                (ARow == 0 && ACol == Col() && fixedRows > 0));
        if (header) RorArar::DrawGradient(Canvas, FActiveCellColor, FActiveCellColorTo, 10, R, false);
        else RorArar::DrawGradient(Canvas, gradFrom_, gradTo_, 10, R, false);
    }
    if (fixed && !FFlat && look_ == glListView) {
        // Without visual styles: the classic header face.
        Canvas->Brush()->SetColor(clBtnFace);
        Canvas->Pen()->SetColor(clWhite);
        Canvas->Rectangle(R);
        Canvas->Brush()->SetColor(plainBrush);
    }
    // A strip 4 pixels wide at the right edge of the first column shows a modified row. Pen and
    // brush share one colour so that Rectangle has no visible outline.
    if (ACol == 0 && showModified_->Enabled() && GetRowModified(ARow)) {
        Canvas->Brush()->SetColor(showModified_->Color());
        Canvas->Pen()->SetColor(showModified_->Color());
        Canvas->Rectangle(R.Right - 4, R.Top, R.Right, R.Bottom);
        Canvas->Brush()->SetColor(plainBrush);
    }
    // Kept because the combo button takes away the right part of R. The text must end left of the
    // button, but borders and edges need the full cell again.
    const int rightEdge = R.Right;
    if (!IsFixed(ACol, ARow) && controlLook_->DropDownAlwaysVisible() && HasCombo(ACol, ARow)) {
        DrawEditButton(Canvas, R, false);
        R.Right = EditButtonRect(R).Left;
    }

    // R goes in by value, so the trimming done for text does not reach the steps below. The text
    // runs before the graphic because the graphic is placed with the measured width.
    const TextStepResult text =
        DrawCellText(Canvas, ACol, ARow, rc, selRow, R, ARect, AState, selected, graphic, W, H, showText, gHA,
                     HA, VA, WW, plainBrush, plainFont);

    R.Right = rightEdge;
    Canvas->Brush()->SetColor(plainBrush);
    Canvas->Font()->SetColor(plainFont);
    // From here R is one pixel larger on each side, which puts edges and borders on the grid lines
    // around the cell.
    InflateRect(R, 1, 1);
    DrawCellBorders(Canvas, rc, ARow, R);
    // Given back only after the borders, so those begin right of the indicator while the 3-D edges
    // span the whole cell.
    R.Left -= indicatorShift;

    if (fixed && !FFlat) {
        // ColorToRGB turns a system colour index into real colour components before they are
        // darkened.
        const TColor dark = RorArar::DarkenColor(TColor(ColorToRGB(FixedColor())));
        if (look_ == glClassic) {
            DrawEdge(Canvas, R, BDR_RAISEDINNER, BF_LEFT);
            DrawEdge(Canvas, R, BDR_RAISEDINNER, BF_TOP);
            DrawEdge(Canvas, R, EDGE_RAISED, BF_RIGHT | BF_BOTTOM);
            // A black line goes over the right and bottom edges just drawn. Its last target is
            // R.Left - 1 because LineTo stops one pixel short, so the line includes R.Left.
            Canvas->Pen()->SetColor(clBlack);
            Canvas->MoveTo(R.Right - 1, R.Top);
            Canvas->LineTo(R.Right - 1, R.Bottom - 1);
            Canvas->LineTo(R.Left - 1, R.Bottom - 1);
        } else if (look_ == glDOZ || look_ == glXP) {
            // Growing again and pulling the bottom up puts the lines just outside the cell. For a
            // cell (10, 10, 74, 30), R is (9, 9, 75, 31) and e is (8, 8, 76, 31): the dark line
            // lies at y = 30, the white ones at y = 9 and x = 9.
            TRect e = R;
            InflateRect(e, 1, 1);
            e.Bottom -= 1;
            RaisedLines(Canvas, e, dark);
        } else if (look_ == glSoft) {
            if (ctl3D) {
                TRect e = R;
                InflateRect(e, 1, 1);
                e.Bottom -= 1;
                if (opt.Contains(goFixedHorzLine)) RaisedLines(Canvas, e, dark);
                // A dark line with a white one beside it forms a groove at the right side. With
                // e.Right = 76 they stand at x = 74 and x = 75.
                if (opt.Contains(goFixedVertLine)) {
                    Canvas->Pen()->SetColor(dark);
                    Canvas->MoveTo(e.Right - 2, e.Top);
                    Canvas->LineTo(e.Right - 2, e.Bottom - 1);
                    Canvas->Pen()->SetColor(clWhite);
                    Canvas->MoveTo(e.Right - 1, e.Top);
                    Canvas->LineTo(e.Right - 1, e.Bottom - 1);
                }
            } else {
                Canvas->Pen()->SetColor(clBlack);
                Canvas->Pen()->SetWidth(1);
                FixedOutline(Canvas, R, opt);
            }
        }
    }
    // Flat mode skips the edge block above, so the fixed columns on the right get a plain outline
    // here to set them off from the scrolling cells.
    if (fixedRightCols_ > 0 && rc >= TotalColCount() - fixedRightCols_ && look_ != glClassic && !ctl3D) {
        Canvas->Pen()->SetColor(FFlat ? clGray : clBlack);
        Canvas->Pen()->SetWidth(1);
        FixedOutline(Canvas, R, opt);
    }
    if (nodeRow || HasNodes()) {
        if (rc == 0 && ARow >= fixedRows && cellNode_->ShowTree()) DrawTreeLines(Canvas, ARow, R);
    }

    // Drawn after the text and edges, since its place can depend on text.Width.
    if (graphic)
        DrawCellGraphic(Canvas, rc, ARow, AState, graphic, R, W, H, text.Width, HA, VA, selRow);

    // The handlers run after the built-in layers and can paint over them. This one gets the
    // original cell less the grid lines, while OnCustomCellDraw gets the enlarged R.
    if (OnDrawCell) {
        TRect e = ARect;
        e.Left += 1;
        e.Top += 1;
        e.Right -= GridLineWidth();
        e.Bottom -= GridLineWidth();
        OnDrawCell(this, rc, ARow, e, AState);
    }
    if (OnCustomCellDraw) OnCustomCellDraw(this, Canvas, rc, ARow, AState, R, false);

    // The focus rectangle comes last so that no event handler covers it. DrawFocusRect inverts
    // pixels, so a second call on the same rectangle would erase it.
    if (!FHideFocusRect && !opt.Contains(goRowSelect) && Focused()) {
        const TPoint base = BaseCell(rc, ARow);
        // Col() counts painted columns, so the stored column from BaseCell is mapped back before
        // the comparison.
        if (RemapColInv(base.X) == Col() && base.Y == Row()) {
            TRect f = R;
            InflateRect(f, GridLineWidth() - 1, GridLineWidth() - 1);
            f.Right -= 1;
            f.Bottom -= 1;
            Canvas->DrawFocusRect(f);
        }
    }
}

// ---- The text step ----------------------------------------------------------------------------

bool ZIzeDavudaVeda::SortIndicatorApplies(int RealCol, int ARow) {
    // The column qualifies as the main sort column or as a member of the sort index list. A fixed
    // column needs FixedCols() switched on as well, and the grid needs at least three rows.
    TSortSettings* ss = sortSettings_.get();
    return ss->Show() && ARow == ss->Row() && RowCount() > 2 && TBaseGrid::FixedRows() > 0 &&
           (RealCol == ss->Column() || sortIndexes_->FindIndex(RealCol) >= 0) &&
           (RealCol >= TBaseGrid::FixedCols() || ss->FixedCols());
}

void ZIzeDavudaVeda::DrawSortIndicatorAt(TCanvas* Canvas, int RealCol, int X, int Y) {
    // A column further down the sort order shows its mark only with IndexShow.
    if (sortIndexes_->FindIndex(RealCol) >= 1 && !sortSettings_->IndexShow()) return;
    DrawSortIndicator(Canvas, RealCol, X, Y);
}

ZIzeDavudaVeda::TextStepResult ZIzeDavudaVeda::DrawCellText(
    TCanvas* Canvas, int ACol, int ARow, int RealCol, int SelRow, TRect R, const TRect& CellBox,
    TGridDrawState AState, bool Selected, TCellGraphic* Graphic, int W, int H, bool ShowText,
    TCellHAlign GraphicHA, TAlignment HA, TVAlignment VA, bool WW, TColor PlainBrush, TColor PlainFont) {
    // Works in stages: selection colours, content kind, masking, filter glyph, backgrounds, then
    // one branch per kind. Width is filled in only by the HTML branch and by plain text beside a
    // graphic; the other returns leave its initial value.
    TextStepResult res;
    const int fixedCols = TBaseGrid::FixedCols(), fixedRows = TBaseGrid::FixedRows();
    const TGridOptions opt = Options();
    TColor anchor = urlColor_;
    // The focused cell keeps its normal look unless goDrawFocusSelected is on, and fixed cells are
    // left out altogether.
    if (Selected && (!AState.Contains(gdFocused) || opt.Contains(goDrawFocusSelected)) &&
        !IsFixed(RemapColInv(RealCol), SelRow)) {
        if (FShowSelection) {
            if (FSelectionColor != clNone) Canvas->Brush()->SetColor(FSelectionColor);
            if (FSelectionTextColor != clNone) Canvas->Font()->SetColor(FSelectionTextColor);
            anchor = FSelectionTextColor;
        } else if (!Focused() || HasCheckBox(RealCol, ARow)) {
            // With the selection hidden, the saved plain colours return when the grid has no focus
            // or the cell holds a check box.
            Canvas->Brush()->SetColor(PlainBrush);
            Canvas->Font()->SetColor(PlainFont);
        }
    }

    AnsiString text = GetFormattedCell(RealCol, ARow);
    RorArar::TTextType kind = RorArar::TextType(text, FEnableHTML);
    // The result is classified again, so a formula that yields HTML is drawn as HTML. A result
    // that still looks like a formula is shown as text instead of being calculated once more.
    if (kind == RorArar::ttFormula) {
        text = CalcCell(RealCol, ARow);
        kind = RorArar::TextType(text, FEnableHTML);
        if (kind == RorArar::ttFormula) kind = RorArar::ttText;
    }
    int markFrom = 0, markLen = 0;
    GetMarker(RealCol, ARow, markFrom, markLen);
    if (IsPassword(RealCol, ARow)) {
        // One mark per character: a Korean character is two bytes but one mark.
        AnsiString marks;
        // A two-byte character followed by "ab" is 4 bytes and gives 3 marks. A lead byte in last
        // place has no partner to skip and counts as one mark. Masking follows the formula step,
        // so a calculated value is masked too.
        for (std::size_t i = 0; i < text.size(); ++i) {
            marks += '*';
            if (cp949::IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ++i;
        }
        text = marks;
        kind = RorArar::ttText;
    }

    const bool filter = ARow == 0 && GetFilter(RealCol);
    if (filter) {
        TRect g = CellBox;
        // The glyph takes the right 16 pixels, or the whole cell when the column is narrower than
        // that.
        g.Left = std::max(g.Left, g.Right - 16);
        try {
            RorArar::DrawBitmapResourceTransp(Canvas, FixedColor(), g, "ZEGFILT");
        } catch (const Exception&) {
            // a program without the glyph shows the column without it
        }
    }

    // In disjunct mode a row or column outside the chosen set loses the selection colours set
    // above and gets the grid's own, which GetCellColor may then change. This waits until a drag
    // has ended.
    if (RealCol >= fixedCols && ARow >= fixedRows && !disjunctDragging_) {
        const bool disRow = mouseActions_->DisjunctRowSelect() && !GetRowSelect(SelRow);
        const bool disCol = mouseActions_->DisjunctColSelect() && !GetColSelect(RealCol);
        if (disRow || disCol) {
            anchor = urlColor_;
            Canvas->Brush()->SetColor(Color());
            Canvas->Font()->SetColor(Font()->Color());
            GetCellColor(RealCol, ARow, AState, Canvas->Brush(), Canvas->Font());
        }
    }

    // Both run before the text so that it lies on top, and before the ShowText test so that a cell
    // showing only a graphic still gets them.
    DrawCellWallpaper(Canvas, ACol, ARow, RealCol, CellBox, AState);
    DrawSelectionRectangle(Canvas, ACol, ARow, CellBox);
    if (!ShowText) return res;

    R.Left += xyOffset_.X;
    R.Right -= xyOffset_.X;
    R.Top += xyOffset_.Y;
    if (Graphic) {
        if (GraphicHA == haBeforeText) R.Left += W;
        if (GraphicHA == haAfterText) R.Right -= W;
        if (Graphic->CellVAlign == vaAboveText) R.Top += H;
        if (Graphic->CellVAlign == vaUnderText) R.Bottom -= H;
    }
    // Ordinary rows under nodes shift their text by the tree depth; node rows do not.
    if (RealCol == 0 && HasNodes() && !IsNode(ARow)) R.Left += NodeIndent(ARow);
    // Needed later because the plain-text sort mark is placed from the untrimmed cell, where the
    // graphic's width has to be added back.
    const int graphicOffset = Graphic && (GraphicHA == haLeft || (GraphicHA == haBeforeText && HA == taLeftJustify)) ? W : 0;
    const bool sortHere = SortIndicatorApplies(RealCol, ARow);
    const auto sortY = [&](const TRect& r) {
        // For a row from 0 to 20 this gives y = 10 for centre, 12 for bottom and 8 for top.
        return VA == vtaCenter ? r.Top + (r.Bottom - r.Top) / 2 : VA == vtaBottom ? r.Bottom - 8 : r.Top + 8;
    };
    const bool multiline = FMultilinecells;

    if (kind == RorArar::ttHTML) {
        if (filter) R.Right -= 18;
        R.Left -= 1;
        if (sortHere) R.Right -= 10;
        AnsiString anchorHit, plain, focused, title, id, value, type;
        int w = 0, h = 0, anchors = 0, index = 0;
        TRect anchorRect, controlRect;
        // HTMLDrawEx gets a copy, as R is still needed afterwards to place the sort mark.
        TRect hr = R;
        HTMLDrawEx(Canvas, text, hr, dynamic_cast<TCustomImageList*>(gridImages_), R.Left, R.Top, -1, 0, 1,
                   false, false, false, false, blinkPhase_, false, !FEnhTextSize, htmlButtonDown_, 0.0,
                   anchor, clNone, clNone, clGray, anchorHit, plain, focused, title, w, h, anchors, index, anchorRect,
                   controlRect, id, value, type, nullptr, dynamic_cast<TPictureContainer*>(pictureContainer_),
                   nullptr);
        res.Width = w + 2;
        if (sortHere) DrawSortIndicatorAt(Canvas, RealCol, R.Right + 2, sortY(R));
        return res;
    }
    if (kind == RorArar::ttRTF) {
        // A pen in the brush colour makes the filled rectangle borderless. The fill is skipped
        // where the system highlight stands in for a selection colour.
        Canvas->Pen()->SetColor(Canvas->Brush()->Color());
        if (!(AState.Contains(gdSelected) && !AState.Contains(gdFocused) && FSelectionColor == clNone))
            Canvas->Rectangle(R);
        // A clear brush keeps the text from painting its own background; solid is set again
        // because later layers fill with this brush.
        Canvas->Brush()->SetStyle(bsClear);
        RTFPaint(RealCol, ARow, Canvas, R);
        Canvas->Brush()->SetStyle(bsSolid);
        Canvas->Font()->SetColor(clBlack);
        return res;
    }
    if (kind == RorArar::ttUnicode) {
        const WideString wide = RorArar::DecodeWideStr(text);
        if (sortHere) {
            R.Right -= 10;
            DrawSortIndicatorAt(Canvas, RealCol, R.Right + 3, sortY(R));
        }
        Canvas->Pen()->SetColor(Canvas->Brush()->Color());
        // Fixed cells are not filled, since that would cover the gradient or button face
        // DrawGridCell has already painted.
        if (!(AState.Contains(gdSelected) && !AState.Contains(gdFocused) && FSelectionColor == clNone) &&
            !IsFixed(ACol, ARow))
            Canvas->Rectangle(R);
        unsigned flags = VertFlag(VA) | HorzFlag(HA);
        // Wrapped or multi-line text breaks at words; anything else stays on one line and ends in
        // an ellipsis when too long.
        flags |= WW || multiline ? DT_NOPREFIX | DT_WORDBREAK : DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE;
        Canvas->Brush()->SetStyle(bsClear);
        DrawTextW(Canvas, wide, -1, &R, flags);
        Canvas->Brush()->SetStyle(bsSolid);
        return res;
    }

    // Plain text, a URL, or a formula's value.
    TSortSettings* ss = sortSettings_.get();
    const bool sortCell = ss->Show() && ARow == ss->Row() && RealCol == ss->Column();
    if (sortCell && HA == taCenter) R.Left += 10;
    const int sortReserve = ss->Show() && ARow == 0 && RealCol == ss->Column() ? 14 : 0;
    // Tests the stored cell content, not the formatted text, so formatting does not decide whether
    // a cell counts as a link.
    const bool url = urlShow_ && RorArar::IsURL(GetCellEx(RealCol, ARow));
    const TFontStyles style = Canvas->Font()->Style();
    if (url) {
        if (!urlFull_) RorArar::StripURLProtocol(text);
        Canvas->Font()->SetStyle(style | fsUnderline);
        Canvas->Font()->SetColor(anchor);
    }
    unsigned flags = DT_EDITCONTROL;
    // Text of a single line without wrapping is cut down to that line and takes the single-line
    // flags; the ellipsis depends on FEnhTextSize.
    if (RorArar::LinesInText(text, multiline) == 1 && !WW) {
        AnsiString rest = text;
        text = RorArar::GetNextLine(rest, multiline);
        flags = FEnhTextSize ? DT_SINGLELINE | DT_END_ELLIPSIS : DT_SINGLELINE;
    } else if (WW && !multiline && FEnhTextSize) {
        flags |= DT_END_ELLIPSIS;
    }
    // Without wrapping, multiline cells get no flag so that their line breaks still count, and
    // other cells are forced onto one line.
    const unsigned wrapFlag = WW ? DT_WORDBREAK | DT_EDITCONTROL : (multiline ? 0u : unsigned(DT_SINGLELINE));
    flags = DrawTextBiDiModeFlags(flags | DT_NOPREFIX | DT_EXPANDTABS | wrapFlag | HorzFlag(HA) | VertFlag(VA));
    SetBkMode(Canvas, TRANSPARENT);
    // The room for the mark is taken from the side it will stand on: right of left-justified text,
    // otherwise left of it.
    if (HA == taLeftJustify) R.Right -= sortReserve;
    else R.Left += sortReserve;
    if (filter) R.Right -= 16;
    // DT_CALCRECT only measures and overwrites the rectangle it is given, so it works on a copy.
    // The 2 extra pixels keep a gap to the graphic.
    if (Graphic && !text.empty()) {
        TRect m = R;
        DrawText(Canvas, text, -1, &m, flags | DT_CALCRECT);
        res.Width = m.Right - R.Left + 2;
    }
    DrawText(Canvas, text, -1, &R, flags);
    if (markLen > 0)
        RorArar::DrawErrorLines(this, Canvas, text, R, Canvas->TextHeight("hg"), markFrom, markLen);
    // Back to the untrimmed cell, because the sort mark is placed from the cell edges.
    R = CellBox;
    if (filter) R.Right -= 16;
    if (sortHere) {
        // The cap keeps the mark inside the cell when the text is too long. In a cell from 0 to
        // 100, text 200 wide counts as 84, so the mark goes to 94 when left-justified and to 6
        // when right-justified.
        const int w = std::max(0, std::min(R.Right - R.Left - 16, Canvas->TextWidth(text)));
        int x = R.Left + 8;
        if (HA == taLeftJustify) x = R.Left + w + graphicOffset + 10;
        else if (HA == taRightJustify) x = R.Right - w - 10;
        DrawSortIndicatorAt(Canvas, RealCol, x, sortY(R));
    }
    if (urlShow_) Canvas->Font()->SetStyle(style & ~unsigned(fsUnderline));
    return res;
}

// ---- Wallpaper, selection rectangle, borders, tree lines --------------------------------------

void ZIzeDavudaVeda::DrawCellWallpaper(TCanvas* Canvas, int ACol, int ARow, int RealCol, const TRect& Cell,
                                       TGridDrawState AState) {
    // A cell with a colour of its own shows that instead of the wallpaper. The tests below leave
    // out cells of the wrong kind and cells painted as selected; a Cells() value other than
    // bcNormal and bcFixed covers both kinds.
    if (GetColors(RealCol, ARow) != clNone) return;
    const bool fixed = AState.Contains(gdFixed);
    const TBackGroundCells cells = backGround_->Cells();
    if (fixed ? cells == bcNormal : cells == bcFixed) return;
    const bool paintedSelected =
        FShowSelection && ((AState.Contains(gdSelected) && !AState.Contains(gdFocused)) ||
                           (AState.Contains(gdFocused) && Options().Contains(goDrawFocusSelected)));
    if (paintedSelected) return;
    TBitmap* bitmap = backGround_->Bitmap();
    const TBackGroundDisplay display = backGround_->Display();
    // A bitmap takes precedence: the gradient is reached only when there is none or it is empty.
    if (bitmap && !bitmap->Empty()) {
        const int bw = bitmap->Width(), bh = bitmap->Height();
        // A bitmap without width or height covers nothing.
        if (bw <= 0 || bh <= 0) return;
        SetBkMode(Canvas, TRANSPARENT);
        if (display != bdTile) {
            DrawWallPaperFixed(Canvas, Cell);
            return;
        }
        // The pattern starts at the first covered column and row, so it runs on unbroken from cell
        // to cell. Bitmap 100 wide, two columns of 64 before this one, lines of 1: sx = 130, ox =
        // 30, and the first tile starts 30 pixels further left.
        const int firstCol = cells != bcNormal ? 0 : TBaseGrid::FixedCols();
        const int firstRow = cells != bcNormal ? 0 : TBaseGrid::FixedRows();
        // Wide sums, because the heights of very many rows can exceed an int; the remainder is
        // smaller than the bitmap and fits again.
        long long sx = 0, sy = 0;
        for (int c = firstCol; c < ACol; ++c) sx += ColWidths(c) + GridLineWidth();
        for (int r = firstRow; r < ARow; ++r) sy += RowHeights(r) + GridLineWidth();
        const int ox = int(sx % bw), oy = int(sy % bh);
        for (int y = Cell.Top - 1 - oy; y < Cell.Bottom; y += bh)
            for (int x = Cell.Left - 1 - ox; x < Cell.Right; x += bw) {
                TRect part;
                const TRect tile = Rect(x, y, x + bw, y + bh);
                // Clipping each tile to the cell keeps the copy off the neighbours; the source
                // offset moves by the same amount.
                if (!IntersectRect(part, tile, Cell)) continue;
                BitBlt(Canvas, part.Left, part.Top, part.Width(), part.Height(), bitmap->Canvas(), part.Left - x,
                       part.Top - y, SRCCOPY);
            }
        return;
    }
    if ((display == bdGradientHorz || display == bdGradientVert) && backGround_->ColorTo() != clNone) {
        const bool horz = display == bdGradientHorz;
        const int total = horz ? Width() : Height();
        const int a = horz ? Cell.Left : Cell.Top;
        const int b = (horz ? Cell.Right : Cell.Bottom) - 1;
        // Each cell paints only its slice of a gradient spanning the whole control, so
        // neighbouring cells join without a step.
        const TColor from = RorArar::GradientAt(backGround_->Color(), backGround_->ColorTo(), 0, total, a);
        const TColor to = RorArar::GradientAt(backGround_->Color(), backGround_->ColorTo(), 0, total, b);
        Canvas->Brush()->SetColor(to);
        Canvas->Pen()->SetColor(to);
        RorArar::DrawGradient(Canvas, from, to, 128, Cell, horz);
    }
}

void ZIzeDavudaVeda::DrawSelectionRectangle(TCanvas* Canvas, int ACol, int ARow, const TRect& Cell) {
    if (!FSelectionRectangle) return;
    const TGridRect s = Selection();
    // Cells are painted one by one, so each draws just the sides it has on the rim of the
    // selection; inner cells draw nothing.
    if (ACol < s.Left || ACol > s.Right || ARow < s.Top || ARow > s.Bottom) return;
    const int lw = GridLineWidth();
    Canvas->Pen()->SetColor(clBlack);
    Canvas->Pen()->SetWidth(2);
    const int right = ACol == s.Right ? Cell.Right - 1 : Cell.Right;
    if (ACol == s.Left) {
        Canvas->MoveTo(Cell.Left - lw + 1, Cell.Bottom);
        Canvas->LineTo(Cell.Left - lw + 1, Cell.Top - lw);
    }
    if (ACol == s.Right) {
        Canvas->MoveTo(Cell.Right - 1, Cell.Bottom);
        Canvas->LineTo(Cell.Right - 1, Cell.Top - lw);
    }
    if (ARow == s.Top) {
        Canvas->MoveTo(Cell.Left - lw, Cell.Top - lw + 1);
        Canvas->LineTo(right, Cell.Top - lw + 1);
    }
    if (ARow == s.Bottom) {
        Canvas->MoveTo(Cell.Left - lw, Cell.Bottom);
        Canvas->LineTo(right, Cell.Bottom);
    }
    if (FSelectionResizer && ACol == s.Right && ARow == s.Bottom) {
        const TRect full = CellRect(ACol, ARow);
        // The brush colour is kept because the text step still fills with it afterwards.
        const TColor brush = Canvas->Brush()->Color();
        Canvas->Brush()->SetColor(clBlack);
        Canvas->FillRect(Rect(Cell.Right - 4, Cell.Bottom - 4, full.Right, full.Bottom));
        Canvas->Brush()->SetColor(brush);
    }
    Canvas->Pen()->SetWidth(1);
}

void ZIzeDavudaVeda::DrawCellBorders(TCanvas* Canvas, int RealCol, int ARow, TRect R) {
    TPen kept;
    kept.Assign(Canvas->Pen());
    TCellBorders borders;
    // GetCellBorder may change the canvas pen, so the pen was copied beforehand and is put back at
    // the end. The four pens below start from its result, and the event can restyle each side
    // separately.
    GetCellBorder(RealCol, ARow, Canvas->Pen(), borders);
    if (!borders.Empty()) {
        TPen left, top, right, bottom;
        left.Assign(Canvas->Pen());
        top.Assign(Canvas->Pen());
        right.Assign(Canvas->Pen());
        bottom.Assign(Canvas->Pen());
        if (OnGetCellBorderProp) OnGetCellBorderProp(this, ARow, RealCol, &left, &top, &right, &bottom);
        const int pw = Canvas->Pen()->Width();
        // Insets follow the canvas pen, not the per-side pens: width 1 gives 1 and width 3 gives
        // 2. An inset of 1 cancels the enlargement DrawGridCell made.
        const int dx = Options().Contains(goVertLine) ? (pw + 1) / 2 : 0;
        const int dy = Options().Contains(goHorzLine) ? (pw + 1) / 2 : 0;
        InflateRect(R, -dx, -dy);
        const int lw = GridLineWidth();
        if (borders.Contains(cbLeft)) {
            Canvas->SetPen(&left);
            Canvas->MoveTo(R.Left, R.Top);
            Canvas->LineTo(R.Left, R.Bottom);
        }
        if (borders.Contains(cbRight)) {
            Canvas->SetPen(&right);
            Canvas->MoveTo(R.Right - 1, R.Top);
            Canvas->LineTo(R.Right - 1, R.Bottom);
        }
        if (borders.Contains(cbTop)) {
            Canvas->SetPen(&top);
            const int y = lw == 0 ? R.Top + 1 : R.Top - lw;
            Canvas->MoveTo(R.Left, y);
            Canvas->LineTo(R.Right, y);
        }
        if (borders.Contains(cbBottom)) {
            Canvas->SetPen(&bottom);
            Canvas->MoveTo(R.Left, R.Bottom - 1);
            Canvas->LineTo(R.Right, R.Bottom - 1);
        }
    }
    Canvas->SetPen(&kept);
}

void ZIzeDavudaVeda::DrawTreeLines(TCanvas* Canvas, int ARow, TRect R) {
    Canvas->Pen()->SetColor(cellNode_->TreeColor());
    Canvas->Pen()->SetWidth(1);
    // The level is read, not made: a row without properties is at level 0.
    TCellProperties* p = GetGridObject(0, ARow);
    const int level = p ? p->NodeLevel() : 0;
    // The row's own line stands at x - 4. With x = 30, level 2 and a node indent of 12, the
    // ancestor lines below stand at 14 and 2.
    const int x = NodeIndent(ARow);
    const int mid = R.Top + (R.Bottom - R.Top) / 2;
    if (level > 0) {
        Canvas->MoveTo(x - 4, mid);
        Canvas->LineTo(cellNode_->ShowTreeFull() ? x + R.Right : x + 4, mid);
    }
    const int span = GetNodeSpanType(ARow);
    // Type 1 stops at the middle, closing the branch; type 2 runs on past the bottom to meet the
    // next row. Other types draw no line here.
    if (span == 1) {
        Canvas->MoveTo(x - 4, R.Top);
        Canvas->LineTo(x - 4, mid);
    } else if (span == 2) {
        Canvas->MoveTo(x - 4, R.Top);
        Canvas->LineTo(x - 4, R.Bottom + 4);
    }
    for (int k = 1; k <= level; ++k) {
        const int lx = x - cellNode_->NodeIndent() * k - 4;
        Canvas->MoveTo(lx, R.Top);
        Canvas->LineTo(lx, mid);
        Canvas->LineTo(lx, R.Bottom + 4);
    }
    Canvas->Pen()->SetStyle(psSolid);
}
