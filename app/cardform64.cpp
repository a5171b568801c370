#include "app/cardform64.h"

#include "app/CardSample.h"

Tcardform64::Tcardform64(TComponent* AOwner) : TForm(AOwner) {
    SetUpCardForm(this, "cardform64", "64(스캔공용용지3-sheet1/2)", 573, 461);
    Image1 = AddCardPicture(this, "Image1", "card64.jpg", alClient, true);
    Image1->OnClick = [this](TObject* s) { Image1Click(s); };
    Image1->OnDblClick = [this](TObject* s) { Image1DblClick(s); };
    Image1->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        Image1MouseUp(s, b, sh, x, y);
    };
}

void Tcardform64::Image1Click(TObject*) { Close(); }
void Tcardform64::Image1DblClick(TObject*) { Close(); }
void Tcardform64::Image1MouseUp(TObject*, TMouseButton, TShiftState, int, int) { Close(); }
