// Element records: every class written as text and binary records and read back equal, the
// string forms, the "Objects" word, unknown classes kept in step, and the limits.
#include <gtest/gtest.h>

#include "platform/controls/Forms.h"
#include "platform/rtl/Bytes.h"
#include "platform/rtl/Cp949.h"
#include "skin/ZoSkinObjects2.h"
#include "skin/ZoSkinSource.h"
#include "skin/ZoUtils.h"
#include "tests/skin/SkinTestUtil.h"
#include "tests/support/AllocationMeter.h"

namespace {

class SkinRecords : public ::testing::Test {
protected:
    void SetUp() override {
        InitForms();
        ZoSkinObjectsStartUp();
    }
};

std::string Binary(TZoSkinObject* o) {
    TMemoryStream m;
    SaveSkinObjectBinary(&m, o);
    return std::string(m.Bytes().begin(), m.Bytes().end());
}

std::string Text(TZoSkinObject* o) {
    TMemoryStream m;
    SaveSkinObject(&m, o);
    return std::string(m.Bytes().begin(), m.Bytes().end());
}

template <class F>
std::unique_ptr<TZoSkinObject> Load(const std::string& bytes, F loader) {
    TStringStream s(bytes);
    return std::unique_ptr<TZoSkinObject>(loader(&s, nullptr));
}

std::string Record(const AnsiString& cls, const std::string& body) {
    TStringStream s;
    WriteString(&s, cls);
    Byte n[4];
    le::Store32(n, Cardinal(body.size()));
    s.WriteBuffer(n, 4);
    s.WriteBuffer(body.data(), Int64(body.size()));
    return s.DataString();
}

// A binary record of a plain element whose "Objects" data is given.
std::string WithObjects(const std::string& data) {
    TStringStream s;
    TWriter w(&s);
    w.WriteSignature();
    w.WriteStr("TZoSkinObject");
    w.WriteStr("");
    w.WritePropName("Objects");
    w.WriteBinary(data.data(), Int64(data.size()));
    w.WriteListEnd();
    w.WriteListEnd();
    return Record("TZoSkinObject", s.DataString());
}

// Depth plain elements, each the only child of the one before, the innermost holding Payload
// as its "Objects" data. Written outside in without building the elements, so that any depth
// can be had: the lengths of the levels are worked out first.
std::string Nested(int Depth, const std::string& Payload) {
    const std::string cls = "TZoSkinObject";
    // Record: 4 + class name, 4 (length), then "TPF0", class, empty name, "Objects" tag and
    // length, the data, two list ends.
    const std::string head = std::string("TPF0") + char(cls.size()) + cls + '\0' + "\x07Objects\x0A";
    std::vector<Int64> data(size_t(Depth) + 1);  // bytes of the "Objects" data of each level
    data[size_t(Depth) - 1] = Int64(Payload.size());
    auto record = [&](int level) { return 4 + Int64(cls.size()) + 4 + Int64(head.size()) + 4 + data[size_t(level)] + 2; };
    for (int level = Depth - 2; level >= 0; --level) data[size_t(level)] = 4 + record(level + 1);
    std::string out;
    out.reserve(size_t(record(0)));
    auto put32 = [&](Int64 v) {
        char b[4];
        le::Store32(b, Cardinal(v));
        out.append(b, 4);
    };
    for (int level = 0; level < Depth; ++level) {
        put32(Int64(cls.size()));
        out += cls;
        put32(record(level) - 8 - Int64(cls.size()));
        out += head;
        put32(data[size_t(level)]);
        if (level + 1 < Depth) put32(0x000F0001);
    }
    out += Payload;
    for (int level = 0; level < Depth; ++level) out += std::string(2, '\0');
    return out;
}

}  // namespace

TEST_F(SkinRecords, EveryClassRoundTripsInBothRecords) {
    ASSERT_EQ(RegObjects().size(), 17u);
    const char* order[] = {"TZoSkinObject", "TZoActiveObject", "TZoBitmapObject", "TZoActiveBitmap",
                           "TZoSystemButton", "TZoButtonObject", "TZoTextObject", "TZoLinkSkinObject",
                           "TZoBitmapSkinObject", "TZoFormBitmapSkinObject", "TZoSysButtonSkinObject",
                           "TZoActiveSkinObject", "TZoColorButtonObject", "TZoBitmapBoxObject",
                           "TZoActiveBitmapBoxObject", "TZoButtonBitmapBoxObject", "TZoRollPanelObject"};
    for (std::size_t i = 0; i < 17; ++i) {
        TZoSkinObjectClass cls = RegObjects()[i];
        ASSERT_STREQ(cls->Name, order[i]);
        SCOPED_TRACE(cls->Name);
        std::unique_ptr<TZoSkinObject> o(cls->Create(nullptr));
        EXPECT_EQ(o->ClassName(), cls->Name);
        o->SetName("E" + IntToStr(int(i)));
        skintest::Dress(o.get(), int(i) * 7);
        // Two children, one of them with a child of its own.
        TZoSkinObject* a = RegObjects()[(i + 3) % 17]->Create(o.get());
        a->SetName("A");
        skintest::Dress(a, 100);
        TZoSkinObject* deep = RegObjects()[(i + 5) % 17]->Create(a);
        skintest::Dress(deep, 200);
        RegObjects()[(i + 9) % 17]->Create(o.get())->SetName("B");
        o->SetCharset(DEFAULT_CHARSET);  // readers always set it
        const std::string bin = Binary(o.get());
        auto fromBin = Load(bin, LoadSkinObjectBinary);
        ASSERT_NE(fromBin, nullptr);
        EXPECT_EQ(Binary(fromBin.get()), bin);
        auto fromText = Load(Text(o.get()), LoadSkinObject);
        ASSERT_NE(fromText, nullptr);
        EXPECT_EQ(Binary(fromText.get()), bin);
        EXPECT_EQ(fromText->GetObject(0)->GetCount(), 1);
    }
}

TEST_F(SkinRecords, ReadersSetTheDefaultCharsetAndKeepConstructionDefaults) {
    TZoTextObject o(nullptr);
    o.Font()->SetCharset(HANGEUL_CHARSET);
    o.FontHot->SetCharset(HANGEUL_CHARSET);
    o.Masked = false;
    auto back = Load(Binary(&o), LoadSkinObjectBinary);
    EXPECT_EQ(back->Font()->Charset(), DEFAULT_CHARSET);
    EXPECT_EQ(static_cast<TZoTextObject*>(back.get())->FontHot->Charset(), DEFAULT_CHARSET);
    EXPECT_FALSE(back->Masked);
    // A record with only a few properties: the rest keep their defaults.
    const std::string rec = [] {
        TStringStream s;
        WriteString(&s, "TZoBitmapObject");
        WriteString(&s, "object Face: TZoBitmapObject\r\n  Width = 30\r\n  Kind = skClient\r\n"
                        "  Bitmap.Name = 'skin'\r\n  Objects = {00000000}\r\nend\r\n");
        return s.DataString();
    }();
    auto face = Load(rec, LoadSkinObject);
    auto* f = dynamic_cast<TZoBitmapObject*>(face.get());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Name(), "Face");
    EXPECT_EQ(f->Width(), 30);
    EXPECT_EQ(f->Kind, skClient);
    EXPECT_EQ(f->Bitmap->Name, "skin");
    EXPECT_TRUE(f->MaskedBorder);
    EXPECT_EQ(f->Color, clWhite);
    EXPECT_EQ(f->GetCount(), 0);
}

TEST_F(SkinRecords, StringTagsAndTheObjectsWord) {
    TZoLinkSkinObject o(nullptr);
    auto tagOf = [&](const AnsiString& prop) {
        const std::string b = Binary(&o);
        const std::string key = std::string(1, char(prop.size())) + prop;
        const std::size_t at = b.find(key);
        return at == std::string::npos ? -1 : int(Byte(b[at + key.size()]));
    };
    o.LinkControl = AnsiString(255, 'a');
    EXPECT_EQ(tagOf("LinkControl"), 6);
    o.LinkControl = AnsiString(300, 'a');
    EXPECT_EQ(tagOf("LinkControl"), 12);
    o.Font()->SetName("\xB1\xBC\xB8\xB2");
    EXPECT_EQ(tagOf("Font.Name"), 20);
    o.LinkControl.clear();
    EXPECT_EQ(tagOf("LinkControl"), -1);  // empty strings are not written
    // Through the text form a Korean name comes back as a wide string.
    TStringStream t(Text(&o));
    ReadString(&t);
    TStringStream text(ReadString(&t)), bin;
    ObjectTextToBinary(&text, &bin);
    const std::string b = bin.DataString();
    EXPECT_EQ(Byte(b[b.find("\x09" "Font.Name") + 10]), 18);
    auto back = Load(Text(&o), LoadSkinObject);
    EXPECT_EQ(back->Font()->Name(), "\xB1\xBC\xB8\xB2");

    // The word: children in binary records with the flag bits, in text records without.
    auto word = [](Cardinal w) {
        std::string s(4, '\0');
        le::Store32(s.data(), w);
        return s;
    };
    EXPECT_EQ(Load(WithObjects(word(0x000F0000)), LoadSkinObjectBinary)->GetCount(), 0);
    EXPECT_EQ(Load(WithObjects(word(0)), LoadSkinObjectBinary)->GetCount(), 0);
    EXPECT_EQ(Load(WithObjects(word(0xFFFFFFFF)), LoadSkinObjectBinary)->GetCount(), 0);
    TZoSkinObject child(nullptr);
    const std::string textChild = Text(&child);
    EXPECT_EQ(Load(WithObjects(word(1) + textChild), LoadSkinObjectBinary)->GetCount(), 1);
    const std::string binChild = Binary(&child);
    EXPECT_EQ(Load(WithObjects(word(0x000F0002) + binChild + binChild), LoadSkinObjectBinary)->GetCount(), 2);
    // A count beyond the bytes left is refused before anything is made.
    EXPECT_THROW(Load(WithObjects(word(0x000FFFFF) + binChild), LoadSkinObjectBinary), EReadError);
}

TEST_F(SkinRecords, UnknownClassesAreSkippedAndTheNextRecordsRead) {
    TZoSkinObject known(nullptr);
    known.SetName("Known");
    TMemoryStream m;
    m.WriteBuffer(Record("TZoNoSuchObject", "whatever bytes").data(), 4 + 15 + 4 + 14);
    SaveSkinObjectBinary(&m, &known);
    WriteString(&m, "TZoNoSuchObject");
    WriteString(&m, "object X: TZoNoSuchObject\r\nend\r\n");
    SaveSkinObject(&m, &known);
    m.SetPosition(0);
    EXPECT_EQ(LoadSkinObjectBinary(&m, nullptr), nullptr);
    std::unique_ptr<TZoSkinObject> a(LoadSkinObjectBinary(&m, nullptr));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Name(), "Known");
    EXPECT_EQ(LoadSkinObject(&m, nullptr), nullptr);
    std::unique_ptr<TZoSkinObject> b(LoadSkinObject(&m, nullptr));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(m.Position(), m.Size());
}

TEST_F(SkinRecords, MalformedRecordsRaise) {
    TZoSkinObject parent(nullptr);
    const std::string good = Binary(&parent);
    // Two children whose names differ only in case: the second is refused.
    TZoSkinObject x(nullptr), y(nullptr);
    x.SetName("Twin");
    y.SetName("TWIN");
    std::string data(4, '\0');
    le::Store32(data.data(), 0x000F0002);
    data += Binary(&x) + Binary(&y);
    EXPECT_THROW(Load(WithObjects(data), LoadSkinObjectBinary), EComponentError);
    const struct {
        std::string bytes;
        const char* what;
    } cases[] = {
        {good.substr(0, good.size() - 3), "truncated"},
        {Record("TZoSkinObject", "TPF1"), "no signature"},
        {Record("TZoSkinObject", std::string("TPF0\x0dTZoSkinObject\x00\x07Nothing\x02\x01\x00\x00", 28)), "unknown property"},
        {Record("TZoSkinObject", std::string("TPF0\x0dTZoSkinObject\x00\x05" "Align\x07\x04saXX\x00\x00", 29)), "unknown value"},
        {Record("TZoSkinObject", std::string("TPF0\x0dTZoSkinObject\x00\x04" "Left\x04\xff\xff\xff", 27)), "cut value"},
    };
    for (const auto& c : cases) EXPECT_THROW(Load(c.bytes, LoadSkinObjectBinary), EReadError) << c.what;

    // Nesting deeper than the limit is refused, not followed down the stack.
    auto nest = [](int depth) {
        std::unique_ptr<TZoSkinObject> root(new TZoSkinObject(nullptr));
        TZoSkinObject* at = root.get();
        for (int i = 1; i < depth; ++i) at = new TZoSkinObject(at);
        return Binary(root.get());
    };
    EXPECT_NO_THROW(Load(nest(kMaxSkinNesting), LoadSkinObjectBinary));
    EXPECT_THROW(Load(nest(kMaxSkinNesting + 1), LoadSkinObjectBinary), EReadError);
}

// Nested records are read where they lie: the memory a record costs follows its bytes, not
// its bytes times its depth. The innermost element holds a half-megabyte record of a class nobody
// registered (skipped whole).
TEST_F(SkinRecords, NestingCostsNothingPerLevel) {
    std::string junk(4, '\0');
    le::Store32(junk.data(), 0x000F0001);
    junk += Record("TNoSuchElement", std::string(1 << 19, 'x'));
    for (int depth : {1, 20, kMaxSkinNesting - 1}) {  // the skipped record is a level too
        SCOPED_TRACE(depth);
        TStringStream file(Nested(depth, junk));
        zvtest::TAllocationMeter meter;
        std::unique_ptr<TZoSkinObject> root(LoadSkinObjectBinary(&file, nullptr));
        EXPECT_EQ(file.Position(), file.Size());
        EXPECT_LT(meter.PeakBytes(), 256 << 10);
        int levels = 1;
        for (TZoSkinObject* at = root.get(); at->GetCount() > 0; at = at->GetObject(0)) ++levels;
        EXPECT_EQ(levels, depth);
    }
    // Too deep is refused at the limit; a file deeper still, longer than a record may be,
    // before its first record is read.
    const struct {
        int depth;
        const char* message;
    } deep[] = {{15000, "Skin elements nested too deeply"}, {100000, "Skin element record too large"}};
    for (const auto& c : deep) {
        SCOPED_TRACE(c.depth);
        TStringStream file(Nested(c.depth, std::string(4, '\0')));
        zvtest::TAllocationMeter meter;
        try {
            std::unique_ptr<TZoSkinObject> root(LoadSkinObjectBinary(&file, nullptr));
            ADD_FAILURE() << "a record this deep was read";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_LT(meter.PeakBytes(), 256 << 10);
    }
}

// The bound on one record, in both forms: a record of kMaxSkinRecord bytes is read (here
// skipped: nobody registered its class) and the record after it too; one byte more is refused
// by its length, before its bytes are looked at.
TEST_F(SkinRecords, ARecordLongerThanTheBoundIsRefusedByItsLength) {
    TZoSkinObject known(nullptr);
    known.SetName("Known");
    for (const Int64 extra : {Int64(0), Int64(1)}) {
        for (const bool binary : {true, false}) {
            SCOPED_TRACE(testing::Message() << (binary ? "binary" : "text") << " +" << extra);
            TStringStream s;
            // Both forms are a name and a counted block, so one record serves for both.
            const std::string junk = Record("TNoSuchElement", std::string(std::size_t(kMaxSkinRecord + extra), 'x'));
            s.WriteBuffer(junk.data(), Int64(junk.size()));
            binary ? SaveSkinObjectBinary(&s, &known) : SaveSkinObject(&s, &known);
            s.SetPosition(0);
            auto load = binary ? LoadSkinObjectBinary : LoadSkinObject;
            if (extra == 0) {
                EXPECT_EQ(load(&s, nullptr), nullptr);
                std::unique_ptr<TZoSkinObject> next(load(&s, nullptr));
                ASSERT_NE(next, nullptr);
                EXPECT_EQ(next->Name(), "Known");
            } else {
                try {
                    load(&s, nullptr);
                    ADD_FAILURE() << "a record past the bound was read";
                } catch (const EReadError& e) {
                    EXPECT_EQ(e.Message(), "Skin element record too large");
                }
            }
        }
    }
}

// A skin file whose body inflates to many times its size, its bytes in one nested record: it is
// refused by the record's length while the body is inflated only as far as that length. The
// compressed source is read no further than its first buffer; the whole body would take all
// of it (about 16 KB).
TEST_F(SkinRecords, ACompressedBodyIsInflatedOnlyAsFarAsItIsRead) {
    std::string junk(4, '\0');
    le::Store32(junk.data(), 0x000F0001);
    junk += Record("TNoSuchElement", std::string(16 << 20, 'x'));
    TStringStream body;
    for (int i = 0; i < 5; ++i) WriteString(&body, "");
    const Byte counts[8] = {0, 0, 0, 0, 1, 0, 0, 0};  // no bitmaps, one element
    body.WriteBuffer(counts, 8);
    const std::string nested = Nested(20, junk);
    body.WriteBuffer(nested.data(), Int64(nested.size()));
    void* z = nullptr;
    Int64 zBytes = 0;
    CompressBuf(body.DataString().data(), body.Size(), z, zBytes);
    const std::string file = "ZOLZ" + std::string(static_cast<const char*>(z), std::size_t(zBytes));
    std::free(z);
    ASSERT_GT(file.size(), 12000u);
    TStringStream in(file);
    TZoSkinSource src(nullptr);
    TZoSkinFilterMaxCompression f;
    f.SetSkinSource(&src);
    try {
        f.ReadSkin(&in);
        ADD_FAILURE() << "a 16 MB record was read";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Skin element record too large");
    }
    EXPECT_LE(in.Position(), 4 + 8192);
}
