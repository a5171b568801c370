// The run-time library's random numbers.
#include <random>

#include "platform/rtl/System.h"

int Random(int Range) {
    if (Range <= 0) return 0;
    static std::mt19937 engine{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, Range - 1)(engine);
}
