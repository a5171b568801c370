/*
 * Builds a sample window for card59.jpg under a caption of its own.
 */
#include "app/cardform59.h"

Tcardform59::Tcardform59(TComponent* AOwner)
    : TCardSampleForm(AOwner, "cardform59", "59(스캔공용용지1-sheet[구분O])", 839, 593) {
    Image1 = AddPicture("Image1", "card59.jpg", alClient, true);
}
