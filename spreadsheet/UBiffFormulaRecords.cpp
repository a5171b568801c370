#include "spreadsheet/UBiffFormulaRecords.h"

#include "spreadsheet/BiffFormulaMessages.h"
#include "spreadsheet/SortedFind.h"
#include "spreadsheet/UBiffBaseRecords_p.h"
#include "spreadsheet/UBiffTokenArray.h"

using namespace BiffMessages;

namespace {
constexpr const char* ErrBadName = "Error in Worksheet name: \"%s\". Token Id: 0x%2x";
constexpr Integer MaxNameSheet = 251;

const TRecordHandler FormulaHandlers[] = {
    {BiffIds::NAME, MakeRecord<TNameRecord>},
    {BiffIds::SHRFMLA, MakeRecord<TShrFmlaRecord>},
};
}  // namespace

TRecordHandlerSlice FormulaRecordHandlers() { return SliceOf(FormulaHandlers); }

// ---- NAME -------------------------------------------------------------------------------

TNameRecord::TNameRecord(Word id, std::vector<Byte> body) : TBaseRecord(id, std::move(body)) {
    RequireSize(15);
    RequireSize(TokensAt() + TokenLength());
}

WideString TNameRecord::Name() const {
    WideString text;
    GetSimpleString(false, data_, 14, true, NameLength(), text);
    return text;
}

// The first token decides: a 3-D area (0x3B in any class) gives rows at +3 and +5 and
// columns at +7 and +9; a 3-D reference (0x3A) its one row at +3 and column at +5.
Integer TNameRecord::Field(int i) const {
    if (TokenLength() == 0) return -1;
    const std::size_t t = TokensAt();
    const Byte id = BaseToken(GetByteAt(t));
    if (id == 0x3B && TokenLength() >= 11) return i < 2 ? GetWordAt(t + 3 + 2 * i) : GetByteAt(t + 7 + 2 * (i - 2));
    if (id == 0x3A && TokenLength() >= 7) return i < 2 ? GetWordAt(t + 3) : GetByteAt(t + 5);
    return -1;
}

void TNameRecord::SetField(int i, Integer v) {
    if (TokenLength() == 0) return;
    const std::size_t t = TokensAt();
    if (BaseToken(GetByteAt(t)) == 0x3A && TokenLength() >= 7) {
        // The reference becomes an area of that one cell.
        std::vector<Byte> body = data_;
        const Word row = GetWordAt(t + 3), col = GetWordAt(t + 5);
        body.insert(body.begin() + std::ptrdiff_t(t + 5), 4, 0);
        body[t] = Byte(body[t] + 1);
        ::SetWord(body, 4, Word(TokenLength() + 4));
        ::SetWord(body, t + 3, row);
        ::SetWord(body, t + 5, row);
        ::SetWord(body, t + 7, col);
        ::SetWord(body, t + 9, col);
        SetData(std::move(body));
    }
    if (BaseToken(GetByteAt(t)) == 0x3B && TokenLength() >= 11) SetWordAt(t + 3 + 2 * std::size_t(i), Word(v));
}

Integer TNameRecord::RefersToSheet(const std::function<Integer(Word)>& getSheet) const {
    if (TokenLength() == 0 || !getSheet) return -1;
    const std::size_t t = TokensAt();
    const Byte id = BaseToken(GetByteAt(t));
    if ((id == 0x3A || id == 0x3B) && TokenLength() >= 3) return getSheet(GetWordAt(t + 1));
    return -1;
}

template <class F>
void TNameRecord::Walk(F walk) {
    try {
        walk(data_, TokensAt(), TokensAt() + TokenLength());
    } catch (const ETokenException& e) {
        RaiseWorkbook(ErrBadName, cp949::FromWide(Name()), e.Token);
    }
}

void TNameRecord::ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                           const TSheetInfo& sheetInfo) {
    Walk([&](std::vector<Byte>& d, std::size_t a, std::size_t b) {
        ::ArrangeInsertRowsAndCols(d, a, b, rowPos, rowCount, 0, colPos, colCount, 0, sheetInfo, true);
    });
}

void TNameRecord::ArrangeInsertSheets(Integer firstSheet, Integer count) {
    if (RangeSheet() >= 0 && RangeSheet() >= firstSheet) IncWord(data_, 8, count, MaxNameSheet);
}

void TNameRecord::ArrangeCopySheet(const TSheetInfo& sheetInfo) {
    Walk([&](std::vector<Byte>& d, std::size_t a, std::size_t b) { ::ArrangeInsertSheets(d, a, b, sheetInfo); });
    SetWordAt(8, Word(sheetInfo.InsertSheet + 1));
}

void TNameRecordList::ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                               const TSheetInfo& sheetInfo) {
    for (int i = 0; i < Count(); ++i) Items(i)->ArrangeInsertRowsAndCols(rowPos, rowCount, colPos, colCount, sheetInfo);
}

void TNameRecordList::ArrangeInsertSheets(Integer firstSheet, Integer count) {
    for (int i = 0; i < Count(); ++i) Items(i)->ArrangeInsertSheets(firstSheet, count);
}

// ---- SHRFMLA ----------------------------------------------------------------------------

TShrFmlaRecord::TShrFmlaRecord(Word id, std::vector<Byte> body) : TBaseRecord(id, std::move(body)) {
    RequireSize(10);
    RequireSize(10 + std::size_t(GetWordAt(8)));
}

TBaseRecord* TShrFmlaRecord::DoCopyTo() const {
    auto* copy = static_cast<TShrFmlaRecord*>(TBaseRecord::DoCopyTo());
    copy->Key = Key;
    return copy;
}

bool TShrFmlaRecordList::Find(Cardinal key, int& index) {
    if (!sorted_) {
        TList::Sort([](void* a, void* b) {
            const Cardinal x = static_cast<TShrFmlaRecord*>(AsRecord(a))->Key;
            const Cardinal y = static_cast<TShrFmlaRecord*>(AsRecord(b))->Key;
            return x < y ? -1 : x > y ? 1 : 0;
        });
        sorted_ = true;
    }
    return SortedFind(Count(), index, [&](int i) {
        const Cardinal k = Items(i)->Key;
        return k < key ? -1 : k == key ? 0 : 1;
    });
}
