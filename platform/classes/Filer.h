#pragma once
// The component stream: "TPF0", then per component its class name, its name, its properties
// (a short-string name, dotted for the fields of a sub-object, and a tagged value) ended by
// a 0 byte, and its child components ended by a 0 byte. TWriter and TReader put and take
// the values; ObjectBinaryToText and ObjectTextToBinary turn a stream into its text form
// ("object Name: TClass" / "  Prop = value" / "end", CR LF lines) and back.
// Every reader checks lengths against what the stream still holds and raises EReadError.
#include <vector>

#include "platform/classes/Classes.h"

enum TValueType : Byte {
    vaNull = 0, vaList = 1, vaInt8 = 2, vaInt16 = 3, vaInt32 = 4, vaExtended = 5,
    vaString = 6, vaIdent = 7, vaFalse = 8, vaTrue = 9, vaBinary = 10, vaSet = 11,
    vaLString = 12, vaNil = 13, vaCollection = 14, vaSingle = 15, vaCurrency = 16,
    vaDate = 17, vaWString = 18, vaInt64 = 19, vaUTF8String = 20
};

class TWriter {
public:
    explicit TWriter(TStream* Stream) : stream_(Stream) {}
    TStream* Stream() const { return stream_; }
    void WriteSignature();
    // A short string: 1-byte length; longer than 255 bytes raises EWriteError.
    void WriteStr(const AnsiString& s);
    void WritePropName(const AnsiString& name) { WriteStr(name); }
    void WriteListEnd() { WriteByte(vaNull); }
    void WriteValue(TValueType v) { WriteByte(v); }
    // The smallest of the 8-, 16-, 32- and 64-bit forms that holds the value.
    void WriteInteger(Int64 v);
    void WriteBoolean(bool v) { WriteByte(v ? vaTrue : vaFalse); }
    // False, True, nil and Null become their own tags.
    void WriteIdent(const AnsiString& ident);
    // Plain ASCII with a 1-byte length up to 255 bytes, a 32-bit length beyond; other
    // (code page 949) text as UTF-8.
    void WriteString(const AnsiString& s);
    void WriteWideString(const WideString& w);
    // A text property: plain ASCII as WriteString; other text as UTF-8 when that is shorter
    // than UTF-16, else as UTF-16 (so Korean text goes as UTF-16).
    void WriteTextProperty(const AnsiString& s);
    void WriteTextProperty(const WideString& w);
    // The 10-byte extended form.
    void WriteFloat(double v);
    void WriteSet(const std::vector<AnsiString>& names);
    void WriteBinary(const void* data, Int64 count);

private:
    void WriteByte(Byte b) { stream_->WriteBuffer(&b, 1); }
    void WriteInt32(Integer v);
    TStream* stream_;
};

class TReader {
public:
    explicit TReader(TStream* Stream) : stream_(Stream) {}
    TStream* Stream() const { return stream_; }
    // Raises EReadError "Invalid stream format" unless the next 4 bytes are "TPF0".
    void ReadSignature();
    AnsiString ReadStr();
    TValueType ReadValue();
    TValueType NextValue();
    bool EndOfList() { return NextValue() == vaNull; }
    void ReadListEnd();
    // Any integer form; anything else raises EReadError "Invalid property value".
    Int64 ReadInteger();
    bool ReadBoolean();
    // An identifier, or False, True, nil, Null from their tags.
    AnsiString ReadIdent();
    // Any string form, as code page 949 text.
    AnsiString ReadString();
    WideString ReadWideString();
    // The extended form, or any integer form.
    double ReadFloat();
    std::vector<AnsiString> ReadSet();
    std::vector<Byte> ReadBinary();
    void SkipValue();
    // Exactly count bytes; a count beyond what the stream still holds raises EReadError
    // "Stream read error" before anything is allocated.
    std::vector<Byte> ReadBytes(Int64 count);
    Int64 BytesLeft() { return stream_->Size() - stream_->Position(); }
    Integer ReadInt32();

private:
    TStream* stream_;
};

// A component that writes its own properties and reads them back by name, in place of general
// type information. WriteComponent writes one record of it: "TPF0", its class name, an empty
// name, its properties, the end of the properties and an empty list of children.
// ReadComponent reads one such record into it: the signature, the class name and the end of
// the children must be what WriteComponent writes, and every property must be one it knows;
// anything else raises EReadError.
class TStreamedComponent : public TComponent {
public:
    using TComponent::TComponent;
    virtual void WriteProperties(TWriter& Writer) = 0;
    // False for a property the component does not have.
    virtual bool ReadProperty(TReader& Reader, const AnsiString& Name) = 0;
};
void WriteComponent(TStream* S, TStreamedComponent* Instance);
void ReadComponent(TStream* S, TStreamedComponent* Instance);

// 80-bit extended values in the stream's byte order, to and from double.
void DoubleToExtended(double v, Byte out[10]);
double ExtendedToDouble(const Byte in[10]);

// Raise EReadError (binary) or EParserError (text) on malformed input; objects nested
// deeper than kMaxObjectNesting are refused.
ZV_DECLARE_EXCEPTION(EParserError, Exception);
inline constexpr int kMaxObjectNesting = 64;
void ObjectBinaryToText(TStream* Input, TStream* Output);
void ObjectTextToBinary(TStream* Input, TStream* Output);
