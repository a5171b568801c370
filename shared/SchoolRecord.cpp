/*
 * Maps the single school record between stored field text and the codes the program works with,
 * and supplies the values a new record starts with. Layout fixes the field order, and
 * TemplateRecord walks that same list, so its values line up with the columns. Reading goes from
 * ReadText through CodeOf to ReadCode; narrower rules such as LineSpeedCode and RegionOf then
 * replace values that fall outside their lists. WriteText and WriteCode change one field at a time
 * and leave posting to the caller. ReadSummary opens and closes its own table, so it needs no
 * table from the caller.
 */
#include "shared/SchoolRecord.h"

#include <memory>

#include "platform/db/DBTables.h"

namespace school {

const char* const kTableName = "school.dbf";

const char* const SNAME = "SNAME";
const char* const SCODE = "SCODE";
const char* const ZIP = "ZIP";
const char* const JUSO = "JUSO";
const char* const TEL = "TEL";
const char* const JANG = "JANG";
const char* const GAM = "GAM";
const char* const BG = "BG";
const char* const SM = "SM";
const char* const KONG = "KONG";
const char* const ILL = "ILL";
const char* const SAGO = "SAGO";
const char* const SANGGO = "SANGGO";
const char* const MUDAN = "MUDAN";
const char* const ETC = "ETC";
const char* const SPC = "SPC";
const char* const ALLKONG = "ALLKONG";
const char* const ALLILL = "ALLILL";
const char* const ALLETC = "ALLETC";
const char* const CTYPE = "CTYPE";
const char* const RTYPE = "RTYPE";
const char* const RPORT = "RPORT";
const char* const ONEEND = "ONEEND";
const char* const TWOEND = "TWOEND";
const char* const THREEEND = "THREEEND";
const char* const SANG1 = "SANG1";
const char* const SANG2 = "SANG2";
const char* const SANG3 = "SANG3";
const char* const SANG4 = "SANG4";
const char* const SANG1J = "SANG1J";
const char* const SANG2J = "SANG2J";
const char* const SANG3J = "SANG3J";
const char* const SANG4J = "SANG4J";
const char* const BIGO = "BIGO";
const char* const GITA = "GITA";

// The number is not padded: 1 gives "GOSA1" and 10 gives "GOSA10". Layout creates columns for 1 to
// 10 only, so other values name no column.
AnsiString GosaField(int k) {
    return "GOSA" + IntToStr(k);
}

namespace {

// Every code field is the same width: wide enough for the largest threshold (100).
TDbfFieldDef Code(const char* name) {
    return DbfField(name, 'N', 4);
}

}  // namespace

// The list is built on the first call and kept for the life of the program, so callers may hold
// the reference. It has 45 fields: 25 listed first, ten examination names, eight SANG codes, then
// BIGO and GITA.
const std::vector<TDbfFieldDef>& Layout() {
    static const std::vector<TDbfFieldDef> fields = [] {
        std::vector<TDbfFieldDef> f = {
            DbfField(SNAME, 'C', 40), DbfField(SCODE, 'C', 8), DbfField(ZIP, 'C', 7),
            DbfField(JUSO, 'C', 80), DbfField(TEL, 'C', 16), DbfField(JANG, 'C', 10),
            DbfField(GAM, 'C', 20),
            Code(BG), Code(SM), Code(KONG), Code(ILL), Code(SAGO), Code(SANGGO), Code(MUDAN),
            Code(ETC), Code(SPC), Code(ALLKONG), Code(ALLILL), Code(ALLETC), Code(CTYPE),
            Code(RTYPE), Code(RPORT), Code(ONEEND), Code(TWOEND), Code(THREEEND)};
        // There are ten name columns but only nine entries in ExamNameDefaults, so GOSA10 has no
        // default text.
        for (int k = 1; k <= 10; ++k) f.push_back(DbfField(GosaField(k), 'C', 40));
        for (const char* n : {SANG1, SANG2, SANG3, SANG4, SANG1J, SANG2J, SANG3J, SANG4J})
            f.push_back(Code(n));
        // BIGO and GITA are character columns although they hold numbers, which is why WriteCode
        // looks at the field type before it stores.
        f.push_back(DbfField(BIGO, 'C', 10));
        f.push_back(DbfField(GITA, 'C', 20));
        // Must follow the last push_back, so that it works on the complete list.
        dbf::LayOut(f);
        return f;
    }();
    return fields;
}

std::vector<AnsiString> TemplateRecord() {
    // A new school: no name or classes yet, the first card type, reader and port, line
    // speed 9600, ranks by total, every rule at its first choice and the award thresholds
    // at 10; examination names empty so the rules form shows its defaults.
    std::vector<AnsiString> values;
    // Following Layout keeps one value per field in column order. A field added there gets a value
    // here without further work: "0" when numeric, empty when text, unless it is named below.
    for (const auto& f : Layout()) {
        AnsiString v;
        // The name tests must come before the type test: CTYPE, RTYPE and RPORT are numeric and
        // would otherwise get "0". ZIP gets "0", which RegionOf reads as no region.
        if (f.Name == SCODE || f.Name == CTYPE || f.Name == RTYPE || f.Name == RPORT || f.Name == GITA) v = "1";
        else if (f.Name == ZIP) v = "0";
        else if (f.Name == SANG1J || f.Name == SANG2J || f.Name == SANG3J || f.Name == SANG4J) v = "10";
        else if (f.Type == 'N') v = "0";
        values.push_back(v);
    }
    return values;
}

// ---- Code tables --------------------------------------------------------------------------
const char* const RegionNames[kRegionCount + 1] = {
    "선택해주세요", "서울", "인천", "부산", "대전", "대구", "광주", "울산", "경기", "경북", "경남",
    "충북", "충남", "전북", "전남", "제주", "강원", "세종", "해외및기타"};

// There is no prompt entry as in RegionNames, so the first rule sits at index 0, the value
// TemplateRecord stores.
const char* const AbsenceRuleTexts[kAbsenceRuleCount] = {
    "0점처리", "해당고사학년최저점", "학년최저점의차하점", "직전,후성적의30%", "직전,후성적의40%",
    "직전,후성적의50%", "직전,후성적의60%", "직전,후성적의70%", "직전,후성적의80%",
    "직전,후성적의90%", "직전,후성적의100%"};

// Entries 0-7 are 30% to 100% of the grade average and 8-15 the same steps of the class average;
// index 10, for example, is 50% of the class average. The last two use the lowest mark of the
// grade.
const char* const WholeAbsenceRuleTexts[kWholeAbsenceRuleCount] = {
    "학년평균의 30%", "학년평균의 40%", "학년평균의 50%", "학년평균의 60%", "학년평균의 70%",
    "학년평균의 80%", "학년평균의 90%", "학년평균의 100%", "학급평균의 30%", "학급평균의 40%",
    "학급평균의 50%", "학급평균의 60%", "학급평균의 70%", "학급평균의 80%", "학급평균의 90%",
    "학급평균의 100%", "학년최저점의차하점", "학년최저점"};

// Entries 0-16 grant 10% to 90% of full marks in steps of 5 and add the remaining share of the
// pupil's own mark: at index 2, a mark of 60 out of 100 gives 20 + 48 = 68. The last three add a
// third, a quarter or a fifth of the gap to the highest mark, so 60 against 90 at index 17 gives
// 70.
const char* const SpecialFormulaTexts[kSpecialFormulaCount] = {
    "지필만점의 10% + (본인지필점수 X 0.9)", "지필만점의 15% + (본인지필점수 X 0.85)",
    "지필만점의 20% + (본인지필점수 X 0.8)", "지필만점의 25% + (본인지필점수 X 0.75)",
    "지필만점의 30% + (본인지필점수 X 0.7)", "지필만점의 35% + (본인지필점수 X 0.65)",
    "지필만점의 40% + (본인지필점수 X 0.6)", "지필만점의 45% + (본인지필점수 X 0.55)",
    "지필만점의 50% + (본인지필점수 X 0.5)", "지필만점의 55% + (본인지필점수 X 0.45)",
    "지필만점의 60% + (본인지필점수 X 0.4)", "지필만점의 65% + (본인지필점수 X 0.35)",
    "지필만점의 70% + (본인지필점수 X 0.3)", "지필만점의 75% + (본인지필점수 X 0.25)",
    "지필만점의 80% + (본인지필점수 X 0.2)", "지필만점의 85% + (본인지필점수 X 0.15)",
    "지필만점의 90% + (본인지필점수 X 0.1)", "본인지필점수+(계열최고지필득점-본인지필득점)X1/3",
    "본인지필점수+(계열최고지필득점-본인지필득점)X1/4", "본인지필점수+(계열최고지필득점-본인지필득점)X1/5"};

const char* const AwardBasisSubjectTexts[2] = {"과목석차백분률", "과목별점수"};

const char* const AwardBasisOverallTexts[3] = {"과목석차백분률 평균", "학년석차백분률", "총점에대한 평균점수"};

// Entry i is the default of GOSA(i + 1).
const char* const ExamNameDefaults[kExamNameCount] = {
    "1학기 중간고사", "1학기 기말고사", "2학기 중간고사", "2학기 기말고사", "1학기고사",
    "2학기고사", "학년말고사", "1학기 평어고사", "2학기 평어고사"};

AnsiString CardTypeText(int n) {
    // The list has gaps, 5 and 8 among them, so an entry is found by the number it begins with and
    // not by its position.
    static const char* const described[] = {
        "1(본사 30문항,50문항 공용)", "2(본사 30문항전용)", "3(본사 50문항전용)",
        "4(울산지역-40문항반쉬트지)", "6(부산주노카드)", "7(부산한명48문항카드)",
        "10(본사개별주관식40문항)", "11(모다40문항카드)", "16(호롱불카드)", "19(코아스카드)",
        "21(부산큐엔카드-정답배점롱카드사용)", "22(부산큐엔카드-정답배점공용카드사용)",
        "31(부산한명36문항카드)", "32(부산한명40문항카드)", "37(부산큐엔40문항카드)",
        "41(모다50문항카드)", "42(본사공용40문항카드)", "43(본사공용40문항-상단타이밍마크)",
        "44(본사공용40문항-하단타이밍마크)", "45(광주공용40문항)", "46(본사공용40문항-15행카드)",
        "52(부산큐엔40문항쉬트-스캐너전용)", "53(부산큐엔50문항쉬트-스캐너전용)",
        "54(부산큐엔40문항스캐너작은카드)", "55(부산큐엔40문항롱카드)",
        "59(스캔공용용지1-sheet[구분O])", "60(대구지역40문항카드)", "61(사용자지정OMR카드)",
        "62(학교자체OMR/스캔용지)", "63(스캔공용용지2-sheet[구분X])", "64(스캔공용용지3-sheet1/2)",
        "65(쉬트공용용지-스캐너)", "66(스캐너용OMR카드(1/3Size)-스캐너전용)"};
    AnsiString number = IntToStr(n);
    for (const char* d : described) {
        AnsiString text = d;
        // The bracket is part of the comparison, so 1 matches "1(" but not "10(" or "11(". A
        // number without an entry, such as 5, comes back as bare digits.
        if (text.compare(0, number.size() + 1, number + "(") == 0) return text;
    }
    return number;
}

// ---- Reading rules ------------------------------------------------------------------------
int CodeOf(const AnsiString& text) {
    return LeadingInt(Trim(text));
}

// Only 0 is replaced; other numbers, negative ones included, pass unchanged.
int OneIfZero(int code) {
    return code == 0 ? 1 : code;
}

int LineSpeedCode(const AnsiString& scode) {
    int c = CodeOf(scode);
    return (c <= 0 || c > 3) ? 1 : c;
}

int RankBasisCode(const AnsiString& gita) {
    int c = CodeOf(gita);
    return c == 0 ? 1 : c;
}

int RegionOf(const AnsiString& zip) {
    // Only a plain number names a region: "612-021" is an old postal code, not region 612.
    AnsiString t = Trim(zip);
    // The limit of two characters turns away longer postal codes and keeps the later conversion
    // far from overflow.
    if (t.empty() || t.size() > 2) return 0;
    for (char c : t)
        if (c < '0' || c > '9') return 0;
    // The text is now one or two digits, so the conversion cannot fail. "05" gives 5, while "0"
    // and "19" give 0.
    int v = StrToInt(t);
    return (v >= 1 && v <= kRegionCount) ? v : 0;
}

// "305" gives b = 3 and c = 5; empty text gives 0 for both. A negative number is taken as 0, so
// neither result is ever negative.
void UnpackFormulas(const AnsiString& bigo, int& b, int& c) {
    int v = CodeOf(bigo);
    if (v < 0) v = 0;
    b = v / 100;
    c = v % 100;
}

// c must lie in 0-99 to survive the round trip: 3 and 120 would pack to 420 and unpack as 4 and
// 20. Positions in the list of 20 formulas fit.
AnsiString PackFormulas(int b, int c) {
    return IntToStr(b * 100 + c);
}

// ---- Field access -------------------------------------------------------------------------
AnsiString ReadText(TDataSet* table, const char* field) {
    return table->FieldByName(field)->AsString();
}

int ReadCode(TDataSet* table, const char* field) {
    return CodeOf(ReadText(table, field));
}

void WriteText(TDataSet* table, const char* field, const AnsiString& text) {
    // An edit or insert already under way is continued, so several writes gather in one record
    // change until the caller posts.
    if (table->State() != dsEdit && table->State() != dsInsert) table->Edit();
    table->FieldByName(field)->SetAsString(text);
}

void WriteCode(TDataSet* table, const char* field, int code) {
    if (table->State() != dsEdit && table->State() != dsInsert) table->Edit();
    TField* f = table->FieldByName(field);
    // SCODE, ZIP, BIGO and GITA are character columns that hold numbers, so the code goes in as
    // digits there.
    if (f->DataType() == ftString) f->SetAsString(IntToStr(code));
    else f->SetAsInteger(code);
}

TSchoolSummary ReadSummary(const AnsiString& dataFolder) {
    // The pointer owns the table, so it is freed even when Open or a read raises.
    auto table = std::make_unique<TTable>(nullptr);
    table->SetDatabaseName(dataFolder);
    table->SetTableName(kTableName);
    table->Open();
    TSchoolSummary s;
    s.SchoolName = Trim(ReadText(table.get(), SNAME));
    // The index is the grade itself; element 0 is unused and stays 0.
    s.ClassCounts[1] = ReadCode(table.get(), ONEEND);
    s.ClassCounts[2] = ReadCode(table.get(), TWOEND);
    s.ClassCounts[3] = ReadCode(table.get(), THREEEND);
    s.ReaderType = ReadCode(table.get(), RTYPE);
    table->Close();
    return s;
}

}  // namespace school
