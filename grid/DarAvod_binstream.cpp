// The binary grid stream: a header record, then per cell a cell record with its property
// record, graphic record and the graphic's object record. A stream is read into memory and
// checked whole before the grid changes, so that a damaged sheet or paste changes nothing.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "grid/DarAvod.h"
#include "grid/DarAvod_files.h"
#include "grid/RorArar.h"
#include "platform/rtl/Bytes.h"

namespace {

// ---- Values ---------------------------------------------------------------------------------

[[noreturn]] void BadValue() { throw EReadError("Invalid property value"); }

// The name tables are indexed by enum value, so their order must follow the enum: kAlignments
// turns 2 into "taCenter", and ReadEnum turns that name back into 2. A value outside the table is
// written as a number.
template <std::size_t N>
void WriteEnum(TWriter& W, const char* const (&Names)[N], int Value) {
    if (Value < 0 || std::size_t(Value) >= N) return W.WriteInteger(Value);
    W.WriteIdent(Names[Value]);
}

template <std::size_t N>
int ReadEnum(TReader& R, const char* const (&Names)[N]) {
    // Names match without regard to case; an unknown one raises, and since BadValue never returns,
    // the function needs no value after the loop.
    const AnsiString ident = R.ReadIdent();
    for (std::size_t i = 0; i < N; ++i)
        if (SameText(ident, Names[i])) return int(i);
    BadValue();
}

const char* const kCellTypes[] = {
    "ctBitmap", "ctIcon", "ctNone", "ctImageList", "ctCheckBox", "ctDataCheckBox", "ctRotated",
    "ctDataImage", "ctNode", "ctRadio", "ctEmpty", "ctImages", "ctPicture", "ctFilePicture",
    "ctValue", "ctProgress", "ctComment", "ctButton", "ctBitButton", "ctVirtCheckBox",
    "ctRowCheckBox", "ctProgressPie", "ctSummary", "ctRangeIndicator"};
const char* const kCellVAligns[] = {"vaTop", "vaBottom", "vaCenter", "vaUnderText", "vaAboveText", "vaFull"};
const char* const kCellHAligns[] = {"haLeft", "haRight", "haCenter", "haBeforeText", "haAfterText", "haFull"};
const char* const kAlignments[] = {"taLeftJustify", "taRightJustify", "taCenter"};
const char* const kVAlignments[] = {"vtaTop", "vtaCenter", "vtaBottom"};
const char* const kBrushStyles[] = {"bsSolid", "bsClear", "bsHorizontal", "bsVertical",
                                    "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross"};
const char* const kEditors[] = {
    "edNormal", "edSpinEdit", "edComboEdit", "edComboList", "edEditBtn", "edCheckBox", "edDateEdit",
    "edDateEditUpDown", "edTimeEdit", "edButton", "edDataCheckBox", "edNumeric", "edPositiveNumeric",
    "edFloat", "edCapital", "edMixedCase", "edPassword", "edUnitEditBtn", "edLowerCase", "edUpperCase",
    "edFloatSpinEdit", "edTimeSpinEdit", "edDateSpinEdit", "edNumericEditBtn", "edFloatEditBtn",
    "edCustom", "edRichEdit", "edNone", "edUniEdit", "edUniComboEdit", "edUniComboList", "edUniEditBtn",
    "edUniMemo"};
const char* const kFontStyles[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

void WriteColor(TWriter& W, TColor C) {
    AnsiString ident;
    if (ColorToIdent(C, ident)) W.WriteIdent(ident);
    else W.WriteInteger(C);
}

TColor ReadColor(TReader& R) {
    if (R.NextValue() != vaIdent) return TColor(R.ReadInteger());
    TColor c;
    if (!IdentToColor(R.ReadIdent(), c)) BadValue();
    return c;
}

int ReadInt(TReader& R) {
    // Taken as 64 bits and range-checked before narrowing, so 2147483648 raises instead of
    // wrapping to a negative int.
    const Int64 v = R.ReadInteger();
    if (v < INT32_MIN || v > INT32_MAX) BadValue();
    return int(v);
}

// A cell index: never negative (16-bit streams of old wrap, newer ones carry it whole).
int ReadIndex(TReader& R) {
    const int v = ReadInt(R);
    if (v < 0) BadValue();
    return v;
}

// The part of Name after Prefix and its dot, or empty when Name is not a sub-property of it.
AnsiString SubName(const AnsiString& Name, const char* Prefix) {
    // "CellProperties.FontSize" with the prefix "CellProperties" has n = 14, the dot at index 14,
    // and gives "FontSize". A name that ends at its dot is 15 long, which the size test refuses;
    // that test also keeps Name[n] inside the string.
    const std::size_t n = std::strlen(Prefix);
    if (Name.size() <= n + 1 || Name.compare(0, n, Prefix) != 0 || Name[n] != '.') return {};
    return Name.substr(n + 1);
}

std::vector<Byte> StreamBytes(TGraphic* G) {
    TMemoryStream m;
    G->SaveToStream(&m);
    const auto* p = static_cast<const Byte*>(m.Memory());
    return std::vector<Byte>(p, p + m.Size());
}

void LoadGraphic(TGraphic* G, const Byte* Data, std::size_t Size) {
    TMemoryStream m;
    m.WriteBuffer(Data, Int64(Size));
    // Writing leaves the position at the end; without this the load would find no data.
    m.SetPosition(0);
    G->LoadFromStream(&m);
}

// A new graphic of the class the stream names; only the classes the picture knows by a
// file extension can be named.
TGraphic* NewGraphicOf(const AnsiString& ClassName) {
    for (const char* ext : {"bmp", "jpg", "png", "ico", "gif"}) {
        const TGraphicFactory f = TPicture::FileFormatFactory(ext);
        if (!f) continue;
        // Each candidate is made just to ask its class name; one that does not match is freed as g
        // leaves scope, and the match is released to the caller, who owns it.
        std::unique_ptr<TGraphic> g(f());
        if (g && g->ClassName() == ClassName) return g.release();
    }
    throw EReadError("Unknown picture class " + ClassName);
}

}  // namespace

// ---- Holders --------------------------------------------------------------------------------

void TGridPropIO::WriteProperties(TWriter& W) {
    // The names written here are those ReadProperty compares with, so a rename must be made in
    // both. Empty size lists are left out, and the reader then keeps its own default.
    W.WritePropName("ColCount");
    W.WriteInteger(ColCount);
    W.WritePropName("RowCount");
    W.WriteInteger(RowCount);
    if (!ColWidths.empty()) {
        W.WritePropName("ColWidths");
        W.WriteTextProperty(ColWidths);
    }
    if (!RowHeights.empty()) {
        W.WritePropName("RowHeights");
        W.WriteTextProperty(RowHeights);
    }
    W.WritePropName("FullGrid");
    W.WriteBoolean(FullGrid);
    W.WritePropName("ID");
    W.WriteInteger(ID);
}

// False means the name is not this record's and that its value has not been read from R; the other
// holders keep the same rule.
bool TGridPropIO::ReadProperty(TReader& R, const AnsiString& Name) {
    if (Name == "ColCount") ColCount = ReadInt(R);
    else if (Name == "RowCount") RowCount = ReadInt(R);
    else if (Name == "ColWidths") ColWidths = R.ReadString();
    else if (Name == "RowHeights") RowHeights = R.ReadString();
    else if (Name == "FullGrid") FullGrid = R.ReadBoolean();
    else if (Name == "ID") ID = ReadInt(R);
    else return false;
    return true;
}

// A wide cell holds UTF-16 bytes behind its marker, which no code page conversion keeps:
// it goes as the marker and its own characters, and comes back in the grid's wide form.
void TGridCellIO::WriteProperties(TWriter& W) {
    W.WritePropName("Col");
    W.WriteInteger(Col);
    W.WritePropName("Row");
    W.WriteInteger(Row);
    // An empty text is not written; the loader uses a new TGridCellIO for each cell, so Cell is
    // then still empty.
    if (!Cell.empty()) {
        W.WritePropName("Cell");
        if (Cell.rfind(RorArar::WideStrMarker, 0) != 0)
            W.WriteTextProperty(Cell);
        else
            W.WriteTextProperty(WideString(u"|\\") + RorArar::DecodeWideStr(Cell));
    }
    W.WritePropName("HasProp");
    W.WriteBoolean(HasProp);
}

bool TGridCellIO::ReadProperty(TReader& R, const AnsiString& Name) {
    if (Name == "Col") Col = ReadIndex(R);
    else if (Name == "Row") Row = ReadIndex(R);
    else if (Name == "Cell") {
        const WideString w = R.ReadWideString();
        // Takes off the two marker characters and lets EncodeWideStr build the grid's form; any
        // other text is converted to code page 949.
        Cell = w.rfind(u"|\\", 0) == 0 ? RorArar::EncodeWideStr(w.substr(2)) : cp949::FromWide(w);
    }
    else if (Name == "HasProp") HasProp = R.ReadBoolean();
    else return false;
    return true;
}

// Owns a scratch record, not one that belongs to a cell: the writer assigns a cell's record into
// it, and the loader moves it out.
TGridCellPropIO::TGridCellPropIO(TBaseGrid* Grid)
    : TStreamedComponent(nullptr), CellProperties(std::make_unique<TCellProperties>(Grid, 0, 0)) {}
TGridCellPropIO::~TGridCellPropIO() = default;

void TGridCellPropIO::WriteProperties(TWriter& W) {
    const TCellProperties& p = *CellProperties;
    auto name = [&](const char* n) { W.WritePropName(AnsiString("CellProperties.") + n); };
    name("IsBaseCell");
    W.WriteBoolean(p.IsBaseCell());
    name("CellSpanX");
    W.WriteInteger(p.CellSpanX());
    name("CellSpanY");
    W.WriteInteger(p.CellSpanY());
    name("OwnerCol");
    W.WriteInteger(p.OwnerCol());
    name("OwnerRow");
    W.WriteInteger(p.OwnerRow());
    name("Alignment");
    WriteEnum(W, kAlignments, p.Alignment());
    name("BorderColor");
    WriteColor(W, p.BorderColor());
    name("BorderWidth");
    W.WriteInteger(p.BorderWidth());
    name("BrushColor");
    WriteColor(W, p.BrushColor());
    name("BrushColorTo");
    WriteColor(W, p.BrushColorTo());
    name("BrushStyle");
    WriteEnum(W, kBrushStyles, p.BrushStyle());
    name("FontColor");
    WriteColor(W, p.FontColor());
    if (!p.FontName().empty()) {
        name("FontName");
        W.WriteTextProperty(p.FontName());
    }
    name("FontSize");
    W.WriteInteger(p.FontSize());
    name("FontStyle");
    std::vector<AnsiString> styles;
    // Bit i of the style stands for name i, so a FontStyle of 5 is written as fsBold and
    // fsUnderline.
    for (std::size_t i = 0; i < std::size(kFontStyles); ++i)
        if (p.FontStyle() & (1u << i)) styles.push_back(kFontStyles[i]);
    W.WriteSet(styles);
    name("Editor");
    WriteEnum(W, kEditors, p.Editor());
    name("ReadOnly");
    W.WriteBoolean(p.ReadOnly());
    name("VAlignment");
    WriteEnum(W, kVAlignments, p.VAlignment());
    name("WordWrap");
    W.WriteBoolean(p.WordWrap());
    name("NodeLevel");
    W.WriteInteger(p.NodeLevel());
    // A control is a reference by name; one without a name cannot be found again.
    if (p.Control() && !p.Control()->Name().empty()) {
        name("Control");
        W.WriteIdent(p.Control()->Name());
    }
    // Tells the loader whether a graphic record follows this one; a wrong value would make it take
    // the next cell record for a graphic, or the reverse.
    W.WritePropName("HasGraphic");
    W.WriteBoolean(HasGraphic);
}

bool TGridCellPropIO::ReadProperty(TReader& R, const AnsiString& Name) {
    if (Name == "HasGraphic") {
        HasGraphic = R.ReadBoolean();
        return true;
    }
    // A name without the prefix comes back empty, matches none of the cases and ends in false.
    const AnsiString n = SubName(Name, "CellProperties");
    TCellProperties& p = *CellProperties;
    if (n == "IsBaseCell") p.SetIsBaseCell(R.ReadBoolean());
    else if (n == "CellSpanX") p.SetCellSpanX(ReadInt(R));
    else if (n == "CellSpanY") p.SetCellSpanY(ReadInt(R));
    else if (n == "OwnerCol") p.SetOwnerCol(ReadInt(R));
    else if (n == "OwnerRow") p.SetOwnerRow(ReadInt(R));
    else if (n == "Alignment") p.SetAlignment(TAlignment(ReadEnum(R, kAlignments)));
    else if (n == "BorderColor") p.SetBorderColor(ReadColor(R));
    else if (n == "BorderWidth") p.SetBorderWidth(ReadInt(R));
    else if (n == "BrushColor") p.SetBrushColor(ReadColor(R));
    else if (n == "BrushColorTo") p.SetBrushColorTo(ReadColor(R));
    else if (n == "BrushStyle") p.SetBrushStyle(TBrushStyle(ReadEnum(R, kBrushStyles)));
    else if (n == "FontColor") p.SetFontColor(ReadColor(R));
    else if (n == "FontName") p.SetFontName(R.ReadString());
    else if (n == "FontSize") p.SetFontSize(ReadInt(R));
    else if (n == "FontStyle") {
        TFontStyles styles = 0;
        for (const AnsiString& s : R.ReadSet()) {
            // i reaches the table size just when no name matched, which raises; otherwise the
            // name's bit is added, fsItalic giving 2.
            std::size_t i = 0;
            while (i < std::size(kFontStyles) && !SameText(s, kFontStyles[i])) ++i;
            if (i == std::size(kFontStyles)) BadValue();
            styles |= 1u << i;
        }
        p.SetFontStyle(styles);
    } else if (n == "Editor") p.SetEditor(TEditorType(ReadEnum(R, kEditors)));
    else if (n == "ReadOnly") p.SetReadOnly(R.ReadBoolean());
    else if (n == "VAlignment") p.SetVAlignment(TVAlignment(ReadEnum(R, kVAlignments)));
    else if (n == "WordWrap") p.SetWordWrap(R.ReadBoolean());
    else if (n == "NodeLevel") p.SetNodeLevel(ReadInt(R));
    else if (n == "Control") {
        // Found among the components of the grid's owner, as the form's references are.
        const AnsiString ref = R.ReadIdent();
        // No owner, no component of that name, or one that is not a TControl: each leaves the cell
        // without a control and the load goes on.
        TComponent* owner = p.ParentGrid() ? p.ParentGrid()->Owner() : nullptr;
        p.SetControl(owner ? dynamic_cast<TControl*>(owner->FindComponent(ref)) : nullptr);
    } else return false;
    return true;
}

TGridGraphicIO::TGridGraphicIO() : TStreamedComponent(nullptr), CellGraphic(std::make_unique<TCellGraphic>()) {}
TGridGraphicIO::~TGridGraphicIO() = default;

// The bitmap and icon pointers are not written here; what they point to follows in a record of its
// own, picked by CellType.
void TGridGraphicIO::WriteProperties(TWriter& W) {
    const TCellGraphic& g = *CellGraphic;
    auto name = [&](const char* n) { W.WritePropName(AnsiString("CellGraphic.") + n); };
    name("CellType");
    WriteEnum(W, kCellTypes, g.CellType);
    name("CellVAlign");
    WriteEnum(W, kCellVAligns, g.CellVAlign);
    name("CellHAlign");
    WriteEnum(W, kCellHAligns, g.CellHAlign);
    name("CellIndex");
    W.WriteInteger(g.CellIndex);
    name("CellTransparent");
    W.WriteBoolean(g.CellTransparent);
    name("CellCreated");
    W.WriteBoolean(g.CellCreated);
    name("CellBoolean");
    W.WriteBoolean(g.CellBoolean);
    name("CellAngle");
    W.WriteInteger(g.CellAngle);
    if (g.CellValue != 0) {
        name("CellValue");
        W.WriteFloat(g.CellValue);
    }
    name("CellErrFrom");
    W.WriteInteger(g.CellErrFrom);
    name("CellErrLen");
    W.WriteInteger(g.CellErrLen);
    if (!g.CellText.empty()) {
        name("CellText");
        W.WriteTextProperty(g.CellText);
    }
}

// CellCreated is read as written, but LoadAtPointFromBinStream sets it to true for the types that
// carry an object.
bool TGridGraphicIO::ReadProperty(TReader& R, const AnsiString& Name) {
    const AnsiString n = SubName(Name, "CellGraphic");
    TCellGraphic& g = *CellGraphic;
    if (n == "CellType") g.CellType = TCellType(ReadEnum(R, kCellTypes));
    else if (n == "CellVAlign") g.CellVAlign = TCellVAlign(ReadEnum(R, kCellVAligns));
    else if (n == "CellHAlign") g.CellHAlign = TCellHAlign(ReadEnum(R, kCellHAligns));
    else if (n == "CellIndex") g.CellIndex = ReadInt(R);
    else if (n == "CellTransparent") g.CellTransparent = R.ReadBoolean();
    else if (n == "CellCreated") g.CellCreated = R.ReadBoolean();
    else if (n == "CellBoolean") g.CellBoolean = R.ReadBoolean();
    else if (n == "CellAngle") g.CellAngle = ReadInt(R);
    else if (n == "CellValue") g.CellValue = R.ReadFloat();
    else if (n == "CellErrFrom") g.CellErrFrom = ReadInt(R);
    else if (n == "CellErrLen") g.CellErrLen = ReadInt(R);
    else if (n == "CellText") g.CellText = R.ReadString();
    else return false;
    return true;
}

TGridBMPIO::TGridBMPIO() : TStreamedComponent(nullptr), Bitmap(std::make_unique<TBitmap>()) {}
TGridBMPIO::~TGridBMPIO() = default;

void TGridBMPIO::WriteProperties(TWriter& W) {
    // An empty bitmap writes no property, yet the caller still writes its record, and the loader
    // counts on that record being there.
    if (Bitmap->Empty()) return;
    const std::vector<Byte> bmp = StreamBytes(Bitmap.get());
    // The image is preceded by its length as four little-endian bytes: a 1000-byte bitmap makes
    // 1004 bytes of data, beginning with the number 1000.
    std::vector<Byte> data(4 + bmp.size());
    le::Store32(data.data(), Cardinal(bmp.size()));
    std::copy(bmp.begin(), bmp.end(), data.begin() + 4);
    W.WritePropName("Bitmap.Data");
    W.WriteBinary(data.data(), Int64(data.size()));
}

bool TGridBMPIO::ReadProperty(TReader& R, const AnsiString& Name) {
    if (Name != "Bitmap.Data") return false;
    const std::vector<Byte> data = R.ReadBinary();
    // The size test comes first, so that four bytes are there to load; then the stored length must
    // equal the rest exactly, with nothing missing or left over.
    if (data.size() < 4 || le::Load32(data.data()) != data.size() - 4) BadValue();
    LoadGraphic(Bitmap.get(), data.data() + 4, data.size() - 4);
    return true;
}

TGridIconIO::TGridIconIO() : TStreamedComponent(nullptr), Icon(std::make_unique<TIcon>()) {}
TGridIconIO::~TGridIconIO() = default;

void TGridIconIO::WriteProperties(TWriter& W) {
    if (Icon->Empty()) return;
    const std::vector<Byte> data = StreamBytes(Icon.get());
    W.WritePropName("Icon.Data");
    W.WriteBinary(data.data(), Int64(data.size()));
}

bool TGridIconIO::ReadProperty(TReader& R, const AnsiString& Name) {
    if (Name != "Icon.Data") return false;
    const std::vector<Byte> data = R.ReadBinary();
    LoadGraphic(Icon.get(), data.data(), data.size());
    return true;
}

TGridPicIO::TGridPicIO() : TStreamedComponent(nullptr), Picture(std::make_unique<TPicture>()) {}
TGridPicIO::~TGridPicIO() = default;

void TGridPicIO::WriteProperties(TWriter& W) {
    TGraphic* g = Picture->Graphic();
    if (!g || g->Empty()) return;
    const AnsiString cls = g->ClassName();
    const std::vector<Byte> bytes = StreamBytes(g);
    std::vector<Byte> data;
    // One byte for the length of the class name, the name, then the image: "TBitmap" gives 7,
    // seven characters and the graphic's own stream.
    data.push_back(Byte(cls.size()));
    data.insert(data.end(), cls.begin(), cls.end());
    data.insert(data.end(), bytes.begin(), bytes.end());
    W.WritePropName("Picture.Data");
    W.WriteBinary(data.data(), Int64(data.size()));
}

bool TGridPicIO::ReadProperty(TReader& R, const AnsiString& Name) {
    if (Name != "Picture.Data") return false;
    const std::vector<Byte> data = R.ReadBinary();
    // A name length of 7 needs at least 8 bytes, the length byte included; this check keeps the
    // slices below inside data.
    if (data.empty() || data[0] + 1u > data.size()) BadValue();
    std::unique_ptr<TGraphic> g(NewGraphicOf(AnsiString(data.begin() + 1, data.begin() + 1 + data[0])));
    LoadGraphic(g.get(), data.data() + 1 + data[0], data.size() - 1 - data[0]);
    // g is still owned here and is freed on return, so this depends on the picture keeping its own
    // copy.
    Picture->SetGraphic(g.get());
    return true;
}

TGridFilePicIO::TGridFilePicIO() : TStreamedComponent(nullptr), Picture(std::make_unique<TFilePicture>()) {}
TGridFilePicIO::~TGridFilePicIO() = default;

// Only the name of the file is stored, not its image, so what a loaded cell shows depends on the
// file found under that name.
void TGridFilePicIO::WriteProperties(TWriter& W) {
    if (Picture->Filename().empty()) return;
    W.WritePropName("Picture.Filename");
    W.WriteTextProperty(Picture->Filename());
}

bool TGridFilePicIO::ReadProperty(TReader& R, const AnsiString& Name) {
    if (Name != "Picture.Filename") return false;
    const AnsiString file = R.ReadString();
    // An Exception from one missing file is swallowed here, so it does not fail the whole load.
    try {
        Picture->SetFilename(file);
    } catch (const Exception&) {
        // Kept by name: the file may come back before the cell is drawn.
    }
    return true;
}

TGridSLIO::TGridSLIO() : TStreamedComponent(nullptr), Strings(std::make_unique<TStringList>()) {}
TGridSLIO::~TGridSLIO() = default;

void TGridSLIO::WriteProperties(TWriter& W) {
    if (Strings->Count() == 0) return;
    W.WritePropName("Strings.Strings");
    // The strings have no count: a list opener and an end mark enclose them, and reading must
    // consume both, or the next property would start in the wrong place.
    W.WriteValue(vaList);
    for (int i = 0; i < Strings->Count(); ++i) W.WriteString(Strings->Get(i));
    W.WriteListEnd();
}

bool TGridSLIO::ReadProperty(TReader& R, const AnsiString& Name) {
    if (Name != "Strings.Strings") return false;
    if (R.ReadValue() != vaList) BadValue();
    Strings->Clear();
    while (!R.EndOfList()) Strings->Add(R.ReadString());
    R.ReadListEnd();
    return true;
}

// ---- Writing --------------------------------------------------------------------------------

namespace {

// From and To are both included, and From greater than To gives an empty text. Widths 64, 64 and
// 80 become "64,64,80", the form SizeList takes apart.
AnsiString JoinSizes(int From, int To, const std::function<int(int)>& Size) {
    AnsiString s;
    for (int i = From; i <= To; ++i) {
        if (i > From) s += ',';
        s += IntToStr(Size(i));
    }
    return s;
}

// These are the types whose object follows the graphic record. The list must match the switches in
// SaveRectToBinStream and LoadAtPointFromBinStream: a type added to just one of them would make
// the loader take an object record for a cell, or a cell for an object.
bool HasObjectRecord(TCellType T) {
    switch (T) {
        case ctBitmap: case ctBitButton: case ctIcon: case ctRadio: case ctImages: case ctPicture:
        case ctFilePicture:
            return true;
        default:
            return false;
    }
}

}  // namespace

void ZIzeDavudaVeda::SaveRectToBinStream(const TRect& R, TStream* S) {
    // A rectangle beyond the cells raises before anything is written.
    if (R.Left <= R.Right && R.Top <= R.Bottom) {
        CheckCellIndex(R.Left, R.Top);
        CheckCellIndex(R.Right, R.Bottom);
    }
    TGridPropIO header;
    // Both edges count: columns 2 to 5 are 4 columns. An empty rectangle, with Right one less than
    // Left, gives 0.
    header.ColCount = R.Right - R.Left + 1;
    header.RowCount = R.Bottom - R.Top + 1;
    // FullGrid tells the loader to clear and resize the grid before placing cells. Just the counts
    // are compared, against the size without fixed cells when those are not saved: with 10 rows
    // and 1 fixed, 9 saved rows are all of them.
    if (SaveFixedCells)
        header.FullGrid = RowCount() == header.RowCount && ColCount() == header.ColCount;
    else
        header.FullGrid = RowCount() - FixedRows() == header.RowCount && ColCount() - FixedCols() == header.ColCount;
    // The grid's clipboard identity (0 until it first copies): a window handle, as used
    // before, could equal the handle of a grid in another process.
    header.ID = clipboardID_;
    // Written for partial copies too; the loader uses the sizes only for a full grid.
    header.ColWidths = JoinSizes(R.Left, R.Right, [this](int c) { return ColWidths(c); });
    header.RowHeights = JoinSizes(R.Top, R.Bottom, [this](int r) { return RowHeights(r); });
    WriteComponent(S, &header);

    // These three holders are reused for every cell, so their fields have to be set again before
    // each write, or a value from the previous cell would go out.
    TGridCellIO cell;
    TGridCellPropIO prop(this);
    TGridGraphicIO graphic;
    ExportNotification(esExportStart, -1);
    int lastProgress = -1;
    for (int r = R.Top; r <= R.Bottom; ++r) {
        ExportNotification(esExportNewRow, r);
        for (int c = R.Left; c <= R.Right; ++c) {
            // The rectangle is in shown columns: a hidden one is not the stream's, as it is
            // not the copy's.
            const int a = darfiles::FileCol(*this, c, false);
            const AnsiString text = GetCellEx(a, r);
            const bool hasProp = HasCellProperties(a, r);
            // A cell with neither text nor a record leaves no trace in the stream, so a paste
            // leaves its target cell as it was.
            if (text.empty() && !hasProp) continue;
            // The shown column c is stored, not the store column a; the loader maps it again by
            // the columns hidden in its own grid.
            cell.Col = c;
            cell.Row = r;
            cell.Cell = text;
            cell.HasProp = hasProp;
            WriteComponent(S, &cell);
            if (!hasProp) continue;
            TCellProperties* p = GetCellProperties(a, r);
            prop.CellProperties->Assign(p);
            TCellGraphic* g = p->GraphicObject();
            const TCellType type = g ? g->CellType : ctEmpty;
            // An object the application owns stays with the application.
            prop.HasGraphic = type != ctEmpty && !(HasObjectRecord(type) && !g->CellCreated);
            WriteComponent(S, &prop);
            if (!prop.HasGraphic) continue;
            graphic.CellGraphic->Assign(g);
            WriteComponent(S, &graphic);
            // Each object case writes its record even when the cast fails and the holder stays
            // empty, because the loader reads one whenever the type calls for it.
            switch (type) {
                case ctBitmap: case ctBitButton: {
                    TGridBMPIO io;
                    if (auto* b = dynamic_cast<TBitmap*>(g->CellBitmap)) io.Bitmap->Assign(b);
                    WriteComponent(S, &io);
                    break;
                }
                case ctIcon: {
                    TGridIconIO io;
                    if (auto* i = dynamic_cast<TIcon*>(g->CellIcon)) io.Icon->Assign(i);
                    WriteComponent(S, &io);
                    break;
                }
                case ctRadio: case ctImages: {
                    TGridSLIO io;
                    // The pointer may hold a string list or an integer list; the latter goes
                    // through comma text, so 3 and 5 become the strings "3" and "5".
                    if (auto* l = dynamic_cast<TStrings*>(g->CellBitmap)) io.Strings->Assign(l);
                    else if (auto* il = dynamic_cast<TIntList*>(g->CellBitmap)) io.Strings->SetCommaText(il->GetStrValue());
                    WriteComponent(S, &io);
                    break;
                }
                case ctPicture: {
                    TGridPicIO io;
                    if (auto* pic = dynamic_cast<TPicture*>(g->CellBitmap)) io.Picture->Assign(pic);
                    WriteComponent(S, &io);
                    break;
                }
                case ctFilePicture: {
                    TGridFilePicIO io;
                    if (auto* fp = dynamic_cast<TFilePicture*>(g->CellBitmap)) io.Picture->Assign(fp);
                    WriteComponent(S, &io);
                    break;
                }
                default:
                    break;
            }
        }
        if (OnFileProgress) {
            const int progress = int(std::lround(double(r) / std::max(1, R.Bottom - R.Top) * 100));
            if (progress != lastProgress) {
                lastProgress = progress;
                OnFileProgress(this, Smallint(progress));
            }
        }
    }
    ExportNotification(esExportDone, -1);
}

// Either rectangle has the counts that SaveRectToBinStream compares for FullGrid, so a save of the
// grid is marked as full.
void ZIzeDavudaVeda::SaveToBinStream(TStream* S) {
    if (SaveFixedCells)
        SaveRectToBinStream(Rect(0, 0, ColCount() - 1, RowCount() - 1), S);
    else
        SaveRectToBinStream(Rect(FixedCols(), FixedRows(), ColCount() - 1, RowCount() - 1), S);
}

// The stream is complete in memory before the file is written, so a raise while building the
// records leaves an existing file alone.
void ZIzeDavudaVeda::SaveToBinFile(const AnsiString& FileName) {
    TMemoryStream m;
    SaveToBinStream(&m);
    m.SaveToFile(FileName);
}

// ---- Reading --------------------------------------------------------------------------------

namespace {

// One cell as read, before it is placed.
struct TReadCell {
    int Col = 0, Row = 0;
    AnsiString Text;
    std::unique_ptr<TCellProperties> Props;
    std::unique_ptr<TCellGraphic> Graphic;  // with its object, when it has one
    std::vector<int> Images;                 // ctImages: made into the target's own list
};

// "w1,w2,..." with exactly Count non-negative numbers.
std::vector<int> SizeList(const AnsiString& Text, int Count) {
    std::vector<int> sizes;
    if (Count == 0) return sizes;
    std::size_t at = 0;
    for (;;) {
        const std::size_t comma = Text.find(',', at);
        const AnsiString item = Text.substr(at, comma == AnsiString::npos ? AnsiString::npos : comma - at);
        int v = 0;
        // An empty item fails too, so "64,,80" and "64,80," are refused.
        if (!TryStrToInt(item, v) || v < 0) BadValue();
        sizes.push_back(v);
        // Stops at one number too many instead of parsing a long list to its end; the count check
        // below then raises.
        if (int(sizes.size()) > Count) break;
        if (comma == AnsiString::npos) break;
        at = comma + 1;
    }
    if (int(sizes.size()) != Count) throw EReadError("Grid stream sizes do not match its counts");
    return sizes;
}

}  // namespace

void ZIzeDavudaVeda::LoadAtPointFromBinStream(const TPoint& P, TStream* S) {
    // Everything is read and checked first.
    TGridPropIO header;
    ReadComponent(S, &header);
    std::vector<int> widths, heights;
    if (header.FullGrid) {
        // Each count is matched by a list whose bytes are in the stream, so neither can
        // claim more than the stream holds.
        if (header.ColCount < 1 || header.RowCount < 1) BadValue();
        // The rows checked are those the grid will have, so fixed rows that are not in the stream
        // are added, in 64 bits so that the sum cannot overflow.
        darfiles::CheckLoadRows(Int64(header.RowCount) + (SaveFixedCells ? 0 : FixedRows()), AnsiString());
        widths = SizeList(header.ColWidths, header.ColCount);
        heights = SizeList(header.RowHeights, header.RowCount);
    }
    std::vector<TReadCell> cells;
    // One byte or nothing left ends the loop, so a single trailing byte is not read as a record.
    while (S->Position() < S->Size() - 1) {
        // New holders for each cell: a property left out of the stream then keeps its default
        // instead of the previous cell's value.
        TGridCellIO cellIO;
        ReadComponent(S, &cellIO);
        TReadCell cell;
        cell.Col = cellIO.Col;
        cell.Row = cellIO.Row;
        cell.Text = cellIO.Cell;
        // The flags and the type steer what is read next, in the order of writing: cell,
        // properties, graphic, object. A change to that order has to be made in
        // SaveRectToBinStream as well.
        if (cellIO.HasProp) {
            TGridCellPropIO prop(this);
            ReadComponent(S, &prop);
            cell.Props = std::move(prop.CellProperties);
            if (prop.HasGraphic) {
                TGridGraphicIO graphicIO;
                ReadComponent(S, &graphicIO);
                auto g = std::move(graphicIO.CellGraphic);
                switch (g->CellType) {
                    case ctBitmap: case ctBitButton: {
                        TGridBMPIO io;
                        ReadComponent(S, &io);
                        // Until this release the holder owns the bitmap, so a raise in
                        // ReadComponent frees it; from here on g carries the raw pointer.
                        g->CellBitmap = io.Bitmap.release();
                        break;
                    }
                    case ctIcon: {
                        TGridIconIO io;
                        ReadComponent(S, &io);
                        g->CellIcon = io.Icon.release();
                        break;
                    }
                    case ctRadio: {
                        TGridSLIO io;
                        ReadComponent(S, &io);
                        g->CellBitmap = io.Strings.release();
                        break;
                    }
                    case ctImages: {
                        TGridSLIO io;
                        ReadComponent(S, &io);
                        // A temporary list, used to turn the comma text into numbers. The real
                        // list needs the target's column and row, which are known only when the
                        // cell is placed.
                        TIntList list(0, 0);
                        list.SetStrValue(io.Strings->CommaText());
                        for (int i = 0; i < list.Count(); ++i) cell.Images.push_back(list.GetInteger(i));
                        break;
                    }
                    case ctPicture: {
                        TGridPicIO io;
                        ReadComponent(S, &io);
                        g->CellBitmap = io.Picture.release();
                        break;
                    }
                    case ctFilePicture: {
                        TGridFilePicIO io;
                        ReadComponent(S, &io);
                        g->CellBitmap = io.Picture.release();
                        break;
                    }
                    default:
                        break;
                }
                // The object read belongs to the graphic, whatever the stream claimed.
                if (HasObjectRecord(g->CellType)) g->CellCreated = true;
                cell.Graphic = std::move(g);
            }
        }
        cells.push_back(std::move(cell));
    }

    // Then the grid changes.
    TUpdateScope update(this);
    if (header.FullGrid) {
        // Without the fixed cells the stream holds the grid after them: they are kept out of
        // its counts here too, or every save and load would lose the last row and column.
        const int fixedCols = SaveFixedCells ? 0 : FixedCols();
        const int fixedRows = SaveFixedCells ? 0 : FixedRows();
        Clear();
        SetRowCountEx(header.RowCount + fixedRows);
        SetColCountEx(header.ColCount + fixedCols);
        // The first width in the list belongs to the first saved column: with one fixed column not
        // saved, widths[0] goes to column 1.
        for (int i = 0; i < header.ColCount; ++i) SetColWidths(fixedCols + i, widths[std::size_t(i)]);
        for (int i = 0; i < header.RowCount; ++i) SetRowHeights(fixedRows + i, heights[std::size_t(i)]);
    }
    // A partial stream is moved so that its first cell lands on P: cells at (3, 5) and (4, 6)
    // pasted at (1, 1) go to (1, 1) and (2, 2). A full grid keeps its stored positions, shifted by
    // P alone.
    const TPoint anchor = header.FullGrid || cells.empty() ? TPoint{0, 0} : TPoint{cells[0].Col, cells[0].Row};
    for (TReadCell& cell : cells) {
        const Int64 c = Int64(P.X) + cell.Col - anchor.X;
        const Int64 r = Int64(P.Y) + cell.Row - anchor.Y;
        // Cells that fall outside the grid are dropped; a paste does not make the grid larger. The
        // sums are 64-bit, so a huge index from the stream cannot wrap round to a valid one.
        if (c < 0 || r < 0 || c >= ColCount() || r >= RowCount()) continue;
        // Placed in shown columns, as written: a column hidden here is passed over.
        const int col = darfiles::FileCol(*this, int(c), false), row = int(r);
        SetCellEx(col, row, cell.Text);
        if (!cell.Props) continue;
        TCellProperties* props = GetCellProperties(col, row);
        props->Assign(cell.Props.get());
        // The record repaints the cell it now belongs to, not the one it was written from.
        props->SetOwnerCol(col);
        props->SetOwnerRow(row);
        if (!cell.Graphic) continue;
        TCellGraphic* g = CreateCellGraphic(col, row);
        g->Assign(cell.Graphic.get());
        // The pointers are handed over and then cleared in cell.Graphic, so each object has one
        // holder; otherwise both graphics would still point at it when cell.Graphic is destroyed.
        g->CellBitmap = cell.Graphic->CellBitmap;
        g->CellIcon = cell.Graphic->CellIcon;
        cell.Graphic->CellBitmap = nullptr;
        cell.Graphic->CellIcon = nullptr;
        if (g->CellType == ctImages) {
            // The list is filled before OnChange is set, so adding the images does not ask for a
            // repaint each time. The handler captures the grid, so the list must not outlive it.
            auto* list = new TIntList(col, row);
            for (int i : cell.Images) list->Add(i);
            list->OnChange = [this](TIntList*, int C, int R) { RepaintStoreCell(C, R); };
            g->CellBitmap = list;
        }
    }
}

void ZIzeDavudaVeda::LoadFromBinStream(TStream* S) {
    LoadAtPointFromBinStream(TPoint{0, 0}, S);
    int nodes = 0;
    // Counts the nodes afresh from the cells, in column 0 below the fixed rows, because the load
    // places cell types without touching nodeCount_.
    for (int r = GetFixedRowsEx(); r < RowCount(); ++r)
        if (GetCellType(0, r) == ctNode) ++nodes;
    nodeCount_ = nodes;
    if (nodeCount_ > 0) RepaintCol(0);
}

void ZIzeDavudaVeda::LoadFromBinFile(const AnsiString& FileName) {
    TMemoryStream m;
    m.LoadFromFile(FileName);
    LoadFromBinStream(&m);
}
