#include "app/cardform55.h"

#include "app/CardSample.h"

Tcardform55::Tcardform55(TComponent* AOwner) : TForm(AOwner) {
    SetUpCardForm(this, "cardform55", CardSampleCaption, 605, 262);
    Image1 = AddCardPicture(this, "Image1", "card55.jpg", alClient, false);
    Image1->OnClick = [this](TObject* s) { Image1Click(s); };
    Image1->OnDblClick = [this](TObject* s) { Image1DblClick(s); };
    Image1->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        Image1MouseUp(s, b, sh, x, y);
    };
}

void Tcardform55::Image1Click(TObject*) { Close(); }
void Tcardform55::Image1DblClick(TObject*) { Close(); }
void Tcardform55::Image1MouseUp(TObject*, TMouseButton, TShiftState, int, int) { Close(); }
