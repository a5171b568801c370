// Cell objects by kind: check boxes, radio groups, buttons, markers, comments, rotated
// text and pictures; the size an object needs; and the cell-attribute hooks
// that painting and editing ask. Columns are store columns, rows display rows.
#include <algorithm>
#include <cmath>

#include "grid/DarAvod.h"
#include "platform/controls/ImgList.h"

// ---- TCellGraphic -----------------------------------------------------------------------------

namespace {
// Sets just the three fields that the setters share. Whatever else the object held stays, so each
// setter has to write every field its own kind reads.
void Place(TCellGraphic* g, TCellType Kind, TCellHAlign HAlign, TCellVAlign VAlign) {
    g->CellType = Kind;
    g->CellHAlign = HAlign;
    g->CellVAlign = VAlign;
}
}  // namespace

// The bitmap is stored by pointer and CellCreated is left alone; CreateBitButton, by contrast,
// sets that flag for a glyph it makes itself.
void TCellGraphic::SetBitmap(TBitmap* Bitmap, bool Transparent, TCellHAlign HAlign, TCellVAlign VAlign) {
    Place(this, ctBitmap, HAlign, VAlign);
    CellBitmap = Bitmap;
    CellTransparent = Transparent;
}

void TCellGraphic::SetIcon(TIcon* Icon, TCellHAlign HAlign, TCellVAlign VAlign) {
    Place(this, ctIcon, HAlign, VAlign);
    CellIcon = Icon;
}

void TCellGraphic::SetPicture(TPicture* Picture, bool Transparent, TStretchMode StretchMode, int Padding,
                              TCellHAlign HAlign, TCellVAlign VAlign) {
    Place(this, ctPicture, HAlign, VAlign);
    CellBitmap = Picture;
    CellTransparent = Transparent;
    // CellAngle and CellIndex have no meaning of their own here: for pictures they carry the
    // stretch mode and the padding, which PictureSize reads back. Code that changes either field
    // must look at CellType first.
    CellAngle = StretchMode;
    CellIndex = Padding;
}

void TCellGraphic::SetFilePicture(TFilePicture* Picture, bool Transparent, TStretchMode StretchMode,
                                  int Padding, TCellHAlign HAlign, TCellVAlign VAlign) {
    Place(this, ctFilePicture, HAlign, VAlign);
    CellBitmap = Picture;
    CellTransparent = Transparent;
    // Same field use as in SetPicture, so both kinds of picture can share PictureSize.
    CellAngle = StretchMode;
    CellIndex = Padding;
}

void TCellGraphic::SetButton(int Width, int Height, const AnsiString& Caption, TCellHAlign HAlign,
                             TCellVAlign VAlign) {
    Place(this, ctButton, HAlign, VAlign);
    // Both sides share one integer, width in the low 16 bits and height above it: 75 by 25 gives
    // 25 * 65536 + 75 = 1638475. The mask keeps a wide or negative width from spilling into the
    // height.
    CellIndex = (Width & 0xFFFF) | (Height << 16);
    CellText = Caption;
    // For buttons CellBoolean is the pressed state that PushButton changes, so a new button starts
    // released.
    CellBoolean = false;
}

void TCellGraphic::SetBitButton(int Width, int Height, const AnsiString& Caption, TBitmap* Glyph,
                                TCellHAlign HAlign, TCellVAlign VAlign) {
    SetButton(Width, Height, Caption, HAlign, VAlign);
    // Has to follow SetButton, which sets the kind to ctButton.
    CellType = ctBitButton;
    CellBitmap = Glyph;
}

void TCellGraphic::SetCheckBox(bool State, bool Data, bool Transparent, TCellHAlign HAlign, TCellVAlign VAlign) {
    // Data decides where the state lives. A plain box keeps it in CellBoolean; for a data box
    // GetCheckBoxState compares the cell's text with the checked value, so State alone does not
    // tick it.
    Place(this, Data ? ctDataCheckBox : ctCheckBox, HAlign, VAlign);
    CellBoolean = State;
    CellTransparent = Transparent;
}

void TCellGraphic::SetImageIdx(int Index, TCellHAlign HAlign, TCellVAlign VAlign) {
    Place(this, ctImageList, HAlign, VAlign);
    CellIndex = Index;
}

void TCellGraphic::SetDataImage(int Index, TCellHAlign HAlign, TCellVAlign VAlign) {
    Place(this, ctDataImage, HAlign, VAlign);
    CellIndex = Index;
}

TIntList* TCellGraphic::SetMultiImage(int ACol, int ARow, int Direction, TCellHAlign HAlign, TCellVAlign VAlign,
                                      TIntListChangeEvent OnChange) {
    // The list is the object's whatever CellCreated says (OwnsBitmap): one it held before goes.
    FreeOwned();
    // The kind changes only after FreeOwned, because whether the old content belongs to the object
    // can depend on the kind it still has.
    Place(this, ctImages, HAlign, VAlign);
    auto* list = new TIntList(ACol, ARow);
    list->OnChange = std::move(OnChange);
    CellBitmap = list;
    // True means side by side, which here is Direction 0. Radio groups use the same flag but set
    // it for a Direction other than 0, so the two must not be given one shared conversion.
    CellBoolean = Direction == 0;
    CellCreated = true;
    // The caller may fill the returned list but must not delete it, as it belongs to this object.
    return list;
}

// Turns any angle into the range 0 to 360 by whole turns: -90 becomes 270 and 450 becomes 90.
// Exactly 360 stays 360 and is not folded to 0.
void TCellGraphic::SetAngle(Smallint Angle) {
    // A picture or list the cell made would belong to no one once the object is rotated text.
    FreeOwned();
    int a = Angle;
    while (a < 0) a += 360;
    while (a > 360) a -= 360;
    CellType = ctRotated;
    CellAngle = a;
}

// Works out the drawn size of a W by H picture in a cell, by the stretch mode in CellAngle. The
// padding in CellIndex is taken off each dimension once, as a total for both edges and not per
// edge.
TPoint TCellGraphic::PictureSize(int W, int H, int CellWidth, int CellHeight) const {
    const int cw = CellWidth - CellIndex, ch = CellHeight - CellIndex;
    // A zero or negative picture side counts as ratio 1: never divide by it.
    const double rx = W > 0 ? double(cw) / W : 1.0, ry = H > 0 ? double(ch) / H : 1.0;
    const bool fits = W <= cw && H <= ch;
    auto aspect = [&](double x, double y) {
        // The smaller ratio is the tighter side: that side fills the space and the other follows
        // in proportion. A 200 by 100 picture in a 100 by 50 cell with padding 4 has 96 by 46 to
        // fill, ratios 0.48 and 0.46, so it becomes 92 by 46.
        return x >= y ? Point(int(std::lround(W * y)), ch) : Point(cw, int(std::lround(H * x)));
    };
    switch (TStretchMode(CellAngle)) {
        // The Stretch modes also enlarge small pictures; the Shrink modes return the picture's own
        // size as long as both sides fit.
        case Stretch: return Point(cw, ch);
        case StretchWithAspectRatio: return aspect(rx, ry);
        case Shrink: return fits ? Point(W, H) : Point(cw, ch);
        case ShrinkWithAspectRatio: return fits ? Point(W, H) : aspect(std::min(rx, 1.0), std::min(ry, 1.0));
        case noStretch:
        default: return Point(W, H);
    }
}

// The last argument is unnamed and has no effect: the size is the same with or without text in the
// cell.
TPoint TCellGraphic::GetPictureSize(int CellWidth, int CellHeight, bool) const {
    if (CellType != ctPicture && CellType != ctFilePicture) return Point(0, 0);
    // A file picture measures by the size stored when its file was named.
    if (auto* file = dynamic_cast<TFilePicture*>(CellBitmap))
        return PictureSize(file->Width(), file->Height(), CellWidth, CellHeight);
    // The cast gives null for a missing picture as well as for an object of another class, and
    // both measure 0 by 0.
    auto* pic = dynamic_cast<TPicture*>(CellBitmap);
    if (!pic) return Point(0, 0);
    return PictureSize(pic->Width(), pic->Height(), CellWidth, CellHeight);
}

// ---- Generic ----------------------------------------------------------------------------------

bool ZIzeDavudaVeda::RemoveCellGraphic(int ACol, int ARow, TCellType Kind) {
    // A cell has one object, so the kind is checked before it is freed; otherwise removing a
    // comment could take away a check box.
    if (GetCellType(ACol, ARow) != Kind) return false;
    return FreeCellGraphic(ACol, ARow);
}

// In a merged range the object is looked up at the base cell, so a covered cell answers for the
// whole range.
TCellType ZIzeDavudaVeda::BaseCellType(int ACol, int ARow) {
    const TPoint b = BaseCell(ACol, ARow);
    return GetCellType(b.X, b.Y);
}

bool ZIzeDavudaVeda::HasDataCell(int ACol, int ARow) {
    const TCellType t = BaseCellType(ACol, ARow);
    // ctRowCheckBox counts as well, though its state is the selection of the row and not the
    // cell's text.
    return t == ctDataCheckBox || t == ctDataImage || t == ctVirtCheckBox || t == ctRowCheckBox;
}

bool ZIzeDavudaVeda::HasStaticEdit(int ACol, int ARow) {
    switch (BaseCellType(ACol, ARow)) {
        case ctCheckBox: case ctDataCheckBox: case ctRadio: case ctButton: case ctVirtCheckBox:
        case ctRowCheckBox: return true;
        default: return false;
    }
}

// ---- Check boxes ------------------------------------------------------------------------------

namespace {
bool IsCheckKind(TCellType t) {
    return t == ctCheckBox || t == ctDataCheckBox || t == ctVirtCheckBox || t == ctRowCheckBox;
}
}  // namespace

void ZIzeDavudaVeda::AddCheckBox(int ACol, int ARow, bool State, bool Data) {
    // The box takes its vertical place from the grid's alignment at this moment. The value is
    // stored in the object, so a later change of FVAlignment does not move boxes already added.
    CreateCellGraphic(ACol, ARow)->SetCheckBox(
        State, Data, true, haBeforeText,
        FVAlignment == vtaCenter ? vaCenter : (FVAlignment == vtaBottom ? vaBottom : vaTop));
}

void ZIzeDavudaVeda::RemoveCheckBox(int ACol, int ARow) {
    const TCellType t = GetCellType(ACol, ARow);
    // Virtual and row check boxes are not removed here; only the two kinds that SetCheckBox
    // creates are.
    if (t != ctCheckBox && t != ctDataCheckBox) return;
    FreeCellGraphic(ACol, ARow);
    RepaintStoreCell(ACol, ARow);
}

// Answers through the base cell, while GetCheckBoxState, SetCheckBoxState and ToggleCheck look up
// the kind at the very cell they are given.
bool ZIzeDavudaVeda::HasCheckBox(int ACol, int ARow) { return IsCheckKind(BaseCellType(ACol, ARow)); }

bool ZIzeDavudaVeda::HasDataCheckBox(int ACol, int ARow) {
    const TCellType t = BaseCellType(ACol, ARow);
    return t == ctDataCheckBox || t == ctVirtCheckBox || t == ctRowCheckBox;
}

// Returns false and leaves State untouched when the cell has no check box, so callers must test
// the result before they use State.
bool ZIzeDavudaVeda::GetCheckBoxState(int ACol, int ARow, bool& State) {
    switch (GetCellType(ACol, ARow)) {
        case ctCheckBox: State = GetCellGraphic(ACol, ARow)->CellBoolean; return true;
        case ctDataCheckBox:
        // Only an exact match with the checked value counts as checked. Any other text, not just
        // the unchecked value, reads as false.
        case ctVirtCheckBox: State = GetCellEx(ACol, ARow) == GetCheckTrue(ACol, ARow); return true;
        case ctRowCheckBox: State = GetRowSelect(ARow); return true;
        default: return false;
    }
}

// Writes the state to wherever GetCheckBoxState reads it: the object, the cell's text or the row
// selection. Read-only cells are not asked about here; that test belongs to clicks and sits in
// ToggleCheck.
bool ZIzeDavudaVeda::SetCheckBoxState(int ACol, int ARow, bool State) {
    switch (GetCellType(ACol, ARow)) {
        case ctCheckBox:
            GetCellGraphic(ACol, ARow)->CellBoolean = State;
            RepaintStoreCell(ACol, ARow);
            return true;
        case ctDataCheckBox:
        case ctVirtCheckBox:
            SetCellEx(ACol, ARow, State ? GetCheckTrue(ACol, ARow) : GetCheckFalse(ACol, ARow));
            return true;
        case ctRowCheckBox: SetRowSelect(ARow, State); return true;
        default: return false;
    }
}

void ZIzeDavudaVeda::CheckAll(int ACol) {
    // Cells without a check box are passed over, as SetCheckBoxState just returns false for them.
    // The walk covers display rows down to the last one, footers included, and rows hidden at the
    // time keep their state.
    for (int r = TBaseGrid::FixedRows(); r < RowCount(); ++r) SetCheckBoxState(ACol, r, true);
}

void ZIzeDavudaVeda::UnCheckAll(int ACol) {
    for (int r = TBaseGrid::FixedRows(); r < RowCount(); ++r) SetCheckBoxState(ACol, r, false);
}

bool ZIzeDavudaVeda::ToggleCheck(int ACol, int ARow, bool FromClick) {
    const TCellType t = GetCellType(ACol, ARow);
    if (!IsCheckKind(t)) return false;
    // Only a click respects read-only cells, and CheckAlwaysActive lifts even that. ToggleCheckBox
    // passes false, so calls from code always toggle.
    if (FromClick && !controlLook_->CheckAlwaysActive()) {
        bool canEdit = true;
        // Despite its name the hook reports whether editing is allowed: the flag goes in as true
        // and comes back false for a read-only cell.
        GetCellReadOnly(ACol, ARow, canEdit);
        if (!canEdit) return false;
    }
    if (t == ctCheckBox) {
        TCellGraphic* g = GetCellGraphic(ACol, ARow);
        g->CellBoolean = !g->CellBoolean;
    } else if (t == ctRowCheckBox) {
        SetRowSelect(ARow, !GetRowSelect(ARow));
    } else {
        const AnsiString on = GetCheckTrue(ACol, ARow);
        // Text that is neither of the two values turns into the checked one first. With Y and N as
        // values, a cell holding X goes to Y, then to N.
        SetCellEx(ACol, ARow, GetCellEx(ACol, ARow) != on ? on : GetCheckFalse(ACol, ARow));
    }
    RepaintStoreCell(ACol, ARow);
    return true;
}

bool ZIzeDavudaVeda::ToggleCheckBox(int ACol, int ARow) { return ToggleCheck(ACol, ARow, false); }

bool ZIzeDavudaVeda::IsInCheckBox(int ACol, int ARow, int X, int Y) {
    if (!IsCheckKind(GetCellType(ACol, ARow))) return false;
    // Without the precise setting a click anywhere in the cell hits the box, and the position is
    // not looked at.
    if (!mouseActions_->PreciseCheckBoxCheck()) return true;
    TCellGraphic* g = GetCellGraphic(ACol, ARow);
    const int size = controlLook_->CheckSize();
    // CellRect wants a display column while ACol is a store column, hence the conversion.
    const TRect r = CellRect(DisplColIndex(ACol), ARow);
    int top = r.Top + 2;
    if (g->CellVAlign == vaBottom) top = r.Bottom - size - 2;
    // Centring halves the spare height: a 22 pixel row with a 15 pixel box starts 3 pixels down.
    // Any vertical alignment but bottom and centre falls back to 2 pixels below the top edge.
    if (g->CellVAlign == vaCenter) top = r.Top + (r.Height() - size) / 2;
    // The horizontal place follows the cell's text alignment and not the CellHAlign of the object.
    const TAlignment ha = GetAlignments(ACol, ARow);
    int left = r.Left + 2;
    if (ha == taRightJustify) left = r.Right - size - 2;
    if (ha == taCenter) left = r.Left + (r.Width() - size) / 2;
    // The left and top edges belong to the box, the right and bottom ones do not, so exactly size
    // by size pixels count.
    return X >= left && X < left + size && Y >= top && Y < top + size;
}

// ---- Radio groups -----------------------------------------------------------------------------

void ZIzeDavudaVeda::AddRadio(int ACol, int ARow, int Direction, int Default, TStrings* Options) {
    TCellGraphic* g = CreateCellGraphic(ACol, ARow);
    g->CellType = ctRadio;
    // The list is kept by pointer and not copied, so options added to it later take part in sizes
    // and toggling. It has to live as long as the cell uses it.
    g->CellBitmap = Options;
    g->CellBoolean = Direction != 0;
    // An index of 0 or more is the selection itself. A negative one means that the cell's text
    // tells which option is selected; see ToggleRadio.
    g->CellIndex = Default;
    g->CellAngle = Options ? Options->Count() : 0;
}

TStringList* ZIzeDavudaVeda::CreateRadio(int ACol, int ARow, int Direction, int Default) {
    auto* list = new TStringList();
    TCellGraphic* g = CreateCellGraphic(ACol, ARow);
    g->CellType = ctRadio;
    g->CellBitmap = list;
    // Marks the list as made by the cell, unlike the caller's list in AddRadio. The caller fills
    // the returned list but leaves deleting it to the object.
    g->CellCreated = true;
    g->CellBoolean = Direction != 0;
    g->CellIndex = Default;
    // The list is still empty here. ToggleRadio and ScreenObjectSize count the list itself, so
    // they do not depend on this number.
    g->CellAngle = 0;
    return list;
}

bool ZIzeDavudaVeda::GetRadioIdx(int ACol, int ARow, int& Index) {
    TCellGraphic* g = GetCellGraphic(ACol, ARow);
    if (!g) return false;
    // Index is written before the kind is known, so it means something only when the result is
    // true; for a button, CellIndex holds the packed size.
    Index = g->CellIndex;
    return g->CellType == ctRadio;
}

bool ZIzeDavudaVeda::SetRadioIdx(int ACol, int ARow, int Index) {
    TCellGraphic* g = GetCellGraphic(ACol, ARow);
    if (!g) return false;
    g->CellIndex = Index;
    RepaintStoreCell(ACol, ARow);
    return g->CellType == ctRadio;
}

TStrings* ZIzeDavudaVeda::GetRadioStrings(int ACol, int ARow) {
    // A covered cell of a merge gives the base cell's options. The result is the live list, or
    // null when the cell is no radio group or has no options.
    const TPoint b = BaseCell(ACol, ARow);
    if (GetCellType(b.X, b.Y) != ctRadio) return nullptr;
    return dynamic_cast<TStrings*>(GetCellGraphic(b.X, b.Y)->CellBitmap);
}

bool ZIzeDavudaVeda::IsRadio(int ACol, int ARow) { return BaseCellType(ACol, ARow) == ctRadio; }

void ZIzeDavudaVeda::ToggleRadio(int ACol, int ARow, bool FromClick) {
    if (GetCellType(ACol, ARow) != ctRadio) return;
    TCellGraphic* g = GetCellGraphic(ACol, ARow);
    auto* options = dynamic_cast<TStrings*>(g->CellBitmap);
    // Without options there is nothing to select.
    if (!options || options->Count() == 0) return;
    if (FromClick && !controlLook_->RadioAlwaysActive()) {
        bool canEdit = true;
        GetCellReadOnly(ACol, ARow, canEdit);
        if (!canEdit) return;
    }
    // With a negative index the current option is found by the cell's text. IndexOf gives -1 for
    // text that is no option, so adding 1 selects the first one.
    int next = g->CellIndex < 0 ? options->IndexOf(GetCellEx(ACol, ARow)) + 1 : g->CellIndex + 1;
    // After the last option the selection starts over: with three options, index 2 leads to 3 and
    // then to 0.
    if (next >= options->Count() || next < 0) next = 0;
    // A negative index is kept, because replacing it would stop the group from following the
    // cell's text.
    if (g->CellIndex >= 0) g->CellIndex = next;
    SetCellEx(ACol, ARow, options->Get(next));
}

// ---- Buttons ----------------------------------------------------------------------------------

void ZIzeDavudaVeda::AddButton(int ACol, int ARow, int Width, int Height, const AnsiString& Caption,
                               TCellHAlign HAlign, TCellVAlign VAlign) {
    CreateCellGraphic(ACol, ARow)->SetButton(Width, Height, Caption, HAlign, VAlign);
}

void ZIzeDavudaVeda::AddBitButton(int ACol, int ARow, int Width, int Height, const AnsiString& Caption,
                                  TBitmap* Glyph, TCellHAlign HAlign, TCellVAlign VAlign) {
    CreateCellGraphic(ACol, ARow)->SetBitButton(Width, Height, Caption, Glyph, HAlign, VAlign);
}

TBitmap* ZIzeDavudaVeda::CreateBitButton(int ACol, int ARow, int Width, int Height, const AnsiString& Caption,
                                         TCellHAlign HAlign, TCellVAlign VAlign) {
    auto* glyph = new TBitmap();
    TCellGraphic* g = CreateCellGraphic(ACol, ARow);
    g->SetBitButton(Width, Height, Caption, glyph, HAlign, VAlign);
    // Set once the button is built, so that the glyph made here counts as the cell's own. The
    // caller draws on the returned bitmap but does not delete it.
    g->CellCreated = true;
    return glyph;
}

void ZIzeDavudaVeda::SetButtonText(int ACol, int ARow, const AnsiString& Caption) {
    // Takes a display column, unlike AddButton: the object is looked up by store column, while
    // RepaintCell below gets the display column again.
    const int c = RemapCol(ACol);
    if (TCellGraphic* g = GetCellGraphic(c, ARow)) {
        g->CellText = Caption;
        RepaintCell(ACol, ARow);
    }
}

void ZIzeDavudaVeda::PushButton(int ACol, int ARow, bool Pressed) {
    const int c = RemapCol(ACol);
    if (TCellGraphic* g = GetCellGraphic(c, ARow)) {
        g->CellBoolean = Pressed;
        RepaintCell(ACol, ARow);
    }
}

bool ZIzeDavudaVeda::HasButton(int ACol, int ARow) {
    const TCellType t = BaseCellType(ACol, ARow);
    return t == ctButton || t == ctBitButton;
}

bool ZIzeDavudaVeda::RemoveButton(int ACol, int ARow) {
    // The object can be of only one of the two kinds, so at most one call frees something; the
    // second runs only if the first found no plain button.
    return RemoveCellGraphic(ACol, ARow, ctButton) || RemoveCellGraphic(ACol, ARow, ctBitButton);
}

// ---- Markers, comments, rotated text ------------------------------------------------------

void ZIzeDavudaVeda::AddMarker(int ACol, int ARow, int From, int Len) {
    TCellGraphic* g = GetGraphicObjectEx(ACol, ARow);
    // A marker rides on whatever object the cell already has, so a check box or picture stays.
    // Only a bare cell gets an object of kind ctEmpty to carry it.
    if (!g) {
        g = CreateCellGraphic(ACol, ARow);
        g->CellType = ctEmpty;
    }
    g->CellErrFrom = From;
    g->CellErrLen = Len;
    RepaintStoreCell(ACol, ARow);
}

void ZIzeDavudaVeda::RemoveMarker(int ACol, int ARow) {
    TCellGraphic* g = GetGraphicObjectEx(ACol, ARow);
    if (!g) return;
    // A ctEmpty object is there just for the marker and goes with it. Any other object stays and
    // only loses its marked range.
    if (g->CellType == ctEmpty) {
        FreeCellGraphic(ACol, ARow);
    } else {
        g->CellErrFrom = 0;
        g->CellErrLen = 0;
    }
    RepaintStoreCell(ACol, ARow);
}

void ZIzeDavudaVeda::RemoveAllMarkers() {
    // Goes over store columns, so markers in hidden columns are removed too.
    for (int r = 0; r < RowCount(); ++r)
        for (int c = 0; c < StoreColCount(); ++c)
            if (GetGraphicObjectEx(c, r)) RemoveMarker(c, r);
}

void ZIzeDavudaVeda::GetMarker(int ACol, int ARow, int& From, int& Len) {
    TCellGraphic* g = GetGraphicObjectEx(ACol, ARow);
    // A cell without an object gives 0 and 0, the same as an object whose marker was removed.
    From = g ? g->CellErrFrom : 0;
    Len = g ? g->CellErrLen : 0;
}

void ZIzeDavudaVeda::AddColorComment(int ACol, int ARow, const AnsiString& Comment, TColor Color) {
    TCellGraphic* g = CreateCellGraphic(ACol, ARow);
    g->CellType = ctComment;
    g->CellText = Comment;
    // Comments have no angle, so the field holds their colour; AddComment stores clNone there.
    g->CellAngle = int(Color);
    g->CellHAlign = haLeft;
    g->CellVAlign = vaTop;
}

void ZIzeDavudaVeda::AddComment(int ACol, int ARow, const AnsiString& Comment) {
    AddColorComment(ACol, ARow, Comment, clNone);
}

bool ZIzeDavudaVeda::IsComment(int ACol, int ARow, AnsiString& Comment) {
    if (GetCellType(ACol, ARow) != ctComment) return false;
    Comment = GetCellGraphic(ACol, ARow)->CellText;
    return true;
}

bool ZIzeDavudaVeda::RemoveComment(int ACol, int ARow) { return RemoveCellGraphic(ACol, ARow, ctComment); }

void ZIzeDavudaVeda::RemoveAllComments() {
    // RemoveComment checks the kind, so the other objects in the grid survive this walk.
    for (int r = 0; r < RowCount(); ++r)
        for (int c = 0; c < StoreColCount(); ++c) RemoveComment(c, r);
}

void ZIzeDavudaVeda::AddRotated(int ACol, int ARow, Smallint Angle, const AnsiString& Text) {
    CreateCellGraphic(ACol, ARow)->SetAngle(Angle);
    // The text goes into the cell itself and not into the object, so RemoveRotated does not take
    // it away with the rotation.
    SetCellEx(ACol, ARow, Text);
}

void ZIzeDavudaVeda::SetRotated(int ACol, int ARow, Smallint Angle) {
    TCellGraphic* g = GetGraphicObjectEx(ACol, ARow);
    if (!g) g = CreateCellGraphic(ACol, ARow);
    // An object already in the cell is turned into rotated text rather than replaced, which is why
    // SetAngle first releases what that object owned.
    g->SetAngle(Angle);
}

bool ZIzeDavudaVeda::IsRotated(int ACol, int ARow, int& Angle) {
    if (GetCellType(ACol, ARow) != ctRotated) return false;
    Angle = GetCellGraphic(ACol, ARow)->CellAngle;
    return true;
}

bool ZIzeDavudaVeda::RemoveRotated(int ACol, int ARow) { return RemoveCellGraphic(ACol, ARow, ctRotated); }

// ---- Sizes ------------------------------------------------------------------------------------

TPoint ZIzeDavudaVeda::GetCellGraphicSize(int ACol, int ARow) {
    TCellGraphic* g = GetCellGraphic(ACol, ARow);
    if (!g) return Point(0, 0);
    TPoint size = ScreenObjectSize(g, ACol, ARow);
    // A full alignment replaces the measured side with the cell's own, each direction by itself:
    // vaFull alone changes the height and keeps the width.
    if (g->CellVAlign == vaFull || g->CellHAlign == haFull) {
        const TRect r = CellRect(DisplColIndex(ACol), ARow);
        if (g->CellVAlign == vaFull) size.Y = r.Height();
        if (g->CellHAlign == haFull) size.X = r.Width();
    }
    return size;
}

TPoint ZIzeDavudaVeda::GetPrintGraphicSize(int ACol, int ARow, int CellWidth, int CellHeight,
                                           double Scale) {
    TCellGraphic* g = GetCellGraphic(ACol, ARow);
    if (!g) return Point(0, 0);
    // Unlike on screen, bitmaps, icons, data images and buttons report their full size here, even
    // when the cell has text they are not placed beside.
    switch (g->CellType) {
        case ctBitmap: case ctIcon: {
            auto* pic = dynamic_cast<TGraphic*>(g->CellType == ctBitmap ? g->CellBitmap : g->CellIcon);
            return pic ? Point(pic->Width(), pic->Height()) : Point(0, 0);
        }
        case ctPicture: case ctFilePicture: {
            // The picture's own size is in pixels: the cell's comes into pixels before they
            // meet, so that a picture keeps its size on the page as a stretched one does.
            if (Scale <= 0) return g->GetPictureSize(CellWidth, CellHeight, !GetCellEx(ACol, ARow).empty());
            // A cell of 600 by 300 at Scale 6 is measured as 100 by 50. The result stays in these
            // pixels and is not scaled back up.
            return g->GetPictureSize(int(std::lround(CellWidth / Scale)), int(std::lround(CellHeight / Scale)),
                                     !GetCellEx(ACol, ARow).empty());
        }
        case ctDataImage:
            if (TCustomImageList* images = ImageList()) return Point(images->Width(), images->Height());
            return Point(0, 0);
        case ctProgress: return Point(ColWidths(DisplColIndex(ACol)), RowHeights(ARow));
        case ctButton: case ctBitButton:
            // Undoes the packing of SetButton: 1638475 gives 75 and 25. The mask after the shift
            // drops the sign bits that a height of 32768 or more would bring along.
            return Point(g->CellIndex & 0xFFFF, (g->CellIndex >> 16) & 0xFFFF);
        default: return ScreenObjectSize(g, ACol, ARow);
    }
}

// Measures the room an object needs on screen. For bitmaps, icons, buttons and list images, a side
// counts as 0 when the cell has text and the object is not placed beside it in that direction,
// since it then lies over the text.
TPoint ZIzeDavudaVeda::ScreenObjectSize(TCellGraphic* g, int ACol, int ARow) {
    const bool hasText = !GetCellEx(ACol, ARow).empty();
    const bool besideX = g->CellHAlign == haBeforeText || g->CellHAlign == haAfterText;
    const bool besideY = g->CellVAlign == vaUnderText || g->CellVAlign == vaAboveText;
    TPoint size{0, 0};
    switch (g->CellType) {
        case ctCheckBox: case ctDataCheckBox: case ctVirtCheckBox: case ctRowCheckBox:
            size = Point(controlLook_->CheckSize(), controlLook_->CheckSize());
            break;
        case ctRadio: {
            auto* options = dynamic_cast<TStrings*>(g->CellBitmap);
            const int n = options ? options->Count() : 0;
            TCanvas* cv = Canvas();
            // Text is measured in the canvas's current font, so the grid's font has to be set
            // before the first measurement.
            cv->SetFont(Font());
            const int h = cv->TextHeight("gh");
            int sum = 0, widest = 12;
            for (int i = 0; i < n; ++i) {
                const int w = cv->TextWidth(options->Get(i)) + 12;
                sum += w;
                widest = std::max(widest, w);
            }
            // Side by side the widths add up, stacked the widest one counts. Options 30 and 50
            // pixels wide with text 13 high need 42 + 62 = 104 by 13 in a row, or 62 by 26 in a
            // stack.
            size = g->CellBoolean ? Point(sum, h) : Point(widest, h * n);
            break;
        }
        case ctButton: case ctBitButton:
            // A 75 by 25 button before the text but centred vertically needs 75 by 0: it widens
            // the cell's content without adding height.
            size = Point(hasText && !besideX ? 0 : g->CellIndex & 0xFFFF,
                         hasText && !besideY ? 0 : (g->CellIndex >> 16) & 0xFFFF);
            break;
        case ctPicture: case ctFilePicture: {
            const TSize cell = CellSize(DisplColIndex(ACol), ARow);
            size = g->GetPictureSize(cell.cx, cell.cy, hasText);
            break;
        }
        case ctBitmap: case ctIcon: {
            auto* pic = dynamic_cast<TGraphic*>(g->CellType == ctBitmap ? g->CellBitmap : g->CellIcon);
            if (pic && (besideX || !hasText)) size.X = pic->Width();
            if (pic && (besideY || !hasText)) size.Y = pic->Height();
            break;
        }
        case ctImageList: case ctDataImage:
            if (TCustomImageList* images = ImageList()) {
                if (besideX || !hasText) size.X = images->Width();
                if (besideY || !hasText) size.Y = images->Height();
            }
            break;
        case ctImages:
            if (TCustomImageList* images = ImageList()) {
                auto* list = dynamic_cast<TIntList*>(g->CellBitmap);
                const int n = list ? list->Count() : 0;
                // Three 16 by 16 images need 48 by 16 side by side and 16 by 48 stacked. Without
                // an image list the size stays 0 by 0.
                size = g->CellBoolean ? Point(n * images->Width(), images->Height())
                                      : Point(images->Width(), n * images->Height());
            }
            break;
        case ctProgressPie: size = Point(20, 20); break;
        // Kinds not listed, such as comments, rotated text and bare markers, ask for no room of
        // their own.
        default: break;
    }
    return size;
}

// ---- Cell-attribute hooks ---------------------------------------------------------------------

void ZIzeDavudaVeda::GetCellBorder(int ACol, int ARow, TPen* APen, TCellBorders& Borders) {
    // Node and summary rows are known by the one object in column 0, so at most one of the two
    // line styles applies to a row. Column 0 itself gets neither.
    if (ACol != 0 && grouping_->HeaderUnderline() && IsNode(ARow)) {
        Borders = TCellBorders{cbBottom};
        APen->SetColor(grouping_->HeaderLineColor());
        APen->SetWidth(grouping_->HeaderLineWidth());
    }
    if (ACol != 0 && grouping_->SummaryLine() && IsSummary(ARow)) {
        Borders = TCellBorders{cbTop};
        APen->SetColor(grouping_->SummaryLineColor());
        APen->SetWidth(grouping_->SummaryLineWidth());
    }
    // The handler comes last and may change the borders and the pen set above. It receives the row
    // before the column, unlike the check-value events below.
    if (OnGetCellBorder) OnGetCellBorder(this, ARow, ACol, APen, Borders);
}

AnsiString ZIzeDavudaVeda::GetCheckTrue(int ACol, int ARow) {
    // The handler works on a copy, so it can give one cell its own value without changing the
    // grid-wide one.
    AnsiString v = FCheckTrue;
    if (OnGetCheckTrue) OnGetCheckTrue(this, ACol, ARow, v);
    return v;
}

AnsiString ZIzeDavudaVeda::GetCheckFalse(int ACol, int ARow) {
    AnsiString v = FCheckFalse;
    if (OnGetCheckFalse) OnGetCheckFalse(this, ACol, ARow, v);
    return v;
}

bool ZIzeDavudaVeda::HasCombo(int ACol, int ARow) {
    bool has = false;
    if (OnHasComboBox) OnHasComboBox(this, ACol, ARow, has);
    return has;
}

void ZIzeDavudaVeda::GetCellReadOnly(int ACol, int ARow, bool& CanEdit) {
    const TPoint b = BaseCell(ACol, ARow);
    // Skipped when the caller already passed false; the read-only mark can only take editing away,
    // never give it back.
    if (CanEdit && HasCellProperties(b.X, b.Y)) {
        CanEdit = !GetGridObject(b.X, b.Y)->ReadOnly();
        // Editing only suspended by a read-only cell still counts as editing.
        if (!Options().Contains(goEditing) && !mouseActions_->RangeSelectAndEdit() && !editingSuspended_)
            CanEdit = false;
    }
    // The handler has the last word and may allow or forbid editing whatever was found above. It
    // is asked about the base cell, so a merged range gets one answer.
    if (OnCanEditCell) OnCanEditCell(this, b.Y, b.X, CanEdit);
}

void ZIzeDavudaVeda::GetCellFixed(int ACol, int ARow, bool& AIsFixed) {
    // When the grid has no more rows than the saved fixed count, every cell is fixed; for columns
    // the same test covers just the saved fixed columns. The plain fixed ranges follow.
    AIsFixed = AIsFixed || (FFixedRowAlways && RowCount() == savedFixedRows_) ||
              (FFixedColAlways && ACol < savedFixedCols_ && ColCount() == savedFixedCols_) ||
              ACol < TBaseGrid::FixedCols() || ARow < TBaseGrid::FixedRows();
    // Asked only about cells not fixed yet, so a handler can make more cells fixed but cannot
    // release one.
    if (!AIsFixed && OnIsFixedCell) OnIsFixedCell(this, ARow, ACol, AIsFixed);
}

void ZIzeDavudaVeda::GetCellAlign(int ACol, int ARow, TAlignment& HAlign, TVAlignment& VAlign) {
    if (ACol == 0 && mouseActions_->HotmailRowSelect()) HAlign = taCenter;
    // Runs after the centring of column 0, so a handler can override that too.
    if (OnGetAlignment) OnGetAlignment(this, ARow, ACol, HAlign, VAlign);
}

void ZIzeDavudaVeda::GetCellHint(int ACol, int ARow, AnsiString& AHint) {
    if (OnGridHint) OnGridHint(this, ARow, ACol, AHint);
}

void ZIzeDavudaVeda::GetCellWordWrap(int ACol, int ARow, bool& WordWrap) {
    // This event passes the column first, while the hint and password events pass the row first;
    // swapped arguments would still compile, as both are int.
    if (OnGetWordWrap) OnGetWordWrap(this, ACol, ARow, WordWrap);
}

void ZIzeDavudaVeda::GetCellPassword(int ACol, int ARow, bool& IsPassword) {
    if (OnIsPasswordCell) OnIsPasswordCell(this, ARow, ACol, IsPassword);
}

void ZIzeDavudaVeda::QueryAddRow(bool& CanAdd) {
    // Without a handler the caller's value stands, so the caller has to set CanAdd before it asks.
    // QueryInsertRow works the same way.
    if (OnCanAddRow) OnCanAddRow(this, CanAdd);
}

void ZIzeDavudaVeda::QueryInsertRow(int ARow, bool& CanInsert) {
    if (OnCanInsertRow) OnCanInsertRow(this, ARow, CanInsert);
}
