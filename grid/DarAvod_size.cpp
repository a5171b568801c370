// Sizing columns and rows to their cells, the row exchange of the sorts and the colour hook
// that measuring shares with painting. Sizing walks display columns and reads each cell
// from the real column shown there.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "grid/DarAvod.h"
#include "grid/RorArar.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/ScopeExit.h"

namespace {
// Text is measured on the grid's own canvas, so the measuring methods share its font as hidden
// state. MeasureFont sets that font for one cell and notes in measureFont_ which plain font is
// loaded: 0 for the grid's, 1 for the fixed cells', -1 for unknown. GetCellTextSize then measures
// with whatever font is loaded, so it has to come after MeasureFont, and code that changes the
// canvas font must put measureFont_ back to -1. The sizing methods add graphics, grid lines and
// offsets to the text size and pass the result through the configured limits. The remaining
// methods exchange rows for the sorts and fit the grid to its form.
bool HasLineBreak(const AnsiString& S) { return S.find_first_of("\r\n") != AnsiString::npos; }
}  // namespace

// Applies three layers in turn, the later one winning: the active cell's header look, the cell's
// own properties, then the event handler. ACol is a real column, so it goes through RemapColInv
// before it is compared with the display column Col().
void ZIzeDavudaVeda::GetCellColor(int ACol, int ARow, TGridDrawState AState, TBrush* ABrush,
                                  TFont* AFont) {
    if (FActiveCellShow) {
        const bool rowHeader = TBaseGrid::FixedCols() > 0 && RemapColInv(ACol) == 0 && ARow == Row();
        const bool colHeader = TBaseGrid::FixedRows() > 0 && ARow == 0 && RemapColInv(ACol) == Col();
        if (rowHeader || colHeader) {
            AFont->Assign(activeCellFont_.get());
            ABrush->SetColor(FActiveCellColor);
        }
    }
    if (HasCellProperties(ACol, ARow)) {
        TCellProperties* p = GetGridObject(ACol, ARow);
        // Each property has a value meaning "not set" (clNone, an empty style, size 0, an empty
        // name) that leaves the earlier layer alone. An empty style therefore cannot take away a
        // bold that the active header font brought in.
        if (p->BrushColor() != clNone) ABrush->SetColor(p->BrushColor());
        if (p->FontColor() != clNone) AFont->SetColor(p->FontColor());
        if (p->FontStyle() != TFontStyles()) AFont->SetStyle(p->FontStyle());
        if (p->FontSize() != 0) AFont->SetSize(p->FontSize());
        if (!p->FontName().empty()) AFont->SetName(p->FontName());
    }
    if (OnGetCellColor) OnGetCellColor(this, ARow, ACol, AState, ABrush, AFont);
}

void ZIzeDavudaVeda::GetCellPrintColor(int ACol, int ARow, TGridDrawState AState, TBrush* ABrush,
                                       TFont* AFont) {
    if (OnGetCellPrintColor) OnGetCellPrintColor(this, ARow, ACol, AState, ABrush, AFont);
}

void ZIzeDavudaVeda::CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos,
                                     int& SizingOfs) {
    // The base class decides first; the handlers below can only veto its result by turning State
    // back to gsNormal.
    TBaseGrid::CalcSizingState(X, Y, State, Index, SizingPos, SizingOfs);
    // Probe just left of and just above the point: the column or row whose border it is.
    TGridCoord c = MouseCoord(X - 6, Y);
    if (c.X >= 0 && c.Y >= 0 && c.Y < TBaseGrid::FixedRows() && OnColumnSize) {
        bool allow = true;
        OnColumnSize(this, c.X, allow);
        if (!allow) State = gsNormal;
    }
    c = MouseCoord(X, Y - 6);
    if (c.X >= 0 && c.Y >= 0 && c.X < TBaseGrid::FixedCols() && OnRowSize) {
        bool allow = true;
        OnRowSize(this, c.Y, allow);
        if (!allow) State = gsNormal;
    }
    // Stored after both vetoes, so a refused resize is remembered as gsNormal.
    pendingSizeState_ = State;
    pendingSizeIndex_ = Index;
}

void ZIzeDavudaVeda::UpdateAutoColSize(int ACol, int& Width) {
    if (OnUpdateColumnSize) OnUpdateColumnSize(this, ACol, Width);
}

// Returns false when the canvas already holds the wanted font and nothing was set. The remembered
// kind does not include ZoomStep, so a pass has to start with measureFont_ at -1 and keep one step
// throughout.
bool ZIzeDavudaVeda::MeasureFont(int ACol, int ARow, bool Fixed, int ZoomStep) {
    // Most cells measure in the plain grid or fixed font: the canvas keeps it between them.
    const bool plain = !HasCellProperties(ACol, ARow) && !OnGetCellColor && !FActiveCellShow;
    const int kind = Fixed ? 1 : 0;
    if (plain && measureFont_ == kind) return false;
    TCanvas* cv = Canvas();
    cv->Font()->Assign(Fixed ? fixedFont_.get() : Font());
    GetCellColor(ACol, ARow, TGridDrawState(), cv->Brush(), cv->Font());
    if (ZoomStep != 0) cv->Font()->SetSize(std::max(1, cv->Font()->Size() + ZoomStep));
    // A font shaped by properties, a handler or the active cell may suit this cell alone; -1 makes
    // the next call set the font again.
    measureFont_ = plain ? kind : -1;
    return true;
}

TPoint ZIzeDavudaVeda::GetCellTextSize(int ACol, int ARow, bool WordWrap) {
    AnsiString s = GetCellEx(ACol, ARow);
    // Leaves before the rotation step, so an empty cell measures 0 by 0 and does not get the 12
    // pixel margin of RotatedTextBox.
    if (s.empty()) return Point(0, 0);
    TCanvas* cv = Canvas();
    if (s.compare(0, 5, "{\\rtf") == 0) {
        // Measured in the font of the document's first character.
        std::vector<rtf::TTextRun> runs;
        if (rtf::ReadRuns(s, runs) && !runs.empty()) {
            if (!runs[0].FontName.empty()) cv->Font()->SetName(runs[0].FontName);
            if (runs[0].Size > 0) cv->Font()->SetSize(runs[0].Size);
            cv->Font()->SetStyle(runs[0].Style);
            // The font now belongs to this document, and the next plain cell must not take it for
            // the grid's.
            measureFont_ = -1;
        }
        CellToRich(ACol, ARow, richEdit_);
        s = richEdit_->Lines()->Text();
        // Text() closes the last line with a two-character line break; left in, it would send a
        // one-line text down the multi-line path below.
        if (s.size() >= 2) s.resize(s.size() - 2);
    } else if (FEnableHTML && s.find("</") != AnsiString::npos) {
        s = HTMLStrip(s);
    }
    TPoint size;
    if (!WordWrap && !HasLineBreak(s)) {
        const TSize e = cv->TextExtent(s);
        size = Point(e.cx, e.cy);
    } else {
        const int dc = RemapColInv(ACol);
        // Wrapped text is measured against the column's present width, so its height is right only
        // once the columns have their final widths. Without wrapping, or when the column has no
        // display place, the width is practically unlimited.
        const int w = WordWrap && dc >= 0 ? std::max(1, ColWidths(dc) - 2 * xyOffset_.X) : 0x7FFF;
        TRect r = Rect(0, 0, w, 0);
        DrawText(cv, s, -1, &r, DT_CALCRECT | DT_NOPREFIX | (WordWrap ? DT_WORDBREAK : 0u));
        size = Point(r.Width(), r.Height());
    }
    int angle = 0;
    if (IsRotated(ACol, ARow, angle)) size = RotatedTextBox(size.X, size.Y, angle);
    return size;
}

TPoint ZIzeDavudaVeda::RotatedTextBox(int W, int H, int Angle) {
    // The box around a W x H text turned by Angle: each side's projections add up (a
    // difference would shrink the box to nothing at 45 degrees for a square text).
    const double a = Angle * M_PI / 180.0;
    // For W = 100, H = 20 and 90 degrees, hs is 20, wc 0, hc 0 and ws 100, giving a box of 32 by
    // 112 with the margin. The absolute values make -90 degrees give the same box.
    const int hs = std::abs(int(std::trunc(H * std::sin(a)))), wc = std::abs(int(std::trunc(W * std::cos(a))));
    const int hc = std::abs(int(std::trunc(H * std::cos(a)))), ws = std::abs(int(std::trunc(W * std::sin(a))));
    return Point(hs + wc + 12, hc + ws + 12);
}

// Counts the lines held in the texts themselves, not those wrapping would add; AutoSizeRows uses
// it only when word wrap is off. The result is at least 1, even without columns.
int ZIzeDavudaVeda::MaxLinesInRow(int ARow) {
    if (!FMultilinecells) return 1;
    int most = 1;
    for (int c = 0; c < ColCount(); ++c)
        most = std::max(most, RorArar::LinesInText(GetCellEx(RemapCol(c), ARow), true));
    return most;
}

void ZIzeDavudaVeda::SizeToWidth(int ACol, bool GrowOnly) {
    const int c = RemapCol(ACol);
    const int lw = GridLineWidth();
    measureFont_ = -1;
    int widest = 0;
    // Columns repeat their texts (names, marks): each text is measured once per font.
    std::unordered_map<AnsiString, int> plainWidths[2];
    for (int i = 0; i < RowCount(); ++i) {
        // A text merged across columns is not this column's alone to fit.
        if (IsXMergedCell(c, i)) continue;
        const TPoint g = GetCellGraphicSize(c, i);
        if (g.X || g.Y) measureFont_ = -1;  // measuring a graphic may set the canvas font
        MeasureFont(c, i, ACol < TBaseGrid::FixedCols() || i < TBaseGrid::FixedRows(), zoomStep_);
        int w = g.X;
        // Only the two plain fonts have a width table, indexed by measureFont_; under a special
        // font the same text may have another width, so it is measured anew.
        if (measureFont_ >= 0) {
            auto& known = plainWidths[measureFont_];
            auto [it, added] = known.try_emplace(GetCellEx(c, i), 0);
            if (added) it->second = GetCellTextSize(c, i, false).X;
            w += it->second;
        } else {
            w += GetCellTextSize(c, i, false).X;
        }
        TCellGraphic* gr = GetCellGraphic(c, i);
        // Takes off in advance what the final sum adds, so a full-size graphic gives a column of
        // its own width: with g.X 64, lw 1 and an offset of 2, w is 58 and the sum 2 + 58 + 2 + 2
        // is 64 again.
        if (gr && gr->CellVAlign == vaFull) w = g.X - 2 * lw - xyOffset_.X - 2;
        widest = std::max(widest, w);
    }
    measureFont_ = -1;
    int width = 2 * lw + widest + xyOffset_.X + 2;
    if (GrowOnly && ColWidths(ACol) >= width) return;
    // The handler may change the width, but the limits are applied afterwards and have the last
    // word. It is not called when GrowOnly has already returned.
    UpdateAutoColSize(ACol, width);
    SetColWidths(ACol, RorArar::CheckLimits(width, autoSizeMinColWidth_, autoSizeMaxColWidth_));
}

void ZIzeDavudaVeda::SizeToHeight(int ARow, bool GrowOnly) {
    const int lw = GridLineWidth();
    measureFont_ = -1;
    int highest = 0;
    for (int i = 0; i < ColCount(); ++i) {
        const int c = RemapCol(i);
        if (IsYMergedCell(c, ARow)) continue;
        int h = 0;
        // A cell that is not a base cell adds no height of its own.
        if (IsBaseCell(c, ARow)) {
            const TPoint g = GetCellGraphicSize(c, ARow);
            if (g.X || g.Y) measureFont_ = -1;
            MeasureFont(c, ARow, ARow < TBaseGrid::FixedRows() || i < TBaseGrid::FixedCols(), zoomStep_);
            h = g.Y + GetCellTextSize(c, ARow, FWordWrap).Y;
            if (TCellGraphic* gr = GetCellGraphic(c, ARow)) {
                if (gr->CellVAlign == vaFull) h = g.Y - 2 * lw - xyOffset_.Y - 2;
                // A check box cell asks for the default row height, whatever its graphic and text
                // measured.
                if (gr->CellType == ctCheckBox || gr->CellType == ctDataCheckBox)
                    h = DefaultRowHeight();
            }
        }
        highest = std::max(highest, h);
    }
    measureFont_ = -1;
    const int height = 2 * lw + highest + xyOffset_.Y;
    if (GrowOnly && RowHeights(ARow) >= height) return;
    SetRowHeights(ARow, RorArar::CheckLimits(height, autoSizeMinRowHeight_, autoSizeMaxRowHeight_));
}

void ZIzeDavudaVeda::SizeToLines(int ARow, int Lines, int Extra) {
    TCanvas* cv = Canvas();
    cv->SetFont(Font());
    measureFont_ = -1;
    // One sample text stands for all lines, each given an eighth more as spacing: with h 16, three
    // lines and Extra 4 the height is 4 + 3 * 18 = 58.
    const int h = cv->TextHeight("gh");
    SetRowHeights(ARow, RorArar::CheckLimits(Extra + Lines * (h + h / 8), autoSizeMinRowHeight_,
                                             autoSizeMaxRowHeight_));
}

void ZIzeDavudaVeda::AutoSizeColumns(bool DoFixed, int Extra) {
    for (int c = DoFixed ? 0 : TBaseGrid::FixedCols(); c < ColCount(); ++c) {
        AutoSizeCol(c);
        // AutoSizeCol has already set a width; the extra is added to that and limited again, so it
        // cannot push the column past its maximum.
        if (Extra != 0)
            SetColWidths(c, RorArar::CheckLimits(ColWidths(c) + Extra, autoSizeMinColWidth_,
                                                 autoSizeMaxColWidth_));
    }
}

void ZIzeDavudaVeda::AutoSizeRows(bool DoFixed, int Extra) {
    // An empty grid sends no notifications at all, not even start and done.
    if (RowCount() == 0) return;
    ExportNotification(esExportStart, -1);
    for (int r = DoFixed ? 0 : TBaseGrid::FixedRows(); r < RowCount(); ++r) {
        ExportNotification(esExportNewRow, r);
        if (FWordWrap) {
            AutoSizeRow(r);
            if (Extra != 0)
                SetRowHeights(r, RorArar::CheckLimits(RowHeights(r) + Extra, autoSizeMinRowHeight_,
                                                      autoSizeMaxRowHeight_));
        } else {
            SizeToLines(r, MaxLinesInRow(r), Extra);
        }
    }
    ExportNotification(esExportDone, -1);
}

// Sizes both directions in one pass over the cells. Columns may shrink, because w restarts at 0
// and the first unmerged cell sets the width anew; rows are compared with their present height and
// only grow.
void ZIzeDavudaVeda::AutoSizeCells(bool DoFixed, int ExtraWidth, int ExtraHeight) {
    TUpdateScope update(this);
    measureFont_ = -1;
    for (int i = DoFixed ? 0 : TBaseGrid::FixedCols(); i < ColCount(); ++i) {
        const int c = RemapCol(i);
        int w = 0;
        for (int j = DoFixed ? 0 : TBaseGrid::FixedRows(); j < RowCount(); ++j) {
            const TPoint g = GetCellGraphicSize(c, j);
            if (g.X || g.Y) measureFont_ = -1;
            MeasureFont(c, j, i < TBaseGrid::FixedCols() || j < TBaseGrid::FixedRows());
            const TPoint t = GetCellTextSize(c, j, false);
            const int width = t.X + g.X + ExtraWidth + xyOffset_.X;
            const int height = t.Y + g.Y + ExtraHeight + xyOffset_.Y;
            if (!IsXMergedCell(c, j) && width > w) {
                const int d = RorArar::CheckLimits(width, autoSizeMinColWidth_, autoSizeMaxColWidth_);
                // Once the maximum is reached, wider cells change nothing: with a maximum of 100,
                // a cell of 150 sets 100, and a later one of 120 is limited to 100 and skipped.
                if (d > w) {
                    SetColWidths(i, d);
                    w = d;
                }
            }
            if (!IsYMergedCell(c, j) && height > RowHeights(j)) {
                const int e = RorArar::CheckLimits(height, autoSizeMinRowHeight_, autoSizeMaxRowHeight_);
                if (e > RowHeights(j)) SetRowHeights(j, e);
            }
        }
    }
    measureFont_ = -1;
}

void ZIzeDavudaVeda::SortSwapRows(int ARow1, int ARow2) {
    // Entry r of sortWork_ names the row that stood at r's content before the sort: exchanging 1
    // and 3 in 0, 1, 2, 3 gives 0, 3, 2, 1. QUnSort and the unsorted cell access rely on it, so it
    // must change with each exchange. Rows outside the list leave it untouched.
    if (ARow1 < sortWork_->Count() && ARow2 < sortWork_->Count() && ARow1 >= 0 && ARow2 >= 0) {
        const int t = sortWork_->GetInteger(ARow1);
        sortWork_->SetInteger(ARow1, sortWork_->GetInteger(ARow2));
        sortWork_->SetInteger(ARow2, t);
    }
    // With SingleColumn only this column's texts and records change places; the rows stay, so
    // selection and FSortRow are left alone.
    if (sortSettings_->SingleColumn()) {
        const int c = sortSettings_->Column();
        // The recorded edits of the column go where their cells go (SwapRows moves whole rows'
        // edits itself).
        if (UndoRedo()) UndoRedo()->RowsExchanged(RemapRowInv(ARow1), RemapRowInv(ARow2), c);
        const AnsiString t = GetCellEx(c, ARow1);
        TCellProperties* o = GetGridObject(c, ARow1);
        SetCellEx(c, ARow1, GetCellEx(c, ARow2));
        SetGridObject(c, ARow1, GetGridObject(c, ARow2));
        SetCellEx(c, ARow2, t);
        SetGridObject(c, ARow2, o);
        return;
    }
    SwapRows(ARow1, ARow2);
    if (mouseActions_->DisjunctRowSelect() && navigation_->MoveRowOnSort()) {
        const bool s1 = GetRowSelect(ARow1);
        SetRowSelect(ARow1, GetRowSelect(ARow2));
        SetRowSelect(ARow2, s1);
    }
    // FSortRow follows the current row through the exchanges, and the sort run later moves the
    // cursor there. The else matters: a second independent test would match the value just
    // assigned and undo it.
    if (FSortRow == ARow1) FSortRow = ARow2;
    else if (FSortRow == ARow2) FSortRow = ARow1;
}

// ---- The grid's and its form's size --------------------------------------------------------

void ZIzeDavudaVeda::InvalidateGridRect(const TGridRect& R) {
    if (!HandleAllocated()) return;
    TRect r = CellRect(R.Left, R.Top);
    UnionRect(r, r, CellRect(R.Right, R.Bottom));
    InvalidateRect(r);
}

void ZIzeDavudaVeda::GridResize(TObject* Sender) {
    if ((ComponentState() & csDesigning) || FDestroyingGrid || Destroying()) return;
    if (auto* f = dynamic_cast<TCustomForm*>(Sender); f && FSizeWithForm) {
        // The grid changes by as much as the form did since the remembered size: a form going from
        // 800 to 850 takes a grid of 400 to 450.
        const int w = Width() + f->Width() - formWidth_, h = Height() + f->Height() - formHeight_;
        // The form's size is remembered only when it was applied. If shrinking would leave no
        // grid, the old reference stays, and a later enlargement is still reckoned from it.
        if (w > 0 && h > 0) {
            SetBounds(Left(), Top(), w, h);
            formWidth_ = f->Width();
            formHeight_ = f->Height();
        }
    }
    // The form's own handler runs as before; what it throws is not the grid's to report.
    try {
        if (savedFormResize_) savedFormResize_(Sender);
    } catch (const std::exception&) {
    }
    if (columnSize_->Stretch() && StretchColumnInRange()) StretchColumn(columnSize_->StretchColumn());
}

void ZIzeDavudaVeda::WMSize() {
    if (searchPanel_ && searchPanel_->Visible()) searchPanel_->SetAlign(alBottom);
    bool stretched = false;
    if (columnSize_->Stretch() && StretchColumnInRange() && ColCount() > 0) {
        // A StretchColumn of -1 stands for the last column.
        const int sc = columnSize_->StretchColumn() == -1 ? ColCount() - 1 : columnSize_->StretchColumn();
        long long others = 0;
        for (int c = 0; c < ColCount(); ++c)
            if (c != sc) others += ColWidths(c);
        // Stretching happens only while the other columns leave room within the grid's width.
        if (others < Width()) {
            StretchColumn(columnSize_->StretchColumn());
            stretched = true;
        }
        if (HandleAllocated()) {
            const TScrollStyle bars = GetScrollBarsEx();
            if (bars == ssHorizontal || bars == ssBoth)
                ShowScrollBar(SB_HORZ, ClientWidth() < others + ColWidths(sc));
            if (bars == ssVertical || bars == ssBoth)
                ShowScrollBar(SB_VERT, VisibleRowCount() < RowCount() - TBaseGrid::FixedRows());
        }
        // After a stretch the base resize and the steps below are skipped.
        if (stretched) return;
    }
    TBaseGrid::Resize();
    SynchColumnsWithWidth();
    if ((backGround_->Display() == bdGradientHorz || backGround_->Display() == bdGradientVert) &&
        backGround_->ColorTo() != clNone)
        Invalidate();
    // Changing scroll bars can alter the client area and bring another size message; the nested
    // call stops here instead of recursing.
    if (inWMSize_) return;
    TFlagScope<bool> again(inWMSize_, true);
    UpdateScrollBars(false);
    if (flatInit_) {
        FlatShowScrollBar(SB_HORZ, VisibleColCount() + TBaseGrid::FixedCols() < ColCount());
        FlatShowScrollBar(SB_VERT, VisibleRowCount() + TBaseGrid::FixedRows() < RowCount());
    }
}
