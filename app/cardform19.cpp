#include "app/cardform19.h"

#include "app/CardSample.h"

Tcardform19::Tcardform19(TComponent* AOwner) : TForm(AOwner) {
    SetUpCardForm(this, "cardform19", CardSampleCaption, 547, 266);
    Image1 = AddCardPicture(this, "Image1", "card19.jpg", alClient, false);
    Image1->OnClick = [this](TObject* s) { Image1Click(s); };
    Image1->OnDblClick = [this](TObject* s) { Image1DblClick(s); };
    Image1->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        Image1MouseUp(s, b, sh, x, y);
    };
}

void Tcardform19::Image1Click(TObject*) { Close(); }
void Tcardform19::Image1DblClick(TObject*) { Close(); }
void Tcardform19::Image1MouseUp(TObject*, TMouseButton, TShiftState, int, int) { Close(); }
