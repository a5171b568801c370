#pragma once
// The sample of a card type's answer card; a click on the picture closes it.
#include "app/CardSample.h"

class Tcardform59 : public TCardSampleForm {
public:
    explicit Tcardform59(TComponent* AOwner);
    AnsiString ClassName() const override { return "Tcardform59"; }
};
