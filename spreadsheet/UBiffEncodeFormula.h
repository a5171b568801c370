#pragma once
// The formula encoder: formula text such as =SUM(A1:B2)*2 becomes a BIFF8 token array in
// reverse Polish order. Recursive descent, one procedure per precedence level, each emitting
// its operator after its operands; spaces are kept as space attributes so that the printer
// gives the text back as typed. Array constants ({1,2;3,4}) keep their values in the extra
// data after the tokens; a defined name becomes a tName. The result is checked by printing
// it once.
#include <utility>
#include <vector>

#include "spreadsheet/BiffFormulaMessages.h"

class TParseString {
public:
    // startClass is the class of the operands at the top: values in a cell, references in a
    // defined name.
    TParseString(const WideString& formulaText, TFormulaContext& context, TFmReturnType startClass = fmValue);

    // Parses the whole text; any fault raises with the message that names it.
    void Parse();
    // Bytes CopyToPtr writes: the 16-bit length, the tokens and their extra data.
    Integer TotalSize() const { return Integer(TokenData.size() + ExtraData.size()) + 2; }
    // The buffer must hold TotalSize bytes from offset. The length counts the tokens only,
    // as readers expect: the extra data follows them.
    void CopyToPtr(std::vector<Byte>& buffer, std::size_t offset) const;

private:
    struct TWhiteSpace {
        Byte Count;
        Byte Kind;  // 0 before an operand or operator, 2 before "(", 4 before ")"
    };

    bool PeekChar(char16_t& c) const;
    bool PeekCharWs(char16_t& c) const;
    void NextChar();
    void SkipWhiteSpace();
    void UndoSkipWhiteSpace(Integer position);
    void PopWhiteSpace();
    void AddParsed(std::initializer_list<Byte> bytes, bool popWhiteSpace = true);
    void AddParsed(const std::vector<Byte>& bytes, bool popWhiteSpace = true);

    void BinaryLevel(void (TParseString::*next)(), std::initializer_list<std::pair<char16_t, Byte>> ops);
    void Expression();
    void ComTerm();
    void AndTerm();
    void AddTerm();
    void MulTerm();
    void ExpTerm();
    void PerTerm();
    void NegTerm();
    void RefTerm();
    void Factor();
    void GetNumber();
    WideString NumberText();
    Byte ErrorCode();
    WideString GetQuoted(char16_t quote);
    void GetString();
    void GetError();
    void GetArray();
    void GetArrayValue();
    bool GetReference();
    void GetAlpha();
    void GetFormula(const WideString& name);
    void GetQuotedRef3d();
    void GetRef3d(const WideString& sheets);

    struct TOneRef {
        Integer Row = 0, Col = 0;  // 1-based; 0 when not read
        bool ColAbs = false, RowAbs = false, HasDigits = false;
        Integer Dollars = 0;
    };
    TOneRef GetOneReference();
    static bool IsCell(const TOneRef& r);
    static Word ColField(Integer col, bool colAbs, bool rowAbs);

    [[noreturn]] void Fail(const char* message);
    [[noreturn]] void FailChar(char16_t c);
    [[noreturn]] void FailId(const WideString& id);

    Integer Position = 1;
    WideString FormulaText;
    std::vector<Byte> TokenData;
    std::vector<Byte> ExtraData;
    TFormulaContext& Context;
    std::vector<TWhiteSpace> WhiteSpace;
    TFmReturnType StartClass = fmValue;
    TFmReturnType CurrentClass = fmValue;
    Integer FunctionDepth = 0;
};
