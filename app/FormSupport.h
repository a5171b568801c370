#pragma once
// What the forms share: their pictures and their names.
//
// The pictures the forms show (log-in banner, tool bar, card samples) are files of the
// program folder's ini folder, drawn for the program at build time. A missing or damaged
// picture leaves its control empty: they are decoration, never a reason to stop.
#include "platform/graphics/Graphics.h"

// The picture's path: the ini folder beside the program file.
AnsiString PictureFile(const AnsiString& name);
// Loads the picture into p; false (p emptied) when the file is missing or unreadable.
bool LoadPicture(TPicture* p, const AnsiString& name);
// Loads a tool-bar glyph (a BMP whose lower left pixel's colour is see-through).
bool LoadGlyph(TBitmap* b, const AnsiString& name);

// Names a form as its class names it, or "name_1", "name_2"... when another component of
// its owner already has the name (a second instance of a form class).
void SetUniqueName(TComponent* c, const AnsiString& name);
