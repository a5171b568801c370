#include "app/cardform5.h"

#include "app/CardSample.h"

Tcardform5::Tcardform5(TComponent* AOwner) : TForm(AOwner) {
    SetUpCardForm(this, "cardform5", CardSampleCaption, 547, 266);
    Image1 = AddCardPicture(this, "Image1", "card02.jpg", alClient, false);
    Image1->OnClick = [this](TObject* s) { Image1Click(s); };
    Image1->OnDblClick = [this](TObject* s) { Image1DblClick(s); };
    Image1->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        Image1MouseUp(s, b, sh, x, y);
    };
}

void Tcardform5::Image1Click(TObject*) { Close(); }
void Tcardform5::Image1DblClick(TObject*) { Close(); }
void Tcardform5::Image1MouseUp(TObject*, TMouseButton, TShiftState, int, int) { Close(); }
