/*
 * Holds helpers shared across the program: a global table of subject names, typed access to ini
 * settings, the stored form of the password and form posts to a browser control. The ini functions
 * are overloaded on the key type, and the key carries section, name and default together, so
 * callers do not repeat them. Each call opens its own TIniFile and keeps nothing between calls.
 */
#include "shared/ZvCommon.h"

#include <memory>

#include "platform/classes/IniFiles.h"
#include "platform/controls/ExtCtrls.h"

AnsiString SubjectNameTable[4][SubjectCodeCount];
int SubjectLastCode[4] = {};

// Names and last codes are reset together, so that a last code never refers to names already
// cleared.
void ClearSubjectTable() {
    for (int row = 0; row < 4; ++row) {
        SubjectLastCode[row] = 0;
        for (auto& name : SubjectNameTable[row]) name.clear();
    }
}

// ---- Settings ---------------------------------------------------------------------------

AnsiString ReadIni(const AnsiString& fileName, const TIniText& key) {
    return TIniFile(fileName).ReadString(key.Section, key.Ident, key.Default);
}

int ReadIni(const AnsiString& fileName, const TIniInt& key) {
    return TIniFile(fileName).ReadInteger(key.Section, key.Ident, key.Default);
}

bool ReadIni(const AnsiString& fileName, const TIniBool& key) {
    return TIniFile(fileName).ReadBool(key.Section, key.Ident, key.Default);
}

void WriteIni(const AnsiString& fileName, const TIniText& key, const AnsiString& value) {
    TIniFile(fileName).WriteString(key.Section, key.Ident, value);
}

void WriteIni(const AnsiString& fileName, const TIniInt& key, int value) {
    TIniFile(fileName).WriteInteger(key.Section, key.Ident, value);
}

void WriteIni(const AnsiString& fileName, const TIniBool& key, bool value) {
    TIniFile(fileName).WriteBool(key.Section, key.Ident, value);
}

// ---- Password ---------------------------------------------------------------------------

namespace {
constexpr Byte PasswordShift = 15;
const char* const PasswordTooLong = "암호는 영문자 또는 숫자로 10자 이내로 입력하세요.";
const char* const PasswordBadCharacter =
    "암호에 사용할 수 없는 문자가 들어 있습니다. 영문자 또는 숫자로 입력하세요.";
}  // namespace

// Returns the message to show, or empty text when the input is acceptable; an empty password
// passes. Length is counted in bytes, not characters.
AnsiString CheckPasswordInput(const AnsiString& typed) {
    if (typed.size() > PasswordMaxBytes) return PasswordTooLong;
    // Read as unsigned so that bytes above 0x7F compare as 128-255 and not as negative numbers.
    for (unsigned char c : typed) {
        // The stored byte c + 15 must be printable: 0xF1 would become the end of the text.
        if (c < 0x20 || c > 0xFF - PasswordShift) return PasswordBadCharacter;
    }
    return {};
}

AnsiString EncodePassword(const AnsiString& typed) {
    // The check is repeated here, so unsuitable input raises EConvertError and is never turned
    // into a stored form.
    const AnsiString problem = CheckPasswordInput(typed);
    if (!problem.empty()) throw EConvertError(problem);
    AnsiString stored = typed;
    // "A" (0x41) becomes 0x50. The check allows at most 0xF0, which becomes 0xFF, so the sum
    // always fits in a byte.
    for (auto& c : stored) c = char(Byte(c) + PasswordShift);
    return stored;
}

AnsiString DecodePassword(const AnsiString& stored) {
    AnsiString typed;
    for (unsigned char c : stored) {
        // The cast wraps within a byte: a stored 0x05 becomes 0xF6 and raises no error.
        const Byte b = Byte(c - PasswordShift);
        // A stored byte of 0x0F decodes to zero and ends the text; whatever follows it is ignored.
        if (b == 0) break;
        typed += char(b);
    }
    return typed;
}

// ---- Web navigation ---------------------------------------------------------------------

void NavigateWithPost(TWebBrowser* browser, const AnsiString& url, const AnsiString& postData) {
    if (!browser) return;
    // The content type tells the server to read the body as form fields, so postData must already
    // be URL-encoded. Each header line needs its closing CR LF.
    const AnsiString headers =
        "Content-Type: application/x-www-form-urlencoded\r\n"
        "Accept-Language: ko\r\n"
        "Accept-Encoding: gzip, deflate\r\n";
    // The post bytes as they are; none makes a plain request.
    browser->Navigate(url, postData, headers);
}
