/*
 * Turns a BIFF8 token array back into formula text. RPNToString hands the bytes to a TDecoder,
 * whose Run walks the tokens once from front to back and keeps finished pieces of text on a stack:
 * operands push, while operators and functions pop their operands and push the joined result. Two
 * kinds of state travel beside the stack: the spacing read from attribute tokens, used up by the
 * next push, and a cursor into the extra data behind the tokens, which must move in token order.
 * Names, sheet names and the bodies of array and table formulas come from the TFormulaContext.
 */
#include "spreadsheet/UBiffFormulaParser.h"

#include "platform/rtl/Bytes.h"
#include "spreadsheet/UDreMessages.h"

using namespace BiffFormulaMessages;

namespace {

WideString Str(std::u16string_view s) { return WideString(s); }

// Takes a 0-based column while EncodeColumn is given a 1-based one, so 0 gives A. The letters are
// widened byte by byte, which is enough for plain ASCII.
WideString ColumnText(int column0) {
    const AnsiString letters = EncodeColumn(column0 + 1);
    return WideString(letters.begin(), letters.end());
}

WideString Decimal(UInt64 n) {
    const std::string s = std::to_string(n);
    return WideString(s.begin(), s.end());
}

// Wraps text in string quotes and doubles each quote inside, so a"b comes out as "a""b".
WideString Quoted(const WideString& text) {
    WideString out(_fmStr);
    for (char16_t c : text) {
        out += c;
        if (c == _fmStr[0]) out += c;
    }
    return out + WideString(_fmStr);
}

// One decoder serves one Run: the stack is moved out at the end and the extra data cursor is set
// only at its start.
class TDecoder {
public:
    TDecoder(const std::vector<Byte>& data, TFormulaContext& context) : data_(data), context_(context) {}

    // The texts the tokens leave; prefix tells whether "=" goes in front.
    std::vector<WideString> Run(std::size_t start, bool insideArray, bool& prefix);

private:
    // Ends the life of pending spacing. Callers build their text from the space fields first, so
    // clearing here makes an attribute apply to one pushed text and not leak into the next.
    void Push(WideString text) {
        stack_.push_back(std::move(text));
        space_.clear();
        openSpace_.clear();
        closeSpace_.clear();
    }
    // An operator without enough operands raises here, before the empty stack is touched.
    WideString Pop() {
        if (stack_.empty()) RaiseWorkbook(ErrStringStackEmpty);
        WideString t = std::move(stack_.back());
        stack_.pop_back();
        return t;
    }
    void Binary(std::u16string_view op) {
        // The right operand was pushed last and so comes off first. For A1, 2, minus this gives b
        // = 2 and a = A1, hence A1-2; swapping the pops would reverse the formula.
        WideString b = Pop(), a = Pop();
        Push(a + space_ + WideString(op) + b);
    }
    void Attr(const TTokenView& v, std::size_t pos, Byte id, std::size_t& length);
    void Function(Word index, int count);
    WideString AreaText(const TTokenView& v, std::size_t at, Byte id) const;
    WideString ArrayConstant(Byte id);
    WideString TableText(Word row, Word col);

    // Held by reference, so the bytes must outlive the decoder.
    const std::vector<Byte>& data_;
    TFormulaContext& context_;
    std::vector<WideString> stack_;
    // Pending spacing by place: before an operand or operator, before "(", and before ")".
    WideString space_, openSpace_, closeSpace_;
    std::size_t extra_ = 0;  // where the next token's extra data starts
};

// Each case sets length to the full size of its token, id byte included, and pos advances by it at
// the bottom. A wrong length would make the following bytes read as tokens.
std::vector<WideString> TDecoder::Run(std::size_t start, bool insideArray, bool& prefix) {
    const TTokenView v = TokenArea(data_, start);
    extra_ = v.End;
    prefix = true;
    std::size_t pos = v.Begin;
    while (pos < v.End) {
        const Byte raw = data_[pos];
        // Folds the operand class variants of a token into one case; raw keeps the byte as stored
        // for the error messages.
        const Byte id = BaseToken(raw);
        std::size_t length = 1;
        switch (id) {
        case 0x01: {  // tExp: the array formula of the cell, once
            length = 5;
            // An array body that itself holds a tExp is refused, which also stops the decoders
            // from nesting without end.
            if (insideArray) throw ETokenException(raw);
            const Word row = v.U16(pos + 1, raw), col = v.U16(pos + 3, raw);
            const std::vector<Byte> body = context_.ArrayFormula(row, col);
            TDecoder inner(body, context_);
            bool innerPrefix = true;
            // The body is a separate byte array, so it gets its own decoder with its own stack and
            // extra data cursor; its tokens are read from offset 14.
            std::vector<WideString> texts = inner.Run(14, true, innerPrefix);
            if (texts.empty()) RaiseWorkbook(ErrStringStackEmpty);
            Push(Str(_fmOpenArray) + (innerPrefix ? Str(_fmStartFormula) : WideString()) + texts.back() +
                 Str(_fmCloseArray));
            // The start sign already stands inside the braces, so the caller must not put another
            // in front.
            prefix = false;
            break;
        }
        case 0x02: {  // tTbl
            length = 5;
            const Word row = v.U16(pos + 1, raw), col = v.U16(pos + 3, raw);
            Push(Str(_fmOpenArray) + Str(_fmStartFormula) + Str(_fmTableText) + Str(_fmOpenParen) +
                 TableText(row, col) + Str(_fmCloseParen) + Str(_fmCloseArray));
            prefix = false;
            break;
        }
        case 0x03: Binary(_fmPlus); break;
        case 0x04: Binary(_fmMinus); break;
        case 0x05: Binary(_fmMul); break;
        case 0x06: Binary(_fmDiv); break;
        case 0x07: Binary(_fmPower); break;
        case 0x08: Binary(_fmAnd); break;
        case 0x09: Binary(_fmLT); break;
        case 0x0A: Binary(_fmLE); break;
        case 0x0B: Binary(_fmEQ); break;
        case 0x0C: Binary(_fmGE); break;
        case 0x0D: Binary(_fmGT); break;
        case 0x0E: Binary(_fmNE); break;
        case 0x0F: Binary(_fmIntersect); break;
        case 0x10: Binary(_fmUnion); break;
        case 0x11: Binary(_fmRangeSep); break;
        case 0x12: Push(space_ + Str(_fmPlus) + Pop()); break;
        case 0x13: Push(space_ + Str(_fmMinus) + Pop()); break;
        case 0x14: {
            WideString a = Pop();
            Push(a + space_ + Str(_fmPercent));
            break;
        }
        case 0x15: {
            WideString a = Pop();
            // Parentheses are tokens of their own. No other case adds grouping by precedence, so
            // dropping this one would change what the text means.
            Push(openSpace_ + Str(_fmOpenParen) + a + closeSpace_ + Str(_fmCloseParen));
            break;
        }
        // A missing argument still pushes a text, empty but for spacing, so that the argument
        // count of the enclosing function matches the stack.
        case 0x16: Push(space_); break;
        case 0x17: {  // tStr
            v.Need(pos + 1, 2, raw);
            const Int64 size = GetStrLen(false, data_, pos + 1);
            v.Need(pos + 1, std::size_t(size), raw);
            WideString text;
            GetSimpleString(false, data_, pos + 1, false, 0, text);
            // The size covers the string's own header as well as its characters; the extra 1 is
            // the token byte.
            length = 1 + std::size_t(size);
            Push(space_ + Quoted(text));
            break;
        }
        case 0x19: Attr(v, pos, raw, length); break;
        case 0x1A:
        case 0x1B: break;
        case 0x1C:
            length = 2;
            Push(space_ + Str(ErrorCodeText(v.U8(pos + 1, raw))));
            break;
        case 0x1D:
            length = 2;
            Push(space_ + Str(v.U8(pos + 1, raw) == 1 ? _fmTrue : _fmFalse));
            break;
        case 0x1E:
            length = 3;
            Push(space_ + Decimal(v.U16(pos + 1, raw)));
            break;
        case 0x1F:
            length = 9;
            v.Need(pos + 1, 8, raw);
            Push(space_ + FmFloatToStr(le::LoadDouble(data_.data() + pos + 1)));
            break;
        case 0x20:
            length = 8;
            v.Need(pos, 8, raw);
            // The token has only a fixed 8 bytes here; the values are taken from the extra data,
            // and ArrayConstant moves the cursor past them.
            Push(space_ + ArrayConstant(raw));
            break;
        case 0x21: {
            length = 3;
            const Word index = v.U16(pos + 1, raw);
            // The argument count is not stored in this token and comes from the function table.
            // The index is tested first because this lookup runs before Function makes its own
            // range check.
            Function(index, index <= MaxFunctionIndex ? FuncNameArray[index].ArgCount : 0);
            break;
        }
        case 0x22: {
            length = 4;
            // Only the low seven bits are the count: 0x82 means two arguments.
            const int count = v.U8(pos + 1, raw) & 0x7F;
            Function(v.U16(pos + 2, raw), count);
            break;
        }
        case 0x23:
            length = 5;
            // Passes -1 as the sheet because this token carries only a name index.
            Push(space_ + context_.GetName(-1, v.U16(pos + 1, raw)));
            break;
        case 0x24:
        case 0x2C:
            length = 5;
            Push(space_ + CellRefText(v.U16(pos + 1, raw), v.U16(pos + 3, raw)));
            break;
        case 0x25:
        case 0x2D:
            length = 9;
            Push(space_ + AreaText(v, pos + 1, raw));
            break;
        case 0x26:
        case 0x2E: {  // tMemArea, tMemAreaN: their rectangles stand in the extra data
            length = 7;
            v.Need(pos, 7, raw);
            // A view from the cursor to the end of the data, since the rectangles lie beyond the
            // end of the token area.
            const TTokenView all{data_.data(), extra_, data_.size()};
            const Word count = all.U16(extra_, raw);
            all.Need(extra_ + 2, 8 * std::size_t(count), raw);
            // Nothing is printed, yet the cursor must pass the rectangles or a later array
            // constant would read them as its values. With a count of 2 it moves 2 + 16 = 18
            // bytes.
            extra_ += 2 + 8 * std::size_t(count);
            break;
        }
        case 0x27:
        case 0x28:
        case 0x2F:
            length = 7;
            v.Need(pos, 7, raw);
            break;
        case 0x29:  // tMemFunc: its sub-expression follows and is read in turn
            length = 3;
            v.Need(pos, 3, raw);
            break;
        case 0x2A:
            length = 5;
            v.Need(pos, 5, raw);
            // The stored position is skipped and the reference error text takes its place as an
            // operand, so operators around it still find their operand.
            Push(space_ + Str(_fmErrRef));
            break;
        case 0x2B:
            length = 9;
            v.Need(pos, 9, raw);
            Push(space_ + Str(_fmErrRef));
            break;
        case 0x39: {
            length = 7;
            const Word sheet = v.U16(pos + 1, raw), index = v.U16(pos + 3, raw);
            v.Need(pos, 7, raw);
            Push(space_ + context_.GetSheetName(sheet) + context_.GetName(sheet, index));
            break;
        }
        case 0x3A: {
            length = 7;
            const Word sheet = v.U16(pos + 1, raw);
            const Word row = v.U16(pos + 3, raw), col = v.U16(pos + 5, raw);
            Push(space_ + context_.GetSheetName(sheet) + CellRefText(row, col));
            break;
        }
        case 0x3B: {
            length = 11;
            const Word sheet = v.U16(pos + 1, raw);
            const Word r1 = v.U16(pos + 3, raw), r2 = v.U16(pos + 5, raw);
            const Word c1 = v.U16(pos + 7, raw), c2 = v.U16(pos + 9, raw);
            Push(space_ + context_.GetSheetName(sheet) + CellRefText(r1, c1) + Str(_fmRangeSep) +
                 CellRefText(r2, c2));
            break;
        }
        case 0x3C:
            length = 7;
            v.Need(pos, 7, raw);
            Push(space_ + Str(_fmErrRef));
            break;
        case 0x3D:
            length = 11;
            v.Need(pos, 11, raw);
            Push(space_ + Str(_fmErrRef));
            break;
        default:
            // The length of an unknown token is unknown too, so decoding cannot continue past it.
            throw ETokenException(raw);
        }
        pos += length;
    }
    return std::move(stack_);
}

// Handles the attribute token, whose option bits are tested in a fixed order. Options not named
// here print nothing and are skipped as four bytes.
void TDecoder::Attr(const TTokenView& v, std::size_t pos, Byte raw, std::size_t& length) {
    const Byte options = v.U8(pos + 1, raw);
    const Word word = v.U16(pos + 2, raw);
    length = 4;
    if (options & 0x04) {  // choose: a jump table follows
        // The table has one more two-byte entry than the word says: a word of 3 gives 4 + 2 * 4 =
        // 12 bytes in all.
        length += 2 * (std::size_t(word) + 1);
        v.Need(pos, length, raw);
    } else if (options & 0x10) {
        WideString a = Pop();
        // A sum over one argument is stored as an attribute instead of a function token, so the
        // name is taken from table entry 4 and a single operand is popped.
        Push(space_ + WideString(FuncNameArray[4].Name) + Str(_fmOpenParen) + a + Str(_fmCloseParen));
    } else if (options & 0x40) {
        // The low byte selects the place and character, the high byte the repeat count: 0x0302
        // puts three spaces before the next "(".
        const Byte kind = Byte(word), count = Byte(word >> 8);
        const WideString spaces(count, u' '), breaks(count, u'\r');
        switch (kind) {
        case 0: space_ = spaces; break;
        case 1: space_ = breaks; break;
        case 2: openSpace_ = spaces; break;
        case 3: openSpace_ = breaks; break;
        case 4: closeSpace_ = spaces; break;
        case 5: closeSpace_ = breaks; break;
        default: break;
        }
    }
}

void TDecoder::Function(Word index, int count) {
    // Must come before the table is indexed below.
    if (index > MaxFunctionIndex)
        RaiseWorkbook(BiffMessages::ErrXlsIndexOutBounds, index, "Function name", 0, MaxFunctionIndex);
    const WideString head = space_ + WideString(FuncNameArray[index].Name);
    WideString list;
    if (count >= 1) {
        list = Pop();
        // Arguments come off last first, so each one is put in front of the list: for A1, B1, C1
        // it grows from C1 to B1, C1 and then to all three. With a count of 0 nothing is popped
        // and the parentheses stay empty.
        for (int i = 1; i < count; ++i) list = Pop() + Str(_fmFunctionSep) + list;
    }
    Push(head + Str(_fmOpenParen) + list + Str(_fmCloseParen));
}

WideString TDecoder::AreaText(const TTokenView& v, std::size_t at, Byte raw) const {
    const Word r1 = v.U16(at, raw), r2 = v.U16(at + 2, raw);
    const Word c1 = v.U16(at + 4, raw), c2 = v.U16(at + 6, raw);
    const WideString dollar(_fmAbsoluteRef);
    // The low byte of a column field is the column, and 0 to 255 spans the full width. Rows 0 to 2
    // with the flag bits clear print as $1:$3. An area covering the whole sheet matches this test
    // too and prints as rows.
    if ((c1 & 0xFF) == 0 && (c2 & 0xFF) == 0xFF)  // whole rows, before whole columns
        return ((c1 & 0x8000) ? WideString() : dollar) + Decimal(r1 + 1u) + Str(_fmRangeSep) +
               ((c2 & 0x8000) ? WideString() : dollar) + Decimal(r2 + 1u);
    // Rows 0 to 0xFFFF span the full height, so only the columns are printed: columns 1 and 2 with
    // the flags clear give $B:$C.
    if (r1 == 0 && r2 == 0xFFFF)
        return ((c1 & 0x4000) ? WideString() : dollar) + ColumnText(c1 & 0xFF) + Str(_fmRangeSep) +
               ((c2 & 0x4000) ? WideString() : dollar) + ColumnText(c2 & 0xFF);
    return CellRefText(r1, c1) + Str(_fmRangeSep) + CellRefText(r2, c2);
}

// Reads one constant at the extra data cursor and leaves the cursor behind it, ready for the next
// token that owns extra data.
WideString TDecoder::ArrayConstant(Byte raw) {
    const TTokenView all{data_.data(), extra_, data_.size()};
    std::size_t at = extra_;
    // Both dimensions are stored less one, so stored values 1 and 2 mean two columns and three
    // rows. The values follow row by row.
    const int cols = all.U8(at, raw) + 1;
    const int rows = all.U16(at + 1, raw) + 1;
    at += 3;
    WideString out(_fmOpenArray);
    for (int r = 0; r < rows; ++r) {
        if (r > 0) out += _fmArrayRowSep;
        for (int c = 0; c < cols; ++c) {
            if (c > 0) out += _fmArrayColSep;
            const Byte type = all.U8(at, raw);
            switch (type) {
            case 1:
                all.Need(at + 1, 8, raw);
                out += FmFloatToStr(le::LoadDouble(data_.data() + at + 1));
                // Numbers, booleans and errors fill nine bytes alike, a type byte and eight more,
                // even where only the first of the eight is used.
                at += 9;
                break;
            case 2: {
                // The string header is a byte longer than in tStr, hence three bytes needed before
                // the length is read, and true passed to both string calls.
                all.Need(at + 1, 3, raw);
                const Int64 size = GetStrLen(true, data_, at + 1);
                all.Need(at + 1, std::size_t(size), raw);
                WideString text;
                GetSimpleString(true, data_, at + 1, false, 0, text);
                out += Quoted(text);
                at += 1 + std::size_t(size);
                break;
            }
            case 4:
                all.Need(at + 1, 8, raw);
                out += (data_[at + 1] == 1) ? _fmTrue : _fmFalse;
                at += 9;
                break;
            case 16:
                all.Need(at + 1, 8, raw);
                out += ErrorCodeText(data_[at + 1]);
                at += 9;
                break;
            default:
                // Entry size depends on the type, so the values after an unknown type could not be
                // located.
                throw ETokenException(type);
            }
        }
    }
    extra_ = at;
    return out + Str(_fmCloseArray);
}

WideString TDecoder::TableText(Word row, Word col) {
    const std::vector<Byte> body = context_.TableFormula(row, col);
    WideString out = CellRefText(GetWord(body, 8), GetWord(body, 10));
    // Bit 0x08 marks a table with two input cells; without it only the first is printed.
    if (GetWord(body, 6) & 0x08) out += Str(_fmUnion) + CellRefText(GetWord(body, 12), GetWord(body, 14));
    return out;
}

}  // namespace

// A set bit means relative, so the dollar appears when the bit is clear: 0x4000 governs the
// column, 0x8000 the row. Row 4 with field 0xC001 gives B5, with 0x4001 it gives B$5, and with
// 0x0001 $B$5.
WideString CellRefText(Word row, Word colField) {
    const WideString dollar(_fmAbsoluteRef);
    return ((colField & 0x4000) ? WideString() : dollar) + ColumnText(colField & 0xFF) +
           ((colField & 0x8000) ? WideString() : dollar) + Decimal(row + 1u);
}

WideString RPNToString(const std::vector<Byte>& data, std::size_t start, TFormulaContext& context,
                       bool singleText) {
    TDecoder decoder(data, context);
    bool prefix = true;
    std::vector<WideString> texts = decoder.Run(start, false, prefix);
    // A well-formed formula leaves one text. With singleText set, leftovers raise as well;
    // otherwise the last text is returned and the earlier ones are dropped.
    if (texts.empty() || (singleText && texts.size() > 1)) RaiseWorkbook(ErrStringStackEmpty);
    return (prefix ? WideString(_fmStartFormula) : WideString()) + texts.back();
}
