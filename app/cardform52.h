#pragma once
// The sample of a card type's answer card; a click on the picture closes it.
#include "app/CardSample.h"

class Tcardform52 : public TCardSampleForm {
public:
    explicit Tcardform52(TComponent* AOwner);
    AnsiString ClassName() const override { return "Tcardform52"; }
};
