/*
 * Builds a sample window whose client area is filled by card42.jpg.
 */
#include "app/cardform42.h"

Tcardform42::Tcardform42(TComponent* AOwner)
    : TCardSampleForm(AOwner, "cardform42", CardSampleCaption, 588, 266) {
    Image1 = AddPicture("Image1", "card42.jpg", alClient, false);
}
