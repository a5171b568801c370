// The single-instance lock, within one process and across processes.
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/system/Windows.h"
#include "tests/support/TestSupport.h"

namespace {

class NamedMutexTest : public ::testing::Test {
protected:
    void SetUp() override { TNamedMutex::SetLockFolderForTesting(dir.Path()); }
    void TearDown() override { TNamedMutex::SetLockFolderForTesting(""); }
    zvtest::TTempProgramFolder dir;
};

TEST_F(NamedMutexTest, ASecondHolderInTheSameProcessSeesTheFirst) {
    auto first = std::make_unique<TNamedMutex>("zevuvirovuv");
    EXPECT_FALSE(first->AlreadyExisted());
    {
        TNamedMutex second("zevuvirovuv");
        EXPECT_TRUE(second.AlreadyExisted());
        TNamedMutex other("another");
        EXPECT_FALSE(other.AlreadyExisted()) << "names are separate locks";
    }
    // A refused second object must not have taken anything with it.
    EXPECT_TRUE(TNamedMutex("zevuvirovuv").AlreadyExisted());
    first.reset();
    EXPECT_FALSE(TNamedMutex("zevuvirovuv").AlreadyExisted());
}

TEST_F(NamedMutexTest, ALockHeldByAnotherProcessIsFreedWhenThatProcessIsKilled) {
    zvtest::TLockHolderProcess holder("zevuvirovuv");
    ASSERT_TRUE(holder.Holds());
    EXPECT_TRUE(TNamedMutex("zevuvirovuv").AlreadyExisted());
    EXPECT_TRUE(holder.Running());
    holder.Kill();
    TNamedMutex again("zevuvirovuv");
    EXPECT_FALSE(again.AlreadyExisted());
    // And the other way round: a child cannot take what this process holds.
    zvtest::TLockHolderProcess refused("zevuvirovuv");
    EXPECT_FALSE(refused.Holds());
}

TEST_F(NamedMutexTest, ProgramsStartedWhileHoldingDoNotKeepTheLock) {
    // It lets go of our output so the test run does not wait for it.
    dir.Write("bin/wait.sh",
              "#!/bin/sh\ntouch \"$(dirname \"$0\")/started\"\n"
              "exec sleep 5 </dev/null >/dev/null 2>&1\n");
    ::chmod(dir.File("bin/wait.sh").c_str(), 0755);
    auto lock = std::make_unique<TNamedMutex>("zevuvirovuv");
    ASSERT_FALSE(lock->AlreadyExisted());
    ASSERT_GT(WinExec(".\\bin\\wait.sh", SW_SHOW), 31u);
    ASSERT_TRUE(zvtest::WaitFor([&] { return dir.Exists("bin/started"); }));
    lock.reset();
    EXPECT_FALSE(TNamedMutex("zevuvirovuv").AlreadyExisted())
        << "the started program inherited the lock";
}

TEST_F(NamedMutexTest, OddNamesStayInsideTheLockFolder) {
    TNamedMutex a("Global\\zv/../x");
    EXPECT_FALSE(a.AlreadyExisted());
    EXPECT_TRUE(TNamedMutex("Global\\zv/../x").AlreadyExisted());
    // The name cannot lead out of the folder: the one lock file is right in it.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        names.push_back(e.path().filename().string());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].find('/'), std::string::npos);
    EXPECT_EQ(names[0].rfind("zv-mutex-", 0), 0u) << names[0];
}

}  // namespace
