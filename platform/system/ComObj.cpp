/*
 * Connects variants to a replaceable automation service. CreateOleObject goes through
 * Automation(), which gives the service last set by SetAutomationService, or a fallback that
 * refuses each class name. Property and method calls on a Variant pass through Object(), which
 * checks that an object is held, and then its Invoke. The conversions and Compare work on the
 * value a Variant holds and throw when it has no suitable form.
 */
#include "platform/system/ComObj.h"

namespace {

class TNoAutomation : public IAutomationService {
public:
    Variant CreateOleObject(const AnsiString&) override {
        throw EOleSysError(InvalidClassString, CO_E_CLASSSTRING);
    }
};

// The service set, or none: then the one that knows no class, made on first use.
IAutomationService* g_service = nullptr;

}  // namespace

IAutomationService& Automation() {
    if (g_service) return *g_service;
    static TNoAutomation& none = *new TNoAutomation;  // never destroyed: the exit's handlers may still use it
    return none;
}

// Does not take ownership. The former pointer is returned so that a caller can put it back; null
// brings back the fallback.
IAutomationService* SetAutomationService(IAutomationService* s) {
    IAutomationService* previous = g_service;
    g_service = s;
    return previous;
}

Variant CreateOleObject(const AnsiString& progId) { return Automation().CreateOleObject(progId); }

Variant Variant::Null() {
    Variant v;
    v.value_ = TNull{};
    return v;
}

// The items become a const vector behind a shared pointer, so they cannot be changed through it.
Variant Variant::Array(std::vector<Variant> items) {
    Variant v;
    v.value_ = std::make_shared<const std::vector<Variant>>(std::move(items));
    return v;
}

const std::vector<Variant>& Variant::Items() const {
    if (!IsArray()) throw EVariantError("Variant is not an array");
    return *std::get<TItems>(value_);
}

// A null object pointer counts as no object, which lets Object() dereference after this test
// alone.
bool Variant::IsObject() const {
    const auto* p = std::get_if<std::shared_ptr<IOleObject>>(&value_);
    return p && *p;
}

AnsiString Variant::AsString() const {
    if (IsEmpty()) return "";
    if (const auto* d = std::get_if<double>(&value_)) return FloatToStr(*d);
    if (const auto* b = std::get_if<bool>(&value_)) return *b ? "True" : "False";
    if (const auto* s = std::get_if<AnsiString>(&value_)) return *s;
    if (IsNull() || IsArray()) throw EVariantError("Could not convert variant into a text");
    throw EOleError("Variant is an automation object, not a text");
}

int Variant::AsInteger() const {
    if (IsEmpty()) return 0;
    // Drops the fraction: 2.9 gives 2 and -2.9 gives -2. On the next line True becomes -1, not 1.
    if (const auto* d = std::get_if<double>(&value_)) return int(*d);
    if (const auto* b = std::get_if<bool>(&value_)) return *b ? -1 : 0;
    if (const auto* s = std::get_if<AnsiString>(&value_)) return StrToInt(*s);
    if (IsNull() || IsArray()) throw EVariantError("Could not convert variant into a number");
    throw EOleError("Variant is an automation object, not a number");
}

int Variant::Compare(const Variant& a, const Variant& b) {
    // Before the nulls: a null does not give an array an order.
    const auto invalid = [](const Variant& v) { return v.IsArray() || v.IsObject(); };
    if (invalid(a) || invalid(b)) throw EVariantError("Invalid variant operation");
    // A null sorts before the other values left here and equals another null: null against 5 gives
    // 0 - 1 = -1.
    if (a.IsNull() || b.IsNull()) return int(b.IsNull()) - int(a.IsNull());
    const auto* sa = std::get_if<AnsiString>(&a.value_);
    const auto* sb = std::get_if<AnsiString>(&b.value_);
    // Texts are compared as texts, an empty variant counting as "". If one side is a number or
    // boolean, both become numbers: "10" against 9 gives 1.
    if ((sa || a.IsEmpty()) && (sb || b.IsEmpty())) return CompareStr(sa ? *sa : "", sb ? *sb : "");
    const auto number = [](const Variant& v) {
        if (const auto* d = std::get_if<double>(&v.value_)) return *d;
        if (const auto* t = std::get_if<bool>(&v.value_)) return *t ? -1.0 : 0.0;
        double d = 0;
        if (const auto* s = std::get_if<AnsiString>(&v.value_); s && !TryStrToFloat(*s, d))
            throw EVariantError("Could not convert variant of type (String) into type (Double)");
        return d;
    };
    const double x = number(a), y = number(b);
    return x < y ? -1 : y < x ? 1 : 0;
}

IOleObject& Variant::Object() const {
    if (!IsObject()) throw EOleError("Variant does not reference an automation object");
    return *std::get<std::shared_ptr<IOleObject>>(value_);
}

Variant Variant::OlePropertyGet(const AnsiString& name, const std::vector<Variant>& args) const {
    return Object().Invoke(name, IOleObject::ckGet, args);
}

void Variant::OlePropertySet(const AnsiString& name, const Variant& value) const {
    Object().Invoke(name, IOleObject::ckSet, {value});
}

Variant Variant::OleFunction(const AnsiString& name, const std::vector<Variant>& args) const {
    return Object().Invoke(name, IOleObject::ckMethod, args);
}

void Variant::OleProcedure(const AnsiString& name, const std::vector<Variant>& args) const {
    Object().Invoke(name, IOleObject::ckMethod, args);
}
