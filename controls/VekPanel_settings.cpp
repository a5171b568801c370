// The panel's settings objects: caption, status bar, position, auto size, whole settings.
#include <algorithm>

#include "controls/VekPanel.h"

namespace {
// Copies a picture and its transparency into one of the caption's bitmaps.
void CopyBitmap(TBitmap* to, TBitmap* from) {
    // A null picture empties the target through Assign(nullptr); the owned TBitmap object itself
    // is kept, so a pointer handed out earlier still refers to it.
    if (from) to->Assign(from);
    else to->Assign(nullptr);
}

// dynamic_cast gives null for a null Source as well as for an unrelated type, so both throw before
// the calling Assign has copied anything. The status bar and whole-settings Assign methods don't
// use this helper and return silently instead.
template <class T>
T* SourceAs(TPersistent* Source, TPersistent* Self) {
    auto* src = dynamic_cast<T*>(Source);
    if (!src) throw EInvalidCast("Invalid class typecast");
    (void)Self;
    return src;
}

// An event with no handler attached is skipped, so the objects here can report changes before
// anyone listens.
void Call(const TNotifyEvent& e, TObject* sender) {
    if (e) e(sender);
}
}  // namespace

// ---- TPanelCaption --------------------------------------------------------------------------
TPanelCaption::TPanelCaption()
    : background_(std::make_unique<TBitmap>()), closeMinGlyph_(std::make_unique<TBitmap>()),
      closeMaxGlyph_(std::make_unique<TBitmap>()), maxGlyph_(std::make_unique<TBitmap>()),
      minGlyph_(std::make_unique<TBitmap>()), font_(std::make_unique<TFont>()) {
    // The default colour goes in before the handler is attached, so construction reports nothing.
    font_->SetColor(clHighlightText);
    font_->OnChange = [this](TObject*) { Changed(); };
}

TPanelCaption::~TPanelCaption() = default;

void TPanelCaption::Changed() { Call(OnChange, this); }

// OnShadeChange goes out before OnChange, so a handler that rebuilds the caption texture has run
// by the time the general change is announced. Setters whose value shapes the drawn band call this
// instead of Changed.
void TPanelCaption::ShadeChanged() {
    Call(OnShadeChange, this);
    Changed();
}

// Goes through the setters, so one call can raise many events; TVekPanelSettings::Assign wraps it
// in an update block to merge them. Text, gradient direction and MinMaxCaption are not copied
// here, and that caller copies them itself.
void TPanelCaption::Assign(TPersistent* Source) {
    auto* s = SourceAs<TPanelCaption>(Source, this);
    SetBackground(s->Background());
    SetButtonPosition(s->ButtonPosition());
    SetColor(s->Color());
    SetColorTo(s->ColorTo());
    SetCloseColor(s->CloseColor());
    SetCloseButton(s->CloseButton());
    SetCloseButtonColor(s->CloseButtonColor());
    SetCloseButtonHoverColor(s->CloseButtonHoverColor());
    SetCloseMinGlyph(s->CloseMinGlyph());
    SetCloseMaxGlyph(s->CloseMaxGlyph());
    SetFlat(s->Flat());
    SetFont(s->Font());
    SetHeight(s->Height());
    SetIndent(s->Indent());
    SetMaxGlyph(s->MaxGlyph());
    SetMinGlyph(s->MinGlyph());
    SetMinMaxButton(s->MinMaxButton());
    SetMinMaxButtonColor(s->MinMaxButtonColor());
    SetMinMaxButtonHoverColor(s->MinMaxButtonHoverColor());
    SetShadeLight(s->ShadeLight());
    SetShadeGrain(s->ShadeGrain());
    SetShadeType(s->ShadeType());
    SetShape(s->Shape());
    SetTopIndent(s->TopIndent());
    SetPosition(s->Position());
    SetVisible(s->Visible());
}

void TPanelCaption::SetBackground(TBitmap* v) {
    CopyBitmap(background_.get(), v);
    ShadeChanged();
}

void TPanelCaption::SetColor(TColor v) {
    if (v == v_.color) return;
    v_.color = v;
    ShadeChanged();
}

// There is no equality test, so setting the same colour again still raises OnChange.
void TPanelCaption::SetColorTo(TColor v) {
    v_.colorTo = v;
    Changed();
}

void TPanelCaption::SetCloseColor(TColor v) {
    if (v == v_.closeColor) return;
    v_.closeColor = v;
    Changed();
}

void TPanelCaption::SetCloseButton(bool v) {
    if (v == v_.closeButton) return;
    v_.closeButton = v;
    Changed();
}

void TPanelCaption::SetCloseButtonColor(TColor v) {
    if (v == v_.closeButtonColor) return;
    v_.closeButtonColor = v;
    Changed();
}

void TPanelCaption::SetCloseMinGlyph(TBitmap* v) {
    CopyBitmap(closeMinGlyph_.get(), v);
    Changed();
}

void TPanelCaption::SetCloseMaxGlyph(TBitmap* v) {
    CopyBitmap(closeMaxGlyph_.get(), v);
    Changed();
}

void TPanelCaption::SetFlat(bool v) {
    v_.flat = v;
    ShadeChanged();
}

void TPanelCaption::SetFont(TFont* v) {
    font_->Assign(v);
    Changed();
}

void TPanelCaption::SetGradientDirection(TGradientDirection v) {
    v_.gradientDirection = v;
    Changed();
}

void TPanelCaption::SetHeight(int v) {
    if (v == v_.height) return;
    v_.height = v;
    Changed();
}

void TPanelCaption::SetIndent(int v) {
    if (v == v_.indent) return;
    v_.indent = v;
    Changed();
}

void TPanelCaption::SetMaxGlyph(TBitmap* v) { CopyBitmap(maxGlyph_.get(), v); }
void TPanelCaption::SetMinGlyph(TBitmap* v) { CopyBitmap(minGlyph_.get(), v); }

void TPanelCaption::SetMinMaxButton(bool v) {
    if (v == v_.minMaxButton) return;
    v_.minMaxButton = v;
    Changed();
}

void TPanelCaption::SetMinMaxButtonColor(TColor v) {
    if (v == v_.minMaxButtonColor) return;
    v_.minMaxButtonColor = v;
    Changed();
}

// Reports through OnPositionChange and not OnChange, which is why TVekPanelSettings attaches a
// handler to both events.
void TPanelCaption::SetPosition(TCaptionPosition v) {
    if (v == v_.position) return;
    v_.position = v;
    Call(OnPositionChange, this);
}

void TPanelCaption::SetShadeLight(int v) {
    // Values under 200 are raised to 200: 150 is stored as 200, while 255 stays 255. ShadeHeader
    // later uses the low eight bits.
    v_.shadeLight = std::max(v, 200);
    ShadeChanged();
}

void TPanelCaption::SetShadeGrain(Byte v) {
    v_.shadeGrain = v;
    ShadeChanged();
}

void TPanelCaption::SetShadeType(TShadeType v) {
    v_.shadeType = v;
    ShadeChanged();
}

void TPanelCaption::SetShape(TCaptionShape v) {
    v_.shape = v;
    ShadeChanged();
}

void TPanelCaption::SetText(const AnsiString& v) {
    text_ = v;
    Changed();
}

void TPanelCaption::SetTopIndent(int v) {
    if (v == v_.topIndent) return;
    v_.topIndent = v;
    Changed();
}

// Raises OnChange first and OnStateChange second, even when the value is the same as before.
void TPanelCaption::SetVisible(bool v) {
    v_.visible = v;
    Changed();
    Call(OnStateChange, this);
}

// ---- TPanelStatusBar ------------------------------------------------------------------------
TPanelStatusBar::TPanelStatusBar() : font_(std::make_unique<TFont>()) {
    // As in the caption, the font is set up before its handler is attached, so this default raises
    // no event.
    font_->SetName("Tahoma");
    font_->OnChange = [this](TObject*) { Changed(); };
}

TPanelStatusBar::~TPanelStatusBar() = default;

void TPanelStatusBar::Changed() { Call(OnChange, this); }

// Copies the value block in one go, so the fields raise no events of their own. A caller that
// needs a report makes it afterwards, as SetStatusBar does with Changed. A source of another type
// is ignored.
void TPanelStatusBar::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TPanelStatusBar*>(Source);
    if (!s) return;
    // The target's inner bevel is held back over the block copy and restored.
    // TVekPanelSettings::Assign, which does want it copied, calls SetBevelInner afterwards.
    const bool bevel = v_.bevelInner;
    v_ = s->v_;
    v_.bevelInner = bevel;
    text_ = s->text_;
    font_->Assign(s->font_.get());
}

// Builds one setter per value: Name forms the method name and field picks the member of v_.
// Setting an equal value returns early and raises nothing.
#define ZV_STATUS_SETTER(Name, Type, field)      \
    void TPanelStatusBar::Set##Name(Type v) {    \
        if (v == v_.field) return;               \
        v_.field = v;                            \
        Changed();                               \
    }
ZV_STATUS_SETTER(BevelInner, bool, bevelInner)
ZV_STATUS_SETTER(BorderColor, TColor, borderColor)
ZV_STATUS_SETTER(BorderStyle, TBorderStyle, borderStyle)
ZV_STATUS_SETTER(ImageIndex, int, imageIndex)
ZV_STATUS_SETTER(Color, TColor, color)
ZV_STATUS_SETTER(ColorTo, TColor, colorTo)
ZV_STATUS_SETTER(GradientDirection, TGradientDirection, gradientDirection)
ZV_STATUS_SETTER(Height, int, height)
ZV_STATUS_SETTER(Visible, bool, visible)
#undef ZV_STATUS_SETTER

void TPanelStatusBar::SetText(const AnsiString& v) {
    if (v == text_) return;
    text_ = v;
    Changed();
}

// The font's own change report is the signal.
void TPanelStatusBar::SetFont(TFont* v) { font_->Assign(v); }

// ---- TPanelPosition, TAutoSize --------------------------------------------------------------
void TPanelPosition::Assign(TPersistent* Source) {
    // A wrong or null source throws in SourceAs, so the four fields are either copied together or
    // left as they were.
    auto* s = SourceAs<TPanelPosition>(Source, this);
    key_ = s->key_;
    section_ = s->section_;
    save_ = s->save_;
    location_ = s->location_;
}

void TAutoSize::Assign(TPersistent* Source) {
    auto* s = SourceAs<TAutoSize>(Source, this);
    SetEnabled(s->enabled_);
    height_ = s->height_;
    width_ = s->width_;
}

void TAutoSize::SetEnabled(bool v) {
    enabled_ = v;
    // Runs on each call with true, even if auto size was already on. Switching it off leaves the
    // panel's size alone, and without an owner only the flag is stored.
    if (v && owner_) owner_->DoAutoSize();
}

// ---- TVekPanelSettings ----------------------------------------------------------------------
TVekPanelSettings::TVekPanelSettings()
    : caption_(std::make_unique<TPanelCaption>()),
      statusBar_(std::make_unique<TPanelStatusBar>()), font_(std::make_unique<TFont>()) {
    // Caption and font events are funnelled into one Changed, so a single update counter can hold
    // them back.
    caption_->OnChange = [this](TObject*) { Changed(); };
    caption_->OnPositionChange = [this](TObject*) { Changed(); };
    font_->OnChange = [this](TObject*) { Changed(); };
}

TVekPanelSettings::~TVekPanelSettings() = default;

void TVekPanelSettings::Changed() {
    // Reports inside an update block are dropped, not queued; EndUpdate makes up for them with one
    // report.
    if (updateCount_ > 0) return;
    Call(OnChange, this);
}

// Blocks can nest: with a count of 2 the first call reports nothing and the second raises one
// OnChange, whether or not a value changed. A surplus call is ignored, so the count can't go below
// zero.
void TVekPanelSettings::EndUpdate() {
    if (updateCount_ <= 0) return;
    if (--updateCount_ == 0) Changed();
}

// A null source, another type or the object itself is ignored. The update block turns the many
// reports of the nested objects into one OnChange at the end.
void TVekPanelSettings::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TVekPanelSettings*>(Source);
    if (!s || s == this) return;
    BeginUpdate();
    v_ = s->v_;
    caption_->Assign(s->caption_.get());
    // These three calls add what TPanelCaption::Assign leaves out.
    caption_->SetText(s->caption_->Text());
    caption_->SetGradientDirection(s->caption_->GradientDirection());
    caption_->SetMinMaxCaption(s->caption_->MinMaxCaption());
    statusBar_->Assign(s->statusBar_.get());
    statusBar_->SetBevelInner(s->statusBar_->BevelInner());
    font_->Assign(s->font_.get());
    position_ = s->position_;
    EndUpdate();
}

void TVekPanelSettings::SetStatusBar(TPanelStatusBar* v) {
    statusBar_->Assign(v);
    Changed();
}

void TVekPanelSettings::SetFont(TFont* v) {
    font_->Assign(v);
    Changed();
}

// Replaces the whole value block with one report. To change a few fields, take a copy from Get,
// edit it and pass it back, as TVekPanelStyler::SetStyle does.
void TVekPanelSettings::Set(const Values& v) {
    v_ = v;
    Changed();
}

// The function edits the stored values in place and the report follows once it returns. If it
// throws, the edits made so far stay and no report is raised.
void TVekPanelSettings::Edit(const std::function<void(Values&)>& f) {
    f(v_);
    Changed();
}
