#pragma once
// The one journal of the program's saves: a save that writes files in place (a table, score
// files, settings files) lands all of them or none, whoever shares the folder.
//
// Before a file is first written, its bytes as they are (or the fact that it is missing) go
// into a journal beside it, ".<name>.journal-XXXXXX" after the first file kept, synced; the
// file is then written in place, which keeps its owner, group, mode and links. Commit syncs
// the files and removes the journal: from that moment the save stands. A save that does not
// commit is put back from the journal: at once by the object, or, when its process was
// killed, by the first opener of a file it covers (Settle), whatever its account.
//
// - A journal names only files of its own folder, by their plain names, so that a folder
//   moved, copied or mounted elsewhere is still put back and no name walks out of it. Every
//   further file kept gets a pointer ".<file>.journal-XXXXXX" beside it that sends its openers
//   to the main journal; in another folder that pointer is the save's part there and holds
//   that folder's entries. The main journal lists every pointer before it is named.
// - An opener looks only at the journals named after its file, judges their account and size
//   before reading a byte, and costs the same whatever else lies in the folder.
// - A journal is used only where its account (its uid, not a group a folder gave it) could
//   really write each file it names: the folders on the way searchable, mode bits and ACLs as
//   the kernel judges them. A lock on it held only by accounts that could not write the file
//   keeps nobody waiting; a journal that puts nothing back keeps nobody out.
// - A killed save is put back by whoever may write its files, all of them or none: an opener
//   that may not write one of them puts back nothing and is told who can. Whoever put it
//   back removes its journals, or marks them done and drops their bytes, or, where it may do
//   neither (another account's journal in a sticky folder), leaves a note beside the main
//   journal: the files its maker may write are then no longer put back by anyone.
// - What the save expects to find is recorded: the identity of each file it keeps, of each
//   file it makes (before it gets its name), and of each file it puts in place of one it
//   keeps (Expect); before each write, or once before a group of writes, synced, the digests
//   of the blocks each write leaves (savejournal::Writing); and after it the file's size and
//   times, which vouch for a file left as it was without a read (Wrote). A file whose bytes are what the save could have left
//   (killed in any write, or cut by a power cut that kept some pages and lost others) is put
//   back whatever its times; one another program put there or wrote since, in place or by a
//   copy over it, is not put back over; a file the save made is removed only while it holds
//   nothing but what the save wrote, or, where its opener may not remove it, given back the
//   bytes it was made with.
// - A save never removes a file it keeps: a kept file that is gone is made again only from the
//   opener's own journal, never out of another account's bytes, which are then not even read.
// - Whatever is left as it is, Settle says in words, and the journal stays, so that every
//   opener of its files is told until the administrator deals with it: once a run in a window
//   (SetSayHook), and in why to each open. A later save that keeps one of its files ends its
//   claim on that file with a note named after the killed save (Keep): what that save writes
//   is never put back.
// - A journal that names more files than any save keeps is none of the program's and is not
//   read on; the names a folder's listing gives are looked up once a run (listedstat).
// - What another account planted costs an open at most what a listing of those names costs:
//   each journal name of the file is looked up once and read once, through a window, its
//   checksums checked in place; each file a journal names costs one lstat a look at most, the
//   file opened and each account's way to a folder are judged once a look, and nothing is
//   held per entry beyond its place. Another account's killed save is judged for a file that
//   is not there by its journal alone: nothing of it is made from another account's bytes.
// - It never goes to the temporary folder: a folder that takes no new file refuses the save,
//   and nothing is written.
// - A live save holds its journals locked; its files are refused to the openers of other
//   programs after a short wait (kLiveWaitMs), never waited on for long.
// - A journal's head counts only entries synced before it was rewritten, and every entry
//   carries a checksum: the log entries after them (a group of writes, synced once) are read as
//   far as they check out whole, as a power cut in their sync may have kept some and lost the
//   rest, before the writes they announce were made. A journal cut short, zeroed or torn within
//   what its head counts is damaged, and every file of its save that is opened through its
//   pointers refuses, with words, until it is dealt with.
// - Names are chosen at random among many: a file another account planted under a journal's
//   name never keeps a save from making its own.
#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/rtl/System.h"

namespace savejournal {
// One write of a group a writer is about to make: len bytes of data at offset at, leaving the
// file size bytes long (-1: the larger of its size before and at + len); a cut is a write of no
// bytes at the new size.
struct TPiece {
    Int64 At = 0;
    const char* Data = nullptr;
    std::size_t Len = 0;
    Int64 Size = -1;
};
}  // namespace savejournal

class TSaveJournal {
public:
    TSaveJournal();
    // Not committed: every kept file is put back as it was.
    ~TSaveJournal();
    TSaveJournal(const TSaveJournal&) = delete;
    TSaveJournal& operator=(const TSaveJournal&) = delete;

    // Before the first write of file (a native path with its links resolved): what killed
    // saves left of it is put back (or the keep refused, as Settle does), and the claim of those
    // that stay on it ended; then its present bytes, or its absence, go into the journal, synced. A file kept already is not kept
    // again. Returns 0 or the errno of the failure (Why says it in words); nothing may be
    // written to the file then.
    int Keep(const std::string& file);
    bool Kept(const std::string& file) const;
    // file, kept, is about to be replaced by made, a new file of this save: recorded, so that
    // a put back knows it as the save's and not another program's. For a file that was
    // absent, the bytes it is first made with (data) are recorded too: a colleague who may
    // not remove it (a sticky folder) gives it those. 0 or the errno.
    int Expect(const std::string& file, const struct stat& made, const char* data = nullptr, std::size_t size = 0);
    // Makes file, which must not exist yet, with data: written beside it, synced, recorded
    // in the journal and only then named, without replacing a file another process made
    // meanwhile (EEXIST). A save that does not stand takes it away again.
    int Create(const std::string& file, const char* data, std::size_t size, int mode = -1);
    // The kept files synced and the journal removed. Returns 0 or the errno of the failure,
    // after which the files are put back (Rollback).
    int Commit();
    // Every kept file back as it was, the journal removed. Returns 0, or the errno that kept
    // a file from being put back (the journal then stays for the next opener).
    int Rollback();
    bool Committed() const { return committed_; }
    // The journal's path ("" before the first Keep).
    const std::string& Path() const { return path_; }
    // The last failure in words.
    const std::string& Why() const { return why_; }
    // A writer of this process is about to write the file now (its fstat), leaving it size
    // bytes long; or (size < 0) has just written it or put it in place: when it is a file this
    // save keeps or made, its state entry records it, so that a put back knows a file written
    // since by another program (savejournal::Writing, Wrote).
    // data (len bytes at offset at), when given, is the write about to be made: the digests of
    // the blocks it leaves are logged, synced, before it is made.
    void Record(const struct stat& now, Int64 size, Int64 at = 0, const char* data = nullptr, std::size_t len = 0);
    // A group of writes about to be made, in their order (their sizes resolved): the blocks each
    // leaves are logged, and the journal synced once for all of them.
    void Record(const struct stat& now, const std::vector<savejournal::TPiece>& writes);

private:
    // One journal file of the save: its main journal (first), a part in another folder, or a
    // pointer that sends the openers of another of its files to the main journal.
    struct TOut {
        std::string Path;
        std::string Folder;  // real path of its folder
        int Fd;
        Int64 Size;
        unsigned Count;
        unsigned Kind;
        bool Holds;  // holds the entries of its folder's files
    };
    int Open(const std::string& folder, const std::string& firstName);
    int PointTo(const std::string& folder, const std::string& name, bool part);
    int JournalFor(const std::string& folder, const std::string& name, TOut*& out);
    // entry (n entries) added to out, synced, and only then counted in its head.
    int Append(TOut& out, const std::string& entry, unsigned n = 1);
    // entry added to out with a state entry for the file name of identity id after it: what
    // the save last left in that file, id's size and change time when known, else not yet.
    // image: the bytes the file holds (kept or made with), logged as its first version; null
    // when they are not known, and its writes are not logged then.
    // entry holds n entries.
    int Track(TOut& out, const std::string& entry, const std::string& name, const struct stat& id, bool known,
              const std::string* image, unsigned n = 1);
    // A log entry added to out, synced unless a group syncs it later; not counted in the head
    // until the next Append (Parse finds it past the count).
    int Log(TOut& out, const std::string& entry, bool sync = true);
    struct TSlot {
        dev_t Dev;
        ino_t Ino;
        std::size_t Out;  // the journal (outs_) that holds its state entry
        Int64 At;         // where its state lies there
        std::string Name;
        bool Imaged;      // Image holds the file's bytes as the save left them
        std::string Image;
    };
    // What this save found in file (a real path) when it kept it: absent, or its block digests.
    bool FoundAs(const std::string& file, std::string& logBytes) const;
    std::vector<std::pair<std::string, std::string>> found_;  // path, log bytes (kMissing size: absent)
    std::vector<TSlot> slots_;
    int Fail(int err, const std::string& why);
    void RemoveOthers();
    void Close();
    std::string path_;
    std::vector<TOut> outs_;
    UInt64 salt_ = 0;
    unsigned mode_ = 0;
    std::vector<std::string> kept_;
    std::vector<std::string> absent_;  // kept while absent, not yet made
    std::string why_;
    bool committed_ = false;
};

namespace savejournal {

// How long an opener waits for another program's live save of its file before it refuses.
constexpr int kLiveWaitMs = 1500;

// Before file (native) is opened, read or written: the saves killed processes left that
// cover it are put back. Returns 0; EBUSY when another program's save of it is live (after
// kLiveWaitMs); EBADMSG when a journal that covers it is damaged; or the errno that kept it
// from being put back (a read-only folder). why, when given, gets the refusal in words.
int Settle(const std::string& file, std::string* why = nullptr);

// Puts back every save killed processes left in folder (native, "" for the working folder),
// as the program's start does. A journal a live save holds is left alone, without waiting.
void Recover(const std::string& folder);

// A writer of this process is about to put made in the place of file: every live save of
// this process that keeps file records it (TSaveJournal::Expect). 0, or the errno after which
// nothing may replace the file; why gets the words.
int Expect(const std::string& file, const struct stat& made, std::string* why = nullptr,
           const char* data = nullptr, std::size_t size = 0);

// A writer of this process is about to write len bytes of data at offset at of the open file
// fd (size: the size it leaves, -1 for the larger of the file's and at + len); a cut is a write
// of no bytes at the new size. Every live save of this process that keeps or made that file
// records it, so that a file written since by another program, in place or by a copy over it,
// is not put back over. Every writer of files in place calls it just before each write, and
// Wrote just after it.
void Writing(int fd, Int64 at, const char* data, std::size_t len, Int64 size = -1);
// The same for a group of writes the writer makes one after the other, each followed by Wrote:
// logged with one sync of each journal for the whole group, so that a save's flushes are
// bounded by its files, not by its records.
void Writing(int fd, const std::vector<TPiece>& writes);
// A writer of this process has just written the file open as fd, or put it in place by a
// rename: recorded as what the save last left there.
void Wrote(int fd);

// What an open or the start's put back left alone and why (Settle's words when it goes on):
// each distinct text once a run, to the hook the program's windows set, else to standard
// error. The hook may be called on any thread that opens a file.
using TSayHook = void (*)(const std::string& text);
void SetSayHook(TSayHook hook);

// Whether a folder entry's name is a journal's.
bool IsJournalName(const std::string& name);

// The refusal for a live save of another program.
extern const char* const kBusyText;

// Every write of a save (the journal's own and those of the writers that call it) is
// counted by writecount::Count (FileLock.h), so that a test can kill a save at its n-th
// write. For tests too: FailAt(n) makes the n-th write from now fail as a full disk would
// (FailNow answers true for it; 0 disarms), for the writers that ask before each write.
void CountWrite();
void FailAt(long n);
bool FailNow();

}  // namespace savejournal

// A rewrite in place of one file under the journal: for files whose owner, group, folder or
// ACL a replace would not keep.
namespace undo {
// Writes data over the open file fd (named path, opened for writing) and cuts it there;
// the caller holds the file's lock. Returns 0, or the errno of the failure with the old
// bytes back in place (the journal is kept when even that failed). unmade: the words for a
// journal that could not be made (a folder that takes no new file).
int RewriteInPlace(int fd, const std::string& path, const char* data, std::size_t size,
                   std::string* unmade = nullptr);
}  // namespace undo
