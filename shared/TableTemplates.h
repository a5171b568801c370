#pragma once
// The dBase table templates of the program folder's ini folder, which seed every new year's
// data folder: school.dbf, student.dbf, subname.dbf, carduser.dbf, spctype.dbf, dab.dbf and
// the school directory MHISCH.DBF. Each table's field layout is defined here or, for the
// school record and the register, in their own units, and nowhere else.
#include <vector>

#include "platform/db/DbfFile.h"

namespace templates {

// subname.dbf: the subjects by grade. gcode is the two digits of a score file's name.
namespace subname {
extern const char* const kTableName;
extern const char* const HAK;
extern const char* const GCODE;
extern const char* const KGCODE;  // short code
extern const char* const GAMOK;   // subject name
const std::vector<TDbfFieldDef>& Layout();
// The template's subjects: the common ones of a middle school in every grade.
std::vector<std::vector<AnsiString>> Records();
}  // namespace subname

// carduser.dbf: user-defined card layouts, read by the suite's card-reading modules.
namespace carduser {
extern const char* const kTableName;
const std::vector<TDbfFieldDef>& Layout();
}  // namespace carduser

// MHISCH.DBF: the school directory the school form searches.
namespace mhisch {
extern const char* const kTableName;
extern const char* const AREANAME;
extern const char* const SCHNAME;
extern const char* const ZIPCODE;
extern const char* const ADDRESS;
extern const char* const TEL;
const std::vector<TDbfFieldDef>& Layout();
// A few made-up schools, enough to try the search.
std::vector<std::vector<AnsiString>> SampleRecords();
}  // namespace mhisch

// dab.dbf: the answer key, one record per grade, examination and subject.
namespace dab {
extern const char* const kTableName;
extern const char* const HAK;
extern const char* const GOSA;
extern const char* const SGCODE;
extern const char* const GEK;
extern const char* const JU;
extern const char* const TSUM;
extern const char* const kKey;  // "HAK;GOSA;SGCODE"
AnsiString AnswerField(int k);  // "P01".."P50"
const std::vector<TDbfFieldDef>& Layout();
}  // namespace dab

// spctype.dbf: the names of the student types.
namespace spctype {
extern const char* const kTableName;
extern const char* const CODE;
extern const char* const NAME;
const std::vector<TDbfFieldDef>& Layout();
}  // namespace spctype

// The file names of every template, in the order WriteAll writes them.
std::vector<AnsiString> TableNames();
// Writes every template into folder (a program path; "" is the working folder), replacing
// what is there. Raises EDBEngineError when a file cannot be written.
void WriteAll(const AnsiString& folder);

}  // namespace templates
