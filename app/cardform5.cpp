/*
 * Builds a sample window with card02.jpg, the lower picture of cardform, alone.
 */
#include "app/cardform5.h"

Tcardform5::Tcardform5(TComponent* AOwner)
    : TCardSampleForm(AOwner, "cardform5", CardSampleCaption, 547, 266) {
    Image1 = AddPicture("Image1", "card02.jpg", alClient, false);
}
