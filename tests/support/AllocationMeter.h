#pragma once
// How much memory a piece of code asks of operator new: the peak of the bytes held at once
// since a meter was started. AllocationMeter.cpp replaces the program's global operator new
// and delete to keep the count, so only the test programs that measure a reader link it.
#include <cstdint>

namespace zvtest {

class TAllocationMeter {
public:
    TAllocationMeter();
    // The most bytes held at once since the meter started, above what was held then.
    std::int64_t PeakBytes() const;

private:
    std::int64_t start_;
};

}  // namespace zvtest
