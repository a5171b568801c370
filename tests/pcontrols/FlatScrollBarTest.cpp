// zv: utf-8 literals
// Flat scroll bars over a window's own bars, the library lookup by name, and drag-over
// messages.
#include <gtest/gtest.h>

#include <QScrollBar>

#include "platform/controls/ControlsQt.h"
#include "platform/controls/FlatSB.h"
#include "platform/controls/Forms.h"

namespace {

// Gives each test a fresh 200 by 150 control with both window scroll bars on and its handle
// already taken, since the FlatSB calls are handed an HWND and not the control. The control has no
// owner or parent, so TearDown deletes it.
class FlatBars : public ::testing::Test {
protected:
    void SetUp() override {
        InitForms();
        c = new TCustomControl(nullptr);
        c->SetBounds(0, 0, 200, 150);
        c->SetWindowScrollBars(ssBoth);
        h = c->Handle();
    }
    void TearDown() override { delete c; }
    // The SB_ constant is itself the index into the bars. The result can be null while a bar has
    // not been made, so the tests assert on it before looking at its style sheet.
    QScrollBar* Bar(int bar) const { return TWidgetLink::Of(c)->bars[bar]; }

    TCustomControl* c = nullptr;
    HWND h = nullptr;
};

TEST_F(FlatBars, PropertiesOnlyWhileInitialised) {
    intptr_t v = -1;
    EXPECT_FALSE(FlatSB_SetScrollProp(h, WSB_PROP_VSTYLE, FSB_FLAT_MODE, 1));
    EXPECT_FALSE(FlatSB_GetScrollProp(h, WSB_PROP_VSTYLE, &v));
    ASSERT_TRUE(InitializeFlatSB(h));
    ASSERT_TRUE(FlatSB_GetScrollProp(h, WSB_PROP_VSTYLE, &v));
    EXPECT_EQ(v, FSB_REGULAR_MODE);
    // Several properties in one call; unknown bits refuse the call whole.
    EXPECT_TRUE(FlatSB_SetScrollProp(h, WSB_PROP_VSTYLE | WSB_PROP_HSTYLE, FSB_ENCARTA_MODE, 1));
    EXPECT_FALSE(FlatSB_SetScrollProp(h, 0x1000, 5, 1));
    // Each style is read by itself. Both must still be FSB_ENCARTA_MODE: the combined call reached
    // the two of them, and the refused one with value 5 changed neither.
    for (UINT p : {UINT(WSB_PROP_VSTYLE), UINT(WSB_PROP_HSTYLE)}) {
        ASSERT_TRUE(FlatSB_GetScrollProp(h, p, &v));
        EXPECT_EQ(v, FSB_ENCARTA_MODE);
    }
    struct Case {
        UINT prop;
        intptr_t value;
    };
    for (Case k : {Case{WSB_PROP_CXVSCROLL, 9}, Case{WSB_PROP_CYHSCROLL, 12},
                   Case{WSB_PROP_VBKGCOLOR, 0x00112233}, Case{WSB_PROP_HBKGCOLOR, 0x00445566}}) {
        EXPECT_TRUE(FlatSB_SetScrollProp(h, k.prop, k.value, 0));
        ASSERT_TRUE(FlatSB_GetScrollProp(h, k.prop, &v));
        EXPECT_EQ(v, k.value);
    }
    EXPECT_EQ(UninitializeFlatSB(h), 0);
    EXPECT_FALSE(FlatSB_GetScrollProp(h, WSB_PROP_VSTYLE, &v));
    // Initialised again: the defaults, not what the last time left.
    InitializeFlatSB(h);
    // v last took 0x00445566 from the loop, so the comparison also fails if this read leaves v
    // alone.
    FlatSB_GetScrollProp(h, WSB_PROP_VSTYLE, &v);
    EXPECT_EQ(v, FSB_REGULAR_MODE);
}

// InitializeFlatSB is not called on h in this test: scroll info and showing work on the window's
// own bars without the flat look.
TEST_F(FlatBars, ScrollInfoAndShowingActOnTheWindowsBars) {
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    si.nMin = 0;
    si.nMax = 50;
    si.nPage = 10;
    si.nPos = 30;
    // The call answers with the resulting position. With a range of 0 to 50 and a page of 10 the
    // last reachable position is 50 - 10 + 1 = 41, so 30 comes back unclamped.
    EXPECT_EQ(FlatSB_SetScrollInfo(h, SB_VERT, &si, 1), 30);
    SCROLLINFO got;
    got.fMask = SIF_ALL;
    ASSERT_TRUE(c->GetScrollInfo(SB_VERT, got));
    EXPECT_EQ(got.nMax, 50);
    EXPECT_EQ(got.nPos, 30);
    SCROLLINFO flat;
    flat.fMask = SIF_ALL;
    ASSERT_TRUE(FlatSB_GetScrollInfo(h, SB_VERT, &flat));
    EXPECT_EQ(flat.nPage, 10u);
    // Measured with the vertical bar showing; hiding it gives its strip back to the client area.
    const int shown = c->ClientWidth();
    FlatSB_ShowScrollBar(h, SB_VERT, 0);
    EXPECT_GT(c->ClientWidth(), shown);
    // Not a control's window: nothing happens.
    QWidget foreign;
    EXPECT_EQ(FlatSB_SetScrollInfo(&foreign, SB_VERT, &si, 1), 0);
    EXPECT_FALSE(InitializeFlatSB(&foreign));
}

TEST_F(FlatBars, TheLookGoesOntoTheQtBars) {
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    si.nMax = 50;
    si.nPage = 10;
    FlatSB_SetScrollInfo(h, SB_HORZ, &si, 1);
    ASSERT_NE(Bar(SB_HORZ), nullptr);
    EXPECT_TRUE(Bar(SB_HORZ)->styleSheet().isEmpty());
    InitializeFlatSB(h);
    FlatSB_SetScrollProp(h, WSB_PROP_HSTYLE | WSB_PROP_VSTYLE, FSB_FLAT_MODE, 1);
    // A COLORREF keeps red in its lowest byte and a style sheet writes it first, so 0x000000FF has
    // to come out as #ff0000; without the swap it would be #0000ff.
    FlatSB_SetScrollProp(h, WSB_PROP_HBKGCOLOR, 0x000000FF, 1);  // red, as COLORREF
    EXPECT_TRUE(Bar(SB_HORZ)->styleSheet().contains(QStringLiteral("#ff0000")));
    // A bar made after the look was set takes it too.
    FlatSB_SetScrollInfo(h, SB_VERT, &si, 1);
    ASSERT_NE(Bar(SB_VERT), nullptr);
    EXPECT_FALSE(Bar(SB_VERT)->styleSheet().isEmpty());
    UninitializeFlatSB(h);
    EXPECT_TRUE(Bar(SB_HORZ)->styleSheet().isEmpty());
    EXPECT_TRUE(Bar(SB_VERT)->styleSheet().isEmpty());
}

TEST(FlatSBLookup, FunctionsByNameInTheCommonControls) {
    EXPECT_EQ(GetModuleHandle("nosuch.dll"), nullptr);
    HMODULE m = GetModuleHandle("COMCTL32.DLL");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GetModuleHandle("comctl32.dll"), m);
    EXPECT_EQ(reinterpret_cast<TInitializeFlatSB>(GetProcAddress(m, "InitializeFlatSB")), &InitializeFlatSB);
    EXPECT_EQ(reinterpret_cast<TFlatSB_SetScrollProp>(GetProcAddress(m, "FlatSB_SetScrollProp")),
              &FlatSB_SetScrollProp);
    EXPECT_EQ(GetProcAddress(m, "NoSuchFunction"), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "InitializeFlatSB"), nullptr);
    // Hides the name from the lookup. The check before the restoring call is an EXPECT, which does
    // not end the test, so the name comes back even if it fails.
    SetProcMissingForTesting("InitializeFlatSB", true);
    EXPECT_EQ(GetProcAddress(m, "InitializeFlatSB"), nullptr);
    SetProcMissingForTesting("InitializeFlatSB", false);
    EXPECT_NE(GetProcAddress(m, "InitializeFlatSB"), nullptr);
}

TEST(DragOverMessage, StatesAndClientPointReachTheEvent) {
    InitForms();
    TForm form(nullptr);
    form.SetBounds(100, 80, 300, 200);
    auto* c = new TCustomControl(&form);
    c->SetParent(&form);
    c->SetBounds(20, 30, 100, 100);
    TDragRec rec;
    // Pos is in screen coordinates and the handler gets client ones. With the form at 100, 80 and
    // the control at 20, 30 in it, 7, 9 arrives only if the point is converted back.
    rec.Pos = c->ClientToScreen(Point(7, 9));
    // Nobody listens: no drop accepted.
    EXPECT_EQ(c->Perform(CM_DRAG, dmDragMove, LPARAM(&rec)), 0);
    std::vector<TDragState> states;
    bool acceptNext = true;
    c->OnDragOver = [&](TObject* sender, TObject* source, int x, int y, TDragState s, bool& accept) {
        EXPECT_EQ(sender, c);
        EXPECT_EQ(source, &form);
        EXPECT_EQ(x, 7);
        EXPECT_EQ(y, 9);
        EXPECT_TRUE(accept) << "starts out accepted";
        states.push_back(s);
        accept = acceptNext;
    };
    rec.Source = &form;
    struct Case {
        TDragMessage msg;
        TDragState state;
        bool accept;
    };
    // The middle case refuses, so the results must run 1, 0, 1: each follows the handler's answer
    // to its own message and not the one before.
    for (Case k : {Case{dmDragEnter, dsDragEnter, true}, Case{dmDragMove, dsDragMove, false},
                   Case{dmDragLeave, dsDragLeave, true}}) {
        acceptNext = k.accept;
        EXPECT_EQ(c->Perform(CM_DRAG, k.msg, LPARAM(&rec)), k.accept ? 1 : 0);
        ASSERT_FALSE(states.empty());
        EXPECT_EQ(states.back(), k.state);
    }
    // A drop is no drag-over.
    const std::size_t seen = states.size();
    c->Perform(CM_DRAG, dmDragDrop, LPARAM(&rec));
    EXPECT_EQ(states.size(), seen);
}

}  // namespace
