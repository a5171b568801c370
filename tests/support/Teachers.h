#pragma once
// Two teachers of one group sharing a program folder: children that become either of them
// with a umask of their own, and folders shared with them by a setgid bit or a default ACL.
#include <grp.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/AccessAcl.h"
#include "tests/support/TestSupport.h"

namespace zvtest {

constexpr uid_t kTeacherA = 4001, kTeacherB = 4002;
constexpr gid_t kTeachers = 4000;

// body in a child that is teacher uid (its own group, the teachers' besides) with umask
// mask; its exit code (90 when it could not become the teacher).
inline int AsTeacher(uid_t uid, mode_t mask, const std::function<int()>& body) {
    return WaitChild(StartChild([&] {
        const gid_t groups[] = {kTeachers};
        if (::setgroups(1, groups) != 0 || ::setgid(gid_t(uid)) != 0 || ::setuid(uid) != 0) return 90;
        ::umask(mask);
        ::setenv("TMPDIR", "/tmp", 1);
        return body();
    }));
}

// An ACL of owner, the teachers' group by name (teachers >= 0), owning group, mask and others.
inline std::string TeachersAcl(std::uint16_t owner, int teachers, std::uint16_t group, std::uint16_t mask,
                               std::uint16_t other) {
    std::vector<std::pair<std::uint32_t, std::uint16_t>> groups;
    if (teachers >= 0) groups.push_back({kTeachers, std::uint16_t(teachers)});
    return AclBytes(owner, {}, group, mask, other, groups);
}

// How a folder is shared with the teachers.
enum class TSharing {
    SetgidGroup,  // 2775, the teachers' group
    DefaultAcl,   // 2775 of root's group, the teachers let in by an access and a default ACL
};

// Shares folder with the teachers; false where the file system keeps no ACL.
inline bool ShareWithTeachers(const std::string& folder, TSharing how) {
    if (how == TSharing::SetgidGroup)
        return ::chown(folder.c_str(), 0, kTeachers) == 0 && ::chmod(folder.c_str(), 02775) == 0;
    const std::string acl = TeachersAcl(7, 7, 5, 7, 5);
    return ::chown(folder.c_str(), 0, 0) == 0 && ::chmod(folder.c_str(), 02775) == 0 &&
           ::setxattr(folder.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0 &&
           ::setxattr(folder.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) == 0;
}

// How the folder is shared and teacher A's umask, and what that makes of A's new files.
struct TSharingCase {
    const char* Name;
    TSharing Sharing;
    mode_t Umask;      // teacher A's
    mode_t Mode;       // a new file's, as ls shows it
    bool OthersWrite;  // whether teacher B may write it
};

inline const std::vector<TSharingCase>& SharingCases() {
    static const std::vector<TSharingCase> cases = {
        {"setgid folder of the group, umask 002", TSharing::SetgidGroup, 002, 0664, true},
        // The teacher's own choice: a umask that keeps the group out keeps it out.
        {"setgid folder of the group, umask 022", TSharing::SetgidGroup, 022, 0644, false},
        // A default ACL lets the group write whatever the umask.
        {"default ACL for the group, umask 022", TSharing::DefaultAcl, 022, 0664, true},
        {"default ACL for the group, umask 077", TSharing::DefaultAcl, 077, 0664, true},
    };
    return cases;
}

// The group a new file of the shared folder gets: the folder's (the setgid bit).
inline gid_t SharedGroup(TSharing how) { return how == TSharing::SetgidGroup ? kTeachers : gid_t(0); }

// body(c, folder) for every sharing case, each in a folder of its own below dir shared so.
inline void ForEachSharedFolder(const TTempProgramFolder& dir,
                                const std::function<void(const TSharingCase&, const std::string&)>& body) {
    int n = 0;
    for (const TSharingCase& c : SharingCases()) {
        SCOPED_TRACE(c.Name);
        const std::string folder = "data" + std::to_string(++n);
        dir.MakeDir(folder);
        ASSERT_TRUE(ShareWithTeachers(dir.File(folder), c.Sharing));
        body(c, folder);
    }
}

// A new file teacher A made under case c: A's, of the folder's group, with c's mode.
inline void ExpectMadeByA(const TSharingCase& c, const std::string& path) {
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
    EXPECT_EQ(st.st_uid, kTeacherA) << path;
    EXPECT_EQ(st.st_gid, SharedGroup(c.Sharing)) << path << ": the folder's group";
    EXPECT_EQ(st.st_mode & 07777, c.Mode) << path;
}

// Whether teacher uid may write path (a file, or a folder to make files in), as the kernel
// judges it, ACLs included.
inline bool TeacherMayWrite(uid_t uid, const std::string& path) {
    return AsTeacher(uid, 022, [&] { return ::access(path.c_str(), W_OK) == 0 ? 0 : 1; }) == 0;
}

}  // namespace zvtest
