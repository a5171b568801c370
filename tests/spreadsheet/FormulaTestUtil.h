#pragma once
// A workbook as the token layer sees it: sheet names, EXTERNSHEET entries, defined names,
// names of other books, ARRAY and TABLE bodies by cell. Helpers turn text into tokens and
// back through it.
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "spreadsheet/UBiffEncodeFormula.h"
#include "spreadsheet/UBiffFormulaParser.h"

namespace formulatest {

using TBytes = std::vector<Byte>;

class TFakeContext : public TFormulaContext {
public:
    struct TRef {
        Integer Book;  // 0 this workbook; otherwise an index into Books
        Integer First, Last;
    };
    struct TBook {
        WideString Name;                 // empty for an add-in book: no prefix
        std::vector<WideString> Sheets;
        std::vector<WideString> Names;   // its EXTERNNAMEs
    };
    std::vector<WideString> Sheets{u"Sheet1", u"Sheet2", u"Sheet3", u"My Sheet", u"\uAD6D\uC5B4", u"It's"};
    std::vector<TRef> Refs;
    std::vector<TBook> Books{TBook{}};
    std::vector<WideString> Names{u"Total", u"Rate"};
    std::map<std::pair<Word, Word>, TBytes> Arrays, Tables;

    WideString GetName(Integer externSheet, Word index) override {
        const std::vector<WideString>* list = &Names;
        if (externSheet >= 0) {
            const TRef& r = Ref(Word(externSheet));
            if (r.Book != 0) list = &Books.at(std::size_t(r.Book)).Names;
        }
        if (index == 0 || index > list->size())
            RaiseWorkbook(BiffMessages::ErrXlsIndexOutBounds, index, "Name", 0, Int64(list->size()));
        return (*list)[index - 1u];
    }
    WideString GetSheetName(Word externSheet) override {
        const TRef& r = Ref(externSheet);
        const std::vector<WideString>& sheets = r.Book == 0 ? Sheets : Books.at(std::size_t(r.Book)).Sheets;
        if (r.Book != 0 && sheets.empty()) return WideString();
        WideString text = sheets.at(std::size_t(r.First));
        if (r.Last != r.First) text += u":" + sheets.at(std::size_t(r.Last));
        if (r.Book != 0) text = u"[" + Books[std::size_t(r.Book)].Name + u"]" + text;
        WideString quoted = u"'";
        for (char16_t c : text) {
            quoted += c;
            if (c == u'\'') quoted += c;
        }
        return quoted + u"'!";
    }
    TBytes ArrayFormula(Word row, Word col) override { return Body(Arrays, row, col); }
    TBytes TableFormula(Word row, Word col) override { return Body(Tables, row, col); }
    bool FindSheet(const WideString& name, Integer& index) override {
        for (std::size_t i = 0; i < Sheets.size(); ++i)
            if (Upper(Sheets[i]) == Upper(name)) {
                index = Integer(i);
                return true;
            }
        index = -1;
        return false;
    }
    Integer AddExternSheet(Integer first, Integer last) override {
        for (std::size_t i = 0; i < Refs.size(); ++i)
            if (Refs[i].Book == 0 && Refs[i].First == first && Refs[i].Last == last) return Integer(i);
        Refs.push_back({0, first, last});
        return Integer(Refs.size() - 1);
    }
    Word FindName(const WideString& name) override {
        for (std::size_t i = 0; i < Names.size(); ++i)
            if (Upper(Names[i]) == Upper(name)) return Word(i + 1);
        return 0;
    }
    // The sheet of a single-sheet entry of this workbook, -1 otherwise (TSheetInfo.GetSheet).
    Integer SheetOf(Word externSheet) {
        const TRef& r = Ref(externSheet);
        return r.Book == 0 && r.First == r.Last ? r.First : -1;
    }

private:
    const TRef& Ref(Word externSheet) const {
        if (externSheet >= Refs.size())
            RaiseWorkbook(BiffMessages::ErrXlsIndexOutBounds, externSheet, "Sheet Reference", 0, Int64(Refs.size()));
        return Refs[externSheet];
    }
    static WideString Upper(WideString s) {
        for (char16_t& c : s)
            if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
        return s;
    }
    static TBytes Body(const std::map<std::pair<Word, Word>, TBytes>& m, Word row, Word col) {
        auto it = m.find({row, col});
        if (it == m.end()) RaiseWorkbook(BiffFormulaMessages::ErrBadFormula, row, col, 1);
        return it->second;
    }
};

// The token array of a text: the 16-bit length, then the tokens.
inline TBytes Encode(const WideString& text, TFormulaContext& context) {
    TParseString parser(text, context);
    parser.Parse();
    TBytes out(static_cast<std::size_t>(parser.TotalSize()));
    parser.CopyToPtr(out, 0);
    return out;
}

// Tokens with their length word in front, as Decode and the walks take them.
inline TBytes WithLength(const TBytes& tokens) {
    TBytes out{Byte(tokens.size()), Byte(tokens.size() >> 8)};
    out.insert(out.end(), tokens.begin(), tokens.end());
    return out;
}

inline WideString Decode(const TBytes& withLength, TFormulaContext& context) {
    return RPNToString(withLength, 2, context);
}

inline std::string U8(const WideString& w) { return cp949::ToUtf8(cp949::FromWide(w)); }
inline WideString W(const char* utf8) { return cp949::ToWide(cp949::FromUtf8(utf8)); }

// The message of what f raises; empty when it raises nothing.
template <class F>
std::string MessageOf(F f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "";
}

inline std::string Hex(const TBytes& b) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (Byte x : b) {
        if (!s.empty()) s += ' ';
        s += digits[x >> 4];
        s += digits[x & 15];
    }
    return s;
}

inline TBytes FromHex(const std::string& hex) {
    TBytes b;
    for (std::size_t i = 0; i < hex.size(); i += hex[i] == ' ' ? 1 : 2)
        if (hex[i] != ' ') b.push_back(Byte(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return b;
}

// xlrd and the printer differ in form only: xlrd quotes fewer sheet names, prints 3-D single
// cells as one-cell areas, numbers as floats, drops spaces and names add-in calls its way.
inline std::string Normalised(std::string t) {
    static const std::regex quote("'"), space(" "), oneCell(R"((\$?[A-Z]+\$?[0-9]+):\1(?![0-9]))"),
        wholeNumber(R"((^|[^A-Z0-9$.])([0-9]+)\.0(?![0-9]))"), addIn(R"re(CALL_ADDIN\("([A-Z.]+)",)re"),
        externCall(R"(EXTERN\.CALL\(([A-Z.]+),)");
    if (!t.empty() && t[0] == '=') t.erase(0, 1);
    t = std::regex_replace(t, quote, "");
    t = std::regex_replace(t, space, "");
    t = std::regex_replace(t, oneCell, "$1");
    t = std::regex_replace(t, wholeNumber, "$1$2");
    t = std::regex_replace(t, addIn, "$1(");
    t = std::regex_replace(t, externCall, "$1(");
    return t;
}

}  // namespace formulatest
