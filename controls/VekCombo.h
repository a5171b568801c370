#pragma once
// The flat combo box of the program's forms: the platform's combo box with a flat frame
// and a drop-down list whose width can be set apart from the box's.
#include "platform/controls/StdCtrls.h"

class TVekComboBox : public TCustomComboBox {
public:
    explicit TVekComboBox(TComponent* AOwner);
    ~TVekComboBox() override;
    AnsiString ClassName() const override { return "TVekComboBox"; }

    bool Flat() const { return flat_; }
    void SetFlat(bool v) { flat_ = v; }
    // Stores the drop-down list's width in pixels; above 0 it takes effect at once, 0 or
    // less lets the list follow the box.
    void SetDropWidth(int Width);
    int DropWidth() const { return dropWidth_; }
    // The width the drop-down list opens with.
    int EffectiveDropWidth() const { return dropWidth_ > 0 ? dropWidth_ : Width(); }

private:
    bool flat_ = true;
    int dropWidth_ = 0;
};
