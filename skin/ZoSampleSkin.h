#pragma once
// The program's own small skin, drawn in code: a "Button" whose "Face" has four looks and
// whose "Text" has state fonts, and a "Form" with a caption, caption buttons, a roll panel
// and a client area. The build writes it in the four layouts into the program folder.
#include "skin/ZoSkinSource.h"

// Clears the source and fills it with the sample skin (elements resolved, ready to draw).
void BuildSampleSkin(TZoSkinSource* source);
