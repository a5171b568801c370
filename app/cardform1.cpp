/*
 * Stacks two pictures in one sample window: card03.jpg on top, card02.jpg in the space left below.
 */
#include "app/cardform1.h"

Tcardform::Tcardform(TComponent* AOwner)
    : TCardSampleForm(AOwner, "cardform", CardSampleCaption, 546, 479) {
    Image1 = AddPicture("Image1", "card03.jpg", alTop, false, 227);
    Image2 = AddPicture("Image2", "card02.jpg", alClient, false);
}
