/*
 * Builds a sample window whose client area is filled by card10.jpg.
 */
#include "app/cardform10.h"

Tcardform10::Tcardform10(TComponent* AOwner)
    : TCardSampleForm(AOwner, "cardform10", CardSampleCaption, 588, 266) {
    Image1 = AddPicture("Image1", "card10.jpg", alClient, true);
}
