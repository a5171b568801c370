// Seeding a year folder on its three paths, and the card configuration refresh.
#include <algorithm>
#include <filesystem>

#include "app/YearFolder.h"
#include "tests/app/AppTestFixture.h"

namespace {

// Checks how SeedYearFolder builds a year's data folder, and how RefreshCardConfig renews two
// tables in ini. SetUp lays out templates, last year's tables and some decoys, with contents that
// tell which source a copy came from. Seeding copies the table templates into a new folder; the
// start-up and log-in paths then put last year's school and card users over them and keep a copy
// of the reader settings under last year's number. An entry that already has the folder's name
// stops all of this, so tests that seed in a loop delete it first.
class YearFolder : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        dir.Write("ini/school.dbf", "template school");
        // Extensions in mixed case check that templates are matched without regard to case and
        // keep their spelling when copied.
        dir.Write("ini/STUDENT.DBF", "template student");
        dir.Write("ini/subname.Dbf", "template subjects");
        dir.Write("ini/carduser.dbf", "template cards");
        dir.Write("ini/MHISCH.DBF", "school search");
        dir.Write("ini/readme.txt", "not a table");
        dir.Write("ini/VEDiv.ini", "[year]\r\nyearkind=2010\r\n");
        dir.Write("ini/ReaderSet.ini", "reader settings now");
        dir.MakeDir("ini/old.dbf");  // a folder, not a template
        dir.Write("2009data/school.dbf", "school of 2009");
        dir.Write("2009data/carduser.dbf", "cards of 2009");
        // Present last year but not carried over: the seeded STUDENT.DBF must still hold the
        // template.
        dir.Write("2009data/student.dbf", "students of 2009");
    }
    std::vector<std::string> Files(const std::string& rel) {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.File(rel)))
            names.push_back(e.path().filename().string());
        // Directory order is unspecified, so names are sorted. Capitals sort before small letters,
        // which is why MHISCH.DBF precedes carduser.dbf in the expected lists.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(YearFolder, NameIsTheFourDigitYearAndData) {
    EXPECT_EQ(YearFolderName(2010), "2010data");
    EXPECT_EQ(YearFolderName(2009), IntToStr(2009) + "data");
}

TEST_F(YearFolder, EachPathSeedsWhatItShould) {
    struct Case {
        TSeedPath Path;
        const char* Name;
        bool CarriesOver;  // previous year's files and the reader-settings copy
    } cases[] = {
        {TSeedPath::StartUp, "start-up", true},
        {TSeedPath::LogIn, "log-in", true},
        {TSeedPath::YearForm, "processing-year form", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The results of the previous turn must go, or seeding would find the folder and do
        // nothing.
        std::filesystem::remove_all(dir.File("2010data"));
        std::filesystem::remove(dir.File("ini/ReaderSet2009.ini"));
        dir.MakeDir("elsewhere");
        // Starting from another working folder shows that seeding does not depend on it. The
        // relative path works on later turns because seeding leaves the program folder as the
        // working folder.
        SetCurrentDir(".\\elsewhere");

        SeedYearFolder(2010, c.Path);

        // Created under the program folder, which is the working folder afterwards.
        EXPECT_EQ(std::filesystem::current_path().string(), dir.Path());
        EXPECT_FALSE(dir.Exists("elsewhere/2010data"));
        // Stops the test here if the folder is missing, since listing it in Files would throw.
        ASSERT_TRUE(dir.IsDir("2010data"));
        // Every table template, whatever the case of its name; nothing else.
        EXPECT_EQ(Files("2010data"),
                  (std::vector<std::string>{"MHISCH.DBF", "STUDENT.DBF", "carduser.dbf",
                                            "school.dbf", "subname.Dbf"}));
        EXPECT_EQ(dir.Read("2010data/STUDENT.DBF"), "template student");
        EXPECT_EQ(dir.Read("2010data/subname.Dbf"), "template subjects");
        EXPECT_EQ(dir.Read("2010data/school.dbf"),
                  c.CarriesOver ? "school of 2009" : "template school");
        EXPECT_EQ(dir.Read("2010data/carduser.dbf"),
                  c.CarriesOver ? "cards of 2009" : "template cards");
        // The copy is named after the year before the one seeded: 2010 gives ReaderSet2009.ini.
        EXPECT_EQ(dir.Exists("ini/ReaderSet2009.ini"), c.CarriesOver);
        if (c.CarriesOver) {
            EXPECT_EQ(dir.Read("ini/ReaderSet2009.ini"), "reader settings now");
        }
    }
}

TEST_F(YearFolder, AnEntryOfThatNameIsLeftAlone) {
    struct Case {
        const char* Name;
        bool AsFile;
    } cases[] = {{"an ordinary file named like the folder", true},
                 {"a folder with files missing", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::remove_all(dir.File("2010data"));
        if (c.AsFile) dir.Write("2010data", "x");
        else dir.Write("2010data/note.txt", "kept");

        SeedYearFolder(2010, TSeedPath::StartUp);

        EXPECT_EQ(dir.IsDir("2010data"), !c.AsFile);
        if (!c.AsFile) {
            // The missing templates are not filled in; the folder keeps just the note it had.
            EXPECT_EQ(Files("2010data"), std::vector<std::string>{"note.txt"});
        }
        // The start-up path would normally make this copy, so its absence shows that the whole
        // seeding was skipped.
        EXPECT_FALSE(dir.Exists("ini/ReaderSet2009.ini"));
    }
}

TEST_F(YearFolder, TheReaderSettingsCopyIsNeverOverwritten) {
    // The name differs from ReaderSet2009.ini only in case and must count as the same file. The
    // check for a second spelling matters where the file system tells cases apart.
    dir.Write("ini/readerset2009.INI", "settings kept from before");
    SeedYearFolder(2010, TSeedPath::LogIn);
    EXPECT_EQ(dir.Read("ini/readerset2009.INI"), "settings kept from before");
    EXPECT_FALSE(dir.Exists("ini/ReaderSet2009.ini"));
    EXPECT_EQ(dir.Read("2010data/school.dbf"), "school of 2009");
}

TEST_F(YearFolder, WithoutAPreviousYearOnlyTheTemplatesArrive) {
    // There is no 2007data, and the 2009data folder is a later year that must not be used. The
    // reader settings are still copied, as they come from ini.
    SeedYearFolder(2008, TSeedPath::StartUp);
    EXPECT_EQ(dir.Read("2008data/school.dbf"), "template school");
    EXPECT_EQ(dir.Read("2008data/carduser.dbf"), "template cards");
    EXPECT_EQ(dir.Read("ini/ReaderSet2007.ini"), "reader settings now");
}

TEST_F(YearFolder, APreviousYearFileReplacesATemplateNamedInOtherCase) {
    std::filesystem::remove(dir.File("ini/school.dbf"));
    dir.Write("ini/SCHOOL.DBF", "template school");
    SeedYearFolder(2010, TSeedPath::StartUp);
    // One school table must remain, with the template's spelling and last year's contents. A copy
    // that minded case would leave school.dbf beside SCHOOL.DBF.
    EXPECT_EQ(Files("2010data"),
              (std::vector<std::string>{"MHISCH.DBF", "SCHOOL.DBF", "STUDENT.DBF",
                                        "carduser.dbf", "subname.Dbf"}));
    EXPECT_EQ(dir.Read("2010data/SCHOOL.DBF"), "school of 2009");
}

TEST_F(YearFolder, CardConfigIsRefreshedFromTheDatFilesThatExist) {
    struct Case {
        bool Card, Original;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "card " << c.Card << " original " << c.Original);
        // Old contents are put back each turn, and the .dat files of the previous turn removed, so
        // that a refresh from an earlier combination cannot pass for this one.
        dir.Write("ini/cardconfig.dbf", "old card");
        dir.Write("ini/oricardconfig.dbf", "old original");
        std::filesystem::remove(dir.File("cardconfig.dat"));
        std::filesystem::remove(dir.File("oricardconfig.dat"));
        if (c.Card) dir.Write("cardconfig.dat", "new card");
        if (c.Original) dir.Write("oricardconfig.dat", "new original");

        RefreshCardConfig();

        // The two files are independent: with just cardconfig.dat present, the card table becomes
        // "new card" and the other stays "old original".
        EXPECT_EQ(dir.Read("ini/cardconfig.dbf"), c.Card ? "new card" : "old card");
        EXPECT_EQ(dir.Read("ini/oricardconfig.dbf"),
                  c.Original ? "new original" : "old original");
    }
}

}  // namespace
