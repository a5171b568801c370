// Formulas written by other programs (python3-xlwt; LibreOffice from a flat ODS), printed
// from their FORMULA records' tokens: the text the fixture script lists for each cell, and
// what python3-xlrd decompiles of the same tokens.
#include <map>
#include <regex>

#include <gtest/gtest.h>

#include "BiffTestUtil.h"
#include "FormulaTestUtil.h"
#include "spreadsheet/UBiffOtherRecords.h"
#include "spreadsheet/UBiffReferences.h"
#include "spreadsheet/UBiffTokenArray.h"
#include "spreadsheet/WOLE2Stream.h"

using namespace bifftest;
using formulatest::TFakeContext;
using formulatest::Normalised;
using formulatest::U8;

namespace {

using TCellKey = std::tuple<int, int, int>;  // sheet, row, column

// The fake's sheets and names, with the file's own references behind 3-D and tNameX tokens.
struct TFileContext : TFakeContext {
    // Must be filled from the same file as Sheets and Names, because the two overrides below
    // resolve indexes against all three.
    TReferences References;
    WideString GetSheetName(Word externSheet) override {
        // An entry that points at this workbook asks the callback for the sheet's name, and at()
        // throws when the file named no such sheet.
        return References.GetSheetName(externSheet, [this](Integer s) { return Sheets.at(std::size_t(s)); });
    }
    WideString GetName(Integer externSheet, Word index) override {
        // A negative externSheet marks a plain name token, which indexes this workbook's own
        // names. Otherwise the reference entry decides, and the callback leads back to the same
        // list when the entry means this workbook.
        if (externSheet < 0) return TFakeContext::GetName(-1, index);
        return References.GetName(Word(externSheet), index, [this](Word i) { return TFakeContext::GetName(-1, i); });
    }
};

// The workbook's references, names and formula cells, read record by record.
struct TFormulaFile {
    TFileContext Context;
    std::map<TCellKey, TBytes> Formulas;                 // FORMULA bodies
    // Keyed by the cell that a member formula's token points at, so many cells can share one body.
    std::map<TCellKey, TBytes> Shared;                   // SHRFMLA bodies by master cell

    explicit TFormulaFile(const std::string& path) {
        TOle2Storage doc(path, Ole2_Read);
        TOle2Stream ws(&doc, WideString(BiffMessages::WorkbookStrS));
        // The base class starts with sample sheets and names. Left in place, they would shift each
        // index the file's tokens use.
        Context.Sheets.clear();
        Context.Names.clear();
        int sheet = -1;
        TCellKey last{};
        TRecordHeader h;
        while (ReadRecordHeader(&ws, h)) {
            std::unique_ptr<TBaseRecord> r = LoadRecord(&ws, h);
            // A copy of the body, so it stays readable after a case below releases or moves the
            // record.
            const TBytes b = r->Data().ToVector();
            switch (h.Id) {
            case BiffIds::BOF:
                // Only a BOF with 0x0010 in its second word starts a new sheet, so the first such
                // sheet is 0 and the globals before it leave the counter at -1.
                if (GetWord(b, 2) == 0x0010) ++sheet;
                break;
            case BiffIds::BOUNDSHEET:
                Context.Sheets.push_back(static_cast<TBoundSheetRecord&>(*r).GetSheetName());
                break;
            case 0x01AE:
                // Ownership passes to the reference table. Records are added in file order, since
                // other records refer to them by position.
                Context.References.AddSupBook(
                    std::unique_ptr<TSupBookRecord>(static_cast<TSupBookRecord*>(r.release())));
                break;
            case 0x0023:  // EXTERNNAME
                Context.References.AddExternName(std::move(r));
                break;
            case 0x0017:  // EXTERNSHEET
                Context.References.AddExternRef(*r);
                break;
            case 0x0018: {  // NAME
                WideString name;
                // Byte 3 holds the name's length in characters. Its option byte is at 14 and the
                // text follows it.
                GetSimpleString(false, b, 14, true, b[3], name);
                // File order matters here: name tokens count from 1, so index 1 is the first name
                // pushed.
                Context.Names.push_back(name);
                break;
            }
            case BiffIds::FORMULA:
                last = {sheet, GetWord(b, 0), GetWord(b, 2)};
                Formulas[last] = b;
                // An ARRAY record arrives as the follower of its FORMULA, not as a record of its
                // own in this loop. The printer asks the context for it by row and column.
                if (const TBaseRecord* array = r->Follower(); array && array->Id() == BiffIds::ARRAY)
                    Context.Arrays[{GetWord(b, 0), GetWord(b, 2)}] = array->Data().ToVector();
                break;
            case 0x04BC:  // SHRFMLA, after its master's FORMULA
                // The key comes from the FORMULA read just before, so last must not be changed in
                // between.
                Shared[last] = b;
                break;
            default:
                break;
            }
        }
    }

    // The cell's formula text; a shared formula is made the cell's own first.
    std::string Text(const TCellKey& key) {
        const TBytes& body = Formulas.at(key);
        // The token length is at 20 and the tokens start at 22. A formula of exactly 5 bytes
        // starting with 0x01 only points at a master cell: row at 23, column at 25. Array formulas
        // use the same token, so when no shared body is found the printer below resolves it
        // through the context.
        if (GetWord(body, 20) == 5 && body[22] == 0x01) {
            auto it = Shared.find({std::get<0>(key), GetWord(body, 23), GetWord(body, 25)});
            if (it != Shared.end()) {
                // Dropping the 8 bytes before the length word leaves the layout the token
                // functions take: length at 0, tokens from 2. It is a copy, because the stored
                // body must stay unshifted for the other cells that share it.
                TBytes tokens(it->second.begin() + 8, it->second.end());
                ArrangeSharedFormulas(tokens, 2, 2 + GetWord(tokens, 0), std::get<1>(key), std::get<2>(key));
                return U8(RPNToString(tokens, 2, Context));
            }
        }
        return U8(RPNToString(body, 22, Context));
    }
};

// Lines "sheet<TAB>row<TAB>column<TAB>text".
std::vector<std::pair<TCellKey, std::string>> Parsed(const std::string& text) {
    std::vector<std::pair<TCellKey, std::string>> out;
    for (const std::string& line : Lines(text)) {
        std::size_t a = line.find('\t'), b = line.find('\t', a + 1), c = line.find('\t', b + 1);
        // The text is all that follows the third tab, so further tabs in it are kept.
        out.push_back({{std::stoi(line.substr(0, a)), std::stoi(line.substr(a + 1, b - a - 1)),
                        std::stoi(line.substr(b + 1, c - b - 1))},
                       line.substr(c + 1)});
    }
    return out;
}

std::vector<std::pair<TCellKey, std::string>> Listed(const std::string& file) {
    return Parsed(zvtest::ReadFileBytes(file));
}

class FormulaInterop : public ::testing::TestWithParam<const char*> {};

TEST_P(FormulaInterop, PrintsTheSourceText) {
    const std::string name = GetParam();
    TFormulaFile file(Fixture(name + ".xls"));
    const auto listed = Listed(Fixture(name + ".txt"));
    ASSERT_FALSE(listed.empty());
    // The loop below only visits listed cells. This count catches formula cells that the list
    // leaves out.
    EXPECT_EQ(file.Formulas.size(), listed.size());
    for (const auto& [key, text] : listed) {
        // Stops before Text(), whose lookup would throw for a missing cell and hide which formula
        // was meant.
        ASSERT_TRUE(file.Formulas.count(key)) << text;
        EXPECT_EQ(file.Text(key), text) << "row " << std::get<1>(key) << " column " << std::get<2>(key);
    }
}

TEST_P(FormulaInterop, AgreesWithXlrd) {
    const std::string name = GetParam();
    TFormulaFile file(Fixture(name + ".xls"));
    // Standard error is merged into the output, so a failing script shows its own message in the
    // assertion below.
    const zvtest::TRun r = zvtest::RunCommand("/usr/bin/python3 " ZV_SOURCE_DIR "/tests/spreadsheet/xlrd_formulas.py '" +
                                              Fixture(name + ".xls") + "' 2>&1");
    ASSERT_EQ(r.Status, 0) << r.Output;
    int compared = 0;
    for (const auto& [key, text] : Parsed(r.Output)) {
        // Both sides are normalised, so 'Sheet1'!A1:A1 and Sheet1!A1 compare equal, as do 2.0 and
        // 2.
        EXPECT_EQ(Normalised(file.Text(key)), Normalised(text)) << text;
        ++compared;
    }
    // Without a lower bound, a script that printed nothing would pass.
    EXPECT_GE(compared, 8);
}

// Each name stands for a pair of fixtures, the .xls workbook and the .txt list of its formulas.
INSTANTIATE_TEST_SUITE_P(Fixtures, FormulaInterop, ::testing::Values("xlwt_formulas", "lo_formulas"));

}  // namespace

namespace {
// Guards the fixture itself: if it were regenerated without shared or array formulas, names or
// spaces, the cases above would still pass but no longer test them.
TEST(FormulaInterop, FixturesHoldWhatTheCasesAreAbout) {
    TFormulaFile lo(Fixture("lo_formulas.xls"));
    EXPECT_FALSE(lo.Shared.empty());
    EXPECT_FALSE(lo.Context.Arrays.empty());
    EXPECT_FALSE(lo.Context.Names.empty());
    EXPECT_GE(lo.Context.References.ExternRefCount(), 3);
    // Looks for 0x19 followed by 0x40, the attribute token that stores spaces, from offset 22
    // where the tokens begin.
    bool spaces = false;
    for (const auto& [key, body] : lo.Formulas)
        for (std::size_t i = 22; i + 1 < body.size(); ++i) spaces = spaces || (body[i] == 0x19 && body[i + 1] == 0x40);
    EXPECT_TRUE(spaces);
}
}  // namespace
