#pragma once
// What every menu item measures and draws with when no skin is used: the menu font, the item
// size metrics and the sub-menu arrow. Made by the library's start-up, freed at shut-down.
#include "platform/graphics/Graphics.h"
#include "skin/ZoMenuItems.h"

extern TFont* MenuFont;
// Item width and height metrics of the system, at least 20 each.
extern int MenuWidthMetric;
extern int MenuHeightMetric;
// The 20 x 20 sub-menu arrow on magenta, transparent.
extern TBitmap* MenuArrow;
// The column at a drop-down row's right end kept for the sub-menu arrow: shortcuts end left
// of it.
constexpr int kArrowColumn = 22;
// Whether the system locale reads right to left (no such locale here; tests set it).
extern bool RightToLeftLocale;

// The check mark of a row without an image, centred in Box: its stroke and its shine.
void DrawMenuCheckMark(TCanvas* Canvas, const TRect& Box, TColor Ink, TColor Shine);
// The arrow of a drop-down's scroll button, centred in Rect, in the canvas font's colour.
void DrawMenuScrollArrow(TCanvas* Canvas, const TRect& Rect, TZoMenuScrollButton Button);

void InitMenuResources();
void FreeMenuResources();
