// The panel: construction, properties, copying and styling, alignment and messages.
#include "controls/VekPanel.h"

#include <algorithm>

#include "controls/PictureContainer.h"
#include "platform/controls/ImgList.h"

// Each callback captures this; the panel owns the objects that call back, so they do not outlive
// it. The members are built in the order the header declares them, and TAutoSize is handed this
// before the panel is complete, which works because its constructor only stores the pointer.
TCustomVekPanel::TCustomVekPanel(TComponent* AOwner)
    : TCustomPanel(AOwner),
      caption_(std::make_unique<TPanelCaption>()),
      statusBar_(std::make_unique<TPanelStatusBar>()),
      position_(std::make_unique<TPanelPosition>()),
      autoSize_(std::make_unique<TAutoSize>(this)),
      background_(std::make_unique<TPicture>()),
      pictureCache_(std::make_unique<THTMLPictureCache>()),
      shade_(std::make_unique<TBitmap>()),
      alive_(std::make_shared<bool>(true)) {
    background_->OnChange = [this](TObject*) { Invalidate(); };
    caption_->OnChange = [this](TObject*) { Invalidate(); };
    caption_->OnShadeChange = [this](TObject*) { ShadeHeader(); };
    caption_->OnStateChange = [this](TObject*) { StateChange(); };
    caption_->OnPositionChange = [this](TObject*) { CaptionPositionChanged(); };
    caption_->Font()->SetName("Tahoma");
    statusBar_->OnChange = [this](TObject*) { Invalidate(); };
    Font()->SetName("Tahoma");
    preCollapsColor_ = Color();
    SetNonClientHitTest(true);
}

TCustomVekPanel::~TCustomVekPanel() {
    *alive_ = false;
    // The window goes with the panel here: that is when a saving panel saves its place. A
    // store that cannot be written loses the place, not the program.
    if (position_->Save()) {
        // A destructor is noexcept by default, so an exception leaving it would end the program
        // through std::terminate.
        try {
            SavePosition();
        } catch (const Exception&) {
        }
    }
    if (styler_) styler_->RemoveFreeNotification(this);
}

AnsiString TCustomVekPanel::GetVersionComp() {
    const Cardinal v = GetVersionNr();
    return IntToStr(int(v >> 24)) + "." + IntToStr(int((v >> 16) & 0xFF)) + "." +
           IntToStr(int((v >> 8) & 0xFF)) + "." + IntToStr(int(v & 0xFF));
}

// ---- Properties ---------------------------------------------------------------------------
void TCustomVekPanel::SetText(const AnsiString& s) {
    htmlText_ = s;
    Invalidate();
    DoAutoSize();
}

void TCustomVekPanel::SetBackground(TPicture* p) {
    background_->Assign(p);
    Invalidate();
}

void TCustomVekPanel::SetBackgroundPosition(TBackgroundPosition p) {
    backgroundPosition_ = p;
    Invalidate();
}

void TCustomVekPanel::SetImages(TCustomImageList* v) {
    // Withdrawn before the new list is registered, so setting the same list again still ends with
    // a registration in place. Notification relies on it to clear the pointer.
    if (images_) images_->RemoveFreeNotification(this);
    images_ = v;
    if (v) v->FreeNotification(this);
    Invalidate();
}

void TCustomVekPanel::SetPictureContainer(TPictureContainer* v) {
    if (pictureContainer_) pictureContainer_->RemoveFreeNotification(this);
    pictureContainer_ = v;
    if (v) v->FreeNotification(this);
}

void TCustomVekPanel::SetStyler(TVekPanelStyler* v) {
    if (styler_) styler_->RemoveFreeNotification(this);
    styler_ = v;
    // Clearing the styler keeps the look it gave; nothing is put back.
    if (!v) return;
    v->FreeNotification(this);
    // While loading, property values can still arrive over the style, so DoLoaded applies it at
    // the end instead.
    if (!Loading()) AssignStyle(v->Settings());
}

void TCustomVekPanel::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomPanel::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // These components belong to others; without this the panel would go on using a pointer to a
    // destroyed one.
    if (AComponent == images_) images_ = nullptr;
    if (AComponent == pictureContainer_) pictureContainer_ = nullptr;
    if (AComponent == styler_) styler_ = nullptr;
}

void TCustomVekPanel::CaptionPositionChanged() {
    // Sizing comes first, since it can change the panel's size and the shading is built for the
    // size it ends with.
    DoAutoSize();
    ShadeHeader();
    Invalidate();
}

// ---- Copying and styling --------------------------------------------------------------------
void TCustomVekPanel::Assign(TPersistent* Source) {
    // The cast yields null for a null source as well as for another class, so both raise here,
    // before any property has changed.
    auto* s = dynamic_cast<TCustomVekPanel*>(Source);
    if (!s) throw EInvalidCast("Invalid class typecast");
    // Collaps, Width, BorderWidth, the indents, LineSpacing, GradientDirection, Ellipsis,
    // Buffered, AutoSize, the styler and the event handlers are not copied, so this is not a full
    // clone.
    anchorHint_ = s->anchorHint_;
    autoHideChildren_ = s->autoHideChildren_;
    SetBackground(s->Background());
    SetBackgroundPosition(s->backgroundPosition_);
    SetBevelInner(s->BevelInner());
    SetBevelOuter(s->BevelOuter());
    SetBevelWidth(s->BevelWidth());
    SetBorderColor(s->borderColor_);
    SetBorderShadow(s->borderShadow_);
    SetBorderStyle(s->BorderStyle());
    canMove_ = s->canMove_;
    SetCanSize(s->canSize_);
    caption_->Assign(s->Caption());
    collapsColor_ = s->collapsColor_;
    collapsDelay_ = s->collapsDelay_;
    collapsSteps_ = s->collapsSteps_;
    SetColor(s->Color());
    SetColorTo(s->colorTo_);
    SetCursor(s->Cursor());
    SetEnabled(s->Enabled());
    TControl::SetFont(s->Font());
    fixedTop_ = s->fixedTop_;
    fixedLeft_ = s->fixedLeft_;
    fixedHeight_ = s->fixedHeight_;
    fixedWidth_ = s->fixedWidth_;
    freeOnClose_ = s->freeOnClose_;
    SetHeight(s->Height());
    SetHint(s->Hint());
    hover_ = s->hover_;
    hoverColor_ = s->hoverColor_;
    hoverFontColor_ = s->hoverFontColor_;
    SetImages(s->images_);
    SetParentColor(s->ParentColor());
    SetParentFont(s->ParentFont());
    SetParentShowHint(s->ParentShowHint());
    SetPictureContainer(s->pictureContainer_);
    SetPopupMenu(s->PopupMenu());
    position_->Assign(s->Position());
    statusBar_->Assign(s->StatusBar());
    SetShadowColor(s->shadowColor_);
    SetShadowOffset(s->shadowOffset_);
    SetShowHint(s->ShowHint());
    showMoveCursor_ = s->showMoveCursor_;
    SetTabStop(s->TabStop());
    Tag = s->Tag;
    SetText(s->htmlText_);
    SetTextVAlign(s->textVAlign_);
    SetURLColor(s->urlColor_);
    SetVisible(s->Visible());
}

// Applies the look only: Height, Width, Hint, Text and Position in the settings are passed over,
// so one styler can serve panels of different sizes. A null argument is ignored.
void TCustomVekPanel::AssignStyle(TVekPanelSettings* Settings) {
    if (!Settings) return;
    const TVekPanelSettings::Values& v = Settings->Get();
    anchorHint_ = v.AnchorHint;
    autoHideChildren_ = v.AutoHideChildren;
    SetBevelInner(v.BevelInner);
    SetBevelOuter(v.BevelOuter);
    SetBevelWidth(v.BevelWidth);
    SetBorderColor(v.BorderColor);
    SetBorderShadow(v.BorderShadow);
    SetBorderStyle(v.BorderStyle);
    SetBorderWidth(v.BorderWidth);
    canMove_ = v.CanMove;
    SetCanSize(v.CanSize);
    caption_->Assign(Settings->Caption());
    SetCollaps(v.Collaps);
    collapsColor_ = v.CollapsColor;
    collapsDelay_ = v.CollapsDelay;
    collapsSteps_ = v.CollapsSteps;
    SetColor(v.Color);
    SetColorTo(v.ColorTo);
    SetCursor(v.Cursor);
    TControl::SetFont(Settings->Font());
    fixedTop_ = v.FixedTop;
    fixedLeft_ = v.FixedLeft;
    fixedHeight_ = v.FixedHeight;
    fixedWidth_ = v.FixedWidth;
    hover_ = v.Hover;
    hoverColor_ = v.HoverColor;
    hoverFontColor_ = v.HoverFontColor;
    SetIndent(v.Indent);
    SetShadowColor(v.ShadowColor);
    SetShadowOffset(v.ShadowOffset);
    SetShowHint(v.ShowHint);
    showMoveCursor_ = v.ShowMoveCursor;
    statusBar_->Assign(Settings->StatusBar());
    SetTextVAlign(v.TextVAlign);
    SetTopIndent(v.TopIndent);
    SetURLColor(v.URLColor);
}

// Adds the size and hint to the style; Text is still not applied.
void TCustomVekPanel::AssignSettings(TVekPanelSettings* Settings) {
    if (!Settings) return;
    AssignStyle(Settings);
    SetHeight(Settings->Get().Height);
    SetWidth(Settings->Get().Width);
    SetHint(Settings->Get().Hint);
}

// ---- Loading, bounds, alignment -------------------------------------------------------------
void TCustomVekPanel::DoLoaded() {
    TCustomPanel::DoLoaded();
    // A saved place is loaded first, so the origin and size recorded below are the restored ones
    // and not those set on the form.
    if (position_->Save()) LoadPosition();
    recordedOrigin_ = ClientOrigin();
    recordedWidth_ = Width();
    recordedHeight_ = Height();
    normalCursor_ = Cursor();
    preCollapsColor_ = Color();
    if (styler_) AssignStyle(styler_->Settings());
}

void TCustomVekPanel::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // The inherited call can run Resize and with it OnResize, which may free the panel; after that
    // no member may be touched, so the guard is asked first.
    TControlFreeGuard guard(this);
    TCustomPanel::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (guard.Freed()) return;
    // The size taken is compared, not the arguments, which the inherited call may have altered. A
    // move alone returns here without a repaint.
    if (Width() == lastWidth_ && Height() == lastHeight_) return;
    for (int i = 0; i < ControlCount(); ++i) Controls(i)->Invalidate();
    Invalidate();
    lastWidth_ = Width();
    lastHeight_ = Height();
}

void TCustomVekPanel::AlignControls(TControl* AControl, TRect& Rect) {
    if (caption_->Visible()) {
        // The maximum keeps an edge that is already further in: with a height of 20, a Top of 4
        // becomes 20 and a Top of 30 stays. For a left caption Height is the band's width.
        if (caption_->Position() == cpTop) Rect.Top = std::max(Rect.Top, caption_->Height());
        else Rect.Left = std::max(Rect.Left, caption_->Height());
    }
    TCustomPanel::AlignControls(AControl, Rect);
}

void TCustomVekPanel::Resize() {
    Invalidate();
    // The shading follows the width (a left caption's follows the height).
    if (shade_->Width() != Width() || caption_->Position() == cpLeft) {
        if (caption_->ShadeType() != stNormal) ShadeHeader();
    }
    // OnResize may free the panel.
    TControlFreeGuard guard(this);
    TCustomPanel::Resize();
    if (guard.Freed()) return;
    DoAutoSize();
}

void TCustomVekPanel::Synchronize() {
    // The cast gives null for no parent or another kind of parent, so outside a group nothing
    // happens.
    if (auto* g = dynamic_cast<TVekPanelGroup*>(Parent())) g->ChildPanelChanged(this);
}

void TCustomVekPanel::ShowHideChildren(bool Show) {
    for (int i = 0; i < ControlCount(); ++i) Controls(i)->SetVisible(Show);
}
