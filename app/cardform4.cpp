/*
 * Builds a sample window with card03.jpg, the top picture of cardform, alone.
 */
#include "app/cardform4.h"

Tcardform4::Tcardform4(TComponent* AOwner)
    : TCardSampleForm(AOwner, "cardform4", CardSampleCaption, 547, 266) {
    Image1 = AddPicture("Image1", "card03.jpg", alTop, false, 227);
}
