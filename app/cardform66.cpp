#include "app/cardform66.h"

#include "app/CardSample.h"

Tcardform66::Tcardform66(TComponent* AOwner) : TForm(AOwner) {
    SetUpCardForm(this, "cardform66", CardSampleCaption, 681, 392);
    Image1 = AddCardPicture(this, "Image1", "card66.jpg", alClient, true);
    Image1->OnClick = [this](TObject* s) { Image1Click(s); };
    Image1->OnDblClick = [this](TObject* s) { Image1DblClick(s); };
    Image1->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        Image1MouseUp(s, b, sh, x, y);
    };
}

void Tcardform66::Image1Click(TObject*) { Close(); }
void Tcardform66::Image1DblClick(TObject*) { Close(); }
void Tcardform66::Image1MouseUp(TObject*, TMouseButton, TShiftState, int, int) { Close(); }
