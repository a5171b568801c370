#include "app/cardform6.h"

#include "app/CardSample.h"

Tcardform6::Tcardform6(TComponent* AOwner) : TForm(AOwner) {
    SetUpCardForm(this, "cardform6", CardSampleCaption, 586, 268);
    Image1 = AddCardPicture(this, "Image1", "card06.jpg", alClient, false);
    Image1->OnClick = [this](TObject* s) { Image1Click(s); };
    Image1->OnDblClick = [this](TObject* s) { Image1DblClick(s); };
    Image1->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        Image1MouseUp(s, b, sh, x, y);
    };
}

void Tcardform6::Image1Click(TObject*) { Close(); }
void Tcardform6::Image1DblClick(TObject*) { Close(); }
void Tcardform6::Image1MouseUp(TObject*, TMouseButton, TShiftState, int, int) { Close(); }
