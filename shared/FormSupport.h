#pragma once
// What the forms share: their pictures, their names and the small controls they build.
//
// The pictures the forms show (log-in banner, tool bar, card samples) are files of the
// program folder's ini folder, drawn for the program at build time. A missing or damaged
// picture leaves its control empty: they are decoration, never a reason to stop.
#include <cstddef>
#include <functional>

#include "platform/controls/Grids.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"

class TForm;
class TPanel;
class TSpeedButton;
class TZoSkinButton;

// The picture's path: the ini folder beside the program file.
AnsiString PictureFile(const AnsiString& name);
// Loads the picture into p; false (p emptied) when the file is missing or unreadable.
bool LoadPicture(TPicture* p, const AnsiString& name);
// Loads a tool-bar glyph (a BMP whose lower left pixel's colour is see-through).
bool LoadGlyph(TBitmap* b, const AnsiString& name);

// Names a form as its class names it, or "name_1", "name_2"... when another component of
// its owner already has the name (a second instance of a form class).
void SetUniqueName(TComponent* c, const AnsiString& name);

// ---- Controls -------------------------------------------------------------------------------
// Each is owned by owner (the form) and shown on parent.

// A label at (left, top), sized to its caption; named only when name is given.
TLabel* MakeLabel(TComponent* owner, TWinControl* parent, const AnsiString& caption, int left,
                  int top, const AnsiString& name = "");
TGroupBox* MakeGroup(TComponent* owner, TWinControl* parent, const AnsiString& name,
                     const AnsiString& caption, int left, int top, int width, int height);
// A drop-down list one may only choose from.
TComboBox* MakeList(TComponent* owner, TWinControl* parent, const AnsiString& name, int left,
                    int top, int width);
TButton* MakeButton(TComponent* owner, TWinControl* parent, const AnsiString& name,
                    const AnsiString& caption, int left, int top, int width);
// A captionless panel on the form, aligned; size is its width for alLeft and alRight, else its
// height.
TPanel* MakePanel(TForm* form, const char* name, TAlign align, int size);
// A flat tool-bar button of the score forms (70 x 29 at left, 6); left moves past it.
TSpeedButton* MakeBarButton(TForm* form, TWinControl* parent, const char* name, const char* caption,
                            int& left);
// A skinned push button on the form with the forms' stored look: double-buffered, opaque,
// caption and glyph shown, the skin's "Button" element.
TZoSkinButton* MakeSkinButton(TForm* form, const AnsiString& name, const WideString& caption,
                              int left, int top, int width, int height);

// A string grid whose OnKeyDown takes Enter as a command, also when Enter is typed in the open
// editor (the editor's text is the cell's by then); the grid's own Enter runs it once.
class TCommandGrid : public TStringGrid {
public:
    explicit TCommandGrid(TComponent* AOwner) : TStringGrid(AOwner) {}

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;

private:
    bool enterSeen_ = false;
};

// The score grids' cell look: odd columns pale, even columns light blue, the current cell
// navy with light text; the text at the cell's top left. Fixed cells are left to the grid.
void DrawStripedCell(TStringGrid* grid, int ACol, int ARow, const TRect& Rect);

// Adds the texts to the list, in order.
template <std::size_t N>
void Fill(TCustomComboBox* list, const char* const (&texts)[N]) {
    for (const char* t : texts) list->Items()->Add(t);
}

// A form's answer to "may the program close?": runs save; when it fails, the close is
// refused and the error shown, so nothing the form holds is dropped.
void SaveBeforeClosing(TObject* form, bool& CanClose, const std::function<void()>& save);
