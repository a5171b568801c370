#pragma once
// An MDI frame on the screen and children made in it, for the tests of MDI children.
#include "platform/controls/Forms.h"
#include "platform/testing/QtDriver.h"
#include "tests/support/ControlsFixture.h"

class MdiChildrenTest : public ControlsTest {
protected:
    TForm* Frame() {
        TForm* frame = Form(800, 600);
        frame->SetFormStyle(fsMDIForm);
        frame->Show();
        return frame;
    }
    static TForm* Child(TBorderStyle style, TBorderIcons icons, bool maximised, TPosition position = poDefault) {
        auto* f = new TForm(nullptr);
        f->SetBorderStyle(style);
        f->SetBorderIcons(icons);
        f->SetPosition(position);
        f->SetBounds(0, 0, 300, 200);
        if (maximised) f->SetWindowState(wsMaximized);
        f->SetFormStyle(fsMDIChild);
        qtdrv::ProcessEvents();
        return f;
    }
};
