#pragma once
// The student register: student.dbf in each year's data folder, one record per slot (grade,
// class, number), 3 x 30 x 80 = 7,200 records that no form adds or removes. Its fields,
// codes and the look-ups the forms share.
#include <vector>

#include "platform/db/DB.h"

namespace student {

extern const char* const kTableName;  // "student.dbf"

extern const char* const HAK;
extern const char* const BAN;
extern const char* const BUN;
extern const char* const NAME;
extern const char* const JAEHAK;
extern const char* const JUMIN;
extern const char* const SEX;
extern const char* const SKILL;
extern const char* const ORINUM;
extern const char* const NEISNUM;
extern const char* const ZIP;
extern const char* const JUSO;
extern const char* const BOHOJA;
extern const char* const BIGO;
extern const char* const GITA;

// The locate key of a slot.
extern const char* const kSlotKey;  // "HAK;BAN;BUN"

constexpr int kGrades = 3;
constexpr int kMaxClasses = 30;
constexpr int kNumbersPerClass = 80;
constexpr int kSlotCount = kGrades * kMaxClasses * kNumbersPerClass;

const std::vector<TDbfFieldDef>& Layout();
// The fields a clearing empties (every field but the slot's grade, class and number).
const std::vector<const char*>& PersonalFields();
// The template's records: every slot, grade by grade, class by class, number by number,
// with the personal fields empty.
std::vector<std::vector<AnsiString>> TemplateRecords();

// ---- Codes --------------------------------------------------------------------------------
constexpr int kStatusCount = 9;
// EnrolmentStatus words of codes 1-9 (index 0 is empty).
extern const char* const StatusWords[kStatusCount + 1];
constexpr int kTypeCount = 6;
// StudentType words of codes 1-6 (index 0 is empty).
extern const char* const TypeWords[kTypeCount + 1];
extern const char* const SexWords[3];  // "", "남", "여"

// The code of a word, 0 when the text is none of them.
int StatusCode(const AnsiString& word);
int TypeCode(const AnsiString& word);
int SexCode(const AnsiString& word);
// The word of a code, "" outside the list.
AnsiString StatusWord(int code);
AnsiString TypeWord(int code);
AnsiString SexWord(int code);

// Codes 1-5 attend; 6-9 no longer do (their type is 0).
bool IsAttending(int status);
// Codes 2-5, for whom transfer scores are entered.
bool IsTransferType(int status);
// Codes 2-6 of SKILL.
bool IsSpecialSkill(int type);
// The sex from the first digit after the dash of a resident registration number
// ("000000-1000000"): 1 male, 2 female, 0 otherwise.
int SexFromJumin(const AnsiString& jumin);

// ---- Look-ups -----------------------------------------------------------------------------
// "Select * from student where student.hak = %d and student.ban = %d"
AnsiString ClassQueryText(int grade, int cls);
// Makes the slot's record current; false when the table has none.
bool LocateSlot(TDataSet* table, int grade, int cls, int number);

}  // namespace student
