// The component stream's values and its text form: the tags chosen for strings and
// integers, the text's quoting, cuts and hex blocks, and the way back.
#include <gtest/gtest.h>

#include "platform/classes/Filer.h"
#include "platform/rtl/Cp949.h"

namespace {

// Runs the callback on a fresh writer and returns what reached the stream. The bytes are taken
// while the writer still exists, so it must not hold any of them back.
std::string Bytes(const std::function<void(TWriter&)>& write) {
    TStringStream s;
    TWriter w(&s);
    write(w);
    return s.DataString();
}

// A one-object stream with the given properties written by f.
std::string Stream(const std::function<void(TWriter&)>& props, const AnsiString& name = "Elem") {
    // Layout: signature, class name, object name, properties, then two list ends. The first closes
    // the properties and the second the list of children, which is empty here. Leaving one out
    // would make the stream end too early for a reader.
    return Bytes([&](TWriter& w) {
        w.WriteSignature();
        w.WriteStr("TThing");
        w.WriteStr(name);
        props(w);
        w.WriteListEnd();
        w.WriteListEnd();
    });
}

std::string ToText(const std::string& binary) {
    TStringStream in(binary), out;
    ObjectBinaryToText(&in, &out);
    return out.DataString();
}

std::string ToBinary(const std::string& text) {
    TStringStream in(text), out;
    ObjectTextToBinary(&in, &out);
    return out.DataString();
}

// Two characters of two bytes each, so 4 bytes here, 4 in UTF-16 and 6 in UTF-8. The sizes
// expected below rest on this.
const AnsiString kGulim = "\xB1\xBC\xB8\xB2";  // 굴림 in code page 949

}  // namespace

TEST(Filer, TagsOfIntegersAndStrings) {
    struct Case {
        std::function<void(TWriter&)> write;
        Byte tag;
        // Size of the whole value, tag included. Integers take the tag plus 1, 2, 4 or 8 bytes:
        // -129 is just below the one-byte range and needs 1 + 2. A 255-byte string has a one-byte
        // length, 1 + 1 + 255 = 257, and a 300-byte one a four-byte length, 1 + 4 + 300 = 305. The
        // Korean text is 1 + 4 + 6 = 11, and the wide "ab" is 1 + 4 + 2 * 2 = 9.
        std::size_t size;
    } cases[] = {
        {[](TWriter& w) { w.WriteInteger(127); }, vaInt8, 2},
        {[](TWriter& w) { w.WriteInteger(-129); }, vaInt16, 3},
        {[](TWriter& w) { w.WriteInteger(40000); }, vaInt32, 5},
        {[](TWriter& w) { w.WriteInteger(Int64(1) << 40); }, vaInt64, 9},
        {[](TWriter& w) { w.WriteString(AnsiString(255, 'a')); }, vaString, 257},
        {[](TWriter& w) { w.WriteString(AnsiString(300, 'a')); }, vaLString, 305},
        {[](TWriter& w) { w.WriteString(kGulim); }, vaUTF8String, 11},
        {[](TWriter& w) { w.WriteWideString(u"ab"); }, vaWString, 9},
        {[](TWriter& w) { w.WriteIdent("True"); }, vaTrue, 1},
        {[](TWriter& w) { w.WriteIdent("nil"); }, vaNil, 1},
        {[](TWriter& w) { w.WriteIdent("clWhite"); }, vaIdent, 9},
    };
    for (const auto& c : cases) {
        const std::string b = Bytes(c.write);
        SCOPED_TRACE(int(c.tag));
        // ASSERT and not EXPECT, so that b[0] is not read from an empty result.
        ASSERT_EQ(b.size(), c.size);
        EXPECT_EQ(Byte(b[0]), c.tag);
    }
    TStringStream s(Bytes([](TWriter& w) { w.WriteString(kGulim); }));
    EXPECT_EQ(TReader(&s).ReadString(), kGulim);
}

TEST(Filer, TextFormOfEachValueKind) {
    const std::string bin = Stream([](TWriter& w) {
        w.WritePropName("Tag");
        w.WriteInteger(-5);
        w.WritePropName("Align");
        w.WriteIdent("saClient");
        w.WritePropName("Visible");
        w.WriteBoolean(false);
        w.WritePropName("Font.Style");
        w.WriteSet({"fsBold", "fsItalic"});
        w.WritePropName("Empty");
        w.WriteSet({});
        w.WritePropName("Text");
        // A quote and a tab cannot stand inside the quoted text. They close it and appear as
        // character codes, giving 'it'#39's'#9'ok'.
        w.WriteString("it's\tok");
        w.WritePropName("Blank");
        w.WriteString("");
        w.WritePropName("Font.Name");
        // WriteString stores this text as UTF-8, so the text form shows Unicode character codes:
        // 44404 is U+AD74 and 47548 is U+B9BC.
        w.WriteString(kGulim);
        w.WritePropName("Small");
        const Byte four[] = {0x00, 0x00, 0x0F, 0xab};
        w.WriteBinary(four, 4);
    });
    EXPECT_EQ(ToText(bin),
              "object Elem: TThing\r\n"
              "  Tag = -5\r\n"
              "  Align = saClient\r\n"
              "  Visible = False\r\n"
              "  Font.Style = [fsBold, fsItalic]\r\n"
              "  Empty = []\r\n"
              "  Text = 'it'#39's'#9'ok'\r\n"
              "  Blank = ''\r\n"
              "  Font.Name = #44404#47548\r\n"
              "  Small = {00000FAB}\r\n"
              "end\r\n");
    // Without an object name the colon goes too, leaving just the class name in the header.
    EXPECT_EQ(ToText(Stream([](TWriter&) {}, "")), "object TThing\r\nend\r\n");
}

TEST(Filer, LongStringsAndBinaryAreCutIntoLines) {
    // 63 ASCII bytes then a Korean character: the cut at 64 would split it.
    const AnsiString text = AnsiString(63, 'x') + kGulim + "yz";
    // 40 bytes make one full line of 32 and a second of 8.
    std::vector<Byte> bin(40);
    for (std::size_t i = 0; i < bin.size(); ++i) bin[i] = Byte(i);
    const std::string s = Stream([&](TWriter& w) {
        w.WritePropName("Text");
        w.WriteValue(vaLString);  // 1-byte characters, as a reader of 949 text keeps them
        // The length is four bytes, lowest first. The text has 63 + 4 + 2 = 69 bytes, so one byte
        // holds it; a text over 255 bytes would need the others filled in as well.
        const Byte len[4] = {Byte(text.size()), 0, 0, 0};
        w.Stream()->WriteBuffer(len, 4);
        w.Stream()->WriteBuffer(text.data(), Int64(text.size()));
        w.WritePropName("Data");
        w.WriteBinary(bin.data(), Int64(bin.size()));
        w.WritePropName("Wide");
        w.WriteWideString(WideString(70, u'w'));
    });
    // The tag decides how Korean appears: the vaLString bytes come out as they are inside the
    // quotes, not as character codes. The first line stops at 63 bytes so that the two-byte
    // character moves whole to the next.
    const std::string t = ToText(s);
    EXPECT_EQ(t,
              "object Elem: TThing\r\n"
              "  Text = \r\n"
              "    '" + AnsiString(63, 'x') + "' +\r\n"
              "    '" + kGulim + "yz'\r\n"
              "  Data = {\r\n"
              "    000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F\r\n"
              "    2021222324252627}\r\n"
              "  Wide = \r\n"
              "    '" + AnsiString(64, 'w') + "' +\r\n"
              "    'wwwwww'\r\n"
              "end\r\n");
    // Back: strings joined and in their smallest form, binary whole.
    TStringStream back(ToBinary(t));
    TReader r(&back);
    r.ReadSignature();
    EXPECT_EQ(r.ReadStr(), "TThing");
    EXPECT_EQ(r.ReadStr(), "Elem");
    EXPECT_EQ(r.ReadStr(), "Text");
    // The text has 67 characters: 63 + 6 + 2 = 71 bytes in UTF-8 against 134 in UTF-16.
    EXPECT_EQ(r.NextValue(), vaUTF8String);  // mostly ASCII: shorter in UTF-8
    EXPECT_EQ(r.ReadString(), text);
    EXPECT_EQ(r.ReadStr(), "Data");
    EXPECT_EQ(r.ReadBinary(), bin);
    EXPECT_EQ(r.ReadStr(), "Wide");
    // The value was written as a wide string, but the text form does not keep that. 70 plain ASCII
    // characters come back under the short one-byte tag.
    EXPECT_EQ(r.NextValue(), vaString);
    EXPECT_EQ(r.ReadString(), AnsiString(70, 'w'));
    EXPECT_TRUE(r.EndOfList());
}

// Tags follow the value and not its spelling: $10 is 16 and fits one byte. U has six characters, 3
// + 3 * 2 = 9 bytes in UTF-8 against 12 in UTF-16. W has two Korean characters, 6 against 4, so it
// becomes wide.
TEST(Filer, TextReaderChoosesTheSmallestForms) {
    const std::string b = ToBinary(
        "object A: TThing\r\n"
        "  I8 = 100\r\n  I16 = -300\r\n  I32 = 70000\r\n  Hex = $10\r\n"
        "  S = 'abc'\r\n  L = '" + AnsiString(300, 'q') + "'\r\n"
        "  U = 'caf'#233#233#233\r\n  W = #54620#44544\r\n  Bin = {0a0B}\r\n"
        "  nested = (1 'two' three)\r\n"
        "  object Child: TThing\r\n    X = True\r\n  end\r\n"
        "end\r\n");
    TStringStream s(b);
    TReader r(&s);
    r.ReadSignature();
    r.ReadStr();
    EXPECT_EQ(r.ReadStr(), "A");
    struct Expect {
        const char* name;
        TValueType tag;
    } props[] = {{"I8", vaInt8}, {"I16", vaInt16}, {"I32", vaInt32}, {"Hex", vaInt8},
                 {"S", vaString}, {"L", vaLString}, {"U", vaUTF8String}, {"W", vaWString},
                 {"Bin", vaBinary}, {"nested", vaList}};
    for (const auto& p : props) {
        EXPECT_EQ(r.ReadStr(), p.name);
        EXPECT_EQ(r.NextValue(), p.tag) << p.name;
        // Must pass the whole value, for "nested" the list with its end mark, or the next ReadStr
        // would start in the middle of a value.
        r.SkipValue();
    }
    // Closes A's properties. The child follows directly with its class name and has no signature
    // of its own.
    r.ReadListEnd();
    EXPECT_EQ(r.ReadStr(), "TThing");
    EXPECT_EQ(r.ReadStr(), "Child");
}

TEST(Filer, MalformedInputRaises) {
    // In order: no object, no name, no class, no equals sign, an open quote, an odd count of hex
    // digits, a character code above 65535, a number beyond 64 bits and an open list.
    const char* texts[] = {
        "", "object", "object A: \r\nend", "object A: T\r\n  X 1\r\nend",
        "object A: T\r\n  X = 'open\r\nend", "object A: T\r\n  X = {ABC}\r\nend",
        "object A: T\r\n  X = #70000\r\nend", "object A: T\r\n  X = 99999999999999999999\r\nend",
        "object A: T\r\n  X = (1 2\r\n",
    };
    for (const char* t : texts) EXPECT_THROW(ToBinary(t), EParserError) << t;
    AnsiString deep;
    // The loop includes its upper bound and so opens kMaxObjectNesting + 2 objects inside one
    // another.
    for (int i = 0; i <= kMaxObjectNesting + 1; ++i) deep += "object A: T\r\n";
    EXPECT_THROW(ToBinary(deep), EParserError);

    const std::string good = Stream([](TWriter& w) {
        w.WritePropName("S");
        w.WriteString(AnsiString(300, 'a'));
    });
    // Cuts the stream at every seventh length, from the empty one up, so the cuts fall in the
    // header, in the names and within the string. Each must end in EReadError and not in partial
    // text.
    for (std::size_t n = 0; n < good.size(); n += 7)
        EXPECT_THROW(ToText(good.substr(0, n)), EReadError) << n;
    // A length far beyond the data is refused without reserving it.
    std::string huge = good;
    // The first 0x0C byte is the string's tag, since the names before it are shorter than 12
    // bytes. Four bytes on lies the highest byte of the length, so 300 (0x0000012C) becomes
    // 0x7F00012C.
    huge[good.find('\x0C') + 4] = '\x7F';
    EXPECT_THROW(ToText(huge), EReadError);
    EXPECT_THROW(ToText("TPF1"), EReadError);
}

TEST(Filer, TextPropertiesTakeTheShorterUnicodeForm) {
    const AnsiString korean = kGulim;                      // 2 characters: UTF-16 4 bytes, UTF-8 6
    const AnsiString mostlyAscii = "abcdef" + kGulim;      // 8 characters: UTF-8 12, UTF-16 16
    struct Case {
        AnsiString text;
        Byte tag;
        // Both Unicode forms cost a tag and a four-byte length, so the text alone decides: 1 + 4 +
        // 4 = 9 for the Korean, 1 + 4 + 12 = 17 for the mixed one. WriteString, by contrast,
        // stores the Korean text as UTF-8 in 11 bytes.
        std::size_t size;
    } cases[] = {
        {"plain", vaString, 7},
        {AnsiString(256, 'x'), vaLString, 261},
        {korean, vaWString, 9},
        {mostlyAscii, vaUTF8String, 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.tag));
        const std::string b = Bytes([&](TWriter& w) { w.WriteTextProperty(c.text); });
        ASSERT_EQ(b.size(), c.size);
        EXPECT_EQ(Byte(b[0]), c.tag);
        TStringStream s(b);
        EXPECT_EQ(TReader(&s).ReadString(), c.text);
    }
}

// A text read from a stream is written back to the same bytes, also one whose bytes are no
// CP949 text (a stray or cut lead byte): Unicode would turn those into "?".
TEST(Filer, TextsThatAreNoCleanCodePage949ComeBackByteForByte) {
    const AnsiString cases[] = {
        "\x98",                 // a lead byte alone
        "ab\xB1",               // cut after the lead byte
        kGulim + "\xFF" + "x",  // a byte that starts no character
        AnsiString(300, '\x98'),
        kGulim,                 // clean: still Unicode
    };
    for (const AnsiString& text : cases) {
        // Runs each text through both WriteString and WriteTextProperty, since each picks the
        // stored form on its own and both have to keep the bytes.
        for (int property = 0; property < 2; ++property) {
            const std::string b = Bytes([&](TWriter& w) {
                if (property) w.WriteTextProperty(text);
                else w.WriteString(text);
            });
            TStringStream s(b);
            EXPECT_EQ(TReader(&s).ReadString(), text) << property << " " << text.size();
        }
    }
}

TEST(Filer, ExtendedValuesRoundTripAndHaveTheirBitPattern) {
    const std::string one = Bytes([](TWriter& w) { w.WriteFloat(1.0); });
    // After the tag come 8 mantissa bytes, lowest first, whose top bit is the explicit leading 1,
    // then the exponent 0x3FFF, which stands for 2 to the power 0. The length 11 is passed because
    // the literal contains zero bytes.
    EXPECT_EQ(one, std::string("\x05\0\0\0\0\0\0\0\x80\xFF\x3F", 11));
    const std::string minusTwo = Bytes([](TWriter& w) { w.WriteFloat(-2.0); });
    // Skips the tag and the mantissa, 1 + 8 bytes. What remains is the exponent 0x4000 with the
    // sign bit set, 0xC000, lowest byte first.
    EXPECT_EQ(minusTwo.substr(9), std::string("\x00\xC0", 2));
    // Equality is exact on purpose: the 64-bit mantissa holds all 53 bits of a double. 4.9e-324 is
    // the smallest subnormal double, which the wider exponent range can hold as a normal number.
    for (double v : {0.0, 1.0, -2.5, 0.1, 1e300, -1e-300, 4.9e-324, 123456789.125}) {
        TStringStream s(Bytes([&](TWriter& w) { w.WriteFloat(v); }));
        EXPECT_EQ(TReader(&s).ReadFloat(), v) << v;
    }
    TStringStream integer(Bytes([](TWriter& w) { w.WriteInteger(-7); }));
    // ReadFloat also takes a value stored under an integer tag.
    EXPECT_EQ(TReader(&integer).ReadFloat(), -7.0);
    EXPECT_EQ(ToText(Stream([](TWriter& w) {
                  w.WritePropName("V");
                  w.WriteFloat(2.5);
              })),
              "object Elem: TThing\r\n  V = 2.5\r\nend\r\n");
}

namespace {

class TRecordThing : public TStreamedComponent {
public:
    TRecordThing() : TStreamedComponent(nullptr) {}
    // This name is written into the record and compared when one is read, so a record of another
    // class is refused.
    AnsiString ClassName() const override { return "TRecordThing"; }
    void WriteProperties(TWriter& w) override {
        w.WritePropName("Number");
        w.WriteInteger(Number);
        w.WritePropName("Text");
        w.WriteTextProperty(Text);
    }
    // Returning false means the name is unknown, which makes ReadComponent raise. A known property
    // must read its value completely, because the next name starts right after it.
    bool ReadProperty(TReader& r, const AnsiString& name) override {
        if (name == "Number") Number = int(r.ReadInteger());
        else if (name == "Text") Text = r.ReadString();
        else return false;
        return true;
    }
    int Number = 0;
    AnsiString Text;
};

std::string Record(int number, const AnsiString& text) {
    TRecordThing t;
    t.Number = number;
    t.Text = text;
    TStringStream s;
    WriteComponent(&s, &t);
    return s.DataString();
}

}  // namespace

TEST(Filer, ComponentRecordsRoundTripAndRefuseWhatTheyDoNotKnow) {
    const std::string rec = Record(70000, kGulim);
    // 18 bytes: the signature (4), the class name's length byte (12 is 0x0C), its 12 characters,
    // and a zero length for the empty object name.
    EXPECT_EQ(rec.substr(0, 18), std::string("TPF0\x0CTRecordThing\0", 18));
    EXPECT_EQ(rec.substr(rec.size() - 2), std::string("\0\0", 2));
    // Two records back to back: the first read must stop exactly at the end of its own record, or
    // the second would not start at a signature.
    TStringStream two(rec + Record(-1, "b"));
    TRecordThing t;
    ReadComponent(&two, &t);
    EXPECT_EQ(t.Number, 70000);
    EXPECT_EQ(t.Text, kGulim);
    ReadComponent(&two, &t);
    EXPECT_EQ(t.Number, -1);
    EXPECT_EQ(two.Position(), two.Size());

    // Changes the first occurrence in a copy of rec. The searched bytes must be present, because
    // std::string::replace throws out_of_range when find returns npos.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = rec;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    // Each entry spoils one thing. In the last, 70000 is 0x00011170 and so is stored as 70 11 01
    // 00 after its tag; an identifier takes its place where ReadProperty asks for an integer.
    const std::string bad[] = {
        replaced("TPF0", "TPF1"),
        replaced("TRecordThing", "TRecordThinX"),
        replaced("\x06Number", "\x06Numbex"),           // a property it does not have
        rec.substr(0, rec.size() - 1) + "\x05",        // children where none may be
        rec.substr(0, rec.size() - 3),                 // cut short
        replaced(std::string("\x04\x70\x11\x01\x00", 5), "\x07\x03abc"),  // an identifier for a number
    };
    for (std::size_t i = 0; i < std::size(bad); ++i) {
        TStringStream s(bad[i]);
        TRecordThing r;
        EXPECT_THROW(ReadComponent(&s, &r), EReadError) << i;
    }
}

TEST(Filer, LengthsBeyondTheStreamRaiseBeforeReading) {
    // The length claims 0x7FFFFFFF bytes while three follow. The explicit size 5 keeps the literal
    // to the tag and its four length bytes.
    std::string claim("\x0A\xFF\xFF\xFF\x7F", 5);
    claim += "abc";
    TStringStream s(claim);
    TReader r(&s);
    EXPECT_THROW(r.ReadBinary(), EReadError);
    // Here the length counts two-byte characters: 0x40000000 of them are 0x80000000 bytes, more
    // than a signed 32-bit integer holds, so the check against the stream needs wider arithmetic.
    TStringStream w(std::string("\x12\x00\x00\x00\x40", 5) + "ab");
    EXPECT_THROW(TReader(&w).ReadWideString(), EReadError);
}
