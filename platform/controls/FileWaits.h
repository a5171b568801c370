#pragma once
// A wait for another copy's file lock on the window's thread: past the live-save bound the
// windows keep painting and the user sees why the program waits and may stop it.

// Start-up step of the unit: sets the lock wait's hook (filewait::SetHook); its shut-down
// takes it away.
void FileWaitsStartUp();
void FileWaitsShutDown();

// The notice's words (CP949): its caption, why the program waits, the stop button.
struct TFileWaitTexts {
    const char* Caption;
    const char* Text;
    const char* Stop;
};
const TFileWaitTexts& FileWaitTexts();
