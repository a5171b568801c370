// zv: own unit
// Tables in folders that other accounts may write: a commit keeps the ACL that lets a
// colleague write the table, and a FIFO under a name a table's open looks at never holds the
// open up.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/DBTables.h"
#include "tests/db/DbTestUtil.h"
#include "tests/support/TestSupport.h"
#include "tests/support/AccessAcl.h"
#include "tests/support/WatchedChild.h"

using namespace dbtest;

namespace {

constexpr uid_t kColleague = 4321;

std::vector<TDbfFieldDef> Layout() { return {DbfField("A", 'C', 20)}; }

class SharedTables : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "only root can act as the other accounts";
        ASSERT_EQ(::chmod(dir.Path().c_str(), 0711), 0);
        dir.MakeDir("f");
        TDbfFile::Create(Folder() + "t.dbf", Layout(), {{"one"}, {"two"}});
    }
    AnsiString Folder() const { return dir.AnsiPath() + "f\\"; }
    std::string Table() const { return dir.File("f/t.dbf"); }

    zvtest::TTempProgramFolder dir;
};

}  // namespace

// The owner's commit keeps the ACL that lets a colleague write the table, and the
// colleague's post after it goes in (before: the new file had no ACL and the post was
// refused).
TEST_F(SharedTables, AnOwnersCommitKeepsTheAclThatLetsAColleagueWrite) {
    ASSERT_EQ(::chmod(dir.File("f").c_str(), 0755), 0);
    ASSERT_EQ(::chmod(Table().c_str(), 0644), 0);
    // The owner and the colleague read and write, the others read.
    const std::string acl = zvtest::AclBytes(6, {{kColleague, 6}}, 4, 6, 4);
    if (!zvtest::SetAcl(Table(), acl)) GTEST_SKIP() << "the file system keeps no ACL";
    {
        auto t = OpenTable(Folder(), "t.dbf");
        t->StartTransaction();
        t->Edit();
        t->FieldByName("A")->SetAsString("owner's");
        t->Post();
        t->Commit();
    }
    EXPECT_EQ(zvtest::AclOf(Table()), acl);
    EXPECT_EQ(PostAs(kColleague, Folder(), "t.dbf", "A", "colleague's", true), 0);
    const std::string bytes = ReadFileBytes(Table());
    EXPECT_NE(bytes.find("owner's"), std::string::npos);
    EXPECT_NE(bytes.find("colleague's"), std::string::npos);
}

// A FIFO another account made under a name the open of a table looks at (a temporary file
// of the table in the shared temporary folder or beside it, or the table's own name in a
// folder without the sticky bit) never holds the open up: the table opens, or is refused
// with the reason (before: the open waited for good on 2 of the 3).
TEST_F(SharedTables, AFifoUnderANameATablesOpenLooksAtNeverHoldsItUp) {
    dir.MakeDir("tmp");
    ASSERT_EQ(::chmod(dir.File("tmp").c_str(), 01777), 0);
    ASSERT_EQ(::chmod(dir.File("f").c_str(), 01777), 0);
    dir.MakeDir("open");
    ASSERT_EQ(::chmod(dir.File("open").c_str(), 0777), 0);
    const struct {
        const char* Name;
        std::string Fifo;
        AnsiString Folder, Table;
        bool Opens;
    } cases[] = {
        {"a temporary file of the table in the temporary folder", dir.File("tmp/.t.dbf.ABCDEF"), Folder(), "t.dbf",
         true},
        {"a temporary file of the table beside it", dir.File("f/.t.dbf.ABCDEF"), Folder(), "t.dbf", true},
        {"the table's own name", dir.File("open/u.dbf"), dir.AnsiPath() + "open\\", "u.dbf", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_EQ(::mkfifo(c.Fifo.c_str(), 0644), 0);
        ASSERT_EQ(::lchown(c.Fifo.c_str(), zvtest::kNobody, zvtest::kNobody), 0);
        std::string waited;
        const int code = zvtest::RunWatched(
            [&](const std::function<void()>&) {
                ::setenv("TMPDIR", dir.File("tmp").c_str(), 1);
                try {
                    auto t = OpenTable(c.Folder, c.Table);
                    return t->RecordCount() == 2 ? 0 : 2;
                } catch (const EDBEngineError&) {
                    return 1;
                }
            },
            waited);
        EXPECT_EQ(code, c.Opens ? 0 : 1) << "waited in " << waited;
        ::unlink(c.Fifo.c_str());
    }
}
