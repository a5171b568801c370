#include "app/cardform59.h"

#include "app/CardSample.h"

Tcardform59::Tcardform59(TComponent* AOwner) : TForm(AOwner) {
    SetUpCardForm(this, "cardform59", "59(스캔공용용지1-sheet[구분O])", 839, 593);
    Image1 = AddCardPicture(this, "Image1", "card59.jpg", alClient, true);
    Image1->OnClick = [this](TObject* s) { Image1Click(s); };
    Image1->OnDblClick = [this](TObject* s) { Image1DblClick(s); };
    Image1->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        Image1MouseUp(s, b, sh, x, y);
    };
}

void Tcardform59::Image1Click(TObject*) { Close(); }
void Tcardform59::Image1DblClick(TObject*) { Close(); }
void Tcardform59::Image1MouseUp(TObject*, TMouseButton, TShiftState, int, int) { Close(); }
