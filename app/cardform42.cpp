#include "app/cardform42.h"

#include "app/CardSample.h"

Tcardform42::Tcardform42(TComponent* AOwner) : TForm(AOwner) {
    SetUpCardForm(this, "cardform42", CardSampleCaption, 588, 266);
    Image1 = AddCardPicture(this, "Image1", "card42.jpg", alClient, false);
    Image1->OnClick = [this](TObject* s) { Image1Click(s); };
    Image1->OnDblClick = [this](TObject* s) { Image1DblClick(s); };
    Image1->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        Image1MouseUp(s, b, sh, x, y);
    };
}

void Tcardform42::Image1Click(TObject*) { Close(); }
void Tcardform42::Image1DblClick(TObject*) { Close(); }
void Tcardform42::Image1MouseUp(TObject*, TMouseButton, TShiftState, int, int) { Close(); }
