#pragma once
// The sample of a card type's answer card; a click on the picture closes it.
#include "app/CardSample.h"

class Tcardform54 : public TCardSampleForm {
public:
    explicit Tcardform54(TComponent* AOwner);
    AnsiString ClassName() const override { return "Tcardform54"; }
};
