#pragma once
// The option objects of forms and controls. Blending: the opacity at which a control's
// picture lies over what is behind it.
#include "platform/classes/Classes.h"

class TZoBlending : public TPersistent {
public:
    AnsiString ClassName() const override { return "TZoBlending"; }
    void Assign(TPersistent* Source) override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    // Alpha 0..255; values outside are clamped.
    int Value() const { return value_; }
    void SetValue(int v);
    bool Win2KBlending() const { return win2k_; }
    void SetWin2KBlending(bool v);

    // Set by the owner; not published.
    TNotifyEvent OnChange;

protected:
    void Change();

private:
    bool enabled_ = false;
    int value_ = 150;
    bool win2k_ = false;
};
