#pragma once
// The sample of a card type's answer card; a click on the picture closes it.
#include "app/CardSample.h"

class Tcardform31 : public TCardSampleForm {
public:
    explicit Tcardform31(TComponent* AOwner);
    AnsiString ClassName() const override { return "Tcardform31"; }
};
