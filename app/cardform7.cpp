/*
 * Builds a sample window whose client area is filled by card07.jpg.
 */
#include "app/cardform7.h"

Tcardform7::Tcardform7(TComponent* AOwner)
    : TCardSampleForm(AOwner, "cardform7", CardSampleCaption, 588, 266) {
    Image1 = AddPicture("Image1", "card07.jpg", alClient, true);
}
