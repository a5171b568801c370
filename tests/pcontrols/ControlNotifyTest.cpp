// zv: utf-8 literals
// What controls tell of the user's doing: a combo box's pick from the list and typed change
// as CN_COMMAND notifications (CBN_SELCHANGE, CBN_EDITCHANGE) before their events; a rich
// edit's caret and selection moves (OnSelectionChange); the window under a screen point.
#include <cctype>

#include <QComboBox>

#include "tests/support/ControlsFixture.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/RichEdit.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/Cp949.h"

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

// A pick-only list searches by what is typed: characters within the interval form a prefix,
// after it a new search starts, one character pressed again steps on. Typed keys and
// characters sent from code search alike; each new pick is a CBN_SELCHANGE.
class TTypeAheadCombo : public TRecordingCombo {
public:
    using TRecordingCombo::TRecordingCombo;
    UInt64 now = 100000;

protected:
    UInt64 TypeAheadClock() const override { return now; }
};

TEST_F(ControlNotify, AListComboSearchesByThePrefixTypedWithinTheInterval) {
    TForm* form = Form(300, 200, true);
    auto* combo = Child<TTypeAheadCombo>(form, 10, 10, 150, 24);
    combo->SetStyle(csDropDownList);
    // UTF-8 of the Korean items and syllables typed.
    const char *sagwa = "\xEC\x82\xAC\xEA\xB3\xBC", *satang = "\xEC\x82\xAC\xED\x83\x95";
    const char *sa = "\xEC\x82\xAC", *tang = "\xED\x83\x95";
    for (const char* s : {"apple", "apricot", "banana", "blueberry", "cherry", "Cider", sagwa, satang})
        combo->Items()->Add(cp949::FromUtf8(s));
    qtdrv::ProcessEvents();
    const UInt64 soon = TCustomComboBox::TypeAheadInterval / 2, late = TCustomComboBox::TypeAheadInterval + 1;
    const struct {
        const char* typed;  // UTF-8
        UInt64 after;       // since the character before
        const char* picked;
    } steps[] = {
        {"b", late, "banana"},   {"l", soon, "blueberry"}, {"u", soon, "blueberry"},
        {"c", late, "cherry"},   {"i", soon, "Cider"},     {"a", late, "apple"},
        {"p", soon, "apple"},    {"r", soon, "apricot"},   {"b", late, "banana"},
        {"b", soon, "blueberry"}, {"b", soon, "banana"},   {"x", late, "banana"},
        {"B", late, "blueberry"}, {sa, late, sagwa},         {tang, soon, satang},
    };
    for (const bool byKeys : {false, true}) {
        combo->SetItemIndex(-1);
        for (const auto& k : steps) {
            SCOPED_TRACE(std::string(byKeys ? "typed " : "sent ") + k.typed);
            combo->now += k.after;
            combo->codes.clear();
            const int before = combo->ItemIndex();
            const AnsiString ch = cp949::FromUtf8(k.typed);
            if (byKeys) {
                const char up = char(std::toupper(Byte(k.typed[0])));
                qtdrv::SendKey(combo, up >= 'A' && up <= 'Z' ? qtdrv::Key_A + (up - 'A') : 0, ch);
            } else {
                for (char b : ch) combo->Perform(WM_CHAR, WPARAM(Byte(b)));
            }
            EXPECT_EQ(combo->Text(), cp949::FromUtf8(k.picked));
            const bool moved = combo->ItemIndex() != before;
            EXPECT_EQ(combo->codes, moved ? std::vector<Word>{CBN_SELCHANGE} : std::vector<Word>{});
        }
    }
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
