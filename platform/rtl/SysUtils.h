#pragma once
// Run-time routines: exceptions, conversions, formatting, text, files and paths.
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <memory>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/rtl/System.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/DateTime.h"

// ---- Exceptions -------------------------------------------------------------------------
// Messages are CP949 text. what() returns the same bytes.
class Exception : public std::exception {
public:
    explicit Exception(AnsiString message) : message_(std::move(message)) {}
    ~Exception() override = default;
    const AnsiString& Message() const { return message_; }
    void SetMessage(const AnsiString& m) { message_ = m; }
    const char* what() const noexcept override { return message_.c_str(); }
    int HelpContext = 0;

private:
    AnsiString message_;
};

#define ZV_DECLARE_EXCEPTION(Name, Base)          \
    class Name : public Base {                    \
    public:                                       \
        using Base::Base;                         \
    }

ZV_DECLARE_EXCEPTION(EAbort, Exception);
ZV_DECLARE_EXCEPTION(EConvertError, Exception);
ZV_DECLARE_EXCEPTION(EOutOfMemory, Exception);
ZV_DECLARE_EXCEPTION(EInvalidPointer, Exception);
ZV_DECLARE_EXCEPTION(EInvalidOperation, Exception);
ZV_DECLARE_EXCEPTION(EInvalidCast, Exception);
ZV_DECLARE_EXCEPTION(ERangeError, Exception);
ZV_DECLARE_EXCEPTION(EIntOverflow, Exception);
ZV_DECLARE_EXCEPTION(EZeroDivide, Exception);
ZV_DECLARE_EXCEPTION(EListError, Exception);
ZV_DECLARE_EXCEPTION(EStringListError, Exception);
ZV_DECLARE_EXCEPTION(EComponentError, Exception);
ZV_DECLARE_EXCEPTION(EStreamError, Exception);
ZV_DECLARE_EXCEPTION(EFileStreamError, EStreamError);
ZV_DECLARE_EXCEPTION(EFCreateError, EFileStreamError);
ZV_DECLARE_EXCEPTION(EFOpenError, EFileStreamError);
ZV_DECLARE_EXCEPTION(EReadError, EStreamError);
ZV_DECLARE_EXCEPTION(EWriteError, EStreamError);
ZV_DECLARE_EXCEPTION(EOSError, Exception);
ZV_DECLARE_EXCEPTION(ENotSupportedException, Exception);

// An I/O failure with the operating system's error code.
class EInOutError : public Exception {
public:
    EInOutError(AnsiString message, int errorCode = 0)
        : Exception(std::move(message)), ErrorCode(errorCode) {}
    int ErrorCode;
};

// Raises EAbort ("Operation aborted"): the silent exception the message loop does not show.
[[noreturn]] void Abort();

// Raises Exception-derived E with a Format()-ed message.
template <class E = Exception, class... A>
[[noreturn]] void RaiseFmt(const AnsiString& fmt, const A&... args);

// ---- Format -----------------------------------------------------------------------------
// One argument of Format: integers, floating point, text, pointers.
using TFormatArg = std::variant<Int64, UInt64, double, AnsiString, const void*>;

// The Format of the class library: %d %u %x %X %s %f %e %g %n %p %c with flags '-' and '0',
// width and precision ("%4d", "%.8d", "%2x", "%.2f", "%8.4f", "%-10s", "%*d", "%.*f"),
// argument indexes ("%1:s") and "%%". As in the class library, %x prints upper-case digits,
// %f and %n default to 2 decimals, %e to 15 digits ("1.00000000000000E+000"), and numbers
// round half away from zero ("%.1f" of 2.25 is "2.3"). "%.3s" cuts the text, never inside a
// double-byte character. A negative integer in the 32-bit range prints for %u and %x as its
// 32-bit pattern. A conversion that does not match its argument, an unknown one (%m
// included) or a missing argument raises EConvertError ("Format '%s' invalid or
// incompatible with argument", "No argument for format '%s'").
AnsiString FormatArgs(const AnsiString& fmt, const std::vector<TFormatArg>& args);

namespace detail {
template <class T>
TFormatArg ToFormatArg(const T& v) {
    if constexpr (std::is_same_v<T, bool>) return Int64(v);
    else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) return Int64(v);
    else if constexpr (std::is_integral_v<T>) return UInt64(v);
    else if constexpr (std::is_enum_v<T>) return Int64(v);
    else if constexpr (std::is_floating_point_v<T>) return double(v);
    else if constexpr (std::is_convertible_v<T, AnsiString>) return AnsiString(v);
    else if constexpr (std::is_pointer_v<T>) return static_cast<const void*>(v);
    else static_assert(sizeof(T) == 0, "unsupported Format argument");
}
}  // namespace detail

template <class... A>
AnsiString Format(const AnsiString& fmt, const A&... args) {
    return FormatArgs(fmt, std::vector<TFormatArg>{detail::ToFormatArg(args)...});
}

template <class E, class... A>
[[noreturn]] void RaiseFmt(const AnsiString& fmt, const A&... args) {
    throw E(Format(fmt, args...));
}

// ---- Conversions ------------------------------------------------------------------------
AnsiString IntToStr(Int64 v);
AnsiString IntToHex(Int64 v, int digits);
// Raises EConvertError "'%s' is not a valid integer value" (leading/trailing blanks allowed,
// '$' or "0x" hexadecimal accepted, overflow refused). Hexadecimal may spell the bit pattern
// of a negative number: "$FFFFFFFF" is -1.
int StrToInt(const AnsiString& s);
Int64 StrToInt64(const AnsiString& s);
int StrToIntDef(const AnsiString& s, int def);
bool TryStrToInt(const AnsiString& s, int& out);
// The value of the leading decimal digits after optional blanks and sign; 0 when there are
// none ("12abc" -> 12, "abc" -> 0). Saturates instead of overflowing.
int LeadingInt(const AnsiString& s);
// 15 significant digits, as the class library prints it ("0.3" for 0.1 + 0.2; "1E15",
// "1E-5" in exponent form), with the settings' decimal separator.
AnsiString FloatToStr(double v);
// FloatToStr with a chosen number of significant digits (1-18); digits is the exponent's
// least width.
// ffFixed: digits decimals, the general form when the integer part needs more than precision
// significant digits.
enum TFloatFormat { ffGeneral, ffFixed };
AnsiString FloatToStrF(double v, TFloatFormat format, int precision, int digits);
// Raises EConvertError "'%s' is not a valid floating point value".
double StrToFloat(const AnsiString& s);
double StrToFloatDef(const AnsiString& s, double def);
bool TryStrToFloat(const AnsiString& s, double& out);
AnsiString FormatFloat(const AnsiString& fmt, double v);
AnsiString BoolToStr(bool b, bool useBoolStrs = false);

// ---- Text -------------------------------------------------------------------------------
AnsiString Trim(const AnsiString& s);       // removes bytes <= ' ' at both ends
AnsiString TrimLeft(const AnsiString& s);
AnsiString TrimRight(const AnsiString& s);
AnsiString UpperCase(const AnsiString& s);  // ASCII letters only, never trailing bytes
AnsiString LowerCase(const AnsiString& s);
AnsiString AnsiUpperCase(const AnsiString& s);  // never touches double-byte characters
AnsiString AnsiLowerCase(const AnsiString& s);
// Unicode upper case of each UTF-16 unit (surrogates stay as they are).
WideString WideUpperCase(const WideString& s);
WideString WideLowerCase(const WideString& s);
int CompareStr(const AnsiString& a, const AnsiString& b);
int CompareText(const AnsiString& a, const AnsiString& b);  // ASCII case-insensitive
// Locale order: by character (Hangul in dictionary order), case-insensitively first (letter
// case of every script, as the Unicode tables give it: É and é, Д and д); for
// AnsiCompareStr a remaining tie puts the lower-case letter first.
bool SameText(const AnsiString& a, const AnsiString& b);
int AnsiCompareStr(const AnsiString& a, const AnsiString& b);
int AnsiCompareText(const AnsiString& a, const AnsiString& b);
bool AnsiSameText(const AnsiString& a, const AnsiString& b);
// AnsiCompareText's order on UTF-16 text; characters beyond the BMP by code point.
int WideCompareText(const WideString& a, const WideString& b);
// 1-based position of sub in s, 0 when absent. Pos compares bytes; AnsiPos (and
// StringReplace) only match whole characters, never from a trailing byte.
int Pos(const AnsiString& sub, const AnsiString& s);
int AnsiPos(const AnsiString& sub, const AnsiString& s);
// 1-based substring; out-of-range indexes are clamped as the class library does.
AnsiString Copy(const AnsiString& s, int index, int count);
AnsiString StringOfChar(char c, int count);
AnsiString QuotedStr(const AnsiString& s);
AnsiString AnsiQuotedStr(const AnsiString& s, char quote);
AnsiString AnsiDequotedStr(const AnsiString& s, char quote);

enum TReplaceFlag : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };
AnsiString StringReplace(const AnsiString& s, const AnsiString& from, const AnsiString& to,
                         unsigned flags);
AnsiString AdjustLineBreaks(const AnsiString& s);
bool IsDelimiter(const AnsiString& delimiters, const AnsiString& s, int index);
int LastDelimiter(const AnsiString& delimiters, const AnsiString& s);

// ---- Paths and files --------------------------------------------------------------------
// Every path the program names is Windows-style CP949 text. ResolvePath maps it to the
// file system: relative to the working folder, '\' as '/', each existing component matched
// case-insensitively, names stored as UTF-8 on disk. A drive letter ("C:\x") is dropped.
// "." and ".." fold lexically, as on Windows. The result is absolute ("" for ""); the first
// missing component and those after it are kept as given, so new files get the name the
// program wrote.
std::string ResolvePath(const AnsiString& path);
// The reverse: a native (UTF-8) path as the program sees it, with '\' separators.
AnsiString NativeToAnsiPath(const std::string& native);

bool FileExists(const AnsiString& path);       // ordinary files only
bool PathExists(const AnsiString& path);       // anything: file, folder, pipe, device, link
// The path search of a file: the name as given (relative names against the working
// folder), then, when the name has no extension, the name with defaultExt appended. The
// path found, or "" when neither is a file.
AnsiString SearchPathExt(const AnsiString& name, const AnsiString& defaultExt);
bool DirectoryExists(const AnsiString& path);
bool CreateDir(const AnsiString& path);
bool ForceDirectories(const AnsiString& path);
bool RemoveDir(const AnsiString& path);
bool DeleteFile(const AnsiString& path);
bool RenameFile(const AnsiString& from, const AnsiString& to);
// Windows CopyFile: failIfExists refuses an existing target. The copy goes to a temporary
// name first, so a failed copy leaves the target as it was.
bool CopyFile(const AnsiString& from, const AnsiString& to, bool failIfExists);
Int64 FileSize(const AnsiString& path);  // -1 when missing
AnsiString GetCurrentDir();              // with '\' separators, no trailing one
bool SetCurrentDir(const AnsiString& dir);
AnsiString ExpandFileName(const AnsiString& path);

AnsiString ExtractFilePath(const AnsiString& path);   // up to and including the last '\' or ':'
AnsiString ExtractFileDir(const AnsiString& path);    // the same without the trailing '\'
AnsiString ExtractFileName(const AnsiString& path);
AnsiString ExtractFileExt(const AnsiString& path);    // with the dot
AnsiString ChangeFileExt(const AnsiString& path, const AnsiString& ext);
AnsiString IncludeTrailingPathDelimiter(const AnsiString& path);
AnsiString ExcludeTrailingPathDelimiter(const AnsiString& path);

// FindFirst/FindNext over one folder with a '*'/'?' mask matched case-insensitively.
enum : int {
    faReadOnly = 0x01, faHidden = 0x02, faSysFile = 0x04, faVolumeID = 0x08,
    faDirectory = 0x10, faArchive = 0x20, faAnyFile = 0x3F
};
struct TSearchRec {
    AnsiString Name;  // CP949
    Int64 Size = 0;
    int Attr = 0;
    int Time = 0;     // DOS date-time
    struct State;
    std::shared_ptr<State> state;
};
// Returns 0 when a matching entry was found, else 2 (no match), 3 (no such folder) or 18
// (FindNext: no more). Entries whose attributes are not covered by attr (faDirectory,
// faHidden, faSysFile) are skipped; attr = 0 finds ordinary files only. Dot-files are
// hidden, devices and sockets system files; "." and ".." are never listed. Entries come
// in case-insensitive name order.
int FindFirst(const AnsiString& pattern, int attr, TSearchRec& rec);
int FindNext(TSearchRec& rec);
void FindClose(TSearchRec& rec);

// The stream-file functions of the C library on a mapped path ("rb", "r+b", "wb", ...).
// Returns nullptr on failure, as fopen does (a folder never opens).
std::FILE* OpenStreamFile(const AnsiString& path, const char* mode);

// The program file's full path (ParamStr(0)), with '\' separators.
AnsiString ParamStr(int index);
int ParamCount();
void SetProgramArgs(int argc, char** argv);

// Last operating-system error as text.
AnsiString SysErrorMessage(int errorCode);
