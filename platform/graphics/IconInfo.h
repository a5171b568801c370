#pragma once
// Icon and cursor handles made from their two pictures (the inverse of GetIconInfo).
#include "platform/graphics/Graphics.h"

// What CreateIconIndirect makes a handle from: the two pictures GetIconInfo gives (the mask
// white where the picture is clear) and, for a cursor (fIcon false), the hot spot; an icon's
// hot spot is its centre.
struct ICONINFO {
    bool fIcon = true;
    DWORD xHotspot = 0;
    DWORD yHotspot = 0;
    TBitmap* hbmMask = nullptr;
    TBitmap* hbmColor = nullptr;
};
// A new handle of the colour picture with the mask's white pixels clear; nullptr without a
// colour picture or with a mask of another size.
HICON CreateIconIndirect(const ICONINFO* Info);
