// zv: own unit
// Picture cells: bitmaps, icons, pictures, file pictures, GridImages indexes, and the
// progress bars and pies, whose colours the object keeps as values in its two references.
#include <cstdint>

#include "grid/DarAvod.h"
#include "platform/controls/ImgList.h"

namespace {
// Carries a colour in a field typed as an object reference. Going through a 32-bit unsigned value
// first keeps a colour with its top bit set from being sign-extended where pointers are 64 bits
// wide. The result is a number and no address: it must not be dereferenced, deleted or cast
// dynamically, so look at CellType before using such a reference.
TObject* ColorValue(TColor C) { return reinterpret_cast<TObject*>(std::uintptr_t(std::uint32_t(C))); }
}  // namespace

// Undoes ColorValue by keeping the low 32 bits: 0x00FF8040 stored as a reference comes back as
// 0x00FF8040. It cannot tell a stored colour from the address of a real object, so the caller must
// know the cell's kind.
TColor TCellGraphic::ColorOf(const TObject* Ref) {
    return TColor(std::uint32_t(reinterpret_cast<std::uintptr_t>(Ref)));
}

// Yields null both when gridImages_ is null and when it holds an object of another class, so
// callers have to test the result.
TCustomImageList* ZIzeDavudaVeda::ImageList() const {
    return dynamic_cast<TCustomImageList*>(gridImages_);
}

// The common first step of the adders: it stamps the kind and alignment on the graphic from
// CreateCellGraphic, and the caller then fills in the content the kind needs. The result is used
// without a null test, here and by the callers.
TCellGraphic* ZIzeDavudaVeda::AddGraphicOf(int ACol, int ARow, TCellType Kind, TCellHAlign HAlign,
                                           TCellVAlign VAlign) {
    TCellGraphic* g = CreateCellGraphic(ACol, ARow);
    g->CellType = Kind;
    g->CellHAlign = HAlign;
    g->CellVAlign = VAlign;
    RepaintStoreCell(ACol, ARow);
    return g;
}

// The kind is compared before CellBitmap is handed out because progress cells keep a colour there;
// a getter's dynamic_cast on that would read through a number as if it were an address. A cell
// without a graphic, or with one of another kind, gives null.
TObject* ZIzeDavudaVeda::GraphicOf(int ACol, int ARow, TCellType Kind) {
    TCellGraphic* g = GetGraphicObjectEx(ACol, ARow);
    return g && g->CellType == Kind ? g->CellBitmap : nullptr;
}

// ---- Bitmaps, icons and pictures ------------------------------------------------------------

void ZIzeDavudaVeda::AddBitmap(int ACol, int ARow, TBitmap* Bitmap, bool Transparent,
                               TCellHAlign HAlign, TCellVAlign VAlign) {
    AddGraphicOf(ACol, ARow, ctBitmap, HAlign, VAlign)->SetBitmap(Bitmap, Transparent, HAlign, VAlign);
}

TBitmap* ZIzeDavudaVeda::CreateBitmap(int ACol, int ARow, bool Transparent, TCellHAlign HAlign,
                                      TCellVAlign VAlign) {
    auto* b = new TBitmap();
    TCellGraphic* g = AddGraphicOf(ACol, ARow, ctBitmap, HAlign, VAlign);
    g->SetBitmap(b, Transparent, HAlign, VAlign);
    // Marks the bitmap as made here; AddBitmap, which attaches the caller's own object, does not
    // set the flag. The pointer returned is the one attached to the cell, so drawing on it changes
    // the cell's picture.
    g->CellCreated = true;
    return b;
}

TBitmap* ZIzeDavudaVeda::GetBitmap(int ACol, int ARow) {
    return dynamic_cast<TBitmap*>(GraphicOf(ACol, ARow, ctBitmap));
}

void ZIzeDavudaVeda::AddIcon(int ACol, int ARow, TIcon* Icon, TCellHAlign HAlign, TCellVAlign VAlign) {
    AddGraphicOf(ACol, ARow, ctIcon, HAlign, VAlign)->SetIcon(Icon, HAlign, VAlign);
}

TIcon* ZIzeDavudaVeda::CreateIcon(int ACol, int ARow, TCellHAlign HAlign, TCellVAlign VAlign) {
    auto* icon = new TIcon();
    TCellGraphic* g = AddGraphicOf(ACol, ARow, ctIcon, HAlign, VAlign);
    g->SetIcon(icon, HAlign, VAlign);
    // As in CreateBitmap, the flag separates an icon allocated here from one passed to AddIcon.
    g->CellCreated = true;
    return icon;
}

void ZIzeDavudaVeda::AddPicture(int ACol, int ARow, TPicture* Picture, bool Transparent,
                                TStretchMode StretchMode, int Padding, TCellHAlign HAlign,
                                TCellVAlign VAlign) {
    AddGraphicOf(ACol, ARow, ctPicture, HAlign, VAlign)
        ->SetPicture(Picture, Transparent, StretchMode, Padding, HAlign, VAlign);
}

TPicture* ZIzeDavudaVeda::CreatePicture(int ACol, int ARow, bool Transparent, TStretchMode StretchMode,
                                        int Padding, TCellHAlign HAlign, TCellVAlign VAlign) {
    auto* p = new TPicture();
    TCellGraphic* g = AddGraphicOf(ACol, ARow, ctPicture, HAlign, VAlign);
    g->SetPicture(p, Transparent, StretchMode, Padding, HAlign, VAlign);
    // Set for the picture allocated above; AddPicture leaves the flag alone.
    g->CellCreated = true;
    return p;
}

TPicture* ZIzeDavudaVeda::GetPicture(int ACol, int ARow) {
    return dynamic_cast<TPicture*>(GraphicOf(ACol, ARow, ctPicture));
}

void ZIzeDavudaVeda::AddFilePicture(int ACol, int ARow, TFilePicture* Picture, bool Transparent,
                                    TStretchMode StretchMode, int Padding, TCellHAlign HAlign,
                                    TCellVAlign VAlign) {
    AddGraphicOf(ACol, ARow, ctFilePicture, HAlign, VAlign)
        ->SetFilePicture(Picture, Transparent, StretchMode, Padding, HAlign, VAlign);
}

TFilePicture* ZIzeDavudaVeda::CreateFilePicture(int ACol, int ARow, bool Transparent,
                                                TStretchMode StretchMode, int Padding,
                                                TCellHAlign HAlign, TCellVAlign VAlign) {
    auto* p = new TFilePicture();
    TCellGraphic* g = AddGraphicOf(ACol, ARow, ctFilePicture, HAlign, VAlign);
    g->SetFilePicture(p, Transparent, StretchMode, Padding, HAlign, VAlign);
    g->CellCreated = true;
    return p;
}

TFilePicture* ZIzeDavudaVeda::GetFilePicture(int ACol, int ARow) {
    return dynamic_cast<TFilePicture*>(GraphicOf(ACol, ARow, ctFilePicture));
}

// ---- GridImages indexes ------------------------------------------------------------------------

void ZIzeDavudaVeda::AddImageIdx(int ACol, int ARow, int Index, TCellHAlign HAlign, TCellVAlign VAlign) {
    // An index means nothing without an image list, so the call leaves the cell, and whatever
    // graphic it had, as it was.
    if (!gridImages_) return;
    AddGraphicOf(ACol, ARow, ctImageList, HAlign, VAlign)->SetImageIdx(Index, HAlign, VAlign);
}

// Index is written only when the result is true; otherwise the caller's value stays. A ctDataImage
// cell answers false although it too was added with an index.
bool ZIzeDavudaVeda::GetImageIdx(int ACol, int ARow, int& Index) {
    TCellGraphic* g = GetGraphicObjectEx(ACol, ARow);
    if (!gridImages_ || !g || g->CellType != ctImageList) return false;
    Index = g->CellIndex;
    return true;
}

void ZIzeDavudaVeda::AddDataImage(int ACol, int ARow, int Index, TCellHAlign HAlign, TCellVAlign VAlign) {
    if (!gridImages_) return;
    AddGraphicOf(ACol, ARow, ctDataImage, HAlign, VAlign)->SetDataImage(Index, HAlign, VAlign);
}

bool ZIzeDavudaVeda::HasDataImage(int ACol, int ARow) { return BaseCellType(ACol, ARow) == ctDataImage; }

TIntList* ZIzeDavudaVeda::AddMultiImage(int ACol, int ARow, int Direction, TCellHAlign HAlign,
                                        TCellVAlign VAlign) {
    if (!gridImages_) return nullptr;
    // The callback ignores the list it is given and repaints the cell at the coordinates passed
    // with it. It captures this, so it must not be called once the grid is gone.
    return AddGraphicOf(ACol, ARow, ctImages, HAlign, VAlign)
        ->SetMultiImage(ACol, ARow, Direction, HAlign, VAlign,
                        [this](TIntList*, int C, int R) { RepaintStoreCell(C, R); });
}

// The list travels in the same reference that holds a bitmap in ctBitmap cells; the ctImages test
// tells the two apart.
TIntList* ZIzeDavudaVeda::GetCellImages(int ACol, int ARow) {
    return dynamic_cast<TIntList*>(GraphicOf(ACol, ARow, ctImages));
}

bool ZIzeDavudaVeda::RemoveMultiImage(int ACol, int ARow) {
    const bool removed = RemoveCellGraphic(ACol, ARow, ctImages);
    // Repaints only after a real removal, so calling this on a cell without such images costs no
    // redraw.
    if (removed) RepaintStoreCell(ACol, ARow);
    return removed;
}

// Gives a sort key, with -1 for an empty cell and for kinds that have no key.
int ZIzeDavudaVeda::GetCellImageIdx(int ACol, int ARow) {
    TCellGraphic* g = GetGraphicObjectEx(ACol, ARow);
    if (!g) return -1;
    // Cells sharing one bitmap or icon sort together: the object's identity is the key.
    switch (g->CellType) {
        case ctImageList: return g->CellIndex;
        // The mask clears the sign bit so that a key made from an address is never negative and
        // cannot be taken for the -1 above: low bits 0x80001000 become 0x1000. The order follows
        // addresses, not what the pictures show.
        case ctBitmap: return int(reinterpret_cast<std::uintptr_t>(g->CellBitmap) & 0x7FFFFFFF);
        case ctIcon: return int(reinterpret_cast<std::uintptr_t>(g->CellIcon) & 0x7FFFFFFF);
        default: return -1;
    }
}

// ---- Progress bars and pies --------------------------------------------------------------------

void ZIzeDavudaVeda::AddProgress(int ACol, int ARow, TColor Color, TColor BkColor) {
    TCellGraphic* g = AddGraphicOf(ACol, ARow, ctProgress, haLeft, vaTop);
    g->CellBitmap = ColorValue(Color);
    g->CellIcon = ColorValue(BkColor);
    // Tells the plain bar from the formatted one, for which AddProgressFormatted switches the flag
    // on after calling this method.
    g->CellBoolean = false;
}

void ZIzeDavudaVeda::AddProgressEx(int ACol, int ARow, TColor Color, TColor TextColor, TColor BkColor,
                                   TColor BkTextColor) {
    AddProgressFormatted(ACol, ARow, Color, TextColor, BkColor, BkTextColor, AnsiString(), 0, 100);
}

void ZIzeDavudaVeda::AddProgressFormatted(int ACol, int ARow, TColor Color, TColor TextColor,
                                          TColor BkColor, TColor BkTextColor,
                                          const AnsiString& Format, int Min, int Max) {
    AddProgress(ACol, ARow, Color, BkColor);
    // AddProgress returns nothing, so the graphic is looked up again by the same coordinates.
    TCellGraphic* g = GetGraphicObjectEx(ACol, ARow);
    g->CellBoolean = true;
    // Fields with other names carry the bar's settings from here on: CellIndex and CellAngle hold
    // the two text colours. CellErrLen holds the upper bound, not a length: a range of 20 to 80 is
    // stored as 20 and 80, not 20 and 60.
    g->CellIndex = int(TextColor);
    g->CellAngle = int(BkTextColor);
    g->CellErrFrom = Min;
    g->CellErrLen = Max;
    g->CellText = Format;
}

void ZIzeDavudaVeda::AddProgressPie(int ACol, int ARow, TColor Color, int Value) {
    TCellGraphic* g = AddGraphicOf(ACol, ARow, ctProgressPie, haBeforeText, vaTop);
    g->CellBitmap = ColorValue(Color);
    // The value is stored as given, neither clamped nor converted to an angle.
    g->CellAngle = Value;
}

void ZIzeDavudaVeda::SetProgressPie(int ACol, int ARow, int Value) {
    TCellGraphic* g = GetGraphicObjectEx(ACol, ARow);
    // Only an existing pie is updated. In a formatted progress bar CellAngle is a text colour,
    // which a write here would overwrite.
    if (!g || g->CellType != ctProgressPie) return;
    g->CellAngle = Value;
    RepaintStoreCell(ACol, ARow);
}
