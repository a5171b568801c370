/*
 * Builds a sample window whose client area is filled by card66.jpg.
 */
#include "app/cardform66.h"

Tcardform66::Tcardform66(TComponent* AOwner)
    : TCardSampleForm(AOwner, "cardform66", CardSampleCaption, 681, 392) {
    Image1 = AddPicture("Image1", "card66.jpg", alClient, true);
}
