#pragma once
// Small swap, minimum and maximum routines of the graphics utilities. The array routines
// raise ERangeError "Range check error" for an empty array instead of reading past it.
#include <span>

#include "platform/rtl/SysUtils.h"
#include "platform/system/ComObj.h"

void SwapInt(int& X, int& Y);
void SwapLong(std::int32_t& X, std::int32_t& Y);
void SwapInt64(Int64& X, Int64& Y);
int Max(int A, int B);
int Min(int A, int B);
int MaxInteger(std::span<const int> Values);
int MinInteger(std::span<const int> Values);
Int64 MaxInt64(std::span<const Int64> Values);
Int64 MinInt64(std::span<const Int64> Values);
long double MaxFloat(std::span<const long double> Values);
long double MinFloat(std::span<const long double> Values);
TDateTime MaxDateTime(std::span<const TDateTime> Values);
TDateTime MinDateTime(std::span<const TDateTime> Values);
// The first of the largest (smallest) values by Variant::Compare, whose errors pass on.
Variant MaxOf(std::span<const Variant> Values);
Variant MinOf(std::span<const Variant> Values);
