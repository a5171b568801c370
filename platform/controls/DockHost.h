#pragma once
// The form a dock drag leaves a control floating in: frameless and above the others, with a
// grip strip along its top that drags the control again (to another site, or elsewhere to
// float there). It goes away when its control leaves it.
#include "platform/controls/Forms.h"

class TFloatDockForm : public TCustomForm {
public:
    explicit TFloatDockForm(TComponent* AOwner);
    AnsiString ClassName() const override { return "TFloatDockForm"; }
    // The grip strip's height and the border around the control.
    static constexpr int GripHeight = 14;
    static constexpr int Border = 2;
    // The docked control, nullptr once it has left.
    TControl* DockClient() const { return ControlCount() ? Controls(0) : nullptr; }
    void Dispatch(TMessage& Message) override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
};
