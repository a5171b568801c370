#pragma once
// A grid with editing on, driven by messages as the keyboard drives it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "grid/DarAvod.h"
#include "grid/DarAvod_editors.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"

// A left-button message at (3, 3) of a control: a press (WM_LBUTTONDOWN) or a release.
inline void Press(TControl* c, UINT msg) { c->Perform(msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MakeLParam(3, 3)); }

// Every judgement the grid asks for, as "value@col,row" (wide values as their low bytes); each
// is accepted.
inline void RecordJudgements(ZIzeDavudaVeda* g, std::vector<std::string>& asked) {
    auto note = [&asked](const std::string& v, int c, int r) {
        asked.push_back(v + "@" + std::to_string(c) + "," + std::to_string(r));
    };
    g->OnCellValidate = [note](TObject*, int c, int r, AnsiString& Value, bool& Valid) {
        note(Value, c, r);
        Valid = true;
    };
    g->OnCellValidateWide = [note](TObject*, int c, int r, WideString& Value, bool& Valid) {
        note(std::string(Value.begin(), Value.end()), c, r);
        Valid = true;
    };
}

class EditGrid : public ::testing::Test {
protected:
    void SetUp() override {
        g = new ZIzeDavudaVeda(nullptr);
        g->SetColCount(5);
        g->SetRowCount(6);
        g->SetOptions(g->Options() + TGridOptions{goEditing});
        SetMessageBeepHandler([this](unsigned) { ++beeps; });
    }
    void TearDown() override {
        SetMessageBeepHandler(nullptr);
        // The fixture frees the grid, not the form it may stand on.
        if (form) g->SetParent(nullptr);
        delete g;
        form.reset();
    }
    // The grid on a shown form for the rest of the test, so that it and its editors have
    // windows.
    void ShowOnForm() {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 500, 300);
        g->SetParent(form.get());
        g->SetBounds(0, 0, 400, 200);
        form->Show();
    }
    // The kind every cell gets from OnGetEditorType.
    void Kind(TEditorType k) {
        g->OnGetEditorType = [k](TObject*, int, int, TEditorType& e) { e = k; };
    }
    static void Key(TWinControl* c, Word k) { c->Perform(WM_KEYDOWN, k, 0); }
    static void Type(TWinControl* c, const AnsiString& s) {
        for (char ch : s) c->Perform(WM_CHAR, Byte(ch));
    }
    TVekInplaceEdit* Inplace() { return dynamic_cast<TVekInplaceEdit*>(g->GetInplaceEditor()); }
    bool InplaceShown() { return Inplace() && Inplace()->Visible(); }
    void Go(int c, int r) {
        g->SetCol(c);
        g->SetRow(r);
    }

    ZIzeDavudaVeda* g = nullptr;
    std::unique_ptr<TForm> form;
    int beeps = 0;
};
