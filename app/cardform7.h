#pragma once
// The sample of a card type's answer card; a click on the picture closes it.
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"

class Tcardform7 : public TForm {
public:
    explicit Tcardform7(TComponent* AOwner);
    AnsiString ClassName() const override { return "Tcardform7"; }

    TImage* Image1;

    void Image1Click(TObject* Sender);
    void Image1DblClick(TObject* Sender);
    void Image1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
};
