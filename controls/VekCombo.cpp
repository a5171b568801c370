#include "controls/VekCombo.h"

TVekComboBox::TVekComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {
    SetBounds(Left(), Top(), 145, 21);
}

void TVekComboBox::SetDropWidth(int Width) {
    dropWidth_ = Width;
}

// The window goes while the whole object is still here: hiding the platform's combo box
// reports its list as closed, which calls back into the control.
TVekComboBox::~TVekComboBox() { DestroyHandle(); }
