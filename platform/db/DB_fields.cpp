// Values, fields and parameters.
#include <cmath>
#include <cstring>

#include "platform/db/DB.h"

// ---- TDBValue -----------------------------------------------------------------------------
TDBValue TDBValue::FromDate(TDateTime d) {
    // A date shares float_ with vkFloat as a day count, so only the kind tells the two apart. The
    // kind has to be set here for AsString to print a date instead of a plain number.
    TDBValue v;
    v.kind_ = vkDate;
    v.float_ = d.Val;
    return v;
}

AnsiString TDBValue::AsString() const {
    switch (kind_) {
    case vkNull: return AnsiString();
    case vkInteger: return IntToStr(int_);
    case vkFloat: return FloatToStr(float_);
    case vkString: return text_;
    case vkBoolean: return int_ ? "True" : "False";
    case vkDate: return DateToStr(TDateTime(float_));
    }
    return AnsiString();
}

namespace {

// Turns text into a number for the conversions below. Blank text counts as 0, while text that does
// not decode raises EConvertError quoting the untrimmed input. The caller passes in what only to
// name the wanted type in that message.
double TextNumber(const AnsiString& s, const char* what) {
    double v = 0;
    AnsiString t = Trim(s);
    if (t.empty()) return 0;
    if (!dbf::DecodeNumber(t.data(), int(t.size()), v))
        RaiseFmt<EConvertError>("'%s' is not a valid %s value", s, AnsiString(what));
    return v;
}

}  // namespace

// Null reads as 0, so callers that must tell null from zero check IsNull first. Fractions go
// through llrint, which in the default rounding mode takes halves to the even neighbour: 2.5 gives
// 2 and 3.5 gives 4. Text follows the same path after TextNumber.
Int64 TDBValue::AsInt64() const {
    switch (kind_) {
    case vkNull: return 0;
    case vkInteger:
    case vkBoolean: return int_;
    case vkFloat:
    case vkDate: return Int64(std::llrint(float_));
    case vkString: return Int64(std::llrint(TextNumber(text_, "integer")));
    }
    return 0;
}

double TDBValue::AsFloat() const {
    switch (kind_) {
    case vkNull: return 0;
    case vkInteger:
    case vkBoolean: return double(int_);
    case vkFloat:
    case vkDate: return float_;
    case vkString: return TextNumber(text_, "floating point");
    }
    return 0;
}

// Text is matched against the usual words first, ignoring case and outer blanks, and blank text is
// false. Anything else must be a number: "0" is false, "2" is true, and "maybe" raises
// EConvertError.
bool TDBValue::AsBoolean() const {
    switch (kind_) {
    case vkNull: return false;
    case vkInteger:
    case vkBoolean: return int_ != 0;
    case vkFloat:
    case vkDate: return float_ != 0;
    case vkString: {
        AnsiString t = UpperCase(Trim(text_));
        if (t == "TRUE" || t == "T" || t == "Y" || t == "YES") return true;
        if (t == "FALSE" || t == "F" || t == "N" || t == "NO" || t.empty()) return false;
        return TextNumber(text_, "boolean") != 0;
    }
    }
    return false;
}

TDateTime TDBValue::AsDateTime() const {
    switch (kind_) {
    case vkNull: return TDateTime();
    case vkString: return StrToDate(text_);
    // Integers, floats and booleans are taken as a day count, the form in which FromDate stores a
    // date.
    default: return TDateTime(AsFloat());
    }
}

bool operator==(const TDBValue& a, const TDBValue& b) {
    // Null equals only null. Without this early exit a null would compare equal to an empty
    // string, because AsString gives empty text for both.
    if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
    auto numeric = [](const TDBValue& v) {
        return v.kind_ == TDBValue::vkInteger || v.kind_ == TDBValue::vkFloat || v.kind_ == TDBValue::vkDate;
    };
    // Integers, floats and dates meet as doubles, so integer 5 equals float 5.0, and a date equals
    // the number that is its day count.
    if (numeric(a) && numeric(b)) return a.AsFloat() == b.AsFloat();
    if (a.kind_ == TDBValue::vkBoolean && b.kind_ == TDBValue::vkBoolean) return a.int_ == b.int_;
    // Mixed kinds compare by their text. Integer 5 equals the string "5" but not "05", and a true
    // boolean matches the string "True" but not integer 1, whose text is "1".
    return a.AsString() == b.AsString();
}

// ---- TField -------------------------------------------------------------------------------
namespace {

TFieldType TypeOf(const TDbfFieldDef& d) {
    switch (d.Type) {
    case 'C': return ftString;
    case 'N':
        // Narrow whole numbers come out as small integers, as the engine hands them over.
        if (d.Decimals == 0 && d.Length < 5) return ftSmallint;
        // Up to nine characters, at most 999999999, always fit a 32-bit int, which lets Value read
        // such fields through AsInteger. A width of ten or more could overflow it and is therefore
        // handled as ftFloat, even with no decimals.
        if (d.Decimals == 0 && d.Length < 10) return ftInteger;
        return ftFloat;
    case 'D': return ftDate;
    case 'L': return ftBoolean;
    }
    return ftUnknown;
}

bool IsWhole(TFieldType t) {
    return t == ftSmallint || t == ftInteger;
}

// Prints whole values without a decimal part or exponent: 12.0 gives "12", while 12.5 goes to
// FloatToStr. The 1e15 limit keeps the cast to long long well within range for fields that are not
// declared whole.
AnsiString NumberText(double v, bool whole) {
    if (whole || (std::fabs(v) < 1e15 && v == std::floor(v))) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(std::llround(v)));
        return buf;
    }
    return FloatToStr(v);
}

}  // namespace

struct TField::LookupState {
    TLookupFieldDef Def;
    std::vector<char> Buffer;  // the value as a text field holds it
};

// The type is worked out once from the definition. The accessors below switch mostly on def_.Type,
// the stored letter, and use type_ where whole and fractional numbers must be told apart.
TField::TField(TDataSet* dataSet, int index, const TDbfFieldDef& def)
    : dataSet_(dataSet), index_(index), def_(def), type_(TypeOf(def)) {}

// From here on Data computes the value from another dataset instead of reading the record at
// def_.Offset. The presence of lookup_ is what marks a lookup field.
void TField::MakeLookup(const TLookupFieldDef& def) {
    lookup_ = std::make_shared<LookupState>();
    lookup_->Def = def;
}

TDataSet* TField::LookupDataSet() const { return lookup_ ? lookup_->Def.LookupDataSet : nullptr; }
AnsiString TField::KeyFields() const { return lookup_ ? lookup_->Def.KeyFields : AnsiString(); }
AnsiString TField::LookupKeyFields() const { return lookup_ ? lookup_->Def.LookupKeyFields : AnsiString(); }
AnsiString TField::LookupResultField() const { return lookup_ ? lookup_->Def.LookupResultField : AnsiString(); }

AnsiString TField::ClassName() const {
    switch (type_) {
    case ftString: return "TStringField";
    case ftSmallint: return "TSmallintField";
    case ftInteger: return "TIntegerField";
    case ftFloat: return "TFloatField";
    case ftDate: return "TDateField";
    case ftBoolean: return "TBooleanField";
    default: return "TField";
    }
}

// Source of the raw bytes for all the readers below. They are def_.Length characters with no
// terminator, and nullptr means there is no value. For a lookup field the pointer refers to a
// buffer shared by all calls, so the next call on the same field may overwrite or move it.
const char* TField::Data() const {
    const char* rec = dataSet_ ? dataSet_->ActiveBuffer() : nullptr;
    if (!lookup_) return rec ? rec + def_.Offset : nullptr;
    // Computed for the record the dataset shows now (a grid paints many in turn).
    TDataSet* target = lookup_->Def.LookupDataSet;
    if (!rec || !target || !target->Active()) return nullptr;
    std::vector<TDBValue> keys;
    // The keys are read through Value in the order KeyFields lists them, and that order must match
    // LookupKeyFields, since the values are passed on by position.
    for (TField* f : dataSet_->GetFieldList(lookup_->Def.KeyFields)) {
        keys.push_back(f->Value());
        // One null key is enough to make the result null; the target dataset is not searched then.
        if (keys.back().IsNull()) return nullptr;
    }
    const TDBValue v = target->Lookup(lookup_->Def.LookupKeyFields, keys, lookup_->Def.LookupResultField);
    if (v.IsNull()) return nullptr;
    // The result is laid out as a text field of def_.Length characters, padded with blanks, so the
    // readers can treat it like bytes taken from a record. A numeric result of 12 is held as the
    // text "12".
    lookup_->Buffer.assign(std::size_t(def_.Length), ' ');
    dbf::EncodeText(lookup_->Buffer.data(), def_.Length, v.AsString());
    return lookup_->Buffer.data();
}

// Null is judged from the stored bytes, as no separate flag is consulted. A number that does not
// decode counts as null, and so does a text field holding only blanks, which means an empty string
// written to a text field reads back as null.
bool TField::IsNull() const {
    const char* p = Data();
    if (!p) return true;
    if (def_.Type == 'N') {
        double v;
        return !dbf::DecodeNumber(p, def_.Length, v);
    }
    // strchr also finds the terminating zero of its search string, so a zero byte would pass as a
    // known letter without the second test. Other characters, such as a blank or '?', mean null.
    if (def_.Type == 'L') return !std::strchr("TtYyFfNn", *p) || *p == '\0';
    return dbf::IsBlank(p, def_.Length);
}

AnsiString TField::AsString() const {
    const char* p = Data();
    if (!p) return AnsiString();
    switch (def_.Type) {
    case 'C': return dbf::DecodeText(p, def_.Length);
    case 'N': {
        double v;
        if (!dbf::DecodeNumber(p, def_.Length, v)) return AnsiString();
        return NumberText(v, IsWhole(type_));
    }
    case 'D': return IsNull() ? AnsiString() : DateToStr(AsDateTime());
    case 'L': return IsNull() ? AnsiString() : (AsBoolean() ? "True" : "False");
    }
    return AnsiString();
}

// Empty sources, including a missing record, blank text and an undecodable number, give 0. Text
// that is not blank must be a valid integer for StrToInt. Fractional numbers round with halves
// away from zero, so 2.5 gives 3.
int TField::AsInteger() const {
    const char* p = Data();
    if (!p) return 0;
    switch (def_.Type) {
    case 'C': {
        AnsiString t = Trim(AsString());
        return t.empty() ? 0 : StrToInt(t);
    }
    case 'N': {
        double v = 0;
        return dbf::DecodeNumber(p, def_.Length, v) ? int(std::llround(v)) : 0;
    }
    case 'D': return int(AsDateTime().Val);
    case 'L': return AsBoolean() ? 1 : 0;
    }
    return 0;
}

double TField::AsFloat() const {
    const char* p = Data();
    if (!p) return 0;
    switch (def_.Type) {
    case 'C': {
        AnsiString t = Trim(AsString());
        return t.empty() ? 0 : StrToFloat(t);
    }
    case 'N': {
        double v = 0;
        return dbf::DecodeNumber(p, def_.Length, v) ? v : 0;
    }
    // This does not loop with AsDateTime, whose default branch calls back here: the 'D' case there
    // returns by itself.
    case 'D': return AsDateTime().Val;
    case 'L': return AsBoolean() ? 1 : 0;
    }
    return 0;
}

bool TField::AsBoolean() const {
    const char* p = Data();
    if (!p) return false;
    switch (def_.Type) {
    case 'L': return *p == 'T' || *p == 't' || *p == 'Y' || *p == 'y';
    case 'N': return AsFloat() != 0;
    // Text fields borrow the word rules of TDBValue, so "yes", "T" and "1" all read as true.
    case 'C': return TDBValue(AsString()).AsBoolean();
    }
    return false;
}

TDateTime TField::AsDateTime() const {
    const char* p = Data();
    if (!p) return TDateTime();
    switch (def_.Type) {
    case 'D': {
        if (def_.Length != 8 || dbf::IsBlank(p, 8)) return TDateTime();
        // Reads n digits starting at from, since the stored date is eight digits in year, month,
        // day order: "20240315" gives 2024, 3 and 15. A character that is not a digit gives -1,
        // which is no valid date part, so TryEncodeDate refuses it and the result is an empty
        // date.
        auto num = [&](int from, int n) {
            int v = 0;
            for (int i = 0; i < n; ++i) {
                char c = p[from + i];
                if (c < '0' || c > '9') return -1;
                v = v * 10 + (c - '0');
            }
            return v;
        };
        TDateTime d;
        if (!TryEncodeDate(num(0, 4), num(4, 2), num(6, 2), d)) return TDateTime();
        return d;
    }
    case 'C': {
        AnsiString t = Trim(AsString());
        return t.empty() ? TDateTime() : StrToDate(t);
    }
    default: return TDateTime(AsFloat());
    }
}

// Null has to be tested first, because the typed readers return 0, false or empty text for it and
// the difference would be lost. Lookup keys and other generic callers rely on getting a null value
// here.
TDBValue TField::Value() const {
    if (IsNull()) return TDBValue();
    switch (type_) {
    case ftString: return TDBValue(AsString());
    case ftSmallint:
    case ftInteger: return TDBValue(AsInteger());
    case ftFloat: return TDBValue(AsFloat());
    case ftDate: return TDBValue::FromDate(AsDateTime());
    case ftBoolean: return TDBValue(AsBoolean());
    default: return TDBValue(AsString());
    }
}

// Last step of the setters. The bytes must already be encoded to the full def_.Length, as no
// length is passed along.
void TField::Store(const char* bytes) {
    dataSet_->SetFieldData(this, bytes);
}

// Called when a number does not fit the field's width. It raises before the setter reaches Store,
// so the rejected bytes are not handed to the dataset.
void TField::RangeError(const AnsiString& value) const {
    if (def_.Decimals > 0)
        RaiseFmt<EDatabaseError>("%s is not a valid value for field '%s' (%d digits, %d decimals)", value,
                                 def_.Name, Int64(def_.Length), Int64(def_.Decimals));
    RaiseFmt<EDatabaseError>("%s is not a valid value for field '%s' (%d digits)", value, def_.Name,
                             Int64(def_.Length));
}

void TField::SetAsString(const AnsiString& s) {
    dataSet_->SetFieldData(this, nullptr);  // the state is checked before any conversion
    std::vector<char> buf(std::size_t(def_.Length));
    if (def_.Type == 'N') {
        AnsiString t = Trim(s);
        if (t.empty()) {
            // Blank input to a numeric field is stored as blanks, which IsNull reports as null,
            // not as zero.
            dbf::EncodeBlank(buf.data(), def_.Length);
        } else {
            double v = 0;
            // A whole-number field refuses fractions given as text: "12.5" raises here, and "12.0"
            // is accepted. SetAsFloat rounds instead.
            if (!dbf::DecodeNumber(t.data(), int(t.size()), v) || (IsWhole(type_) && v != std::floor(v)))
                RaiseFmt<EConvertError>(IsWhole(type_) ? "'%s' is not a valid integer value"
                                                       : "'%s' is not a valid floating point value", s);
            if (!dbf::EncodeNumber(buf.data(), def_, v)) RangeError(t);
        }
    } else if (def_.Type == 'C') {
        dbf::EncodeText(buf.data(), def_.Length, s);
    } else {
        // D and L take their field's text forms; a rejected value raises EDatabaseError.
        dbf::EncodeFromText(buf.data(), def_, s);
    }
    Store(buf.data());
}

void TField::SetAsInteger(int v) {
    dataSet_->SetFieldData(this, nullptr);
    std::vector<char> buf(std::size_t(def_.Length));
    switch (def_.Type) {
    case 'N':
        if (!dbf::EncodeInteger(buf.data(), def_, v)) RangeError(IntToStr(v));
        break;
    case 'C': dbf::EncodeText(buf.data(), def_.Length, IntToStr(v)); break;
    case 'L': buf[0] = v ? 'T' : 'F'; break;
    // SetAsDateTime does its own encoding and storing, so this returns at once; a break would go
    // on to store the buffer, which is still unfilled.
    case 'D': SetAsDateTime(TDateTime(double(v))); return;
    }
    Store(buf.data());
}

void TField::SetAsFloat(double v) {
    dataSet_->SetFieldData(this, nullptr);
    std::vector<char> buf(std::size_t(def_.Length));
    switch (def_.Type) {
    case 'N':
        // Whole-number fields get a rounded value. In the default rounding mode halves go to the
        // even neighbour, so 2.5 is stored as 2.
        if (!dbf::EncodeNumber(buf.data(), def_, IsWhole(type_) ? std::nearbyint(v) : v))
            RangeError(FloatToStr(v));
        break;
    case 'C': dbf::EncodeText(buf.data(), def_.Length, FloatToStr(v)); break;
    case 'L': buf[0] = v != 0 ? 'T' : 'F'; break;
    case 'D': SetAsDateTime(TDateTime(v)); return;
    }
    Store(buf.data());
}

void TField::SetAsBoolean(bool v) {
    dataSet_->SetFieldData(this, nullptr);
    std::vector<char> buf(std::size_t(def_.Length));
    switch (def_.Type) {
    case 'L': buf[0] = v ? 'T' : 'F'; break;
    case 'N':
        if (!dbf::EncodeInteger(buf.data(), def_, v ? 1 : 0)) RangeError(v ? "1" : "0");
        break;
    // The single letter is enough for AsBoolean to read the value back, and it fits a text field
    // one character wide.
    case 'C': dbf::EncodeText(buf.data(), def_.Length, v ? "T" : "F"); break;
    default: RaiseFmt<EDatabaseError>("Field '%s' cannot hold a boolean", def_.Name);
    }
    Store(buf.data());
}

void TField::SetAsDateTime(TDateTime v) {
    dataSet_->SetFieldData(this, nullptr);
    std::vector<char> buf(std::size_t(def_.Length));
    switch (def_.Type) {
    case 'D': {
        Word y, m, d;
        DecodeDate(v, y, m, d);
        char tmp[16];
        // Builds the eight-digit year, month, day form that AsDateTime reads back, for example
        // "20240315". The time of day is dropped here, whereas the numeric case below passes on
        // the whole day count with its fraction.
        std::snprintf(tmp, sizeof tmp, "%04u%02u%02u", unsigned(y), unsigned(m), unsigned(d));
        dbf::EncodeFromText(buf.data(), def_, tmp);
        break;
    }
    case 'C': dbf::EncodeText(buf.data(), def_.Length, DateToStr(v)); break;
    case 'N':
        if (!dbf::EncodeNumber(buf.data(), def_, v.Val)) RangeError(FloatToStr(v.Val));
        break;
    default: RaiseFmt<EDatabaseError>("Field '%s' cannot hold a date", def_.Name);
    }
    Store(buf.data());
}

void TField::SetValue(const TDBValue& v) {
    switch (v.Kind()) {
    case TDBValue::vkNull: Clear(); break;
    case TDBValue::vkInteger:
        // Fields with decimals, or ten and more characters wide, are encoded as floating point.
        if (def_.Type == 'N' && !IsWhole(type_)) SetAsFloat(v.AsFloat());
        else if (def_.Type == 'N') {
            // The integer goes straight to the encoder as 64 bits. SetAsInteger takes an int and
            // would cut a large value down before the range check could reject it.
            dataSet_->SetFieldData(this, nullptr);
            std::vector<char> buf(std::size_t(def_.Length));
            if (!dbf::EncodeInteger(buf.data(), def_, v.AsInt64())) RangeError(v.AsString());
            Store(buf.data());
        } else SetAsString(v.AsString());
        break;
    case TDBValue::vkFloat: SetAsFloat(v.AsFloat()); break;
    case TDBValue::vkString: SetAsString(v.AsString()); break;
    case TDBValue::vkBoolean: SetAsBoolean(v.AsBoolean()); break;
    case TDBValue::vkDate: SetAsDateTime(v.AsDateTime()); break;
    }
}

// Writes blanks over the whole width, the form that IsNull recognises as null for each of the
// handled field types.
void TField::Clear() {
    dataSet_->SetFieldData(this, nullptr);
    std::vector<char> buf(std::size_t(def_.Length));
    dbf::EncodeBlank(buf.data(), def_.Length);
    Store(buf.data());
}

// ---- TFields ------------------------------------------------------------------------------
TField* TFields::Fields(int index) const {
    if (index < 0 || index >= Count()) RaiseFmt<EListError>("List index out of bounds (%d)", Int64(index));
    return items_[std::size_t(index)].get();
}

// Ignores case and outer blanks in the name asked for, and returns nullptr when nothing matches.
// With duplicate names the first field wins. The list keeps ownership of the returned field.
TField* TFields::FindField(const AnsiString& name) const {
    AnsiString n = Trim(name);
    for (const auto& f : items_)
        if (SameText(f->FieldName(), n)) return f.get();
    return nullptr;
}

// For callers that require the field: a missing name raises EDatabaseError, so the result needs no
// null check.
TField* TFields::FieldByName(const AnsiString& name) const {
    TField* f = FindField(name);
    if (!f) RaiseFmt<EDatabaseError>("Field '%s' not found", name);
    return f;
}

// ---- TParam / TParams ---------------------------------------------------------------------
void TParam::SetValue(const TDBValue& v) {
    // A value's kind sets the data type only while that is still ftUnknown. An integer given to a
    // parameter already typed ftFloat leaves it ftFloat, and a null changes no type but still
    // marks the parameter as bound.
    value_ = v;
    bound_ = true;
    switch (v.Kind()) {
    case TDBValue::vkInteger: if (dataType_ == ftUnknown) dataType_ = ftInteger; break;
    case TDBValue::vkFloat: if (dataType_ == ftUnknown) dataType_ = ftFloat; break;
    case TDBValue::vkString: if (dataType_ == ftUnknown) dataType_ = ftString; break;
    case TDBValue::vkBoolean: if (dataType_ == ftUnknown) dataType_ = ftBoolean; break;
    case TDBValue::vkDate: if (dataType_ == ftUnknown) dataType_ = ftDate; break;
    default: break;
    }
}

void TParam::SetAsString(const AnsiString& v) {
    // The typed setters fix the data type before calling SetValue, which would otherwise keep an
    // earlier type.
    dataType_ = ftString;
    SetValue(TDBValue(v));
}

void TParam::SetAsInteger(int v) {
    dataType_ = ftInteger;
    SetValue(TDBValue(v));
}

void TParam::SetAsFloat(double v) {
    dataType_ = ftFloat;
    SetValue(TDBValue(v));
}

void TParam::SetAsBoolean(bool v) {
    dataType_ = ftBoolean;
    SetValue(TDBValue(v));
}

void TParam::SetAsDateTime(TDateTime v) {
    dataType_ = ftDate;
    // FromDate keeps the value's kind as a date, so its text form is a date and not a day count.
    SetValue(TDBValue::FromDate(v));
}

void TParam::Clear() {
    // Clearing binds an explicit null and keeps the data type, which is different from a parameter
    // that was never given a value.
    value_ = TDBValue();
    bound_ = true;
}

TParam* TParams::Items(int index) const {
    if (index < 0 || index >= Count()) RaiseFmt<EListError>("List index out of bounds (%d)", Int64(index));
    return items_[std::size_t(index)].get();
}

// Ignores case but, unlike TFields::FindField, does not trim the name.
TParam* TParams::FindParam(const AnsiString& name) const {
    for (const auto& p : items_)
        if (SameText(p->Name(), name)) return p.get();
    return nullptr;
}

TParam* TParams::ParamByName(const AnsiString& name) const {
    TParam* p = FindParam(name);
    if (!p) RaiseFmt<EDatabaseError>("Parameter '%s' not found", name);
    return p;
}

TParam* TParams::CreateParam(const AnsiString& name) {
    // Each parameter is allocated on its own, so pointers handed out earlier stay valid when the
    // vector grows. Names are not checked for duplicates; a second parameter with the same name is
    // reachable only through Items, as FindParam stops at the first.
    items_.push_back(std::make_unique<TParam>(name));
    return items_.back().get();
}
