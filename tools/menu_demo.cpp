// A small window to try the skinned menus by hand: a menu bar with sub-menus, a popup menu on
// a right click into the panel, a hint over the panel and a status line that names the item
// last chosen. The drop-downs and the hint have a shadow; the popup menu is see-through and
// fades in.
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/Cp949.h"
#include "skin/ZoHints.h"
#include "skin/ZoMenuBar.h"
#include "skin/ZoOptions.h"
#include "tools/SkinDemo.h"

namespace {

// Builds the menus, panel, label and hint in the constructor and ties them together with lambdas
// that capture the form. Add() gives each item a handler that writes its caption to label_; the
// status line and exit items then replace it with their own. The handlers read label_ only when an
// item is clicked, so items can be made before the label exists. A right click on the panel opens
// popup_, and key presses reach the menu bar through the form's OnKeyDown.
class TDemoForm : public TForm {
public:
    explicit TDemoForm(TComponent* AOwner) : TForm(AOwner) {
        SetCaption("Menus");
        SetBounds(100, 80, 480, 320);
        bar_ = new TZoCustomMenuBar(this);
        bar_->SetParent(this);
        bar_->SetAlign(alTop);
        bar_->SetShowBevel(true);
        TZoCustomItem* file = Add(bar_->Items(), u"&File");
        Add(file, u"&New");
        Add(file, u"&Open...")->SetShortCut(ShortCut('O', {ssCtrl}));
        TZoCustomItem* status = Add(file, u"&Status line");
        status->SetChecked(true);
        // Replaces the handler from Add(), so choosing this item leaves the label's text alone.
        // The check mark is flipped first and the label's visibility then follows the new state.
        status->OnClick = [this, status](TObject*) {
            status->SetChecked(!status->Checked());
            label_->SetVisible(status->Checked());
        };
        Add(file, u"&Print")->SetEnabled(false);
        Add(file, u"-");
        TZoCustomItem* recent = Add(file, u"&Recent");
        Add(recent, u"grades-2010.xls");
        Add(recent, u"students.xls");
        Add(file, u"-");
        Add(file, u"E&xit")->OnClick = [this](TObject*) { Close(); };
        TZoCustomItem* edit = Add(bar_->Items(), u"&Edit");
        Add(edit, u"Cu&t")->SetShortCut(ShortCut('X', {ssCtrl}));
        Add(edit, u"&Copy")->SetShortCut(ShortCut('C', {ssCtrl}));
        Add(edit, u"&Paste")->SetShortCut(ShortCut('V', {ssCtrl}));
        TZoCustomItem* help = Add(bar_->Items(), u"&Help");
        Add(help, u"&About");
        // Drop-downs with a shadow, the popup menu also see-through.
        TZoPopupMenuOptions options;
        options.Shadow()->SetEnabled(true);
        options.Shadow()->SetSize(5);
        bar_->SetPopupMenuOptions(&options);
        bar_->Loaded();

        panel_ = new TPanel(this);
        panel_->SetParent(this);
        panel_->SetAlign(alClient);
        panel_->SetCaption("Right click here");
        panel_->SetHint("A panel with a popup menu");
        panel_->SetShowHint(true);
        popup_ = new TZoCustomPopupMenu(this);
        Add(popup_->Items(), u"&Refresh");
        TZoCustomItem* sort = Add(popup_->Items(), u"&Sort by");
        Add(sort, u"&Name");
        Add(sort, u"&Class");
        Add(popup_->Items(), u"-");
        Add(popup_->Items(), u"&Properties");
        // The same options object still holds the shadow set for the menu bar, so the popup menu
        // gets that as well as the settings added here.
        options.Blending()->SetEnabled(true);
        options.Blending()->SetValue(200);
        options.Animation()->Enabled = true;
        popup_->SetPopupMenuOptions(&options);
        panel_->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState, int x, int y) {
            if (b != mbRight) return;
            // The mouse position is relative to the panel, while Popup() is given screen
            // coordinates.
            const TPoint p = panel_->ClientToScreen({x, y});
            popup_->Popup(p.X, p.Y);
        };

        label_ = new TLabel(this);
        label_->SetParent(this);
        label_->SetAlign(alBottom);
        label_->SetCaption("Nothing chosen yet");

        hint_ = new TZoCustomHint(this);
        hint_->Shadow()->SetEnabled(true);
        hint_->Blending()->SetEnabled(true);
        hint_->Blending()->SetValue(210);
        hint_->SetActive(true);

        // Without key preview the focused control would get the keys and the form's OnKeyDown
        // would not see them.
        SetKeyPreview(true);
        OnKeyDown = [this](TObject*, Word& key, TShiftState shift) {
            // Rebuilds a key message from the event for IsShortCut(). Bit 29 of LParam
            // (0x20000000) is the flag that a Windows key message carries while Alt is down; Ctrl
            // and Shift are not put into the message.
            TMessage m;
            m.Msg = WM_KEYDOWN;
            m.WParam = key;
            m.LParam = shift.Contains(ssAlt) ? 0x20000000 : 0;
            // Zeroing the key marks it as handled, so a shortcut does not also reach the focused
            // control.
            if (bar_->IsShortCut(reinterpret_cast<TWMKey&>(m))) key = 0;
        };
    }

private:
    TZoCustomItem* Add(TZoCustomItem* parent, const char16_t* caption) {
        TZoCustomItem* i = AddDemoItem(this, parent, caption);
        i->OnClick = [this, i](TObject*) { label_->SetCaption("Chosen: " + cp949::FromWide(i->Caption())); };
        return i;
    }
    TZoCustomMenuBar* bar_ = nullptr;
    TZoCustomPopupMenu* popup_ = nullptr;
    TPanel* panel_ = nullptr;
    TLabel* label_ = nullptr;
    TZoCustomHint* hint_ = nullptr;
};

}  // namespace

int main() { return RunSkinDemoForm<TDemoForm>(); }
