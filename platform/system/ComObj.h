#pragma once
// Automation: objects of other programs, created by ProgID and driven by member name. No
// program here can be driven: the service in force refuses every ProgID as the system does
// for a class it does not know, and callers take their way for that case. Tests install a
// scripted service that answers with objects of their own.
#include <memory>
#include <variant>
#include <vector>

#include "platform/rtl/SysUtils.h"

class EOleError : public Exception {
public:
    using Exception::Exception;
};
// A failure the automation layer reports with its result code.
class EOleSysError : public EOleError {
public:
    EOleSysError(AnsiString message, DWORD errorCode)
        : EOleError(std::move(message)), ErrorCode(errorCode) {}
    DWORD ErrorCode;
};
// The result code and text of a ProgID no program registered.
inline constexpr DWORD CO_E_CLASSSTRING = 0x800401F3u;
inline constexpr const char* InvalidClassString = "Invalid class string";

class IOleObject;

// A variant that holds no value of the kind asked for (null, an array).
class EVariantError : public Exception {
public:
    using Exception::Exception;
};

// A value passed to or returned by an automation member: nothing, null, a number, a text, a
// truth value, an array of values or another automation object.
class Variant {
public:
    Variant() = default;
    static Variant Null();
    static Variant Array(std::vector<Variant> items);
    Variant(int v) : value_(double(v)) {}
    Variant(double v) : value_(v) {}
    Variant(bool v) : value_(v) {}
    Variant(const char* v) : value_(AnsiString(v)) {}
    Variant(AnsiString v) : value_(std::move(v)) {}
    Variant(std::shared_ptr<IOleObject> v) : value_(std::move(v)) {}

    bool IsEmpty() const { return std::holds_alternative<std::monostate>(value_); }
    bool IsNull() const { return std::holds_alternative<TNull>(value_); }
    bool IsArray() const { return std::holds_alternative<TItems>(value_); }
    bool IsBoolean() const { return std::holds_alternative<bool>(value_); }
    bool IsObject() const;
    // An array's values in order (EVariantError when the value is no array).
    const std::vector<Variant>& Items() const;
    // The value as text, as the system converts it: empty for nothing, "True"/"False",
    // numbers as FloatToStr prints them. An object raises EOleError, null or an array
    // EVariantError.
    AnsiString AsString() const;
    // The value as a whole number; a text must hold one (EConvertError otherwise).
    int AsInteger() const;
    // The order of two values as the system's variant operators see it: below 0, 0 or above
    // 0. Null equals null and is below everything else; nothing counts as 0 against a
    // number and as "" against a text; True is -1; a text against a number is read as a
    // number (EVariantError when it holds none); texts compare by their bytes. Arrays and
    // objects have no order (EVariantError).
    static int Compare(const Variant& a, const Variant& b);

    // Member calls on an object (EOleError when the value is none).
    Variant OlePropertyGet(const AnsiString& name, const std::vector<Variant>& args = {}) const;
    void OlePropertySet(const AnsiString& name, const Variant& value) const;
    Variant OleFunction(const AnsiString& name, const std::vector<Variant>& args = {}) const;
    void OleProcedure(const AnsiString& name, const std::vector<Variant>& args = {}) const;

private:
    struct TNull {};
    // Shared and never changed once made, so copies of a variant stay cheap.
    using TItems = std::shared_ptr<const std::vector<Variant>>;
    IOleObject& Object() const;
    std::variant<std::monostate, double, bool, AnsiString, std::shared_ptr<IOleObject>, TNull, TItems> value_;
};

// An automation object as a program serves it: members by name. A member it does not have
// raises EOleSysError.
class IOleObject {
public:
    virtual ~IOleObject() = default;
    enum TCallKind { ckGet, ckSet, ckMethod };
    virtual Variant Invoke(const AnsiString& name, TCallKind kind, const std::vector<Variant>& args) = 0;
};

class IAutomationService {
public:
    virtual ~IAutomationService() = default;
    // Starts or reaches the program registered for progId; raises EOleSysError when none is.
    virtual Variant CreateOleObject(const AnsiString& progId) = 0;
};
IAutomationService& Automation();
// Installs a service and returns the previous one (nullptr restores the default).
IAutomationService* SetAutomationService(IAutomationService* s);

Variant CreateOleObject(const AnsiString& progId);
