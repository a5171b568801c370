/*
 * Feeds arbitrary bytes to the formula printer, the encoder and the reference-shifting walks,
 * against a fake workbook context. Printing and shifting use a prepared context in which the input
 * doubles as array and table data; encoding starts from a default one. A reader's Exception counts
 * as a refusal, while a broken promise traps.
 */
#include "FormulaFuzzEntry.h"

#include "spreadsheet/UBiffTokenArray.h"
#include "tests/spreadsheet/FormulaTestUtil.h"

using formulatest::TBytes;
using formulatest::TFakeContext;

namespace {

TFakeContext Workbook(const TBytes& tokens) {
    TFakeContext ctx;
    ctx.Refs = {{0, 0, 0}, {0, 0, 2}, {0, 4, 4}, {1, 0, 0}, {2, 0, 0}};
    ctx.Books.push_back({u"book.xls", {u"Data"}, {u"Remote"}});
    ctx.Books.push_back({u"", {}, {u"EDATE"}});
    TBytes array(12, 0);
    array.insert(array.end(), tokens.begin(), tokens.end());
    ctx.Arrays[{0, 0}] = array;
    // The cap at 16 also keeps the end iterator inside inputs shorter than that.
    ctx.Tables[{0, 0}] = TBytes(tokens.begin(), tokens.begin() + std::ptrdiff_t(std::min<std::size_t>(tokens.size(), 16)));
    return ctx;
}

}  // namespace

int ZvFuzzFormulaDecode(const std::uint8_t* data, std::size_t size) {
    const TBytes tokens(data, data + size);
    TFakeContext ctx = Workbook(tokens);
    try {
        RPNToString(tokens, 2, ctx);
    } catch (const Exception&) {
    }
    return 0;
}

int ZvFuzzFormulaEncode(const std::uint8_t* data, std::size_t size) {
    const WideString text = cp949::ToWide(AnsiString(reinterpret_cast<const char*>(data), size));
    TFakeContext ctx;
    TBytes first;
    try {
        first = formulatest::Encode(text, ctx);
    } catch (const Exception&) {
        return 0;
    }
    // Outside the try on purpose: once text has encoded, an exception while printing it escapes as
    // a finding.
    const WideString printed = formulatest::Decode(first, ctx);
    if (printed.size() > 1023) return 0;  // quoting sheet names may lengthen it
    // The printed form is a fixed point. Its tokens may differ: =1.:2 is a range between two
    // numbers, printed 1:2, which reads back as whole rows.
    if (formulatest::Decode(formulatest::Encode(printed, ctx), ctx) != printed) __builtin_trap();
    return 0;
}

int ZvFuzzTokenShift(const std::uint8_t* data, std::size_t size) {
    // Keeps size - 12 from wrapping and the parameter reads inside the input.
    if (size < 12) return 0;
    // Signed byte, scaled by 300 at even indexes to reach far rows: 0xFF gives -1 at index 1 but
    // -300 at index 2.
    auto param = [&](int i) { return Integer(std::int8_t(data[i])) * (i % 2 ? 1 : 300); };
    // Rebuilds the length word low byte first: 268 input bytes leave 256 tokens, stored as 0, 1.
    TBytes tokens{Byte(size - 12), Byte((size - 12) >> 8)};
    tokens.insert(tokens.end(), data + 12, data + size);
    TFakeContext ctx = Workbook(tokens);
    TSheetInfo info;
    info.InsertSheet = data[10] & 3;
    info.FormulaSheet = data[11] & 3;
    // Both callbacks hold ctx by reference, so sheets a walk adds are there when its result is
    // printed.
    info.GetSheet = [&ctx](Word ref) { return ref < ctx.Refs.size() ? ctx.SheetOf(ref) : -1; };
    info.SetSheet = [&ctx](Integer sheet) { return Word(ctx.AddExternSheet(sheet, sheet)); };
    for (int walk = 0; walk < 3; ++walk) {
        // A fresh copy for each walk, so tokens stays the reference for the unchanged check.
        TBytes work = tokens;
        try {
            if (walk == 0)
                ArrangeInsertRowsAndCols(work, 2, work.size(), std::abs(param(0)), param(1), param(2), data[3],
                                         param(4), param(5), info, data[6] & 1);
            else if (walk == 1)
                ArrangeInsertSheets(work, 2, work.size(), info);
            else
                ArrangeSharedFormulas(work, 2, work.size(), std::abs(param(6)), data[7]);
        } catch (const Exception&) {
            if (work != tokens) __builtin_trap();
            continue;
        }
        // Shifted tokens must still print or be refused, not crash the printer.
        try {
            RPNToString(work, 2, ctx);
        } catch (const Exception&) {
        }
    }
    return 0;
}
