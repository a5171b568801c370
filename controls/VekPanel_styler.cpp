// The panel styler: one look for every panel that names it, from seven built-in styles.
#include "controls/VekPanel.h"

namespace {
// One column of the style table; a missing value leaves the setting as it was.
struct TStyleColumn {
    TColor color, colorTo;
    const char* fontName;
    // When set, SetStyle gives the body font clWindowText; otherwise the current font colour
    // stays.
    bool setFontColor;
    const char* captionFontName;
    TColor captionFontColor;
    TShadeType shadeType;
    bool setShade;  // ShadeGrain 32 and ShadeLight 255
    TPanelBevel bevelOuter;
    TColor borderColor;
    bool borderShadow;
    TColor collapsColor;
    TColor captionColor, captionColorTo;
    int captionVisible;  // -1: unchanged
    int captionHeight, captionIndent;  // -1: unchanged
    TGradientDirection captionGradient;
    TColor statusBorderColor;
    TBorderStyle statusBorderStyle;
    bool statusBevelInner;
    TColor statusColor, statusColorTo;
};

// SetStyle indexes this table with the style's enum value, so the rows must keep the order of
// TVekPanelStyle and a new style needs its row at the matching place. TColor holds blue in the
// high byte: 0xFF0000 is pure blue.
const TStyleColumn kStyles[] = {
    // psXP
    {TColor(0xFFFFFF), TColor(0xE3F0F2), "Verdana", false, "Verdana", clHighlightText, stNormal,
     false, bvNone, TColor(0x808080), true, clBtnFace, clHighlight, TColor(0xFF0000), -1, 20, 2,
     gdHorizontal, TColor(0x808080), bsSingle, false, TColor(0xE3F0F2), TColor(0xFFFFFF)},
    // psFlat
    {clBtnFace, clNone, "Tahoma", true, "Tahoma", clHighlightText, stNormal, false, bvNone,
     TColor(0x808080), false, clBtnFace, clHighlight, clNone, -1, 20, 0, gdHorizontal,
     TColor(0x808080), bsSingle, false, clBtnFace, clNone},
    // diVUR
    {TColor(0xFFFFFF), TColor(0xE4E4E4), "Tahoma", true, "Tahoma", TColor(0), stRMetal, true,
     bvNone, TColor(0x808080), true, clBtnFace, TColor(0xFFFFFF), clNone, 1, 20, 4,
     gdHorizontal, TColor(0xFFFFFF), bsSingle, false, TColor(0xDEDEDE), TColor(0xA9A9A9)},
    // psClassic
    {clBtnFace, clNone, "MS Sans Serif", true, "MS Sans Serif", clHighlightText, stNormal, true,
     bvRaised, TColor(0x808080), false, clBtnFace, TColor(0xFFFFFF), clNone, 0, -1, -1,
     gdHorizontal, TColor(0x808080), bsNone, true, clBtnFace, clNone},
    // psOffice2003Blue
    {TColor(0xFDEADA), TColor(0xE4AE88), "MS Sans Serif", true, "MS Sans Serif", TColor(0xFFFFFF),
     stNormal, true, bvNone, TColor(0x808080), false, clHighlight, TColor(0xD68759),
     TColor(0x933803), 1, -1, -1, gdVertical, TColor(0xFFFFFF), bsSingle, false,
     TColor(0xE08F65), TColor(0xF9DBC4)},
    // psOffice2003Olive
    {TColor(0xCFF0EA), TColor(0x8CC0B1), "MS Sans Serif", true, "MS Sans Serif", TColor(0),
     stNormal, true, bvNone, TColor(0x808080), false, clHighlight, TColor(0xC6EFE7),
     TColor(0x94BDB5), 1, -1, -1, gdVertical, TColor(0xFFFFFF), bsSingle, false,
     TColor(0x80B0A1), TColor(0xD3E4E3)},
    // psOffice2003Silver
    {TColor(0xECE2E1), TColor(0xB39698), "MS Sans Serif", true, "MS Sans Serif", TColor(0),
     stNormal, true, bvNone, TColor(0x808080), false, clHighlight, TColor(0xEFE7E7),
     TColor(0xAA8888), 1, -1, -1, gdVertical, TColor(0xFFFFFF), bsSingle, false,
     TColor(0xBFA8A9), TColor(0xDECFCF)},
};
}  // namespace

// The handler runs before the inherited processing, and the message is passed on in either case.
void TThemeNotifierWindow::WndProc(TMessage& Message) {
    if (Message.Msg == WM_THEMECHANGED && OnThemeChange) OnThemeChange(this);
    TWinControl::WndProc(Message);
}

TVekPanelStyler::TVekPanelStyler(TComponent* AOwner)
    : TComponent(AOwner), settings_(std::make_unique<TVekPanelSettings>()) {
    notifier_ = new TThemeNotifierWindow(this);
    // Climbs the owner chain to the nearest windowed control, since a child window needs a parent
    // before it can receive messages. If there is none, the notifier stays without a parent.
    for (TComponent* o = AOwner; o; o = o->Owner())
        if (auto* w = dynamic_cast<TWinControl*>(o)) {
            notifier_->SetParent(w);
            break;
        }
    notifier_->OnThemeChange = [this](TObject* s) { ThemeChanged(s); };
    settings_->OnChange = [this](TObject* s) { SettingsChanged(s); };
    // Comes last because it edits settings_ and raises OnChange, so the settings and their handler
    // must already be in place.
    SetStyle(psXP);
}

// Detaches the handler first, so a change reported during teardown can't reach a styler that is
// being destroyed.
TVekPanelStyler::~TVekPanelStyler() { settings_->OnChange = nullptr; }

// Writes one table row into the settings inside an update block, so the panels are restyled once
// at EndUpdate and not after each setter.
void TVekPanelStyler::SetStyle(TVekPanelStyle v) {
    style_ = v;
    const TStyleColumn& k = kStyles[v];
    TVekPanelSettings* s = settings_.get();
    s->BeginUpdate();
    // Works on a copy of the current values, so fields the table doesn't cover keep what they had.
    TVekPanelSettings::Values x = s->Get();
    x.Color = k.color;
    x.ColorTo = k.colorTo;
    x.BevelInner = bvNone;
    x.BevelOuter = k.bevelOuter;
    x.BorderColor = k.borderColor;
    x.BorderShadow = k.borderShadow;
    x.BorderStyle = bsNone;
    x.CollapsColor = k.collapsColor;
    s->Set(x);
    s->Font()->SetName(k.fontName);
    // Only the psXP row has this off, so switching to it keeps the font colour already there.
    if (k.setFontColor) s->Font()->SetColor(clWindowText);
    TPanelCaption* c = s->Caption();
    c->Font()->SetName(k.captionFontName);
    c->Font()->SetColor(k.captionFontColor);
    c->SetShadeType(k.shadeType);
    if (k.setShade) {
        c->SetShadeGrain(32);
        c->SetShadeLight(255);
    }
    c->SetColor(k.captionColor);
    c->SetColorTo(k.captionColorTo);
    // Three states: psClassic has 0 and hides the caption, psXP and psFlat have -1 and leave it as
    // it is, and the other rows have 1 and show it.
    if (k.captionVisible >= 0) c->SetVisible(k.captionVisible == 1);
    // Height and indent are -1 for psClassic and the Office styles, so a height set earlier
    // survives a switch to one of them.
    if (k.captionHeight >= 0) c->SetHeight(k.captionHeight);
    if (k.captionIndent >= 0) c->SetIndent(k.captionIndent);
    c->SetGradientDirection(k.captionGradient);
    // The settings constructor attaches no handler to the status bar, so it is the EndUpdate below
    // that announces these edits.
    TPanelStatusBar* b = s->StatusBar();
    b->SetBorderColor(k.statusBorderColor);
    b->SetBorderStyle(k.statusBorderStyle);
    b->SetBevelInner(k.statusBevelInner);
    b->SetColor(k.statusColor);
    b->SetColorTo(k.statusColorTo);
    s->EndUpdate();
}

void TVekPanelStyler::SettingsChanged(TObject*) {
    // Nothing is pushed out while the component is loading, so half-read settings don't reach a
    // panel.
    if (ComponentState() & csLoading) return;
    TComponent* owner = Owner();
    if (!owner) return;
    // Looks only at components owned directly by the styler's owner, and restyles those whose
    // Styler is this one. A panel with a different owner is not reached.
    for (int i = 0; i < owner->ComponentCount(); ++i)
        if (auto* p = dynamic_cast<TCustomVekPanel*>(owner->Components(i)); p && p->Styler() == this)
            p->AssignStyle(settings_.get());
}

void TVekPanelStyler::ThemeChanged(TObject*) {
    // With adaptation off, neither a theme message nor loading touches the chosen style. With it
    // on, the style is replaced, including one that was set by hand.
    if (!autoThemeAdapt_) return;
    switch (GetXPColorScheme()) {
    case 1: SetStyle(psOffice2003Blue); break;
    case 2: SetStyle(psOffice2003Olive); break;
    case 3: SetStyle(psOffice2003Silver); break;
    default: SetStyle(psXP); break;
    }
}

void TVekPanelStyler::DoLoaded() {
    // The inherited call has to come first: while csLoading is set, SettingsChanged returns early
    // and the style picked next would not reach the panels.
    TComponent::DoLoaded();
    ThemeChanged(this);
}

int GetXPColorScheme() { return 0; }
