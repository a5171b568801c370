// The search bar's panel: its controls, their places and glyphs, its painting and the
// events it passes on to the grid.
#include <algorithm>

#include "grid/DarAvod.h"
#include "grid/RorArar.h"

namespace {

// The bitmaps are registered before each lookup by resource name, so a button can be built no
// matter which grid or panel comes first.
void LoadGlyph(TBitmap* Target, const char* Name) {
    DarAvod::RegisterGridBitmaps();
    Target->LoadFromResourceName(HInstance, Name);
}

// The panel is passed both as constructor argument and as parent. Disabled may be null, as for the
// close button, which is not disabled anywhere here.
TDarAvodButton* NewButton(TSearchPanel* Panel, int Left, int Top, int Width, int Height, const char* Glyph,
                          const char* Disabled) {
    auto* b = new TDarAvodButton(Panel);
    b->SetParent(Panel);
    b->SetBounds(Left, Top, Width, Height);
    TBitmap g;
    LoadGlyph(&g, Glyph);
    b->SetGlyph(&g);
    if (Disabled) {
        TBitmap d;
        LoadGlyph(&d, Disabled);
        b->SetGlyphDisabled(&d);
    }
    return b;
}

// The find-previous button is as wide as its glyph, the gap and its caption need with a
// little room either side, never narrower than the 90 pixels of its neighbours; the
// highlight button follows it.
void FitToCaption(TSearchPanel* Panel) {
    // Text is measured once the application is up (a grid made before it keeps 90 until
    // its caption is set again).
    if (!Application) return;
    TDarAvodButton* b = Panel->FindPrevButton();
    TBitmap measure;
    measure.Canvas()->SetFont(b->Font());
    // With a glyph of 16, a spacing of 4 and a caption of 60 pixels, need is 20 + 60 + 16 = 96. At
    // left 235 the button then ends at 331 and the highlight button starts at 336. A caption of 40
    // needs 76, so 90 is kept and the highlight button stays at 330, where the constructor put it.
    const int glyph = b->Glyph()->Empty() ? 0 : b->Glyph()->Width() + b->Spacing();
    const int need = glyph + measure.Canvas()->TextWidth(b->Caption()) + 16;
    b->SetWidth(std::max(90, need));
    Panel->HighlightButton()->SetLeft(b->BoundsRect().Right + 5);
}

// An empty hint also switches ShowHint off.
void SetButtonHint(TControl* Control, const AnsiString& Hint) {
    Control->SetHint(Hint);
    Control->SetShowHint(!Hint.empty());
}

}  // namespace

TSearchPanel::TSearchPanel(TComponent* AOwner) : TCustomPanel(AOwner) {
    SetAlign(alBottom);
    // The bar starts with no height; the grid's SearchChanged gives it 32 pixels once the footer
    // is visible.
    SetHeight(0);
    SetBorderWidth(0);
    SetCaption("");

    // Texts come from a default set of footer values, so the bar has captions and hints before
    // SearchChanged first copies the real ones.
    const TSearchFooter::TValues defaults;
    FindNextCaption = defaults.FindNextCaption;
    FindPrevCaption = defaults.FindPrevCaption;
    HighLightCaption = defaults.HighLightCaption;
    MatchCaseCaption = defaults.MatchCaseCaption;
    HintClose = defaults.HintClose;
    HintFindNext = defaults.HintFindNext;
    HintFindPrev = defaults.HintFindPrev;
    HintHighlight = defaults.HintHighlight;

    edit_ = new TEdit(this);
    edit_->SetParent(this);
    edit_->SetBounds(25, 5, 110, edit_->Height());
    edit_->OnChange = [this](TObject* s) { EditChange(s); };

    findNext_ = NewButton(this, 140, 5, 90, 23, "ZEGARDOWN", "ZEGARDOWND");
    findNext_->SetCaption(FindNextCaption);
    // The edit starts empty, so there is nothing to find yet; EditChange enables this button,
    // find-previous and highlight together.
    findNext_->SetEnabled(false);
    findNext_->OnClick = [this](TObject* s) { ForwardClick(s); };

    findPrev_ = NewButton(this, 235, 5, 90, 23, "ZEGARUP", "ZEGARUPD");
    findPrev_->SetCaption(FindPrevCaption);
    findPrev_->SetEnabled(false);
    findPrev_->OnClick = [this](TObject* s) { BackwardClick(s); };

    close_ = NewButton(this, 5, 7, 14, 14, "ZEGCLOSE", nullptr);
    close_->SetParentFont(false);
    close_->SetShowCaption(false);
    TBitmap hot, down;
    LoadGlyph(&hot, "ZEGCLOSEH");
    LoadGlyph(&down, "ZEGCLOSED");
    close_->SetGlyphHot(&hot);
    close_->SetGlyphDown(&down);
    close_->OnClick = [this](TObject* s) { ExitClick(s); };

    highlight_ = NewButton(this, 330, 5, 90, 23, "ZEGHI", "ZEGHID");
    highlight_->SetCaption(HighLightCaption);
    highlight_->Font()->SetStyle(TFontStyles{});
    // As a check button it keeps a Down state, which the grid reads to decide whether matches are
    // marked.
    highlight_->SetStyle(tasCheck);
    highlight_->SetEnabled(false);
    highlight_->OnClick = [this](TObject* s) { HighlightClick(s); };

    // The find-previous button sized to its caption, and again for a new one (the footer's).
    findPrev_->SetWindowProc([this, prev = findPrev_->WindowProc()](TMessage& m) {
        // The previous window procedure runs first, so the measuring sees the new caption or font.
        // FitToCaption also moves highlight_, which is why this hook is installed only after that
        // button exists.
        prev(m);
        if (m.Msg == CM_TEXTCHANGED || m.Msg == CM_FONTCHANGED) FitToCaption(this);
    });
    // The caption was set before the hook was in place, so the first fit is made by hand. It must
    // precede the check box below, whose place depends on the highlight button's right edge.
    FitToCaption(this);

    matchCase_ = new TCheckBox(this);
    matchCase_->SetParent(this);
    matchCase_->SetBounds(highlight_->Visible() ? highlight_->BoundsRect().Right + 5 : highlight_->Left(), 8, 97, 17);
    matchCase_->SetCaption(MatchCaseCaption);

    ApplyHints();
}

void TSearchPanel::ApplyHints() {
    SetButtonHint(close_, HintClose);
    SetButtonHint(findNext_, HintFindNext);
    SetButtonHint(findPrev_, HintFindPrev);
    SetButtonHint(highlight_, HintHighlight);
}

void TSearchPanel::SetColorTo(TColor Value) {
    if (Value == colorTo_) return;
    colorTo_ = Value;
    Invalidate();
}

void TSearchPanel::Paint() {
    TCustomPanel::Paint();
    const TRect r = ClientRect();
    // clNone as the second colour means a plain fill with Color(); any other value gives a
    // gradient between the two.
    if (colorTo_ == clNone) {
        Canvas()->Brush()->SetStyle(bsSolid);
        Canvas()->Brush()->SetColor(Color());
        Canvas()->FillRect(r);
    } else {
        RorArar::DrawGradient(Canvas(), Color(), colorTo_, 32, r, false);
    }
}

void TSearchPanel::EditChange(TObject*) {
    // The buttons are brought up to date before the grid's handler runs and searches. Events may
    // be unassigned, and they pass the panel as sender, not the inner control.
    const bool any = !edit_->Text().empty();
    findNext_->SetEnabled(any);
    findPrev_->SetEnabled(any);
    highlight_->SetEnabled(any);
    if (OnEditChange) OnEditChange(this);
}

void TSearchPanel::ForwardClick(TObject*) {
    if (OnForwardClick) OnForwardClick(this);
}

void TSearchPanel::BackwardClick(TObject*) {
    if (OnBackwardClick) OnBackwardClick(this);
}

void TSearchPanel::ExitClick(TObject*) {
    if (OnExitClick) OnExitClick(this);
}

void TSearchPanel::HighlightClick(TObject*) {
    if (OnHighlightClick) OnHighlightClick(this);
}
