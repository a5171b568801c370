#include "grid/Vekxpvs.h"

namespace Vekxpvs {

TOpenThemeData OpenThemeData = nullptr;
TCloseThemeData CloseThemeData = nullptr;
TDrawThemeBackground DrawThemeBackground = nullptr;
TIsThemeActive IsThemeActive = nullptr;
TGetCurrentThemeName GetCurrentThemeName = nullptr;

// There is no visual-style library to load: the binding stays empty and every control takes
// its classic drawing path, so the unit has no start-up.
bool ThemeLibLoaded() { return false; }

}  // namespace Vekxpvs
