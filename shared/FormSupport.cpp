/*
 * Builds the forms' small controls, loads their pictures and glyphs, and adds behaviour the forms
 * have in common, such as unique names, a save before closing and Enter as a grid command. The
 * makers hand back a plain pointer, while the owner passed to the control's constructor frees it.
 * Picture paths are worked out from ProgramFile() at every load, so a program file set later
 * counts from the next load on. TCommandGrid carries one flag from KeyDown to KeyPress, which
 * tells the grid's own Enter from one typed in the editor.
 */
#include "shared/FormSupport.h"

#include "platform/controls/Forms.h"

#include "platform/controls/Buttons.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Messages.h"
#include "shared/MainState.h"
#include "skin/Zo_controls.h"

AnsiString PictureFile(const AnsiString& name) {
    return ExtractFilePath(ProgramFile()) + "ini\\" + name;
}

// A load that throws ends where a missing file does: the error is swallowed and p is emptied, so
// no earlier picture stays behind.
bool LoadPicture(TPicture* p, const AnsiString& name) {
    const AnsiString file = PictureFile(name);
    try {
        if (FileExists(file)) {
            p->LoadFromFile(file);
            return true;
        }
    } catch (const std::exception&) {
    }
    p->Assign(nullptr);
    return false;
}

bool LoadGlyph(TBitmap* b, const AnsiString& name) {
    const AnsiString file = PictureFile(name);
    try {
        if (FileExists(file)) {
            b->LoadFromFile(file);
            b->SetTransparent(true);
            return true;
        }
    } catch (const std::exception&) {
    }
    b->SetSize(0, 0);
    return false;
}

// The suffix goes on name, not on the last candidate, so a taken "spcinForm" gives "spcinForm_1"
// and then "spcinForm_2". Finding c itself under the candidate is no clash, and without an owner
// the name is taken as it is.
void SetUniqueName(TComponent* c, const AnsiString& name) {
    TComponent* owner = c->Owner();
    AnsiString candidate = name;
    for (int n = 1; owner && owner->FindComponent(candidate) && owner->FindComponent(candidate) != c; ++n)
        candidate = name + "_" + IntToStr(n);
    c->SetName(candidate);
}

TLabel* MakeLabel(TComponent* owner, TWinControl* parent, const AnsiString& caption, int left,
                  int top, const AnsiString& name) {
    auto* l = new TLabel(owner);
    if (!name.empty()) l->SetName(name);
    l->SetParent(parent);
    l->SetLeft(left);
    l->SetTop(top);
    l->SetCaption(caption);  // sizes the label to its text
    return l;
}

TGroupBox* MakeGroup(TComponent* owner, TWinControl* parent, const AnsiString& name,
                     const AnsiString& caption, int left, int top, int width, int height) {
    auto* g = new TGroupBox(owner);
    g->SetName(name);
    g->SetParent(parent);
    g->SetBounds(left, top, width, height);
    g->SetCaption(caption);
    return g;
}

TComboBox* MakeList(TComponent* owner, TWinControl* parent, const AnsiString& name, int left,
                    int top, int width) {
    auto* c = new TComboBox(owner);
    c->SetName(name);
    c->SetParent(parent);
    c->SetStyle(csDropDownList);
    c->SetBounds(left, top, width, 21);
    return c;
}

TButton* MakeButton(TComponent* owner, TWinControl* parent, const AnsiString& name,
                    const AnsiString& caption, int left, int top, int width) {
    auto* b = new TButton(owner);
    b->SetName(name);
    b->SetParent(parent);
    b->SetBounds(left, top, width, 25);
    b->SetCaption(caption);
    return b;
}

TZoSkinButton* MakeSkinButton(TForm* form, const AnsiString& name, const WideString& caption,
                              int left, int top, int width, int height) {
    auto* b = new TZoSkinButton(form);
    b->SetName(name);
    b->SetParent(form);
    b->SetBounds(left, top, width, height);
    b->SetCaption(caption);
    b->SetPerformance(kspDoubleBuffer);
    b->SetTransparent(false);
    b->SetBlackAndWhiteGlyph(false);
    b->SetWordWrap(false);
    b->SetShowCaption(true);
    b->SetShowGlyph(true);
    b->SetSkinObject("Button");
    return b;
}

// CanClose turns false before the error is passed on or shown, so the close stays refused either
// way. Without an Application there is nothing to show the error, and the caller gets it.
void SaveBeforeClosing(TObject* form, bool& CanClose, const std::function<void()>& save) {
    try {
        save();
    } catch (const std::exception&) {
        CanClose = false;
        if (!Application) throw;
        Application->HandleException(form);
    }
}

void TCommandGrid::KeyDown(Word& Key, TShiftState Shift) {
    // Set at every key, so another key clears a flag left by an earlier Enter.
    enterSeen_ = Key == VK_RETURN;
    TStringGrid::KeyDown(Key, Shift);
}

void TCommandGrid::KeyPress(char& Key) {
    if (Key != '\r') {
        TStringGrid::KeyPress(Key);
        return;
    }
    if (enterSeen_) {  // the grid's own Enter: OnKeyDown ran already
        enterSeen_ = false;
        Key = 0;
        return;
    }
    // Enter typed in the editor: the editor gives its text back, then the command.
    TStringGrid::KeyPress(Key);
    // The handler takes its key by reference, so it gets a variable of its own to change.
    Word k = VK_RETURN;
    if (OnKeyDown) OnKeyDown(this, k, TShiftState());
}

void DrawStripedCell(TStringGrid* grid, int ACol, int ARow, const TRect& Rect) {
    if (ACol < grid->FixedCols() || ARow < grid->FixedRows()) return;
    TCanvas* canvas = grid->Canvas();
    const bool current = ACol == grid->Col() && ARow == grid->Row();
    canvas->Brush()->SetStyle(bsSolid);
    // TColor holds blue, green and red from the high byte down, so 0x800000 is navy. Column 3
    // gives 3 % 2 = 1 and the pale colour, column 2 the light blue.
    canvas->Brush()->SetColor(current ? TColor(0x800000) : ACol % 2 ? TColor(0xFEFEF1) : TColor(0xFDE8C1));
    canvas->FillRect(Rect);
    canvas->Font()->SetColor(current ? clHighlightText : clWindowText);
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextOut(Rect.Left, Rect.Top, grid->Cells(ACol, ARow));
}

TPanel* MakePanel(TForm* form, const char* name, TAlign align, int size) {
    auto* p = new TPanel(form);
    p->SetName(name);
    p->SetParent(form);
    p->SetAlign(align);
    if (align == alLeft || align == alRight) p->SetWidth(size);
    else p->SetHeight(size);
    p->SetCaption("");
    return p;
}

TSpeedButton* MakeBarButton(TForm* form, TWinControl* parent, const char* name, const char* caption,
                            int& left) {
    auto* b = new TSpeedButton(form);
    b->SetName(name);
    b->SetParent(parent);
    b->SetBounds(left, 6, 70, 29);
    b->SetFlat(true);
    b->SetCaption(caption);
    // 70 for the button and 4 for the gap: a left of 6 becomes 80, then 154.
    left += 74;
    return b;
}
