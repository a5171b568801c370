/*
 * Holds the records whose bodies carry formula tokens (names, shared formulas, arrays, formula
 * cells) and the data table, and keeps their references right while rows, columns, sheets and
 * names come and go. The constructors check the announced lengths first, so later code can read
 * fixed offsets. The free walk functions change the tokens and report through a flag whether other
 * cells are reached; a formula uses that flag to keep or reset its stored result, a name list to
 * answer which names changed. A formula cell passes such changes on to the ARRAY or TABLE record
 * that follows it. For a shared formula, IsExp gives the key, TShrFmlaRecordList finds the record
 * and MixShared takes over its tokens.
 */
#include "spreadsheet/UBiffFormulaRecords.h"

#include "spreadsheet/BiffFormulaMessages.h"
#include "spreadsheet/SortedFind.h"
#include "spreadsheet/UBiffBaseRecords_p.h"
#include "spreadsheet/UBiffCellRecords.h"
#include "spreadsheet/UBiffStrings.h"
#include "spreadsheet/UBiffTokenArray.h"

using namespace BiffMessages;

namespace {
constexpr const char* ErrBadName = "Error in Worksheet name: \"%s\". Token Id: 0x%2x";
// The limit IncWordAt gets for the sheet field of a NAME, which holds the sheet index plus one.
constexpr Integer MaxNameSheet = 251;

const TRecordHandler FormulaHandlers[] = {
    {BiffIds::NAME, MakeRecord<TNameRecord>},
    {BiffIds::SHRFMLA, MakeRecord<TShrFmlaRecord>},
    {BiffIds::FORMULA, MakeRecord<TFormulaRecord>},
    {BiffIds::ARRAY, MakeRecord<TArrayRecord>},
    {BiffIds::TABLE, MakeRecord<TTableRecord>},
};
}  // namespace

TRecordHandlerSlice FormulaRecordHandlers() { return SliceOf(FormulaHandlers); }

// ---- NAME -------------------------------------------------------------------------------

TNameRecord::TNameRecord(Word id, TRecordBody body) : TBaseRecord(id, std::move(body)) {
    // Two steps, because TokensAt reads the option byte at 14 and may do so only once 15 bytes are
    // known to exist. A two-character 8-bit name has its tokens at 14 + 3 = 17; with 11 bytes of
    // tokens the body needs 28.
    RequireSize(15);
    RequireSize(TokensAt() + TokenLength());
}

WideString TNameRecord::Name() const {
    WideString text;
    // The characters carry no length of their own here: reading starts at the option byte and the
    // count comes from byte 3.
    GetSimpleString(false, data_.ToVector(), 14, true, NameLength(), text);
    return text;
}

// The first token decides: a 3-D area (0x3B in any class) gives rows at +3 and +5 and
// columns at +7 and +9; a 3-D reference (0x3A) its one row at +3 and column at +5.
Integer TNameRecord::Field(int i) const {
    // Without tokens there is no first token to read, and the offset may lie just past the body.
    if (TokenLength() == 0) return -1;
    const std::size_t t = TokensAt();
    const Byte id = BaseToken(GetByteAt(t));
    // Index 0 and 1 are the rows, 2 and 3 the columns, so i = 3 reads t + 9. Columns are read as
    // one byte, which leaves out the flag bits in the high byte of the word. The 11 bytes are the
    // token id, the sheet reference and four words.
    if (id == 0x3B && TokenLength() >= 11) return i < 2 ? GetWordAt(t + 3 + 2 * i) : GetByteAt(t + 7 + 2 * (i - 2));
    if (id == 0x3A && TokenLength() >= 7) return i < 2 ? GetWordAt(t + 3) : GetByteAt(t + 5);
    return -1;
}

// Works in two stages: a single reference is first rewritten as an area, then the wanted word is
// set. The second test reads the record again and so also catches the area just made.
void TNameRecord::SetField(int i, Integer v) {
    if (TokenLength() == 0) return;
    const std::size_t t = TokensAt();
    if (BaseToken(GetByteAt(t)) == 0x3A && TokenLength() >= 7) {
        // The reference becomes an area of that one cell.
        std::vector<Byte> body = data_.ToVector();
        // Both words are read before the insertion, which splits the old reference and shifts what
        // follows.
        const Word row = GetWordAt(t + 3), col = GetWordAt(t + 5);
        // An area is four bytes longer than a reference (11 against 7), and the announced length
        // grows with it. Data behind the tokens moves along unchanged.
        body.insert(body.begin() + std::ptrdiff_t(t + 5), 4, 0);
        // Adding one keeps the token's class bits: 0x3A becomes 0x3B and 0x5A becomes 0x5B.
        body[t] = Byte(body[t] + 1);
        ::SetWord(body, 4, Word(TokenLength() + 4));
        ::SetWord(body, t + 3, row);
        ::SetWord(body, t + 5, row);
        ::SetWord(body, t + 7, col);
        ::SetWord(body, t + 9, col);
        SetData(std::move(body));
    }
    // The whole word is written. For a column this replaces the flag bits too, so a value below
    // 256 leaves an absolute column and row.
    if (BaseToken(GetByteAt(t)) == 0x3B && TokenLength() >= 11) SetWordAt(t + 3 + 2 * std::size_t(i), Word(v));
}

// Gives getSheet the 16-bit reference behind the token id. That value is no sheet index itself;
// the callback turns it into one.
Integer TNameRecord::RefersToSheet(const std::function<Integer(Word)>& getSheet) const {
    if (TokenLength() == 0 || !getSheet) return -1;
    const std::size_t t = TokensAt();
    const Byte id = BaseToken(GetByteAt(t));
    if ((id == 0x3A || id == 0x3B) && TokenLength() >= 3) return getSheet(GetWordAt(t + 1));
    return -1;
}

// Runs a token walk on the body and turns a token it cannot pass into a workbook error that
// carries the name and the token id. The bounds are taken before the edit starts.
template <class F>
void TNameRecord::Walk(F walk) {
    try {
        const std::size_t first = TokensAt(), last = first + TokenLength();
        data_.Edit([&](std::vector<Byte>& d) { walk(d, first, last); });
    } catch (const ETokenException& e) {
        RaiseWorkbook(ErrBadName, cp949::FromWide(Name()), e.Token);
    }
}

bool TNameRecord::IsPrintTitles() const {
    // Bit 0x0020 marks a built-in name, whose single character is a code; 7 stands for the print
    // titles. The length test comes first so that longer names are not decoded.
    return (GetWordAt(0) & 0x0020) && NameLength() == 1 && Name() == u"\x07";
}

// Print titles are whole rows or whole columns. When a deletion takes all of them they stay on
// the line that takes their place (the one after, or before at the sheet's end), as other
// programs keep them, not #REF!. The tokens read are those titles are written with: areas,
// and the MEMFUNC and list around two of them.
void TNameRecord::KeepPrintTitles(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                  const TSheetInfo& sheetInfo) {
    // Only a deletion (a negative count) can take the titles away, and without GetSheet it cannot
    // be told which sheet an area is on.
    if ((rowCount >= 0 && colCount >= 0) || !IsPrintTitles() || !sheetInfo.GetSheet) return;
    const std::size_t first = TokensAt(), last = first + TokenLength();
    // Answers the line that replaces a..b, or -1 when the deletion leaves part of them. Deleting
    // rows 2 and 3 (pos 2, count -2) under titles 2..3 gives 4, the first row after the gap, still
    // numbered as before the deletion. Deleting 65534..65535 would give 65536, past the end, so
    // 65533 is taken. With nothing before or after, the answer is -1.
    auto keep = [](Integer a, Integer b, Integer pos, Integer count, Integer end) -> Integer {
        if (count >= 0 || a < pos || b >= pos - count) return -1;
        return pos - count <= end ? pos - count : pos > 0 ? pos - 1 : -1;
    };
    for (std::size_t t = first; t < last;) {
        const Byte id = BaseToken(GetByteAt(t));
        // The three bytes are the MEMFUNC id and its 16-bit length. The tokens it covers follow
        // directly, so the loop steps into them instead of over them.
        if (id == 0x29) t += 3;
        else if (id == 0x10) t += 1;
        else if (id != 0x3B || t + 11 > last) return;
        else {
            // An area on another sheet is not touched by this deletion.
            if (sheetInfo.GetSheet(GetWordAt(t + 1)) == sheetInfo.InsertSheet) {
                const Integer r1 = GetWordAt(t + 3), r2 = GetWordAt(t + 5);
                const Integer c1 = GetByteAt(t + 7), c2 = GetByteAt(t + 9);
                // Columns 0 to 255 mean whole rows, so the rows are what may be lost. An area over
                // the entire sheet takes this branch too.
                if (c1 == 0 && c2 == 255) {
                    if (const Integer row = keep(r1, r2, rowPos, rowCount, 65535); row >= 0) {
                        SetWordAt(t + 3, Word(row));
                        SetWordAt(t + 5, Word(row));
                    }
                } else if (r1 == 0 && r2 == 65535) {
                    if (const Integer col = keep(c1, c2, colPos, colCount, 255); col >= 0) {
                        // The high byte holds the flag bits of the reference and must survive the
                        // new column number.
                        SetWordAt(t + 7, Word((GetWordAt(t + 7) & 0xFF00) | col));
                        SetWordAt(t + 9, Word((GetWordAt(t + 9) & 0xFF00) | col));
                    }
                }
            }
            t += 11;
        }
    }
}

bool TNameRecord::ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                           const TSheetInfo& sheetInfo) {
    // Must run before the walk: it puts the titles on a surviving line in the old numbering, and
    // the walk then moves that line with the others. After the walk the deleted area could no
    // longer be recognised.
    KeepPrintTitles(rowPos, rowCount, colPos, colCount, sheetInfo);
    bool reachChanged = false;
    Walk([&](std::vector<Byte>& d, std::size_t a, std::size_t b) {
        ::ArrangeInsertRowsAndCols(d, a, b, rowPos, rowCount, 0, colPos, colCount, 0, sheetInfo, true, &reachChanged);
    });
    return reachChanged;
}

void TNameRecord::ArrangeInsertSheets(Integer firstSheet, Integer count) {
    // A workbook-wide name has RangeSheet -1 and stays so. A name of sheet 2 holds the word 3; one
    // sheet inserted at 1 makes it 4.
    if (RangeSheet() >= 0 && RangeSheet() >= firstSheet) IncWordAt(8, count, MaxNameSheet);
}

void TNameRecord::ArrangeCopySheet(const TSheetInfo& sheetInfo) {
    Walk([&](std::vector<Byte>& d, std::size_t a, std::size_t b) { ::ArrangeInsertSheets(d, a, b, sheetInfo); });
    // The copy belongs to the new sheet alone, even when the name copied was workbook-wide.
    SetWordAt(8, Word(sheetInfo.InsertSheet + 1));
}

// Answers positions in the list plus one, the numbering that name tokens use.
std::vector<Word> TNameRecordList::ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos,
                                                            Integer colCount, const TSheetInfo& sheetInfo) {
    std::vector<Word> changed;
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->ArrangeInsertRowsAndCols(rowPos, rowCount, colPos, colCount, sheetInfo)) changed.push_back(Word(i + 1));
    return changed;
}

std::vector<Byte> TNameRecord::Formula() const {
    std::vector<Byte> f{Byte(TokenLength()), Byte(TokenLength() >> 8)};
    // Copies to the end of the body, not just to the end of the tokens, so that the data of array
    // constants comes along. In the result the tokens start at 2.
    f.insert(f.end(), data_.begin() + std::ptrdiff_t(TokensAt()), data_.end());
    return f;
}

// Unlike Walk, this raises nothing when the tokens cannot be walked: the name then counts as one
// that reaches other cells.
bool TNameRecord::RenumberNames(const TSheetInfo& sheetInfo) {
    bool lost = false;
    try {
        const std::size_t first = TokensAt(), last = first + TokenLength();
        data_.Edit([&](std::vector<Byte>& d) { ::RenumberNames(d, first, last, sheetInfo, &lost); });
    } catch (const EWorkbookException&) {
        return true;
    }
    return lost;
}

std::vector<TNameRecordList::TNameCopy> TNameRecordList::InsertSheets(Integer source, Integer dest, Integer count,
                                                                      const TSheetInfo& sheetInfo) {
    const int existing = Count();
    std::vector<std::unique_ptr<TBaseRecord>> copies;
    std::vector<TNameCopy> made;
    // A negative source copies nothing, and the sheets of the existing names are still moved
    // below. The number of names is fixed beforehand.
    for (int i = 0; source >= 0 && i < existing; ++i) {
        const TNameRecord* name = Items(i);
        // RangeSheet is still in the old numbering here and is compared with source; a sheet found
        // through GetSheet is compared with FormulaSheet, the source's index after the insertion.
        const bool belongs = name->RangeSheet() == source ||
                             (name->RangeSheet() < 0 && sheetInfo.GetSheet &&
                              name->RefersToSheet(sheetInfo.GetSheet) == sheetInfo.FormulaSheet);
        for (int k = 0; belongs && k < count; ++k) {
            copies.push_back(TBaseRecord::CopyTo(name));
            // The copy is already in the vector, so its size gives a 1-based index. With 3 names,
            // the second one copied twice for dest 4 yields {2, 4, 4} and {2, 5, 5}.
            made.push_back({Word(i + 1), Word(existing + copies.size()), dest + k});
        }
    }
    // Every copy is known before any is moved: a copied name that names another copied name
    // names that name's copy for the same sheet.
    for (std::size_t c = 0; c < copies.size(); ++c) {
        TSheetInfo info = sheetInfo;
        info.InsertSheet = made[c].Sheet;
        // A name that was not copied for this sheet keeps its index.
        info.RenameName = [&made, sheet = made[c].Sheet](Word name) {
            for (const auto& m : made)
                if (m.From == name && m.Sheet == sheet) return m.To;
            return name;
        };
        static_cast<TNameRecord&>(*copies[c]).ArrangeCopySheet(info);
    }
    // Before the copies are added, since they already carry their final sheets: a copy for dest
    // would otherwise count as a name at or after dest and be moved once more.
    ArrangeInsertSheets(dest, count);
    for (auto& c : copies) Add(c.release());
    return made;
}

void TNameRecordList::ArrangeInsertSheets(Integer firstSheet, Integer count) {
    for (int i = 0; i < Count(); ++i) Items(i)->ArrangeInsertSheets(firstSheet, count);
}

// ---- SHRFMLA ----------------------------------------------------------------------------

TShrFmlaRecord::TShrFmlaRecord(Word id, TRecordBody body) : TBaseRecord(id, std::move(body)) {
    // The length word at 8 can be read only after the first check.
    RequireSize(10);
    RequireSize(10 + std::size_t(GetWordAt(8)));
}

TBaseRecord* TShrFmlaRecord::DoCopyTo() const {
    auto* copy = static_cast<TShrFmlaRecord*>(TBaseRecord::DoCopyTo());
    // The key is not in the body, so the base copy does not bring it.
    copy->Key = Key;
    return copy;
}

// Sorts only on the first search after an Add, which makes loading many records cheap. Sorting
// reorders the list, so an index found earlier no longer holds after a further Add and Find.
bool TShrFmlaRecordList::Find(Cardinal key, int& index) {
    if (!sorted_) {
        TList::Sort([](void* a, void* b) {
            const Cardinal x = static_cast<TShrFmlaRecord*>(AsRecord(a))->Key;
            const Cardinal y = static_cast<TShrFmlaRecord*>(AsRecord(b))->Key;
            // Compared, not subtracted: the difference of two unsigned 32-bit keys may not fit the
            // signed result.
            return x < y ? -1 : x > y ? 1 : 0;
        });
        sorted_ = true;
    }
    return SortedFind(Count(), index, [&](int i) {
        const Cardinal k = Items(i)->Key;
        return k < key ? -1 : k == key ? 0 : 1;
    });
}

// ---- ARRAY ------------------------------------------------------------------------------

TArrayRecord::TArrayRecord(Word id, TRecordBody body) : TBaseRecord(id, std::move(body)) {
    RequireSize(14);
    RequireSize(14 + std::size_t(GetWordAt(12)));
}

void TArrayRecord::ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                            const TSheetInfo& sheetInfo, bool* reachChanged) {
    // Tokens and range are changed in a copy, so an exception from either step leaves the record
    // as it was.
    std::vector<Byte> b = data_.ToVector();
    ::ArrangeInsertRowsAndCols(b, 14, 14 + GetWordAt(12), rowPos, rowCount, 0, colPos, colCount, 0, sheetInfo, false,
                               reachChanged);
    // The references may point at any sheet, but the range lies on the formula's own sheet and
    // moves only when the lines change there.
    if (sheetInfo.InsertSheet == sheetInfo.FormulaSheet) MoveRangeHeader(b, rowPos, rowCount, colPos, colCount);
    SetData(std::move(b));
}

void TArrayRecord::ArrangeCopyRowsAndCols(Integer rowOffset, Integer colOffset) {
    std::vector<Byte> b = data_.ToVector();
    ::ArrangeInsertRowsAndCols(b, 14, 14 + GetWordAt(12), 0, 0, rowOffset, 0, 0, colOffset, TSheetInfo{}, true);
    MoveRangeHeader(b, 0, rowOffset, 0, colOffset);
    SetData(std::move(b));
}

void TArrayRecord::RenumberNames(const TSheetInfo& sheetInfo, bool& lost) {
    std::vector<Byte> b = data_.ToVector();
    ::RenumberNames(b, 14, 14 + GetWordAt(12), sheetInfo, &lost);
    SetData(std::move(b));
}

// ---- TABLE ------------------------------------------------------------------------------

TTableRecord::TTableRecord(Word id, TRecordBody body) : TBaseRecord(id, std::move(body)) {
    // The second input cell ends at byte 15.
    RequireSize(16);
    SetByteAt(6, GetByteAt(6) | 0x03);  // always calculate, calculate on open
}

// Tests the old values and writes into a copy, so a failing increment leaves b untouched. Each end
// moves on its own: rows 4..6 with two rows inserted at 5 become 4..8. An end of 0xFFFF or 0xFF is
// a marker and does not move.
void MoveRangeHeader(std::vector<Byte>& b, Integer rowFrom, Integer rowDelta, Integer colFrom, Integer colDelta) {
    std::vector<Byte> moved = b;
    for (std::size_t at : {0, 2})
        if (GetWord(b, at) != 0xFFFF && GetWord(b, at) >= rowFrom) IncWord(moved, at, rowDelta, 65535);
    for (std::size_t at : {4, 5})
        if (b.at(at) != 0xFF && b[at] >= colFrom) IncByte(moved, at, colDelta, 255);
    b = std::move(moved);
}

// The range and the two input cells are treated differently: a range pushed off the sheet raises,
// while an input cell that leaves it has both its words set to 0xFFFF. An input row 3 with rowFrom
// 2 and a delta of -4 would become -1 and is marked that way.
void TTableRecord::Move(Integer rowFrom, Integer rowDelta, Integer colFrom, Integer colDelta) {
    // Checked first, written after: a range pushed out of the sheet changes nothing.
    std::vector<Byte> b = data_.ToVector();
    MoveRangeHeader(b, rowFrom, rowDelta, colFrom, colDelta);
    for (std::size_t at : {8, 12}) {
        Integer row = GetWordAt(at), col = GetWordAt(at + 2);
        bool out = false;
        // A cell already marked with 0xFFFF is passed over, so it does not come back as a real
        // position.
        if (row != 0xFFFF && row >= rowFrom) {
            row += rowDelta;
            out = row < 0 || row > 65535;
        }
        if ((col & 0xFF) != 0xFF && (col & 0xFF) >= colFrom) {
            col += colDelta;
            out = out || col < 0 || col > 255;
        }
        ::SetWord(b, at, out ? 0xFFFF : Word(row));
        ::SetWord(b, at + 2, out ? 0xFFFF : Word(col));
    }
    SetData(std::move(b));
}

void TTableRecord::ArrangeCopyRowsAndCols(Integer rowOffset, Integer colOffset) { Move(0, rowOffset, 0, colOffset); }

void TTableRecord::ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount) {
    Move(rowPos, rowCount, colPos, colCount);
}

// ---- FORMULA ----------------------------------------------------------------------------

namespace {
constexpr std::size_t FormulaTokens = 22;
constexpr Word CalcOnOpen = 0x0002;
constexpr Byte TokenExp = 0x01, TokenTbl = 0x02;

// A STRING record is dropped when it stands alone in a list; the formula that owns it
// writes it through the plain record's save.
Int64 WholeSize(const TBaseRecord* r) { return r ? r->TBaseRecord::TotalSize() : 0; }
}  // namespace

// Needs at least 14 readable bytes; the caller checks the size. A last word of 0xFFFF says that
// the eight bytes are no number: byte 6 then gives the kind and byte 8 the value. So 01 00 01 00
// 00 00 FF FF is the boolean true.
TBiffVariant StoredFormulaResult(const Byte* body) {
    if (le::Load16(body + 12) != 0xFFFF) return le::LoadDouble(body + 6);
    switch (body[6]) {
    case 0:  // text: the STRING record that follows brings it
    case 3: return WideString();
    case 1: return body[8] == 1;
    case 2:
        switch (body[8]) {
        case 0x00: case 0x07: case 0x0F: case 0x17: case 0x1D: case 0x24: case 0x2A:
            return TBoolErrRecord::ErrcodeToString(body[8]);
        default: return {};  // no error a formula can give
        }
    default: return {};
    }
}

// Each size is checked before the bytes it covers are read, and the first token is looked at only
// when there is one.
bool KeepsLoadedFormula(const Byte* body, std::size_t size) {
    if (size < FormulaTokens) return false;
    const std::size_t tokens = le::Load16(body + 20);
    if (size < FormulaTokens + tokens) return false;
    return tokens == 0 || (body[FormulaTokens] != TokenExp && body[FormulaTokens] != TokenTbl);
}

namespace {
// "Not calculated": an empty text, which readers that do not calculate show as an empty
// cell (no number, no error), and the mark to calculate on open.
void SetNotCalculated(TRecordBody& body) {
    body.Edit([](std::vector<Byte>& b) {
        // Kind 3 with the 0xFFFF mark is what StoredFormulaResult reads back as an empty text.
        b[6] = 3;
        std::fill(b.begin() + 7, b.begin() + 12, 0);
        ::SetWord(b, 12, 0xFFFF);
        ::SetWord(b, 14, GetWord(b, 14) | CalcOnOpen);
    });
}
}  // namespace

// Sets the same bit as the record's constructor, so a kept body and one read into a record are
// saved alike.
void MarkLoadedFormula(Byte* body) { le::Store16(body + 14, Word(le::Load16(body + 14) | CalcOnOpen)); }

TFormulaRecord::TFormulaRecord(Word id, TRecordBody body) : TCellRecord(id, std::move(body)) {
    RequireSize(FormulaTokens);
    RequireSize(FormulaTokens + TokenLength());
    // For a text result this is still empty; SetStringRecord fills it in when the STRING record
    // arrives.
    value_ = StoredFormulaResult(data_.data());
    SetWordAt(14, GetWordAt(14) | CalcOnOpen);
}

TFormulaRecord::TFormulaRecord(Word row, Word column, Word xf, const std::vector<Byte>& tokens,
                               const TBiffVariant& value)
    : TCellRecord(BiffIds::FORMULA, Word(20 + tokens.size()), row, column, xf) {
    // The tokens bring their own length word, which lands at 20 and puts the first token at 22. A
    // length of 3 and its three bytes make a body of 25.
    std::copy(tokens.begin(), tokens.end(), data_.begin() + 20);
    if (std::holds_alternative<bool>(value)) {
        SetByteAt(6, 1);
        SetByteAt(8, std::get<bool>(value) ? 1 : 0);
        SetWordAt(12, 0xFFFF);
        value_ = value;
    } else if (std::holds_alternative<Int64>(value) || std::holds_alternative<double>(value) ||
               std::holds_alternative<TDateTime>(value)) {
        SetDoubleAt(6, VarToDouble(value));
        value_ = VarToDouble(value);
    } else {
        // Text ends up here too: the body alone cannot hold it, and value_ stays empty.
        SetNotCalculated(data_);
    }
}

TFormulaRecord::~TFormulaRecord() = default;

// There is one follower and its id decides the cast, so at most one of ArrayRecord and TableRecord
// answers a record.
TArrayRecord* TFormulaRecord::ArrayRecord() const {
    return Follower() && Follower()->Id() == BiffIds::ARRAY ? static_cast<TArrayRecord*>(Follower()) : nullptr;
}

TTableRecord* TFormulaRecord::TableRecord() const {
    return Follower() && Follower()->Id() == BiffIds::TABLE ? static_cast<TTableRecord*>(Follower()) : nullptr;
}

void TFormulaRecord::SetStringRecord(std::unique_ptr<TBaseRecord> record) {
    // The text goes into value_ in either case; when the record is not kept, it is freed on
    // return.
    const TBaseRecord* r = record.get();
    std::size_t pos = 0;
    value_ = TBiffString(2, r, pos).GetValue();
    // Written back only while the stored result says "text".
    if (GetWordAt(12) == 0xFFFF && GetByteAt(6) == 0) string_ = std::move(record);
}

bool TFormulaRecord::IsExp(Cardinal& key) const {
    // The token is its id at 22, the row at 23 and the column at 25, so 27 bytes are needed. For
    // the master cell B3 (row 2, column 1) the key is 0x10002.
    if (TokenLength() != 5 || DataSize() < 27 || GetByteAt(FormulaTokens) != TokenExp) return false;
    key = Cardinal(GetWordAt(25)) << 16 | GetWordAt(23);
    return true;
}

// The body is passed by value, so a failing walk leaves the record alone. The error names the cell
// counted from 1.
template <class F>
std::vector<Byte> TFormulaRecord::Walked(std::vector<Byte> body, F walk) const {
    try {
        walk(body, FormulaTokens, FormulaTokens + GetWord(body, 20));
    } catch (const ETokenException& e) {
        RaiseWorkbook(BiffFormulaMessages::ErrBadFormula, GetRow() + 1, GetColumn() + 1, e.Token);
    }
    return body;
}

void TFormulaRecord::TakeTokens(std::vector<Byte> body, bool sameCells) {
    // Unchanged tokens keep everything: result, STRING record and cached value.
    if (body == data_) return;
    if (sameCells) {
        // References moved with their cells: the result holds; other programs are still
        // asked to calculate on open.
        ::SetWord(body, 14, GetWordAt(14) | CalcOnOpen);
        SetData(std::move(body));
        return;
    }
    // Other cells, another result: what the file said is no longer the formula's value.
    SetData(std::move(body));
    // After SetData, because the new body still carries the old result bytes.
    ForgetResult();
}

void TFormulaRecord::ForgetResult() {
    SetNotCalculated(data_);
    // The result no longer says "text", so a STRING record must not be written after it.
    string_.reset();
}

void TFormulaRecord::MixShared(const std::vector<Byte>& sharedBody) {
    // The cell keeps its first 20 bytes (position, format, result, options). The shared body from
    // 8 on starts with the token length, which therefore falls on 20 and its tokens on 22. The
    // size check guards that offset of 8.
    std::vector<Byte> body(data_.begin(), data_.begin() + 20);
    if (sharedBody.size() < 10) RaiseWorkbook(ErrExcelInvalid);
    body.insert(body.end(), sharedBody.begin() + 8, sharedBody.end());
    const Integer row = GetRow(), col = GetColumn();
    // The same formula written out for this cell: the stored result still holds.
    SetData(Walked(std::move(body), [&](std::vector<Byte>& d, std::size_t a, std::size_t b) {
        ArrangeSharedFormulas(d, a, b, row, col);
    }));
}

void TFormulaRecord::ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                              const TSheetInfo& sheetInfo) {
    bool reachChanged = false;
    // The walks come before the cell itself moves, so an error names the cell where it still
    // stands.
    std::vector<Byte> body = Walked(data_.ToVector(), [&](std::vector<Byte>& d, std::size_t a, std::size_t b) {
        ::ArrangeInsertRowsAndCols(d, a, b, rowPos, rowCount, 0, colPos, colCount, 0, sheetInfo, false,
                                   &reachChanged);
    });
    if (ArrayRecord()) {
        try {
            ArrayRecord()->ArrangeInsertRowsAndCols(rowPos, rowCount, colPos, colCount, sheetInfo, &reachChanged);
        } catch (const ETokenException& e) {
            RaiseWorkbook(BiffFormulaMessages::ErrBadFormula, GetRow() + 1, GetColumn() + 1, e.Token);
        }
    }
    const bool ownSheet = sheetInfo.InsertSheet == sheetInfo.FormulaSheet;
    if (TableRecord() && ownSheet) TableRecord()->ArrangeInsertRowsAndCols(rowPos, rowCount, colPos, colCount);
    // An array's own tokens (a tExp) may stay as they are while its ARRAY record's change.
    if (reachChanged && body == data_) ForgetResult();
    TakeTokens(std::move(body), !reachChanged);
    TCellRecord::ArrangeInsertRowsAndCols(rowPos, rowCount, colPos, colCount, sheetInfo);
    // Called after the base class step, so the callback gets the position the cell has from now
    // on.
    if (reachChanged && sheetInfo.ResultReset) sheetInfo.ResultReset(GetRow(), GetColumn());
}

void TFormulaRecord::ArrangeCopyRowsAndCols(Integer rowOffset, Integer colOffset) {
    std::vector<Byte> body = Walked(data_.ToVector(), [&](std::vector<Byte>& d, std::size_t a, std::size_t b) {
        ::ArrangeInsertRowsAndCols(d, a, b, 0, 0, rowOffset, 0, 0, colOffset, TSheetInfo{}, true);
    });
    if (ArrayRecord()) {
        try {
            ArrayRecord()->ArrangeCopyRowsAndCols(rowOffset, colOffset);
        } catch (const ETokenException& e) {
            RaiseWorkbook(BiffFormulaMessages::ErrBadFormula, GetRow() + 1, GetColumn() + 1, e.Token);
        }
    }
    if (TableRecord()) TableRecord()->ArrangeCopyRowsAndCols(rowOffset, colOffset);
    // Changed tokens here mean other cells, so the result is reset.
    TakeTokens(std::move(body));
    TCellRecord::ArrangeCopyRowsAndCols(rowOffset, colOffset);
}

void TFormulaRecord::ArrangeCopySheet(const TSheetInfo& sheetInfo) {
    TakeTokens(Walked(data_.ToVector(), [&](std::vector<Byte>& d, std::size_t a, std::size_t b) {
        ::ArrangeInsertSheets(d, a, b, sheetInfo);
    }));
}

bool TFormulaRecord::RenumberNames(const TSheetInfo& sheetInfo) {
    bool lost = false;
    std::vector<Byte> body = data_.ToVector();
    try {
        ::RenumberNames(body, FormulaTokens, FormulaTokens + GetWord(body, 20), sheetInfo, &lost);
        // Inside the same try: when the array's tokens fail, the formula's own new indexes are
        // dropped as well.
        if (ArrayRecord()) ArrayRecord()->RenumberNames(sheetInfo, lost);
    } catch (const EWorkbookException&) {
        lost = true;
        // With the old bytes back, TakeTokens finds nothing to do and only the reset below takes
        // effect.
        body = data_.ToVector();
    }
    // Names that only moved in the list leave the cells reached as they were.
    TakeTokens(std::move(body), true);
    // Must follow TakeTokens, which puts back a body with the old result in it.
    if (lost) ForgetResult();
    return lost;
}

void TFormulaRecord::SaveToStream(TStream* stream) {
    TBaseRecord::SaveToStream(stream);  // with its ARRAY or TABLE record
    // The STRING record comes last, behind the ARRAY or TABLE record.
    if (string_) string_->TBaseRecord::SaveToStream(stream);
}

// Has to count exactly what SaveToStream writes, the STRING record included.
Int64 TFormulaRecord::TotalSize() const { return TBaseRecord::TotalSize() + WholeSize(string_.get()); }

TBaseRecord* TFormulaRecord::DoCopyTo() const {
    auto* copy = static_cast<TFormulaRecord*>(TBaseRecord::DoCopyTo());
    // The cached value and the STRING record live outside the body, so they are copied by hand;
    // the copy owns its own STRING record.
    copy->value_ = value_;
    copy->string_ = CopyTo(string_.get());
    return copy;
}
