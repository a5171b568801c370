#pragma once
// Between processes that rewrite the same files: an advisory lock (flock) held for the
// length of a read-modify-write, and the temporary files a whole-file rewrite goes through.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "platform/rtl/System.h"

// An account as the kernel judges its access to files: its file-system user and groups.
struct TAccount {
    uid_t Uid = 0;
    gid_t Gid = gid_t(-1);
    std::vector<gid_t> Groups;
};
// The account of a user id as the user database knows it (its group and the groups that
// list it); only the user id when the database does not know it.
TAccount AccountOfUser(uid_t uid);
// The entries of an ACL as the system keeps it in an extended attribute of path
// ("system.posix_acl_access" or "system.posix_acl_default"); false where there is none.
struct TAclEntry {
    std::uint16_t Tag, Perm;
    std::uint32_t Id;
};
bool ReadAcl(const std::string& path, const char* attribute, std::vector<TAclEntry>& entries);

// Whether account may write the file or folder at path (st: its stat), by its mode bits and
// its access ACL, as the kernel would decide.
bool MayWrite(const TAccount& account, const std::string& path, const struct stat& st);
// Whether account may search every folder on the way to path (path's own last name aside).
bool MayReach(const TAccount& account, const std::string& path);
// Whether the lock on fd (a journal's), which this process could not take, is held only by
// processes whose accounts cannot write path (st: its stat): such a lock keeps no writer out.
// Where /proc hides a holder, it is a writer only when it marks fd's own file (MarkAsWriter):
// a reader's lock keeps nobody out. Marks tell only once this process marked that file
// itself and finds its own mark listed; until then a hidden holder counts as a writer.
bool LockHeldByNoWriter(int fd, const std::string& path, const struct stat& st);
// Marks the plain file fd (open for writing) as written by this process for as long as fd's
// open file stays open: a lock only a writer of the file can take. False when it could not.
bool MarkAsWriter(int fd);

// Locks between writers, and what another account can plant to stall them. A lock is held to
// keep out the other writers of a file; a process that cannot write the file has nothing to
// keep out, so a lock only it holds (found in /proc/locks) is passed over at once, and a lock
// file made by an account that cannot write the file is ignored. Where /proc hides other
// users' processes, a holder is known for a writer by the mark every writer puts on the plain
// file it locks (a lock only a descriptor open for writing can take); one without it is not. A lock held by a writer is
// waited for up to the wait given, counting the time its holders sit idle (a holder at work
// on a loaded machine is waited for several times as long); once such a wait ran out, the
// file (as long as nobody wrote it) is not waited for again by this process: a later lock of
// it is tried once, so that a stuck holder costs one wait, not one per setting written.
class TLockWait;
class TFileLock {
public:
    // Waiters queue in the kernel: long enough for the rewrites of ours queued before, tens
    // of milliseconds each but far more on a busy disk; a holder idle past it is stuck.
    static constexpr int kWaitMs = 10000;
    // Locks an open file; the descriptor stays the caller's.
    explicit TFileLock(int fd, int waitMs = kWaitMs);
    // Opens a file or folder for reading and locks it. A path that cannot be opened (a
    // symbolic link, a FIFO or a device: never waited on) is neither locked nor Busy: there is
    // nothing to keep another writer from.
    explicit TFileLock(const std::string& nativePath, int waitMs = kWaitMs);
    // For a read-modify-write of File, which a write may replace: a lock file beside it
    // (".name.lock", made when missing, removed by its holder on release) and File's own lock,
    // taken in that order. Every writer that may make files in the folder takes the lock file,
    // whatever it may list; one that may not (a read-only folder: it can only write over File)
    // takes File's lock alone, which the others take too, as does every writer when the lock
    // file is no plain file or was made by an account that cannot write File. Neither to be
    // had (File missing and no lock file to be made): not Locked, and Error says why.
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
    // Whether a TFileLock of this process holds the file st now: a writer called under its
    // caller's lock must not lock the file again (a second lock of one file waits for the first).
    static bool HeldHere(const struct stat& st);

private:
    void Acquire(int waitMs);
    int LockBeside(const std::string& file, TLockWait& wait);
    void Register(const struct stat& st);
    void LockFile(const std::string& file, TLockWait& wait);
    void Mark(int fd);
    void TakeMark(int writable);
    void Unmark();
    int fd_ = -1;
    int markFd_ = -1;      // the writer's mark on the file it locks (see HeldByNoWriter)
    int fileFd_ = -1;      // the rewritten file's own lock
    std::string lockPath_;  // the lock file this object holds, removed on release
    int error_ = 0;
    bool owned_ = false;
    bool locked_ = false;
    bool busy_ = false;
    bool fileFree_ = false;  // the file's lock is held by no writer
    bool registered_ = false;
    dev_t heldDev_ = 0;
    ino_t heldIno_ = 0;
};

// The file a write of nativePath reaches through the symbolic links on its way, in resolved:
// nativePath itself when it meets none. A link in a folder that other users may write
// (sticky or not: its group or everybody may write it) is followed only when it belongs to
// this process's user, to the folder's owner or to root, the rule the kernel applies to
// opens in sticky folders where it protects links; here it holds whatever the system's
// setting and in every shared folder, so that a link another user planted never redirects
// a write. Returns 0, EACCES for such a link, or ELOOP.
int FollowLinks(const std::string& nativePath, std::string& resolved);

// A wait on another copy's lock longer than the live-save bound (savejournal::kLiveWaitMs)
// must leave the window painting and the user able to end it: the controls layer sets a hook
// that the waiting thread calls every tenth of a second past that bound, which gives the
// window its turn and answers false once the user asked to stop (the wait then ends as a lock
// held all the time: Busy). No hook (a program without windows): the wait runs as it would.
// ended, when given, is called once a wait that called the hook is over (the notice goes).
namespace filewait {
using THook = bool (*)();
using TEnded = void (*)();
void SetHook(THook hook, TEnded ended = nullptr);
THook Hook();
TEnded Ended();

// A wait that gives the window's loop its turns (a lock wait past its bound, a conversion by
// another program) is under way while a TUnderWay lives: what the loop would open meanwhile
// in a box of its own (which would stand the wait's notice still) keeps until the last ends.
class TUnderWay {
public:
    TUnderWay();
    ~TUnderWay();
    TUnderWay(const TUnderWay&) = delete;
    TUnderWay& operator=(const TUnderWay&) = delete;
};
bool UnderWay();
// Called (on the thread that ended it) when the last wait under way is over.
using TAllOver = void (*)();
void SetAllOver(TAllOver over);
}  // namespace filewait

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

// The flushes to the disk (fsync, fdatasync) this process made through this layer and the save
// journal, counted so that a test can judge what a save costs the disk.
namespace flushcount {
// fsync and fdatasync of fd, counted: 0, or -1 and errno.
int Sync(int fd);
int DataSync(int fd);
// The flushes made since the process began.
long Counted();
// Tests: called with the descriptor just before each flush, so that a test can leave the disk
// as a power cut inside that flush would (nullptr: none).
using THook = void (*)(int fd);
void SetHookForTesting(THook hook);
}  // namespace flushcount

// Names a folder's listing gave, each judged by one lstat: what it found is kept by the inode
// the listing gave the name, so that a name another account planted costs one look a process,
// however many opens list it again. Whoever acts on such a name looks at it again first.
namespace listedstat {
// lstat of path, a name a listing gave with inode listed (0: not known, always looked up).
// 0, or -1 and errno.
int Stat(const std::string& path, ino_t listed, struct stat& st);
// The lstats of listed names this process made.
long Counted();
}  // namespace listedstat

namespace tempfile {

// Six letters and digits chosen at random: a name nobody can guess before it is made.
std::string RandomSuffix();
// What this program's temporary names put between ".<file>" and the six letters. No other
// program names files so (a teacher's hidden copy ".<file>.backup", another program's
// ".<file>.XXXXXX" while it receives a copy): only names with it are ever taken for leftovers.
inline constexpr char kOwnInfix[] = ".zvtmp~";
// The pattern of a temporary file of target beside it: ".<name>" + kOwnInfix + "XXXXXX".
std::string PatternBeside(const std::string& target);
// Whether name (a plain name) is one of this program's temporary names for a file named base.
bool IsOwnName(const std::string& name, const std::string& base);
// A leftover nobody holds goes only once it and its contents are this many seconds old: a
// writer that takes no lock (or has not taken it yet) is never cut short.
inline constexpr int kLeftoverAgeSeconds = 300;
// Tests: leftovers are judged as if the clock stood this many seconds later (0: the clock).
void ShiftLeftoverClockForTesting(int seconds);
// Makes a new file under pattern (ending in "XXXXXX", which becomes RandomSuffix) that only
// this call made, with mode as a plain create gives it (the umask or the folder's default
// ACL deciding), and locks it: while its descriptor is open, the clean-up of openers
// (RemoveStaleNames) leaves it alone. Its descriptor, or -1 and errno.
int CreateLocked(std::string& pattern, mode_t mode);
// Creates a file under PatternBeside(target) and returns its descriptor (-1 and errno
// on failure). The file stays locked while the descriptor is open, which tells a live
// writer's file from one a killed writer left.
int CreateBeside(const std::string& target, std::string& tmpPath);
// Removes the temporary files of target (IsOwnName) that no live writer holds.
void RemoveStale(const std::string& target);
// Removes those of names (plain names of files in folder: this program's temporary, staging
// or lock files) that no live writer holds, that are older than kLeftoverAgeSeconds by their
// change and modification times, and that this account may remove. Judged by one lstat each
// before anything is opened, and a few dozen removed at most per call: names another account
// planted cost an open next to nothing.
// inos, when given, holds the inode the folder's listing gave each name (listedstat).
void RemoveStaleNames(const std::string& folder, const std::vector<std::string>& names,
                      const std::vector<ino_t>& inos = {});
// The folder of temporary files: $TMPDIR when set, else /tmp.
std::string Folder();
// Syncs the folder of path (a file's name in it), so that a name made, renamed or removed
// there outlasts a power cut; failures are left to the writes that follow.
void SyncFolderOf(const std::string& path);
// Writes a whole file through a temporary file beside it, synced and then renamed into
// place, so that a crash leaves the old file or the new one and never part of one. mode:
// the new file's permissions (-1: what a plain create would give it under the umask). With
// replace false an existing file is kept and EEXIST returned. Once the file is in place,
// the temporaries killed writers left are removed. Where the folder refuses the temporary
// file but an existing target may be written (replace true), the new bytes are written over
// it (WriteInPlace). Returns 0 or the errno of the failure; where the journal that keeps the
// old bytes could not be made, unmade holds its words for why (nothing was written then).
int Write(const std::string& target, const char* data, std::size_t size, int mode, bool replace,
          std::string* unmade = nullptr);
// Puts a whole new file in the place of an existing one, keeping the owner, group and mode of
// like (its stat) and the access ACL of target: written beside it, synced, renamed over it.
// Returns 0; EPERM when the new file cannot be given that owner, group and ACL or the folder
// takes no new file or refuses the rename (another user's file in a sticky folder), so that a
// caller rewrites the file in place instead (WriteInPlace, undo::RewriteInPlace); or the
// errno of another failure. The old file is untouched unless 0 is returned.
int ReplaceKeeping(const std::string& target, const char* data, std::size_t size, const struct stat& like);
// Writes a whole new content over an existing file in place, under the file's lock (taken
// here unless a TFileLock of this process holds it), its old bytes in an undo journal until
// the new ones are synced (undo::RewriteInPlace). Returns 0 or the errno; EWOULDBLOCK when a
// writer held the lock all the wait. unmade as in Write.
int WriteInPlace(const std::string& target, const char* data, std::size_t size, std::string* unmade = nullptr);

}  // namespace tempfile

