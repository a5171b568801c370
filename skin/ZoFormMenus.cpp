/*
 * Builds skinned popup menus for the form decorator and puts the functions that show them, with
 * the menu bar calls, into ZoMenuLinks. A popup request makes a record of a menu and a watch on
 * the component its clicks act on, fills the menu from system menu entries or from a platform
 * menu, and runs it. The record outlives the run because a click may arrive after Popup has
 * returned; a later request frees it. The window list is rebuilt inside an existing menu instead,
 * and its click handlers share one watch.
 */
#include "skin/ZoFormMenus.h"

#include <memory>
#include <vector>

#include "platform/controls/Menus.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/ScopeExit.h"
#include "skin/ZoForms.h"
#include "skin/ZoMenuBar.h"
#include "skin/ZoMenuItems.h"

namespace {

// Forgets its target when that is freed, so a late click finds nothing to call.
class TWatch : public TComponent {
public:
    explicit TWatch(TComponent* Target) : TComponent(nullptr), target_(Target) {
        if (Target) Target->FreeNotification(this);
    }
    ~TWatch() override { SetDestroying(); }
    TComponent* Target() const { return target_; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove && AComponent == target_) target_ = nullptr;
    }

private:
    TComponent* target_;
};

// A popup made here: the skinned menu and the component its clicks act on.
struct TMadePopup {
    std::unique_ptr<TZoCustomPopupMenu> menu;
    // The click handlers hold this watch by raw pointer, so it has to live as long as the menu
    // whose items carry them.
    std::unique_ptr<TWatch> source;
    bool showing = false;
};
// Made with the first popup.
std::vector<std::unique_ptr<TMadePopup>>& Popups() {
    static std::vector<std::unique_ptr<TMadePopup>>& popups = *new std::vector<std::unique_ptr<TMadePopup>>;  // never destroyed: the exit's handlers may still use it
    return popups;
}

// Frees the popups that are not showing; their clicks, if still posted, are dropped. One
// asked for while another showed runs its loop from that one's Popup: it is showing too.
TMadePopup* NewPopup(TComponent* Source, const std::function<TZoCustomItem*(TComponent*)>& MakeItem = {}) {
    auto& popups = Popups();
    // The list holds pointers, not records, so erasing or adding entries does not move the record
    // that an outer ShowMade still uses.
    std::erase_if(popups, [](const std::unique_ptr<TMadePopup>& p) {
        return !p->showing && p->menu.get() != ShowingPopupMenu();
    });
    auto made = std::make_unique<TMadePopup>();
    made->menu = std::make_unique<TZoCustomPopupMenu>(nullptr, MakeItem);
    made->source = std::make_unique<TWatch>(Source);
    popups.push_back(std::move(made));
    return popups.back().get();
}

void ShowMade(TMadePopup* Made, TZoPopupMenuOptions* Options, TWinControl* OwnerForm, TPoint P, bool ForTray) {
    TZoCustomPopupMenu* menu = Made->menu.get();
    menu->SetPopupMenuOptions(Options);
    menu->Items()->SetOwnerForm(OwnerForm);
    menu->Items()->SetTray(ForTray);
    Made->showing = true;
    // Clears the mark also when Popup throws; otherwise the record would count as showing and stay
    // in the list until shut-down.
    auto done = ScopeExit([Made] { Made->showing = false; });
    menu->Popup(P.X, P.Y);
}

void PopupSystemMenu(TZoCustomForm* Form, const std::vector<TZoSysMenuEntry>& Entries, TPoint P, bool ForTray) {
    if (!Form) return;
    // A skinned decorator's items paint from its skin.
    auto makeItem = [Form](TComponent* Owner) -> TZoCustomItem* {
        TZoCustomItem* item = Form->CreateMenuItem(Owner);
        // A decorator that makes no item of its own gets the plain skinned one, so the code below
        // can rely on a non-null item.
        return item ? item : new TZoCustomItem(Owner);
    };
    TMadePopup* made = NewPopup(Form, makeItem);
    TZoCustomItem* root = made->menu->Items();
    root->SetImages(FormGlyphs);
    TWatch* watch = made->source.get();
    for (const TZoSysMenuEntry& e : Entries) {
        TZoCustomItem* item = makeItem(made->menu.get());
        item->SetCaption(cp949::ToWide(e.Caption));
        if (!e.ShortCut.empty()) item->SetShortCut(TextToShortCut(e.ShortCut));
        item->SetImageIndex(e.ImageIndex);
        if (e.Caption != "-") {
            // The handler takes a copy, as Entries belongs to the caller and may be gone when the
            // click runs.
            const AnsiString caption = e.Caption;
            item->OnClick = [watch, caption](TObject*) {
                // Target is null once the form decorator has been freed; the cast then gives null
                // and the click does nothing.
                if (auto* form = dynamic_cast<TZoCustomForm*>(watch->Target())) form->DoSysMenu(caption);
            };
        }
        root->Add(item);
    }
    ShowMade(made, Form->SystemMenuOptions(), Form->GetForm(), P, ForTray);
}

// Only compares addresses and never reads through Item, so it can be asked about an item that may
// already be freed.
bool InTree(const TMenuItem* Root, const TMenuItem* Item) {
    if (Root == Item) return true;
    for (int i = 0; i < Root->Count(); ++i)
        if (InTree(Root->Items(i), Item)) return true;
    return false;
}

// Copies a platform menu level; a click runs the platform item while its menu still has it.
void CopyItems(TZoCustomItem* Target, TMenuItem* Source, TZoCustomPopupMenu* Owner, TWatch* Menu) {
    for (int i = 0; i < Source->Count(); ++i) {
        TMenuItem* mi = Source->Items(i);
        auto* item = new TZoCustomItem(Owner);
        CopyMenuItemProperties(item, mi);
        item->OnClick = [Menu, mi](TObject*) {
            auto* menu = dynamic_cast<TMenu*>(Menu->Target());
            if (menu && InTree(menu->Items(), mi)) mi->Click();
        };
        Target->Add(item);
        CopyItems(item, mi, Owner, Menu);
    }
}

void PopupMenuLink(TPopupMenu* Menu, TZoPopupMenuOptions* Options, TPoint P, bool ForTray) {
    if (!Menu) return;
    // A menu that is skinned already runs itself, with its own items and handlers; no copy and no
    // record are made.
    if (auto* skinned = dynamic_cast<TZoCustomPopupMenu*>(Menu)) {
        skinned->SetPopupMenuOptions(Options);
        skinned->Items()->SetTray(ForTray);
        skinned->Popup(P.X, P.Y);
        return;
    }
    // Runs before the copy, so that items the handler adds, removes or changes are seen in the
    // popup.
    if (Menu->OnPopup) Menu->OnPopup(Menu);
    TMadePopup* made = NewPopup(Menu);
    CopyItems(made->menu->Items(), Menu->Items(), made->menu.get(), made->source.get());
    ShowMade(made, Options, dynamic_cast<TWinControl*>(Menu->Owner()), P, ForTray);
}

bool IsWindowItem(const TZoCustomItem* Item) { return Item->Name().find(kWindowItemName) != AnsiString::npos; }

// The window items' checks follow the decorator's entries (matched by name).
void SyncChecks(TZoCustomForm* Parent, TZoCustomItem* Menu) {
    for (int i = 0; i < Menu->Count(); ++i) {
        TZoCustomItem* item = Menu->Items(i);
        for (const TZoCustomForm::TWindowMenuEntry& e : Parent->WindowMenuEntries())
            if (!e.Name.empty() && e.Name == item->Name()) item->SetChecked(e.Checked);
    }
}

void SyncWindowMenu(TZoCustomForm* Parent, TZoCustomItem* Menu) {
    if (!Parent || !Menu) return;
    // Items ahead of the first window item stay; all from there on is replaced. With two fixed
    // items and then three windows, first ends at 2 and three items go.
    int first = 0;
    while (first < Menu->Count() && !IsWindowItem(Menu->Items(first))) ++first;
    while (Menu->Count() > first) {
        TZoCustomItem* old = Menu->Items(Menu->Count() - 1);
        // Taken out of the menu before it is freed, so that the menu does not keep a dead pointer.
        Menu->Remove(old);
        delete old;
    }
    // Shared by the handlers made below; the watch goes with the last item that holds it, when the
    // list is next rebuilt or the menu freed.
    auto watch = std::make_shared<TWatch>(Parent);
    const auto& entries = Parent->WindowMenuEntries();
    for (int i = 0; i < int(entries.size()); ++i) {
        const TZoCustomForm::TWindowMenuEntry& e = entries[size_t(i)];
        auto* item = new TZoCustomItem(Menu->Owner());
        item->SetName(e.Name);
        item->SetCaption(cp949::ToWide(e.Caption));
        item->SetChecked(e.Checked);
        if (e.Caption != "-") {
            item->OnClick = [watch, i](TObject* Sender) {
                auto* parent = dynamic_cast<TZoCustomForm*>(watch->Target());
                if (!parent) return;
                parent->DoWindowItemClick(i);
                // The clicked item is alive here, so is the menu that holds it.
                if (auto* self = dynamic_cast<TZoCustomItem*>(Sender); self && self->Parent())
                    SyncChecks(parent, self->Parent());
            };
        }
        Menu->Add(item);
    }
}

bool IsShortCut(TZoCustomMenuBar* Bar, TWMKey& Msg) { return Bar && Bar->IsShortCut(Msg); }
void EnterLoop(TZoCustomMenuBar* Bar) {
    if (Bar) Bar->EnterLoop();
}
void ShowMDIItems(TZoCustomMenuBar* Bar, TZoCustomForm* Child) {
    if (Bar) Bar->ShowMDIItems(Child);
}
void HideMDIItems(TZoCustomMenuBar* Bar) {
    if (Bar) Bar->HideMDIItems();
}

}  // namespace

void ZoFormMenusStartUp() {
    ZoMenuLinks.IsShortCut = IsShortCut;
    ZoMenuLinks.EnterLoop = EnterLoop;
    ZoMenuLinks.ShowMDIItems = ShowMDIItems;
    ZoMenuLinks.HideMDIItems = HideMDIItems;
    ZoMenuLinks.PopupSystemMenu = PopupSystemMenu;
    ZoMenuLinks.PopupMenuLink = PopupMenuLink;
    ZoMenuLinks.SyncWindowMenu = SyncWindowMenu;
}

void ZoFormMenusShutDown() {
    // The links go back to their defaults before the list is emptied, so no caller can reach
    // PopupSystemMenu or PopupMenuLink through them afterwards.
    ZoMenuLinks = TZoMenuLinks();
    // Only showing popups are left on the stack; at shut-down none shows.
    Popups().clear();
}

int ZoFormMenusLivePopups() { return int(Popups().size()); }
