// The tab control's painting: background, tabs (faces, glyphs, captions), the body's border
// and the scroll buttons, and the strip's repaint.
#include "platform/controls/ImgList.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/Cp949.h"
#include "skin/ZoBitmapUtils.h"
#include "skin/ZoTabControl.h"

// Paints back to front, and the order makes the picture. The tabs go first, then the body, whose
// fill covers the ends of the tabs reaching into it. The selected tab follows on top of the
// border, so it looks joined to the body, and the scroll buttons come last because tabs may run
// beneath them.
void TZoCustomTabControl::PaintBuffer() {
    if (!tabs_) return;
    // One layout for the whole paint: every tab's rectangle would ask for the rows again.
    TLayoutScope scope(this);
    // A transparent control has the parent's picture from the pipeline already.
    if (Designing() || !Transparent()) FillRect(Canvas(), TRect{0, 0, Width(), Height()}, Color());
    DrawTabs(false);
    DrawBorder();
    DrawTabs(true);
    if (GetScrlBtnsVisible()) {
        DrawLeftScrlBtn();
        DrawRightScrlBtn();
    }
}

// The first pass skips the selected tab in a single row but draws it with its row in multi-row
// mode; the second pass draws it again above the border.
void TZoCustomTabControl::DrawTabs(bool SelectedOnly) {
    Canvas()->Font()->Assign(Font());
    UpdateTabRows();
    const int count = GetTabCount();
    if (count == 0) return;
    if (SelectedOnly) {
        if (tabIndex_ >= 0 && tabIndex_ < count) DrawTab(tabIndex_);
        return;
    }
    if (multiLine_) {
        // From the outermost row inwards.
        const int A = GetTabRow(tabIndex_);
        auto row = [&](int r) {
            for (int i = RowStart(r); i <= rows_[std::size_t(r)].last; ++i) DrawTab(i);
        };
        // Each row's tabs reach down to the body, so an inner row must be painted after the outer
        // ones to stay visible. With 3 rows and row 2 selected the order is 1, 0, 2. With
        // ScrollOpposite each edge is handled separately, again ending with the row nearest the
        // body.
        if (!scrollOpposite_) {
            for (int r = A - 1; r >= 0; --r) row(r);
            for (int r = rowCount_ - 1; r >= A; --r) row(r);
        } else {
            for (int r = rowCount_ - 1; r >= A; --r) row(r);
            for (int r = 0; r < A; ++r) row(r);
        }
        return;
    }
    // The non-strict limit includes the tab cut by the edge, so it is painted in part instead of
    // leaving a gap.
    const int last = GetLastVisibleTab(false);
    for (int i = firstVisible_ < 0 ? 0 : firstVisible_; i <= count - 1 && i <= last; ++i)
        if (i != tabIndex_) DrawTab(i);
}

void TZoCustomTabControl::DrawTab(int Index) {
    if (Index < 0) return;
    Canvas()->Font()->Assign(Font());
    TRect r = GetTabRect(Index);
    const TTabPosition p = TabEdge(Index);
    // An owner-drawn tab gets no face, glyph or caption from the control; the handler finds the
    // control's font already on the canvas.
    if (ownerDraw_) {
        DoDrawTab(Index, r, Index == tabIndex_);
        return;
    }
    DrawTabFace(Index, p, r);
    if (usePages_ && images_) {
        const TZoCustomTabSheet* page = GetPage(GetPageIndexFromTabIndex(Index));
        if (page && page->ImageIndex() >= 0 && page->ImageIndex() < images_->Count()) {
            DrawTabGlyph(Index, p, r);
            // Reserves a square of one tab height for the glyph, at the end where DrawTabGlyph
            // places it: the bottom on the left edge, the top on the right edge, the left side
            // otherwise. The caption is centred in what remains.
            const int h = TabHeightOf();
            if (p == tpLeft) r.Bottom -= h;
            else if (p == tpRight) r.Top += h;
            else r.Left += h;
        }
    }
    // Testing tabPosition_ instead of p is enough, since a mirrored edge has the same orientation.
    // A caption with less than 9 pixels of length is left out.
    const bool vertical = tabPosition_ == tpLeft || tabPosition_ == tpRight;
    if ((vertical ? r.Height() : r.Width()) >= 9) DrawTabText(Index, p, r);
}

void TZoCustomTabControl::DrawTabFace(int Index, TTabPosition Position, TRect R) {
    TCanvas* c = Canvas();
    c->Font()->Assign(Font());
    const bool selected = Index == tabIndex_;
    // The selected tab grows by 2 pixels on all sides but the one facing the body: on top, 40 to
    // 80 by 2 to 24 becomes 38 to 82 by 0 to 24. InvalidateTabs widens its strip by the same 2
    // pixels.
    if (selected) {
        if (Position != tpBottom) R.Top -= 2;
        if (Position != tpTop) R.Bottom += 2;
        if (Position != tpRight) R.Left -= 2;
        if (Position != tpLeft) R.Right += 2;
    }
    const int L = R.Left, T = R.Top, Rt = R.Right, B = R.Bottom;
    const TColor face = clBtnFace, hl = clBtnHighlight, dark = cl3DDkShadow, shadow = clBtnShadow;
    auto line = [c](int x1, int y1, int x2, int y2, TColor colour) {
        MoveTo(c, x1, y1);
        LineTo(c, x2, y2, colour);
    };
    auto topLeft = [&] { line(L, T + 2, L + 3, T - 1, hl); };
    // The bare LineTo continues from where the previous line ended, so these calls cannot be
    // reordered; bottomLeft works the same way.
    auto topRight = [&] {
        line(Rt - 3, T, Rt - 2, T + 1, hl);
        LineTo(c, Rt, T + 3, dark);
        line(Rt - 2, T + 2, Rt - 1, T + 2, shadow);
    };
    auto bottomRight = [&] {
        line(Rt - 1, B - 3, Rt - 4, B, dark);
        line(Rt - 2, B - 3, Rt - 4, B - 1, shadow);
    };
    auto bottomLeft = [&] {
        line(L, B - 3, L + 2, B - 1, hl);
        LineTo(c, L + 2, B - 2, dark);
        LineTo(c, L + 2, B - 3, shadow);
    };
    // The dark line outermost, the shadow one pixel inside.
    auto rightSide = [&](int from, int to) {
        line(Rt - 1, from, Rt - 1, to, dark);
        line(Rt - 2, from, Rt - 2, to, shadow);
    };
    auto bottomSide = [&](int from, int to) {
        line(from, B - 1, to, B - 1, dark);
        line(from, B - 2, to, B - 2, shadow);
    };
    // Each case leaves out the line on the side facing the body, so that the tab's face runs into
    // it.
    switch (Position) {
    case tpTop:
        FillRoundRect(c, TRect{L + 1, T + 1, Rt - 1, B}, 4, face);
        // Squares off the lower corners that the rounded fill left open, where the tab meets the
        // body.
        FillRect(c, TRect{L + 1, T + 2, Rt - 1, B}, face);
        line(L + 3, T, Rt - 3, T, hl);
        line(L, T + 3, L, B - 1, hl);
        rightSide(T + 3, B - 1);
        topLeft();
        topRight();
        break;
    case tpBottom:
        FillRoundRect(c, TRect{L + 1, T, Rt - 1, B}, 4, face);
        FillRect(c, TRect{L + 1, T + 2, Rt - 1, B}, face);
        line(L, T, L, B - 3, hl);
        rightSide(T + 1, B - 3);
        bottomSide(L + 3, Rt - 3);
        bottomLeft();
        bottomRight();
        break;
    case tpLeft:
        FillRoundRect(c, TRect{L, T + 1, Rt, B - 1}, 4, face);
        FillRect(c, TRect{L + 2, T + 1, Rt, B}, face);
        line(L + 3, T, Rt - 1, T, hl);
        line(L, T + 3, L, B - 3, hl);
        bottomSide(L + 3, Rt - 1);
        topLeft();
        bottomLeft();
        break;
    case tpRight:
        FillRoundRect(c, TRect{L, T + 1, Rt, B - 1}, 4, face);
        FillRect(c, TRect{L, T + 1, Rt - 2, B - 1}, face);
        line(L, T, Rt - 3, T, hl);
        rightSide(T + 3, B - 3);
        bottomSide(L + 1, Rt - 3);
        topRight();
        bottomRight();
        break;
    }
    if (selected && IsFocused())
        DrawFocusRect(c, TRect{L + GetLeftMargin() + 1, T + GetTopMargin() + 1, Rt - GetLeftMargin() - 1,
                               B - GetTopMargin() - 1},
                      face);
}

void TZoCustomTabControl::DrawTabText(int Index, TTabPosition Position, TRect R) {
    TCanvas* c = Canvas();
    c->Font()->Assign(Font());
    const bool selected = Index == tabIndex_;
    if (selected) InflateRect(R, 1, 1);
    // The highlight needs no undoing here: the control's font is assigned again before the next
    // tab is drawn.
    if (hotTrack_ && Index == hotTab_) c->Font()->SetColor(clHighlight);
    TRect t = R;
    if (selected) InflateRect(t, -1, -1);
    // The caption uses just one tab height at the outer end, because the rest of an outer row's
    // rectangle lies behind the inner rows. A top tab spanning 2 to 64 with height 20 has its text
    // between 2 and 22.
    const int h = TabHeightOf();
    const WideString text = cp949::ToWide(tabs_->Get(Index));
    const unsigned flags = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
    c->Brush()->SetStyle(bsClear);
    switch (Position) {
    case tpTop: {
        const int top = t.Top;
        if (!selected) t.Top += 1;
        t.Bottom = top + h;
        ::DrawText(c, text, t, flags);
        break;
    }
    case tpBottom:
        t.Top = t.Bottom - h;
        ::DrawText(c, text, t, flags);
        break;
    case tpLeft:
        t.Right = t.Left + h;
        DrawVerticalText(c, text, t, flags, false);
        break;
    case tpRight:
        t.Left = t.Right - h;
        DrawVerticalText(c, text, t, flags, true);
        break;
    }
}

void TZoCustomTabControl::DrawTabGlyph(int Index, TTabPosition Position, TRect R) {
    const TZoCustomTabSheet* page = GetPage(GetPageIndexFromTabIndex(Index));
    if (!page || !images_) return;
    // Growing by 1 before shrinking by 3 shifts a selected tab's glyph one pixel: with the left
    // side at 10 it starts at 12 instead of 13.
    if (Index == tabIndex_) InflateRect(R, 1, 1);
    InflateRect(R, -3, -3);
    const int h = TabHeightOf();
    TPoint at{R.Left, R.Top};
    if (Position == tpLeft) at = {R.Left, R.Bottom - h};
    else if (Position == tpRight) at = {R.Right - h, R.Top};
    images_->Draw(Canvas(), at.X, at.Y, page->ImageIndex(), true);
}

// Fills the body and draws two nested edges, light at the upper left and dark at the lower right,
// for a raised look. The fill also hides the tab ends beneath it, so it has to run before the
// selected tab is drawn.
void TZoCustomTabControl::DrawBorder() {
    TCanvas* c = Canvas();
    c->Font()->Assign(Font());
    TRect b = GetBorderRect();
    FillRect(c, b, clBtnFace);
    DrawEdge(c, b, clBtnHighlight, cl3DDkShadow);
    InflateRect(b, -1, -1);
    DrawEdge(c, b, clBtnFace, clBtnShadow);
}

void TZoCustomTabControl::DrawLeftScrlBtn() {
    TRect r = GetLeftScrlBtnRect();
    // The button looks pushed just while it is held and the mouse is over it.
    DrawFrameControl(Canvas()->Handle(), r, DFC_SCROLL, DFCS_SCROLLLEFT | (GetLeftBtnPressed() ? unsigned(DFCS_PUSHED) : 0u));
}

void TZoCustomTabControl::DrawRightScrlBtn() {
    TRect r = GetRightScrlBtnRect();
    DrawFrameControl(Canvas()->Handle(), r, DFC_SCROLL, DFCS_SCROLLRIGHT | (GetRightBtnPressed() ? unsigned(DFCS_PUSHED) : 0u));
}

// Does nothing until there is a tab list, a parent and a window handle. When designing or buffered
// the whole control is invalidated; otherwise just the strip is, which spares the pages a repaint.
void TZoCustomTabControl::InvalidateTabs() {
    if (!tabs_ || !Parent() || !HandleAllocated()) return;
    if (Designing() || Performance() != kspNoBuffer) {
        Invalidate();
        return;
    }
    TRect strip{};
    // The scope stays open across Update, so a paint run from there nests in it and reuses the
    // measurements.
    TLayoutScope scope(this);
    for (int i = 0; i < GetTabCount(); ++i) {
        const TRect r = GetTabRect(i);
        // The first rectangle replaces the empty strip, and the later ones extend it. Without tabs
        // it stays empty and nothing is repainted.
        if (IsRectEmpty(strip)) strip = r;
        else UnionRect(strip, strip, r);
    }
    if (IsRectEmpty(strip)) return;
    if (tabPosition_ == tpLeft || tabPosition_ == tpRight) {
        InflateRect(strip, 2, 0);
        // The strip takes the control's full length, to include the scroll buttons and the space
        // left behind by tabs that moved or shrank.
        strip.Top = 0;
        strip.Bottom = Height();
    } else {
        InflateRect(strip, 0, 2);
        strip.Left = 0;
        strip.Right = Width();
    }
    // The platform paints only in paint events: the strip is painted by a paint forced now.
    InvalidateRect(strip);
    Update();
}
