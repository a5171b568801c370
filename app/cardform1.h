#pragma once
// The sample of a card type's answer card; a click on the picture closes it.
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"

class Tcardform : public TForm {
public:
    explicit Tcardform(TComponent* AOwner);
    AnsiString ClassName() const override { return "Tcardform"; }

    TImage* Image1;
    TImage* Image2;

    void Image1Click(TObject* Sender);
    void Image1DblClick(TObject* Sender);
    void Image1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
};
