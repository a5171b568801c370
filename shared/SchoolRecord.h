#pragma once
// The school record: the one record of school.dbf in each year's data folder. Its fields,
// their codes and the rules by which a reader maps stored values.
//
// Readers and writers work field by field on an open table's first record, so two forms
// open on the record at once never undo each other's changes.
#include <vector>

#include "platform/db/DB.h"

namespace school {

extern const char* const kTableName;  // "school.dbf"

// Fields, in the table's order.
extern const char* const SNAME;
extern const char* const SCODE;
extern const char* const ZIP;
extern const char* const JUSO;
extern const char* const TEL;
extern const char* const JANG;
extern const char* const GAM;
extern const char* const BG;
extern const char* const SM;
extern const char* const KONG;
extern const char* const ILL;
extern const char* const SAGO;
extern const char* const SANGGO;
extern const char* const MUDAN;
extern const char* const ETC;
extern const char* const SPC;
extern const char* const ALLKONG;
extern const char* const ALLILL;
extern const char* const ALLETC;
extern const char* const CTYPE;
extern const char* const RTYPE;
extern const char* const RPORT;
extern const char* const ONEEND;
extern const char* const TWOEND;
extern const char* const THREEEND;
extern const char* const SANG1;
extern const char* const SANG2;
extern const char* const SANG3;
extern const char* const SANG4;
extern const char* const SANG1J;
extern const char* const SANG2J;
extern const char* const SANG3J;
extern const char* const SANG4J;
extern const char* const BIGO;
extern const char* const GITA;
// "GOSA1".."GOSA10"
AnsiString GosaField(int k);

// The table's field descriptors (numeric codes are N 4.0, read back as small integers).
const std::vector<TDbfFieldDef>& Layout();
// The values of the template's one record, one per field.
std::vector<AnsiString> TemplateRecord();

// ---- Code tables --------------------------------------------------------------------------
constexpr int kRegionCount = 18;
// Region names 1-18 (index 0 is the list's "선택해주세요").
extern const char* const RegionNames[kRegionCount + 1];
constexpr int kAbsenceRuleCount = 11;
extern const char* const AbsenceRuleTexts[kAbsenceRuleCount];
constexpr int kWholeAbsenceRuleCount = 18;
extern const char* const WholeAbsenceRuleTexts[kWholeAbsenceRuleCount];
constexpr int kSpecialFormulaCount = 20;
extern const char* const SpecialFormulaTexts[kSpecialFormulaCount];
extern const char* const AwardBasisSubjectTexts[2];
extern const char* const AwardBasisOverallTexts[3];
constexpr int kExamNameCount = 9;
// Defaults of GOSA1-GOSA9 shown before a name is stored.
extern const char* const ExamNameDefaults[kExamNameCount];
constexpr int kCardTypeCount = 66;
// The card list entry of card type n (1-66): the number, with a description for some.
AnsiString CardTypeText(int n);
constexpr int kUserDefinedCard = 61;
constexpr int kCardKindsCard = 62;

// ---- Reading rules ------------------------------------------------------------------------
// The plain decimal conversion of a field's text: its leading digits, 0 when empty or not
// numeric.
int CodeOf(const AnsiString& text);
// Codes whose 0 reads as 1: CTYPE, RTYPE, RPORT.
int OneIfZero(int code);
// SCODE: "1" 9600, "2" 19200, "3" 38400; empty, 0 or above 3 reads as 1.
int LineSpeedCode(const AnsiString& scode);
// GITA: 1 by total, 2 by average; empty or 0 reads as 1.
int RankBasisCode(const AnsiString& gita);
// ZIP: the region 1-18, or 0 when the text is no region number (an old postal code).
int RegionOf(const AnsiString& zip);
// BIGO packs the special-skill formulas B and C as B x 100 + C.
void UnpackFormulas(const AnsiString& bigo, int& b, int& c);
AnsiString PackFormulas(int b, int c);

// ---- Field access on an open table --------------------------------------------------------
AnsiString ReadText(TDataSet* table, const char* field);  // trailing blanks removed
int ReadCode(TDataSet* table, const char* field);         // CodeOf the text
// Each puts the record in edit mode when it is not; the caller posts.
void WriteText(TDataSet* table, const char* field, const AnsiString& text);
void WriteCode(TDataSet* table, const char* field, int code);

// What the main window keeps of the record.
struct TSchoolSummary {
    AnsiString SchoolName;       // SNAME, trimmed
    int ClassCounts[4] = {0, 0, 0, 0};  // index = grade 1-3
    int ReaderType = 0;          // RTYPE
};
// Reads school.dbf of the data folder; raises EDBEngineError when it is missing or damaged.
TSchoolSummary ReadSummary(const AnsiString& dataFolder);

}  // namespace school
