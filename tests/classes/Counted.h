#pragma once
// An object that counts its own destruction, for checking what a list or owner frees.
#include "platform/classes/Classes.h"

class Counted : public TObject {
public:
    explicit Counted(int* freed) : freed_(freed) {}
    ~Counted() override { ++*freed_; }

private:
    int* freed_;
};
