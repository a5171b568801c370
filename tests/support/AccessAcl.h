#pragma once
// Access ACLs set and read as the system keeps them, in a file's extended attribute: tests of
// writes that must keep the ACL need no program of their own to set one.
#include <sys/xattr.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zvtest {

inline constexpr const char* kAccessAcl = "system.posix_acl_access";

// An access ACL: the owner's permissions, named users', the owning group's, the mask and the
// others' (each 4 read, 2 write, 1 execute), in the order the system keeps them.
// Named groups' entries (groups) follow the owning group's.
inline std::string AclBytes(std::uint16_t owner, const std::vector<std::pair<std::uint32_t, std::uint16_t>>& users,
                            std::uint16_t group, std::uint16_t mask, std::uint16_t other,
                            const std::vector<std::pair<std::uint32_t, std::uint16_t>>& groups = {}) {
    std::string out;
    auto put = [&out](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
        out.append(reinterpret_cast<const char*>(&tag), 2);
        out.append(reinterpret_cast<const char*>(&perm), 2);
        out.append(reinterpret_cast<const char*>(&id), 4);
    };
    const std::uint32_t version = 2;
    out.append(reinterpret_cast<const char*>(&version), 4);
    put(0x01, owner, 0xFFFFFFFFu);
    for (const auto& u : users) put(0x02, u.second, u.first);
    put(0x04, group, 0xFFFFFFFFu);
    for (const auto& g : groups) put(0x08, g.second, g.first);
    put(0x10, mask, 0xFFFFFFFFu);
    put(0x20, other, 0xFFFFFFFFu);
    return out;
}

// The file's access ACL as stored; empty when it has none.
inline std::string AclOf(const std::string& path) {
    char buffer[1024];
    const ssize_t n = ::getxattr(path.c_str(), kAccessAcl, buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, std::size_t(n)) : std::string();
}

// Sets the file's access ACL; false where the file system keeps none.
inline bool SetAcl(const std::string& path, const std::string& acl) {
    return ::setxattr(path.c_str(), kAccessAcl, acl.data(), acl.size(), 0) == 0;
}

}  // namespace zvtest
