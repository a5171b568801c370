#pragma once
// The sample of a card type's answer card; a click on the picture closes it.
#include "app/CardSample.h"

class Tcardform66 : public TCardSampleForm {
public:
    explicit Tcardform66(TComponent* AOwner);
    AnsiString ClassName() const override { return "Tcardform66"; }
};
