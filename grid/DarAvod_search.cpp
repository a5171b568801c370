// Finding cells by text (Find, FindWide, FindFirst, FindNext, MatchCell) and the grid's side
// of the search bar: its handlers and the footer settings applied to it.
#include <algorithm>

#include "grid/DarAvod.h"
#include "grid/RorArar.h"

namespace {

// The position and full tests of one cell; Pos is 1-based, 0 when absent.
bool PlainMatch(int Pos, bool Equal, TFindParameters P) {
    const bool posOk = P.Contains(fnMatchStart) ? Pos == 1 : Pos > 0;
    const bool fullOk = !P.Contains(fnMatchFull) || Equal;
    return posOk && fullOk;
}

}  // namespace

// ---- Matching one cell ------------------------------------------------------------------------

bool ZIzeDavudaVeda::MatchCell(int ACol, int ARow, bool Wide) {
    const TFindParameters p = findParams_;
    const bool realCols = p.Contains(fnIncludeHiddenColumns);
    if (ACol < 0 || ARow < 0 || ARow >= RowCount() || ACol >= (realCols ? TotalColCount() : ColCount()))
        return false;
    const int col = realCols ? ACol : RemapCol(ACol);
    const bool matchCase = p.Contains(fnMatchCase);
    // Filter expressions and tag stripping know only the byte text.
    if (!Wide || p.Contains(fnMatchRegular) || p.Contains(fnIgnoreHTMLTags)) {
        AnsiString text = GetCellEx(col, ARow);
        if (p.Contains(fnIgnoreHTMLTags)) text = HTMLStrip(text);
        if (!matchCase) text = AnsiUpperCase(text);
        if (findText_ == "\"\"") return text.empty();
        if (p.Contains(fnMatchRegular)) return RorArar::MatchStrEx(findText_, text, matchCase);
        // Whole characters only: a letter never matches the trailing byte of a Korean one.
        return PlainMatch(AnsiPos(findText_, text), text == findText_, p);
    }
    WideString text = GetWideCells(col, ARow);
    if (!matchCase) text = WideUpperCase(text);
    if (findWideText_ == u"\"\"") return text.empty();
    const std::size_t at = findWideText_.empty() ? WideString::npos : text.find(findWideText_);
    return PlainMatch(at == WideString::npos ? 0 : int(at) + 1, text == findWideText_, p);
}

// ---- The scan -----------------------------------------------------------------------------------

void ZIzeDavudaVeda::SetFindTexts(const AnsiString& Bytes, const WideString& Wide, TFindParameters FindParams) {
    const bool matchCase = FindParams.Contains(fnMatchCase);
    findParams_ = FindParams;
    findText_ = matchCase ? Bytes : AnsiUpperCase(Bytes);
    findWideText_ = matchCase ? Wide : WideUpperCase(Wide);
}

TPoint ZIzeDavudaVeda::Find(TPoint StartCell, const AnsiString& S, TFindParameters FindParams) {
    SetFindTexts(S, cp949::ToWide(S), FindParams);
    return FindCell(StartCell, FindParams, false);
}

TPoint ZIzeDavudaVeda::FindWide(TPoint StartCell, const WideString& S, TFindParameters FindParams) {
    SetFindTexts(cp949::FromWide(S), S, FindParams);
    return FindCell(StartCell, FindParams, true);
}

TPoint ZIzeDavudaVeda::FindFirst(const AnsiString& S, TFindParameters FindParams) {
    findPos_ = Find(TPoint{-1, -1}, S, FindParams);
    return findPos_;
}

TPoint ZIzeDavudaVeda::FindNext() {
    findPos_ = Find(findPos_, findText_, findParams_);
    return findPos_;
}

TPoint ZIzeDavudaVeda::FindCell(TPoint StartCell, TFindParameters P, bool Wide) {
    const TPoint none{-1, -1};
    if (ColCount() == FixedCols() || ColCount() == 0 || RowCount() == FixedRows() || RowCount() == 0)
        return none;
    const bool realCols = P.Contains(fnIncludeHiddenColumns);
    const int lastGridCol = (realCols ? TotalColCount() : ColCount()) - 1;
    const int lastGridRow = RowCount() - 1;

    int c0, c1, r0, r1;
    if (P.Contains(fnIncludeFixed)) {
        c0 = 0;
        c1 = ColCount() - 1;
        r0 = 0;
        r1 = RowCount() - 1;
    } else {
        c0 = FixedCols();
        c1 = ColCount() - FixedRightCols() - 1;
        r0 = FixedRows();
        r1 = RowCount() - FixedFooters() - 1;
    }
    if (realCols) c1 += NumHiddenColumns();

    const bool fromFirst = StartCell.X == -1 && StartCell.Y == -1;
    // Far outside the grid the steps below would lead nowhere sensible (or overflow).
    if (!fromFirst && (StartCell.X < 0 || StartCell.Y < 0 || StartCell.X > lastGridCol ||
                       StartCell.Y > lastGridRow))
        return none;

    // The restrictions replace the bounds and the start in their dimension.
    auto restrict = [&](int Value, int Last, int& Lo, int& Hi, int& Start) {
        if (Value < 0 || Value > Last) return false;
        Lo = Hi = Value;
        if (!fromFirst) Start = Value;
        return true;
    };
    if (P.Contains(fnFindInCurrentRow) && !restrict(Row(), lastGridRow, r0, r1, StartCell.Y)) return none;
    if (P.Contains(fnFindInPresetRow) && !restrict(findPresetRow_, lastGridRow, r0, r1, StartCell.Y))
        return none;
    const int currentCol = realCols ? RemapCol(Col()) : Col();
    if (P.Contains(fnFindInCurrentCol) && !restrict(currentCol, lastGridCol, c0, c1, StartCell.X)) return none;
    if (P.Contains(fnFindInPresetCol) && !restrict(findPresetCol_, lastGridCol, c0, c1, StartCell.X))
        return none;

    // Inner runs along the scan line (columns of a row, or rows of a column), outer across.
    const bool rowWise = P.Contains(fnDirectionLeftRight);
    const bool back = P.Contains(fnBackward);
    const int i0 = rowWise ? c0 : r0, i1 = rowWise ? c1 : r1;
    const int o0 = rowWise ? r0 : c0, o1 = rowWise ? r1 : c1;
    int i, o;
    if (fromFirst) {
        i = back ? i1 : i0;
        o = back ? o1 : o0;
    } else {
        i = rowWise ? StartCell.X : StartCell.Y;
        o = rowWise ? StartCell.Y : StartCell.X;
        // One step on; a step past the end of a line starts the next line at its beginning
        // (keeping the column there would skip that line), past the last line the first
        // cell. A position before the bounds in scan order goes to their first cell.
        if (!back) {
            if (i <= i1) {
                ++i;
            } else if (o <= o1) {
                ++o;
                i = i0;
            } else {
                i = i0;
                o = o0;
            }
            if (o < o0) {
                i = i0;
                o = o0;
            } else if (i < i0) {
                i = i0;
            }
        } else {
            if (i >= i0) {
                --i;
            } else if (o >= o0) {
                --o;
                i = i1;
            } else {
                i = i1;
                o = o1;
            }
            if (o > o1) {
                i = i1;
                o = o1;
            } else if (i > i1) {
                i = i1;
            }
        }
    }

    if (!Wide) ExportNotification(esExportStart, -1);
    const int d = back ? -1 : 1;
    TPoint found = none;
    for (; found.X < 0 && o >= o0 && o <= o1; o += d, i = back ? i1 : i0) {
        for (; i >= i0 && i <= i1; i += d) {
            const int c = rowWise ? i : o, r = rowWise ? o : i;
            ExportNotification(esExportNewRow, r);
            if (MatchCell(c, r, Wide)) {
                found = TPoint{c, r};
                break;
            }
        }
    }
    if (found.X >= 0) {
        findPos_ = found;
        if (P.Contains(fnAutoGoto)) {
            SetRow(found.Y);
            // A hidden column has no place to go to; its row is current all the same.
            if (!realCols) SetCol(found.X);
            else if (!IsHiddenColumn(found.X)) SetCol(RemapColInv(found.X));
        }
    }
    if (!Wide) ExportNotification(found.X < 0 ? esExportDone : esExportFail, -1);
    return found;
}

// ---- The search bar ---------------------------------------------------------------------------------

void ZIzeDavudaVeda::SearchChanged(TObject*) {
    TSearchFooter* f = searchFooter_.get();
    TSearchPanel* p = SearchPanel();
    p->SetColor(f->Color());
    p->SetColorTo(f->ColorTo());
    p->FindNextCaption = f->FindNextCaption();
    p->FindPrevCaption = f->FindPrevCaption();
    p->HighLightCaption = f->HighLightCaption();
    p->MatchCaseCaption = f->MatchCaseCaption();
    p->HintClose = f->HintClose();
    p->HintFindNext = f->HintFindNext();
    p->HintFindPrev = f->HintFindPrev();
    p->HintHighlight = f->HintHighlight();
    p->FindNextButton()->SetCaption(p->FindNextCaption);
    p->FindPrevButton()->SetCaption(p->FindPrevCaption);
    p->HighlightButton()->SetCaption(p->HighLightCaption);
    p->MatchCaseBox()->SetCaption(p->MatchCaseCaption);

    const auto style = controlLook_->ControlStyle();
    for (TDarAvodButton* b : {p->FindNextButton(), p->FindPrevButton(), p->HighlightButton()}) {
        if (style == TControlLook::csFlat) b->SetFlat(true);
        if (style == TControlLook::csWinXP && !FAutoThemeAdapt) {
            b->SetAutoXPStyle(true);
            b->SetFlat(false);
        }
        if (style == TControlLook::csClassic) {
            b->SetAutoXPStyle(false);
            b->SetFlat(false);
        }
        if (FAutoThemeAdapt) {
            b->SetAutoThemeAdapt(true);
            b->SetFlat(true);
        }
    }

    p->HighlightButton()->SetVisible(f->ShowHighLight());
    p->CloseButton()->SetVisible(f->ShowClose());
    p->MatchCaseBox()->SetVisible(f->ShowMatchCase());
    p->FindPrevButton()->SetVisible(f->ShowFindPrev());
    p->FindNextButton()->SetVisible(f->ShowFindNext());
    p->ApplyHints();
    // After the highlight button, or in its place (as the find-previous button's width
    // leaves it).
    p->MatchCaseBox()->SetLeft(f->ShowHighLight() ? p->HighlightButton()->BoundsRect().Right + 5
                                                  : p->HighlightButton()->Left());
    p->FindNextButton()->SetHeight(f->ShowFindNext() ? 23 : 0);
    p->FindPrevButton()->SetHeight(f->ShowFindPrev() ? 23 : 0);
    p->HighlightButton()->SetHeight(f->ShowHighLight() ? 23 : 0);
    p->MatchCaseBox()->SetHeight(f->ShowMatchCase() ? 17 : 0);
    // The marks are the bar's own markup in the cells' texts: a hidden bar takes them away
    // rather than leave them for saves and exports with no button left to remove them.
    if (!f->Visible() && p->HighlightButton()->Down()) {
        p->HighlightButton()->SetDown(false);
        UnHilightInGrid(false);
    }
    p->SetHeight(f->Visible() ? 32 : 0);
    p->SetVisible(f->Visible());
    // The cells' paint area loses or regains the bar's band.
    Invalidate();
}

void ZIzeDavudaVeda::SearchEditChange(TObject*) {
    if (!searchFooter_->AutoSearch()) return;
    TSearchPanel* p = SearchPanel();
    const bool highlight = p->HighlightButton()->Down();
    TFindParameters params{fnAutoGoto};
    if (highlight) params << fnIgnoreHTMLTags;
    if (p->MatchCaseBox()->Checked()) params << fnMatchCase;
    if (searchFooter_->SearchActiveColumnOnly()) params << fnFindInCurrentCol;
    const int sc = searchFooter_->SearchColumn();
    if (sc >= 0 && sc < ColCount()) {
        params << fnFindInPresetCol;
        findPresetCol_ = sc;
    }
    const AnsiString text = p->Edit()->Text();
    if (text.empty()) {
        p->Edit()->SetColor(clWindow);
        UnHilightInGrid(false);
    } else {
        findPos_ = Find(TPoint{-1, -1}, text, params);
        if (findPos_.X < 0) {
            p->Edit()->SetColor(TColor(0x0000FF));
            UnHilightInGrid(false);
        } else {
            p->Edit()->SetColor(clWindow);
            ScrollInView(findPos_.X, findPos_.Y);
            UnHilightInGrid(false);
            if (highlight) HilightInGrid(false, false, text);
        }
    }
    ScrollAfterBarSearch();
}

void ZIzeDavudaVeda::SearchFromBar(bool Backward) {
    const AnsiString text = SearchPanel()->Edit()->Text();
    if (!searchFooter_->AutoSearch() && text != searchFooter_->LastSearch) findPos_ = TPoint{-1, -1};
    searchFooter_->LastSearch = text;
    TFindParameters params{fnAutoGoto};
    if (Backward) params << fnBackward;
    findPos_ = Find(findPos_, text, params);
    ScrollAfterBarSearch();
}

void ZIzeDavudaVeda::SearchForward(TObject*) { SearchFromBar(false); }
void ZIzeDavudaVeda::SearchBackward(TObject*) { SearchFromBar(true); }

void ZIzeDavudaVeda::SearchExit(TObject*) { searchFooter_->SetVisible(false); }

void ZIzeDavudaVeda::SearchHighLight(TObject*) {
    TSearchPanel* p = SearchPanel();
    if (p->HighlightButton()->Down()) HilightInGrid(false, false, p->Edit()->Text());
    else UnHilightInGrid(false);
}

// The found row is kept off the last two visible lines, where the bar's band may hide it;
// never past the top row that shows the last row.
void ZIzeDavudaVeda::ScrollAfterBarSearch() {
    const int visible = VisibleRowCount();
    if (Row() > TopRow() + visible - 2 && visible + FixedRows() < RowCount()) {
        const int top = std::min(TopRow() + 2, std::max(FixedRows(), RowCount() - visible));
        if (top > TopRow()) SetTopRow(top);
    }
}
