#include "platform/rtl/NewFiles.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/rtl/FileLock.h"

namespace {

// The process's umask, read without setting it: umask() would change it for every thread
// for a moment.
mode_t ProcessUmask() {
    if (std::FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, f) != nullptr) found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(f);
        if (found) return mode_t(mask & 0777);
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// The group-class permissions of a default ACL (its mask, or the owning group's where it has
// no mask) with the owner's and the others', as a mode; false where the folder has none.
bool DefaultAclMode(const std::string& folder, mode_t& mode) {
    std::vector<TAclEntry> acl;
    if (!ReadAcl(folder, "system.posix_acl_default", acl)) return false;
    int owner = -1, group = -1, mask = -1, other = -1;
    for (const TAclEntry& e : acl) {
        const int perm = e.Perm & 7;
        switch (e.Tag) {
        case 0x01: owner = perm; break;
        case 0x04: group = perm; break;
        case 0x10: mask = perm; break;
        case 0x20: other = perm; break;
        default: break;
        }
    }
    if (owner < 0 || group < 0 || other < 0) return false;
    mode = mode_t((owner << 6) | ((mask >= 0 ? mask : group) << 3) | other);
    return true;
}

}  // namespace

mode_t NewFileMode(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : file.substr(0, slash);
    mode_t mode = 0;
    if (DefaultAclMode(folder, mode)) return mode & 0666;
    return 0666 & ~ProcessUmask();
}

int WriteWholeFile(const std::string& target, const char* data, std::size_t size, bool replace, std::string* unmade) {
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (!replace) return EEXIST;
        if (S_ISDIR(st.st_mode)) return EISDIR;
        // Renaming over a read-only file would succeed; the file's own protection decides.
        if ((st.st_mode & 0222) == 0) return EACCES;
        if (::access(target.c_str(), W_OK) != 0) return errno;
        if (S_ISREG(st.st_mode)) {
            const int err = tempfile::ReplaceKeeping(target, data, size, st);
            if (err != EPERM) return err;
            return tempfile::WriteInPlace(target, data, size, unmade);
        }
        return tempfile::Write(target, data, size, int(st.st_mode & 07777), true, unmade);
    }
    // Not the umask applied by hand: a folder's default ACL may let the group write it.
    return tempfile::Write(target, data, size, int(NewFileMode(target)), replace, unmade);
}
