/*
 * Drives a real file dialog from timers while the opening call blocks in the dialog's own event
 * loop. Each tick of one timer reads the dialog's look and tries the current step's test against
 * it; a match runs that step's action and moves on. The helpers below build such steps and tests,
 * and the returned run tells how far the steps got.
 */
#include "tests/support/FileDialogHand.h"

#include <sstream>

#include "platform/controls/ExtCtrls.h"

namespace zvtest {

THandRun WithHandInFileDialog(const std::vector<THandStep>& steps, const std::function<void()>& opening) {
    THandRun run;
    int ticks = 0;
    bool gaveUp = false;
    // The boxes are watched apart, so that a box a step brings up (running its own loop inside
    // the step) is closed too.
    TTimer hand(nullptr), boxes(nullptr);
    boxes.SetInterval(20);
    boxes.OnTimer = [&](TObject*) {
        if (qtdrv::OpenMessageBoxButtons().empty()) return;
        ++run.Boxes;
        qtdrv::CloseOpenMessageBox();
    };
    hand.SetInterval(20);
    hand.OnTimer = [&](TObject*) {
        qtdrv::TFileDialogLook look;
        if (!qtdrv::OpenFileDialogLook(look)) return;
        run.Last = look;
        // The size check comes first, so the index is never taken past the last step. Once given
        // up, later steps stay undone even if their look appears.
        if (!gaveUp && run.StepsDone < steps.size() && steps[run.StepsDone].Shown(look)) {
            ticks = 0;
            // The step is counted before its action runs, so a tick arriving inside the action
            // already sees the next step.
            steps[run.StepsDone++].Act();
        } else if (gaveUp || ++ticks > 500 || run.StepsDone == steps.size()) {
            // Again on every tick: a pop-up open over the field takes the first.
            gaveUp = true;
            qtdrv::KeyIntoOpenFileDialog(qtdrv::Key_Escape);
        }
    };
    opening();
    return run;
}

THandStep TypeWhen(std::string waitsFor, TDialogLookTest shown, std::string keys, bool enter) {
    return {std::move(waitsFor), std::move(shown), [keys, enter] {
                qtdrv::TypeIntoOpenFileDialog(AnsiString(keys));
                if (enter) qtdrv::KeyIntoOpenFileDialog(qtdrv::Key_Return);
            }};
}

THandStep ClickOpenWhen(std::string waitsFor, TDialogLookTest shown) {
    return {std::move(waitsFor), std::move(shown), [] { qtdrv::ClickOpenFileDialogAccept(); }};
}

// Names are compared in order, so list them as the dialog sorts them.
TDialogLookTest ListsIn(const std::string& folder, std::vector<AnsiString> names) {
    return [folder, names](const qtdrv::TFileDialogLook& look) {
        return look.folder == NativeToAnsiPath(folder) && look.listed == names && !qtdrv::PopupOpen();
    };
}

std::string Describe(const qtdrv::TFileDialogLook& look) {
    std::ostringstream os;
    os << "folder " << look.folder << ", name field '" << look.nameField << "', accept "
       << (look.acceptEnabled ? "enabled" : "greyed") << ", listed:";
    for (const AnsiString& n : look.listed) os << " " << n;
    return os.str();
}

}  // namespace zvtest
