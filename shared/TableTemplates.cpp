/*
 * Creates the seven starting tables of a data folder. Each nested namespace holds a table's file
 * name and column layout, and some add starting records; the school record and the student
 * register bring theirs from their own units. WriteAll joins name, layout and rows and hands them
 * to TDbfFile::Create. Row values are matched to columns by position, so a change to a layout must
 * be carried into its rows.
 */
#include "shared/TableTemplates.h"

#include "shared/SchoolRecord.h"
#include "shared/StudentTable.h"

namespace templates {

namespace {

// Takes the list by value and returns it laid out, so a static layout can be initialised in one
// expression.
std::vector<TDbfFieldDef> Laid(std::vector<TDbfFieldDef> f) {
    dbf::LayOut(f);
    return f;
}

}  // namespace

namespace subname {
const char* const kTableName = "subname.dbf";
const char* const HAK = "HAK";
const char* const GCODE = "GCODE";
const char* const KGCODE = "KGCODE";
const char* const GAMOK = "GAMOK";

const std::vector<TDbfFieldDef>& Layout() {
    static const auto f = Laid({DbfField(HAK, 'N', 1), DbfField(GCODE, 'N', 2), DbfField(KGCODE, 'C', 10),
                                DbfField(GAMOK, 'C', 20)});
    return f;
}

// The common subjects of a middle school, the same in every grade; the school adjusts them.
std::vector<std::vector<AnsiString>> Records() {
    // Each pair is the short code and the full name, stored in KGCODE and GAMOK. They differ only
    // for "기가", which stands for "기술가정".
    static const char* const subjects[][2] = {
        {"국어", "국어"}, {"도덕", "도덕"}, {"사회", "사회"}, {"수학", "수학"},
        {"과학", "과학"}, {"기가", "기술가정"}, {"체육", "체육"}, {"음악", "음악"},
        {"미술", "미술"}, {"영어", "영어"}};
    std::vector<std::vector<AnsiString>> rows;
    // Makes 3 x 10 = 30 rows, with GCODE starting again at 1 in each grade; the last row of grade
    // 2 is "2", "10", "영어", "영어". The bound of 10 must follow the length of the subject list.
    for (int g = 1; g <= 3; ++g)
        for (int i = 0; i < 10; ++i) rows.push_back({IntToStr(g), IntToStr(i + 1), subjects[i][0], subjects[i][1]});
    return rows;
}
}  // namespace subname

namespace carduser {
const char* const kTableName = "carduser.dbf";

const std::vector<TDbfFieldDef>& Layout() {
    // These column names are plain literals with no exported constants, so code that reads the
    // table must spell them the same way.
    static const auto f = Laid({DbfField("CODE", 'N', 3), DbfField("CNAME", 'C', 40), DbfField("QCOUNT", 'N', 3),
                                DbfField("CHOICES", 'N', 2), DbfField("LAYOUT", 'C', 200)});
    return f;
}
}  // namespace carduser

namespace mhisch {
const char* const kTableName = "MHISCH.DBF";
const char* const AREANAME = "AREANAME";
const char* const SCHNAME = "SCHNAME";
const char* const ZIPCODE = "ZIPCODE";
const char* const ADDRESS = "ADDRESS";
const char* const TEL = "TEL";

const std::vector<TDbfFieldDef>& Layout() {
    static const auto f = Laid({DbfField(AREANAME, 'C', 9), DbfField(SCHNAME, 'C', 37), DbfField(ZIPCODE, 'C', 8),
                                DbfField(ADDRESS, 'C', 47), DbfField(TEL, 'C', 14)});
    return f;
}

std::vector<std::vector<AnsiString>> SampleRecords() {
    // Invented schools and addresses; one name is part of another, as directory names are.
    return {
        {"서울", "별빛예시중학교", "000-001", "서울특별시 예시구 별빛로 1", "000-000-0001"},
        {"부산", "바다예시중학교", "000-002", "부산광역시 예시구 바다로 2", "000-000-0002"},
        {"부산", "푸른바다예시중학교", "000-003", "부산광역시 예시구 파도길 3", "000-000-0003"},
        {"경기", "솔숲예시중학교", "000-004", "경기도 예시시 솔숲로 4", "000-000-0004"},
        {"제주", "노을예시중학교", "000-005", "제주특별자치도 예시시 노을길 5", "000-000-0005"},
        {"강원", "한울예시중학교", "000-006", "강원도 예시군 한울로 6", "000-000-0006"},
    };
}
}  // namespace mhisch

namespace dab {
const char* const kTableName = "dab.dbf";
const char* const HAK = "HAK";
const char* const GOSA = "GOSA";
const char* const SGCODE = "SGCODE";
const char* const GEK = "GEK";
const char* const JU = "JU";
const char* const TSUM = "TSUM";
// The three fields that together pick out one answer record; Layout puts them first.
const char* const kKey = "HAK;GOSA;SGCODE";

AnsiString AnswerField(int k) {
    // Pads to two digits, so 1 gives "P01" and 50 gives "P50". This differs from
    // school::GosaField, which does not pad.
    return Format("P%.2d", k);
}

const std::vector<TDbfFieldDef>& Layout() {
    // Built in a lambda because the fifty answer columns come from a loop: 3 key fields, 50
    // answers and 3 numbers make 56 columns.
    static const auto f = [] {
        std::vector<TDbfFieldDef> v = {DbfField(HAK, 'N', 1), DbfField(GOSA, 'N', 2), DbfField(SGCODE, 'N', 2)};
        // An answer mark and its points per question.
        for (int k = 1; k <= 50; ++k) v.push_back(DbfField(AnswerField(k), 'C', 4));
        // The width of 6 includes the decimal point and two decimals, so 999.99 is the largest
        // value that fits.
        v.push_back(DbfField(GEK, 'N', 6, 2));
        v.push_back(DbfField(JU, 'N', 6, 2));
        v.push_back(DbfField(TSUM, 'N', 6, 2));
        return Laid(v);
    }();
    return f;
}
}  // namespace dab

namespace spctype {
const char* const kTableName = "spctype.dbf";
const char* const CODE = "CODE";
const char* const NAME = "NAME";

const std::vector<TDbfFieldDef>& Layout() {
    // A single digit is enough for the student types 1-6; a tenth type would need a wider column.
    static const auto f = Laid({DbfField(CODE, 'N', 1), DbfField(NAME, 'C', 10)});
    return f;
}
}  // namespace spctype

// This list and the calls in WriteAll are kept in step by hand, so a new table has to be added in
// both.
std::vector<AnsiString> TableNames() {
    return {school::kTableName, student::kTableName, subname::kTableName, carduser::kTableName,
            spctype::kTableName, dab::kTableName, mhisch::kTableName};
}

// The files are written one after another with no rollback: when one raises, those before it have
// already been replaced and those after it are untouched.
void WriteAll(const AnsiString& folder) {
    auto path = [&](const char* name) {
        // An empty folder is handled apart so that no delimiter is put before the name, which then
        // stays relative to the working folder.
        return folder.empty() ? AnsiString(name) : IncludeTrailingPathDelimiter(folder) + name;
    };
    // The folder has to exist before the first file is created in it.
    if (!folder.empty()) ForceDirectories(folder);
    TDbfFile::Create(path(school::kTableName), school::Layout(), {school::TemplateRecord()});
    TDbfFile::Create(path(student::kTableName), student::Layout(), student::TemplateRecords());
    TDbfFile::Create(path(subname::kTableName), subname::Layout(), subname::Records());
    // No rows are passed here or for dab.dbf, so both begin with columns only.
    TDbfFile::Create(path(carduser::kTableName), carduser::Layout());
    std::vector<std::vector<AnsiString>> types;
    // Starts at 1 to leave out the empty word, giving six rows from "1", "일반학생" to "6", "특기생E".
    // Using the register's own list keeps the table and the codes in agreement.
    for (int c = 1; c <= student::kTypeCount; ++c) types.push_back({IntToStr(c), student::TypeWords[c]});
    TDbfFile::Create(path(spctype::kTableName), spctype::Layout(), types);
    TDbfFile::Create(path(dab::kTableName), dab::Layout());
    TDbfFile::Create(path(mhisch::kTableName), mhisch::Layout(), mhisch::SampleRecords());
}

}  // namespace templates
