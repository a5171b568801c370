#pragma once
// Shared by the windowing tests: the application object made once, a scripted dialog
// service per test (an unexpected message box must not block a headless run), and a form
// freed at the end of each test.
#include <gtest/gtest.h>

#include "platform/testing/QtDriver.h"
#include "platform/controls/Forms.h"
#include "tests/support/TestSupport.h"

inline void PrintTo(const TRect& r, std::ostream* os) {
    *os << "(" << r.Left << "," << r.Top << ")-(" << r.Right << "," << r.Bottom << ")";
}
inline void PrintTo(const TSize& s, std::ostream* os) { *os << s.cx << " x " << s.cy; }

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override { InitForms(); }
    void TearDown() override {
        delete form_;
        form_ = nullptr;
        qtdrv::ProcessEvents();
    }
    // A form of the given size, freed after the test; shown when asked.
    TForm* Form(int w = 400, int h = 300, bool show = false) {
        if (!form_) {
            form_ = new TForm(nullptr);
            form_->SetBounds(0, 0, w, h);
            if (show) form_->Show();
        }
        return form_;
    }
    template <class C>
    C* Child(TWinControl* parent, int l, int t, int w, int h) {
        C* c = new C(parent);
        c->SetParent(parent);
        c->SetBounds(l, t, w, h);
        return c;
    }

    zvtest::TScriptedDialogs dialogs_;
    TForm* form_ = nullptr;
};

// Notices when a component it watches is freed.
class TFreeWatcher : public TComponent {
public:
    explicit TFreeWatcher(TComponent* watched) : TComponent(nullptr) { watched->FreeNotification(this); }
    int Freed = 0;

protected:
    void Notification(TComponent* c, TOperation op) override {
        TComponent::Notification(c, op);
        if (op == opRemove) ++Freed;
    }
};
