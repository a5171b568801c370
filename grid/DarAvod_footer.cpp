// The floating footer's panel: its paint in the three styles, the template of the custom
// preview and the per-column hints.
#include "controls/PictureContainer.h"
#include "grid/MiniHtml.h"
#include "grid/DarAvod.h"
#include "platform/controls/Forms.h"

// Paints the grid's footer and serves its hints. Paint works out the width the columns take and
// hands that area either to PaintLastRow, which draws the grid's last row column by column, or to
// PaintPreview, which shows one column of the current row or an HTML template filled from it. Both
// lay out from left to right and rely on rtlRight_, which holds a value only while Paint runs, to
// be mirrored. MouseMove and Dispatch share LastHintX, the column whose hint was last asked for.
TFooterPanel::TFooterPanel(ZIzeDavudaVeda* AOwner) : TCustomControl(AOwner), grid_(AOwner) {
    SetAlign(alBottom);
    SetHeight(0);
    SetBorderWidth(0);
}

TCanvas* ZIzeDavudaVeda::GetFooterCanvas() const { return footerPanel_->Canvas(); }

void TFooterPanel::CreateWnd() {
    TCustomControl::CreateWnd();
    TFloatingFooter* f = grid_->FloatingFooter();
    // A missing or hidden footer gets height 0, so the panel takes no room in the grid.
    SetHeight(f && f->Visible() ? f->Height() : 0);
}

// Each "<#n>" gives way to the text of column n in the current row: "A<#1>B" becomes "A", the
// cell's text, then "B". A tag that is no number, or names a column outside the grid, is dropped.
AnsiString TFooterPanel::HTMLColReplace(AnsiString S) {
    AnsiString res;
    for (;;) {
        const std::size_t at = S.find("<#");
        if (at == AnsiString::npos) break;
        const std::size_t close = S.find('>', at + 2);
        // An unclosed tag ends the template as it is.
        if (close == AnsiString::npos) break;
        res += S.substr(0, at);
        const AnsiString tag = S.substr(at + 2, close - at - 2);
        // The part already handled leaves S and the cell's text goes to res, so a cell that itself
        // contains "<#" is not expanded again.
        S.erase(0, close + 1);
        int n = 0;
        if (TryStrToInt(tag, n) && n >= 0 && n < grid_->ColCount() && grid_->Row() >= 0 &&
            grid_->Row() < grid_->RowCount())
            res += grid_->GetCellEx(n, grid_->Row());
    }
    return res + S;
}

// Gives the column plus one, so callers subtract one. With columns 64 wide, X = 100 adds up 64 and
// 128 and returns 2, meaning column 1. X at 0 or below returns 0, and X past the last column
// returns -1.
int TFooterPanel::ColumnIndexAt(int X) const {
    int sum = 0, idx = 0;
    while (sum < X && idx < grid_->ColCount()) sum += grid_->ColWidths(idx++);
    if (idx == grid_->ColCount() && sum < X) return -1;
    return idx;
}

int TFooterPanel::FooterWidth() const {
    int w = 0;
    for (int c = 0; c < grid_->FixedCols() && c < grid_->ColCount(); ++c) w += grid_->ColWidths(c);
    // Columns scrolled off between the fixed ones and LeftCol are not counted. PaintLastRow picks
    // its columns by the same rule, and the two must agree or the area will not fit the cells.
    for (int c = std::max(grid_->LeftCol(), grid_->FixedCols()); c < grid_->ColCount(); ++c)
        w += grid_->ColWidths(c);
    return w;
}

TRect TFooterPanel::Mirrored(const TRect& R) const {
    if (rtlRight_ < 0) return R;
    // The sides swap so that Left stays below Right: with rtlRight_ at 300, a rectangle from 10 to
    // 50 becomes 250 to 290.
    return TRect{rtlRight_ - R.Right, R.Top, rtlRight_ - R.Left, R.Bottom};
}

void TFooterPanel::Paint() {
    if (BiDiMode() != grid_->BiDiMode()) SetBiDiMode(grid_->BiDiMode());
    TCanvas* cv = Canvas();
    const TRect client = ClientRect();
    rtlRight_ = grid_->UseRightToLeftAlignment() ? client.Right : -1;
    struct TMirrorOff {
        int& r;
        // Runs on every way out of Paint, exceptions included, so Mirrored does nothing outside a
        // paint.
        ~TMirrorOff() { r = -1; }
    } mirrorOff{rtlRight_};
    // Laid out left to right from the client's left; Mirrored and MirrorX turn it round.
    TRect area = client;
    area.Right = std::min(client.Right, client.Left + FooterWidth());
    if (grid_->FloatingFooter()->FooterStyle() == fsFixedLastRow) PaintLastRow(area);
    else PaintPreview(area);
    // What lies beyond the columns shows the grid's colour.
    if (area.Right < client.Right) {
        cv->Brush()->SetColor(grid_->Color());
        cv->Pen()->SetColor(grid_->Color());
        cv->FillRect(Mirrored(TRect{area.Right, client.Top, client.Right, client.Bottom}));
    }
}

void TFooterPanel::PaintLastRow(const TRect& Area) {
    TCanvas* cv = Canvas();
    const TColor color = grid_->FloatingFooter()->Color();
    cv->Brush()->SetColor(color);
    cv->Pen()->SetColor(color);
    cv->FillRect(Mirrored(Area));
    const int r = grid_->RowCount() - 1;
    // Without rows only the background is painted.
    if (r < 0) return;
    const TGridOptions opt = grid_->Options();
    const bool soft = grid_->Look() == glSoft && !grid_->Flat();
    std::vector<int> cols;
    for (int c = 0; c < grid_->FixedCols() && c < grid_->ColCount(); ++c) cols.push_back(c);
    for (int c = std::max(grid_->LeftCol(), grid_->FixedCols()); c < grid_->ColCount(); ++c) cols.push_back(c);

    // Separators: a white edge at each column's left, a grey one at its right.
    const auto moveTo = [&](int x, int y) { cv->MoveTo(MirrorX(x), y); };
    const auto lineTo = [&](int x, int y) { cv->LineTo(MirrorX(x), y); };
    int x = Area.Left;
    for (int c : cols) {
        cv->Pen()->SetColor(clWhite);
        moveTo(x, Area.Bottom);
        if (opt.Contains(goFixedVertLine) && soft) lineTo(x, Area.Top);
        moveTo(x, Area.Top);
        // x now stands at the next column's left, so the grey line at x - 1 is the last pixel of
        // this column.
        x += grid_->ColWidths(c);
        if (opt.Contains(goFixedHorzLine) && soft) lineTo(x - 1, Area.Top);
        moveTo(x - 1, Area.Top);
        cv->Pen()->SetColor(TColor(0x808080));
        if (opt.Contains(goFixedVertLine)) lineTo(x - 1, Area.Bottom);
    }

    int left = Area.Left;
    for (int c : cols) {
        const bool fixed = c < grid_->FixedCols();
        // A merged cell takes its right edge from CellRect because it can span several columns. A
        // plain column 64 wide starting at 0 gets right = 63, and the next one starts at 64.
        const int right = grid_->IsMergedCell(grid_->RemapCol(c), r) ? grid_->CellRect(c, r).Right - 1
                                                                      : left + grid_->ColWidths(c) - 1;
        // A scrolling cell from 1 to 63 leaves pixel 0 to the white edge and pixel 63 to the grey
        // one.
        const TRect cell = Mirrored(TRect{fixed ? left : left + 1, Area.Top, right, Area.Bottom});
        if (!fixed) {
            const TColor own = grid_->GetColors(grid_->RemapCol(c), r);
            if (own != clNone) {
                cv->Brush()->SetColor(own);
                cv->FillRect(cell);
            }
        }
        // A merged block is drawn once, from its base cell; its other cells only move left along.
        if (grid_->IsBaseCell(grid_->RemapCol(c), r)) {
            // The handler replaces the grid's own drawing, but only for scrolling columns; fixed
            // ones are drawn by the grid.
            if (!fixed && grid_->OnFooterPaint) grid_->OnFooterPaint(this, c, cv, cell);
            else grid_->DrawGridCell(cv, c, r, cell, TGridDrawState{gdFixed});
        }
        left = right + 1;
    }
}

void TFooterPanel::PaintPreview(const TRect& LaidOut) {
    TCanvas* cv = Canvas();
    TFloatingFooter* f = grid_->FloatingFooter();
    // The area moves; its raised frame keeps its light from the top left.
    const TRect Area = Mirrored(LaidOut);
    cv->Brush()->SetColor(f->Color());
    cv->Pen()->SetWidth(1);
    cv->Pen()->SetColor(f->Color());
    cv->FillRect(Area);
    cv->Pen()->SetColor(TColor(0x808080));
    cv->MoveTo(Area.Left, Area.Bottom - 1);
    cv->LineTo(Area.Right - 1, Area.Bottom - 1);
    cv->LineTo(Area.Right - 1, Area.Top - 1);
    cv->Pen()->SetColor(TColor(0xFFFFFF));
    cv->MoveTo(Area.Right - 1, Area.Top);
    cv->LineTo(Area.Left, Area.Top);
    cv->LineTo(Area.Left, Area.Bottom);

    // The preview shows the current row's text as text, not as a selection.
    const TColor selText = grid_->SelectionTextColor();
    // The colour is changed on the grid itself, so restore must put it back on the early returns
    // below as well.
    grid_->SetSelectionTextColor(clBlack);
    struct TRestore {
        ZIzeDavudaVeda* g;
        TColor c;
        ~TRestore() { g->SetSelectionTextColor(c); }
    } restore{grid_, selText};

    if (f->FooterStyle() == fsColumnPreview) {
        // A column or row outside the grid shows nothing: painting never raises.
        if (f->Column() < 0 || f->Column() >= grid_->ColCount()) return;
        if (grid_->OnFooterPaint) grid_->OnFooterPaint(this, f->Column(), cv, Area);
        else if (grid_->Row() >= 0 && grid_->Row() < grid_->RowCount())
            grid_->DrawGridCell(cv, f->Column(), grid_->Row(), Area, TGridDrawState{});
        return;
    }
    // At design time the template is shown as written, with its tags neither replaced nor
    // rendered.
    if (ComponentState() & csDesigning) {
        TRect r = Area;
        DrawText(cv, f->CustomTemplate(), -1, &r, 0);
        return;
    }
    TRect r = Area;
    r.Top += 2;
    // HTMLDrawEx needs these for its results; nothing here reads them afterwards.
    AnsiString anchor, plain, focused, title, id, value, type;
    int w = 0, h = 0, anchors = 0, index = 0;
    TRect anchorRect, controlRect;
    HTMLDrawEx(cv, HTMLColReplace(f->CustomTemplate()), r,
               dynamic_cast<TCustomImageList*>(grid_->GridImages()), 0, 0, -1, 0, 1, false, false,
               false, false, false, false, !grid_->EnhTextSize(), false, 0.0, grid_->URLColor(),
               clNone, clNone, TColor(0x808080), anchor, plain, focused, title, w, h, anchors, index,
               anchorRect, controlRect, id, value, type, nullptr,
               dynamic_cast<TPictureContainer*>(grid_->PictureContainer()), this);
}

void TFooterPanel::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomControl::MouseMove(Shift, X, Y);
    const int idx = ColumnIndexAt(X);
    // LastHintX holds a column and idx a column plus one, hence the + 1. Moving to another column
    // cancels the hint that belongs to the old one.
    if (ShowHint() && LastHintX >= 0 && idx != LastHintX + 1) {
        if (Application) Application->CancelHint();
        LastHintX = idx - 1;
    }
}

void TFooterPanel::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CM_HINTSHOW: {
        auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
        // Without hint data idx is 0, which also keeps info from being read in the next line.
        const int idx = info ? ColumnIndexAt(info->CursorPos.X) : 0;
        if (grid_->OnGridHint && idx > 0) grid_->OnGridHint(grid_, grid_->RowCount() - 1, idx - 1, info->HintStr);
        LastHintX = ShowHint() && idx > 0 ? idx - 1 : -1;
        // A result of 0 lets the hint appear and 1 holds it back.
        Message.Result = ShowHint() ? 0 : 1;
        return;
    }
    case CM_MOUSELEAVE:
        TCustomControl::Dispatch(Message);
        // With no column remembered, the next move into the panel cancels nothing.
        LastHintX = -1;
        return;
    default:
        TCustomControl::Dispatch(Message);
    }
}
