// The wide edit: UTF-16 text through typing, the input method, code and a new window.
#include "tests/support/ControlsFixture.h"
#include "grid/DarAvod.h"
#include "grid/DarAvod_editors.h"
#include "grid/ZEGEdit.h"
#include "grid/ZegUni.h"
#include "grid/zegcombo.h"
#include "platform/controls/Ime.h"
#include "platform/controls/StdCtrls.h"

namespace {

// Fixture for tests of one edit. The two counters are members, so they start empty in each test,
// but Watch adds to them until a test clears them itself.
class UniEditTest : public ControlsTest {
protected:
    // Makes the window at once, because the key, input method and message calls in these tests go
    // to a window. A test about text set before there is one has to build its edit by hand.
    TZegUniEdit* Edit() {
        auto* e = Child<TZegUniEdit>(Form(), 10, 10, 200, 24);
        e->HandleNeeded();
        return e;
    }
    // Counts what reaches the edit's message chain from now on (in front of its hook).
    void Watch(TZegUniEdit* e) {
        TControl::TWndMethod prev = e->WindowProc();
        // The old procedure is captured by value, so the chain stays callable after Watch returns.
        // Recording comes before prev, which gets the message by reference and could change WParam
        // on the way.
        e->SetWindowProc([this, prev](TMessage& m) {
            // The low word is the typed unit only while the message is still whole. After
            // NarrowCharMessage 0x0E01 has become 0x0E0100FF, and this mask would give 0xFF.
            if (m.Msg == WM_CHAR) chars.push_back(char16_t(m.WParam & 0xFFFF));
            if (m.Msg == CM_TEXTCHANGED) ++textChanged;
            prev(m);
        });
    }
    std::vector<char16_t> chars;
    int textChanged = 0;
};

// An 8-bit window turns either character into a question mark, so a detour through 8-bit text
// anywhere in the edit shows up as a failed comparison.
const WideString kOutside = u"\u0E01\u0151";  // Thai ko kai and o with double acute

TEST_F(UniEditTest, TextOutsideTheCodePageSurvivesANewWindow) {
    TZegUniEdit* e = Edit();
    // Hangul, which 8-bit text can hold, stands next to characters it cannot, so a partial
    // conversion is noticed too.
    const WideString text = kOutside + u"학교";
    e->SetWideText(text);
    EXPECT_TRUE(IsWideWindow(e));
    EXPECT_EQ(e->WideText(), text);
    e->RecreateWnd();
    EXPECT_TRUE(IsWideWindow(e));
    EXPECT_EQ(e->WideText(), text);
    // Asks the window itself and not the control, so a text remembered by the control but never
    // handed to the new window fails here.
    EXPECT_EQ(GetWindowTextW(e), text);
    int changes = 0;
    // Attached only after the first SetWideText, so the count covers nothing but the window being
    // made again.
    e->OnChange = [&](TObject*) { ++changes; };
    e->RecreateWnd();
    EXPECT_EQ(changes, 0) << "a new window is no change of text";
    EXPECT_EQ(e->WideText(), text);
    e->DestroyHandle();
    EXPECT_EQ(e->WideText(), text);  // kept while there is no window
    // Set while no window exists: the text has to replace the kept one and be what the next window
    // starts with.
    e->SetWideText(kOutside);
    e->HandleNeeded();
    EXPECT_EQ(GetWindowTextW(e), kOutside);
}

TEST_F(UniEditTest, TextSetBeforeTheFirstWindowReachesIt) {
    auto* e = Child<TZegUniEdit>(Form(), 10, 10, 200, 24);
    // The 8-bit setter comes first, then the wide one replaces its text, both before any window
    // exists. A copy left over from SetText would show up again once HandleNeeded makes the
    // window.
    e->SetText("학생");
    EXPECT_EQ(e->WideText(), WideString(u"학생"));
    e->SetWideText(kOutside);
    EXPECT_EQ(e->WideText(), kOutside);
    e->HandleNeeded();
    EXPECT_EQ(e->WideText(), kOutside);
    EXPECT_EQ(e->Font()->Charset(), OEM_CHARSET);
}

TEST_F(UniEditTest, TypedCharactersReachOnKeyPressAs255AndTheWindowWhole) {
    TZegUniEdit* e = Edit();
    std::vector<Byte> seen;
    // The handler gets a plain char, which may be signed; the cast to Byte makes 0xE9 and 255
    // compare as written in the table.
    e->OnKeyPress = [&](TObject*, char& k) { seen.push_back(Byte(k)); };
    Watch(e);
    struct Case {
        WideString typed;
        std::vector<Byte> keyPress;
    };
    const Case cases[] = {
        {u"\u0E01", {255}},
        {u"\uD55C", {255}},          // a Hangul syllable
        {u"a", {'a'}},
        {u"\u00E9", {0xE9}},         // below 256: itself
        {u"\U0001F600", {255, 255}},  // one WM_CHAR per UTF-16 unit
    };
    // The edit is not emptied between cases, so the expected text is all that was typed so far,
    // while seen and chars are cleared to hold one case each.
    WideString all;
    for (const Case& c : cases) {
        seen.clear();
        chars.clear();
        qtdrv::SendKeyWide(e, qtdrv::Key_Unknown, c.typed);
        all += c.typed;
        EXPECT_EQ(seen, c.keyPress);
        // Counts units, not characters: U+1F600 is the pair D83D DE00, so its size is 2 and two
        // WM_CHAR must arrive.
        EXPECT_EQ(chars.size(), c.typed.size());
        EXPECT_EQ(e->WideText(), all);
    }
}

TEST_F(UniEditTest, AKeyPressHandlerCanRefuseOrReplaceTheCharacter) {
    TZegUniEdit* e = Edit();
    e->OnKeyPress = [](TObject*, char& k) {
        // Without the cast a signed char would hold -1 here and never equal 255. Setting k to 0
        // drops the character; any other value is typed in place of the original, as x becomes y.
        if (Byte(k) == 255) k = 0;
        else if (k == 'x') k = 'y';
    };
    qtdrv::SendKeyWide(e, qtdrv::Key_Unknown, u"\u0E01");
    qtdrv::SendKeyWide(e, qtdrv::Key_Unknown, u"\U0001F600");  // both halves refused
    qtdrv::SendKeyWide(e, qtdrv::Key_Unknown, u"x");
    EXPECT_EQ(e->WideText(), WideString(u"y"));
}

TEST_F(UniEditTest, CommittedInputMethodTextArrivesAsThatManyWideCharacters) {
    TZegUniEdit* e = Edit();
    std::vector<Byte> seen;
    e->OnKeyPress = [&](TObject*, char& k) { seen.push_back(Byte(k)); };
    Watch(e);
    const WideString committed = u"\uD55C\u0E01a\u0151";
    qtdrv::CommitTextWide(e, committed);
    // Compares the units in order, not just their number, so swapped or doubled characters fail.
    // The handler sees the same four as 255, 255, a, 255.
    EXPECT_EQ(chars, std::vector<char16_t>(committed.begin(), committed.end()));
    EXPECT_EQ(seen, (std::vector<Byte>{255, 255, 'a', 255}));
    EXPECT_EQ(e->WideText(), committed);
    // Outside the composition message there is no result string.
    EXPECT_EQ(ImmGetCompositionStringW(ImmGetContext(e->Handle()), DWORD(GCS_RESULTSTR), nullptr, 0), 0);
}

TEST_F(UniEditTest, SettingTheSameTextSendsNoTextChanged) {
    TZegUniEdit* e = Edit();
    int changes = 0;
    e->OnChange = [&](TObject*) { ++changes; };
    // Placed after the edit is made, so messages sent while its window was created are not
    // counted.
    Watch(e);
    e->SetWideText(kOutside);
    EXPECT_EQ(textChanged, 1);
    EXPECT_EQ(changes, 1);
    e->SetWideText(kOutside);
    EXPECT_EQ(textChanged, 1);
    EXPECT_EQ(changes, 1);
    // A different text counts again, which shows that the repeat above was skipped for being equal
    // and not because notifying had stopped.
    e->SetWideText(u"\u0151");
    EXPECT_EQ(textChanged, 2);
}

TEST_F(UniEditTest, CharactersSentFromCodeTypeWideUnitsAndBackspaceTakesAWholePair) {
    TZegUniEdit* e = Edit();
    // Walks over UTF-16 units, so the emoji goes in as two messages, D83D then DE00, and the edit
    // has to join them into one character.
    for (char16_t u : WideString(u"\u0E01\U0001F600b")) e->Perform(WM_CHAR, u);
    EXPECT_EQ(e->WideText(), WideString(u"\u0E01\U0001F600b"));
    e->Perform(WM_CHAR, 0xDE00);  // a low half alone is no character
    // Two backspaces are enough only if the lone half left nothing behind: the first takes b, the
    // second takes both units of the emoji, and the Thai letter remains.
    e->Perform(WM_CHAR, 8);
    e->Perform(WM_CHAR, 8);
    EXPECT_EQ(e->WideText(), WideString(u"\u0E01"));
    // Read-only also holds for WM_CHAR sent from code, not only for keys typed by a user.
    e->SetReadOnly(true);
    e->Perform(WM_CHAR, 0x0151);
    EXPECT_EQ(e->WideText(), WideString(u"\u0E01"));
}

TEST_F(UniEditTest, SelectedTextIsWide) {
    TZegUniEdit* e = Edit();
    e->SetWideText(u"a\u0E01\u0151z");
    // Positions count UTF-16 units and the end is exclusive: 1 to 3 covers the Thai letter and the
    // accented o, leaving a and z outside.
    SetSelW(e, 1, 3);
    EXPECT_EQ(e->WideSelText(), WideString(u"\u0E01\u0151"));
    e->SetWideSelText(u"\uD55C");
    EXPECT_EQ(e->WideText(), WideString(u"a\uD55Cz"));
}

TEST_F(UniEditTest, TheGridsUnicodeEditorKeepsTheCellsWideText) {
    auto* g = Child<ZIzeDavudaVeda>(Form(), 0, 0, 300, 200);
    g->SetOptions(g->Options() + TGridOptions{goEditing});
    // The grid asks this handler which editor a cell gets, so it has to be in place before
    // ShowEditor.
    g->OnGetEditorType = [](TObject*, int, int, TEditorType& k) { k = edUniEdit; };
    g->HandleNeeded();
    g->SetWideCells(1, 1, kOutside);
    g->SetCol(1);
    g->SetRow(1);
    g->ShowEditor();
    auto* ed = dynamic_cast<TGridUniEdit*>(g->EditControl());
    ASSERT_NE(ed, nullptr);
    ASSERT_TRUE(ed->HandleAllocated());
    EXPECT_EQ(ed->WideText(), kOutside);
    qtdrv::CommitTextWide(ed, u"\uD55C");
    // Read before Enter, since it is what the cell must hold afterwards. The check below only
    // looks for the syllable, because its place depends on whether the editor had its text
    // selected.
    const WideString typed = ed->WideText();
    EXPECT_NE(typed.find(u'\uD55C'), WideString::npos);
    ed->Perform(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(g->GetWideCells(1, 1), typed);
}

// ---- The Unicode combo, edit with button and memo ---------------------------------------------

class UniControls : public ControlsTest {
protected:
    // Builds any of the wide controls with its window already made. The height is a parameter
    // because the memo needs room for several lines.
    template <class C>
    C* Make(int h = 24) {
        auto* c = Child<C>(Form(), 10, 10, 200, h);
        c->HandleNeeded();
        return c;
    }
    // Like Watch in the fixture above, it records the unit before the control's own procedure sees
    // the message.
    template <class C>
    void WatchChars(C* c) {
        TControl::TWndMethod prev = c->WindowProc();
        c->SetWindowProc([this, prev](TMessage& m) {
            if (m.Msg == WM_CHAR) chars.push_back(char16_t(m.WParam & 0xFFFF));
            prev(m);
        });
    }
    std::vector<char16_t> chars;
};

const WideString kThai = u"\u0E01", kO = u"\u0151";

TEST_F(UniControls, ComboKeepsItemsAndTextOutsideTheCodePageThroughANewWindow) {
    // Both styles go through the same steps, so the pick-only box is held to the same rules for
    // items, text and new windows as the one with a field.
    for (TComboBoxStyle style : {csDropDown, csDropDownList}) {
        auto* c = Make<TZEGUniComboBox>();
        c->SetStyle(style);
        // Fetched once and used through RecreateWnd and DestroyHandle, so the list object must
        // outlive each window.
        TWideStrings* items = c->WideItems();
        items->Add(kThai + u" 가");
        items->Add(kO);
        items->Add(u"\u00C9cole");
        ASSERT_EQ(items->Count(), 3);
        EXPECT_EQ(c->Items()->Count(), 3) << "the 8-bit view counts the same items";
        EXPECT_EQ(items->Get(0), kThai + u" 가");
        EXPECT_EQ(items->Get(1), kO);
        // Differs from TWideStringList, where Get with a bad index throws EStringListError.
        EXPECT_EQ(items->Get(3), WideString()) << "past the end: empty";
        EXPECT_EQ(items->Get(-1), WideString());
        EXPECT_EQ(items->IndexOf(u"\u00E9COLE"), 2) << "letter case ignored";
        EXPECT_EQ(items->IndexOf(kO), 1);
        // U+0150 is the capital of the second item, but the extra x makes it another string: a
        // match needs the whole text, not a beginning.
        EXPECT_EQ(items->IndexOf(u"\u0150x"), -1);
        c->SetItemIndex(1);
        EXPECT_EQ(c->WideText(), kO) << "selecting an item shows its wide text";
        c->RecreateWnd();
        EXPECT_TRUE(IsWideWindow(c));
        EXPECT_EQ(c->WideText(), kO);
        EXPECT_EQ(items->Get(0), kThai + u" 가");
        // Counts the items in the widget itself; 3 shows that the new window was filled once,
        // neither left empty nor filled twice.
        EXPECT_EQ(qtdrv::WidgetComboCount(c), 3);
        // Setting a text that equals an item also selects that item, so the index goes from 1 to
        // 0.
        c->SetWideText(kThai + u" 가");
        EXPECT_EQ(c->ItemIndex(), 0);
        c->DestroyHandle();
        EXPECT_EQ(c->WideText(), kThai + u" 가") << "kept while there is no window";
        c->HandleNeeded();
        EXPECT_EQ(c->WideText(), kThai + u" 가");
        EXPECT_EQ(items->Get(1), kO);
        // Clearing keeps the text the box shows.
        if (style == csDropDown) {
            // A text that matches no item, so what stays after Clear is the field's own and not
            // that of a selected item. The pick-only style has no such field.
            c->SetWideText(kO + kThai);
            items->Clear();
            EXPECT_EQ(items->Count(), 0);
            EXPECT_EQ(c->WideText(), kO + kThai);
        }
        delete c;
    }
}

TEST_F(UniControls, ComboFieldTakesTypedAndCommittedWideCharacters) {
    auto* c = Make<TZEGUniComboBox>();
    std::vector<Byte> seen;
    c->OnKeyPress = [&](TObject*, char& k) { seen.push_back(Byte(k)); };
    WatchChars(c);
    qtdrv::SendKeyWide(c, qtdrv::Key_Unknown, kThai);
    qtdrv::SendKeyWide(c, qtdrv::Key_Unknown, u"a");
    EXPECT_EQ(c->WideText(), kThai + u"a");
    EXPECT_EQ(seen, (std::vector<Byte>{255, 'a'}));
    // Both records are emptied so that the checks below count the committed text alone; the field
    // keeps its two characters.
    chars.clear();
    seen.clear();
    const WideString committed = u"\uD55C\u0151\u0E01";
    qtdrv::CommitTextWide(c, committed);
    EXPECT_EQ(chars, std::vector<char16_t>(committed.begin(), committed.end())) << "one WM_CHAR per unit";
    EXPECT_EQ(seen, (std::vector<Byte>{255, 255, 255}));
    EXPECT_EQ(c->WideText(), kThai + u"a" + committed);
    c->RecreateWnd();
    EXPECT_EQ(c->WideText(), kThai + u"a" + committed);
}

TEST_F(UniControls, PickOnlyComboHasNoSelectedText) {
    auto* c = Make<TZEGUniComboBox>();
    c->WideItems()->Add(kThai);
    c->SetStyle(csDropDownList);
    c->SetItemIndex(0);
    EXPECT_EQ(c->WideSelText(), WideString());
    c->SetWideSelText(kO);
    EXPECT_EQ(c->WideText(), kThai) << "assigning it does nothing";
    // The same box gets a field now, and selecting works: in ab the range 0 to 1 is a, and
    // replacing it leaves b behind the new letter.
    c->SetStyle(csDropDown);
    c->SetWideText(u"ab");
    SetSelW(c, 0, 1);
    EXPECT_EQ(c->WideSelText(), WideString(u"a"));
    c->SetWideSelText(kO);
    EXPECT_EQ(c->WideText(), kO + u"b");
}

TEST_F(UniControls, EditWithButtonStartsEmptyAndKeepsWideText) {
    auto* e = Make<TZegUniEditBtn>();
    EXPECT_EQ(e->WideText(), WideString()) << "the 8-bit one starts with 0";
    EXPECT_EQ(e->UnitSpace(), 0);
    int clicks = 0;
    e->OnClickBtn = [&](TObject*) { ++clicks; };
    qtdrv::SendKeyWide(e, qtdrv::Key_Unknown, kThai);
    qtdrv::CommitTextWide(e, kO + u"\uD55C");
    EXPECT_EQ(e->WideText(), kThai + kO + u"\uD55C");
    e->RecreateWnd();
    EXPECT_EQ(e->WideText(), kThai + kO + u"\uD55C");
    // F4 works as a press of the button, so OnClickBtn runs without a mouse.
    e->Perform(WM_KEYDOWN, VK_F4, 0);
    EXPECT_EQ(clicks, 1);
    e->SetEditorEnabled(false);
    qtdrv::SendKeyWide(e, qtdrv::Key_Unknown, u"x");
    EXPECT_EQ(e->WideText(), kThai + kO + u"\uD55C") << "typing is refused without the editor";
}

TEST_F(UniControls, MemoKeepsWideLinesThroughANewWindow) {
    auto* m = Make<TZegUniMemo>(80);
    // Built by its constructor alone, without the bounds that Make sets, so the size read below is
    // the default one. The form is passed as its owner.
    auto* fresh = new TZegUniMemo(Form());
    EXPECT_FALSE(fresh->WordWrap()) << "made in code: no word wrap";
    EXPECT_EQ(fresh->ScrollBars(), ssNone);
    EXPECT_EQ(fresh->Width(), 200);
    EXPECT_EQ(fresh->Height(), 100);
    EXPECT_FALSE(fresh->WantReturns);
    EXPECT_FALSE(fresh->WantTabs);
    const WideString text = kThai + u"\r\n" + kO + u" 두 줄";
    m->SetWideText(text);
    EXPECT_EQ(m->WideText(), text);
    m->RecreateWnd();
    EXPECT_EQ(m->WideText(), text);
    // Changing the wrap is another way to a new window, and the text must come through it as it
    // does through RecreateWnd.
    m->SetWordWrap(true);  // a new window
    EXPECT_EQ(m->WideText(), text);
    // Puts the caret at the end before committing, so the letter is appended. The line break
    // counts as two units, which makes the end position 8.
    SetSelW(m, int(text.size()), int(text.size()));
    qtdrv::CommitTextWide(m, kO);
    EXPECT_EQ(m->WideText(), text + kO);
    // Neither Tab nor Enter belongs to the memo unless it wants them.
    EXPECT_EQ(m->Perform(WM_GETDLGCODE) & (DLGC_WANTTAB | DLGC_WANTALLKEYS), 0);
    m->WantTabs = true;
    EXPECT_NE(m->Perform(WM_GETDLGCODE) & DLGC_WANTTAB, 0);
}

// The window's text messages: 8-bit text converts to and from a wide window, the wide API
// carries UTF-16 either way.
TEST_F(UniControls, TextMessagesOfWideAndNarrowWindows) {
    auto* wide = Make<TZegUniEdit>();
    auto* narrow = Make<TEdit>();
    wide->SetWideText(kThai + u"가");
    char buf[16] = {};
    EXPECT_EQ(wide->Perform(WM_GETTEXTLENGTH), 3) << "? and two bytes of 가";
    EXPECT_EQ(wide->Perform(WM_GETTEXT, sizeof buf, LPARAM(buf)), 3);
    EXPECT_EQ(AnsiString(buf), "?가");
    char16_t wbuf[16] = {};
    EXPECT_EQ(PerformWide(wide, WM_GETTEXTLENGTH), 2);
    // The wide call takes its buffer size in units, the 8-bit one above in bytes; neither result
    // counts the closing zero.
    EXPECT_EQ(PerformWide(wide, WM_GETTEXT, 16, LPARAM(wbuf)), 2);
    EXPECT_EQ(WideString(wbuf), kThai + u"가");
    // Room for 2 units includes the closing zero, so one character fits and 1 is returned.
    EXPECT_EQ(PerformWide(wide, WM_GETTEXT, 2, LPARAM(wbuf)), 1) << "cut to the buffer";
    EXPECT_EQ(WideString(wbuf), kThai);
    PerformWide(wide, WM_SETTEXT, 0, LPARAM(kO.c_str()));
    EXPECT_EQ(wide->WideText(), kO);
    wide->Perform(WM_SETTEXT, 0, LPARAM("학교"));
    EXPECT_EQ(wide->WideText(), WideString(u"학교"));
    PerformWide(narrow, WM_SETTEXT, 0, LPARAM((kO + u"학").c_str()));
    EXPECT_EQ(narrow->Text(), "?학") << "an 8-bit window converts";
    // Three bytes hold the zero and two of text. The question mark takes one, and the Korean
    // character needs two where one is left, so it is dropped whole.
    EXPECT_EQ(narrow->Perform(WM_GETTEXT, 3, LPARAM(buf)), 1) << "a Korean character is never cut in half";
    EXPECT_EQ(AnsiString(buf), "?");
    auto* combo = Make<TZEGUniComboBox>();
    PerformWide(combo, WM_SETTEXT, 0, LPARAM(kThai.c_str()));
    EXPECT_EQ(combo->WideText(), kThai);
    EXPECT_EQ(PerformWide(combo, WM_GETTEXTLENGTH), 1);
}

// Each Unicode cell editor shows the cell's UTF-16 text and stores what it holds on leaving.
struct GridWideCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    TEditorType kind;
};

// Takes the parameter interface next to UniControls, which already is a test fixture;
// TestWithParam would bring in a second test base.
class GridWideEditors : public UniControls, public ::testing::WithParamInterface<GridWideCase> {};

TEST_P(GridWideEditors, KeepTheCellsTextOutsideTheCodePage) {
    const GridWideCase& k = GetParam();
    auto* g = Child<ZIzeDavudaVeda>(Form(), 0, 0, 400, 200);
    g->SetOptions(g->Options() + TGridOptions{goEditing});
    g->OnGetEditorType = [&](TObject*, int, int, TEditorType& e) { e = k.kind; };
    g->HandleNeeded();
    // Filled for every kind, before the editor opens, so the list is ready when a combo kind shows
    // the cell.
    TGridUniCombo* combo = g->Editors().UniCombo;
    combo->WideItems()->Clear();
    for (const WideString& w : {kThai, kO, WideString(u"\u00C9t\u00E9")}) combo->WideItems()->Add(w);
    g->SetWideCells(1, 1, kO);
    g->SetCol(1);
    g->SetRow(1);
    g->ShowEditor();
    TWinControl* ed = g->EditControl();
    ASSERT_NE(ed, nullptr) << k.name;
    ASSERT_TRUE(ed->HandleAllocated()) << k.name;
    EXPECT_TRUE(IsWideWindow(ed)) << k.name;
    // Finds the text by the editor's real type. The last branch takes whatever is left, so a kind
    // added to the suite with another class needs its own line above it.
    auto wideText = [&]() -> WideString {
        if (auto* c = dynamic_cast<TGridUniCombo*>(ed)) return c->WideText();
        if (auto* e = dynamic_cast<TGridUniEditBtn*>(ed)) return e->WideText();
        if (auto* m = dynamic_cast<TGridUniMemo*>(ed)) return m->WideText();
        return dynamic_cast<TGridUniEdit*>(ed)->WideText();
    };
    EXPECT_EQ(wideText(), kO) << k.name;
    // The window made again keeps it.
    ed->RecreateWnd();
    EXPECT_EQ(wideText(), kO) << k.name;
    WideString expected;
    // The pick-only combo has no field to type into, so its text changes by choosing item 0. The
    // others get the letter after the single unit they show, hence the caret at 1.
    if (k.kind == edUniComboList) {
        combo->SetItemIndex(0);
        expected = kThai;
    } else {
        SetSelW(ed, 1, 1);
        qtdrv::CommitTextWide(ed, kThai);
        expected = kO + kThai;
    }
    EXPECT_EQ(wideText(), expected) << k.name;
    // Closing the editor is what stores its text, so the cell is read only after this.
    g->HideInplaceEdit();
    EXPECT_EQ(g->GetWideCells(1, 1), expected) << k.name;
    EXPECT_FALSE(g->EditorOpen()) << k.name;
}

INSTANTIATE_TEST_SUITE_P(Kinds, GridWideEditors,
                         ::testing::Values(GridWideCase{"Edit", edUniEdit}, GridWideCase{"EditBtn", edUniEditBtn},
                                           GridWideCase{"Memo", edUniMemo}, GridWideCase{"ComboEdit", edUniComboEdit},
                                           GridWideCase{"ComboList", edUniComboList}),
                         [](const ::testing::TestParamInfo<GridWideCase>& i) { return std::string(i.param.name); });

// The memo editor, as the one-line ones, selects its text or puts the caret after it as
// the focus arrives (by itself it would keep the caret before its new text).
TEST_F(UniControls, GridMemoEditorTakesTheFocusLikeTheEdit) {
    auto* g = Child<ZIzeDavudaVeda>(Form(), 0, 0, 400, 200);
    g->SetOptions(g->Options() + TGridOptions{goEditing});
    g->OnGetEditorType = [](TObject*, int, int, TEditorType& e) { e = edUniMemo; };
    g->HandleNeeded();
    const WideString text = kThai + u"\r\n" + kO;
    for (bool selectAll : {true, false}) {
        g->Navigation()->SetEditSelectAll(selectAll);
        g->SetWideCells(1, 1, text);
        g->SetCol(1);
        g->SetRow(1);
        g->ShowEditor();
        auto* m = dynamic_cast<TGridUniMemo*>(g->EditControl());
        ASSERT_NE(m, nullptr);
        // Sent directly, so the result does not depend on real focus. The text is 4 units long: 0
        // to 4 when all is selected, otherwise 4 to 4.
        m->Perform(CM_ENTER);
        int start = 0, end = 0;
        GetSelW(m, start, end);
        EXPECT_EQ(start, selectAll ? 0 : int(text.size())) << selectAll;
        EXPECT_EQ(end, int(text.size())) << selectAll;
        g->HideInplaceEdit();
    }
}

TEST(WideCharMessages, NarrowAndRestore) {
    struct Case {
        WPARAM in, narrowed, restored;
    };
    const Case cases[] = {
        {0x0E01, 0x0E0100FF, 0x0E01},
        {'a', 'a', 'a'},
        {0xFF, 0xFF, 0xFF},
        {0x0100, 0x010000FF, 0x0100},
        {0x00410102, 0x00410102, 0x0102},  // a high word already taken: left alone, then cleared
    };
    // A unit above 255 moves to the high word and leaves 255 below: 0x0E01 becomes 0x0E0100FF and
    // comes back. A real 0xFF has an empty high word, so restoring leaves it alone.
    for (const Case& c : cases) {
        TMessage m;
        m.Msg = WM_CHAR;
        m.WParam = c.in;
        NarrowCharMessage(m);
        EXPECT_EQ(m.WParam, c.narrowed) << std::hex << c.in;
        RestoreCharMessage(m);
        EXPECT_EQ(m.WParam, c.restored) << std::hex << c.in;
    }
    // The same value in a key message must pass untouched, since only character messages carry a
    // text unit.
    TMessage other;
    other.Msg = WM_KEYDOWN;
    other.WParam = 0x0E01;
    NarrowCharMessage(other);
    EXPECT_EQ(other.WParam, WPARAM(0x0E01));
}

}  // namespace
