#pragma once
// The vocabulary the formula decoder, encoder and reference walk share: the symbols of
// formula text, the built-in function table indexed by function number, the number texts,
// the token exception, the context through which formulas reach their workbook, and the
// bounded view every token walk reads through.
#include <string_view>
#include <vector>

#include "spreadsheet/BiffMessages.h"

namespace BiffFormulaMessages {
// Symbols of formula text. Formula text is the same in every locale.
inline constexpr std::u16string_view _fmWorkbookClose = u"]";
inline constexpr std::u16string_view _fmTableText = u"TABLE";
inline constexpr std::u16string_view _fmPlus = u"+";
inline constexpr std::u16string_view _fmMinus = u"-";
inline constexpr std::u16string_view _fmMul = u"*";
inline constexpr std::u16string_view _fmDiv = u"/";
inline constexpr std::u16string_view _fmPower = u"^";
inline constexpr std::u16string_view _fmPercent = u"%";
inline constexpr std::u16string_view _fmStr = u"\"";
inline constexpr std::u16string_view _fmAnd = u"&";
inline constexpr std::u16string_view _fmLT = u"<";
inline constexpr std::u16string_view _fmLE = u"<=";
inline constexpr std::u16string_view _fmEQ = u"=";
inline constexpr std::u16string_view _fmGE = u">=";
inline constexpr std::u16string_view _fmGT = u">";
inline constexpr std::u16string_view _fmNE = u"<>";
inline constexpr std::u16string_view _fmFormulaDecimal = u".";
inline constexpr std::u16string_view _fmFormulaThousands = u",";
inline constexpr std::u16string_view _fmFunctionSep = u",";
inline constexpr std::u16string_view _fmUnion = u",";
inline constexpr std::u16string_view _fmIntersect = u" ";
inline constexpr std::u16string_view _fmSingleQuote = u"'";
inline constexpr std::u16string_view _fmOpenArray = u"{";
inline constexpr std::u16string_view _fmCloseArray = u"}";
inline constexpr std::u16string_view _fmOpenParen = u"(";
inline constexpr std::u16string_view _fmCloseParen = u")";
inline constexpr std::u16string_view _fmArrayRowSep = u";";
inline constexpr std::u16string_view _fmArrayColSep = u",";
inline constexpr std::u16string_view _fmAbsoluteRef = u"$";
inline constexpr std::u16string_view _fmRangeSep = u":";
inline constexpr std::u16string_view _fmExternalRef = u"!";
inline constexpr std::u16string_view _fmWorkbookOpen = u"[";
inline constexpr std::u16string_view _fmErrNull = u"#NULL!";
inline constexpr std::u16string_view _fmErrDiv0 = u"#DIV/0!";
inline constexpr std::u16string_view _fmErrValue = u"#VALUE!";
inline constexpr std::u16string_view _fmErrRef = u"#REF!";
inline constexpr std::u16string_view _fmErrName = u"#NAME?";
inline constexpr std::u16string_view _fmErrNum = u"#NUM!";
inline constexpr std::u16string_view _fmErrNA = u"#N/A";
inline constexpr std::u16string_view _fmErrUnknown = u"#DORERED_UNKNOWN";
inline constexpr std::u16string_view _fmErrStart = u"#";
inline constexpr std::u16string_view _fmTrue = u"TRUE";
inline constexpr std::u16string_view _fmFalse = u"FALSE";
inline constexpr std::u16string_view _fmStartFormula = u"=";

// Messages of the token walks and the encoder.
inline constexpr const char* ErrBadToken = "Error reading formula, Token Id: 0x%2x is not supported";
inline constexpr const char* ErrBadCF = "Bad Conditional format. Token Id: 0x%2x";
inline constexpr const char* ErrBadChartFormula = "Error in Chart formula. Token Id: 0x%2x";
inline constexpr const char* ErrBadFormula = "Formula at Row %d, column %d is not supported. Token Id: 0x%2x";
inline constexpr const char* ErrStringStackEmpty = "String Stack is empty";
inline constexpr const char* ErrWhiteSpaceStackEmpty = "WhiteSpace Stack is empty";
inline constexpr const char* ErrFormulaStart = "Formula must start with \"=\": \"%s\"";
inline constexpr const char* ErrFormulaTooLong = "Formula too long: \"%s\"";
inline constexpr const char* ErrUnexpectedChar = "Unexpected char \"%s\" at pos %d on formula: \"%s\"";
inline constexpr const char* ErrUnexpectedEof = "Unexpected end of formula: \"%s\"";
inline constexpr const char* ErrMissingParen = "Missing closing parentheses on formula: \"%s\"";
inline constexpr const char* ErrNotAString = "String expected";
inline constexpr const char* ErrUnterminatedString = "Unterminated string on formula: \"%s\"";
inline constexpr const char* ErrUnexpectedId = "Unexpected Identifier: \"%s\" on formula \"%s\"";
inline constexpr const char* ErrFunctionNotFound = "Function not found: \"%s\" on formula \"%s\"";
inline constexpr const char* ErrInvalidNumberOfParams =
    "Invalid number of parameters to function \"%s\": Expected %d and found %d";
inline constexpr const char* ErrInvalidSheet = "Invalid sheet: %s";
inline constexpr const char* ErrFormulaInvalid = "Formula can't be evaluated: \"%s\"";
inline constexpr const char* ErrArrayRows = "Array rows must be of the same size on formula: \"%s\"";
}  // namespace BiffFormulaMessages

// The operand class of a token: added to a reference-class identifier (0x20-0x3F) it gives
// the identifier of that class.
enum TFmReturnType : Byte { fmValue, fmRef, fmArray };

inline Byte ClassedToken(Byte refToken, TFmReturnType cls) {
    return Byte(refToken + (cls == fmRef ? 0 : cls == fmValue ? 0x20 : 0x40));
}
// Any class folded into the 0x20-0x3F range; identifiers below 0x40 stay as they are.
inline Byte BaseToken(Byte id) { return id >= 0x40 ? Byte((id & 0x3F) | 0x20) : id; }

struct TCellFunctionData {
    Integer Index;
    std::u16string_view Name;
    Integer ArgCount;  // -1 for a variable count
    bool Volatile;
    TFmReturnType ReturnType;
    TFmReturnType ParamType;  // the class the arguments are encoded with
    bool MixedParams;         // only the first argument takes ParamType
};

inline constexpr Integer MaxFunctionIndex = 380;
extern const TCellFunctionData FuncNameArray[MaxFunctionIndex + 1];
// The most arguments a variable-count call can store (7 bits).
inline constexpr Integer MaxFunctionArgs = 127;

// The text of an error code of a tErr token or an array constant.
std::u16string_view ErrorCodeText(Byte code);

// The value in formula text: 15 significant digits, or as many as it takes to read back the
// same double, with "." as decimal separator whatever the locale.
WideString FmFloatToStr(double value);
// The reverse; text that is no number raises the platform's conversion error.
double FmStrToFloat(const WideString& text);

// A token the walks cannot handle; Token is its identifier as stored.
class ETokenException : public EWorkbookException {
public:
    explicit ETokenException(Integer token);
    Integer Token;
};

// What a formula needs of the workbook and sheet that hold it. The cell list and the name
// list implement it; the token layer knows nothing else of them.
class TFormulaContext {
public:
    virtual ~TFormulaContext() = default;
    // The name of a tName (externSheet -1) or tNameX token; index is 1-based.
    virtual WideString GetName(Integer externSheet, Word index) = 0;
    // The prefix a 3-D reference prints for an EXTERNSHEET index: 'Sheet1'! and the like,
    // or nothing for a book that has no sheets (add-ins).
    virtual WideString GetSheetName(Word externSheet) = 0;
    // The body of the ARRAY or TABLE record of the formula cell at row and column.
    virtual std::vector<Byte> ArrayFormula(Word row, Word col) = 0;
    virtual std::vector<Byte> TableFormula(Word row, Word col) = 0;
    // The sheet of that name, compared case-insensitively; -1 and false when none.
    virtual bool FindSheet(const WideString& name, Integer& index) = 0;
    // The EXTERNSHEET index of the workbook's own sheets first..last, added when missing.
    virtual Integer AddExternSheet(Integer firstSheet, Integer lastSheet) = 0;
    // The 1-based index of the defined name that formula text means by name (letters a-z
    // compare as A-Z; a name of the context's own sheet goes before a workbook-wide one);
    // 0 when there is none.
    virtual Word FindName(const WideString& name) = 0;
};

// A token area [Begin, End) of a buffer. Every read is checked against End: a token that
// reaches past it raises ETokenException with the token's identifier.
struct TTokenView {
    const Byte* Data;
    std::size_t Begin;
    std::size_t End;

    void Need(std::size_t pos, std::size_t count, Integer token) const {
        if (pos > End || End - pos < count) throw ETokenException(token);
    }
    Byte U8(std::size_t pos, Integer token) const {
        Need(pos, 1, token);
        return Data[pos];
    }
    Word U16(std::size_t pos, Integer token) const;
};

// The token area that starts at start of a buffer whose 16-bit length stands at start - 2.
// A length that reaches past the buffer raises "Error reading Excel records. File invalid".
TTokenView TokenArea(const std::vector<Byte>& data, std::size_t start);
