#include "app/cardform53.h"

#include "app/CardSample.h"

Tcardform53::Tcardform53(TComponent* AOwner) : TForm(AOwner) {
    SetUpCardForm(this, "cardform53", "53(부산큐엔50문항스캐너큰카드)", 839, 593);
    Image1 = AddCardPicture(this, "Image1", "card53.jpg", alClient, true);
    Image1->OnClick = [this](TObject* s) { Image1Click(s); };
    Image1->OnDblClick = [this](TObject* s) { Image1DblClick(s); };
    Image1->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        Image1MouseUp(s, b, sh, x, y);
    };
}

void Tcardform53::Image1Click(TObject*) { Close(); }
void Tcardform53::Image1DblClick(TObject*) { Close(); }
void Tcardform53::Image1MouseUp(TObject*, TMouseButton, TShiftState, int, int) { Close(); }
