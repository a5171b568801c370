/*
 * Builds a sample window whose client area is filled by card06.jpg.
 */
#include "app/cardform6.h"

Tcardform6::Tcardform6(TComponent* AOwner)
    : TCardSampleForm(AOwner, "cardform6", CardSampleCaption, 586, 268) {
    Image1 = AddPicture("Image1", "card06.jpg", alClient, false);
}
