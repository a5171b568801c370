#pragma once
// The sample of a card type's answer card; a click on the picture closes it.
#include "app/CardSample.h"

class Tcardform53 : public TCardSampleForm {
public:
    explicit Tcardform53(TComponent* AOwner);
    AnsiString ClassName() const override { return "Tcardform53"; }
};
