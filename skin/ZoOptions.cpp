#include "skin/ZoOptions.h"

void TZoBlending::Assign(TPersistent* Source) {
    if (auto* b = dynamic_cast<TZoBlending*>(Source)) {
        enabled_ = b->enabled_;
        value_ = b->value_;
        win2k_ = b->win2k_;
        Change();
        return;
    }
    TPersistent::Assign(Source);
}

void TZoBlending::Change() {
    if (OnChange) OnChange(this);
}

void TZoBlending::SetEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    Change();
}

void TZoBlending::SetValue(int v) {
    if (v == value_) return;
    value_ = v < 0 ? 0 : v > 255 ? 255 : v;
    Change();
}

void TZoBlending::SetWin2KBlending(bool v) {
    if (v == win2k_) return;
    win2k_ = v;
    Change();
}
