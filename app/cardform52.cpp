#include "app/cardform52.h"

#include "app/CardSample.h"

Tcardform52::Tcardform52(TComponent* AOwner) : TForm(AOwner) {
    SetUpCardForm(this, "cardform52", CardSampleCaption, 839, 593);
    Image1 = AddCardPicture(this, "Image1", "card52.jpg", alClient, true);
    Image1->OnClick = [this](TObject* s) { Image1Click(s); };
    Image1->OnDblClick = [this](TObject* s) { Image1DblClick(s); };
    Image1->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        Image1MouseUp(s, b, sh, x, y);
    };
}

void Tcardform52::Image1Click(TObject*) { Close(); }
void Tcardform52::Image1DblClick(TObject*) { Close(); }
void Tcardform52::Image1MouseUp(TObject*, TMouseButton, TShiftState, int, int) { Close(); }
