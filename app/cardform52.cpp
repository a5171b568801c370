/*
 * Builds a sample window whose client area is filled by card52.jpg.
 */
#include "app/cardform52.h"

Tcardform52::Tcardform52(TComponent* AOwner)
    : TCardSampleForm(AOwner, "cardform52", CardSampleCaption, 839, 593) {
    Image1 = AddPicture("Image1", "card52.jpg", alClient, true);
}
