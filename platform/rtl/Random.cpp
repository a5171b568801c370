// The run-time library's random numbers.
#include <ctime>
#include <random>

#include "platform/rtl/System.h"

namespace {
std::mt19937& Engine() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}
}  // namespace

int Random(int Range) {
    if (Range <= 0) return 0;
    return std::uniform_int_distribution<int>(0, Range - 1)(Engine());
}

void Randomize() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    Engine().seed(std::mt19937::result_type(t.tv_sec * 1000000007LL + t.tv_nsec));
}
