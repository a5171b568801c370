#include "grid/Vekxpvs.h"

namespace Vekxpvs {

TOpenThemeData OpenThemeData = nullptr;
TCloseThemeData CloseThemeData = nullptr;
TDrawThemeBackground DrawThemeBackground = nullptr;
TIsThemeActive IsThemeActive = nullptr;
TGetCurrentThemeName GetCurrentThemeName = nullptr;

namespace {
int runOnce = 0;
bool loaded = false;
}  // namespace

bool ThemeLibLoaded() { return loaded; }

void Initialize() {
    if (runOnce++ != 0 || loaded) return;
    // There is no visual-style library to load: the binding stays empty, silently.
}

void Finalize() {
    if (runOnce == 0 || --runOnce != 0) return;
    loaded = false;
}

}  // namespace Vekxpvs
