// The form decorator's defaults.
#include "skin/ZoForms.h"

TZoCustomForm::TZoCustomForm(TComponent* AOwner) : TComponent(AOwner) {
    BorderIcons << kbiClose << kbiSystemMenu << kbiMinimize << kbiMaximize << kbiRollup << kbiTray;
}
