/*
 * Builds a sample window whose client area is filled by card41.jpg.
 */
#include "app/cardform41.h"

Tcardform41::Tcardform41(TComponent* AOwner)
    : TCardSampleForm(AOwner, "cardform41", CardSampleCaption, 543, 266) {
    Image1 = AddPicture("Image1", "card41.jpg", alClient, false);
}
