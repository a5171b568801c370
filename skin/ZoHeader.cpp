/*
 * Implements a header strip of sections that can be clicked, resized at their edges and dragged
 * into a new order. Section positions are not stored: GetSectionRect adds up the widths each time,
 * and painting and hit testing both build on it. Mouse handlers write a few index fields, where -1
 * means none, and SectionState turns them into the look of each section. A press leads either to a
 * resize or to a pressed section, which becomes a click or, after enough movement, a drag. Changes
 * to a section report back to the control through Changed, which repaints.
 */
#include "skin/ZoHeader.h"

#include "platform/rtl/Cp949.h"
#include "skin/ZoThemes.h"
#include "skin/ZoUtils.h"

// ---- Section --------------------------------------------------------------------------------
TZoHeaderSection::TZoHeaderSection(TCollection* Collection) : TCollectionItem(Collection) {}

// Null when the section belongs to no collection or to one of another type; callers have to allow
// for that.
TZoCustomHeaderControl* TZoHeaderSection::HeaderControl() const {
    auto* s = dynamic_cast<TZoHeaderSections*>(Collection());
    return s ? s->Owner() : nullptr;
}

// following tells whether the sections to the right move as well. SectionChanged here ignores it
// and repaints everything.
void TZoHeaderSection::Changed(bool following) {
    if (TZoCustomHeaderControl* h = HeaderControl()) h->SectionChanged(Index(), following);
}

// An automatic width is measured afresh on each call and is not held to the minimum or maximum.
// With margin 5, image 16, spacing 4 and text 40 it is 16 + 5 + 4 + 40 + 5 = 70.
int TZoHeaderSection::Width() const {
    if (!autoSize_) return width_;
    TZoCustomHeaderControl* h = HeaderControl();
    if (!h) return 2 * margin_;
    auto* self = const_cast<TZoHeaderSection*>(this);
    const int tw = h->GetTextSize(self).cx;
    if (h->GlyphCounts(self)) return h->GetImageSize(self).cx + margin_ + spacing_ + tw + margin_;
    return tw + 2 * margin_;
}

void TZoHeaderSection::SetWidth(int v) {
    if (v == width_) return;
    // A value above the maximum becomes the maximum; any other is raised to the minimum if it is
    // below it.
    width_ = v > maxWidth_ ? maxWidth_ : std::max(minWidth_, v);
    // With automatic sizing on, the stored width is not the one shown, so nothing needs
    // repainting.
    if (!autoSize_) Changed(true);
}

void TZoHeaderSection::SetAutoSize(bool v) {
    if (v == autoSize_) return;
    // Freezes the width now shown. This has to come before autoSize_ changes, because afterwards
    // Width() would return the old stored value.
    if (!v) width_ = Width();
    autoSize_ = v;
    Changed(true);
}

void TZoHeaderSection::SetMaxWidth(int v) {
    maxWidth_ = v;
    if (width_ > v) width_ = v;
    if (autoSize_) Changed(true);
}

void TZoHeaderSection::SetMinWidth(int v) {
    // A negative minimum counts as 0, and a stored width below the new minimum is raised to it at
    // once.
    minWidth_ = std::max(0, v);
    if (width_ < minWidth_) width_ = minWidth_;
    if (autoSize_) Changed(true);
}

void TZoHeaderSection::SetAlignment(TAlignment v) {
    if (v == alignment_) return;
    alignment_ = v;
    Changed(false);
}

void TZoHeaderSection::SetLayout(TZoHeaderGliphLayout v) {
    if (v == layout_) return;
    layout_ = v;
    Changed(false);
}

void TZoHeaderSection::SetStyle(TZoHeaderSectionStyle v) {
    if (v == style_) return;
    style_ = v;
    Changed(false);
}

void TZoHeaderSection::SetImageIndex(int v) {
    if (v == imageIndex_) return;
    imageIndex_ = v;
    // The image takes part in the width only under automatic sizing, so only then do the following
    // sections move. The setters below pass autoSize_ for the same reason.
    Changed(autoSize_);
}

void TZoHeaderSection::SetMargin(int v) {
    if (v == margin_) return;
    margin_ = v;
    Changed(autoSize_);
}

void TZoHeaderSection::SetShowImage(bool v) {
    if (v == showImage_) return;
    showImage_ = v;
    Changed(autoSize_);
}

void TZoHeaderSection::SetSpacing(int v) {
    if (v == spacing_) return;
    spacing_ = v;
    Changed(autoSize_);
}

void TZoHeaderSection::SetText(const WideString& v) {
    if (v == text_) return;
    text_ = v;
    Changed(autoSize_);
}

int TZoHeaderSection::GetLeft() const {
    TZoCustomHeaderControl* h = HeaderControl();
    return h ? h->GetSectionRect(Index()).Left : 0;
}

void TZoHeaderSection::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TZoHeaderSection*>(Source);
    if (!s) return TCollectionItem::Assign(Source);
    // The fields are copied directly rather than through the setters, so there is one repaint at
    // the end and no clamping halfway through.
    alignment_ = s->alignment_;
    allowClick_ = s->allowClick_;
    autoSize_ = s->autoSize_;
    imageIndex_ = s->imageIndex_;
    layout_ = s->layout_;
    margin_ = s->margin_;
    maxWidth_ = s->maxWidth_;
    minWidth_ = s->minWidth_;
    spacing_ = s->spacing_;
    style_ = s->style_;
    showImage_ = s->showImage_;
    text_ = s->text_;
    // Takes the width the source shows, which for an automatic one is measured and not its stored
    // value.
    width_ = s->Width();
    Changed(true);
}

AnsiString TZoHeaderSection::DisplayName() const {
    return text_.empty() ? TCollectionItem::DisplayName() : cp949::FromWide(text_);
}

// ---- Sections -------------------------------------------------------------------------------
TZoHeaderSections::TZoHeaderSections(TZoCustomHeaderControl* Header)
    : TCollection([Header](TCollection* c) { return Header->CreateSection(c); }), header_(Header) {}

// A null Item adds a newly created section. An Index outside the range leaves the section where
// SetCollection put it.
TZoHeaderSection* TZoHeaderSections::AddItem(TZoHeaderSection* Item, int Index) {
    if (!Item) return Add();
    Item->SetCollection(this);
    if (Index >= 0 && Index < Count()) Item->SetIndex(Index);
    return Item;
}

void TZoHeaderSections::Update(TCollectionItem* Item) {
    TCollection::Update(Item);
    // Changes to the collection wait for the next paint, unlike changes to a section's properties,
    // which RepaintNow shows at once.
    header_->Invalidate();
}

// ---- Header control -------------------------------------------------------------------------
TZoCustomHeaderControl::TZoCustomHeaderControl(TComponent* AOwner)
    : TZoCustomControl(AOwner), sections_(std::make_unique<TZoHeaderSections>(this)) {
    SetBevelSides(kbsAllSides);
    SetBevelInner(kbvSpace);
    SetBevelOuter(kbvSpace);
    SetBevelWidth(0);
    SetBorderWidth(0);
    SetUseThemedBorder(false);
    SetBounds(Left(), Top(), Width(), UseThemes() ? 21 : 17);
}

TZoCustomHeaderControl::~TZoCustomHeaderControl() = default;

// The collection calls this for each section it creates. A handler may supply a factory in cls; if
// it leaves it empty, a plain TZoHeaderSection is made.
TZoHeaderSection* TZoCustomHeaderControl::CreateSection(TCollection* Collection) {
    TZoHeaderSectionClass cls;
    if (OnCreateSectionClass) OnCreateSectionClass(this, cls);
    if (cls) return cls(Collection);
    return new TZoHeaderSection(Collection);
}

void TZoCustomHeaderControl::RepaintNow() {
    // Does nothing during destruction, and forces the paint only when a window handle exists, so
    // that setters can be called before there is one.
    if (Destroying()) return;
    Invalidate();
    if (HandleAllocated()) Update();
}

void TZoCustomHeaderControl::SectionChanged(int, bool) {
    // The whole strip: Qt draws only in the next paint, which is forced now.
    RepaintNow();
}

void TZoCustomHeaderControl::SetImages(TCustomImageList* v) {
    if (v == images_) return;
    // The registration with the old list is dropped before the new one is made. Notification
    // clears images_ if the list is freed first.
    if (images_) images_->RemoveFreeNotification(this);
    images_ = v;
    if (v) v->FreeNotification(this);
    RepaintNow();
}

void TZoCustomHeaderControl::SetHotTrack(bool v) {
    if (v == hotTrack_) return;
    hotTrack_ = v;
    Invalidate();
}

void TZoCustomHeaderControl::Notification(TComponent* AComponent, TOperation Operation) {
    TZoCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == images_) images_ = nullptr;
}

// ---- Geometry -------------------------------------------------------------------------------
TRect TZoCustomHeaderControl::GetSectionRect(int Index) const {
    const TRect b = GetBorderRect();
    // Checked first, so that a bad index raises the collection's error.
    TZoHeaderSection* s = sections_->Items(Index);
    // With the left border at 0 and widths 50, 70 and 30, index 2 gives 120 to 150.
    int left = b.Left;
    for (int i = 0; i < Index; ++i) left += sections_->Items(i)->Width();
    return {left, b.Top, left + s->Width(), b.Bottom};
}

// Returns -1 left of the strip and Count() beyond the last section. A point on a shared edge
// belongs to the section on the right: with widths 50 and 70, X = 50 gives 1.
int TZoCustomHeaderControl::GetSectionIndexAtPoint(int X) const {
    const TRect b = GetBorderRect();
    if (X < b.Left) return -1;
    int right = b.Left;
    for (int i = 0; i < sections_->Count(); ++i) {
        right += sections_->Items(i)->Width();
        if (right > X) return i;
    }
    return sections_->Count();
}

// Returns a gap between sections, from 0 to Count(), not a section index. The middle of a section
// decides: for section 1 at 50 to 120, X = 84 gives 1 and X = 85 gives 2.
int TZoCustomHeaderControl::GetDropPosition(int X) const {
    const int i = GetSectionIndexAtPoint(X);
    if (i + 1 > sections_->Count()) return sections_->Count();
    if (i == -1) return 0;
    const TRect r = GetSectionRect(i);
    return X < r.Left + r.Width() / 2 ? i : i + 1;
}

// Returns the section under the point, or -1, and tells whether the point lies in a resize area.
// Near an edge the result is the section to the left of it, since that is the one to be resized.
int TZoCustomHeaderControl::GetPtInSection(const TPoint& P, bool& OnResizeArea) const {
    OnResizeArea = false;
    const TRect b = GetBorderRect();
    const int n = sections_->Count();
    if (P.Y < b.Top || P.Y >= b.Bottom || P.X < b.Left || n == 0) return -1;
    int right = b.Left, edge = 0, i = 0;
    for (; i < n; ++i) {
        right += sections_->Items(i)->Width();
        // The search reaches past the right edge by the next section's catch width. With widths 50
        // and 70 and catch widths of 4, X = 52 still stops at section 0, while X = 54 goes on to
        // section 1.
        edge = right + sections_->Items(i + 1 < n ? i + 1 : i)->GetResizeCatchAreaWidth();
        if (P.X < edge || i == n - 1) break;
    }
    // In the same example X = 47 is in the resize area, as 50 - 47 is below 4, and X = 46 is plain
    // section 0.
    if (P.X < edge && right - P.X < sections_->Items(i)->GetResizeCatchAreaWidth()) {
        OnResizeArea = true;
        return i;
    }
    if (P.X <= right) return i;
    // Just past the last edge the split cursor shows, though nothing can be resized there.
    OnResizeArea = P.X - right <= 10;
    return -1;
}

// The section to show as hot. hotSection_ itself keeps its value over a resize area, where
// BeginSectionResize needs it.
int TZoCustomHeaderControl::GetMouseOnSectionIndex() const {
    return onResizeArea_ || draggingSection_ != -1 ? -1 : hotSection_;
}

// The pressed section counts only while the pointer is over it. Moving off it and releasing gives
// no click, while coming back before the release restores it. The range check covers sections
// removed since the press.
int TZoCustomHeaderControl::GetPressedSection() const {
    const int p = pressedSection_;
    if (p < 0 || p >= sections_->Count() || !sections_->Items(p)->AllowClick() || hotSection_ != p ||
        onResizeArea_ || draggingSection_ != -1)
        return -1;
    return p;
}

// The order of the tests sets the priority. During a drag the pressed and hot lookups both give
// -1, so the dragged section and the drop target show; if both are the same section, it appears as
// dragged out. A drop position of Count() matches no section.
TZoSectionState TZoCustomHeaderControl::SectionState(int Index) const {
    if (Index == GetPressedSection()) return TZoSectionState::ssPressed;
    if (Index == draggingSection_) return TZoSectionState::ssDraggedOut;
    if (Index == GetMouseOnSectionIndex()) return TZoSectionState::ssHot;
    if (Index == dropPosition_) return TZoSectionState::ssUnderDrag;
    return TZoSectionState::ssNormal;
}

// True only for a section that shows a real image; otherwise neither the image nor its spacing
// takes up room.
bool TZoCustomHeaderControl::GlyphCounts(TZoHeaderSection* Section) const {
    const TSize g = GetImageSize(Section);
    return Section->ShowImage() && (g.cx != 0 || g.cy != 0);
}

// Size 0 by 0 stands for no image: no list, or an index outside it.
TSize TZoCustomHeaderControl::GetImageSize(TZoHeaderSection* Section) const {
    if (images_ && Section->ImageIndex() >= 0 && Section->ImageIndex() < images_->Count())
        return {images_->Width(), images_->Height()};
    return {0, 0};
}

TSize TZoCustomHeaderControl::GetTextSize(TZoHeaderSection* Section) const {
    TCanvas* c = Canvas();
    c->SetFont(Font());
    const AnsiString text = cp949::FromWide(Section->Text());
    int tw = c->TextWidth(text);
    // The height comes from a fixed sample with a capital and a descender, so the text sits at the
    // same height in each section whatever its letters.
    const int th = text.empty() ? 0 : c->TextHeight("Pq");
    // This test also ends a recursion: Width() of an automatic section calls this method, so
    // Width() may be asked here only for a fixed one.
    if (!Section->AutoSize()) {
        // With width 60, margin 5, image 16 and spacing 4 the room is 60 - 10 - 20 = 30, so a text
        // of 45 is reported as 30.
        int room = Section->Width() - 2 * Section->Margin();
        if (GlyphCounts(Section)) room -= GetImageSize(Section).cx + Section->Spacing();
        // A section too narrow for any text has none, never a negative width.
        tw = std::max(0, std::min(tw, room));
    }
    return {tw, th};
}

// The rectangle is relative to the section's own corner; DrawSectionImage adds the position.
TRect TZoCustomHeaderControl::GetImageRect(TZoHeaderSection* Section) {
    const TSize g = GetImageSize(Section);
    const int tw = GetTextSize(Section).cx;
    const int w = Section->Width(), h = GetBorderRect().Height();
    const int m = Section->Margin(), sp = Section->Spacing();
    const bool left = Section->Layout() == hglGlyphLeft;
    int x;
    // Image, spacing and text are centred as one group. With width 100, image 16, spacing 4 and
    // text 40, the group takes 60 and starts at 20: the image goes to 20 on the left, or to 100 -
    // 20 - 16 = 64 on the right.
    if (Section->Alignment() == taCenter) x = left ? (w - (g.cx + sp + tw)) / 2 : w - (w - (g.cx + sp + tw)) / 2 - g.cx;
    else x = left ? m : w - m - g.cx;
    const int y = (h - g.cy) / 2;
    return {x, y, x + g.cx, y + g.cy};
}

// The counterpart of GetImageRect, also relative to the section; both have to use the same sums or
// text and image would overlap. Centred text gets a rectangle of its own width, while other
// alignments get all the room left and are aligned when drawn.
TRect TZoCustomHeaderControl::GetTextRect(TZoHeaderSection* Section) {
    const TSize g = GetImageSize(Section);
    const TSize t = GetTextSize(Section);
    const bool glyph = GlyphCounts(Section);
    const int w = Section->Width(), h = GetBorderRect().Height();
    const int m = Section->Margin(), sp = Section->Spacing();
    TRect r;
    if (Section->Layout() == hglGlyphLeft) {
        if (Section->Alignment() != taCenter) {
            r.Left = m + (glyph ? g.cx + sp : 0);
            r.Right = w - m;
        } else {
            // With the numbers from GetImageRect this gives 16 + 4 + 20 = 40, just after the image
            // and its spacing.
            r.Left = glyph ? g.cx + sp + (w - (g.cx + sp + t.cx)) / 2 : (w - t.cx) / 2;
            r.Right = r.Left + t.cx;
        }
    } else {
        if (Section->Alignment() != taCenter) {
            r.Left = m;
            r.Right = w - m - (glyph ? g.cx + sp : 0);
        } else {
            r.Left = glyph ? (w - (g.cx + sp + t.cx)) / 2 : (w - t.cx) / 2;
            r.Right = r.Left + t.cx;
        }
    }
    r.Top = (h - t.cy) / 2;
    r.Bottom = r.Top + t.cy;
    return r;
}

// ---- Painting -------------------------------------------------------------------------------
TRect TZoCustomHeaderControl::FloatingRect() const {
    // Only valid during a drag, because draggingSection_ is used as an index.
    const TRect b = GetBorderRect();
    return {draggedLeft_, b.Top, draggedLeft_ + sections_->Items(draggingSection_)->Width(), b.Bottom};
}

void TZoCustomHeaderControl::PaintBuffer() {
    PaintBackGround();
    for (int i = 0; i < sections_->Count(); ++i) PaintSection(i);
    PaintTailSection();
    TCanvas* c = Canvas();
    // Drawn after the other sections and the tail so that the dragged section floats on top.
    if (draggingSection_ != -1) DrawSection(sections_->Items(draggingSection_), FloatingRect(), TZoSectionState::ssDraggin);
    // The tracking line of a resize without FullDrag, until the release.
    if (resizingSection_ != -1 && !fullDrag_) {
        const TRect b = GetBorderRect();
        // The section keeps its old width until the release, so the line marks where its right
        // edge would go.
        const int x = GetSectionRect(resizingSection_).Left + trackedWidth_;
        FillRect(c, TRect{x, b.Top, x + 1, b.Bottom}, clBtnText);
    }
}

void TZoCustomHeaderControl::PaintBackGround() {
    TCanvas* c = Canvas();
    const int save = SaveDC(c->Handle());
    // Sections and tail cover the strip, so it is left out of the fill. With no sections there is
    // no tail either, and the whole client area has to be filled here.
    if (sections_->Count() > 0) {
        const TRect b = GetBorderRect();
        ExcludeClipRect(c->Handle(), b.Left, b.Top, b.Right, b.Bottom);
    }
    FillRect(c, GetClientRect(), clBtnFace);
    RestoreDC(c->Handle(), save);
}

void TZoCustomHeaderControl::PaintSection(int Index) {
    if (Index < 0 || Index >= sections_->Count()) return;
    TCanvas* c = Canvas();
    const TRect r = GetSectionRect(Index);
    // Saving and restoring the device context keeps this section's clipping from affecting the
    // next one.
    const int save = SaveDC(c->Handle());
    IntersectClipRect(c->Handle(), r.Left, r.Top, r.Right, r.Bottom);
    if (draggingSection_ != -1) {
        const TRect f = FloatingRect();
        // The place of the floating section is left out, as PaintBuffer draws that one later.
        ExcludeClipRect(c->Handle(), f.Left, f.Top, f.Right, f.Bottom);
    }
    DrawSection(sections_->Items(Index), r, SectionState(Index));
    RestoreDC(c->Handle(), save);
}

void TZoCustomHeaderControl::PaintTailSection() {
    const int n = sections_->Count();
    if (n == 0) return;
    TCanvas* c = Canvas();
    const TRect b = GetBorderRect();
    const int save = SaveDC(c->Handle());
    IntersectClipRect(c->Handle(), b.Left, b.Top, CurrentWidth(), b.Bottom);
    // Fills the strip from the last section's right edge to the end of the control with a button
    // face.
    DrawTailSection({GetSectionRect(n - 1).Right, b.Top, CurrentWidth(), b.Bottom});
    RestoreDC(c->Handle(), save);
}

void TZoCustomHeaderControl::DrawTailSection(const TRect& R) {
    TRect r = R;
    DrawFrameControl(Canvas()->Handle(), r, DFC_BUTTON, DFCS_BUTTONPUSH);
}

void TZoCustomHeaderControl::DrawSection(TZoHeaderSection* Section, const TRect& R, TZoSectionState State) {
    // Nothing, not even a frame, is drawn for a section less than 2 pixels wide.
    if (R.Width() < 2) return;
    using S = TZoSectionState;
    const bool sunk = State == S::ssPressed || State == S::ssDraggedOut || State == S::ssUnderDrag;
    // Text and image move one pixel down and right with a sunken frame.
    const int offset = sunk ? 1 : 0;
    TCanvas* c = Canvas();
    TRect r = R;
    if (State == S::ssDraggedOut) FillRect(c, r, cl3DDkShadow);
    else DrawFrameControl(c->Handle(), r, DFC_BUTTON, sunk ? DFCS_BUTTONPUSH | DFCS_FLAT : DFCS_BUTTONPUSH);
    // An owner-drawn section gets its frame or fill first; its handler then paints over it in
    // place of text and image.
    if (Section->Style() == hsOwnerDraw) {
        DoDrawSection(Section, R, State);
        return;
    }
    DrawSectionText(Section, R, State, offset);
    if (Section->ShowImage()) DrawSectionImage(Section, R, State, offset);
}

void TZoCustomHeaderControl::DrawSectionText(TZoHeaderSection* Section, const TRect& R, TZoSectionState State,
                                             int Offset) {
    TRect t = GetTextRect(Section);
    OffsetRect(t, R.Left + Offset, R.Top + Offset);
    // Keeps shifted or oversized text from reaching outside the section.
    IntersectRect(t, t, R);
    // Too narrow for text: nothing is drawn.
    if (t.Right <= t.Left || Section->Text().empty()) return;
    TCanvas* c = Canvas();
    c->SetFont(PaintFont());
    // A clear brush lets the button face show behind the letters.
    c->Brush()->SetStyle(bsClear);
    using S = TZoSectionState;
    if ((State == S::ssPressed || State == S::ssHot) && hotTrack_) c->Font()->SetColor(TColor(0xFF0000));
    else if (State == S::ssDraggedOut) c->Font()->SetColor(cl3DLight);
    const WideString text = FormatStr(c->Handle(), Section->Text(), t.Width());
    DrawText(c, text, t, DrawTextBiDiModeFlags(ZoAlignments[Section->Alignment()]));
}

void TZoCustomHeaderControl::DrawSectionImage(TZoHeaderSection* Section, const TRect& R, TZoSectionState,
                                              int Offset) {
    // A true result also means that images_ is set and the index lies within it, so Draw can use
    // both.
    if (!GlyphCounts(Section)) return;
    const TRect g = GetImageRect(Section);
    images_->Draw(Canvas(), g.Left + R.Left + Offset, g.Top + R.Top + Offset, Section->ImageIndex(), true);
}

void TZoCustomHeaderControl::DoDrawSection(TZoHeaderSection* Section, const TRect& R, TZoSectionState State) {
    if (OnDrawSection) OnDrawSection(this, Section, R, State);
}

// ---- States ---------------------------------------------------------------------------------
template <class T>
void TZoCustomHeaderControl::ChangeState(T& field, T v) {
    // The repaint is forced and immediate, so an unchanged value must not cause one on every mouse
    // move.
    if (v == field) return;
    field = v;
    RepaintNow();
}

void TZoCustomHeaderControl::SetMouseOnSectionIndex(int v) { ChangeState(hotSection_, v); }
void TZoCustomHeaderControl::SetMouseDownOnSectionIndex(int v) { ChangeState(pressedSection_, v); }
void TZoCustomHeaderControl::SetUnderDragSectionIndex(int v) { ChangeState(dropPosition_, v); }
void TZoCustomHeaderControl::SetDraggingSectionIndex(int v) { ChangeState(draggingSection_, v); }
void TZoCustomHeaderControl::SetMouseOnResizeArea(bool v) { ChangeState(onResizeArea_, v); }

// The index may be -1 while the resize flag is set, just past the last edge, so a resize has to
// check both.
void TZoCustomHeaderControl::TrackPointer(int X, int Y) {
    bool onEdge = false;
    SetMouseOnSectionIndex(GetPtInSection({X, Y}, onEdge));
    SetMouseOnResizeArea(onEdge);
}

// The pressed section is kept, so a press survives leaving the control.
void TZoCustomHeaderControl::MouseLeave() {
    TZoCustomControl::MouseLeave();
    SetMouseOnSectionIndex(-1);
    SetMouseOnResizeArea(false);
    SetUnderDragSectionIndex(-1);
}

// ---- Mouse ----------------------------------------------------------------------------------
void TZoCustomHeaderControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // The inherited handler may free the control; the guard stops before any member is touched.
    TControlFreeGuard guard(this);
    TZoCustomControl::MouseDown(Button, Shift, X, Y);
    if (guard.Freed() || Button != mbLeft || !Enabled()) return;
    // Kept as the start of the drag threshold and as the base for the grip offset.
    pressX_ = X;
    // A press without a move before it still finds its section.
    TrackPointer(X, Y);
    if (!onResizeArea_) SetMouseDownOnSectionIndex(GetMouseOnSectionIndex());
    // Reads hotSection_ directly, since GetMouseOnSectionIndex gives -1 over a resize area.
    if (hotSection_ != -1 && onResizeArea_) BeginSectionResize();
}

void TZoCustomHeaderControl::MouseMove(TShiftState Shift, int X, int Y) {
    TControlFreeGuard guard(this);
    TZoCustomControl::MouseMove(Shift, X, Y);
    if (guard.Freed()) return;
    // While a resize runs, the moves serve only that; hot section and cursor stay as they were.
    if (resizingSection_ != -1) {
        ContinueSectionResize(X);
        return;
    }
    TrackPointer(X, Y);
    // A drag starts only after more than 5 pixels: from a press at 100, 105 is still a click and
    // 106 starts it.
    if (pressedSection_ != -1 && std::abs(X - pressX_) > 5 && draggingSection_ == -1 && dragReorder_)
        BeginSectionDrag();
    if (draggingSection_ == -1) SetUnderDragSectionIndex(-1);
    else ContinueSectionDrag(X);
    SetCursor(onResizeArea_ ? crHSplit : crDefault);
}

void TZoCustomHeaderControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TControlFreeGuard guard(this);
    TZoCustomControl::MouseUp(Button, Shift, X, Y);
    if (guard.Freed()) return;
    if (pressedSection_ != -1) {
        // Has to be read before the next line clears the field it depends on.
        const int p = GetPressedSection();
        SetMouseDownOnSectionIndex(-1);
        if (p != -1 && draggingSection_ == -1) {
            DoSectionClick(sections_->Items(p));
            if (guard.Freed()) return;
        }
    }
    if (draggingSection_ != -1) EndSectionDrag();
    if (guard.Freed()) return;
    if (resizingSection_ != -1) EndSectionResize();
}

void TZoCustomHeaderControl::DoSectionClick(TZoHeaderSection* Section) {
    if (OnSectionClick) OnSectionClick(this, Section);
}

void TZoCustomHeaderControl::DoSectionResize(TZoHeaderSection* Section) {
    if (OnSectionResize) OnSectionResize(this, Section);
}

void TZoCustomHeaderControl::DoSectionTrack(TZoHeaderSection* Section, int Width, TZoSectionTrackState State) {
    if (OnSectionTrack) OnSectionTrack(this, Section, Width, State);
}

// ---- Resizing -------------------------------------------------------------------------------
void TZoCustomHeaderControl::BeginSectionResize() {
    resizingSection_ = hotSection_;
    TZoHeaderSection* s = sections_->Items(resizingSection_);
    // The distance from the press to the edge is kept so that the edge does not jump. An edge at
    // 120 pressed at 117 gives 3; with the section starting at 50, moving to 137 makes the width
    // 137 + 3 - 50 = 90.
    gripOffset_ = GetSectionRect(resizingSection_).Right - pressX_;
    trackedWidth_ = s->Width();
    DoSectionTrack(s, trackedWidth_, tsTrackBegin);
}

void TZoCustomHeaderControl::ContinueSectionResize(int X) {
    TZoHeaderSection* s = sections_->Items(resizingSection_);
    // Only the minimum applies to the tracked width; the maximum comes in when SetWidth stores it.
    trackedWidth_ = std::max(s->MinWidth(), X + gripOffset_ - GetSectionRect(resizingSection_).Left);
    if (fullDrag_) ResizeSection(resizingSection_, trackedWidth_);
    else RepaintNow();  // the tracking line moves
    // Resizing runs an event handler, and the resize may be over when it returns.
    if (resizingSection_ == -1) return;
    DoSectionTrack(sections_->Items(resizingSection_), trackedWidth_, tsTrackMove);
}

void TZoCustomHeaderControl::EndSectionResize() {
    const int i = resizingSection_;
    // With FullDrag the moves have already set the width.
    if (!fullDrag_) ResizeSection(i, trackedWidth_);
    DoSectionTrack(sections_->Items(i), trackedWidth_, tsTrackEnd);
    resizingSection_ = -1;
    RepaintNow();
}

void TZoCustomHeaderControl::ResizeSection(int Index, int Width) {
    TZoHeaderSection* s = sections_->Items(Index);
    const int old = s->Width();
    s->SetWidth(Width);
    // The event fires only when the width shown has changed, so a value clamped back to the old
    // width stays silent.
    if (s->Width() != old) DoSectionResize(s);
}

// ---- Reordering -----------------------------------------------------------------------------
void TZoCustomHeaderControl::BeginSectionDrag() {
    const int i = pressedSection_;
    const TRect r = GetSectionRect(i);
    // Here the grip is measured from the left edge. With that at 50 and a press at 80 it is -30,
    // so moving to 130 puts the floating section at 100.
    gripOffset_ = r.Left - pressX_;
    // Set before the dragging index, because that setter repaints at once and FloatingRect reads
    // this value.
    draggedLeft_ = r.Left;
    SetDraggingSectionIndex(i);
}

void TZoCustomHeaderControl::ContinueSectionDrag(int X) {
    draggedLeft_ = X + gripOffset_;
    // The left edge of the floating section, not the pointer, picks the drop position.
    SetUnderDragSectionIndex(GetDropPosition(draggedLeft_));
    RepaintNow();  // the floating section follows
}

void TZoCustomHeaderControl::EndSectionDrag() {
    TControlFreeGuard guard(this);
    int d = dropPosition_;
    const int s = draggingSection_;
    // The drop position counts the dragged section itself, so a move to the right loses one place:
    // section 0 dropped at position 2 ends with index 1. Section 1 dropped at 1 or 2 stays where
    // it is.
    if (s < d) --d;
    // -1 means there is no drop target, as after the pointer has left the control; the drag then
    // ends without events or a move.
    if (d != -1) {
        bool allow = true;
        if (OnSectionDrag) OnSectionDrag(this, sections_->Items(s), sections_->Items(d), allow);
        if (guard.Freed()) return;
        if (allow) {
            if (d != s) sections_->Items(s)->SetIndex(d);
            if (OnSectionEndDrag) OnSectionEndDrag(this);
            if (guard.Freed()) return;
        }
    }
    // The fields are set directly, so both changes show in one repaint.
    draggingSection_ = -1;
    dropPosition_ = -1;
    RepaintNow();
}

void TZoCustomHeaderControl::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CM_FONTCHANGED:
    case CM_SYSCOLORCHANGE:
        // Widths and positions are measured when needed, so a new font or colour needs nothing but
        // a repaint.
        Invalidate();
        return;
    default:
        TZoCustomControl::Dispatch(Message);
    }
}
