#include "app/cardform10.h"

#include "app/CardSample.h"

Tcardform10::Tcardform10(TComponent* AOwner) : TForm(AOwner) {
    SetUpCardForm(this, "cardform10", CardSampleCaption, 588, 266);
    Image1 = AddCardPicture(this, "Image1", "card10.jpg", alClient, true);
    Image1->OnClick = [this](TObject* s) { Image1Click(s); };
    Image1->OnDblClick = [this](TObject* s) { Image1DblClick(s); };
    Image1->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        Image1MouseUp(s, b, sh, x, y);
    };
}

void Tcardform10::Image1Click(TObject*) { Close(); }
void Tcardform10::Image1DblClick(TObject*) { Close(); }
void Tcardform10::Image1MouseUp(TObject*, TMouseButton, TShiftState, int, int) { Close(); }
