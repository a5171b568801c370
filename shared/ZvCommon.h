#pragma once
// The common unit: the subject table the score forms share, and the settings files with
// their keys, defaults and the stored form of the password.
#include "platform/rtl/SysUtils.h"

class TWebBrowser;

// ---- Subject table ------------------------------------------------------------------------
constexpr int SubjectCodeCount = 100;
// [grade 1-3][subject code 0-99] = the subject's name (row 0 is never filled).
extern AnsiString SubjectNameTable[4][SubjectCodeCount];
// [grade] = the code of the last subname.dbf record of that grade that was read.
extern int SubjectLastCode[4];
void ClearSubjectTable();

// ---- Settings files -----------------------------------------------------------------------
// Relative to the working folder (the program folder once the log-in has run).
inline constexpr const char* VEDivIniFile = ".\\ini\\VEDiv.ini";
inline constexpr const char* ReaderSetIniFile = ".\\ini\\ReaderSet.ini";
// The same files under IniFolder.
inline constexpr const char* VEDivIniName = "VEDiv.ini";
inline constexpr const char* ReaderSetIniName = "ReaderSet.ini";

// A key with the default its reader uses. Where two readers of one key use different
// defaults, there is one constant per reader.
struct TIniText {
    const char* Section;
    const char* Ident;
    const char* Default;
};
struct TIniInt {
    const char* Section;
    const char* Ident;
    int Default;
};
struct TIniBool {
    const char* Section;
    const char* Ident;
    bool Default;
};

// VEDiv.ini
inline constexpr TIniText iniYearKind{"year", "yearkind", ""};  // the log-in uses today's year
inline constexpr TIniText iniGosaKind{"gosa", "gosakind", ""};
inline constexpr TIniText iniPassword{"PWD", "pwd", ""};        // the stored form
inline constexpr TIniText iniUserName{"PWD", "username", ""};
inline constexpr TIniText iniUserExplain{"PWD", "userexplain", ""};
inline constexpr TIniText iniWinTitle{"Title", "wintitle", ""};
inline constexpr TIniText iniScreenKind{"screen", "screenkind", ""};
inline constexpr TIniText iniZipCode{"screen", "zipcode", ""};
inline constexpr TIniText iniSpcdType{"spcd", "spcdtype", ""};
inline constexpr TIniText iniSpceType{"spce", "spcetype", ""};
// Month list index 0-11 of each semester examination; -1 = not mapped.
inline constexpr TIniInt iniSem1Midterm{"1학기", "중간고사", 0};
inline constexpr TIniInt iniSem1Final{"1학기", "기말고사", 0};
inline constexpr TIniInt iniSem2Midterm{"2학기", "중간고사", 0};
inline constexpr TIniInt iniSem2Final{"2학기", "기말고사", 0};
inline constexpr TIniText iniSemesterMapping{"회차", "이름", "false"};  // "true" / "false"
// The notice panels' marks, one section per check box.
inline constexpr const char* PopUpSections[3] = {"CheckBox_PopUp_01", "CheckBox_PopUp_02",
                                                 "CheckBox_PopUp_03"};
inline constexpr const char* PopUpCheckedIdent = "Checked";
inline constexpr const char* PopUpTimeIdent = "Time";
// The month each reader keeps when gosakind is empty.
inline constexpr int GosaMonthAbsentee = 5;
inline constexpr int GosaMonthPerformance = 5;
inline constexpr int GosaMonthWrittenScores = 5;
inline constexpr int GosaMonthSemesterGrades = 7;
inline constexpr int GosaMonthSpecialSkill = 4;

// ReaderSet.ini, section Set, as the school form reads it.
inline constexpr TIniInt iniReader{"Set", "Reader", -1};
inline constexpr TIniInt iniReaderAtStartUp{"Set", "Reader", 0};
inline constexpr TIniInt iniPort{"Set", "Port", -1};
inline constexpr TIniInt iniBaud{"Set", "Baud", -1};
inline constexpr TIniInt iniParity{"Set", "Parity", 1};
inline constexpr TIniInt iniDatabit{"Set", "Databit", 0};
inline constexpr TIniInt iniStopbit{"Set", "Stopbit", 1};
inline constexpr TIniInt iniOmrCount{"Set", "OmrCount", 1};
inline constexpr TIniInt iniScanSensorShow{"Set", "ScanSensorShow", -1};

// Each call opens the file, reads or writes one key and closes it: nothing is cached.
// A missing file or key reads as the key's default; a write creates what is missing.
AnsiString ReadIni(const AnsiString& fileName, const TIniText& key);
int ReadIni(const AnsiString& fileName, const TIniInt& key);
bool ReadIni(const AnsiString& fileName, const TIniBool& key);
void WriteIni(const AnsiString& fileName, const TIniText& key, const AnsiString& value);
void WriteIni(const AnsiString& fileName, const TIniInt& key, int value);
void WriteIni(const AnsiString& fileName, const TIniBool& key, bool value);

// ---- Password ---------------------------------------------------------------------------
// The stored password holds at most this many bytes.
constexpr std::size_t PasswordMaxBytes = 10;

// Why a typed password cannot be stored, as the password form shows it; empty when it can.
// Refused: more than 10 bytes, and bytes whose stored form would be a control character
// (0xF1 becomes a zero byte and would cut the stored text short; 0xF2-0xFF and control
// characters would not survive the settings file's line structure).
AnsiString CheckPasswordInput(const AnsiString& typed);
// The stored form: 15 added to every byte. Raises EConvertError with the text of
// CheckPasswordInput for a password that cannot be stored.
AnsiString EncodePassword(const AnsiString& typed);
// 15 subtracted from every byte, up to the first byte that becomes zero.
AnsiString DecodePassword(const AnsiString& stored);

// ---- Web navigation ---------------------------------------------------------------------
// Navigates browser to url; postData (its bytes) would go as post data, which the
// platform's browser view cannot send: a navigation with post data does nothing.
void NavigateWithPost(TWebBrowser* browser, const AnsiString& url, const AnsiString& postData);
