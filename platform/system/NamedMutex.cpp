// The single-instance lock: flock on a file named after the lock in a per-user folder. The
// kernel drops the lock with the last descriptor, so a crashed holder never leaves it
// behind; the descriptor is close-on-exec so programs we start do not inherit it.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system/Windows.h"

namespace {

// Made on first use: a program that never sets it builds and frees nothing for it.
std::string& LockFolderForTesting() {
    static std::string& folder = *new std::string;  // never destroyed: the exit's handlers may still use it
    return folder;
}

bool IsOwnPrivateFolder(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 022) == 0;
}

std::string LockFolder() {
    if (!LockFolderForTesting().empty()) return LockFolderForTesting();
    if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x) {
        struct stat st;
        if (::stat(x, &st) == 0 && S_ISDIR(st.st_mode)) return x;
    }
    // A shared /tmp: the folder must be ours and closed to others, or someone else could
    // hold our lock (or plant a link).
    std::string folder = "/tmp/zevuvirovuv-" + std::to_string(::getuid());
    ::mkdir(folder.c_str(), 0700);
    return IsOwnPrivateFolder(folder) ? folder : std::string();
}

std::string LockFileName(const AnsiString& name) {
    std::string out = "zv-mutex-";
    for (unsigned char c : name)
        out += (std::isalnum(c) || c == '-' || c == '_' || c == '.') ? char(c) : '_';
    return out + ".lock";
}

}  // namespace

TNamedMutex::TNamedMutex(const AnsiString& name) {
    const std::string folder = LockFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "zevuvirovuv: no private folder for the lock \"%s\"\n",
                     name.c_str());
        return;
    }
    const std::string path = folder + "/" + LockFileName(name);
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
        std::fprintf(stderr, "zevuvirovuv: cannot open the lock file %s\n", path.c_str());
        return;
    }
    int rc;
    while ((rc = ::flock(fd_, LOCK_EX | LOCK_NB)) < 0 && errno == EINTR) {}
    if (rc < 0) {
        alreadyExisted_ = errno == EWOULDBLOCK;
        ::close(fd_);
        fd_ = -1;
    }
}

TNamedMutex::~TNamedMutex() {
    if (fd_ >= 0) ::close(fd_);
}

void TNamedMutex::SetLockFolderForTesting(const std::string& nativePath) {
    LockFolderForTesting() = nativePath;
}
