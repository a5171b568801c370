/*
 * Builds a sample window for card64.jpg under a caption of its own.
 */
#include "app/cardform64.h"

Tcardform64::Tcardform64(TComponent* AOwner)
    : TCardSampleForm(AOwner, "cardform64", "64(스캔공용용지3-sheet1/2)", 573, 461) {
    Image1 = AddPicture("Image1", "card64.jpg", alClient, true);
}
