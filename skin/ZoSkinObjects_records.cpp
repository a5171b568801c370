// Elements in their component streams: the base's property table, writing and reading
// through the tables, the "Objects" property and the two element records.
#include <algorithm>
#include <cstring>

#include "platform/rtl/Bytes.h"
#include "platform/rtl/ScopeExit.h"
#include "skin/ZoSkinObjects.h"
#include "skin/ZoUtils.h"
#include "skin/Zo_zstream.h"

namespace {

// These tables are indexed by enum value, so their order has to follow the enums. Streams hold the
// names, not the numbers.
const char* const kAlignNames[] = {
    "saNone", "saLeft", "saMostLeft", "saTop", "saMostTop", "saRight", "saMostRight", "saBottom",
    "saMostBottom", "saClient", "saTopLeft", "saTopRight", "saBottomLeft", "saBottomRight",
    "saCenter", "saText"};
// The spelling of each name is part of the stream format. ReadEnum compares whole names, so even
// correcting "skTranparent" would make streams that contain it fail to load.
const char* const kKindNames[] = {
    "skNone", "skForm", "skCaption", "skTitle", "skTop", "skLeft", "skRight", "skBottom",
    "skTopLeft", "skTopRight", "skBottomLeft", "skBottomRight", "skSysButton", "skClient",
    "skMenuBar", "skMenuBarItem", "skMenuBarItemText", "skPopupMenu", "skPopupMenuItem",
    "skPopupMenuItemText", "skItemText", "skTranparent"};
const char* const kTextAlignNames[] = {"taTopLeft", "taTopCenter", "taTopRight", "taLeft", "taCenter",
                                       "taRight", "taBottomLeft", "taBottomCenter", "taBottomRight"};
const char* const kTextEffectNames[] = {"teNone", "teShadow"};
const char* const kPitchNames[] = {"fpDefault", "fpVariable", "fpFixed"};
// Entry i names bit i of the style set: a style of 5 (1 + 4) is written as fsBold and fsUnderline,
// and reads back as 5.
const char* const kStyleNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

// Charset values have gaps, so they are paired with their names instead of being looked up by
// position.
struct TCharsetIdent {
    Byte value;
    const char* name;
};
const TCharsetIdent kCharsets[] = {
    {0, "ANSI_CHARSET"}, {1, "DEFAULT_CHARSET"}, {2, "SYMBOL_CHARSET"}, {77, "MAC_CHARSET"},
    {128, "SHIFTJIS_CHARSET"}, {129, "HANGEUL_CHARSET"}, {130, "JOHAB_CHARSET"},
    {134, "GB2312_CHARSET"}, {136, "CHINESEBIG5_CHARSET"}, {161, "GREEK_CHARSET"},
    {162, "TURKISH_CHARSET"}, {163, "VIETNAMESE_CHARSET"}, {177, "HEBREW_CHARSET"},
    {178, "ARABIC_CHARSET"}, {186, "BALTIC_CHARSET"}, {204, "RUSSIAN_CHARSET"},
    {222, "THAI_CHARSET"}, {238, "EASTEUROPE_CHARSET"}, {255, "OEM_CHARSET"}};

// Bounds go through their setters, which lay out the children.
#define ZO_P_BOUND(Prop)                                                                   \
    TZoPropInfo{#Prop, pkInteger, nullptr, 0, [](TZoSkinObject* o) { return o->Prop(); }, \
                [](TZoSkinObject* o, int v) { o->Set##Prop(v); }, nullptr, nullptr, nullptr}

// Built on the first call and then left alone. GetPublished hands out pointers to the entries, so
// the vector must not grow or change afterwards. The entries are written in the order they stand
// here.
const std::vector<TZoPropInfo>& BaseProps() {
    static const std::vector<TZoPropInfo> props = {
        ZO_P_ENUM(TZoSkinObject, Align, kAlignNames),
        ZO_P_COLOR(TZoSkinObject, Color),
        ZO_P_BOOL(TZoSkinObject, DrawIfOwner),
        TZoPropInfo{"Font", pkFont, nullptr, 0, nullptr, nullptr, nullptr, nullptr,
                    [](TZoSkinObject* o) -> TPersistent* { return o->GetFont(); }},
        ZO_P_ENUM(TZoSkinObject, Kind, kKindNames),
        ZO_P_BOOL(TZoSkinObject, Masked),
        ZO_P_BOUND(Left),
        ZO_P_BOUND(Top),
        ZO_P_BOUND(Height),
        ZO_P_BOUND(Width),
        ZO_P_INT(TZoSkinObject, MarginLeft),
        ZO_P_INT(TZoSkinObject, MarginRight),
        ZO_P_INT(TZoSkinObject, MarginTop),
        ZO_P_INT(TZoSkinObject, MarginBottom),
        ZO_P_ENUM(TZoSkinObject, TextAlign, kTextAlignNames),
        ZO_P_ENUM(TZoSkinObject, TextEffect, kTextEffectNames),
        ZO_P_INT(TZoSkinObject, TextMarginLeft),
        ZO_P_INT(TZoSkinObject, TextMarginRight),
        ZO_P_INT(TZoSkinObject, TextMarginTop),
    };
    return props;
}

// A colour that has a name is stored by name, any other as a signed 32-bit number. ReadColor takes
// both forms.
void WriteColor(TWriter& w, TColor c) {
    AnsiString ident;
    if (ColorToIdent(c, ident))
        w.WriteIdent(ident);
    else
        w.WriteInteger(Integer(c));
}

// The number is cut to its low 32 bits instead of being range checked as in ReadInt32. A colour
// with the top bit set can thus arrive signed or unsigned: -16777208 and 4278190088 both give
// 0xFF000008.
TColor ReadColor(TReader& r) {
    if (r.NextValue() == vaIdent) {
        const AnsiString ident = r.ReadIdent();
        TColor c;
        if (!IdentToColor(ident, c)) throw EReadError("Invalid property value");
        return c;
    }
    return TColor(Integer(r.ReadInteger()));
}

// The reader delivers 64-bit integers. A value outside the int range, such as 2147483648, raises
// an error instead of wrapping to a negative one.
int ReadInt32(TReader& r) {
    const Int64 v = r.ReadInteger();
    if (v < INT32_MIN || v > INT32_MAX) throw EReadError("Invalid property value");
    return int(v);
}

// Returns the position of the name, which is the enum value; case doesn't matter. An unknown name
// raises, so a damaged stream can't set a value outside the table.
int ReadEnum(TReader& r, const char* const* names, int count) {
    const AnsiString ident = r.ReadIdent();
    for (int i = 0; i < count; ++i)
        if (SameText(ident, names[i])) return i;
    throw EReadError("Invalid property value");
}

// Writes a font as separate dotted properties, such as "Font.Color", which ReadComponent splits
// again and passes to ReadFont. An empty name and the default pitch are left out; the reader then
// keeps what the new font has.
void WriteFont(TWriter& w, const AnsiString& prop, TFont* f) {
    w.WritePropName(prop + ".Charset");
    const TCharsetIdent* cs = nullptr;
    for (const auto& c : kCharsets)
        if (c.value == f->Charset()) cs = &c;
    // A charset missing from the table is stored as its number, and ReadFont accepts either form.
    if (cs)
        w.WriteIdent(cs->name);
    else
        w.WriteInteger(f->Charset());
    w.WritePropName(prop + ".Color");
    WriteColor(w, f->Color());
    w.WritePropName(prop + ".Height");
    w.WriteInteger(f->Height());
    if (!f->Name().empty()) {
        w.WritePropName(prop + ".Name");
        w.WriteString(f->Name());
    }
    if (f->Pitch() != fpDefault) {
        w.WritePropName(prop + ".Pitch");
        w.WriteIdent(kPitchNames[f->Pitch()]);
    }
    w.WritePropName(prop + ".Style");
    std::vector<AnsiString> style;
    for (int i = 0; i < 4; ++i)
        if (f->Style() & (1u << i)) style.push_back(kStyleNames[i]);
    w.WriteSet(style);
}

// sub is the part after the dot. Each matching branch returns, so reaching the end means the part
// is unknown. "Size" is accepted as well, although WriteFont stores the height.
void ReadFont(TReader& r, const AnsiString& sub, TFont* f) {
    if (SameText(sub, "Charset")) {
        if (r.NextValue() == vaIdent) {
            const AnsiString ident = r.ReadIdent();
            for (const auto& c : kCharsets)
                if (SameText(ident, c.name)) return f->SetCharset(c.value);
            throw EReadError("Invalid property value");
        }
        return f->SetCharset(TFontCharset(ReadInt32(r)));
    }
    if (SameText(sub, "Color")) return f->SetColor(ReadColor(r));
    if (SameText(sub, "Height")) return f->SetHeight(ReadInt32(r));
    if (SameText(sub, "Size")) return f->SetSize(ReadInt32(r));
    if (SameText(sub, "Name")) return f->SetName(r.ReadString());
    if (SameText(sub, "Pitch")) return f->SetPitch(TFontPitch(ReadEnum(r, kPitchNames, 3)));
    if (SameText(sub, "Style")) {
        TFontStyles style = 0;
        for (const AnsiString& n : r.ReadSet()) {
            int i = 0;
            while (i < 4 && !SameText(n, kStyleNames[i])) ++i;
            // The search stopped past the last of the four names, so the set holds an unknown
            // style.
            if (i == 4) throw EReadError("Invalid property value");
            style |= 1u << i;
        }
        return f->SetStyle(style);
    }
    RaiseFmt<EReadError>("Property Font.%s does not exist", sub);
}

// Stores the name and the rectangle, not the image. The image is found again from these when
// AfterLoad resolves the link.
void WriteLink(TWriter& w, const AnsiString& prop, TZoBitmapLink* l) {
    if (!l->Name.empty()) {
        w.WritePropName(prop + ".Name");
        w.WriteString(l->Name);
    }
    const int values[4] = {l->Rect.Left, l->Rect.Top, l->Rect.Right, l->Rect.Bottom};
    const char* names[4] = {".Left", ".Top", ".Right", ".Bottom"};
    for (int i = 0; i < 4; ++i) {
        w.WritePropName(prop + names[i]);
        w.WriteInteger(values[i]);
    }
}

// The cast to void lets each line assign and leave in one statement, although the function returns
// nothing.
void ReadLink(TReader& r, const AnsiString& sub, TZoBitmapLink* l) {
    if (SameText(sub, "Name")) return void(l->Name = r.ReadString());
    if (SameText(sub, "Left")) return void(l->Rect.Left = ReadInt32(r));
    if (SameText(sub, "Top")) return void(l->Rect.Top = ReadInt32(r));
    if (SameText(sub, "Right")) return void(l->Rect.Right = ReadInt32(r));
    if (SameText(sub, "Bottom")) return void(l->Rect.Bottom = ReadInt32(r));
    RaiseFmt<EReadError>("Property %s does not exist", sub);
}

// Records nest inside "Objects": the depth is counted across the readers.
thread_local int g_depth = 0;

// Counts one level for as long as a record is being read. Both load functions create one first,
// and they recurse through ReadElement, ReadComponent and ReadData, so the limit stops a stream
// from exhausting the stack.
struct TDepth {
    TDepth() {
        if (++g_depth > kMaxSkinNesting) {
            // A constructor that throws gets no destructor call, so it must take back its own
            // count. Otherwise each refusal would lower the limit for later loads on this thread.
            --g_depth;
            throw EReadError("Skin elements nested too deeply");
        }
    }
    ~TDepth() { --g_depth; }
    TDepth(const TDepth&) = delete;
    TDepth& operator=(const TDepth&) = delete;
};

// A read-only view of Size bytes of another stream from offset Start. Nested records are read
// where they lie, so that reading costs the same at any depth; a window on a window looks at
// the first one's stream directly. Reads move the position of the stream underneath.
class TStreamWindow : public TStream {
public:
    // One step is enough to unwrap, because the inner window has already unwrapped itself. A
    // window from 40 on a window that starts at 100 reads the underlying stream from 140.
    TStreamWindow(TStream* Base, Int64 Start, Int64 Size) : base_(Base), start_(Start), size_(Size) {
        if (auto* w = dynamic_cast<TStreamWindow*>(Base)) {
            base_ = w->base_;
            start_ += w->start_;
        }
    }
    AnsiString ClassName() const override { return "TStreamWindow"; }
    // Delivers no more than is left: with size 10 and position 8, a request for 5 bytes gives 2.
    // At or past the end it gives 0.
    Int64 Read(void* Buffer, Int64 Count) override {
        const Int64 n = std::min(Count, size_ - pos_);
        if (n <= 0) return 0;
        // Others move the underlying position between reads, nested windows among them, so it is
        // set anew each time from the window's own position.
        base_->Seek(start_ + pos_, soBeginning);
        const Int64 got = base_->Read(Buffer, n);
        pos_ += std::max<Int64>(got, 0);
        return got;
    }
    Int64 Write(const void*, Int64) override { return 0; }  // read only: WriteBuffer raises
    // Positions below 0 are held at 0. A position past the end is allowed and makes the next Read
    // return 0.
    Int64 Seek(Int64 Offset, TSeekOrigin Origin) override {
        const Int64 from = Origin == soBeginning ? 0 : Origin == soCurrent ? pos_ : size_;
        pos_ = std::max<Int64>(0, from + Offset);
        return pos_;
    }
    Int64 Size() override { return size_; }

private:
    // Not owned: the underlying stream must outlive the window.
    TStream* base_;
    Int64 start_, size_, pos_ = 0;
};

// Reads the next Size bytes of s as a stream of their own with Read, then leaves s after them.
// Bytes already in memory are read in place; any other stream (a file) gives one copy.
template <class F>
auto ReadPart(TStream* s, Int64 Size, F Read) {
    const Int64 start = s->Position();
    // Checked before a buffer is sized, so a false length can't cause a huge allocation.
    if (Size < 0 || !StreamHolds(s, Size)) throw EReadError("Stream read error");
    if (dynamic_cast<TMemoryStream*>(s) || dynamic_cast<TStringStream*>(s) || dynamic_cast<TInflatedStream*>(s) || dynamic_cast<TStreamWindow*>(s)) {
        TStreamWindow part(s, start, Size);
        auto result = Read(part);
        // Read may have consumed less than its part, or moved elsewhere within it. This puts s
        // right behind the part, whatever happened inside.
        s->SetPosition(start + Size);
        return result;
    }
    // Reading the copy already moves s past the part, so no repositioning is needed on this path.
    TMemoryStream part;
    part.SetSize(Size);
    if (Size > 0) s->ReadBuffer(part.Memory(), Size);
    part.SetPosition(0);
    return Read(part);
}

// The element read from a binary component stream; an element without an owner goes
// again when reading fails (an owned one stays with its owner).
TZoSkinObject* ReadElement(TZoSkinObjectClass cls, TComponent* owner, TStream& bin) {
    // With an owner, the element belongs to it from here on, so the guard below deletes only an
    // element without one.
    TZoSkinObject* obj = cls->Create(owner);
    auto drop = ScopeExit([&] {
        if (!owner) delete obj;
    });
    TReader r(&bin);
    r.ReadSignature();
    obj->ReadComponent(r);
    // Replaces the charset the stream gave, in each font that the class's SetCharset reaches. It
    // has to come after ReadComponent, which would set the stored one again.
    obj->SetCharset(DEFAULT_CHARSET);
    // Nothing can throw after this point; the element now goes to the caller.
    drop.Release();
    return obj;
}

}  // namespace

// Appends pointers into the static table, so the list itself can be short-lived.
void TZoSkinObject::GetPublished(TZoPropList& props) const {
    for (const TZoPropInfo& p : BaseProps()) props.push_back(&p);
}

// Writes the class, the name, the properties from the tables, the children as one binary value,
// and the two list ends. ReadComponent expects the class and name first and the list ends last;
// the properties between them may come in any order.
void TZoSkinObject::WriteComponent(TWriter& w) {
    w.WriteStr(ClassName());
    w.WriteStr(Name());
    // Tag isn't in the property tables, so it is handled by hand here and in ReadComponent. Zero
    // is left out.
    if (Tag != 0) {
        w.WritePropName("Tag");
        w.WriteInteger(Tag);
    }
    TZoPropList props;
    GetPublished(props);
    for (const TZoPropInfo* p : props) {
        switch (p->Kind) {
            case pkInteger:
                w.WritePropName(p->Name);
                w.WriteInteger(p->GetOrd(this));
                break;
            case pkEnum: {
                const int v = p->GetOrd(this);
                w.WritePropName(p->Name);
                if (v >= 0 && v < p->NameCount)
                    w.WriteIdent(p->Names[v]);
                else
                    w.WriteInteger(v);
                break;
            }
            case pkBoolean:
                w.WritePropName(p->Name);
                w.WriteBoolean(p->GetOrd(this) != 0);
                break;
            case pkColor:
                w.WritePropName(p->Name);
                WriteColor(w, TColor(p->GetOrd(this)));
                break;
            case pkString: {
                const AnsiString v = p->GetStr(this);
                // An empty string isn't stored; on reading, the property keeps its initial value.
                if (v.empty()) break;
                w.WritePropName(p->Name);
                w.WriteString(v);
                break;
            }
            case pkFont: WriteFont(w, p->Name, static_cast<TFont*>(p->GetObj(this))); break;
            case pkLink: WriteLink(w, p->Name, static_cast<TZoBitmapLink*>(p->GetObj(this))); break;
        }
    }
    // WriteBinary takes the bytes and their length together, so the children are collected in
    // memory first.
    TMemoryStream data;
    WriteData(&data);
    w.WritePropName("Objects");
    w.WriteBinary(data.Memory(), data.Size());
    // The first end closes the property list, the second an empty list of child components.
    // ReadComponent checks for both.
    w.WriteListEnd();
    w.WriteListEnd();
}

// Looks up each property by name in the same tables that WriteComponent walks. An unknown name
// raises an error, since the type of its value would be unknown too.
void TZoSkinObject::ReadComponent(TReader& r) {
    r.ReadStr();  // the class, which the record named already
    SetName(r.ReadStr());
    TZoPropList props;
    GetPublished(props);
    while (!r.EndOfList()) {
        const AnsiString name = r.ReadStr();
        if (SameText(name, "Tag")) {
            Tag = ReadInt32(r);
            continue;
        }
        if (SameText(name, "Objects")) {
            if (r.ReadValue() != vaBinary) throw EReadError("Invalid property value");
            // Confines the children to the length of the binary value; afterwards the reader
            // continues behind it even if ReadData stopped early. The lambda returns 0 because
            // ReadPart keeps the result in a variable.
            ReadPart(r.Stream(), r.ReadInt32(), [this](TStream& data) {
                ReadData(&data);
                return 0;
            });
            continue;
        }
        // "Bitmap.Left" gives head "Bitmap" and sub "Left". Without a dot, find returns npos, head
        // is the whole name and sub stays empty.
        const std::size_t dot = name.find('.');
        const AnsiString head = name.substr(0, dot);
        const AnsiString sub = dot == AnsiString::npos ? AnsiString() : name.substr(dot + 1);
        const TZoPropInfo* p = nullptr;
        // There is no break, so the last of several entries with one name wins.
        for (const TZoPropInfo* q : props)
            if (SameText(head, q->Name)) p = q;
        const bool objectKind = p && (p->Kind == pkFont || p->Kind == pkLink);
        // Fonts and links need a part after the dot and the other kinds must not have one: "Font"
        // alone and "Color.Left" are both refused.
        if (!p || objectKind == sub.empty()) RaiseFmt<EReadError>("Property %s does not exist", name);
        switch (p->Kind) {
            case pkInteger: p->SetOrd(this, ReadInt32(r)); break;
            case pkEnum: p->SetOrd(this, ReadEnum(r, p->Names, p->NameCount)); break;
            case pkBoolean: p->SetOrd(this, r.ReadBoolean() ? 1 : 0); break;
            case pkColor: p->SetOrd(this, int(ReadColor(r))); break;
            case pkString: p->SetStr(this, r.ReadString()); break;
            case pkFont: ReadFont(r, sub, static_cast<TFont*>(p->GetObj(this))); break;
            case pkLink: ReadLink(r, sub, static_cast<TZoBitmapLink*>(p->GetObj(this))); break;
        }
    }
    r.ReadListEnd();
    // Elements have no child components of their own: their children are in "Objects".
    if (!r.EndOfList()) throw EReadError("Invalid stream format");
    r.ReadListEnd();
}

void TZoSkinObject::WriteData(TStream* s) {
    const int count = GetCount();
    // The count shares its word with the marker in bits 16 to 19, so it must fit in the low 16
    // bits.
    if (count >= 0x10000) throw EWriteError("Too many skin elements under one element");
    Byte w[4];
    // The marker tells ReadData that binary records follow. Three children give 0x000F0003.
    le::Store32(w, Cardinal(count) | 0x000F0000u);
    s->WriteBuffer(w, 4);
    for (int i = 0; i < count; ++i) SaveSkinObjectBinary(s, GetObject(i));
}

// Reads the word WriteData wrote: 0x000F0003 means three binary records, while a plain 3 means
// three records in text form.
void TZoSkinObject::ReadData(TStream* s) {
    Byte raw[4];
    s->ReadBuffer(raw, 4);
    const Cardinal w = le::Load32(raw);
    const bool binary = (w & 0x000F0000u) == 0x000F0000u;
    const int count = Integer(binary ? w & ~0x000F0000u : w);
    // A word with the top bit set turns negative here and reads as no children.
    if (count <= 0) return;
    // Every record takes at least two 32-bit counts.
    if (!StreamHolds(s, Int64(count) * 8)) throw EReadError("Stream read error");
    // The results can be dropped: each child is created with this element as its owner, and a
    // record of an unknown class yields null.
    for (int i = 0; i < count; ++i) binary ? LoadSkinObjectBinary(s, this) : LoadSkinObject(s, this);
}

// ---- Records ----------------------------------------------------------------------------
void SaveSkinObjectBinary(TStream* s, TZoSkinObject* obj) {
    if (!obj) return;
    TMemoryStream bin;
    TWriter w(&bin);
    w.WriteSignature();
    obj->WriteComponent(w);
    // The record is the class name, a 32-bit length and the component stream. The length lets a
    // loader skip a class it doesn't know.
    WriteString(s, obj->ClassName());
    Byte n[4];
    le::Store32(n, Cardinal(bin.Size()));
    s->WriteBuffer(n, 4);
    s->WriteBuffer(bin.Memory(), bin.Size());
}

// Writes the same component as the binary form, then converts it to text. The record is two
// strings: the class name and the text.
void SaveSkinObject(TStream* s, TZoSkinObject* obj) {
    if (!obj) return;
    TMemoryStream bin;
    TWriter w(&bin);
    w.WriteSignature();
    obj->WriteComponent(w);
    // Writing left the position at the end, and the conversion reads from the current position.
    bin.SetPosition(0);
    TStringStream text;
    ObjectBinaryToText(&bin, &text);
    WriteString(s, obj->ClassName());
    WriteString(s, text.DataString());
}

TZoSkinObject* LoadSkinObjectBinary(TStream* s, TComponent* AOwner) {
    TDepth depth;
    const AnsiString cls = ReadString(s);
    Byte raw[4];
    s->ReadBuffer(raw, 4);
    // The length is taken as signed, so 0xFFFFFFFF becomes -1 and is refused below.
    const Int64 n = Int64(Integer(le::Load32(raw)));
    if (n > kMaxSkinRecord) throw EReadError("Skin element record too large");
    if (n < 0 || !StreamHolds(s, n)) throw EReadError("Stream read error");
    // Looked up after the length checks, because skipping an unknown class relies on the length
    // too.
    TZoSkinObjectClass c = GetSkinObjectClass(cls);
    if (!c) {
        // Skipped whole, so that the records after it stay in step.
        s->Seek(n, soCurrent);
        return nullptr;
    }
    return ReadPart(s, n, [&](TStream& bin) { return ReadElement(c, AOwner, bin); });
}

TZoSkinObject* LoadSkinObject(TStream* s, TComponent* AOwner) {
    TDepth depth;
    const AnsiString cls = ReadString(s);
    Byte raw[4];
    s->ReadBuffer(raw, 4);
    // Looks at the length in front of the text before ReadString acts on it, so an oversized
    // record is refused without being read. The Seek by -4 then puts the length back for
    // ReadString.
    if (Int64(Integer(le::Load32(raw))) > kMaxSkinRecord) throw EReadError("Skin element record too large");
    s->Seek(-4, soCurrent);
    const AnsiString text = ReadString(s);
    TZoSkinObjectClass c = GetSkinObjectClass(cls);
    // Both strings have been read by now, so the stream already stands at the next record.
    if (!c) return nullptr;
    TStringStream in(text);
    TMemoryStream bin;
    ObjectTextToBinary(&in, &bin);
    bin.SetPosition(0);
    return ReadElement(c, AOwner, bin);
}
