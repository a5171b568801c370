#pragma once
// What an open left alone of a killed save (another account's record of a missing file, a file
// written since), shown to the teacher in a box once the open is done, once a run.
#include <cstddef>
#include <string>

// Start-up step of the unit: sets the journal's say hook (savejournal::SetSayHook); its
// shut-down takes it away, and what was not shown yet goes to standard error.
void SaveNoticesStartUp();
void SaveNoticesShutDown();

// What the hook does with the words of an open, from any thread: each line of them is one
// notice, shown once a run. They wait for the window's loop, and for the end of any wait under
// way there (filewait::UnderWay); a box names a handful of notices at most and counts the
// rest, which go to standard error.
void SaveNoticesSay(const std::string& text);

// The program's start holds the boxes until its main window is there: one over the log-in
// dialog would take a click meant for it. Release shows what waited, at the loop's next turn.
void SaveNoticesHold();
void SaveNoticesRelease();

// The notices one box names at most, and the bytes it shows of one (a longer one is cut,
// whole on standard error).
constexpr int kSaveNoticesShown = 5;
constexpr std::size_t kSaveNoticeBytes = 1200;

// The box's caption (CP949).
const char* SaveNoticeCaption();
// The line that counts the notices a box leaves out, and the mark of a notice cut (CP949).
std::string SaveNoticesMore(int count);
const char* SaveNoticeCutMark();
