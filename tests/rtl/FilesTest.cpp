/*
 * Checks that the program's paths, written in CP949 with backslashes and in whatever letter case,
 * reach the right files on a disk with UTF-8 names that differ by case. The fixture makes a new
 * temporary folder the working folder, so relative paths in a test resolve inside it, and removes
 * it afterwards. Its helpers create and read files by their native names, without the functions
 * under test, so an error in path resolution shows up instead of cancelling out. The Paths tests
 * mostly split and join path strings and need no such folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/rtl/FileLock.h"
#include "platform/rtl/SysUtils.h"

namespace fs = std::filesystem;

namespace {

// A temporary working folder; names on disk are UTF-8, names in the program CP949.
class FilesTest : public ::testing::Test {
protected:
    // The old working folder is noted before the change, because TearDown has to return to it.
    void SetUp() override {
        char buf[4096];
        ASSERT_TRUE(getcwd(buf, sizeof buf));
        savedCwd_ = buf;
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/zv_rtl_XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        root_ = tmpl;
        ASSERT_EQ(chdir(root_.c_str()), 0);
    }
    void TearDown() override {
        // The process must leave the folder before it is deleted. Otherwise its working folder
        // would no longer exist, and getcwd in the next SetUp would fail.
        ASSERT_EQ(chdir(savedCwd_.c_str()), 0);
        fs::remove_all(root_);
    }
    // Creates a file at a native (UTF-8) path below the folder.
    void Make(const std::string& native, const std::string& content = "x") {
        // Opening a stream creates the file but not its folders, so these come first.
        fs::create_directories(fs::path(root_ + "/" + native).parent_path());
        // The unnamed stream is closed at the end of the statement, so the content is written out
        // before the test goes on.
        std::ofstream(root_ + "/" + native, std::ios::binary) << content;
    }
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::string Read(const std::string& native) {
        std::ifstream in(root_ + "/" + native, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Lists one level, with folders and dot files included. The set puts the names in byte order,
    // so the order in which the disk returns them does not matter.
    std::set<std::string> Entries(const std::string& native = "") {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(root_ + "/" + native)) names.insert(e.path().filename().string());
        return names;
    }
    std::string savedCwd_;
    std::string root_;
};

// UTF-8 spellings of the Korean names used below.
const std::string kFolderU8 = "\xED\x95\x9C\xEA\xB8\x80\xED\x8F\xB4\xEB\x8D\x94";  // 한글폴더
// The escapes fix the bytes as UTF-8, while the plain Korean literals passed to the functions
// serve as code-page text.
const std::string kFileU8 = "\xED\x95\x99\xEC\x83\x9D.dbf";                       // 학생.dbf

}  // namespace

TEST_F(FilesTest, ResolvePathMatchesEachComponentWithoutCase) {
    Make("Data2024/student.DBF");
    Make("Data2024/Sub/x.txt");
    Make("ini/VEDiv.ini");
    Make(kFolderU8 + "/" + kFileU8, "korean");
    // The left side is the program's path, the right side the expected native path below the
    // temporary folder. Existing parts take the spelling on disk, missing ones keep the one given,
    // so "data2024\New.dbf" becomes "/Data2024/New.dbf". The drive letter, "." parts and a
    // trailing separator disappear, and ".." takes back the part before it.
    const std::pair<AnsiString, std::string> cases[] = {
        {"data2024\\STUDENT.dbf", "/Data2024/student.DBF"},
        {".\\data2024\\student.dbf", "/Data2024/student.DBF"},
        {".\\INI\\vediv.INI", "/ini/VEDiv.ini"},
        {"DATA2024\\sub\\..\\Student.Dbf", "/Data2024/student.DBF"},
        {"data2024\\.\\SUB\\X.TXT", "/Data2024/Sub/x.txt"},
        {"C:data2024\\student.dbf", "/Data2024/student.DBF"},
        {"data2024\\New.dbf", "/Data2024/New.dbf"},        // missing: kept as given
        {"nofolder\\Sub\\A.txt", "/nofolder/Sub/A.txt"},
        {"data2024\\", "/Data2024"},
        {"data2024/sub", "/Data2024/Sub"},
        {"한글폴더\\학생.DBF", "/" + kFolderU8 + "/" + kFileU8},
    };
    for (auto& [path, native] : cases) EXPECT_EQ(ResolvePath(path), root_ + native) << path;
    // With a separator after the drive, the path starts at the root of the disk and not at the
    // working folder.
    const AnsiString absolute = "C:" + NativeToAnsiPath(root_) + "\\DATA2024\\STUDENT.DBF";
    EXPECT_EQ(ResolvePath(absolute), root_ + "/Data2024/student.DBF");
    EXPECT_EQ(ResolvePath(".."), fs::path(root_).parent_path().string());
    EXPECT_EQ(ResolvePath(""), "");
    EXPECT_EQ(NativeToAnsiPath(root_ + "/" + kFolderU8), NativeToAnsiPath(root_) + "\\한글폴더");
}

// Names that differ only in case can both exist here: a folder on the way to a file must
// not be taken for a file of the same name.
TEST_F(FilesTest, ResolvePathPrefersAFolderWhereMoreFollows) {
    Make("Data");                // a file
    Make("data/x.ini", "dir");   // and a folder in other case
    Make("Ini/a.txt");
    EXPECT_EQ(ResolvePath("DATA\\x.ini"), root_ + "/data/x.ini");
    EXPECT_TRUE(FileExists("DATA\\X.INI"));
    // 'D' sorts before 'd' in byte order, so "Data" is chosen over "data" when nothing follows.
    EXPECT_EQ(ResolvePath("DATA"), root_ + "/Data");  // the last component: byte order
    // Even an exact match in spelling gives way here: "Data" is a file and cannot contain x.ini.
    EXPECT_EQ(ResolvePath("Data\\x.ini"), root_ + "/data/x.ini");
    EXPECT_EQ(ResolvePath("ini\\A.TXT"), root_ + "/Ini/a.txt");
}

TEST_F(FilesTest, KoreanNamesOpenThroughCodePagePaths) {
    Make(kFolderU8 + "/" + kFileU8, "korean");
    EXPECT_TRUE(FileExists("한글폴더\\학생.dbf"));
    EXPECT_TRUE(DirectoryExists(".\\한글폴더"));
    EXPECT_FALSE(FileExists(".\\한글폴더"));
    EXPECT_EQ(FileSize("한글폴더\\학생.DBF"), 6);
    std::FILE* f = OpenStreamFile("한글폴더\\학생.DBF", "rb");
    ASSERT_NE(f, nullptr);
    char buf[16] = {};
    // Asking for 16 bytes and getting 6 shows that the file ends there. The buffer starts zeroed,
    // so the text is terminated for the comparison below.
    EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 6u);
    std::fclose(f);
    EXPECT_STREQ(buf, "korean");
}

TEST_F(FilesTest, OpenStreamFileWritesExistingNamesAndCreatesNewOnesAsGiven) {
    Make("Data/student.DBF", "old");
    // Writing under another letter case must reuse the existing file. Passing the name on
    // unchanged would create a second file, STUDENT.dbf, beside it.
    std::FILE* f = OpenStreamFile("data\\STUDENT.dbf", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("new", f);
    std::fclose(f);
    EXPECT_EQ(Read("Data/student.DBF"), "new");
    f = OpenStreamFile("DATA\\점수.DBF", "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // Two entries prove that no second spelling appeared and that the new Korean name was stored
    // as UTF-8.
    EXPECT_EQ(Entries("Data"), (std::set<std::string>{"student.DBF", "\xEC\xA0\x90\xEC\x88\x98.DBF"}));
    // On Linux, fopen opens a folder for reading without an error, so the function has to refuse
    // it itself.
    EXPECT_EQ(OpenStreamFile("Data", "rb"), nullptr);
    EXPECT_EQ(OpenStreamFile("missing\\x.txt", "rb"), nullptr);
}

TEST_F(FilesTest, ExistenceAndFolders) {
    Make("Data/a.txt");
    EXPECT_TRUE(FileExists("DATA\\A.TXT"));
    EXPECT_FALSE(FileExists("data"));
    EXPECT_TRUE(DirectoryExists("data"));
    EXPECT_FALSE(DirectoryExists("data\\a.txt"));
    EXPECT_FALSE(FileExists(""));
    // -1 tells a failure from an empty file, whose size is 0.
    EXPECT_EQ(FileSize("data"), -1);
    EXPECT_TRUE(CreateDir("data\\New"));
    EXPECT_FALSE(CreateDir("DATA\\new"));  // exists already
    // The existing part is matched as "New", the rest is created below it, and the trailing
    // separator adds no folder.
    EXPECT_TRUE(ForceDirectories("DATA\\new\\x\\y\\"));
    EXPECT_TRUE(fs::is_directory(root_ + "/Data/New/x/y"));
    // A file stands where a folder is needed, so nothing can be created below it.
    EXPECT_FALSE(ForceDirectories("data\\a.txt\\z"));
    EXPECT_TRUE(RemoveDir("data\\NEW\\X\\Y"));
    EXPECT_FALSE(DeleteFile("data\\new"));  // a folder
    EXPECT_TRUE(DeleteFile("data\\A.txt"));
    EXPECT_FALSE(DeleteFile("data\\a.txt"));
    EXPECT_FALSE(fs::exists(root_ + "/Data/a.txt"));
}

TEST_F(FilesTest, SearchPathExtAddsTheDefaultExtensionOnlyToANameWithoutOne) {
    Make("Data/book.xls");
    Make("Data/notes.txt");
    // An empty second value means not found. "data\book.dat" has an extension, so ".xls" is not
    // tried although book.xls exists. "data\notes" is looked up as notes.xls, and notes.txt does
    // not count. A found name comes back in the caller's spelling.
    const std::pair<const char*, const char*> cases[] = {
        {"data\\BOOK.xls", "data\\BOOK.xls"}, {"data\\book", "data\\book.xls"}, {"data\\notes", ""},
        {"data\\notes.txt", "data\\notes.txt"}, {"data\\book.dat", ""}, {"", ""},
    };
    for (auto [name, found] : cases) EXPECT_EQ(SearchPathExt(name, ".xls"), found) << name;
}

TEST_F(FilesTest, CopyFileHasWindowsSemantics) {
    Make("src.dbf", "source");
    Make("Dst.DBF", "target");
    EXPECT_FALSE(CopyFile("src.dbf", "dst.dbf", true));  // refuses the existing target
    EXPECT_EQ(Read("Dst.DBF"), "target");
    EXPECT_FALSE(CopyFile("missing.dbf", "dst.dbf", false));
    EXPECT_EQ(Read("Dst.DBF"), "target");
    // Both names resolve to one file. Opening it for writing before reading would empty it, so the
    // copy must be refused.
    EXPECT_FALSE(CopyFile("SRC.DBF", "src.dbf", false));  // onto itself
    EXPECT_EQ(Read("src.dbf"), "source");
    EXPECT_FALSE(CopyFile("src.dbf", "nofolder\\x.dbf", false));
    EXPECT_TRUE(CopyFile("SRC.dbf", "dst.dbf", false));
    // The content is replaced, but the target keeps its spelling on disk.
    EXPECT_EQ(Read("Dst.DBF"), "source");
    EXPECT_TRUE(CopyFile("src.dbf", "New.dbf", true));
    EXPECT_EQ(Read("New.dbf"), "source");
    // No temporary copies are left behind.
    EXPECT_EQ(Entries(), (std::set<std::string>{"src.dbf", "Dst.DBF", "New.dbf"}));
}

TEST_F(FilesTest, RenameFileRefusesAnExistingTarget) {
    Make("a.txt", "a");
    Make("b.txt", "b");
    // The system's own rename would replace b.txt without a word, so the target must be looked up
    // first, in any letter case.
    EXPECT_FALSE(RenameFile("a.txt", "B.TXT"));
    EXPECT_EQ(Read("b.txt"), "b");
    EXPECT_TRUE(RenameFile("A.TXT", "c.txt"));
    EXPECT_EQ(Read("c.txt"), "a");
    // The new name finds the source file itself, which must not count as an existing target.
    EXPECT_TRUE(RenameFile("c.txt", "C.TXT"));  // same file, new letter case
    EXPECT_EQ(Entries(), (std::set<std::string>{"b.txt", "C.TXT"}));
    EXPECT_FALSE(RenameFile("missing", "d.txt"));
}

TEST_F(FilesTest, FindFirstFiltersByMaskAndAttributes) {
    Make("data/a.dbf", "12345");
    Make("data/B.DBF");
    Make("data/c.txt");
    Make("data/README");
    Make("data/.hidden.dbf");
    Make("data/" + kFileU8);
    fs::create_directories(root_ + "/data/sub.dbf");
    // A result of 0 means that rec holds a match, so the loop ends at the first other value. Names
    // are kept in the order returned, which makes the expectations below check the sorting too.
    auto find = [](const AnsiString& pattern, int attr) {
        std::vector<AnsiString> names;
        TSearchRec rec;
        for (int r = FindFirst(pattern, attr, rec); r == 0; r = FindNext(rec)) names.push_back(rec.Name);
        FindClose(rec);
        return names;
    };
    using V = std::vector<AnsiString>;
    // Letter case is ignored in the order as well: "B.DBF" comes after "a.dbf", where byte order
    // would put it first.
    EXPECT_EQ(find("DATA\\*.dbf", 0), (V{"a.dbf", "B.DBF", "학생.dbf"}));
    // The attributes add kinds of entries to the ordinary files and do not replace them:
    // faDirectory brings in sub.dbf, and faHidden below brings in the name with a leading dot.
    EXPECT_EQ(find("data\\*.DBF", faDirectory), (V{"a.dbf", "B.DBF", "sub.dbf", "학생.dbf"}));
    EXPECT_EQ(find("data\\*.dbf", faHidden), (V{".hidden.dbf", "a.dbf", "B.DBF", "학생.dbf"}));
    // "*.*" also matches a name without a dot, README, as it does on Windows.
    EXPECT_EQ(find("data\\*.*", faArchive), (V{"a.dbf", "B.DBF", "c.txt", "README", "학생.dbf"}));
    EXPECT_EQ(find("data\\?.dbf", 0), (V{"a.dbf", "B.DBF"}));
    // '?' stands for one whole character, here the two bytes of 학, not for one byte.
    EXPECT_EQ(find("data\\?생.DBF", 0), (V{"학생.dbf"}));
    EXPECT_EQ(find("data\\readme.*", 0), (V{"README"}));
    EXPECT_EQ(find("data\\b.dbf", 0), (V{"B.DBF"}));
    TSearchRec rec;
    EXPECT_EQ(FindFirst("data\\A.DBF", faAnyFile, rec), 0);
    EXPECT_EQ(rec.Size, 5);
    EXPECT_EQ(rec.Attr & faDirectory, 0);
    EXPECT_NE(rec.Time, 0);
    // The mask has no wildcard and matches one file, so the next step must report the end.
    EXPECT_NE(FindNext(rec), 0);
    FindClose(rec);
    EXPECT_EQ(FindFirst("data\\sub.dbf", faDirectory, rec), 0);
    EXPECT_NE(rec.Attr & faDirectory, 0);
    EXPECT_NE(FindFirst("data\\*.xyz", faAnyFile, rec), 0);
    EXPECT_NE(FindFirst("nofolder\\*.*", faAnyFile, rec), 0);
}

TEST_F(FilesTest, WorkingFolder) {
    Make("Sub/x.txt");
    const AnsiString start = GetCurrentDir();
    EXPECT_EQ(start, NativeToAnsiPath(root_));
    EXPECT_EQ(start.find('/'), AnsiString::npos);
    EXPECT_TRUE(SetCurrentDir("SUB"));
    // The folder is reported as "Sub", its name on disk, although it was entered as "SUB".
    EXPECT_EQ(GetCurrentDir(), start + "\\Sub");
    EXPECT_TRUE(FileExists("X.TXT"));
    // The working folder is start\Sub, and ".." leads back to start. The work is done on the text
    // alone, since neither a nor b.txt exists.
    EXPECT_EQ(ExpandFileName("..\\a\\.\\b.txt"), start + "\\a\\b.txt");
    EXPECT_EQ(ExpandFileName("c:\\x\\..\\y\\"), "c:\\y\\");
    EXPECT_EQ(ExpandFileName("\\p\\q"), "\\p\\q");
    EXPECT_FALSE(SetCurrentDir("nofolder"));
}

TEST(Paths, ExtractFunctionsFollowWindowsRules) {
    // filePath keeps the trailing separator and fileDir drops it, except at a root: "C:\" and "\"
    // stay whole, because "C:" alone would mean the current folder of the drive.
    struct Case {
        const char* path;
        const char* filePath;
        const char* fileDir;
        const char* name;
        const char* ext;
    };
    const Case cases[] = {
        {"C:\\data\\school.dbf", "C:\\data\\", "C:\\data", "school.dbf", ".dbf"},
        {".\\2024data\\school.dbf", ".\\2024data\\", ".\\2024data", "school.dbf", ".dbf"},
        {"C:\\x", "C:\\", "C:\\", "x", ""},
        {"C:x.txt", "C:", "C:", "x.txt", ".txt"},
        {"\\x", "\\", "\\", "x", ""},
        {"name", "", "", "name", ""},
        {"dir.v2\\name", "dir.v2\\", "dir.v2", "name", ""},
        {"a\\b.tar.gz", "a\\", "a", "b.tar.gz", ".gz"},
        {"학생\\성적.dbf", "학생\\", "학생", "성적.dbf", ".dbf"},
        {"dir\\", "dir\\", "dir", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ExtractFilePath(c.path), c.filePath);
        EXPECT_EQ(ExtractFileDir(c.path), c.fileDir);
        EXPECT_EQ(ExtractFileName(c.path), c.name);
        EXPECT_EQ(ExtractFileExt(c.path), c.ext);
    }
    EXPECT_EQ(ChangeFileExt("a\\b.xls", ".csv"), "a\\b.csv");
    // The dot belongs to the folder's name, so the file has no extension and the new one is
    // appended.
    EXPECT_EQ(ChangeFileExt("a.d\\b", ".csv"), "a.d\\b.csv");
    EXPECT_EQ(ChangeFileExt("b.xls", ""), "b");
    EXPECT_EQ(IncludeTrailingPathDelimiter("C:\\data"), "C:\\data\\");
    EXPECT_EQ(IncludeTrailingPathDelimiter("C:\\data\\"), "C:\\data\\");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("C:\\data\\"), "C:\\data");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("data"), "data");
}

// Paths as the system gives them ('/' between folders: the temporary folder, the program's
// folder) split as the program's own: each path written with '/' instead of '\' gives the
// same parts, with '/' in them (before: a dot in a folder's name was taken for the file's
// extension, and the folder for part of the name).
TEST(Paths, ASlashSeparatesAsABackslashDoes) {
    const char* paths[] = {
        "C:\\data\\school.dbf", ".\\2024data\\school.dbf", "C:\\x", "\\x", "dir.v2\\name",
        "\\tmp\\x.dir\\book", "\\tmp\\x.dir\\book.xls", "a\\b.tar.gz", "학생.1\\성적", "dir\\",
        "x.dir\\", "\\tmp\\x.dir\\.hidden", "\\", "C:\\", "name.",
    };
    // Replacing single bytes does not break Korean names: the second byte of a CP949 character is
    // not a backslash.
    const auto slashed = [](AnsiString s) {
        std::replace(s.begin(), s.end(), '\\', '/');
        return s;
    };
    for (const char* p : paths) {
        const AnsiString s = slashed(p);
        SCOPED_TRACE(s);
        EXPECT_EQ(ExtractFilePath(s), slashed(ExtractFilePath(p)));
        EXPECT_EQ(ExtractFileDir(s), slashed(ExtractFileDir(p)));
        EXPECT_EQ(ExtractFileName(s), slashed(ExtractFileName(p)));
        EXPECT_EQ(ExtractFileExt(s), slashed(ExtractFileExt(p)));
        EXPECT_EQ(ChangeFileExt(s, ".csv"), slashed(ChangeFileExt(p, ".csv")));
        // The separator that gets added may be a backslash even after a path with slashes, so both
        // sides are brought to one form first.
        EXPECT_EQ(slashed(IncludeTrailingPathDelimiter(s)), slashed(IncludeTrailingPathDelimiter(p)));
        EXPECT_EQ(ExcludeTrailingPathDelimiter(s), slashed(ExcludeTrailingPathDelimiter(p)));
        // Here the right side is not converted: expanding must give the same text for either
        // separator.
        EXPECT_EQ(ExpandFileName(s), ExpandFileName(p));
    }
    // The case that was wrong, spelt out.
    EXPECT_EQ(ExtractFileExt("/tmp/x.dir/book"), "");
    EXPECT_EQ(ChangeFileExt("/tmp/x.dir/book", ".xls"), "/tmp/x.dir/book.xls");
    EXPECT_EQ(ExtractFileName("/tmp/x.dir/book"), "book");
}

TEST(Paths, ProgramPathInWindowsForm) {
    const AnsiString exe = ParamStr(0);
    ASSERT_FALSE(exe.empty());
    // The native path starts at the root and has no drive letter, so its Windows form starts with
    // a backslash.
    EXPECT_EQ(exe[0], '\\');
    EXPECT_EQ(exe.find('/'), AnsiString::npos);
    // This ties the test to the name of its executable: renaming the build target means changing
    // it here.
    EXPECT_EQ(ExtractFileName(exe), "test_rtl");
    EXPECT_TRUE(FileExists(exe));
    EXPECT_GE(ParamCount(), 0);
}

TEST_F(FilesTest, CopyFileOntoAReadOnlyTargetFailsAndKeepsIt) {
    Make("src.dbf", "source");
    Make("ro.dbf", "kept");
    ASSERT_EQ(chmod("ro.dbf", 0444), 0);
    // The copy fails for two different reasons: with true because the target exists, with false
    // because it is read-only. Replacing a file by a rename needs write permission on the folder,
    // not on the file, so the target's own mode has to be checked.
    for (bool failIfExists : {false, true}) {
        EXPECT_FALSE(CopyFile("src.dbf", "RO.DBF", failIfExists));
        EXPECT_EQ(Read("ro.dbf"), "kept");
        struct stat st {};
        ASSERT_EQ(stat("ro.dbf", &st), 0);
        // The mask drops the file type and leaves the permission bits, which must be as chmod set
        // them.
        EXPECT_EQ(st.st_mode & 07777, 0444u);
    }
    EXPECT_EQ(Entries(), (std::set<std::string>{"src.dbf", "ro.dbf"}));
}

// Minutes after the kill; another program's copy under a name like the old temporary names stays.
TEST_F(FilesTest, CopyFileRemovesTheTemporaryCopiesAKilledCopyLeft) {
    Make("src.dbf", "source");
    // A leftover is recognised by its name: a dot, the target's name, the program's own infix and
    // a random ending. The next two names lack the infix and must stay.
    Make(std::string(".dst.dbf") + tempfile::kOwnInfix + "x1y2z3", "half a copy");
    Make(".dst.dbf.x1y2z3", "another program's copy");
    Make(".dst.dbf.keepme!", "not a temporary copy");
    // The clock is moved a minute past the age limit, so the file just created counts as old
    // without waiting.
    tempfile::ShiftLeftoverClockForTesting(tempfile::kLeftoverAgeSeconds + 60);
    EXPECT_TRUE(CopyFile("src.dbf", "dst.dbf", false));
    // The shift outlives the test, so it is taken back at once. The EXPECT above does not return
    // on failure, so this line is still reached.
    tempfile::ShiftLeftoverClockForTesting(0);
    EXPECT_EQ(Entries(), (std::set<std::string>{"src.dbf", "dst.dbf", ".dst.dbf.keepme!", ".dst.dbf.x1y2z3"}));
}
