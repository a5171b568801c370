#include "app/cardform65.h"

#include "app/CardSample.h"

Tcardform65::Tcardform65(TComponent* AOwner) : TForm(AOwner) {
    SetUpCardForm(this, "cardform65", CardSampleCaption, 839, 593);
    Image1 = AddCardPicture(this, "Image1", "card65.jpg", alClient, true);
    Image1->OnClick = [this](TObject* s) { Image1Click(s); };
    Image1->OnDblClick = [this](TObject* s) { Image1DblClick(s); };
    Image1->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        Image1MouseUp(s, b, sh, x, y);
    };
}

void Tcardform65::Image1Click(TObject*) { Close(); }
void Tcardform65::Image1DblClick(TObject*) { Close(); }
void Tcardform65::Image1MouseUp(TObject*, TMouseButton, TShiftState, int, int) { Close(); }
