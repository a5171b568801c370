// Menu items as objects and as the QActions of the form's menu bar; short cuts.
#include "tests/support/ControlsFixture.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"

using Menus = ControlsTest;

namespace {
// Checks menu items both as plain objects in a tree and as the QActions that a form's menu bar
// makes from them. The form tests build the tree, hand it over with SetMenu and then call
// HandleNeeded, because the actions exist only once the window does. From then on a change to an
// item has to show in its action without a further call. The owner passed here frees the item,
// while the parent gives it its place in the menu.
TMenuItem* Item(TComponent* owner, TMenuItem* parent, const AnsiString& caption) {
    auto* i = new TMenuItem(owner);
    i->SetCaption(caption);
    parent->Add(i);
    return i;
}
}  // namespace

TEST_F(Menus, ItemStateReachesTheQActions) {
    TForm* form = Form(300, 200);
    auto* menu = new TMainMenu(form);
    TMenuItem* file = Item(form, menu->Items(), "&기초작업");
    TMenuItem* open = Item(form, file, "학교 기본 자료(&B)");
    Item(form, file, "-");
    TMenuItem* exit = Item(form, file, "종료(&X)");
    TMenuItem* hidden = Item(form, menu->Items(), "학년도 설정");
    hidden->SetVisible(false);
    open->SetShortCut(ShortCut('O', {ssCtrl}));
    form->SetMenu(menu);
    EXPECT_FALSE(qtdrv::ActionExists(open));  // no window, no menu bar
    form->HandleNeeded();

    // The two top-level items. The invisible one is counted too: it keeps an action, which is
    // merely not visible.
    EXPECT_EQ(qtdrv::MenuBarActionCount(form), 2);
    ASSERT_TRUE(qtdrv::ActionExists(open));
    // The tab separates the caption from the short cut, which Qt shows in a column of its own.
    EXPECT_EQ(qtdrv::ActionText(open), "학교 기본 자료(&B)\tCtrl+O");
    EXPECT_FALSE(qtdrv::ActionVisible(hidden));
    EXPECT_TRUE(qtdrv::ActionEnabled(exit));

    // These changes come after the bar was built, so each must reach an existing action. The new
    // caption must also keep the short cut behind its tab.
    exit->SetEnabled(false);
    hidden->SetVisible(true);
    open->SetChecked(true);
    open->SetCaption("열기");
    EXPECT_FALSE(qtdrv::ActionEnabled(exit));
    EXPECT_TRUE(qtdrv::ActionVisible(hidden));
    EXPECT_TRUE(qtdrv::ActionChecked(open));
    EXPECT_EQ(qtdrv::ActionText(open), "열기\tCtrl+O");

    int opened = 0, exited = 0;
    open->OnClick = [&](TObject*) { ++opened; };
    exit->OnClick = [&](TObject*) { ++exited; };
    qtdrv::TriggerAction(open);
    EXPECT_EQ(opened, 1);
    // Click() is called on the item itself, so its own enabled check is tested and not the one Qt
    // makes for a QAction.
    exit->Click();  // a disabled item does not run
    EXPECT_EQ(exited, 0);

    // Items added after the bar was built get their actions too.
    TMenuItem* added = Item(form, file, "추가");
    EXPECT_TRUE(qtdrv::ActionExists(added));
    EXPECT_TRUE(qtdrv::ActionExists(open));
    delete added;
    // Deleting an item takes it out of its parent: open, the "-" item and exit remain.
    EXPECT_EQ(file->Count(), 3);
}

TEST_F(Menus, AnItemsHintShowsWhileItsMenuIsOpenAndGoesWithIt) {
    TForm* form = Form(300, 200);
    auto* menu = new TMainMenu(form);
    TMenuItem* file = Item(form, menu->Items(), "기초작업");
    TMenuItem* open = Item(form, file, "학교기본자료");
    open->SetHint("학교 기본 자료를 입력합니다");
    form->SetMenu(menu);
    form->HandleNeeded();
    std::vector<AnsiString> shown;
    Application->OnHint = [&](TObject*) { shown.push_back(Application->Hint()); };
    qtdrv::HoverAction(open);
    qtdrv::OpenAndCloseSubMenu(file);
    // The handler refers to the local vector and Application outlives this test, so it must be
    // unhooked here.
    Application->OnHint = nullptr;
    EXPECT_EQ(shown, (std::vector<AnsiString>{"학교 기본 자료를 입력합니다", ""}));
    EXPECT_EQ(Application->Hint(), "");
}

TEST_F(Menus, ShortCutsRunFromTheFocusedControlsForm) {
    TForm* form = Form(300, 200, true);
    auto* menu = new TMainMenu(form);
    TMenuItem* top = Item(form, menu->Items(), "파일");
    TMenuItem* open = Item(form, top, "열기");
    open->SetShortCut(TextToShortCut("Ctrl+O"));
    form->SetMenu(menu);
    auto* edit = Child<TEdit>(form, 0, 0, 100, 24);
    int opened = 0, keys = 0;
    open->OnClick = [&](TObject*) { ++opened; };
    edit->OnKeyDown = [&](TObject*, Word&, TShiftState) { ++keys; };
    // "\x0f" is the character Ctrl+O types: 'O' is 0x4F, and its low five bits give 0x0F.
    qtdrv::SendKey(edit, qtdrv::Key_O, "\x0f", qtdrv::Ctrl);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(keys, 0);  // the short cut took the key
    open->SetEnabled(false);
    qtdrv::SendKey(edit, qtdrv::Key_O, "\x0f", qtdrv::Ctrl);
    EXPECT_EQ(opened, 1);
    // The disabled item no longer claims the key, so the edit receives it.
    EXPECT_EQ(keys, 1);
}

TEST_F(Menus, FindInsertAndShortCutTexts) {
    TMainMenu menu(nullptr);
    TMenuItem* a = Item(&menu, menu.Items(), "입력하기(&I)");
    TMenuItem* b = Item(&menu, menu.Items(), "R&&D");
    EXPECT_EQ(menu.Items()->Find("입력하기(I)"), a);
    // Find ignores case and single '&' marks, but a doubled '&' stands for a real ampersand and
    // has to match. That is why "rd" finds nothing below.
    EXPECT_EQ(menu.Items()->Find("r&&d"), b);
    EXPECT_EQ(menu.Items()->Find("rd"), nullptr);
    EXPECT_EQ(menu.Items()->Find("없음"), nullptr);
    auto* extra = new TMenuItem(&menu);
    // With two items the valid places are 0 to 2. The failed insert leaves extra without a parent,
    // so the next one can succeed.
    EXPECT_THROW(menu.Items()->Insert(5, extra), EMenuError);
    menu.Items()->Insert(0, extra);
    EXPECT_EQ(extra->MenuIndex(), 0);
    EXPECT_THROW(menu.Items()->Add(extra), EMenuError);  // already in a menu

    struct Case {
        TShortCut sc;
        const char* text;
    };
    // Texts name the modifiers in the order Shift, Ctrl, Alt, however the set lists them: {ssAlt,
    // ssCtrl} gives "Ctrl+Alt+Enter".
    const Case cases[] = {{ShortCut('S', {ssCtrl}), "Ctrl+S"},
                          {ShortCut(VK_F5, {}), "F5"},
                          {ShortCut(VK_DELETE, {ssShift}), "Shift+Del"},
                          {ShortCut(VK_RETURN, {ssAlt, ssCtrl}), "Ctrl+Alt+Enter"},
                          {ShortCut('1', {ssCtrl, ssShift}), "Shift+Ctrl+1"}};
    for (const Case& c : cases) {
        EXPECT_EQ(ShortCutToText(c.sc), c.text);
        EXPECT_EQ(TextToShortCut(c.text), c.sc) << c.text;
    }
    // An unknown key name voids the whole text; the Ctrl part alone is not returned.
    EXPECT_EQ(TextToShortCut("Ctrl+Nothing"), 0);
}
