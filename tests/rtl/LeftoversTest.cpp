// What an open, a look at a file's leftovers or a save of the file removes beside it: only
// this program's own temporary files, once nobody holds them and they are minutes old. A
// teacher's hidden copies and another program's copy being received stay.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/rtl/FileLock.h"
#include "platform/rtl/SaveJournal.h"

namespace fs = std::filesystem;

namespace {

class Leftovers : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zv_leftovers_XXXXXX";
        ASSERT_TRUE(::mkdtemp(tmpl));
        root_ = tmpl;
    }
    void TearDown() override {
        tempfile::ShiftLeftoverClockForTesting(0);
        for (int fd : held_) ::close(fd);
        fs::remove_all(root_);
    }
    std::string Path(const std::string& name) const { return root_ + "/" + name; }
    void Make(const std::string& name, const std::string& bytes) { std::ofstream(Path(name), std::ios::binary) << bytes; }
    // As cp -p makes a copy: the bytes, and the original's modification time of days ago.
    void CopyKeepingTime(const std::string& name) {
        Make(name, "a copy of the scores");
        timespec times[2] {};
        times[0].tv_sec = times[1].tv_sec = std::time(nullptr) - 3 * 24 * 3600;
        ASSERT_EQ(::utimensat(AT_FDCWD, Path(name).c_str(), times, 0), 0);
    }
    // A temporary file of this program's beside target; held: its writer is alive.
    std::string Own(const std::string& target, bool held) {
        std::string path;
        const int fd = tempfile::CreateBeside(Path(target), path);
        EXPECT_GE(fd, 0);
        if (held)
            held_.push_back(fd);
        else
            ::close(fd);
        return fs::path(path).filename().string();
    }
    bool Exists(const std::string& name) const {
        struct stat st {};
        return ::lstat(Path(name).c_str(), &st) == 0;
    }
    std::string root_;
    std::vector<int> held_;
};

// A copy that another program receives beside the file and then renames over it: its name is
// the file's with a dot before and six letters after, and it takes no lock.
constexpr const char* kReceived = ".03-2-05.dbf.AbCdEf";

TEST_F(Leftovers, OnlyTheProgramsOwnOldUnheldTemporaryFilesGo) {
    const struct {
        const char* Name;
        std::function<void(const std::string& file)> Run;
    } ways[] = {
        {"an open of the file", [](const std::string& f) { EXPECT_EQ(savejournal::Settle(f), 0); }},
        {"a look for the file's leftovers", [](const std::string& f) { tempfile::RemoveStale(f); }},
        {"a save of the file", [](const std::string& f) { EXPECT_EQ(tempfile::Write(f, "new", 3, -1, true), 0); }},
    };
    for (const auto& way : ways) {
        for (const bool minutesLater : {false, true}) {
            SCOPED_TRACE(std::string(way.Name) + (minutesLater ? ", minutes later" : ", at once"));
            fs::remove_all(root_);
            fs::create_directories(root_);
            Make("03-2-05.dbf", "scores");
            CopyKeepingTime(".03-2-05.dbf.backup");
            CopyKeepingTime(".03-2-05.dbf.bak001");
            Make(kReceived, "half a copy");
            // An earlier version's name: nothing tells it from the others', so it stays too.
            CopyKeepingTime(".03-2-05.dbf.Xy12Zw");
            // Another program's lock file under the name of the program's own, which it never writes.
            CopyKeepingTime(".03-2-05.dbf.lock");
            const std::string killed = Own("03-2-05.dbf", false), live = Own("03-2-05.dbf", true);
            tempfile::ShiftLeftoverClockForTesting(minutesLater ? tempfile::kLeftoverAgeSeconds + 60 : 0);
            way.Run(Path("03-2-05.dbf"));
            tempfile::ShiftLeftoverClockForTesting(0);

            for (const char* kept :
                 {".03-2-05.dbf.backup", ".03-2-05.dbf.bak001", kReceived, ".03-2-05.dbf.Xy12Zw", ".03-2-05.dbf.lock"})
                EXPECT_TRUE(Exists(kept)) << kept << " was removed";
            EXPECT_TRUE(Exists(live)) << "a live writer's temporary file was removed";
            EXPECT_EQ(Exists(killed), !minutesLater) << "a killed writer's temporary file, " << killed;
            // The other program's copy still goes where it was going.
            EXPECT_EQ(::rename(Path(kReceived).c_str(), Path("03-2-05.dbf").c_str()), 0);
            for (int fd : held_) ::close(fd);
            held_.clear();
        }
    }
}

// The names the program gives its temporary files are its own: no copy's or other program's
// name of the file is taken for one, and no name of another file.
TEST_F(Leftovers, TheProgramsTemporaryNamesAreTheOnlyOnesTakenForItsOwn) {
    const std::string own = Own("t.dbf", false);
    EXPECT_TRUE(tempfile::IsOwnName(own, "t.dbf")) << own;
    const struct {
        const char* Name;
        bool Own;
    } names[] = {
        {".t.dbf.backup", false}, {".t.dbf.bak001", false}, {".t.dbf.AbCdEf", false},
        {".t.dbf.zvtmp~AbCdE", false}, {".t.dbf.zvtmp~AbCdEfG", false}, {".u.dbf.zvtmp~AbCdEf", false},
        {"t.dbf.zvtmp~AbCdEf", false}, {".t.dbf.journal~AbCdEf", false}, {".t.dbf.zvtmp~AbCdEf", true},
    };
    for (const auto& n : names) EXPECT_EQ(tempfile::IsOwnName(n.Name, "t.dbf"), n.Own) << n.Name;
}

}  // namespace
