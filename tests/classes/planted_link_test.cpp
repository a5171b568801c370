// Whole-file writes through symbolic links in shared folders: a link follows to the file it
// names only where the kernel's rule for links in sticky, world-writable folders would let
// an open follow it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "TempFolder.h"
#include "platform/classes/Classes.h"
#include "platform/classes/IniFiles.h"
#include "platform/rtl/FileLock.h"

namespace {

constexpr const char* kOwnBytes = "the user's own file\n";

// Makes the symbolic link at, naming to, as the user uid (a child process that becomes it).
bool PlantLink(uid_t uid, const std::string& to, const std::string& at) {
    return zvtest::WaitChild(zvtest::StartChild([&] {
               if (!zvtest::BecomeUser(uid)) return 90;
               return ::symlink(to.c_str(), at.c_str()) == 0 ? 0 : 91;
           })) == 0;
}

bool IsLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

class PlantedLinkTest : public TempFolderTest {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "only root can plant links as another user";
        // Others pass through to the shared folder; the user's own folder stays theirs.
        ASSERT_EQ(::chmod(folder_.Path().c_str(), 0711), 0);
        ASSERT_EQ(::mkdir(Native("own").c_str(), 0700), 0);
        WriteFile("own/data.txt", kOwnBytes);
        ASSERT_EQ(::mkdir(Native("shared").c_str(), 0700), 0);
    }
    // The shared folder with its mode and owner; the link the planter makes in it names the
    // user's own file (or, with folderLink, the user's own folder).
    void Share(mode_t mode, uid_t owner, uid_t planter, bool folderLink = false, gid_t group = gid_t(-1)) {
        ASSERT_EQ(::chown(Native("shared").c_str(), owner, group == gid_t(-1) ? gid_t(owner) : group), 0);
        ASSERT_EQ(::chmod(Native("shared").c_str(), mode), 0);
        const std::string to = folderLink ? Native("own") : Native("own/data.txt");
        ASSERT_TRUE(PlantLink(planter, to, Native(folderLink ? "shared/dir" : "shared/data.txt")));
    }
};

}  // namespace

// The rule, case by case: refused (EACCES, the named file as it was) only for a link of
// another user in a folder that other users may write (sticky or not, by its group or by
// all) and that is not the link owner's. Before, every link was followed and the user's own
// file replaced; later still every link in a folder without the sticky bit.
TEST_F(PlantedLinkTest, ALinkIsFollowedWhereTheKernelsRuleLetsAnOpenFollowIt) {
    const uid_t me = ::geteuid(), other = zvtest::kNobody;
    const struct {
        const char* Name;
        mode_t Mode;
        uid_t FolderOwner, Planter;
        bool FolderLink, Refused;
        gid_t Group = gid_t(-1);  // the folder's group, when not its owner's
    } cases[] = {
        {"another user's link in a 1777 folder", 01777, me, other, false, true},
        {"another user's link to a folder, on the way", 01777, me, other, true, true},
        {"another user's link in a 1733 folder", 01733, me, other, false, true},
        {"the user's own link in a 1777 folder", 01777, me, me, false, false},
        {"the folder owner's link in a 1777 folder", 01777, other, other, false, false},
        {"another user's link in a 0777 folder", 0777, me, other, false, true},
        {"another user's link to a folder, in a 0777 folder", 0777, me, other, true, true},
        {"the folder owner's link in a 0777 folder", 0777, other, other, false, false},
        // Not every user may write there: the planter's group may.
        {"another user's link in a 1770 folder of their group", 01770, me, other, false, true, gid_t(other)},
        {"another user's link in a 0770 folder of their group", 0770, me, other, false, true, gid_t(other)},
        // Only the folder's owner may write it: the link is the owner's or nobody else's.
        {"the folder owner's link in a 0755 folder", 0755, other, other, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Share(c.Mode, c.FolderOwner, c.Planter, c.FolderLink, c.Group);
        const std::string written = c.FolderLink ? "shared/dir/data.txt" : "shared/data.txt";
        std::string resolved;
        EXPECT_EQ(FollowLinks(Native(written), resolved), c.Refused ? EACCES : 0);
        if (!c.Refused) EXPECT_EQ(resolved, Native("own/data.txt"));
        TStringList text;
        text.Add("written");
        if (c.Refused) {
            try {
                text.SaveToFile(written.c_str());
                ADD_FAILURE() << "written through the link";
            } catch (const EFCreateError& e) {
                EXPECT_NE(e.Message().find(SysErrorMessage(EACCES)), AnsiString::npos) << e.Message();
            }
            EXPECT_EQ(ReadFile("own/data.txt"), kOwnBytes);
        } else {
            text.SaveToFile(written.c_str());
            EXPECT_EQ(ReadFile("own/data.txt"), "written\r\n");
        }
        EXPECT_TRUE(IsLink(Native(c.FolderLink ? "shared/dir" : "shared/data.txt")));
        ::chmod(Native("shared").c_str(), 0700);
        ::unlink(Native("shared/data.txt").c_str());
        ::unlink(Native("shared/dir").c_str());
        WriteFile("own/data.txt", kOwnBytes);
    }
}

// Every writer of the class layer refuses such a link and leaves the file it names alone,
// in a sticky folder and in one without the bit (before: 4 of 4 replaced or cut the user's
// file, in the second folder still after the first was mended).
TEST_F(PlantedLinkTest, NoWriterOfTheClassLayerFollowsAnotherUsersLink) {
    const struct {
        const char* Name;
        std::function<void()> Write;
    } writers[] = {
        {"a string list", [] {
             TStringList s;
             s.Add("x");
             s.SaveToFile("shared/data.txt");
         }},
        {"a memory stream", [] {
             TMemoryStream m;
             m.WriteBuffer("x", 1);
             m.SaveToFile("shared/data.txt");
         }},
        {"a file stream made new", [] { TFileStream f("shared/data.txt", fmCreate); }},
        {"a setting", [] {
             TIniFile ini("shared\\data.txt");
             ini.WriteString("s", "k", "v");
         }},
    };
    for (const mode_t mode : {mode_t(01777), mode_t(0777)}) {
        Share(mode, ::geteuid(), zvtest::kNobody);
        for (const auto& w : writers) {
            SCOPED_TRACE(std::string(w.Name) + (mode == 0777 ? ", 0777" : ", 1777"));
            EXPECT_THROW(w.Write(), Exception);
            EXPECT_EQ(ReadFile("own/data.txt"), kOwnBytes);
            EXPECT_TRUE(IsLink(Native("shared/data.txt")));
        }
        ::chmod(Native("shared").c_str(), 0700);
        ::unlink(Native("shared/data.txt").c_str());
    }
}
