/*
 * Builds a sample window for card53.jpg under a caption of its own.
 */
#include "app/cardform53.h"

Tcardform53::Tcardform53(TComponent* AOwner)
    : TCardSampleForm(AOwner, "cardform53", "53(부산큐엔50문항스캐너큰카드)", 839, 593) {
    Image1 = AddPicture("Image1", "card53.jpg", alClient, true);
}
