#pragma once
// The sample of a card type's answer card; a click on the picture closes it.
#include "app/CardSample.h"

class Tcardform64 : public TCardSampleForm {
public:
    explicit Tcardform64(TComponent* AOwner);
    AnsiString ClassName() const override { return "Tcardform64"; }
};
