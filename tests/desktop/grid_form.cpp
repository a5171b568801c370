// One editable grid in a window of its own, for the desktop checks of typing into it: texts
// beginning with "x" are refused by its cell validation, Down on the last row appends a row,
// and the grid keeps an undo list. Each validation and each appended row is a line on
// standard output; F9 writes the cells of column 1 and whether an undo step exists, F8 undoes.
// With --clipboard, Ctrl+C / Ctrl+V copy and paste, cell (3,2) holds two lines, and F10 writes
// every cell, its line ends and TABs shown as \n, \r and \t.
// With --undo-list a list beside the grid shows the undo list (the applied edits above the
// line), Shift+F8 redoes, F5 puts a row in above the current one, F6 hides the current row,
// F4 shows every hidden row, F7 removes the current row, and F11 saves the grid to an XML
// file (the path given) and loads it back.
// With --rows N the grid has N rows, enough to page it with its scroll bar.
//   zv_gridform [--hide-row N] [--clipboard] [--undo-list FILE.xml] [--rows N]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "grid/BaseGrid.h"
#include "grid/DarAvod.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"

namespace {

void Say(const AnsiString& what) {
    std::printf("%s\n", what.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    int hideRow = -1;
    int rows = 5;
    bool clipboard = false;
    const char* xmlFile = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--undo-list") && i + 1 < argc) xmlFile = argv[++i];
        if (!std::strcmp(argv[i], "--hide-row") && i + 1 < argc) hideRow = std::atoi(argv[++i]);
        if (!std::strcmp(argv[i], "--clipboard")) clipboard = true;
        if (!std::strcmp(argv[i], "--rows") && i + 1 < argc) rows = std::max(2, std::atoi(argv[++i]));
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
    g->SetRowCount(rows);
    g->SetOptions(g->Options() + TGridOptions{goEditing});
    g->Navigation()->SetAppendOnArrowDown(true);
    g->SetUndoRedo(undo);
    TListBox* list = nullptr;
    if (xmlFile) {
        // The XML file holds the cells right of and below the fixed ones, as a load puts them.
        g->SaveFixedCells = false;
        form->SetBounds(100, 100, 700, 300);
        list = new TListBox(form);
        list->SetParent(form);
        list->SetBounds(450, 10, 240, 240);
    }
    // Each edit as "row,col: old > new", by real row and column; the applied ones first.
    auto shown = std::make_shared<std::vector<AnsiString>>();
    auto showList = [undo, list, shown] {
        if (!list) return;
        std::vector<AnsiString> lines;
        for (int i = 0; i < undo->Items()->Count(); ++i) {
            const TUndoRedoItem* it = undo->Items()->Items(i);
            if (i == undo->Level()) lines.push_back("-------- undone:");
            lines.push_back(IntToStr(it->Row) + "," + IntToStr(it->Col) + ": " + it->OrigValue + " > " + it->Value);
        }
        if (lines == *shown) return;
        *shown = lines;
        list->Items()->Clear();
        for (const AnsiString& l : lines) list->Items()->Add(l);
    };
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
    // The edit is registered after its validation, inside the editor's key: a timer keeps
    // the list up to date.
    if (list) {
        auto* timer = new TTimer(form);
        timer->SetInterval(200);
        timer->SetOnTimer([showList](TObject*) { showList(); });
    }
    g->OnAutoAddRow = [](TObject*, int r) { Say("row added " + IntToStr(r)); };
    g->OnKeyDown = [g, undo, showList, xmlFile](TObject*, Word& Key, TShiftState Shift) {
        if (Key == VK_F8 && Shift.Contains(ssShift)) {
            undo->Redo();
            Say("redone");
        } else if (Key == VK_F8) {
            undo->Undo();
            Say("undone");
        } else if (xmlFile && Key == VK_F5) {
            g->InsertRows(g->Row(), 1);
            Say("row put in at " + IntToStr(g->Row()));
        } else if (xmlFile && Key == VK_F6) {
            g->HideRow(g->GetRealRow());
            Say("row hidden");
        } else if (xmlFile && Key == VK_F4) {
            g->UnHideRowsAll();
            Say("rows shown");
        } else if (xmlFile && Key == VK_F7) {
            g->RemoveRows(g->Row(), 1);
            Say("row removed");
        } else if (xmlFile && Key == VK_F11) {
            g->SaveToXML(xmlFile, "list", "rec", nullptr);
            g->LoadFromXML(xmlFile, false);
            Say("xml saved and loaded: " + IntToStr(g->RowCount()) + " rows shown, " + IntToStr(g->NumHiddenRows()) +
                " hidden");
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
        showList();
    };
    form->SetActiveControl(g);
    Say("shown");
    Application->Run();
    DoneForms();
    return 0;
}
