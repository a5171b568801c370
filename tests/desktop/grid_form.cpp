// One editable grid in a window of its own, for the desktop checks of typing into it: texts
// beginning with "x" are refused by its cell validation, Down on the last row appends a row,
// and the grid keeps an undo list. Each validation and each appended row is a line on
// standard output; F9 writes the cells of column 1 and whether an undo step exists, F8 undoes.
// With --clipboard, Ctrl+C / Ctrl+V copy and paste, cell (3,2) holds two lines, and F10 writes
// every cell, its line ends and TABs shown as \n, \r and \t.
//   zv_gridform [--hide-row N] [--clipboard]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "grid/BaseGrid.h"
#include "grid/DarAvod.h"
#include "platform/controls/Forms.h"

namespace {

void Say(const AnsiString& what) {
    std::printf("%s\n", what.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    int hideRow = -1;
    bool clipboard = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--hide-row") && i + 1 < argc) hideRow = std::atoi(argv[++i]);
        if (!std::strcmp(argv[i], "--clipboard")) clipboard = true;
    }

    InitForms();
    Application->Initialize();
    Application->SetTitle("Grid form");
    auto* form = Application->CreateForm<TForm>();
    form->SetText("Grid form");
    form->SetBounds(100, 100, 460, 300);
    auto* undo = new TDarAvodUndoRedo(form);
    auto* g = new ZIzeDavudaVeda(form);
    g->SetParent(form);
    g->SetBounds(10, 10, 430, 240);
    g->SetColCount(4);
    g->SetRowCount(5);
    g->SetOptions(g->Options() + TGridOptions{goEditing});
    g->Navigation()->SetAppendOnArrowDown(true);
    g->SetUndoRedo(undo);
    const char* names[] = {"Kim", "Lee", "Park", "Choi"};
    for (int r = 1; r < 5; ++r) {
        g->SetCellEx(1, r, names[r - 1]);
        g->SetCellEx(2, r, IntToStr(50 + 10 * r));
    }
    if (hideRow > 0) g->HideRow(hideRow);
    if (clipboard) {
        g->Navigation()->SetAllowClipboardShortCuts(true);
        g->Navigation()->SetAllowClipboardRowGrow(true);
        g->SetCellEx(3, 2, "1st line\n2nd line");
    }
    g->OnCellValidate = [](TObject*, int c, int r, AnsiString& Value, bool& Valid) {
        Valid = Value.empty() || Value[0] != 'x';
        Say("validate " + IntToStr(c) + "," + IntToStr(r) + " '" + Value + "' " + (Valid ? "accepted" : "refused"));
    };
    g->OnAutoAddRow = [](TObject*, int r) { Say("row added " + IntToStr(r)); };
    g->OnKeyDown = [g, undo](TObject*, Word& Key, TShiftState) {
        if (Key == VK_F8) {
            undo->Undo();
            Say("undone");
        } else if (Key == VK_F10) {
            AnsiString line = "all";
            for (int r = 0; r < g->RowCount(); ++r)
                for (int c = 0; c < g->ColCount(); ++c) {
                    AnsiString t = g->Cells(c, r), shown;
                    for (char ch : t) shown += ch == '\n' ? AnsiString("\\n") : ch == '\r' ? AnsiString("\\r")
                                                  : ch == '\t' ? AnsiString("\\t") : AnsiString(1, ch);
                    line += " " + IntToStr(c) + "," + IntToStr(r) + "='" + shown + "'";
                }
            Say(line);
        } else if (Key == VK_F9) {
            AnsiString line = "cells";
            for (int r = 0; r < g->RowCount(); ++r) line += " '" + g->Cells(1, r) + "|" + g->Cells(2, r) + "'";
            Say(line + (undo->CanUndo() ? " undo" : " no-undo"));
        }
    };
    form->SetActiveControl(g);
    Say("shown");
    Application->Run();
    DoneForms();
    return 0;
}
