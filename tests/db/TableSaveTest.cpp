// zv: own unit
// Saves of a table by several accounts: a commit killed at each of its writes, a commit by
// another account than the table's owner, links and journals another user planted, and a
// table replaced by one this user cannot open.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>

#include "platform/db/DBTables.h"
#include "platform/rtl/FileLock.h"
#include "platform/rtl/SaveJournal.h"
#include "tests/db/DbTestUtil.h"
#include "tests/support/TestSupport.h"

using namespace dbtest;

namespace {

constexpr uid_t kOwner = 1234, kOther = 4321;
constexpr int kRecords = 400;  // past 64 KiB: a whole-file write takes several writes

std::vector<TDbfFieldDef> Layout() { return {DbfField("A", 'C', 200), DbfField("N", 'N', 6)}; }

std::vector<std::vector<AnsiString>> Records(const std::string& tag) {
    std::vector<std::vector<AnsiString>> out;
    for (int i = 0; i < kRecords; ++i) out.push_back({tag + std::to_string(i), std::to_string(i)});
    return out;
}

// The records of a table's bytes, as its header counts them.
std::vector<std::string> TableRecords(const std::string& bytes) {
    std::vector<std::string> records;
    if (bytes.size() < 32) return records;
    auto word = [&](std::size_t at) { return std::size_t(Byte(bytes[at])) | std::size_t(Byte(bytes[at + 1])) << 8; };
    const std::size_t count = word(4) | word(6) << 16, header = word(8), length = word(10);
    for (std::size_t r = 0; r < count && length && header + (r + 1) * length <= bytes.size(); ++r)
        records.push_back(bytes.substr(header + r * length, length));
    return records;
}

// Every record's A becomes tag + its number, in one transaction.
void RewriteAll(TTable& t, const std::string& tag) {
    t.StartTransaction();
    int i = 0;
    for (t.First(); !t.Eof(); t.Next(), ++i) {
        t.Edit();
        t.FieldByName("A")->SetAsString(tag + std::to_string(i));
        t.Post();
    }
    t.Commit();
}

std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

bool HasJournal(const std::string& folder) {
    for (const std::string& name : Entries(folder))
        if (savejournal::IsJournalName(name)) return true;
    return false;
}

class TableSaves : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "only root can act as the other accounts";
        // Others pass through to the shared folder.
        ASSERT_EQ(::chmod(dir.Path().c_str(), 0711), 0);
    }
    // A folder f of this mode with t.dbf of the given records, owner, group and mode.
    void MakeTable(mode_t folderMode, uid_t owner, gid_t group, mode_t mode, const std::string& tag = "old") {
        if (!dir.IsDir("f")) dir.MakeDir("f");
        ASSERT_EQ(::chmod(dir.File("f").c_str(), folderMode), 0);
        for (const auto& name : Entries(dir.File("f"))) std::filesystem::remove(dir.File("f/" + name));
        TDbfFile::Create(Folder() + "t.dbf", Layout(), Records(tag));
        ASSERT_EQ(::chown(Table().c_str(), owner, group), 0);
        ASSERT_EQ(::chmod(Table().c_str(), mode), 0);
    }
    AnsiString Folder() const { return dir.AnsiPath() + "f\\"; }
    std::string Table() const { return dir.File("f/t.dbf"); }
    struct stat Stat() const {
        struct stat st {};
        EXPECT_EQ(::stat(Table().c_str(), &st), 0);
        return st;
    }

    zvtest::TTempProgramFolder dir;
};

}  // namespace

// A commit killed before each of its writes in turn, by the table's owner (a new file put in
// its place) and by another account in a sticky folder (rewritten in place under its
// journal): read record by record after the next open, the table is the old one or the new
// one, and that open leaves nothing of the killed save in the folder (before: a killed
// commit's ".t.dbf.XXXXXX" stayed beside the table for good).
TEST_F(TableSaves, ACommitKilledAtEachWriteLeavesTheOldTableOrTheNewAndTheNextOpenClearsUp) {
    const struct {
        const char* Name;
        mode_t FolderMode;
        uid_t Committer;
    } cases[] = {
        {"by its owner", 0755, 0},
        {"in place, by another account in a sticky folder", 01777, kOther},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        MakeTable(c.FolderMode, kOwner, kOwner, 0666);
        const std::string before = ReadFileBytes(Table());
        const auto oldRecords = TableRecords(before);
        std::vector<std::string> mixed;
        int kills = 0, leftBehind = 0;
        for (int n = 1; n < 200; ++n) {
            ASSERT_TRUE(zvtest::WriteFileBytes(Table(), before));
            const int code = AsUser(c.Committer, [&] {
                auto t = OpenTable(Folder(), "t.dbf");
                writecount::KillAt(n);
                RewriteAll(*t, "new");
                return 0;
            });
            if (code == 0) break;
            ASSERT_EQ(code, 128 + SIGKILL) << "write " << n;
            ++kills;
            leftBehind += Entries(dir.File("f")) != std::set<std::string> {"t.dbf"};
            // The next open, minutes later: what the killed save left is nobody's any more.
            tempfile::ShiftLeftoverClockForTesting(tempfile::kLeftoverAgeSeconds + 60);
            OpenTable(Folder(), "t.dbf");
            tempfile::ShiftLeftoverClockForTesting(0);
            const auto got = TableRecords(ReadFileBytes(Table()));
            int asOld = 0, asNew = 0;
            for (std::size_t r = 0; r < got.size() && r < oldRecords.size(); ++r)
                (got[r] == oldRecords[r] ? asOld : asNew) += 1;
            if (got.size() != oldRecords.size() || (asOld && asNew))
                mixed.push_back("killed at write " + std::to_string(n) + ": " + std::to_string(asNew) + " new, " +
                                std::to_string(asOld) + " old of " + std::to_string(got.size()));
            EXPECT_EQ(Entries(dir.File("f")), std::set<std::string> {"t.dbf"}) << "killed at write " << n;
        }
        EXPECT_EQ(mixed, std::vector<std::string>());
        EXPECT_GE(kills, 3);
        EXPECT_GE(leftBehind, 1) << "no kill left anything to clear up";
        const auto after = TableRecords(ReadFileBytes(Table()));
        ASSERT_EQ(after.size(), oldRecords.size());
        EXPECT_NE(after[0], oldRecords[0]);
        EXPECT_EQ(Stat().st_uid, kOwner);
    }
}

// A commit by another account keeps the table's owner, group and mode, and whoever could
// write the table before can post to it after (before: in a 0777 folder the table became the
// committer's and its owner got "read-only"; in a 1777 folder the commit was refused).
TEST_F(TableSaves, ACommitByAnotherAccountKeepsTheOwnerGroupAndModeAndTheOthersWriting) {
    const struct {
        const char* Name;
        mode_t FolderMode;
        gid_t Group;
        mode_t Mode;
        uid_t Committer;
    } cases[] = {
        {"a 0664 table of another user, whose group may write, in a 0777 folder", 0777, kOther, 0664, kOther},
        {"a 0666 table of another user in a 1777 folder", 01777, kOwner, 0666, kOther},
        {"a 0644 table of another user, committed by root", 0755, kOwner, 0644, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        MakeTable(c.FolderMode, kOwner, c.Group, c.Mode);
        EXPECT_EQ(AsUser(c.Committer, [&] {
                      auto t = OpenTable(Folder(), "t.dbf");
                      try {
                          RewriteAll(*t, "theirs");
                      } catch (const std::exception& e) {
                          std::fprintf(stderr, "commit: %s\n", e.what());
                          return 1;
                      }
                      return 0;
                  }),
                  0);
        const struct stat st = Stat();
        EXPECT_EQ(st.st_uid, kOwner);
        EXPECT_EQ(st.st_gid, c.Group);
        EXPECT_EQ(st.st_mode & 07777, c.Mode);
        EXPECT_NE(ReadFileBytes(Table()).find("theirs7"), std::string::npos);
        // The owner's post after it.
        EXPECT_EQ(PostAs(kOwner, Folder(), "t.dbf", "A", "owner's"), 0);
        EXPECT_NE(ReadFileBytes(Table()).find("owner's"), std::string::npos);
        EXPECT_EQ(Entries(dir.File("f")), std::set<std::string> {"t.dbf"});
    }
}

// A link another user planted in a sticky folder that everyone may write, naming this user's
// own table or a folder of it: opening the table for a post is refused with the reason and
// the user's table stays as it was (before: the post wrote into the link's target). This
// user's own link there is followed.
TEST_F(TableSaves, ALinkAnotherUserPlantedNeverTakesAPostToTheUsersOwnTable) {
    dir.MakeDir("own");
    ASSERT_EQ(::chmod(dir.File("own").c_str(), 0700), 0);
    TDbfFile::Create(dir.AnsiPath() + "own\\t.dbf", Layout(), Records("own"));
    const std::string own = ReadFileBytes(dir.File("own/t.dbf"));
    const struct {
        const char* Name;
        uid_t Planter;
        bool FolderLink, Refused;
    } cases[] = {
        {"another user's link to the table", zvtest::kNobody, false, true},
        {"another user's link to the table's folder", zvtest::kNobody, true, true},
        {"the user's own link to the table", 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (dir.IsDir("shared")) std::filesystem::remove_all(dir.File("shared"));
        dir.MakeDir("shared");
        ASSERT_EQ(::chmod(dir.File("shared").c_str(), 01777), 0);
        const std::string to = c.FolderLink ? dir.File("own") : dir.File("own/t.dbf");
        const std::string at = c.FolderLink ? dir.File("shared/dir") : dir.File("shared/t.dbf");
        ASSERT_EQ(AsUser(c.Planter, [&] { return ::symlink(to.c_str(), at.c_str()) == 0 ? 0 : 1; }), 0);
        const AnsiString folder = dir.AnsiPath() + (c.FolderLink ? "shared\\dir\\" : "shared\\");
        AnsiString refusal;
        try {
            auto t = OpenTable(folder, "t.dbf");
            t->Edit();
            t->FieldByName("A")->SetAsString("through the link");
            t->Post();
        } catch (const EDBEngineError& e) {
            refusal = e.what();
        }
        if (c.Refused) {
            EXPECT_NE(refusal.find("Permission denied"), AnsiString::npos) << refusal;
            EXPECT_NE(refusal.find("link"), AnsiString::npos) << refusal;
            EXPECT_EQ(ReadFileBytes(dir.File("own/t.dbf")), own);
        } else {
            EXPECT_EQ(refusal, "");
            EXPECT_NE(ReadFileBytes(dir.File("own/t.dbf")).find("through the link"), std::string::npos);
            ASSERT_TRUE(zvtest::WriteFileBytes(dir.File("own/t.dbf"), own));
        }
    }
}

// The journal of a rewrite in place is used only when its owner could have written the
// table: one left by an account that may no longer write it is not put into the table.
TEST_F(TableSaves, AJournalOfAnAccountThatCannotWriteTheTableIsNotUsed) {
    MakeTable(01777, kOwner, kOwner, 0666);
    const std::string before = ReadFileBytes(Table());
    // The other account's commit, rewriting in place, killed once the journal is made and
    // part of the table written.
    std::string torn;
    for (int n = 3; n < 200 && torn.empty(); ++n) {
        ASSERT_TRUE(zvtest::WriteFileBytes(Table(), before));
        const int code = AsUser(kOther, [&] {
            auto t = OpenTable(Folder(), "t.dbf");
            writecount::KillAt(n);
            RewriteAll(*t, "new");
            return 0;
        });
        ASSERT_EQ(code, 128 + SIGKILL) << "no write left the journal and a torn table";
        const std::string now = ReadFileBytes(Table());
        if (HasJournal(dir.File("f")) && now != before) torn = now;
    }
    ASSERT_FALSE(torn.empty());
    // The table is no longer the other account's to write.
    ASSERT_EQ(::chmod(Table().c_str(), 0644), 0);
    OpenTable(Folder(), "t.dbf");
    EXPECT_EQ(ReadFileBytes(Table()), torn);
    // Writable by it again, the journal is the one of a killed save of the table: put back.
    ASSERT_EQ(::chmod(Table().c_str(), 0666), 0);
    OpenTable(Folder(), "t.dbf");
    EXPECT_EQ(ReadFileBytes(Table()), before);
    EXPECT_FALSE(HasJournal(dir.File("f")));
}

// A table open in one account that another account replaces with a copy only it may read:
// the first account's post is refused with the reason within a second of CPU, as opening
// that file is (before: it spun at full CPU, trying to follow the file it could not open).
TEST_F(TableSaves, APostToATableReplacedByOneThisUserCannotOpenIsRefusedAtOnce) {
    MakeTable(0777, kOwner, kOwner, 0666);
    int opened[2], go[2];
    ASSERT_EQ(::pipe(opened), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t poster = zvtest::StartChild([&] {
        if (!zvtest::BecomeUser(kOwner)) return 90;
        zvtest::BoundChildTime(5);
        auto t = OpenTable(Folder(), "t.dbf");
        char b;
        if (::write(opened[1], "o", 1) != 1 || ::read(go[0], &b, 1) != 1) return 91;
        const double start = zvtest::CpuSeconds();
        try {
            t->Edit();
            t->FieldByName("A")->SetAsString("posted");
            t->Post();
        } catch (const EDBEngineError& e) {
            const double took = zvtest::CpuSeconds() - start;
            if (std::string(e.what()).find("Permission denied") == std::string::npos) return 92;
            return took < 1.0 ? 0 : 93;
        }
        return 94;
    });
    char b;
    ASSERT_EQ(::read(opened[0], &b, 1), 1);
    // The other account's copy, put in the table's place.
    const std::string copy = dir.File("f/copy");
    ASSERT_TRUE(zvtest::WriteFileBytes(copy, ReadFileBytes(Table())));
    ASSERT_EQ(::chown(copy.c_str(), kOther, kOther), 0);
    ASSERT_EQ(::chmod(copy.c_str(), 0600), 0);
    ASSERT_EQ(::rename(copy.c_str(), Table().c_str()), 0);
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    EXPECT_EQ(zvtest::WaitChild(poster), 0);
    for (int fd : {opened[0], opened[1], go[0], go[1]}) ::close(fd);
}

// A commit whose new table is in the file but whose reading back fails says so, apart from a
// commit that wrote nothing (before: both said the table was left as it was).
TEST_F(TableSaves, ACommitThatReachedTheFileSaysSoWhenReadingItBackFails) {
    MakeTable(0755, 0, 0, 0644);
    auto t = OpenTable(Folder(), "t.dbf");
    TDataSource source(nullptr);
    source.SetDataSet(t.get());
    bool shown = false;
    source.OnDataChange = [&](TObject*, TField*) {
        if (shown) throw EDatabaseError("the view cannot be shown");
    };
    t->StartTransaction();
    t->Edit();
    t->FieldByName("A")->SetAsString("committed");
    t->Post();
    shown = true;
    EXPECT_THROW(t->Commit(), EDBCommittedError);
    EXPECT_NE(ReadFileBytes(Table()).find("committed"), std::string::npos);
    source.SetDataSet(nullptr);
}

// Files a third account planted under the names journals had or have: an in-place commit
// by another account still goes through, and the next open reads the new table (before: a
// planted ".t.dbf.undo" refused every in-place commit of the table for good, "File exists").
TEST_F(TableSaves, FilesPlantedUnderJournalNamesBlockNoCommit) {
    MakeTable(01777, kOwner, kOwner, 0666);
    constexpr uid_t kThird = 5555;
    for (const char* name : {".t.dbf.undo", ".t.dbf.journal-AAAAAA", ".t.dbf.journal~AAAAAA"}) {
        const std::string at = dir.File(std::string("f/") + name);
        ASSERT_EQ(AsUser(kThird, [&] { return zvtest::WriteFileBytes(at, std::string("planted")) ? 0 : 1; }), 0);
    }
    EXPECT_EQ(AsUser(kOther, [&] {
                  auto t = OpenTable(Folder(), "t.dbf");
                  RewriteAll(*t, "new");
                  return 0;
              }),
              0);
    const auto records = TableRecords(ReadFileBytes(Table()));
    ASSERT_EQ(records.size(), std::size_t(kRecords));
    EXPECT_EQ(records[7].substr(1, 4), "new7");
    EXPECT_NO_THROW(OpenTable(Folder(), "t.dbf"));
}
