/*
 * Builds a sample window whose client area is filled by card55.jpg.
 */
#include "app/cardform55.h"

Tcardform55::Tcardform55(TComponent* AOwner)
    : TCardSampleForm(AOwner, "cardform55", CardSampleCaption, 605, 262) {
    Image1 = AddPicture("Image1", "card55.jpg", alClient, false);
}
