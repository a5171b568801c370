// The settings helpers and the stored form of the password.
#include "tests/app/AppTestFixture.h"

namespace {

using Settings = AppTest;

// Checks the settings helpers against real ini files in the fixture's folder, and the password
// encoding that those files hold. ReadIni and WriteIni take a file and a key object carrying
// section, name, type and default, so a missing or unreadable value falls back to that key's
// default. EncodePassword shifts bytes before a password is written and DecodePassword shifts them
// back after it is read. CheckPasswordInput gives the message for text that the encoding cannot
// hold. The last test joins both halves through the file.
TEST_F(Settings, MissingFilesAndKeysReadAsTheDefaults) {
    dir.Write("ini/VEDiv.ini", "[year]\r\nyearkind=2011\r\n");  // other keys missing
    const TIniText texts[] = {iniGosaKind,   iniPassword, iniUserName,  iniUserExplain,
                              iniWinTitle,   iniScreenKind, iniZipCode, iniSpcdType,
                              iniSpceType,   iniSemesterMapping};
    for (const auto& key : texts) {
        EXPECT_EQ(ReadIni(VEDivIniFile, key), key.Default) << key.Section << "/" << key.Ident;
    }
    // Spelled out because the loop above compares with key.Default and would follow a changed
    // default. The key is text, so the result is the word "false", not a bool.
    EXPECT_EQ(ReadIni(VEDivIniFile, iniSemesterMapping), "false");
    for (const auto& key : {iniSem1Midterm, iniSem1Final, iniSem2Midterm, iniSem2Final})
        EXPECT_EQ(ReadIni(VEDivIniFile, key), 0);

    // Defaults differ from key to key (-1, 0 or 1), so the expected numbers are written here
    // instead of being taken from the key.
    struct Case {
        TIniInt Key;
        int Expected;
    } reader[] = {{iniReader, -1},  {iniReaderAtStartUp, 0}, {iniPort, -1},
                  {iniBaud, -1},    {iniParity, 1},          {iniDatabit, 0},
                  {iniStopbit, 1},  {iniOmrCount, 1},        {iniScanSensorShow, -1}};
    for (const auto& c : reader) {
        EXPECT_EQ(ReadIni(ReaderSetIniFile, c.Key), c.Expected) << c.Key.Ident;
    }
    EXPECT_FALSE(dir.Exists("ini/ReaderSet.ini")) << "reading must not create the file";
}

TEST_F(Settings, ValuesRoundTripAndKoreanNamesAreStoredAsCp949) {
    dir.MakeDir("ini");
    WriteIni(VEDivIniFile, iniYearKind, "2012");
    WriteIni(VEDivIniFile, iniUserName, "김선생");
    WriteIni(VEDivIniFile, iniSem1Midterm, 3);
    WriteIni(VEDivIniFile, iniSem2Final, -1);
    WriteIni(VEDivIniFile, iniSemesterMapping, "true");
    // The default is false, so reading true below proves the value came from the file, where it is
    // stored as Checked=1.
    const TIniBool checked{PopUpSections[1], PopUpCheckedIdent, false};
    WriteIni(VEDivIniFile, checked, true);
    WriteIni(ReaderSetIniFile, iniReader, 10);

    EXPECT_EQ(ReadIni(VEDivIniFile, iniYearKind), "2012");
    EXPECT_EQ(ReadIni(VEDivIniFile, iniUserName), "김선생");
    EXPECT_EQ(ReadIni(VEDivIniFile, iniSem1Midterm), 3);
    EXPECT_EQ(ReadIni(VEDivIniFile, iniSem1Final), 0) << "same section, other key";
    EXPECT_EQ(ReadIni(VEDivIniFile, iniSem2Final), -1);
    EXPECT_EQ(ReadIni(VEDivIniFile, iniSemesterMapping), "true");
    EXPECT_TRUE(ReadIni(VEDivIniFile, checked));
    // iniReader and iniReaderAtStartUp name the same stored entry and differ in their defaults, so
    // the 10 written through one is read through the other.
    EXPECT_EQ(ReadIni(ReaderSetIniFile, iniReaderAtStartUp), 10);
    // The IniFolder spelling reaches the same file.
    EXPECT_EQ(ReadIni(IniFolder + VEDivIniName, iniYearKind), "2012");

    // Other programs of the suite read these files: names and texts are CP949 bytes.
    const std::string file = dir.Read("ini/VEDiv.ini");
    const std::string sem1 = "[1\xC7\xD0\xB1\xE2]";             // [1학기]
    const std::string midterm = "\xC1\xDF\xB0\xA3\xB0\xED\xBB\xE7=3";  // 중간고사=3
    EXPECT_NE(file.find(sem1), std::string::npos) << file;
    EXPECT_NE(file.find(midterm), std::string::npos) << file;
    EXPECT_NE(file.find("username=\xB1\xE8\xBC\xB1\xBB\xFD"), std::string::npos) << file;
    EXPECT_NE(file.find("Checked=1"), std::string::npos) << file;
}

TEST_F(Settings, AnIntegerKeyHoldingTextReadsAsTheDefault) {
    // COM1 is not a number and Parity has no value. Reader therefore gives -1 or 0 depending on
    // which key asks, and Parity gives 1.
    dir.Write("ini/ReaderSet.ini", "[Set]\r\nReader=COM1\r\nParity=\r\n");
    EXPECT_EQ(ReadIni(ReaderSetIniFile, iniReader), -1);
    EXPECT_EQ(ReadIni(ReaderSetIniFile, iniReaderAtStartUp), 0);
    EXPECT_EQ(ReadIni(ReaderSetIniFile, iniParity), 1);
}

// Adding 15 turns 'a' (0x61) into 'p' (0x70) and '0' (0x30) into '?' (0x3F). 0xF0 becomes 0xFF,
// the last value before a byte wraps.
TEST(Password, StoredFormAddsFifteenToEveryByte) {
    EXPECT_EQ(EncodePassword("abc"), "pqr");
    EXPECT_EQ(DecodePassword("pqr"), "abc");
    EXPECT_EQ(EncodePassword(""), "");
    EXPECT_EQ(DecodePassword(""), "");
    EXPECT_EQ(EncodePassword("0123456789"), "?@ABCDEFGH");
    EXPECT_EQ(EncodePassword("\xF0 "), "\xFF/");  // the highest byte that can be typed
}

TEST(Password, DecodingStopsAtTheFirstByteThatBecomesZero) {
    // 'p' and 'q' give "ab", then 0x0F - 15 is zero and ends the text, so the 'r' is dropped.
    EXPECT_EQ(DecodePassword("pq\x0Fr"), "ab");
    EXPECT_EQ(DecodePassword("\x0Fpqr"), "");
    // Stored bytes 0x01-0x0E wrap back to 0xF2-0xFF.
    std::string stored, typed;
    for (int b = 0x01; b <= 0x0E; ++b) {
        stored += char(b);
        // Subtracting 15 modulo 256 equals adding 0xF1: 0x01 becomes 0xF2 and 0x0E becomes 0xFF.
        typed += char(b + 0xF1);
    }
    EXPECT_EQ(DecodePassword(stored), typed);
}

TEST(Password, EveryTypableByteSurvivesTheRoundTrip) {
    for (int b = 0x20; b <= 0xF0; ++b) {
        // The tested byte sits between two letters, so a lost or shortened tail shows in both the
        // size and the text.
        const AnsiString typed = "a" + std::string(1, char(b)) + "z";
        ASSERT_TRUE(CheckPasswordInput(typed).empty()) << b;
        const AnsiString stored = EncodePassword(typed);
        EXPECT_EQ(stored.size(), typed.size()) << b;
        EXPECT_EQ(DecodePassword(stored), typed) << b;
    }
}

TEST(Password, InputThatCannotBeStoredIsRefusedWithAMessage) {
    struct Case {
        std::string Typed;
        const char* Why;
    } cases[] = {
        {"ab\xF1" "c", "0xF1 would end the stored text"},
        {"\xF1", "0xF1 alone"},
        {"ab\xF2", "0xF2 would be stored as a control byte"},
        {"\xFF", "0xFF"},
        {"a\tb", "a control character"},
        {std::string("a\0b", 3), "a zero byte"},
        {"abcdefghijk", "eleven bytes"},
        {"가나다라마바", "twelve bytes of Korean"},
    };
    // The check and the encoder must agree: whatever the check reports, EncodePassword throws with
    // the same text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        const AnsiString message = CheckPasswordInput(c.Typed);
        EXPECT_FALSE(message.empty());
        EXPECT_NE(message.find("암호"), AnsiString::npos) << "a Korean message for the form";
        try {
            EncodePassword(c.Typed);
            // Without this, an encoder that accepted the input would pass unnoticed, since the
            // catch block would not run.
            ADD_FAILURE() << "stored anyway";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), message);
        }
    }
    EXPECT_TRUE(CheckPasswordInput("abcdefghij").empty()) << "ten bytes are allowed";
    EXPECT_TRUE(CheckPasswordInput("가나다").empty()) << "Korean letters whose bytes can be stored";
}

TEST_F(Settings, AStoredPasswordReadsBackThroughTheSettingsFile) {
    dir.MakeDir("ini");
    // Blanks at the ends survive the ini file because they are stored as '/': " a " is written as
    // "/p/".
    for (const AnsiString typed : {"abc", "0123456789", " a ", "\xF0\xF0", "p", "가나"}) {
        WriteIni(VEDivIniFile, iniPassword, EncodePassword(typed));
        EXPECT_EQ(DecodePassword(ReadIni(VEDivIniFile, iniPassword)), typed) << typed;
    }
}

}  // namespace
