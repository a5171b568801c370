/*
 * Builds a sample window whose client area is filled by card31.jpg.
 */
#include "app/cardform31.h"

Tcardform31::Tcardform31(TComponent* AOwner)
    : TCardSampleForm(AOwner, "cardform31", CardSampleCaption, 588, 266) {
    Image1 = AddPicture("Image1", "card31.jpg", alClient, false);
}
