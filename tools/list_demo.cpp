// A small window to try the self-drawn list box by hand: a list of items with three-state
// check boxes and range selection, a list of colour names, a font list in two columns, and a
// status line naming the current item of the first list.
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "skin/ZoComboBox.h"
#include "skin/ZoListBox.h"
#include "tools/SkinDemo.h"

namespace {

class TDemoForm : public TForm {
public:
    explicit TDemoForm(TComponent* AOwner) : TForm(AOwner) {
        SetCaption("Lists");
        SetBounds(100, 80, 640, 420);
        auto* items = List(10, 10, 180, 260);
        items->SetShowCheckBoxes(true);
        items->SetAllowGrayed(true);
        items->SetMultiSelect(true);
        items->Items()->BeginUpdate();
        for (int i = 1; i <= 40; ++i) items->Items()->Add("Student " + IntToStr(i));
        items->Items()->Insert(3, "-");
        items->Items()->EndUpdate();
        items->SetItemEnabled(5, false);
        items->OnClick = [this, items](TObject*) {
            const int i = items->ItemIndex();
            label_->SetCaption(i < 0 ? AnsiString("No item") : "Current: " + items->Items()->Get(i));
        };
        auto* colours = List(200, 10, 180, 260);
        colours->SetListStyle(TZoCustomListBox::lbColorNames);
        auto* fonts = List(390, 10, 240, 260);
        fonts->SetListStyle(TZoCustomListBox::lbFonts);
        fonts->SetColumns(2);

        label_ = new TLabel(this);
        label_->SetParent(this);
        label_->SetBounds(10, 290, 400, 20);
        label_->SetCaption("Click an item");

        auto* names = new TZoComboBox(this);
        names->SetParent(this);
        names->SetBounds(10, 320, 180, 21);
        names->Items()->SetCommaText("apple,apricot,banana,blueberry,cherry,grape,lemon,mango,melon,orange,peach");
        names->SetAutoComplete(true);
        names->OnChange = [this, names](TObject*) { label_->SetCaption("Text: " + names->Text()); };
        auto* picks = new TZoComboBox(this);
        picks->SetParent(this);
        picks->SetBounds(200, 320, 180, 21);
        picks->SetListStyle(TZoComboBox::lbColorNames);
        picks->SetComboStyle(kcsDropDownList);
    }

private:
    TZoCustomListBox* List(int l, int t, int w, int h) {
        auto* b = new TZoCustomListBox(this);
        b->SetParent(this);
        b->SetBounds(l, t, w, h);
        return b;
    }
    TLabel* label_ = nullptr;
};

}  // namespace

int main() { return RunSkinDemoForm<TDemoForm>(); }
