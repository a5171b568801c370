#pragma once
// Routines the run-time library's own source files share.
#include <cstddef>

#include "platform/rtl/System.h"

namespace rtl_detail {

// Number texts as the class library prints them: from 18 significant decimal digits of the
// value, rounded half away from zero (so "%.1f" of 2.25 is "2.3", as the program expects
// when it adds 0.00001 before printing scores). The decimal point is '.', the caller puts
// the locale's separator in.

// Fixed notation with `decimals` digits after the point; no minus for a value that shows
// as zero.
AnsiString FixedText(double v, int decimals);
// The same into out, which holds kFixedTextMax characters (a minus, 309 integer digits, the
// point and at most 40 decimals); returns the length.
constexpr std::size_t kFixedTextMax = 360;
std::size_t FixedText(double v, int decimals, char* out);
// General: `precision` significant digits, trailing zeros removed; fixed notation unless
// the exponent leaves [-3, precision], then d.dddE[-]x with at least minExpDigits digits.
AnsiString GeneralText(double v, int precision, int minExpDigits);
// FixedText and GeneralText with the 18 digits rounded and laid out one digit at a time,
// without the shortcuts that do it on one integer: the texts those must agree with.
AnsiString FixedTextByDigits(double v, int decimals);
AnsiString GeneralTextByDigits(double v, int precision, int minExpDigits);
// d.ddd...E+ddd: `precision` significant digits, the exponent signed and at least
// minExpDigits long.
AnsiString ExponentText(double v, int precision, int minExpDigits);
// The magnitude of v (not 0) as m x 10^exponent, m with `lead` integer digits (the first not
// 0) and `decimals` after the point, rounded as FixedText rounds, into out (kFixedTextMax
// characters); returns the length.
std::size_t MantissaText(double v, int lead, int decimals, char* out, int& exponent);

}  // namespace rtl_detail
