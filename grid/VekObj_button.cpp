// TDarAvodButton: the grid's differences from the shared glyph button.
#include "grid/RorArar.h"
#include "grid/VekObj.h"
#include "grid/Vekxpvs.h"

// Plugs the grid's own gradient, colour scheme and themed frame into the hooks of the shared glyph
// button.
TControlActionLinkClass TDarAvodButton::GetActionLinkClass() const {
    return &TDarAvodButtonActionLink::Create;
}

void TDarAvodButton::DrawGradient(TCanvas* Canvas, TColor From, TColor To, const TRect& R) {
    RorArar::DrawGradient(Canvas, From, To, 16, R, false);
}

int TDarAvodButton::ColorScheme() const { return VekObj::XPColorScheme(); }

bool TDarAvodButton::DrawStyledFrame(TCanvas* Canvas, TRect& R, bool Pushed) {
    // IsThemeActive is null while no visual-style library is bound, so the pointer is tested
    // before it is called.
    if (!(VekObj::IsWinXPOrLater() && autoXPStyle_ && Vekxpvs::IsThemeActive && Vekxpvs::IsThemeActive()))
        return false;
    Vekxpvs::HTHEME theme = Vekxpvs::OpenThemeData(Parent() ? Parent()->Handle() : nullptr, u"button");
    // Pushed outranks Hot(): state 3, then 2, else 1.
    Vekxpvs::DrawThemeBackground(theme, Canvas, 1, Pushed ? 3 : Hot() ? 2 : 1, &R, nullptr);
    Vekxpvs::CloseThemeData(theme);
    return true;
}
