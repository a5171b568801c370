#pragma once
// A hand in the real file dialog (not the scripted service): it waits until the dialog shows
// what each step looks for, then types key by key, presses Enter or clicks 열기, as a user does.
#include <functional>
#include <string>
#include <vector>

#include "platform/testing/QtDriver.h"

namespace zvtest {

using TDialogLookTest = std::function<bool(const qtdrv::TFileDialogLook&)>;

// One thing the hand does once the dialog shows what it waits for.
struct THandStep {
    std::string WaitsFor;
    TDialogLookTest Shown;
    std::function<void()> Act;
};

struct THandRun {
    std::size_t StepsDone = 0;
    int Boxes = 0;                 // message boxes that came up over the dialog
    qtdrv::TFileDialogLook Last;   // what the dialog showed last
};

// Runs opening (which opens the real dialog and returns once it is closed: a form's load
// button, or the service itself) while the hand goes through its steps. A box over the dialog
// is counted and closed; a step whose look never comes (about ten seconds), or a dialog still
// open once every step is done, ends the dialog with Escape.
THandRun WithHandInFileDialog(const std::vector<THandStep>& steps, const std::function<void()>& opening);

// Steps: keys typed (and Enter) once the look holds; a click on 열기 once it holds.
THandStep TypeWhen(std::string waitsFor, TDialogLookTest shown, std::string keys, bool enter);
THandStep ClickOpenWhen(std::string waitsFor, TDialogLookTest shown);
// The dialog lists exactly these names in that folder (a native path), and nothing is left
// open over it (the names offered while typing).
TDialogLookTest ListsIn(const std::string& folder, std::vector<AnsiString> names);
// What the dialog showed, for a failure's message.
std::string Describe(const qtdrv::TFileDialogLook& look);

}  // namespace zvtest
