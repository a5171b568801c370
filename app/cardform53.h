#pragma once
// The sample of a card type's answer card; a click on the picture closes it.
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"

class Tcardform53 : public TForm {
public:
    explicit Tcardform53(TComponent* AOwner);
    AnsiString ClassName() const override { return "Tcardform53"; }

    TImage* Image1;

    void Image1Click(TObject* Sender);
    void Image1DblClick(TObject* Sender);
    void Image1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
};
