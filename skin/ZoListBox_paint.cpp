// The list box's painting: background, check boxes and the items of every list style.
#include "platform/rtl/Cp949.h"
#include "skin/ZoListBox.h"

// Paints the list box. PaintBuffer fills the background, then has DrawItems walk the layout and
// draw each item shown, its check box first and its content after. DrawItem picks the look from
// the list style, with Highlight and FocusRectFor shared between the styles. The check states,
// enabled flags, hot item and selection are read here but not changed. TrueTypeBmp is one glyph
// shared by all list boxes, so it has to be made by InitTrueTypeBmp before font items can show it.
TZoBitmap* TrueTypeBmp = nullptr;

void InitTrueTypeBmp() {
    // A second call keeps the glyph already made, and a missing resource leaves nullptr, which
    // DrawItem tests before drawing.
    if (TrueTypeBmp || !FindResource("ZO_LIST_TRUETYPE", RT_BITMAP)) return;
    TBitmap glyph;
    glyph.LoadFromResourceName(0, "ZO_LIST_TRUETYPE");
    TrueTypeBmp = new TZoBitmap();
    TrueTypeBmp->Assign(&glyph);
    TrueTypeBmp->AlphaBlend = true;
    TrueTypeBmp->PerformTransparent(KColor(255, 0, 255, 255));
}

void FreeTrueTypeBmp() {
    delete TrueTypeBmp;
    // Back to nullptr, so that a later InitTrueTypeBmp loads the glyph again.
    TrueTypeBmp = nullptr;
}

void TZoCustomListBox::PaintBuffer() {
    TZoCustomControl::PaintBuffer();
    DrawBackground();
    TCanvas* dc = Canvas()->Handle();
    const TRect b = GetBorderRect();
    // The clip keeps partly visible items off the border; restoring the DC ends it with this
    // paint.
    const int save = SaveDC(dc);
    IntersectClipRect(dc, b.Left, b.Top, b.Right, b.Bottom);
    DrawItems();
    RestoreDC(dc, save);
}

void TZoCustomListBox::DrawBackground() { FillRect(Canvas(), GetBorderRect(), Color()); }

void TZoCustomListBox::DrawItems() {
    WalkLayout([this](const TPlaced& p) {
        if (showCheckBoxes_) DrawCheckBox(p.Index, p.CheckBox);
        DrawItem(Canvas(), p.Index, p.Item);
        // False keeps the walk going; true would stop after this item.
        return false;
    });
}

void TZoCustomListBox::DrawCheckBox(int Index, const TRect& Rect) {
    TCanvas* dc = Canvas()->Handle();
    // Indexed without a check: states_ and enabled_ must be as long as the item list.
    const TCheckBoxState s = states_[std::size_t(Index)];
    const bool on = s != cbUnchecked;
    // The third state must show: grayed is drawn as the three-state box.
    const unsigned look = DFCS_BUTTONCHECK | (on ? DFCS_CHECKED : 0u) | (s == cbGrayed ? DFCS_BUTTON3STATE : 0u);
    TRect r = Rect;
    // A flat box turns raised while the mouse is over it, but only for an enabled item.
    if (!flat_ || (Index == hotCheckBox_ && enabled_[std::size_t(Index)])) {
        DrawFrameControl(dc, &r, DFC_BUTTON, look);
        return;
    }
    if (on) {
        DrawFrameControl(dc, &r, DFC_BUTTON, look | DFCS_FLAT);
        // Covers the frame DrawFrameControl drew, so that checked and unchecked flat boxes end
        // with the same shadow outline.
        DrawRect(Canvas(), Rect, clWindow);
    }
    DrawRect(Canvas(), RectOffset(Rect, -1), clBtnShadow);
}

void TZoCustomListBox::DoDrawItem(TCanvas* Canvas, int Index, const TRect& Rect, TOwnerDrawState State) {
    if (OnDrawItem && !(ComponentState() & csDestroying)) OnDrawItem(this, Canvas, Index, Rect, State);
}

void TZoCustomListBox::Highlight(TCanvas* c, int Index, const TRect& Rect, bool& selected) {
    selected = Selected(Index);
    if (!selected) return;
    FillRect(c, Rect, clHighlight);
    c->Font()->SetColor(clHighlightText);
}

void TZoCustomListBox::FocusRectFor(TCanvas* c, int Index, const TRect& Rect, bool selected) {
    // With multiple selection no focus rectangle is drawn.
    if (IsFocused() && !multiSelect_ && (selected || Index == itemIndex_)) ::DrawFocusRect(c, Rect, TColor(0));
}

void TZoCustomListBox::DrawItem(TCanvas* c, int Index, const TRect& Rect) {
    TRect t = Rect;
    t.Left += 2;
    // Taken afresh for each item, because the styles below recolour or rename the canvas font.
    c->SetFont(Font());
    c->Brush()->SetStyle(bsClear);
    const AnsiString text = items_->Get(Index);
    bool sel = false;
    switch (listStyle_) {
    case lbOwnerDrawFixed:
    case lbOwnerDrawVariable:
        if (OnDrawItem) {
            TOwnerDrawState state;
            if (Selected(Index)) state << odSelected;
            else if (Index == hotItem_) state << odHotLight;
            if (Index == itemIndex_ && IsFocused()) state << odFocused;
            DoDrawItem(c, Index, t, state);
            return;
        }
        // Without a handler the owner-draw styles are drawn as plain text.
        [[fallthrough]];
    case lbStandard: {
        if (text == "-") {
            // A separator returns before Highlight, so it shows neither selection nor focus. In an
            // item 16 high the line lies 7 below the top.
            const int y = t.Top + Rect.Height() / 2 - 1;
            MoveTo(c, t.Left + 3, y);
            LineTo(c, t.Right - 3, y, Font()->Color());
            return;
        }
        Highlight(c, Index, Rect, sel);
        if (!sel && Index == hotItem_) c->Font()->SetColor(clHighlight);
        const unsigned flags = wordWrap_ ? DT_WORDBREAK | DT_NOPREFIX : DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
        DrawText(c, cp949::ToWide(text), t, DrawTextBiDiModeFlags(flags));
        FocusRectFor(c, Index, Rect, sel);
        return;
    }
    case lbFonts:
    case lbFontSamples: {
        if (listStyle_ == lbFontSamples) c->Font()->SetName(text);
        Highlight(c, Index, Rect, sel);
        // In the font styles the item's object is a number holding flag bits, not a pointer to
        // use.
        const auto bits = std::uintptr_t(items_->GetObject(Index));
        if (TrueTypeBmp && (bits & TMPF_TRUETYPE))
            TrueTypeBmp->Draw(c, t.Left + (18 - TrueTypeBmp->Width()) / 2,
                              t.Top + (t.Height() - TrueTypeBmp->Height()) / 2, true);
        TRect r = t;
        r.Left += 22;
        DrawText(c, cp949::ToWide(text), r, DrawTextBiDiModeFlags(DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX));
        FocusRectFor(c, Index, Rect, sel);
        return;
    }
    case lbColors: {
        sel = Selected(Index);
        if (sel) FillRect(c, Rect, clHighlight);
        FocusRectFor(c, Index, Rect, sel);
        const TRect swatch = RectOffset(t, -4);
        TColor colour;
        if (ItemColor(text, colour)) FillRect(c, swatch, colour);
        DrawRect(c, swatch, clBlack);
        return;
    }
    case lbColorNames: {
        Highlight(c, Index, Rect, sel);
        // 20 x 14, centred: in an item 16 high it runs from 1 to 15 below the top.
        const TRect swatch{t.Left, t.Top + (t.Height() - 14) / 2, t.Left + 20, t.Top + (t.Height() - 14) / 2 + 14};
        TColor colour;
        if (ItemColor(text, colour)) FillRect(c, swatch, colour);
        DrawRect(c, swatch, clBlack);
        TRect r = t;
        r.Left += 24;
        // "clRed" is shown as "Red"; text without "cl" is shown whole.
        const AnsiString name = text.find("cl") != AnsiString::npos ? text.substr(std::min<std::size_t>(2, text.size())) : text;
        DrawText(c, cp949::ToWide(name), r, DrawTextBiDiModeFlags(DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX));
        FocusRectFor(c, Index, Rect, sel);
        return;
    }
    }
}
