/*
 * Builds a sample window for card54.jpg under a caption of its own.
 */
#include "app/cardform54.h"

Tcardform54::Tcardform54(TComponent* AOwner)
    : TCardSampleForm(AOwner, "cardform54", "54(부산큐엔40문항스캐너작은카드)", 839, 457) {
    Image1 = AddPicture("Image1", "card54.jpg", alClient, true);
}
