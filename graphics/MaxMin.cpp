#include "graphics/MaxMin.h"

#include <algorithm>
#include <utility>

namespace {

// The first of the largest (or smallest) values, as a scan from the start keeps it.
template <class T, class Less>
T Extreme(std::span<const T> values, Less less) {
    if (values.empty()) throw ERangeError("Range check error");
    return *std::min_element(values.begin(), values.end(), less);
}
template <class T>
T Largest(std::span<const T> v) { return Extreme(v, [](const T& a, const T& b) { return b < a; }); }
template <class T>
T Smallest(std::span<const T> v) { return Extreme(v, [](const T& a, const T& b) { return a < b; }); }

}  // namespace

void SwapInt(int& X, int& Y) { std::swap(X, Y); }
void SwapLong(std::int32_t& X, std::int32_t& Y) { std::swap(X, Y); }
void SwapInt64(Int64& X, Int64& Y) { std::swap(X, Y); }
int Max(int A, int B) { return A > B ? A : B; }
int Min(int A, int B) { return A < B ? A : B; }
int MaxInteger(std::span<const int> Values) { return Largest(Values); }
int MinInteger(std::span<const int> Values) { return Smallest(Values); }
Int64 MaxInt64(std::span<const Int64> Values) { return Largest(Values); }
Int64 MinInt64(std::span<const Int64> Values) { return Smallest(Values); }
long double MaxFloat(std::span<const long double> Values) { return Largest(Values); }
long double MinFloat(std::span<const long double> Values) { return Smallest(Values); }
TDateTime MaxDateTime(std::span<const TDateTime> Values) { return Largest(Values); }
TDateTime MinDateTime(std::span<const TDateTime> Values) { return Smallest(Values); }
namespace {

// Every value is compared, the first with itself too, so a value without an order raises
// even when it stands alone.
Variant VariantExtreme(std::span<const Variant> values, int sign) {
    if (values.empty()) throw ERangeError("Range check error");
    const Variant* best = &values[0];
    for (const Variant& v : values)
        if (Variant::Compare(v, *best) * sign > 0) best = &v;
    return *best;
}

}  // namespace

Variant MaxOf(std::span<const Variant> Values) { return VariantExtreme(Values, 1); }
Variant MinOf(std::span<const Variant> Values) { return VariantExtreme(Values, -1); }
