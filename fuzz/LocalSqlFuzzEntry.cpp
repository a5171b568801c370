// The local SQL: statements and filters over a small table held in memory.
#include <memory>

#include "FuzzEntries.h"
#include "platform/db/LocalSql.h"

namespace {

// Builds four rows that mix filled and empty fields, a negative score and a leap day, so that
// conditions meet blanks as well as ordinary values.
std::shared_ptr<TMemoryStore> SmallTable() {
    std::vector<TDbfFieldDef> fields = {DbfField("NAME", 'C', 10), DbfField("HAK", 'N', 2), DbfField("SCORE", 'N', 6, 2),
                                        DbfField("BIRTH", 'D', 8), DbfField("OK", 'L', 1)};
    dbf::LayOut(fields);
    auto table = std::make_shared<TMemoryStore>("t.dbf", fields);
    const char* const rows[][5] = {{"kim", "1", "90.5", "20100301", "T"},
                                   {"lee", "2", "", "", "F"},
                                   {"", "", "-3", "19991231", ""},
                                   {"park", "1", "100", "20000229", "Y"}};
    // One buffer serves all rows. Each pass encodes all five fields, empty ones included, before
    // the record is appended.
    std::vector<char> rec(std::size_t(table->RecordLength()), ' ');
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < fields.size(); ++i)
            dbf::EncodeFromText(rec.data() + table->Fields()[i].Offset, table->Fields()[i], row[i]);
        table->Append(rec.data());
    }
    return table;
}

}  // namespace

int ZvFuzzLocalSqlInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // Built on the first non-empty input and kept for the life of the process, so later inputs
    // work on the same store, also after RunUpdate has run on it.
    static const std::shared_ptr<TMemoryStore> table = SmallTable();
    const AnsiString text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Every parameter gets the same value, of a kind the first byte picks.
    const TDBValue param = (data[0] & 2) ? TDBValue(AnsiString("kim")) : TDBValue(1);
    // Any name resolves, since the result is never null. The pointer refers to the local param,
    // which outlives every use below.
    auto lookup = [&](const AnsiString&) -> const TDBValue* { return &param; };
    try {
        // Bit 0 chooses between a whole statement and a bare condition, bit 1 the parameter, bit 2
        // a switch of the condition. A first byte of 3 runs a statement with "kim"; 4 tests a
        // condition with the number 1 and the switch on.
        if (data[0] & 1) {
            localsql::TStatement st = localsql::Parse(text);
            localsql::ParamNames(text);
            if (st.Kind == localsql::TStatement::Select) {
                auto result = localsql::RunSelect(st, *table, lookup);
                for (int i = 0; i < result->RecordCount(); ++i) result->Record(i);
            } else {
                // Every kind other than Select takes this path.
                localsql::RunUpdate(st, *table, lookup);
            }
        } else {
            auto expr = localsql::ParseCondition(text);
            // The condition is built once and then matched against each row in turn.
            localsql::TCondition cond(*expr, table->Fields(), nullptr, lookup, (data[0] & 4) != 0, text);
            for (int i = 0; i < table->RecordCount(); ++i) cond.Matches(table->Record(i));
        }
    } catch (const Exception&) {
    }
    return 0;
}
