#pragma once
// Transitions: a timed change on a canvas from one picture to another. Each frame an
// effect writes a coverage mask of one byte per cell (0 shows the first picture, 255 the
// second, between them a blend); the mask is repeated over the tiles and composed.
#include "skin/ZoBitmap.h"
#include "skin/ZoOptions.h"

using TZoEffectMatrix = Byte*;
using PksEffectMatrix = Byte*;
// Writes a Width x Height mask (row-major) for Percent 0..100 on a cleared mask.
using TZoEffectProc = void (*)(Byte* mask, int width, int height, Byte percent);

void ProcFade(Byte* mask, int width, int height, Byte percent);
void ProcDiagonal(Byte* mask, int width, int height, Byte percent);
void ProcDown(Byte* mask, int width, int height, Byte percent);
void ProcIn(Byte* mask, int width, int height, Byte percent);
void ProcOut(Byte* mask, int width, int height, Byte percent);
void ProcRectIn(Byte* mask, int width, int height, Byte percent);
void ProcRectOut(Byte* mask, int width, int height, Byte percent);
void ProcPixel(Byte* mask, int width, int height, Byte percent);
void ProcPixelLine(Byte* mask, int width, int height, Byte percent);
void ProcDiamondSmoothIn(Byte* mask, int width, int height, Byte percent);
void ProcDiamondSmoothOut(Byte* mask, int width, int height, Byte percent);
void ProcSmoothDiagonal(Byte* mask, int width, int height, Byte percent);
void ProcSmoothRectIn(Byte* mask, int width, int height, Byte percent);
void ProcSmoothRectOut(Byte* mask, int width, int height, Byte percent);

// The procedure of an effect; null for keRandomSelect.
TZoEffectProc EffectProc(TkeEffect effect);
// Sets the cells of the line from (x0, y0) to (x1, y1) that lie inside the mask.
void DrawMaskLine(Byte* mask, int width, int height, int x0, int y0, int x1, int y1, Byte value);

// The cell grid of a run, from the first picture's size.
struct TZoEffectGrid {
    int cellsX = 0, cellsY = 0;  // cells across and down of one tile
    int tileW = 0, tileH = 0;    // pixels of a tile
    int resolution = 1;          // pixels per cell
    int tileCount = 1;
};
TZoEffectGrid EffectGrid(int width, int height, int resolution, int tileCount);

// One frame into frame (the size of from): the effect at percent, turned by direction and
// repeated over the tiles. to is read only; where it has no pixel, or its pixel is the
// colour key, from shows.
void ComposeEffectFrame(TZoBitmap* frame, TZoBitmap* from, TZoBitmap* to, TZoEffectProc proc,
                        const TZoEffectGrid& grid, TZoDirection direction, int percent);

// Plays the transition at (x, y) and returns when the time is up and to has been drawn
// (keyed). Nothing happens unless both pictures have an area.
void ExecuteAnimation(TCanvas* canvas, int x, int y, TZoBitmap* from, TZoBitmap* to,
                      TZoAnimation* animation);

// A stopwatch on the high-resolution counter, less the cost of reading it.
class TZoTimer {
public:
    TZoTimer();
    void Start();
    void Stop();
    // Seconds between Start and Stop.
    long double GetElapsed() const;
    void CalibrateWindows();
    Int64 GetFrequency() const { return frequency_; }

private:
    Int64 start_ = 0;
    Int64 stop_ = 0;
    Int64 frequency_ = 1;
    Int64 overhead_ = 0;
};

// Creates the timer when there is none, then starts it.
void StartTimer(TZoTimer*& timer);
// The elapsed seconds since StartTimer; 0 without a timer.
float StopTimer(TZoTimer*& timer);
