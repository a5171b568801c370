#pragma once
// The started program with its main window shown at a screen's size, and its MDI children
// opened from the menu commands, as the tests of what a user sees on a screen use them.
#include "tests/support/FormsFixture.h"

namespace formstest {

class ShownProgram : public FormsTest {
protected:
    // A school of three, two and one classes; year 2012 picked at the log-in.
    void Start() {
        WriteSchoolRecord(dir.AnsiPath() + "ini\\", "한빛중학교", 3, 2, 1);
        main = StartUp(PickYearAndOk(2012));
        ASSERT_NE(main, nullptr);
        main->SetWindowState(wsNormal);
        main->Show();
        Application->ProcessMessages();
    }
    // The main window as a maximised one on a screen of this size.
    void Screen(int w, int h) {
        main->SetBounds(0, 0, w, h - 30);
        Application->ProcessMessages();
    }
    template <class F>
    F* OpenChild(void (TMainForm::*command)(TObject*)) {
        (main->*command)(nullptr);
        F* form = nullptr;
        RunUntil([&] {
            form = dynamic_cast<F*>(main->ActiveMDIChild());
            return form != nullptr;
        });
        for (int i = 0; i < 5; ++i) Application->ProcessMessages();
        return form;
    }

    TMainForm* main = nullptr;
};

}  // namespace formstest
