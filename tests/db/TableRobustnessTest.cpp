// Tables under damaged headers, other programs rewriting them, second writers, kills and a
// full disk.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ctime>
#include <set>

#include "platform/db/DBTables.h"
#include "platform/db/LocalSql.h"
#include "platform/rtl/FileLock.h"
#include "tests/db/DbTestUtil.h"
#include "tests/support/TestSupport.h"

using namespace dbtest;

namespace {

// Two fields with a wide one between them: a Post of A and B changes bytes that are not
// next to each other.
std::vector<TDbfFieldDef> SpreadLayout() {
    return {DbfField("A", 'C', 10), DbfField("PAD", 'C', 200), DbfField("B", 'C', 10), DbfField("N", 'N', 6)};
}

class TableFixture : public ::testing::Test {
protected:
    void SetUp() override { TDbfFile::Create("t.dbf", SpreadLayout(), {{"0", "pad", "0", "0"}}); }
    std::unique_ptr<TTable> Open() { return OpenTable(dir.AnsiPath(), "t.dbf"); }
    std::string Bytes() const { return dir.Read("t.dbf"); }
    // Replaces the file's bytes in place, as another program writing the same file would.
    void RewriteInPlace(const std::string& bytes) const {
        int fd = ::open(dir.File("t.dbf").c_str(), O_WRONLY | O_TRUNC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        ::close(fd);
    }

    zvtest::TTempProgramFolder dir;
};

}  // namespace

TEST(TableDamage, ADateFieldOfAnotherWidthIsRefusedNamingTheFileAndField) {
    zvtest::TTempProgramFolder dir;
    for (int width : {1, 4, 7, 9, 20}) {
        // Laid out as text, then declared a date of the text's width.
        std::vector<char> bytes = TDbfFile::Build({DbfField("NAME", 'C', 6), DbfField("BIRTH", 'C', width)},
                                                  {{"kim", "20240101"}}, EncodeDate(2024, 1, 1));
        bytes[32 + 32 + 11] = 'D';
        dir.Write("d.dbf", ToString(bytes));
        try {
            auto t = OpenTable(dir.AnsiPath(), "d.dbf");
            ADD_FAILURE() << "opened a date field of width " << width << ": " << t->FieldByName("BIRTH")->AsString();
        } catch (const EDBEngineError& e) {
            EXPECT_NE(e.Message().find("d.dbf"), std::string::npos) << e.Message();
            EXPECT_NE(e.Message().find("BIRTH"), std::string::npos) << e.Message();
        }
    }
}

TEST(TableDamage, NoFieldRoutineWritesPastADateFieldNarrowerThanADate) {
    for (int width : {1, 4, 7}) {
        std::vector<char> field(std::size_t(width), 'x');
        TDbfFieldDef def = DbfField("D", 'D', width);
        for (const char* text : {"20240101", "", "2024-01-01"})
            EXPECT_THROW(dbf::EncodeFromText(field.data(), def, text), EDatabaseError) << width << " " << text;
        EXPECT_EQ(std::string(field.begin(), field.end()), std::string(std::size_t(width), 'x'));
    }
}

TEST_F(TableFixture, AnotherLayoutWrittenOverAnOpenTableClosesItsViewAndWritesNothing) {
    auto first = Open();
    first->Edit();
    first->FieldByName("A")->SetAsString("mine");
    // Another program writes a table of shorter records under the same name.
    std::vector<char> other =
        TDbfFile::Build({DbfField("X", 'C', 3)}, {{"x1"}, {"x2"}, {"x3"}}, EncodeDate(2024, 1, 1));
    RewriteInPlace(ToString(other));
    for (int round = 0; round < 2; ++round) {
        // A second dataset opening the shared file, then the first refreshing or posting.
        if (round == 0) {
            EXPECT_THROW(Open(), EDBEngineError);
        } else {
            try {
                first->Post();
                ADD_FAILURE() << "posted into a changed layout";
            } catch (const EDBEngineError& e) {
                EXPECT_NE(e.Message().find("t.dbf"), std::string::npos) << e.Message();
            }
        }
        EXPECT_EQ(Bytes(), ToString(other));
    }
    EXPECT_THROW(first->Refresh(), EDatabaseError);
    first->Cancel();
    EXPECT_EQ(first->RecordCount(), 0);
    EXPECT_TRUE(first->FieldByName("A")->AsString().empty());
    // Opened again, the table shows its new layout.
    auto again = Open();
    EXPECT_EQ(again->RecordCount(), 3);
    EXPECT_EQ(again->FieldByName("X")->AsString(), "x1");
}

TEST_F(TableFixture, APostReadsTheFieldsBetweenItsChangesAgainUnderTheLock) {
    auto t = Open();
    t->Edit();
    t->FieldByName("A")->SetAsString("a1");
    t->FieldByName("B")->SetAsString("b1");
    // Meanwhile another program changes PAD, which lies between A and B.
    std::string bytes = Bytes();
    const std::size_t pad = std::size_t(TDbfFile::Open("t.dbf")->HeaderLength()) + 11;
    bytes.replace(pad, 5, "other");
    RewriteInPlace(bytes);
    t->Post();
    auto fresh = Open();
    EXPECT_EQ(fresh->FieldByName("A")->AsString(), "a1");
    EXPECT_EQ(fresh->FieldByName("PAD")->AsString(), "other");
    EXPECT_EQ(fresh->FieldByName("B")->AsString(), "b1");
}

TEST_F(TableFixture, ALockHeldElsewhereRaisesInsteadOfWriting) {
    auto t = Open();
    const std::string before = Bytes();
    int holder = ::open(dir.File("t.dbf").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    for (bool append : {false, true}) {
        if (append) t->Append();
        else t->Edit();
        t->FieldByName("A")->SetAsString("late");
        EXPECT_THROW(t->Post(), EDBEngineError) << append;
        t->Cancel();
        EXPECT_EQ(Bytes(), before);
    }
    ::close(holder);
    t->Edit();
    t->FieldByName("A")->SetAsString("now");
    t->Post();
    EXPECT_EQ(Open()->FieldByName("A")->AsString(), "now");
}

TEST_F(TableFixture, TwoProcessesAppendingLoseNoRecord) {
    const int kPerWriter = 200;
    // Both start at one moment, so that their appends interleave.
    timespec start {};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    start.tv_nsec += 50 * 1000000;
    std::vector<pid_t> writers;
    for (int w = 1; w <= 2; ++w)
        writers.push_back(zvtest::StartChild([&, w] {
            auto t = Open();
            ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &start, nullptr);
            for (int i = 0; i < kPerWriter; ++i) {
                t->Append();
                t->FieldByName("A")->SetAsString("w" + std::to_string(w));
                t->FieldByName("N")->SetAsInteger(i);
                t->Post();
            }
            return 0;
        }));
    for (pid_t p : writers) EXPECT_EQ(zvtest::WaitChild(p), 0);
    auto t = Open();
    std::set<std::string> seen;
    for (t->First(); !t->Eof(); t->Next())
        seen.insert(t->FieldByName("A")->AsString() + ":" + t->FieldByName("N")->AsString());
    EXPECT_EQ(t->RecordCount(), 1 + 2 * kPerWriter);
    EXPECT_EQ(seen.size(), std::size_t(1 + 2 * kPerWriter));
}

// A table opened while another process appends: the header may already count a record that
// was written after the file's size was taken. The open must read the whole table, never call
// it damaged. (A writer that opened late under load failed this way.)
TEST_F(TableFixture, OpeningWhileAnotherProcessAppendsSeesAWholeTable) {
    const int kAppends = 4000;
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    pid_t writer = zvtest::StartChild([&] {
        ::close(pipeFds[0]);
        auto t = Open();
        for (int i = 0; i < kAppends; ++i) {
            t->Append();
            t->FieldByName("N")->SetAsInteger(i);
            t->Post();
        }
        ::close(pipeFds[1]);
        return 0;
    });
    ::close(pipeFds[1]);
    int opens = 0, refused = 0;
    std::string first;
    // Opens until the writer has finished (its end of the pipe closes).
    for (;;) {
        pollfd p{pipeFds[0], POLLIN, 0};
        if (::poll(&p, 1, 0) > 0) break;
        ++opens;
        try {
            auto t = Open();
            EXPECT_GE(t->RecordCount(), 1);
        } catch (const EDBEngineError& e) {
            if (refused++ == 0) first = e.what();
        }
    }
    ::close(pipeFds[0]);
    EXPECT_EQ(zvtest::WaitChild(writer), 0);
    EXPECT_EQ(refused, 0) << "of " << opens << " opens; the first: " << first;
    EXPECT_EQ(Open()->RecordCount(), 1 + kAppends);
}

TEST_F(TableFixture, AKilledPostLeavesTheRecordWhollyOldOrWhollyNew) {
    // A child posts A and B with the same number over and over; it is killed at moments
    // spread over some milliseconds, and the record must never hold two numbers.
    int torn = 0;
    for (int kill = 0; kill < 150; ++kill) {
        pid_t child = zvtest::StartChild([&] {
            auto t = Open();
            for (int i = 0;; ++i) {
                t->Edit();
                t->FieldByName("A")->SetAsString(std::to_string(i));
                t->FieldByName("B")->SetAsString(std::to_string(i));
                t->Post();
            }
            return 0;
        });
        zvtest::KillChildAfter(child, 1000 + (kill * 997) % 5000);
        auto t = Open();
        torn += t->FieldByName("A")->AsString() != t->FieldByName("B")->AsString();
    }
    EXPECT_EQ(torn, 0);
}

// A transaction's posts stay off the file until Commit puts the whole new table in place;
// a second view of this process sees the new file at once, and a program that waited for the
// table's lock meanwhile writes into the new file, not the old one nobody reads any more.
TEST_F(TableFixture, ATransactionReachesTheFileAtOnceAndEveryViewFollowsTheNewFile) {
    const std::string before = Bytes();
    int opened[2], go[2], done[2];
    ASSERT_EQ(::pipe(opened), 0);
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(done), 0);
    // Forked before this process opens the table: a view of its own, not a copy of ours.
    const pid_t writer = zvtest::StartChild([&] {
        auto mine = Open();  // open before the new file is put in place
        char b;
        if (::write(opened[1], "o", 1) != 1 || ::read(go[0], &b, 1) != 1) return 90;
        mine->Edit();
        mine->FieldByName("B")->SetAsString("waited");
        mine->Post();  // waits for the transaction's lock
        return ::write(done[1], "d", 1) == 1 ? 0 : 91;
    });
    ::close(done[1]);
    char b;
    ASSERT_EQ(::read(opened[0], &b, 1), 1);
    auto t = Open(), other = Open();
    t->StartTransaction();
    EXPECT_TRUE(t->InTransaction());
    t->Edit();
    t->FieldByName("A")->SetAsString("batch");
    t->Post();
    t->Append();
    t->FieldByName("A")->SetAsString("added");
    t->Post();
    EXPECT_EQ(Bytes(), before);
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    // The writer stays waiting while the transaction lasts.
    pollfd p {done[0], POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 300), 0);
    t->Commit();
    EXPECT_FALSE(t->InTransaction());
    EXPECT_EQ(zvtest::WaitChild(writer), 0);
    other->First();
    EXPECT_EQ(other->FieldByName("A")->AsString(), "batch");
    EXPECT_EQ(other->RecordCount(), 2);
    // The waiting writer's post is in the file put in place (a view of this process sees it
    // at a refresh once the file's time tells it apart, a clock tick on).
    const std::string after = Bytes();
    EXPECT_NE(after.find("batch"), std::string::npos);
    EXPECT_NE(after.find("waited"), std::string::npos);
    EXPECT_NE(after.find("added"), std::string::npos);
    // No temporary file stays beside the table.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string> {"t.dbf"});
    for (int fd : {opened[0], opened[1], go[0], go[1], done[0]}) ::close(fd);
}

// Another program's commit puts a new file in the table's place: opening the table again in
// this process gives the view already open, moved to the new file, not a second view.
TEST_F(TableFixture, OpeningATableAnotherProgramReplacedMovesTheOpenViewToIt) {
    auto view = Open();
    ASSERT_EQ(zvtest::WaitChild(zvtest::StartChild([&] {
                  // A view of the child's own: this process's is dropped from the copy.
                  view.reset();
                  auto t = Open();
                  t->StartTransaction();
                  t->Edit();
                  t->FieldByName("A")->SetAsString("theirs");
                  t->Post();
                  t->Commit();
                  return 0;
              })),
              0);
    auto again = Open();
    EXPECT_EQ(again->FieldByName("A")->AsString(), "theirs");
    view->First();
    EXPECT_EQ(view->FieldByName("A")->AsString(), "theirs");
    again->Edit();
    again->FieldByName("B")->SetAsString("ours");
    again->Post();
    view->First();
    EXPECT_EQ(view->FieldByName("B")->AsString(), "ours");
}

// Rollback, closing the table or freeing it in a transaction leaves the file as it was, and
// the views read the old records again.
TEST_F(TableFixture, ATransactionDroppedLeavesTheFileAsItWas) {
    const std::string before = Bytes();
    const struct {
        const char* Name;
        std::function<void(std::unique_ptr<TTable>&)> Drop;
    } ways[] = {
        {"rolled back", [](std::unique_ptr<TTable>& t) { t->Rollback(); }},
        {"closed", [](std::unique_ptr<TTable>& t) { t->Close(); }},
        {"freed", [](std::unique_ptr<TTable>& t) { t.reset(); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.Name);
        auto view = Open();
        auto t = Open();
        t->StartTransaction();
        t->Edit();
        t->FieldByName("A")->SetAsString("dropped");
        t->Post();
        t->Append();
        t->FieldByName("A")->SetAsString("dropped too");
        t->Post();
        w.Drop(t);
        EXPECT_EQ(Bytes(), before);
        view->Refresh();
        view->First();
        EXPECT_EQ(view->FieldByName("A")->AsString(), "0");
        EXPECT_EQ(view->RecordCount(), 1);
        // The lock went with it: a plain post is written at once.
        view->Edit();
        view->FieldByName("N")->SetAsInteger(7);
        view->Post();
        EXPECT_NE(Bytes(), before);
        RewriteInPlace(before);
    }
}

TEST_F(TableFixture, AnAppendOnAFullDiskLeavesTheFileAsItWas) {
    const std::string before = Bytes();
    for (int room : {0, 1, 100, 215}) {
        pid_t child = zvtest::StartChild([&] {
            auto t = Open();
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{rlim_t(before.size()) + rlim_t(room), RLIM_INFINITY};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
            t->Append();
            t->FieldByName("A")->SetAsString("full");
            try {
                t->Post();
            } catch (const EDBEngineError&) {
                return 0;
            }
            return 1;
        });
        EXPECT_EQ(zvtest::WaitChild(child), 0) << room;
        EXPECT_EQ(Bytes(), before) << room;
    }
}

// Minutes after the kill.
TEST(TableCreation, LeavesNoTemporaryFileAndRemovesThoseAKilledWriterLeft) {
    zvtest::TTempProgramFolder dir;
    const std::string killed = std::string(".t.dbf") + tempfile::kOwnInfix + "k1ll3d";
    dir.Write(killed, "half a table");
    tempfile::ShiftLeftoverClockForTesting(tempfile::kLeftoverAgeSeconds + 60);
    TDbfFile::Create("t.dbf", SpreadLayout(), {});
    tempfile::ShiftLeftoverClockForTesting(0);
    EXPECT_FALSE(dir.Exists(killed));
    EXPECT_EQ(OpenTable(dir.AnsiPath(), "t.dbf")->RecordCount(), 0);
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) entries += e.path().filename() != "t.dbf";
    EXPECT_EQ(entries, 0);
}

TEST(LocalSqlDepth, DeeplyNestedConditionsAreRefusedQuotingTheirStart) {
    auto repeat = [](const std::string& s, int n) {
        std::string r;
        for (int i = 0; i < n; ++i) r += s;
        return r;
    };
    const std::vector<std::string> conditions = {
        repeat("(", 50000) + "A = 1" + repeat(")", 50000),
        repeat("NOT ", 50000) + "A = 1",
        repeat("NOT (", 20000) + "A = 1" + repeat(")", 20000),
        "A = 1" + repeat(" AND A = 1", 50000),
        "A = 1" + repeat(" OR (A = 1", 5000) + repeat(")", 5000),
    };
    for (const std::string& c : conditions) {
        for (bool statement : {true, false}) {
            SCOPED_TRACE(c.substr(0, 20) + (statement ? " (statement)" : " (filter)"));
            try {
                if (statement) localsql::Parse("SELECT * FROM t WHERE " + c);
                else localsql::ParseCondition(c);
                ADD_FAILURE() << "accepted";
            } catch (const EDatabaseError& e) {
                EXPECT_LT(e.Message().size(), 300u);
                EXPECT_NE(e.Message().find(statement ? "SELECT * FROM t WHERE" : c.substr(0, 10)), std::string::npos)
                    << e.Message();
            }
        }
    }
    // Nesting as deep as people write it still works.
    EXPECT_NO_THROW(localsql::ParseCondition(repeat("(", 50) + "A = 1" + repeat(")", 50) +
                                             repeat(" AND NOT A = 2", 100)));
}
