#include "app/cardform54.h"

#include "app/CardSample.h"

Tcardform54::Tcardform54(TComponent* AOwner) : TForm(AOwner) {
    SetUpCardForm(this, "cardform54", "54(부산큐엔40문항스캐너작은카드)", 839, 457);
    Image1 = AddCardPicture(this, "Image1", "card54.jpg", alClient, true);
    Image1->OnClick = [this](TObject* s) { Image1Click(s); };
    Image1->OnDblClick = [this](TObject* s) { Image1DblClick(s); };
    Image1->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        Image1MouseUp(s, b, sh, x, y);
    };
}

void Tcardform54::Image1Click(TObject*) { Close(); }
void Tcardform54::Image1DblClick(TObject*) { Close(); }
void Tcardform54::Image1MouseUp(TObject*, TMouseButton, TShiftState, int, int) { Close(); }
