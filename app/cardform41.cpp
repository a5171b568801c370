#include "app/cardform41.h"

#include "app/CardSample.h"

Tcardform41::Tcardform41(TComponent* AOwner) : TForm(AOwner) {
    SetUpCardForm(this, "cardform41", CardSampleCaption, 543, 266);
    Image1 = AddCardPicture(this, "Image1", "card41.jpg", alClient, false);
    Image1->OnClick = [this](TObject* s) { Image1Click(s); };
    Image1->OnDblClick = [this](TObject* s) { Image1DblClick(s); };
    Image1->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        Image1MouseUp(s, b, sh, x, y);
    };
}

void Tcardform41::Image1Click(TObject*) { Close(); }
void Tcardform41::Image1DblClick(TObject*) { Close(); }
void Tcardform41::Image1MouseUp(TObject*, TMouseButton, TShiftState, int, int) { Close(); }
