#pragma once
// The editor the grid puts over a fixed cell (a header) on a click or double click, as
// MouseActions.FixedRowsEdit and FixedColsEdit ask; the text goes back when it loses the focus.
#include "platform/controls/StdCtrls.h"

class ZIzeDavudaVeda;

class TGridTransEdit : public TCustomEdit {
public:
    explicit TGridTransEdit(TComponent* AOwner);
    AnsiString ClassName() const override { return "TGridTransEdit"; }
    // Validates and stores the text; false (the editor kept open and focused) when refused.
    bool StopEdit();
    // The display cell being edited.
    int Col = -1, Row = -1;

protected:
    void DoExit() override;
    void KeyPress(char& Key) override;

private:
    ZIzeDavudaVeda* grid_ = nullptr;
};
