// TRegistry's stand-in: typed values in an INI-format store.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TempFolder.h"
#include "platform/classes/Registry.h"

// Tests TRegistry and TRegistryIniFile against a store file in the test's temporary folder. SetUp
// points the store there through a static setting shared by the registry objects, and TearDown
// clears it again, so the order around the base fixture matters. Tests often write through one
// object and read through another, which shows that values pass through the store and not through
// the object. ExpectRaises compares the exact text of the registry errors.
class RegistryTest : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        TRegistry::SetStorePathForTesting(Native("registry.ini"));
    }
    // Runs in the reverse order of SetUp: the store path is cleared while the base fixture is
    // still up.
    void TearDown() override {
        TRegistry::SetStorePathForTesting("");
        TempFolderTest::TearDown();
    }
    // An exception of another type is not caught here; it leaves the helper and fails the test.
    static void ExpectRaises(const std::function<void()>& f, const AnsiString& message) {
        try {
            f();
            ADD_FAILURE() << "no exception, expected " << message;
        } catch (const ERegistryException& e) {
            EXPECT_EQ(e.Message(), message);
        }
    }
};

TEST_F(RegistryTest, TypedValuesRoundTripAcrossObjects) {
    // Texts that an INI line could easily spoil: outer blanks, quotes, a final backslash, a line
    // break, the characters = ; [ ] and a null inside. The last one needs its length of 6, or the
    // text would end at the null.
    const AnsiString texts[] = {"4096", "", "  blanks kept  ", "\"quoted\"", "back\\slash\\",
                                "two\r\nlines", "학교 = ; [x]", AnsiString("nul\0in", 6)};
    {
        TRegistry reg;
        reg.RootKey = HKEY_LOCAL_MACHINE;
        ASSERT_TRUE(reg.OpenKey("SOFTWARE\\Borland\\Database Engine\\Settings\\SYSTEM\\INIT", true));
        int i = 0;
        for (const AnsiString& t : texts) reg.WriteString("S" + IntToStr(i++), t);
        reg.WriteString("", "default value");
        reg.WriteInteger("Int", -2);
        reg.WriteBool("Flag", true);
    }
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    // The key is spelled in lower case here, and some names below change case too: lookup ignores
    // case, while the store keeps the spelling first written.
    ASSERT_TRUE(reg.OpenKey("software\\borland\\database engine\\settings\\system\\init", false));
    int i = 0;
    for (const AnsiString& t : texts) EXPECT_EQ(reg.ReadString("s" + IntToStr(i++)), t);
    EXPECT_EQ(reg.ReadString(""), "default value");
    EXPECT_EQ(reg.ReadInteger("INT"), -2);
    EXPECT_TRUE(reg.ReadBool("Flag"));
    // A flag is kept as a number, so true also reads as the integer 1.
    EXPECT_EQ(reg.ReadInteger("Flag"), 1);
    std::string store = ReadFile("registry.ini");
    EXPECT_NE(store.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Borland\\Database Engine\\Settings\\SYSTEM\\INIT]"),
              std::string::npos)
        << store;
}

TEST_F(RegistryTest, WrongTypeMissingValueAndClosedKey) {
    TRegistry reg;
    // ReadString answers a missing value or a closed key with an empty text, where ReadInteger
    // raises.
    EXPECT_EQ(reg.ReadString("x"), "");  // no key open
    ExpectRaises([&] { reg.ReadInteger("x"); }, "Failed to get data for 'x'");
    ExpectRaises([&] { reg.WriteString("x", "1"); }, "Failed to set data for 'x'");
    ASSERT_TRUE(reg.OpenKey("Software\\zv", true));
    reg.WriteString("SHAREDMEMSIZE", "4096");
    reg.WriteInteger("Count", 3);
    // The stored text "4096" looks like a number, but its type decides: it is not converted.
    ExpectRaises([&] { reg.ReadInteger("SHAREDMEMSIZE"); }, "Invalid data type for 'SHAREDMEMSIZE'");
    ExpectRaises([&] { reg.ReadBool("SHAREDMEMSIZE"); }, "Invalid data type for 'SHAREDMEMSIZE'");
    ExpectRaises([&] { reg.ReadString("Count"); }, "Invalid data type for 'Count'");
    ExpectRaises([&] { reg.ReadInteger("missing"); }, "Failed to get data for 'missing'");
    EXPECT_EQ(reg.ReadString("missing"), "");
    reg.WriteInteger("SHAREDMEMSIZE", 4096);  // a value may change its type
    EXPECT_EQ(reg.ReadInteger("SHAREDMEMSIZE"), 4096);
}

TEST_F(RegistryTest, KeysOpenCreateAndDelete) {
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey("Software\\A\\B", false));
    EXPECT_FALSE(reg.KeyExists("Software"));
    ASSERT_TRUE(reg.OpenKey("Software\\A\\B", true));
    EXPECT_EQ(reg.CurrentPath(), "Software\\A\\B");
    reg.WriteString("v", "1");
    EXPECT_TRUE(reg.KeyExists("\\SOFTWARE\\a"));  // a parent exists through its child
    // B2 is not there yet. A name that merely begins like an existing key must not match.
    EXPECT_FALSE(reg.KeyExists("\\Software\\A\\B2"));
    ASSERT_TRUE(reg.OpenKey("C", true));  // relative to the open key
    EXPECT_EQ(reg.CurrentPath(), "Software\\A\\B\\C");
    reg.WriteInteger("n", 1);
    // The leading backslash starts from the root of the hive, although Software\A\B\C is open.
    ASSERT_TRUE(reg.OpenKey("\\Software\\A\\B2", true));
    EXPECT_TRUE(reg.ValueExists("nothing") == false);
    reg.CloseKey();

    reg.RootKey = HKEY_LOCAL_MACHINE;  // another hive
    EXPECT_FALSE(reg.KeyExists("Software\\A"));
    reg.RootKey = HKEY_CURRENT_USER;

    // Subkeys go by whole path parts: B\C is removed with B, but the sibling B2 stays, though its
    // path starts with the same letters.
    EXPECT_TRUE(reg.DeleteKey("Software\\A\\B"));  // with its subkey C
    EXPECT_FALSE(reg.KeyExists("Software\\A\\B\\C"));
    EXPECT_FALSE(reg.KeyExists("Software\\A\\B"));
    EXPECT_TRUE(reg.KeyExists("Software\\A\\B2"));
    EXPECT_FALSE(reg.DeleteKey("Software\\A\\B"));
    EXPECT_FALSE(reg.DeleteKey(""));  // the root stays
}

TEST_F(RegistryTest, ValuesExistAndGo) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("K", true));
    reg.WriteString("a", "1");
    EXPECT_TRUE(reg.ValueExists("A"));
    // The result tells whether there was a value to delete, so the second call returns false.
    EXPECT_TRUE(reg.DeleteValue("a"));
    EXPECT_FALSE(reg.ValueExists("a"));
    EXPECT_FALSE(reg.DeleteValue("a"));
}

TEST_F(RegistryTest, ReadOnlyKeyRefusesWrites) {
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("K", true));
        reg.WriteString("a", "1");
    }
    TRegistry reg;
    // Opening for reading does not create a missing key; it returns false.
    EXPECT_FALSE(reg.OpenKeyReadOnly("Nope"));
    ASSERT_TRUE(reg.OpenKeyReadOnly("K"));
    EXPECT_EQ(reg.ReadString("a"), "1");
    ExpectRaises([&] { reg.WriteString("a", "2"); }, "Failed to set data for 'a'");
    // On a key opened for reading, DeleteValue reports refusal by its result, while WriteString
    // raises. The value must survive both.
    EXPECT_FALSE(reg.DeleteValue("a"));
    EXPECT_EQ(reg.ReadString("a"), "1");
}

TEST_F(RegistryTest, DefaultStoreIsUnderXdgConfigHome) {
    // Drops the path set by SetUp, so that the store is looked up through the environment.
    TRegistry::SetStorePathForTesting("");
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // The text is copied before setenv, which may invalidate the pointer from getenv. Afterwards
    // old serves just to tell whether the variable was set.
    std::string saved = old != nullptr ? old : "";
    ::setenv("XDG_CONFIG_HOME", Native("cfg").c_str(), 1);
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("Software\\zv", true));
        reg.WriteInteger("n", 7);
    }
    if (old != nullptr)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    // No RootKey was chosen, so the section shows that HKEY_CURRENT_USER is the default.
    EXPECT_NE(ReadFile("cfg/zevuvirovuv/registry.ini").find("[HKEY_CURRENT_USER\\Software\\zv]"),
              std::string::npos);
}

TEST_F(RegistryTest, NamesListBackAsWritten) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Top", true));
    // Names that clash with INI syntax, among them the unnamed default value. They must come back
    // unchanged and in the order written.
    const AnsiString values[] = {"", "plain", "a=b", "@", "; semi", " edge ", "100%", "학년"};
    for (const AnsiString& v : values) reg.WriteString(v, "x");
    // Sub1\Deeper is a grandchild of Top, so GetKeyNames must leave it out and list three names.
    for (const char* k : {"Sub1", "두번째", "Sub1\\Deeper", "[br]"}) {
        TRegistry sub;
        ASSERT_TRUE(sub.OpenKey("\\Software\\Top\\" + AnsiString(k), true));
    }
    TStringList names;
    reg.GetValueNames(&names);
    ASSERT_EQ(names.Count(), int(std::size(values)));
    for (int i = 0; i < names.Count(); ++i) EXPECT_EQ(names.Get(i), values[i]);
    // names still holds the value names; the exact match below requires GetKeyNames to replace
    // them.
    reg.GetKeyNames(&names);
    EXPECT_EQ(names.CommaText(), "Sub1,두번째,[br]");
    EXPECT_TRUE(reg.HasSubKeys());
    ASSERT_TRUE(reg.OpenKey("두번째", false));
    EXPECT_FALSE(reg.HasSubKeys());
}

TEST_F(RegistryTest, RegistryIniFileFace) {
    // Sections are subkeys of the given key and entries are their values: Main is the key
    // Software\Vek\Panel\Main.
    TRegistryIniFile ini("Software\\Vek\\Panel");
    EXPECT_EQ(ini.ReadInteger("Main", "Top", 42), 42);
    ini.WriteInteger("Main", "Top", 10);
    ini.WriteString("Main", "Name", "패널");
    ini.WriteBool("Other", "Collaps", true);
    EXPECT_EQ(ini.ReadInteger("main", "top", 0), 10);
    EXPECT_EQ(ini.ReadString("Main", "Name", ""), "패널");
    EXPECT_TRUE(ini.ReadBool("Other", "Collaps", false));
    TStringList list;
    ini.ReadSections(&list);
    EXPECT_EQ(list.CommaText(), "Main,Other");
    // The section names from the call before are replaced, and the integer 10 is listed as text.
    ini.ReadSectionValues("Main", &list);
    EXPECT_EQ(list.CommaText(), "Top=10,Name=패널");
    {
        TRegistry reg;  // a dword written straight to the registry reads as its number
        ASSERT_TRUE(reg.OpenKey("\\Software\\Vek\\Panel\\Main", false));
        reg.WriteInteger("Width", 300);
    }
    EXPECT_EQ(ini.ReadInteger("Main", "Width", 0), 300);
    ini.DeleteKey("Main", "Top");
    EXPECT_FALSE(ini.ValueExists("Main", "Top"));
    // Deleting from a missing section must not create that section on the way.
    ini.DeleteKey("Missing", "Top");
    EXPECT_FALSE(ini.SectionExists("Missing"));
    ini.EraseSection("Other");
    EXPECT_FALSE(ini.SectionExists("Other"));
    // Main outlives the deletion of Top because it still holds Name and Width.
    EXPECT_TRUE(ini.SectionExists("MAIN"));
}
