#pragma once
// What an open left alone of a killed save (another account's record of a missing file, a file
// written since), shown to the teacher in a box once the open is done, once a run.

// Start-up step of the unit: sets the journal's say hook (savejournal::SetSayHook); its
// shut-down takes it away, and what was not shown yet goes to standard error.
void SaveNoticesStartUp();
void SaveNoticesShutDown();

// The box's caption (CP949).
const char* SaveNoticeCaption();
