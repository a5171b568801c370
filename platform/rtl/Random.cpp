// The run-time library's random numbers.
#include <ctime>
#include <random>

#include "platform/rtl/RandomSource.h"

namespace {
// One engine serves all callers, built and seeded at the first use.
std::mt19937& Engine() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}
TRandomizeSource& Source() {
    static TRandomizeSource source = nullptr;
    return source;
}
}  // namespace

int Random(int Range) {
    // Returns without drawing, so the sequence does not advance.
    if (Range <= 0) return 0;
    // Both bounds are inclusive: a Range of 6 gives 0 to 5.
    return std::uniform_int_distribution<int>(0, Range - 1)(Engine());
}

void Randomize() {
    if (Source()) {
        RandSeed(Source()());
        return;
    }
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    Engine().seed(std::mt19937::result_type(t.tv_sec * 1000000007LL + t.tv_nsec));
}

void RandSeed(Cardinal Seed) { Engine().seed(std::mt19937::result_type(Seed)); }

TRandomizeSource SetRandomizeSource(TRandomizeSource Source_) {
    // The old source is returned so that a caller can put it back afterwards.
    const TRandomizeSource old = Source();
    Source() = Source_;
    return old;
}
