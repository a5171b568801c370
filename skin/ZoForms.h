#pragma once
// The form decorator, as far as skin elements use it: the border icons its caption buttons
// need and the operations they call. The frame, states and menus come with the decorator
// itself; until then the operations do nothing.
#include <functional>

#include "platform/classes/Classes.h"
#include "platform/controls/Messages.h"

enum TZoBorderIcon { kbiClose, kbiSystemMenu, kbiMinimize, kbiMaximize, kbiHelp, kbiRollup, kbiTray };
using TZoBorderIcons = TFlagSet<TZoBorderIcon>;

class TZoSkinObject;

class TZoCustomForm : public TComponent {
public:
    explicit TZoCustomForm(TComponent* AOwner);
    AnsiString ClassName() const override { return "TZoCustomForm"; }
    TZoBorderIcons BorderIcons;
    virtual void Close() {}
    virtual void Help() {}
    virtual void Minimize() {}
    virtual void Maximize() {}
    virtual void Restore() {}
    virtual void Rollup() {}
    virtual void MinToTray() {}
    virtual void SysMenu() {}
    // The skinned form's event for caption buttons with the custom action.
    std::function<void(TObject* Sender, TZoSkinObject* SkinObject)> OnCustomAction;
};
