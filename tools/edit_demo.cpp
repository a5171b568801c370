// A small window to try the self-drawn edits by hand: a plain edit, a password edit, an edit
// with an ellipsis button, and integer, real and hexadecimal spin edits; a label names the
// last change.
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/Cp949.h"
#include "skin/ZoButtonEdit.h"
#include "skin/ZoSpinEdit.h"
#include "tools/SkinDemo.h"

namespace {

class TDemoForm : public TForm {
public:
    explicit TDemoForm(TComponent* AOwner) : TForm(AOwner) {
        SetCaption("Edits");
        SetBounds(100, 80, 420, 300);
        auto* plain = Place(new TZoEdit(this), 20);
        plain->SetText(u"\uD55C\uAE00 text");
        auto* password = Place(new TZoEdit(this), 50);
        password->SetPasswordKind(pkCircle);
        password->SetText(u"secret");
        auto* button = Place(new TZoEditButton(this), 80);
        button->SetGlyphKind(gkEllipsis);
        button->OnButtonClick = [this](TObject*) { label_->SetCaption("button clicked"); };
        auto* ints = Place(new TZoSpinEdit(this), 110);
        ints->SetMax(100);
        auto* reals = Place(new TZoSpinEdit(this), 140);
        reals->SetValueType(vtFloat);
        reals->SetValue(1.5L);
        auto* hex = Place(new TZoSpinEdit(this), 170);
        hex->SetValueType(vtHex);
        hex->SetValue(255);
        label_ = new TLabel(this);
        label_->SetParent(this);
        label_->SetBounds(20, 220, 380, 20);
        for (TZoCustomEdit* e : std::initializer_list<TZoCustomEdit*>{plain, password, button, ints, reals, hex})
            e->OnChange = [this, e](TObject*) { label_->SetCaption(e->Name() + ": " + e->Text()); };
    }

private:
    template <class E>
    E* Place(E* e, int top) {
        e->SetName("edit" + IntToStr(++count_));
        e->SetParent(this);
        e->SetBounds(20, top, 200, 21);
        return e;
    }
    TLabel* label_ = nullptr;
    int count_ = 0;
};

}  // namespace

int main() { return RunSkinDemoForm<TDemoForm>(); }
