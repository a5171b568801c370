#pragma once
// Seeds of the run-time library's random numbers (Random and Randomize are in System.h).
#include "platform/rtl/System.h"

// Seeds the random numbers with a given value: the same seed gives the same numbers.
void RandSeed(Cardinal Seed);
// What Randomize takes its seed from (the clock unless replaced); a null function puts the
// clock back. Tests pin it so textures that re-seed on every rebuild come out alike.
using TRandomizeSource = Cardinal (*)();
TRandomizeSource SetRandomizeSource(TRandomizeSource Source);
