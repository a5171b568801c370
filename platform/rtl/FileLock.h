#pragma once
// Between processes that rewrite the same files: an advisory lock (flock) held for the
// length of a read-modify-write, and the temporary files a whole-file rewrite goes through.
#include <cstddef>
#include <string>

#include <sys/stat.h>

#include "platform/rtl/System.h"

class TFileLock {
public:
    // Waiters queue in the kernel: long enough for the rewrites of ours queued before, tens
    // of milliseconds each but far more on a busy disk; a holder past it is stuck or not ours.
    static constexpr int kWaitMs = 10000;
    // Locks an open file; the descriptor stays the caller's.
    explicit TFileLock(int fd, int waitMs = kWaitMs);
    // Opens a file or folder for reading and locks it. A path that cannot be opened is
    // neither locked nor Busy: there is nothing to keep another writer from.
    explicit TFileLock(const std::string& nativePath, int waitMs = kWaitMs);
    // For a read-modify-write of File, which a write may replace: a lock file beside it
    // (".name.lock", made when missing, removed by its holder on release) and File's own lock,
    // taken in that order. Every writer that may make files in the folder takes the lock file,
    // whatever it may list; one that may not (a read-only folder: it can only write over File)
    // takes File's lock alone, which the others take too. Neither to be had (File missing and
    // no lock file to be made): not Locked, and Error says why.
    struct TRewrite {
        std::string File;
    };
    explicit TFileLock(const TRewrite& target, int waitMs = kWaitMs);
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

    bool Locked() const { return locked_; }
    // Another process held the lock for the whole wait.
    bool Busy() const { return busy_; }
    // The errno that kept a rewrite lock from being taken (0 when locked or busy).
    int Error() const { return error_; }

private:
    void Acquire(int waitMs);
    int LockBeside(const std::string& file, Int64 until);
    void LockFile(const std::string& file, Int64 until);
    int fd_ = -1;
    int fileFd_ = -1;      // the rewritten file's own lock
    std::string lockPath_;  // the lock file this object holds, removed on release
    int error_ = 0;
    bool owned_ = false;
    bool locked_ = false;
    bool busy_ = false;
};

// The file a write of nativePath reaches through the symbolic links on its way, in resolved:
// nativePath itself when it meets none. A link in a folder that every user may write and
// that keeps its entries to their owners (the sticky bit, as the temporary folder) is
// followed only when it belongs to this process's user or to the folder's owner, the rule
// the kernel applies to opens where it protects links; here it holds whatever the system's
// setting, so that a link another user planted in a shared folder never redirects a
// replace. Returns 0, EACCES for such a link, or ELOOP.
int FollowLinks(const std::string& nativePath, std::string& resolved);

// For tests that kill a writer at a chosen write: the writes of files through this layer and
// the table files count one each (a chunk of a whole-file write, a record write, the rename
// that puts a file in place, a journal), and once armed the process ends itself with
// SIGKILL instead of making write number n. Disarmed (the program) it only counts.
namespace writecount {
// Arms the kill for the n-th write from now (0 disarms).
void KillAt(long n);
// Counts one write, ending the process when it is the armed one; every counted writer calls
// it just before the write.
void Count();
// The writes counted since the last KillAt.
long Counted();
}  // namespace writecount

namespace tempfile {

// Creates ".name.XXXXXX" in the folder of target and returns its descriptor (-1 and errno
// on failure). The file stays locked while the descriptor is open, which tells a live
// writer's file from one a killed writer left.
int CreateBeside(const std::string& target, std::string& tmpPath);
// Removes the temporary files of target that no live writer holds.
void RemoveStale(const std::string& target);
// The folder of temporary files: $TMPDIR when set, else /tmp.
std::string Folder();
// Writes a whole file through a temporary file beside it, synced and then renamed into
// place, so that a crash leaves the old file or the new one and never part of one. mode:
// the new file's permissions (-1: what a plain create would give it under the umask). With
// replace false an existing file is kept and EEXIST returned. Once the file is in place,
// the temporaries killed writers left are removed. Where the folder refuses the temporary
// file but an existing target may be written (replace true), the new bytes are written over
// it, its old bytes kept in a temporary file of the temporary folder ($TMPDIR, /tmp) until
// the new ones are synced and put back should the write fail. Returns 0 or the errno of the
// failure; a failure to make that keeping file (a temporary folder this user may not write)
// names it in unmade, as the file a message should name instead of the target.
int Write(const std::string& target, const char* data, std::size_t size, int mode, bool replace,
          std::string* unmade = nullptr);
// Puts a whole new file in the place of an existing one, keeping the owner, group and mode of
// like (its stat): written beside it, synced, renamed over it. Returns 0; EPERM when the new
// file cannot be given that owner and group or the folder takes no new file or refuses the
// rename (another user's file in a sticky folder), so that a caller rewrites the file in place
// instead (undo::RewriteInPlace); or the errno of another failure. The old file is untouched
// unless 0 is returned.
int ReplaceKeeping(const std::string& target, const char* data, std::size_t size, const struct stat& like);

}  // namespace tempfile

