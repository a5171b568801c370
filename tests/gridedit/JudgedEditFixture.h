#pragma once
// A grid on a shown form whose judgements are recorded, for the tests that open every editor
// kind over a cell: the handlers are dropped before the grid goes.
#include <string>
#include <vector>

#include "EditFixture.h"
#include "platform/testing/QtDriver.h"

class JudgedEditGrid : public EditGrid {
protected:
    void TearDown() override {
        if (g) {
            g->OnCellValidate = nullptr;
            g->OnCellValidateWide = nullptr;
            g->OnGetEditorType = nullptr;
        }
        EditGrid::TearDown();
        qtdrv::ProcessEvents();
    }
    // A cell's text, or its wide text as its low bytes.
    AnsiString CellText(int c, int r, bool wide) {
        if (!wide) return g->GetCellEx(c, r);
        const WideString w = g->GetWideCells(c, r);
        return AnsiString(w.begin(), w.end());
    }
    std::vector<std::string> asked;
};
