// TIniFile: the private-profile behaviour on real files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include <functional>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "platform/classes/IniFiles.h"

namespace {

std::vector<AnsiString> Items(const TStrings& s) {
    std::vector<AnsiString> r;
    for (int i = 0; i < s.Count(); ++i) r.push_back(s.Get(i));
    return r;
}

}  // namespace

class IniFileTest : public TempFolderTest {};

TEST_F(IniFileTest, MissingFileReadsAsDefaultsAndIsNotCreated) {
    TIniFile ini(".\\ini\\VEDiv.ini");
    EXPECT_EQ(ini.ReadString("year", "yearkind", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadInteger("Set", "Reader", -1), -1);
    EXPECT_TRUE(ini.ReadBool("x", "y", true));
    EXPECT_FALSE(ini.SectionExists("year"));
    EXPECT_FALSE(ini.ValueExists("year", "yearkind"));
    TStringList list;
    list.Add("stale");
    ini.ReadSections(&list);
    EXPECT_EQ(list.Count(), 0);
    ini.EraseSection("year");
    ini.DeleteKey("year", "yearkind");
    EXPECT_TRUE(Entries().empty());
}

TEST_F(IniFileTest, WritesRoundTripAndCreateTheFile) {
    TIniFile ini("VEDiv.ini");
    ini.WriteString("year", "yearkind", "2010");
    ini.WriteInteger("1학기", "중간고사", -1);
    ini.WriteBool("CheckBox_PopUp_01", "Checked", true);
    ini.WriteFloat("f", "v", 2.5);
    ini.WriteString("year", "yearkind", "2011");
    EXPECT_EQ(ReadFile("VEDiv.ini"),
              "[year]\r\nyearkind=2011\r\n\r\n[1학기]\r\n중간고사=-1\r\n\r\n"
              "[CheckBox_PopUp_01]\r\nChecked=1\r\n\r\n[f]\r\nv=2.5\r\n");
    EXPECT_EQ(ini.ReadString("year", "yearkind", ""), "2011");
    EXPECT_EQ(ini.ReadInteger("1학기", "중간고사", 0), -1);
    EXPECT_TRUE(ini.ReadBool("CheckBox_PopUp_01", "Checked", false));
    EXPECT_DOUBLE_EQ(ini.ReadFloat("f", "v", 0), 2.5);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"VEDiv.ini"}));  // no temporary left behind
}

TEST_F(IniFileTest, SecondObjectSeesAWriteAtOnce) {
    TIniFile a("s.ini"), b("S.INI");
    a.WriteString("PWD", "pwd", "abc");
    EXPECT_EQ(b.ReadString("PWD", "pwd", ""), "abc");
    b.WriteString("PWD", "pwd", "xyz");
    EXPECT_EQ(a.ReadString("pwd", "PWD", ""), "xyz");
    WriteFile("s.ini", "[PWD]\npwd=edited outside\n");
    EXPECT_EQ(a.ReadString("PWD", "pwd", ""), "edited outside");
}

TEST_F(IniFileTest, NamesMatchWithoutRegardToAsciiCaseOnly) {
    // "\x81\x41" and "\x81\x61" are two different Korean characters whose second bytes
    // are 'A' and 'a'.
    WriteFile("n.ini",
              "[Year]\r\nYearKind=2010\r\n[\x81\x41]\r\nk=upper\r\n[\x81\x61]\r\nk=lower\r\n"
              "[1학기]\r\n중간고사=3\r\n");
    TIniFile ini("n.ini");
    EXPECT_EQ(ini.ReadString("YEAR", "yearkind", ""), "2010");
    EXPECT_EQ(ini.ReadString("\x81\x41", "K", ""), "upper");
    EXPECT_EQ(ini.ReadString("\x81\x61", "K", ""), "lower");
    EXPECT_EQ(ini.ReadInteger("1학기", "중간고사", 0), 3);
    EXPECT_EQ(ini.ReadString("1학기", "기말고사", "none"), "none");
    ini.WriteString("year", "YEARKIND", "2012");  // the file keeps its own spelling
    EXPECT_EQ(ReadFile("n.ini"),
              "[Year]\r\nYearKind=2012\r\n[\x81\x41]\r\nk=upper\r\n[\x81\x61]\r\nk=lower\r\n"
              "[1학기]\r\n중간고사=3\r\n");
}

TEST_F(IniFileTest, ValuesLoseBlanksAndOnePairOfQuotes) {
    struct Case {
        const char* stored;
        const char* read;
    } const cases[] = {
        {"k=plain", "plain"},
        {"k =  spaced out  ", "spaced out"},
        {"k=\t tab", "tab"},
        {"k=\"quoted\"", "quoted"},
        {"k='single'", "single"},
        {"k=  \" inner blanks \"  ", " inner blanks "},
        {"k=\"mixed'", "\"mixed'"},
        {"k=\"", "\""},
        {"k=\"\"", ""},
        {"k=", ""},
        {"k=a=b", "a=b"},
        {"k=학교 ; not a comment", "학교 ; not a comment"},
    };
    for (const Case& c : cases) {
        WriteFile("q.ini", std::string("[s]\r\n") + c.stored + "\r\n");
        TIniFile ini("q.ini");
        EXPECT_EQ(ini.ReadString("s", "k", "default"), c.read) << c.stored;
    }
}

// Whatever a file holds, a value read is one the writer takes back: a NUL ends the value, as
// it ends the string the private-profile functions hand over.
TEST_F(IniFileTest, ValuesReadCanBeWrittenBack) {
    struct Case {
        std::string stored;
        const char* read;
    } const cases[] = {
        {std::string("k=ab\0cd", 7), "ab"},
        {std::string("k=ab \0 cd", 9), "ab"},
        {std::string("k=\0", 3), ""},
        {std::string("k=\"q\0\"", 6), "\"q"},
    };
    for (const Case& c : cases) {
        WriteFile("n.ini", "[s]\r\n" + c.stored + "\r\n");
        TIniFile ini("n.ini");
        const AnsiString value = ini.ReadString("s", "k", "default");
        EXPECT_EQ(value, c.read) << c.read;
        TStringList values;
        ini.ReadSectionValues("s", &values);
        ASSERT_GE(values.Count(), 1) << c.read;
        EXPECT_EQ(values.Get(0), AnsiString("k=") + c.read) << c.read;
        EXPECT_NO_THROW(ini.WriteString("s", "k", value)) << c.read;
        EXPECT_NO_THROW(ini.WriteString("s", "copy", value)) << c.read;
        EXPECT_EQ(ini.ReadString("s", "copy", "default"), value) << c.read;
    }
}

// And a value written reads back as it was: one the reader would trim or unquote is stored in
// quotes, any other as it is.
TEST_F(IniFileTest, ValuesWrittenReadBackAsTheyAre) {
    struct Case {
        const char* value;
        const char* line;
    } const cases[] = {
        {"plain", "k=plain"},
        {"", "k="},
        {" of ", "k=\" of \""},
        {"\tindented", "k=\"\tindented\""},
        {" ", "k=\" \""},
        {"\"quoted\"", "k=\"\"quoted\"\""},
        {"'single'", "k=\"'single'\""},
        {"\"", "k=\""},
        {"\"mixed'", "k=\"mixed'"},
        {"a \"b\"", "k=a \"b\""},
    };
    for (const Case& c : cases) {
        WriteFile("w.ini", "");
        TIniFile ini("w.ini");
        ini.WriteString("s", "k", c.value);
        EXPECT_EQ(ReadFile("w.ini"), std::string("[s]\r\n") + c.line + "\r\n") << c.value;
        EXPECT_EQ(ini.ReadString("s", "k", "default"), c.value) << c.value;
    }
}

TEST_F(IniFileTest, IntegersAndBooleans) {
    struct Case {
        const char* text;
        int value;  // with default 77
    } const cases[] = {
        {"12", 12}, {" 12 ", 12}, {"-5", -5}, {"0x1F", 31}, {"0X10", 16}, {"0", 0},
        {"12abc", 77}, {"abc", 77}, {"", 77}, {"1.5", 77}, {"0x", 77}, {"99999999999", 77},
    };
    for (const Case& c : cases) {
        WriteFile("i.ini", std::string("[s]\r\nk=") + c.text + "\r\n");
        TIniFile ini("i.ini");
        EXPECT_EQ(ini.ReadInteger("s", "k", 77), c.value) << c.text;
        EXPECT_EQ(ini.ReadBool("s", "k", false), c.value == 77 ? false : c.value != 0) << c.text;
    }
}

// Comments, blank lines and junk stay byte for byte; a new key goes after the last key of
// its section and before the lines that close it; LF files come back with CR LF.
TEST_F(IniFileTest, UnknownLinesKeptAndNewKeysPlaced) {
    struct Case {
        const char* what;
        std::string before;
        std::function<void(TIniFile&)> edit;
        std::string after;
    };
    const Case cases[] = {
        {"key after the last key, before comments and blank lines",
         "; top comment\r\n[a]\r\nx=1\r\n  ; note\r\n\r\n[b]\r\ny=2\r\n",
         [](TIniFile& i) { i.WriteString("a", "new", "v"); },
         "; top comment\r\n[a]\r\nx=1\r\nnew=v\r\n  ; note\r\n\r\n[b]\r\ny=2\r\n"},
        {"key into a section with no keys",
         "[a]\r\njunk line\r\n[b]\r\n",
         [](TIniFile& i) { i.WriteString("A", "k", "1"); },
         "[a]\r\nk=1\r\njunk line\r\n[b]\r\n"},
        {"last section without a final line break, LF file",
         "[a]\nx=1\n\n[b]\ny=2",
         [](TIniFile& i) { i.WriteString("b", "z", "3"); },
         "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\nz=3\r\n"},
        {"new section at the end",
         "garbage ]]] ==\r\n[a]\r\nx=1\r\n",
         [](TIniFile& i) { i.WriteString("새 구역", "키", "값"); },
         "garbage ]]] ==\r\n[a]\r\nx=1\r\n\r\n[새 구역]\r\n키=값\r\n"},
        {"replaced value keeps the key's blanks before '='",
         "[a]\r\n  x = 1   \r\n",
         [](TIniFile& i) { i.WriteString("a", "x", "2"); },
         "[a]\r\n  x =2\r\n"},
        {"erase a section with its comments",
         "[a]\r\nx=1\r\n;c\r\n[b]\r\ny=2\r\n[A]\r\nz=3\r\n",
         [](TIniFile& i) { i.EraseSection("a"); },
         "[b]\r\ny=2\r\n"},
        {"delete a key",
         "[a]\r\nx=1\r\n; keep\r\nY=2\r\n",
         [](TIniFile& i) { i.DeleteKey("a", "y"); },
         "[a]\r\nx=1\r\n; keep\r\n"},
        {"CR-only line ends: every line is seen, the other keys stay",
         "[a]\rx=1\r[b]\ry=2\r",
         [](TIniFile& i) { i.WriteString("a", "x", "9"); },
         "[a]\r\nx=9\r\n[b]\r\ny=2\r\n"},
        {"UTF-8 byte order mark: the first section is found and the mark kept",
         "\xEF\xBB\xBF[a]\r\nx=1\r\n",
         [](TIniFile& i) { i.WriteString("a", "y", "2"); },
         "\xEF\xBB\xBF[a]\r\nx=1\r\ny=2\r\n"},
        {"unchanged value leaves the file as it was",
         "[a]\nx=1\n",
         [](TIniFile& i) { i.WriteString("a", "x", "1"); },
         "[a]\nx=1\n"},
    };
    for (const Case& c : cases) {
        WriteFile("u.ini", c.before);
        TIniFile ini("u.ini");
        c.edit(ini);
        EXPECT_EQ(ReadFile("u.ini"), c.after) << c.what;
    }
}

TEST_F(IniFileTest, ReadsCrOnlyAndByteOrderMarkFiles) {
    WriteFile("cr.ini", "[a]\rx=1\r\r[b]\ry=2");
    WriteFile("bom.ini", "\xEF\xBB\xBF[a]\r\nx=1\r\n");
    TIniFile cr("cr.ini"), bom("bom.ini");
    EXPECT_EQ(cr.ReadString("a", "x", "none"), "1");
    EXPECT_EQ(cr.ReadString("b", "y", "none"), "2");
    EXPECT_EQ(bom.ReadString("a", "x", "none"), "1");
    TStringList list;
    bom.ReadSections(&list);
    EXPECT_EQ(Items(list), (std::vector<AnsiString>{"a"}));
}

// A file that exists but cannot be read must not be replaced by the one key written.
TEST_F(IniFileTest, UnreadableFileIsNotOverwritten) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
    const std::string original = "[a]\r\nx=1\r\n[b]\r\ny=2\r\n";
    WriteFile("w.ini", original);
    ::chmod(Native("w.ini").c_str(), 0200);
    TIniFile ini("w.ini");
    EXPECT_THROW(ini.WriteString("a", "x", "2"), EIniFileException);
    ::chmod(Native("w.ini").c_str(), 0600);
    EXPECT_EQ(ReadFile("w.ini"), original);
}

TEST_F(IniFileTest, SectionListings) {
    WriteFile("l.ini",
              "k0=outside\r\n[spcd]\r\nspcdtype=2\r\nnot a key\r\nSpcdType=dup\r\nother='q'\r\n"
              "[empty]\r\n[SPCD]\r\nlater=x\r\n[1학기]\r\n기말고사=5\r\n");
    TIniFile ini("l.ini");
    TStringList list;
    ini.ReadSections(&list);
    EXPECT_EQ(Items(list), (std::vector<AnsiString>{"spcd", "empty", "1학기"}));
    ini.ReadSection("SPCD", &list);
    EXPECT_EQ(Items(list), (std::vector<AnsiString>{"spcdtype", "other"}));
    ini.ReadSectionValues("spcd", &list);
    EXPECT_EQ(Items(list), (std::vector<AnsiString>{"spcdtype=2", "other=q"}));
    EXPECT_TRUE(ini.SectionExists("Empty"));
    EXPECT_TRUE(ini.ValueExists("1학기", "기말고사"));
    EXPECT_FALSE(ini.ValueExists("spcd", "later"));  // the first section of a name wins
    EXPECT_FALSE(ini.ValueExists("spcd", "not a key"));
}

TEST_F(IniFileTest, WritesThatCannotReachTheFileRaise) {
    TIniFile missingFolder("nofolder\\x.ini");
    try {
        missingFolder.WriteString("a", "b", "c");
        FAIL() << "no exception";
    } catch (const EIniFileException& e) {
        EXPECT_NE(e.Message().find("nofolder\\x.ini"), AnsiString::npos) << e.Message();
        EXPECT_NE(e.Message().find(SysErrorMessage(ENOENT)), AnsiString::npos) << e.Message();
    }
    EXPECT_FALSE(Exists("nofolder"));

    WriteFile("ro.ini", "[a]\r\nb=1\r\n");
    ::chmod(Native("ro.ini").c_str(), 0444);
    if (::geteuid() != 0) {  // root writes anyway
        TIniFile ro("ro.ini");
        EXPECT_THROW(ro.WriteString("a", "b", "2"), EIniFileException);
        EXPECT_EQ(ReadFile("ro.ini"), "[a]\r\nb=1\r\n");
    }
}

TEST_F(IniFileTest, NamesAndValuesThatWouldBreakTheFileAreRefused) {
    const std::string original = "[a]\r\nb=1\r\n";
    WriteFile("v.ini", original);
    TIniFile ini("v.ini");
    struct Case {
        const char* section;
        const char* key;
        AnsiString value;
    } const cases[] = {
        {"a", "b", "two\r\nlines"}, {"a", "b", "lf\n[x]"}, {"a", "b", AnsiString("nul\0x", 5)},
        {"a", "k=v", "1"}, {"a", ";k", "1"}, {"a", "[k]", "1"}, {"a", " ", "1"},
        {"a]b", "k", "1"}, {"a\nb", "k", "1"},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), EIniFileException)
            << c.section << "/" << c.key;
    }
    EXPECT_EQ(ReadFile("v.ini"), original);
}

namespace {

// Sets the file's modification time, leaving the rest as it is.
void SetTime(const std::string& path, time_t seconds) {
    const timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Writes the bytes into the file itself: the same file, only its content changed.
void WriteInPlace(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    ::close(fd);
}

}  // namespace

// A key is answered from the file as read before while the file is the same one with the
// same size and time: changing it in place and putting its time back goes unseen, which
// shows it was not read again (before: every key read the whole file, seconds for a large
// one). Any change of size, time or file is read; so is a file whose time is too recent
// to tell a second change in the same clock step from the first.
TEST_F(IniFileTest, AFileIsReadOncePerVersion) {
    const time_t now = ::time(nullptr), settled = now - 100;
    const struct {
        const char* Name;
        time_t Written;  // the first version's time
        std::function<void(const std::string& path)> Change;  // after the new bytes went in
        bool ReadAgain;
    } cases[] = {
        {"same size and time", settled, [&](const std::string& p) { SetTime(p, settled); }, false},
        {"another time", settled, [&](const std::string& p) { SetTime(p, settled + 1); }, true},
        {"another size", settled,
         [&](const std::string& p) {
             WriteInPlace(p, "[s]\r\nk=BBBB\r\n\r\n");
             SetTime(p, settled);
         },
         true},
        {"another file", settled,
         [&](const std::string& p) {
             const std::string other = p + ".new";
             std::filesystem::copy_file(p, other);
             SetTime(other, settled);
             ASSERT_EQ(::rename(other.c_str(), p.c_str()), 0);
         },
         true},
        {"written just now", now, [&](const std::string& p) { SetTime(p, now); }, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string name = "v" + std::to_string(++n) + ".ini";
        WriteFile(name, "[s]\r\nk=AAAA\r\n");
        SetTime(Native(name), c.Written);
        // Each read through an object of its own, as the program reads its settings.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(TIniFile(name).ReadString("s", "k", ""), "AAAA");
        WriteInPlace(Native(name), "[s]\r\nk=BBBB\r\n");
        c.Change(Native(name));
        TIniFile ini(name);
        const AnsiString expected = c.ReadAgain ? "BBBB" : "AAAA";
        EXPECT_EQ(ini.ReadString("s", "k", ""), expected);
        TStringList values;
        ini.ReadSectionValues("s", &values);
        EXPECT_EQ(Items(values), std::vector<AnsiString>{"k=" + expected});
        // A write of ours is read at once, whatever the time says.
        ini.WriteString("s", "k", "CCCC");
        SetTime(Native(name), c.Written);
        EXPECT_EQ(TIniFile(name).ReadString("s", "k", ""), "CCCC");
    }
}
