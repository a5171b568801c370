#pragma once
// The control library's start-up and shut-down, each run once however often it is called:
// the kind captions and glyphs, the system colours, the colour-keyed copy, the shared paint
// buffer and its size (the screen plus a margin, as the screen is now), the random seed and
// the platform's identity, the message dialogs' button widths and their global component. WinMain runs them from its ordered list, before any form exists
// and after the forms are gone.
void ZoControlsStartUp();
void ZoControlsShutDown();
// Whether the library is started (for the order checks of callers and tests).
bool ZoControlsStarted();
// The library's version banner.
extern const char* const Sig;
