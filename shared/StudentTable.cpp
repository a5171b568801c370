/*
 * Describes the student register, generates its full grid of empty slots and translates status,
 * type and sex codes to words and back. The word lists keep an empty entry at index 0, so 0 and
 * empty text mean "none" in both directions. Forms reach the slots either by a query for one class
 * or by locating a single grade, class and number.
 */
#include "shared/StudentTable.h"

namespace student {

const char* const kTableName = "student.dbf";

const char* const HAK = "HAK";
const char* const BAN = "BAN";
const char* const BUN = "BUN";
const char* const NAME = "NAME";
const char* const JAEHAK = "JAEHAK";
const char* const JUMIN = "JUMIN";
const char* const SEX = "SEX";
const char* const SKILL = "SKILL";
const char* const ORINUM = "ORINUM";
const char* const NEISNUM = "NEISNUM";
const char* const ZIP = "ZIP";
const char* const JUSO = "JUSO";
const char* const BOHOJA = "BOHOJA";
const char* const BIGO = "BIGO";
const char* const GITA = "GITA";

const char* const kSlotKey = "HAK;BAN;BUN";

const std::vector<TDbfFieldDef>& Layout() {
    static const std::vector<TDbfFieldDef> fields = [] {
        // HAK, BAN and BUN must stay the first three fields, because the rows from TemplateRecords
        // carry only those three values.
        std::vector<TDbfFieldDef> f = {
            DbfField(HAK, 'N', 2),      DbfField(BAN, 'N', 2),     DbfField(BUN, 'N', 2),
            DbfField(NAME, 'C', 20),    DbfField(JAEHAK, 'N', 2),  DbfField(JUMIN, 'C', 14),
            DbfField(SEX, 'N', 2),      DbfField(SKILL, 'N', 2),   DbfField(ORINUM, 'C', 8),
            DbfField(NEISNUM, 'C', 10), DbfField(ZIP, 'C', 7),     DbfField(JUSO, 'C', 160),
            DbfField(BOHOJA, 'C', 10),  DbfField(BIGO, 'C', 10),   DbfField(GITA, 'C', 20)};
        dbf::LayOut(f);
        return f;
    }();
    return fields;
}

// Kept by hand beside Layout: a personal column added there must be added here too, or clearing a
// slot leaves its old value behind.
const std::vector<const char*>& PersonalFields() {
    static const std::vector<const char*> fields = {NAME, JAEHAK, JUMIN, SEX, SKILL, ORINUM,
                                                    NEISNUM, ZIP, JUSO, BOHOJA, BIGO, GITA};
    return fields;
}

std::vector<std::vector<AnsiString>> TemplateRecords() {
    std::vector<std::vector<AnsiString>> rows;
    rows.reserve(kSlotCount);
    // Slots follow each other without gaps, so a row's index is (g - 1) x 2400 + (c - 1) x 80 + (n
    // - 1). Grade 2, class 3, number 5 is row 2400 + 160 + 4 = 2564.
    for (int g = 1; g <= kGrades; ++g)
        for (int c = 1; c <= kMaxClasses; ++c)
            for (int n = 1; n <= kNumbersPerClass; ++n)
                rows.push_back({IntToStr(g), IntToStr(c), IntToStr(n)});
    return rows;
}

// The position is the stored code, and IsAttending and IsTransferType test ranges of it, so
// reordering would change the meaning of existing records.
const char* const StatusWords[kStatusCount + 1] = {"",     "재학", "전입", "편입학", "재입학",
                                                   "복학", "면제", "자퇴", "전출",   "유예"};
// Position is the stored code here too; WriteAll also fills spctype.dbf from this list.
const char* const TypeWords[kTypeCount + 1] = {"",        "일반학생", "특기생A", "특기생B",
                                               "특기생C", "특기생D",  "특기생E"};
const char* const SexWords[3] = {"", "남", "여"};

namespace {

int IndexIn(const char* const* words, int count, const AnsiString& word) {
    // Starts at 1 to pass over the empty entry. The match is exact, so a word with stray blanks
    // gives 0.
    for (int i = 1; i <= count; ++i)
        if (word == words[i]) return i;
    return 0;
}

}  // namespace

int StatusCode(const AnsiString& word) {
    return IndexIn(StatusWords, kStatusCount, word);
}

int TypeCode(const AnsiString& word) {
    return IndexIn(TypeWords, kTypeCount, word);
}

int SexCode(const AnsiString& word) {
    return IndexIn(SexWords, 2, word);
}

AnsiString StatusWord(int code) {
    return (code >= 1 && code <= kStatusCount) ? StatusWords[code] : "";
}

AnsiString TypeWord(int code) {
    return (code >= 1 && code <= kTypeCount) ? TypeWords[code] : "";
}

AnsiString SexWord(int code) {
    return (code >= 1 && code <= 2) ? SexWords[code] : "";
}

bool IsAttending(int status) {
    return status >= 1 && status <= 5;
}

bool IsTransferType(int status) {
    return status >= 2 && status <= 5;
}

bool IsSpecialSkill(int type) {
    return type >= 2 && type <= 6;
}

int SexFromJumin(const AnsiString& jumin) {
    // Six digits, a dash and one more digit make eight characters; shorter text has no index 7 to
    // read.
    if (jumin.size() < 8) return 0;
    char c = jumin[7];
    return c == '1' ? 1 : c == '2' ? 2 : 0;
}

AnsiString ClassQueryText(int grade, int cls) {
    return Format("Select * from student where student.hak = %d and student.ban = %d", grade, cls);
}

bool LocateSlot(TDataSet* table, int grade, int cls, int number) {
    // The values must stand in the order of the fields in kSlotKey.
    return table->Locate(kSlotKey, {TDBValue(grade), TDBValue(cls), TDBValue(number)}, loPartialKey);
}

}  // namespace student
