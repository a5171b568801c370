#include "app/cardform1.h"

#include "app/CardSample.h"

Tcardform::Tcardform(TComponent* AOwner) : TForm(AOwner) {
    SetUpCardForm(this, "cardform", CardSampleCaption, 546, 479);
    Image1 = AddCardPicture(this, "Image1", "card03.jpg", alTop, false, 227);
    Image2 = AddCardPicture(this, "Image2", "card02.jpg", alClient, false);
    Image1->OnClick = [this](TObject* s) { Image1Click(s); };
    Image1->OnDblClick = [this](TObject* s) { Image1DblClick(s); };
    Image1->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        Image1MouseUp(s, b, sh, x, y);
    };
    Image2->OnClick = [this](TObject* s) { Image1Click(s); };
    Image2->OnDblClick = [this](TObject* s) { Image1DblClick(s); };
    Image2->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        Image1MouseUp(s, b, sh, x, y);
    };
}

void Tcardform::Image1Click(TObject*) { Close(); }
void Tcardform::Image1DblClick(TObject*) { Close(); }
void Tcardform::Image1MouseUp(TObject*, TMouseButton, TShiftState, int, int) { Close(); }
