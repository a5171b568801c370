/*
 * Builds a sample window whose client area is filled by card19.jpg.
 */
#include "app/cardform19.h"

Tcardform19::Tcardform19(TComponent* AOwner)
    : TCardSampleForm(AOwner, "cardform19", CardSampleCaption, 547, 266) {
    Image1 = AddPicture("Image1", "card19.jpg", alClient, false);
}
