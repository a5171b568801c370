/*
 * Holds the small helper classes of the grid: an integer list with change notices, a sort-column
 * list built on it, a picture known by its file name, an arrow panel, a popup button and a list of
 * controls placed by cell. The integer list keeps its numbers directly in the pointer slots of
 * TList, and the sort list packs column and direction into one such number, so its changes go
 * through the same notices. The picture keeps only name and size and reads its file again for each
 * drawing. A query at the end turns the active visual style into a small number.
 */
#include "grid/VekObj.h"

#include <cstdint>

#include "grid/Vekxpvs.h"

namespace {

// A sort entry is one 32-bit value: the top bit set means descending, the low 31 bits are the
// column. Column 3 is stored as 3 ascending and as 0x80000003 descending.
constexpr std::uint32_t DescendingBit = 0x80000000u;
constexpr std::uint32_t ColumnBits = 0x7FFFFFFFu;

// The slot holds the number itself, not an address, so nothing may dereference or free it. Going
// through intptr_t keeps negative values, such as descending sort entries, intact on the way back
// in FromSlot.
void* ToSlot(int v) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(v)); }
int FromSlot(void* p) { return static_cast<int>(reinterpret_cast<std::intptr_t>(p)); }

}  // namespace

// ---- TIntList ---------------------------------------------------------------------------

void TIntList::Changed() {
    // Without a handler the change passes silently; otherwise the handler gets the list with its
    // own col_ and row_.
    if (OnChange) OnChange(this, col_, row_);
}

void TIntList::Add(int Value) {
    TList::Add(ToSlot(Value));
    Changed();
}

void TIntList::Delete(int Index) {
    TList::Delete(Index);
    Changed();
}

void TIntList::Insert(int Index, int Value) { TList::Insert(Index, ToSlot(Value)); }

// Emptying the list raises no OnChange: the handler is set aside while the base class clears and
// put back afterwards.
void TIntList::Clear() {
    TIntListChangeEvent saved = std::move(OnChange);
    // A moved-from handler is not guaranteed to be empty, so it is cleared explicitly.
    OnChange = nullptr;
    TList::Clear();
    OnChange = std::move(saved);
}

int TIntList::GetInteger(int Index) const { return FromSlot(TList::Items(Index)); }

void TIntList::SetInteger(int Index, int Value) {
    TList::SetItems(Index, ToSlot(Value));
    Changed();
}

// The values are joined as signed decimals, a form SetStrValue reads back. In a sort list a
// descending column therefore shows as a negative number, column 2 as -2147483646.
AnsiString TIntList::GetStrValue() const {
    AnsiString r;
    for (int i = 0; i < Count(); ++i) {
        if (i > 0) r += ',';
        r += IntToStr(GetInteger(i));
    }
    return r;
}

// Clearing is silent but each Add raises OnChange, so three values give three notices, the first
// two while the list is still incomplete. Text that is no integer makes StrToInt raise, with the
// values before it already added.
void TIntList::SetStrValue(const AnsiString& Value) {
    Clear();
    TStringList parts;
    parts.SetCommaText(Value);
    for (int i = 0; i < parts.Count(); ++i) Add(StrToInt(parts.Get(i)));
}

// ---- TSortIndexList ---------------------------------------------------------------------

void TSortIndexList::AddIndex(int ColumnIndex, bool Ascending) {
    std::uint32_t v = std::uint32_t(ColumnIndex) & ColumnBits;
    if (!Ascending) v |= DescendingBit;
    Add(int(v));
}

// Compares the column bits only, so an entry is found whichever way it sorts. The first of several
// entries for one column wins; -1 means there is none.
int TSortIndexList::FindIndex(int ColumnIndex) const {
    for (int i = 0; i < Count(); ++i)
        if ((std::uint32_t(GetInteger(i)) & ColumnBits) == (std::uint32_t(ColumnIndex) & ColumnBits))
            return i;
    return -1;
}

int TSortIndexList::GetSortColumns(int Index) const {
    return int(std::uint32_t(GetInteger(Index)) & ColumnBits);
}

void TSortIndexList::SetSortColumns(int Index, int Value) {
    std::uint32_t v = std::uint32_t(GetInteger(Index));
    // Keeps the entry's direction and replaces its column; SetSortDirections does the reverse.
    // Both store through SetInteger and so raise OnChange.
    SetInteger(Index, int((v & DescendingBit) | (std::uint32_t(Value) & ColumnBits)));
}

bool TSortIndexList::GetSortDirections(int Index) const {
    return (std::uint32_t(GetInteger(Index)) & DescendingBit) == 0;
}

void TSortIndexList::SetSortDirections(int Index, bool Ascending) {
    std::uint32_t v = std::uint32_t(GetInteger(Index));
    v = Ascending ? (v & ColumnBits) : (v | DescendingBit);
    SetInteger(Index, int(v));
}

void TSortIndexList::ToggleIndex(int ColumnIndex) {
    int i = FindIndex(ColumnIndex);
    if (i < 0) return;
    // XOR flips the direction bit alone: 3 becomes 0x80000003 and the next call makes it 3 again.
    // A column not in the list is left out above, without a notice.
    SetInteger(i, int(std::uint32_t(GetInteger(i)) ^ DescendingBit));
}

// ---- TFilePicture -----------------------------------------------------------------------

void TFilePicture::Assign(TPersistent* Source) {
    // The size is copied along with the name, so assigning does not read the file. Any other
    // source, null included, is left to the base class.
    if (auto* src = dynamic_cast<TFilePicture*>(Source)) {
        filename_ = src->filename_;
        width_ = src->width_;
        height_ = src->height_;
        return;
    }
    TPersistent::Assign(Source);
}

void TFilePicture::SetFilename(const AnsiString& Value) {
    filename_ = Value;
    // Loaded just to learn the size; the picture itself is dropped at the end of the method.
    TPicture pic;
    pic.LoadFromFile(Value);
    width_ = pic.Width();
    height_ = pic.Height();
}

// Reads the file on every call, so it must still be there at paint time. No file name draws
// nothing.
void TFilePicture::DrawPicture(TCanvas* Canvas, const TRect& R) {
    if (filename_.empty()) return;
    TPicture pic;
    pic.LoadFromFile(filename_);
    if (pic.Graphic()) pic.Graphic()->Draw(Canvas, R);
}

// ---- TArrowWindow -----------------------------------------------------------------------

TArrowWindow::TArrowWindow(TWinControl* AOwner, TArrowDirection Direction)
    : TPanel(AOwner), direction_(Direction) {
    SetBevelOuter(bvNone);
    SetVisible(false);
    SetColor(clLime);
    // The outlines use coordinates 0 to 10, so 11 by 11 pixels hold each of them.
    SetBounds(0, 0, 11, 11);
}

std::vector<TPoint> TArrowWindow::Outline() const {
    switch (direction_) {
        case arrUp: return {{5, 0}, {10, 5}, {7, 5}, {7, 9}, {3, 9}, {3, 5}, {0, 5}};
        case arrDown: return {{3, 0}, {7, 0}, {7, 4}, {9, 4}, {5, 8}, {1, 4}, {3, 4}};
        case arrLeft: return {{0, 3}, {0, 7}, {4, 7}, {4, 10}, {8, 5}, {4, 0}, {4, 3}};
        case arrRight: return {{0, 5}, {4, 10}, {4, 7}, {8, 7}, {8, 3}, {4, 3}, {4, 0}};
    }
    return {};
}

void TArrowWindow::Paint() {
    // No window shapes here: the arrow is painted on the control's own colour.
    Canvas()->Brush()->SetColor(Color());
    // The pen takes the brush's colour so that the arrow shows no border of its own.
    Canvas()->Pen()->SetColor(Color());
    Canvas()->Polygon(Outline());
}

// ---- TPopupButton -----------------------------------------------------------------------

TPopupButton::TPopupButton(TComponent* AOwner) : TCustomControl(AOwner) {
    SetColor(clBtnFace);
    // Starts disabled and hidden; whoever uses the button has to enable and show it.
    SetEnabled(false);
    SetVisible(false);
}

void TPopupButton::SetFlat(bool v) {
    flat_ = v;
    Invalidate();
}

void TPopupButton::SetGradFrom(TColor v) {
    gradFrom_ = v;
    Invalidate();
}

void TPopupButton::SetGradTo(TColor v) {
    gradTo_ = v;
    Invalidate();
}

// Takes a closing tag as the sign of HTML: "<b>x</b>" counts, a lone "<br>" does not.
bool TPopupButton::CaptionIsHTML() const { return Caption().find("</") != AnsiString::npos; }

void TPopupButton::Paint() {
    TRect r = ClientRect();
    TCanvas* c = Canvas();
    c->Brush()->SetColor(Color());
    c->FillRect(r);
    if (!flat_) {
        // Frame3D shrinks the rectangle it is given, so it works on a copy and r stays the full
        // client area.
        TRect f = r;
        Frame3D(c, f, clWhite, clGray, 1);
    }
    if (gradFrom_ != clNone) GradientFillRect(c, r, gradFrom_, gradTo_, true);
    // Without a transparent background the text would paint a box over the gradient.
    SetBkMode(c, TRANSPARENT);
    c->SetFont(Font());
    // Mini-HTML captions are drawn by the grid's HTML renderer when it is present; here
    // the caption text is drawn plain.
    TRect t = r;
    DrawText(c, Caption(), -1, &t, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_END_ELLIPSIS);
}

// ---- TControlList -----------------------------------------------------------------------

TControlList::~TControlList() {
    while (Count() > 0) RemoveControl(0);
}

// The list owns the TControlItem made here; RemoveControl deletes it, and the destructor empties
// the list the same way. The result is the new item's index.
int TControlList::AddControl(int X, int Y, TControl* Control) {
    return TList::Add(new TControlItem(X, Y, Control));
}

int TControlList::ControlIndex(int X, int Y) const {
    for (int i = 0; i < Count(); ++i) {
        const TControlItem* it = GetControl(i);
        if (it->X == X && it->Y == Y) return i;
    }
    return -1;
}

bool TControlList::HasHandle(HWND Handle) const {
    for (int i = 0; i < Count(); ++i) {
        if (auto* w = dynamic_cast<TWinControl*>(GetControl(i)->Control))
            if (w->Handle() == Handle) return true;
    }
    return false;
}

void TControlList::RemoveControl(int Index) {
    // The item is deleted while its slot can still be read. Later items then move down by one, so
    // indexes kept from before no longer fit.
    delete GetControl(Index);
    TList::Delete(Index);
}

// ---- Visual-style queries ---------------------------------------------------------------

namespace VekObj {

bool IsWinXPOrLater() { return true; }

int XPColorScheme() {
    // The theme functions are pointers that may be unset, so each is tested before it is called. 0
    // stands for no active theme as well as for an unknown colour scheme.
    if (!IsWinXPOrLater() || !Vekxpvs::IsThemeActive || !Vekxpvs::IsThemeActive()) return 0;
    if (!Vekxpvs::GetCurrentThemeName) return 0;
    // Zeroed buffers leave an empty name if the call fills in nothing, which ends in 0 below.
    char16_t file[255] = {}, color[255] = {}, size[255] = {};
    Vekxpvs::GetCurrentThemeName(file, 255, color, 255, size, 255);
    const std::u16string name(color);
    if (name == u"NormalColor") return 1;
    if (name == u"HomeStead") return 2;
    if (name == u"Metallic") return 3;
    return 0;
}

}  // namespace VekObj
