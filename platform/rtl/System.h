#pragma once
// Basic types of the class library the program was designed on.
#include <cstdint>
#include <string>

// Every AnsiString holds code page 949 bytes; widths and offsets are byte counts.
using AnsiString = std::string;
using WideString = std::u16string;

using Byte = std::uint8_t;
using Word = std::uint16_t;
using LongWord = std::uint32_t;
using Cardinal = std::uint32_t;
using DWORD = std::uint32_t;
using Integer = std::int32_t;
using Smallint = std::int16_t;
using ShortInt = std::int8_t;
using Int64 = std::int64_t;
using UInt64 = std::uint64_t;
using BOOL = int;
using COLORREF = std::uint32_t;

struct TPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

// Right and bottom are exclusive, as in the Windows API.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

inline TPoint Point(int x, int y) { return {x, y}; }
inline TRect Rect(int l, int t, int r, int b) { return {l, t, r, b}; }
inline TRect Bounds(int l, int t, int w, int h) { return {l, t, l + w, t + h}; }

// A random integer from 0 to Range - 1; 0 when Range is 0 or below.
int Random(int Range);
// Seeds the random numbers from the clock.
void Randomize();

// Milliseconds of a monotonic clock (since boot), for measuring intervals.
UInt64 GetTickCount64();
// The high-resolution counter: counts of the monotonic clock and counts per second. A test
// may put a scripted counter in place; a null source puts the clock back.
bool QueryPerformanceCounter(Int64& Count);
bool QueryPerformanceFrequency(Int64& Frequency);
using TPerformanceCounterSource = Int64 (*)();
TPerformanceCounterSource SetPerformanceCounterSource(TPerformanceCounterSource Source);

// ---- Rounding ---------------------------------------------------------------------------
// Round to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
Int64 Round(double x);
