#pragma once
// The sample of a card type's answer card; a click on the picture closes it.
#include "app/CardSample.h"

class Tcardform10 : public TCardSampleForm {
public:
    explicit Tcardform10(TComponent* AOwner);
    AnsiString ClassName() const override { return "Tcardform10"; }
};
