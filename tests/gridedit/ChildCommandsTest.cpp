// A window placed on the grid tells the grid of a command as a child tells its parent
// (WM_COMMAND with its handle); the grid gives the command back to it.
#include <utility>
#include <vector>

#include "EditFixture.h"

namespace {

class CommandChild : public TWinControl {
public:
    using TWinControl::TWinControl;
    std::vector<std::pair<WPARAM, LPARAM>> heard;
    void WndProc(TMessage& Message) override {
        if (Message.Msg == WM_COMMAND) heard.emplace_back(Message.WParam, Message.LParam);
        TWinControl::WndProc(Message);
    }
};

// Counts the commands that reach the grid's default handling.
class CommandGrid : public ZIzeDavudaVeda {
public:
    using ZIzeDavudaVeda::ZIzeDavudaVeda;
    int defaulted = 0;
    void DefaultHandler(TMessage& Message) override {
        if (Message.Msg == WM_COMMAND) ++defaulted;
        ZIzeDavudaVeda::DefaultHandler(Message);
    }
};

constexpr Word kBnClicked = 0;

}  // namespace

// An edit's change and any other command come back to their window once, with the same
// parameters; the grid's own commands and those of no window (a menu's) go to nobody. Once
// the grid's own editor exists an edit's change stops at the grid, other commands go on.
TEST(GridChildCommands, AChildsCommandGoesBackToItOnce) {
    InitForms();
    TForm form(nullptr);
    form.SetBounds(0, 0, 500, 300);
    auto* g = new CommandGrid(&form);
    g->SetParent(&form);
    g->SetBounds(0, 0, 400, 200);
    g->SetOptions(g->Options() + TGridOptions{goEditing});
    auto* child = new CommandChild(g);
    child->SetParent(g);
    child->SetBounds(10, 10, 60, 20);
    form.Show();
    child->HandleNeeded();
    const LPARAM childWnd = LPARAM(child->Handle()), gridWnd = LPARAM(g->Handle());
    struct Case {
        const char* what;
        bool editorMade;
        Word code;
        LPARAM from;
        bool childHears;
        bool defaulted;
    };
    const Case cases[] = {
        {"an edit's change", false, EN_CHANGE, childWnd, true, true},
        {"a button's click", false, kBnClicked, childWnd, true, true},
        {"the grid's own", false, EN_CHANGE, gridWnd, false, true},
        {"a menu's", false, kBnClicked, 0, false, true},
        {"an edit's change, editor made", true, EN_CHANGE, childWnd, true, false},
        {"a button's click, editor made", true, kBnClicked, childWnd, true, true},
    };
    for (const Case& c : cases) {
        if (c.editorMade && !g->InplaceEditor()) {
            g->SetCol(1);
            g->SetRow(1);
            g->ShowEditor();
            g->HideInplaceEdit();
            ASSERT_NE(g->InplaceEditor(), nullptr);
        }
        child->heard.clear();
        g->defaulted = 0;
        const WPARAM w = WPARAM(7) | (WPARAM(c.code) << 16);
        g->Perform(WM_COMMAND, w, c.from);
        if (c.childHears) {
            ASSERT_EQ(child->heard.size(), 1u) << c.what;
            EXPECT_EQ(child->heard[0].first, w) << c.what;
            EXPECT_EQ(child->heard[0].second, c.from) << c.what;
        } else {
            EXPECT_TRUE(child->heard.empty()) << c.what;
        }
        EXPECT_EQ(g->defaulted, c.defaulted ? 1 : 0) << c.what;
    }
}
