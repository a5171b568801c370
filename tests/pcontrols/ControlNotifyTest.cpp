// zv: utf-8 literals
// What controls tell of the user's doing: a combo box's pick from the list and typed change
// as CN_COMMAND notifications (CBN_SELCHANGE, CBN_EDITCHANGE) before their events; a rich
// edit's caret and selection moves (OnSelectionChange); the window under a screen point.
#include <QComboBox>

#include "tests/support/ControlsFixture.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/RichEdit.h"
#include "platform/controls/StdCtrls.h"

namespace {

class TRecordingCombo : public TComboBox {
public:
    using TComboBox::TComboBox;
    std::vector<Word> codes;
    bool swallowPicks = false;
    void WndProc(TMessage& Message) override {
        if (Message.Msg == CN_COMMAND) {
            codes.push_back(Message.WParamHi());
            if (swallowPicks && Message.WParamHi() == CBN_SELCHANGE) return;
        }
        TComboBox::WndProc(Message);
    }
};

using ControlNotify = ControlsTest;

TEST_F(ControlNotify, ComboPicksAndTypingArriveAsNotifications) {
    TForm* form = Form(300, 200, true);
    auto* combo = Child<TRecordingCombo>(form, 10, 10, 150, 24);
    for (const char* s : {"one", "two", "three"}) combo->Items()->Add(s);
    std::vector<std::string> events;
    combo->OnClick = [&](TObject*) { events.push_back("click"); };
    combo->OnSelect = [&](TObject*) { events.push_back("select " + std::to_string(combo->ItemIndex())); };
    combo->OnChange = [&](TObject*) { events.push_back("change " + std::string(combo->Text().c_str())); };
    qtdrv::ProcessEvents();
    auto* box = static_cast<QComboBox*>(combo->Handle());
    emit box->activated(2);  // what a pick from the dropped list does
    EXPECT_EQ(combo->codes, (std::vector<Word>{CBN_SELCHANGE}));
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(events, (std::vector<std::string>{"click", "select 2"}));

    combo->codes.clear();
    events.clear();
    combo->SetText("");
    qtdrv::SendKey(combo, qtdrv::Key_O, "o");
    EXPECT_EQ(combo->codes, (std::vector<Word>{CBN_EDITCHANGE}));
    EXPECT_EQ(events, (std::vector<std::string>{"change o"}));

    // A control that keeps the notification to itself hears of no pick.
    combo->swallowPicks = true;
    events.clear();
    emit box->activated(1);
    EXPECT_TRUE(events.empty());
}

TEST_F(ControlNotify, RichEditReportsCaretAndSelectionMoves) {
    TForm* form = Form(300, 200, true);
    auto* re = Child<TRichEdit>(form, 10, 10, 200, 100);
    re->SetText("abc def");
    int moves = 0;
    re->OnSelectionChange = [&](TObject* Sender) {
        EXPECT_EQ(Sender, re);
        ++moves;
    };
    qtdrv::ProcessEvents();
    re->SetSelStart(3);
    re->SetSelLength(0);
    EXPECT_EQ(moves, 1);
    re->SetSelStart(3);  // where it is already
    EXPECT_EQ(moves, 1);
    re->SetSelLength(4);
    EXPECT_EQ(moves, 2);
    qtdrv::SendKey(re, qtdrv::Key_Home, "");
    EXPECT_EQ(moves, 3);
    EXPECT_EQ(re->SelStart(), 0);
}

TEST_F(ControlNotify, WindowFromPointFindsTheInnermostWindow) {
    TForm* form = Form(300, 200, true);
    auto* panel = Child<TPanel>(form, 20, 20, 200, 120);
    auto* edit = Child<TEdit>(panel, 10, 10, 80, 24);
    qtdrv::ProcessEvents();
    EXPECT_EQ(WindowFromPoint(edit->ClientToScreen({5, 5})), edit->Handle());
    EXPECT_EQ(WindowFromPoint(panel->ClientToScreen({150, 80})), panel->Handle());
    EXPECT_EQ(WindowFromPoint(form->ClientToScreen({5, 5})), form->Handle());
    EXPECT_EQ(WindowFromPoint(form->ClientToScreen({-500, -500})), nullptr);
}

}  // namespace
