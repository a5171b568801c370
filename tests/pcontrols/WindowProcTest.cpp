// A control's swappable window procedure: messages from code and from the window both enter
// through it; the procedure it replaced still gets what it passes on.
#include <vector>

#include "tests/support/ControlsFixture.h"
#include "platform/controls/RichEdit.h"
#include "platform/controls/StdCtrls.h"

namespace {

// Swaps the window procedure of an edit control for lambdas, and checks what they see, what they
// can answer themselves and what still reaches the control. The first two tests take the procedure
// in place before swapping and call it from the lambda, so the edit's normal handling runs only
// for messages handed on. The last test swaps nothing: it sends character format messages to a
// rich edit through Perform, where the selection decides which characters they concern.
class WindowProc : public ControlsTest {};

TEST_F(WindowProc, SwappedProcedureSeesEveryMessageAndPassesTheRestOn) {
    // The unshown pass comes first because Show affects the shared form, not just this pass; the
    // key press further down is sent only once there is a window.
    for (bool window : {false, true}) {
        auto* e = Child<TEdit>(Form(), 0, 0, 200, 24);
        if (window) Form()->Show();
        std::vector<UINT> seen;
        TControl::TWndMethod old = e->WindowProc();
        // The lambda refers to seen and old by reference, so it must not outlive this pass. The
        // control is deleted at the end of the pass, before they go.
        e->SetWindowProc([&](TMessage& m) {
            seen.push_back(m.Msg);
            if (m.Msg == WM_GETDLGCODE) {
                m.Result = DLGC_WANTTAB;
                return;
            }
            old(m);
        });
        EXPECT_EQ(e->Perform(WM_GETDLGCODE), DLGC_WANTTAB) << window;
        e->Perform(WM_CHAR, 'a');
        EXPECT_EQ(e->Text(), "a") << "passed on to the edit";
        if (window) {
            const std::size_t before = seen.size();
            qtdrv::SendKey(e, qtdrv::Key_A, "b");
            EXPECT_GT(seen.size(), before) << "the window's keys come in through it too";
            EXPECT_EQ(e->Text(), "ab");
        }
        // Giving back the procedure it replaced, or none, ends the swap.
        e->SetWindowProc(old);
        // Emptied here so that anything recorded from now on would mean the lambda is still
        // installed.
        seen.clear();
        EXPECT_NE(e->Perform(WM_GETDLGCODE), DLGC_WANTTAB);
        e->SetWindowProc(nullptr);
        e->Perform(WM_CHAR, 'c');
        EXPECT_TRUE(seen.empty());
        EXPECT_EQ(e->Text(), window ? "abc" : "ac");
        delete e;
    }
}

TEST_F(WindowProc, OwnerTagFollowsTheProcedureInPlace) {
    auto* e = Child<TEdit>(Form(), 0, 0, 200, 24);
    int mine = 0, theirs = 0;
    EXPECT_EQ(e->WindowProcOwner(), nullptr);
    TControl::TWndMethod old = e->WindowProc();
    // The tag is compared by address only, so the value of the int behind it plays no part.
    e->SetWindowProc([old](TMessage& m) { old(m); }, &mine);
    EXPECT_EQ(e->WindowProcOwner(), &mine);
    e->SetWindowProc([old](TMessage& m) { old(m); }, &theirs);
    EXPECT_EQ(e->WindowProcOwner(), &theirs) << "replaced again by somebody else";
    e->SetWindowProc([old](TMessage& m) { old(m); });
    EXPECT_EQ(e->WindowProcOwner(), nullptr) << "an untagged procedure has no owner";
    e->SetWindowProc(nullptr, &mine);
    EXPECT_EQ(e->WindowProcOwner(), nullptr) << "no procedure, no owner";
}

TEST_F(WindowProc, RichEditKeepsCharacterOffsetsWithItsText) {
    auto* r = Child<TRichEdit>(Form(), 0, 0, 200, 60);
    r->SetText("abcd");
    auto set = [&](int start, int len, int offset) {
        r->SetSelStart(start);
        r->SetSelLength(len);
        CHARFORMAT cf;
        cf.dwMask = CFM_OFFSET;
        cf.yOffset = offset;
        return r->Perform(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    };
    auto get = [&](int start, int len) {
        r->SetSelStart(start);
        r->SetSelLength(len);
        CHARFORMAT cf;
        r->Perform(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
        return cf.yOffset;
    };
    EXPECT_EQ(set(1, 2, 40), 1);
    // An empty selection reads the character before the caret: {3, 0} looks at character 2 and
    // gives 40, while {0, 0} has nothing in front of it and gives 0.
    const struct {
        int start, len, offset;
    } reads[] = {{0, 1, 0}, {1, 1, 40}, {2, 1, 40}, {3, 1, 0}, {3, 0, 40}, {0, 0, 0}};
    for (const auto& c : reads) EXPECT_EQ(get(c.start, c.len), c.offset) << c.start << "+" << c.len;
    // Without the selection flag or the offset mask nothing is set.
    CHARFORMAT cf;
    cf.yOffset = -40;
    EXPECT_EQ(r->Perform(EM_SETCHARFORMAT, 0, reinterpret_cast<LPARAM>(&cf)), 0);
    EXPECT_EQ(get(1, 1), 40);
    // Text put in front shifts the offsets with their characters.
    r->SetSelStart(0);
    r->SetSelLength(0);
    r->SetSelText("xy");
    // The text is now "xyabcd", so the raised "b" has moved from 1 to 3, and the inserted "y" at 1
    // has no offset.
    EXPECT_EQ(get(3, 1), 40);
    EXPECT_EQ(get(1, 1), 0);
}

}  // namespace
