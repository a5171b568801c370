/*
 * Builds a sample window whose client area is filled by card65.jpg.
 */
#include "app/cardform65.h"

Tcardform65::Tcardform65(TComponent* AOwner)
    : TCardSampleForm(AOwner, "cardform65", CardSampleCaption, 839, 593) {
    Image1 = AddPicture("Image1", "card65.jpg", alClient, true);
}
