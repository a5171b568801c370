// The radio group: a group box that keeps one radio button per item.
#include <algorithm>
#include <cstdlib>

#include "platform/controls/ExtCtrls.h"

// Keeps a set of radio buttons in step with a list of strings. A change to the list reaches
// UpdateButtons, which adds or removes buttons, sets their captions and has ArrangeButtons place
// them. A check on a button comes back through ButtonClicked, which records the index and reports
// the click. The updating_ flag mutes that way back while the group itself changes the buttons.
class TRadioGroupStrings : public TStringList {
public:
    explicit TRadioGroupStrings(TCustomRadioGroup* group) : group_(group) {}
    AnsiString ClassName() const override { return "TRadioGroupStrings"; }

protected:
    void Changed() override {
        TStringList::Changed();
        // While a batch of updates is open the buttons are left alone, which spares a rebuild for
        // each string.
        if (UpdateCount() == 0) group_->UpdateButtons();
    }

private:
    TCustomRadioGroup* group_;
};

TCustomRadioGroup::TCustomRadioGroup(TComponent* AOwner)
    : TCustomGroupBox(AOwner), items_(std::make_unique<TRadioGroupStrings>(this)) {}

TCustomRadioGroup::~TCustomRadioGroup() {
    // The buttons are children freed with the control; no click may come back meanwhile.
    updating_ = true;
    for (TRadioButton* b : buttons_) b->OnClick = nullptr;
}

void TCustomRadioGroup::SetItems(TStrings* v) { items_->Assign(v); }

TRadioButton* TCustomRadioGroup::Buttons(int Index) const {
    if (Index < 0 || Index >= int(buttons_.size())) RaiseFmt<EListError>("List index out of bounds (%d)", Int64(Index));
    return buttons_[std::size_t(Index)];
}

void TCustomRadioGroup::SetItemIndex(int v) {
    // With three buttons 7 becomes 2 and -5 becomes -1, which means no choice; with no buttons the
    // result is -1.
    v = std::clamp(v, -1, int(buttons_.size()) - 1);
    if (v == itemIndex_) return;
    if (itemIndex_ >= 0) {
        // Muted, so moving the choice reports one click, for the new button; a move to -1 reports
        // none.
        updating_ = true;
        buttons_[std::size_t(itemIndex_)]->SetChecked(false);
        updating_ = false;
    }
    itemIndex_ = v;
    if (v >= 0) {
        // Checking the button reports the click, as a user's check does.
        buttons_[std::size_t(v)]->SetChecked(true);
    }
}

void TCustomRadioGroup::SetColumns(int v) {
    // The lower bound also keeps ArrangeButtons from dividing by zero.
    v = std::clamp(v, 1, 16);
    if (v == columns_) return;
    columns_ = v;
    ArrangeButtons();
    Invalidate();
}

void TCustomRadioGroup::ButtonClicked(int Index) {
    if (updating_) return;
    if (!CanModify()) return;
    // Stored before Click, so a handler that reads the index finds the new one.
    itemIndex_ = Index;
    Click();
}

void TCustomRadioGroup::UpdateButtons() {
    updating_ = true;
    const int count = items_->Count();
    // Surplus buttons go from the end, so the index held by each remaining button's handler stays
    // right.
    while (int(buttons_.size()) > count) {
        delete buttons_.back();
        buttons_.pop_back();
    }
    while (int(buttons_.size()) < count) {
        auto* b = new TRadioButton(this);
        b->SetParent(this);
        const int index = int(buttons_.size());
        b->OnClick = [this, index](TObject*) { ButtonClicked(index); };
        buttons_.push_back(b);
    }
    for (int i = 0; i < count; ++i) {
        TRadioButton* b = buttons_[std::size_t(i)];
        b->SetCaption(items_->Strings(i));
        b->SetEnabled(Enabled());
        // The choice is kept by position, not by text: after an insertion at the top, the same
        // index marks another item.
        b->SetChecked(i == itemIndex_);
    }
    if (itemIndex_ >= count) itemIndex_ = -1;
    updating_ = false;
    ArrangeButtons();
}

void TCustomRadioGroup::ArrangeButtons() {
    const int count = int(buttons_.size());
    if (count == 0) return;
    // Rounds up and fills column by column: 7 items in 3 columns give (7 + 2) / 3 = 3 per column,
    // so item 4 lands in column 1, row 1. The early return above keeps this from being zero.
    const int perCol = (count + columns_ - 1) / columns_;
    const int buttonWidth = std::max(1, (Width() - 10) / columns_);
    const int topMargin = std::abs(Font()->Height()) + 3;
    const int buttonHeight = std::max(1, (Height() - topMargin - 5) / perCol);
    for (int i = 0; i < count; ++i) {
        TRadioButton* b = buttons_[std::size_t(i)];
        b->SetBounds((i / perCol) * buttonWidth + 8, (i % perCol) * buttonHeight + topMargin,
                     std::max(1, buttonWidth - 8), std::max(1, std::min(buttonHeight, 17)));
    }
}

void TCustomRadioGroup::Resize() {
    TCustomGroupBox::Resize();
    ArrangeButtons();
}

void TCustomRadioGroup::FontChanged() {
    TCustomGroupBox::FontChanged();
    ArrangeButtons();
}

void TCustomRadioGroup::EnabledChanged() {
    TCustomGroupBox::EnabledChanged();
    for (TRadioButton* b : buttons_) b->SetEnabled(Enabled());
}
