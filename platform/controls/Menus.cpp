// zv: utf-8 literals
// Menu items and menus; the main menu as a Qt menu bar, the pop-up menu as a Qt menu.
#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>

#include "platform/controls/ControlsQt.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Ime.h"
#include "platform/controls/Menus.h"
#include "platform/graphics/QtBridge.h"

// ---- Short cuts ---------------------------------------------------------------------------------
TShortCut ShortCut(Word Key, TShiftState Shift) {
    // The modifier flags sit in the high byte of the same word, so a key above 0xFF would be read
    // back as modifiers; it gives 0, no short cut. 'S' (0x53) with ssCtrl gives 0x4053.
    if (Key & 0xFF00) return 0;
    TShortCut s = Key;
    if (Shift.Contains(ssShift)) s |= scShift;
    if (Shift.Contains(ssCtrl)) s |= scCtrl;
    if (Shift.Contains(ssAlt)) s |= scAlt;
    return s;
}

void ShortCutToKey(TShortCut sc, Word& Key, TShiftState& Shift) {
    // Reverses ShortCut: 0x4053 comes back as 0x53 with ssCtrl. Shift is cleared first because the
    // lines below only add to it, and what the caller had in it would otherwise remain.
    Key = Word(sc & 0xFF);
    Shift.Clear();
    if (sc & scShift) Shift << ssShift;
    if (sc & scCtrl) Shift << ssCtrl;
    if (sc & scAlt) Shift << ssAlt;
}

namespace {
struct KeyName {
    Word vk;
    const char* name;
};
// Read in both directions: KeyText looks a name up by code, and TextToShortCut finds the code by
// comparing the names KeyText returns. A key added here can therefore be both shown and parsed.
const KeyName kKeyNames[] = {
    {VK_BACK, "BkSp"}, {VK_TAB, "Tab"}, {VK_ESCAPE, "Esc"}, {VK_RETURN, "Enter"},
    {VK_SPACE, "Space"}, {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"}, {VK_END, "End"},
    {VK_HOME, "Home"}, {VK_LEFT, "Left"}, {VK_UP, "Up"}, {VK_RIGHT, "Right"},
    {VK_DOWN, "Down"}, {VK_INSERT, "Ins"}, {VK_DELETE, "Del"},
};

// An empty result means the key has no name; both callers test for it.
AnsiString KeyText(Word k) {
    // The codes of letters and digits equal their ASCII characters, so the code itself is the
    // text.
    if ((k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9')) return AnsiString(1, char(k));
    if (k >= VK_F1 && k <= VK_F24) return "F" + IntToStr(k - VK_F1 + 1);
    for (const KeyName& n : kKeyNames)
        if (n.vk == k) return n.name;
    return AnsiString();
}
}  // namespace

AnsiString ShortCutToText(TShortCut sc) {
    AnsiString key = KeyText(Word(sc & 0xFF));
    // Without a key name there is no text at all, rather than a bare "Ctrl+".
    if (key.empty()) return AnsiString();
    AnsiString s;
    if (sc & scShift) s += "Shift+";
    if (sc & scCtrl) s += "Ctrl+";
    if (sc & scAlt) s += "Alt+";
    return s + key;
}

// Peels modifier prefixes off the front in whatever order they come, then looks for a key whose
// name equals the rest. "ctrl+shift+s" collects 0x6000, leaves "s" and returns 0x6053.
TShortCut TextToShortCut(const AnsiString& Text) {
    AnsiString t = Text;
    TShortCut mods = 0;
    for (;;) {
        // The size must exceed the prefix, so something is left to name the key. A bare "Shift+"
        // stays as it is, matches no key name and ends in 0.
        if (AnsiString p = "Shift+"; t.size() > p.size() && SameText(t.substr(0, p.size()), p)) {
            mods |= scShift;
            t = t.substr(p.size());
        } else if (AnsiString q = "Ctrl+"; t.size() > q.size() && SameText(t.substr(0, q.size()), q)) {
            mods |= scCtrl;
            t = t.substr(q.size());
        } else if (AnsiString r = "Alt+"; t.size() > r.size() && SameText(t.substr(0, r.size()), r)) {
            mods |= scAlt;
            t = t.substr(r.size());
        } else {
            break;
        }
    }
    // Searches by generating each name, which keeps KeyText the one place that defines them. Code
    // 0 is left out because 0 stands for no short cut.
    for (int k = 1; k < 256; ++k) {
        AnsiString name = KeyText(Word(k));
        if (!name.empty() && SameText(name, t)) return TShortCut(mods | k);
    }
    // An unknown key drops the modifiers already collected too, so the caller never gets modifiers
    // without a key.
    return 0;
}

namespace {
// Walks a caption character by character (never splitting a double-byte one) with the
// '&' markers taken out; Emit(character, marked) returns false to stop.
template <class F>
void WalkHotkeys(const AnsiString& Text, F Emit) {
    for (std::size_t i = 0; i < Text.size();) {
        bool marked = false;
        if (Text[i] == '&') {
            // A doubled '&' is tested before a single one, and both are consumed at once;
            // otherwise the second would mark the character after it.
            if (i + 1 < Text.size() && Text[i + 1] == '&') {
                if (!Emit(AnsiString("&"), false)) return;
                i += 2;
                continue;
            }
            marked = true;
            // A lone '&' at the very end marks nothing and is dropped: "Save&" yields just "Save".
            if (++i == Text.size()) return;
        }
        // The character is emitted with all its bytes, so a marked double-byte character reaches
        // GetHotkey whole.
        std::size_t n = cp949::CharLength(Text, i);
        if (!Emit(Text.substr(i, n), marked)) return;
        i += n;
    }
}
}  // namespace

AnsiString StripHotkey(const AnsiString& Text) {
    AnsiString r;
    // Marked or not, each character is kept, and the walk runs to the end: "R&&D &Log" becomes
    // "R&D Log".
    WalkHotkeys(Text, [&](const AnsiString& ch, bool) {
        r += ch;
        return true;
    });
    return r;
}

AnsiString GetHotkey(const AnsiString& Text) {
    AnsiString r;
    WalkHotkeys(Text, [&](const AnsiString& ch, bool marked) {
        if (marked) r = ch;
        // Returning false at the first marked character ends the walk, so a later marker can't
        // replace it: "&Open &All" gives "O".
        return !marked;
    });
    return r;
}

// ---- Building Qt menus --------------------------------------------------------------------------
struct TMenuBuilder {
    // Qt shows what follows a tab in a menu text as the short cut column, so "&Save" with 0x4053
    // becomes "&Save", a tab, "Ctrl+S".
    static QString ActionText(TMenuItem* item) {
        QString t = ToQString(item->Caption());
        AnsiString sc = ShortCutToText(item->ShortCut());
        // The short cut is shown, not registered with Qt: the form's key handling runs it.
        if (!sc.empty()) t += u'\t' + ToQString(sc);
        return t;
    }

    // Copies the item's state to its Qt action. Items that are not shown have no action and are
    // left alone, so the setters may call this at any time; Build picks the state up later.
    static void Apply(TMenuItem* item) {
        QAction* a = item->action_;
        if (!a) return;
        // A separator gets no text, because Qt treats a separator with text as a section heading.
        if (!item->IsLine()) a->setText(ActionText(item));
        a->setEnabled(item->Enabled());
        a->setVisible(item->Visible());
        // A Qt action shows its check only when it is checkable, so a plain item that is merely
        // Checked must be made checkable too.
        a->setCheckable(item->Checked() || item->AutoCheck() || item->RadioItem());
        a->setChecked(item->Checked());
        // A sub-menu's title is the text of its menu action. Set after setText, it replaces that
        // text, so a sub-menu entry shows its caption without a short cut.
        if (item->subMenu_) item->subMenu_->setTitle(ToQString(item->Caption()));
    }

    // Makes one action per child of parent, in order, and recurses into sub-menus. The new objects
    // are owned by target. The items keep plain pointers to them, so these must be cleared through
    // Free or Detach before target goes away.
    static void Build(QWidget* target, TMenuItem* parent) {
        for (TMenuItem* c : parent->items_) {
            QAction* a = nullptr;
            if (c->Count() > 0) {
                auto* m = new QMenu(ToQString(c->Caption()), target);
                c->subMenu_ = m;
                Build(m, c);
                // This action belongs to the QMenu and is freed with it, which is why Free and
                // Detach delete the menu and not the action in this case.
                a = m->menuAction();
                // Opening a sub-menu clicks its item, which may update the entries first.
                QObject::connect(m, &QMenu::aboutToShow, m, [c] { RunGuarded(nullptr, [c] { c->Click(); }); });
                // The hint of the item last under the mouse goes with the menu.
                QObject::connect(m, &QMenu::aboutToHide, m, [] {
                    if (Application) Application->SetHint("");
                });
            } else if (c->IsLine()) {
                a = new QAction(target);
                a->setSeparator(true);
            } else {
                a = new QAction(target);
                // The action is also the context of the connection. Deleting it ends the
                // connection, so the captured item pointer is not called once the item has been
                // detached.
                QObject::connect(a, &QAction::triggered, a, [c] {
                    // A command may end the edit a syllable is being composed in.
                    CommitComposition();
                    RunGuarded(nullptr, [c] { c->Click(); });
                });
            }
            QObject::connect(a, &QAction::hovered, a, [c] {
                if (Application) Application->SetHint(c->Hint());
            });
            // Must come before Apply, which finds the action through this field and does nothing
            // while it is null.
            c->action_ = a;
            Apply(c);
            target->addAction(a);
        }
    }

    // Forgets the Qt objects of the item's subtree (their owner frees them).
    static void Forget(TMenuItem* item) {
        // Clears the whole subtree, since deleting a QMenu also destroys the actions and sub-menus
        // built inside it, and the items below would keep dangling pointers.
        item->action_ = nullptr;
        item->subMenu_ = nullptr;
        for (TMenuItem* c : item->items_) Forget(c);
    }

    // Frees the Qt objects made for the children of root.
    static void Free(TMenuItem* root) {
        for (TMenuItem* c : root->items_) {
            // Both pointers are copied before Forget clears them. Deleting the menu takes its
            // nested entries along, so only the top level needs explicit deletes.
            QAction* a = c->action_;
            QMenu* m = c->subMenu_;
            Forget(c);
            if (m) delete m;
            else delete a;
        }
    }
};

// ---- TMenuItem ----------------------------------------------------------------------------------
TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem() {
    // Leaves the parent first, so that its list and the shown menu no longer refer to this item.
    // The loop below ends because each child's destructor takes the child out of items_ in the
    // same way.
    if (parent_) parent_->Remove(this);
    while (!items_.empty()) delete items_.back();
}

TMenuItem* TMenuItem::Items(int index) const {
    if (index < 0 || index >= int(items_.size())) throw EMenuError("Menu index out of range");
    return items_[std::size_t(index)];
}

TMenu* TMenuItem::GetParentMenu() const {
    // Only the root item carries menu_, so the search climbs to the top. An item that is not part
    // of a menu gives null.
    const TMenuItem* i = this;
    while (i->parent_) i = i->parent_;
    return i->menu_;
}

void TMenuItem::Changed() {
    // A change of look is copied straight to the existing action; the false tells the menu that no
    // rebuild is needed.
    TMenuBuilder::Apply(this);
    if (TMenu* m = GetParentMenu()) m->ItemChanged(this, false);
}

void TMenuItem::MenuChanged() {
    // A change in the tree makes the menu discard its Qt objects and build them again.
    if (TMenu* m = GetParentMenu()) m->ItemChanged(this, true);
}

void TMenuItem::Detach() {
    // Copied before Forget clears them, as in TMenuBuilder::Free.
    QAction* a = action_;
    QMenu* m = subMenu_;
    TMenuBuilder::Forget(this);
    if (m) delete m;
    else delete a;
}

void TMenuItem::SetCaption(const AnsiString& s) {
    if (s == caption_) return;
    // A separator and a normal entry are built as different actions, so going from "-" to "Open"
    // or back needs a rebuild. "Open" to "Close" only updates the text.
    bool lineChanged = (s == "-") != (caption_ == "-");
    caption_ = s;
    if (lineChanged) MenuChanged();
    else Changed();
}

void TMenuItem::SetEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    Changed();
}

void TMenuItem::SetVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    Changed();
}

void TMenuItem::SetChecked(bool v) {
    if (v == checked_) return;
    // Set before the siblings are changed. Their calls pass false and so never enter the group
    // loop, which keeps the recursion one level deep.
    checked_ = v;
    // A checked radio item unchecks the others of its group.
    if (v && radioItem_ && parent_)
        for (TMenuItem* s : parent_->items_)
            if (s != this && s->radioItem_ && s->groupIndex_ == groupIndex_) s->SetChecked(false);
    Changed();
}

void TMenuItem::SetRadioItem(bool v) {
    radioItem_ = v;
    Changed();
}

void TMenuItem::SetShortCut(TShortCut s) {
    shortCut_ = s;
    Changed();
}

void TMenuItem::Add(TMenuItem* Item) { Insert(Count(), Item); }

void TMenuItem::Add(const std::vector<TMenuItem*>& list) {
    for (TMenuItem* i : list) Add(i);
}

void TMenuItem::Insert(int Index, TMenuItem* Item) {
    if (!Item) return;
    // An item has one parent at a time. It must be removed first, even to move within the same
    // parent, as SetMenuIndex does.
    if (Item->parent_) throw EMenuError("Menu inserted twice");
    // Index equal to Count() is allowed and appends.
    if (Index < 0 || Index > Count()) throw EMenuError("Menu index out of range");
    items_.insert(items_.begin() + Index, Item);
    // Set before MenuChanged, so that the rebuild meets a complete tree.
    Item->parent_ = this;
    MenuChanged();
}

void TMenuItem::Delete(int Index) {
    if (Index < 0 || Index >= Count()) throw EMenuError("Menu index out of range");
    TMenuItem* item = items_[std::size_t(Index)];
    // Detached while still in the list: the rebuild below frees the actions of listed items only,
    // so an item already taken out would keep its old action.
    item->Detach();
    items_.erase(items_.begin() + Index);
    item->parent_ = nullptr;
    MenuChanged();
}

void TMenuItem::Remove(TMenuItem* Item) {
    int i = IndexOf(Item);
    if (i < 0) throw EMenuError("Sub-menu is not in menu");
    Delete(i);
}

void TMenuItem::Clear() {
    while (!items_.empty()) delete items_.back();
}

int TMenuItem::IndexOf(TMenuItem* Item) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == Item) return int(i);
    return -1;
}

int TMenuItem::MenuIndex() const { return parent_ ? parent_->IndexOf(const_cast<TMenuItem*>(this)) : -1; }

void TMenuItem::SetMenuIndex(int i) {
    // Remembered because Remove clears parent_.
    TMenuItem* p = parent_;
    if (!p) return;
    p->Remove(this);
    // Clamped after the removal, when the count is one lower: in a menu of three items, index 5
    // becomes 2, the last place.
    p->Insert(std::clamp(i, 0, p->Count()), this);
}

TMenuItem* TMenuItem::Find(const AnsiString& ACaption) const {
    // Markers are removed on both sides, so "File" finds "&File". Only direct children are
    // searched, and the first match wins.
    AnsiString want = StripHotkey(ACaption);
    for (TMenuItem* c : items_)
        if (AnsiSameText(StripHotkey(c->caption_), want)) return c;
    return nullptr;
}

void TMenuItem::Click() {
    if (!enabled_) return;
    // The check flips before the handler runs, so OnClick sees the new state.
    if (autoCheck_) SetChecked(!checked_);
    if (OnClick) OnClick(this);
}

// ---- TMenu ------------------------------------------------------------------------------------
TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), items_(std::make_unique<TMenuItem>(nullptr)) {
    // Lets GetParentMenu find this menu from any item below the root.
    items_->menu_ = this;
}

// Destroying the root deletes its entries, and each removal reports a change. By then the derived
// class is already gone, so the link is cut to keep ItemChanged, pure virtual here, from being
// called.
TMenu::~TMenu() { items_->menu_ = nullptr; }

TMenuItem* TMenu::FindItem(TShortCut s) const {
    // 0 means no short cut; searching for it would match the first item that has none.
    if (!s) return nullptr;
    std::function<TMenuItem*(TMenuItem*)> find = [&](TMenuItem* parent) -> TMenuItem* {
        for (int i = 0; i < parent->Count(); ++i) {
            TMenuItem* c = parent->Items(i);
            // A disabled or hidden item hides its whole subtree from the search, so short cuts
            // inside a disabled sub-menu don't run.
            if (!c->Enabled() || !c->Visible()) continue;
            if (c->ShortCut() == s) return c;
            if (TMenuItem* r = find(c)) return r;
        }
        return nullptr;
    };
    return find(items_.get());
}

bool TMenu::IsShortCut(Word Key, TShiftState Shift) {
    TShiftState mods = Shift * TShiftState{ssShift, ssCtrl, ssAlt};
    // A key that ShortCut refuses becomes 0, for which FindItem returns null, so the answer is
    // false.
    TMenuItem* item = FindItem(::ShortCut(Key, mods));
    if (!item) return false;
    item->Click();
    return true;
}

// ---- TMainMenu --------------------------------------------------------------------------------
TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}

// Done here while the items still exist; the bar is emptied but not deleted.
TMainMenu::~TMainMenu() { AttachTo(nullptr); }

void TMainMenu::AttachTo(QMenuBar* bar) {
    if (bar_) {
        // The bar is still used at this point, so the caller must attach null or another bar
        // before deleting the old one.
        TMenuBuilder::Free(Items());
        bar_->clear();
    }
    bar_ = bar;
    if (bar_) TMenuBuilder::Build(bar_, Items());
}

void TMainMenu::ItemChanged(TMenuItem* Item, bool Rebuild) {
    // Changes of look have already been applied by TMenuItem::Changed.
    if (!bar_ || !Rebuild) return;
    TMenuBuilder::Free(Items());
    bar_->clear();
    TMenuBuilder::Build(bar_, Items());
}

// ---- TPopupMenu -------------------------------------------------------------------------------
TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

TPopupMenu::~TPopupMenu() {
    if (menu_) {
        TMenuBuilder::Free(Items());
        delete menu_;
    }
}

void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
    TMenu::Notification(AComponent, Operation);
    // The component is not owned, so the pointer is dropped when its removal is announced.
    if (Operation == opRemove && AComponent == popupComponent_) popupComponent_ = nullptr;
}

void TPopupMenu::ItemChanged(TMenuItem*, bool Rebuild) {
    if (!menu_ || !Rebuild) return;
    // Must precede clear(), which deletes the actions the menu owns; the items would then hold
    // pointers to freed actions, and Free would delete them again.
    TMenuBuilder::Free(Items());
    menu_->clear();
    TMenuBuilder::Build(menu_, Items());
}

void TPopupMenu::Popup(int X, int Y) {
    EnsureWidgetApplication();
    // Runs before Build, so entries the handler adds, removes or disables appear in this very
    // showing.
    if (OnPopup) OnPopup(this);
    if (menu_) return;  // already open
    QMenu menu;
    menu_ = &menu;
    TMenuBuilder::Build(&menu, Items());
    menu.exec(QPoint(X, Y));
    // The items let go of their actions before the local menu is destroyed at the end of the
    // function.
    TMenuBuilder::Free(Items());
    menu_ = nullptr;
}

TMenuItem* NewItem(TComponent* AOwner, const AnsiString& ACaption, TShortCut AShortCut,
                   bool AChecked, bool AEnabled, TNotifyEvent AOnClick, const AnsiString& AName) {
    // The new item is in no menu yet, so the setters only store values. The caller still has to
    // add it to one.
    auto* item = new TMenuItem(AOwner);
    if (!AName.empty()) item->SetName(AName);
    item->SetCaption(ACaption);
    item->SetShortCut(AShortCut);
    item->SetChecked(AChecked);
    item->SetEnabled(AEnabled);
    item->OnClick = std::move(AOnClick);
    return item;
}

TMenuItem* NewLine(TComponent* AOwner) {
    auto* item = new TMenuItem(AOwner);
    item->SetCaption("-");
    return item;
}

namespace {
TTrackPopupHandler& TrackHandler() {
    // Created on first use, so a handler can be set even during static initialisation.
    static TTrackPopupHandler h;
    return h;
}
}  // namespace

// Passing an empty handler brings the real menu back.
void SetTrackPopupHandler(TTrackPopupHandler Handler) { TrackHandler() = std::move(Handler); }

int TrackPopupMenu(const std::vector<TPopupItem>& Items, int X, int Y, TWinControl* Owner) {
    int chosen = 0;
    // The menu runs its own loop: the owner may be freed before it closes.
    std::unique_ptr<TControlFreeGuard> guard;
    if (Owner) guard = std::make_unique<TControlFreeGuard>(Owner);
    if (TrackHandler()) {
        chosen = TrackHandler()(Items, TPoint{X, Y});
    } else {
        EnsureWidgetApplication();
        QMenu menu;
        // The identifier travels in the action's data. An entry with ID 0 can't be told from
        // leaving the menu without a choice.
        for (const TPopupItem& item : Items) menu.addAction(ToQString(item.Text))->setData(item.ID);
        // An item triggered in any way is the choice, not only one the menu's loop activated.
        QObject::connect(&menu, &QMenu::triggered, &menu, [&chosen](QAction* a) { chosen = a->data().toInt(); });
        if (QAction* a = menu.exec(QPoint(X, Y))) chosen = a->data().toInt();
        // The menu took the mouse: its release is over, as GetKeyState should say.
        NoteInputState(QGuiApplication::keyboardModifiers(), QGuiApplication::mouseButtons());
    }
    // guard exists only with an Owner, so Owner is tested first. The message carries the low 16
    // bits while the caller gets the full value: ID 70000 is sent as 4464 and returned as 70000.
    if (chosen != 0 && Owner && !guard->Freed()) Owner->Perform(WM_COMMAND, WPARAM(Word(chosen)), 0);
    return chosen;
}
