// The size limits a top-level form gives the window manager are those a resize holds it to,
// OnConstrainedResize's answer among them.
#include <functional>
#include <memory>

#include "tests/support/ControlsFixture.h"

namespace {

using FormLimitsHint = ControlsTest;

// The handler is set after the window was made, as a form's own code sets it: the window
// manager still knows its limits when the form shows (and maximizes to them), and a size it
// gives beyond them is held there.
TEST_F(FormLimitsHint, TheWindowManagerIsToldTheLimitsOnConstrainedResizeGives) {
    struct Case {
        const char* what;
        int minW, minH, maxW, maxH;  // the form's own limits (0 none)
        std::function<void(int&, int&, int&, int&)> handler;
        TSize least, most;           // what the window manager is told (0 most: none)
        TSize held;                  // a window manager's 1200 x 900 held to the limits
    };
    const Case cases[] = {
        {"the handler's alone", 0, 0, 0, 0,
         [](int& minW, int& minH, int& maxW, int& maxH) { minW = 250, minH = 180, maxW = 600, maxH = 450; },
         {250, 180}, {600, 450}, {600, 450}},
        {"the form's narrowed by the handler", 200, 150, 800, 600,
         [](int&, int&, int& maxW, int&) { maxW = 500; }, {200, 150}, {500, 600}, {500, 600}},
        {"the form's partly lifted by the handler", 300, 200, 600, 400,
         [](int& minW, int&, int&, int& maxH) { minW = 0, maxH = 0; }, {0, 200}, {600, 0}, {600, 900}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 300);
        form->HandleNeeded();
        form->Constraints()->MinWidth = c.minW;
        form->Constraints()->MinHeight = c.minH;
        form->Constraints()->MaxWidth = c.maxW;
        form->Constraints()->MaxHeight = c.maxH;
        form->OnConstrainedResize = [&c](TObject*, int& minW, int& minH, int& maxW, int& maxH) {
            c.handler(minW, minH, maxW, maxH);
        };
        form->Show();
        qtdrv::ProcessEvents();
        const qtdrv::TWindowSizes sizes = qtdrv::WindowSizes(form.get());
        EXPECT_EQ(sizes.least, c.least);
        if (c.most.cx) EXPECT_EQ(sizes.most.cx, c.most.cx);
        else EXPECT_GT(sizes.most.cx, 10000);
        if (c.most.cy) EXPECT_EQ(sizes.most.cy, c.most.cy);
        else EXPECT_GT(sizes.most.cy, 10000);
        qtdrv::WindowSystemResize(form.get(), 1200, 900);
        qtdrv::ProcessEvents();
        EXPECT_EQ((TSize{form->Width(), form->Height()}), c.held);
        EXPECT_EQ(qtdrv::WindowSizes(form.get()).size, c.held);
    }
}

}  // namespace
