#pragma once
// A save that writes several files of one folder in place, and lands all of them or none.
//
// Before a file is first written, its bytes as they are (or the fact that it is missing) go
// into a journal in the file's folder, synced; the file is then written in place, which
// keeps its owner, group, mode and links. Commit syncs the files and removes the journal:
// from that moment the save stands. A save that does not commit (it failed, or its process
// was killed) is rolled back from the journal: at once by the object, or by the next
// Recover of the folder, which the readers and writers of the folder's files run before
// they open one. The journal stays locked while its save lives, which tells a live save's
// journal from one a killed process left.
//
// Where the folder refuses the journal (a folder the user may not make files in, only write
// the files that are there), the journal goes to the temporary folder ($TMPDIR, /tmp) under
// a name of the user's own, where the Recover of any folder finds it.
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/System.h"

class TSaveJournal {
public:
    TSaveJournal();
    // Not committed: every kept file is put back as it was.
    ~TSaveJournal();
    TSaveJournal(const TSaveJournal&) = delete;
    TSaveJournal& operator=(const TSaveJournal&) = delete;

    // Before the first write of file (a native path with its links resolved): its present
    // bytes, or its absence, go into the journal, synced. A file kept already is not kept
    // again. All files of one save lie in one folder. Returns 0 or the errno of the failure;
    // nothing may be written to the file then.
    int Keep(const std::string& file);
    bool Kept(const std::string& file) const;
    // The kept files synced and the journal removed. Returns 0 or the errno of the failure,
    // after which the files are put back (Rollback).
    int Commit();
    // Every kept file back as it was, the journal removed. Returns 0, or the errno that kept
    // a file from being put back (the journal then stays for the next Recover).
    int Rollback();
    bool Committed() const { return committed_; }
    // The journal's path ("" before the first Keep).
    const std::string& Path() const { return path_; }

private:
    int Open(const std::string& folder);
    int Append(const std::string& entry);
    std::string path_;
    std::string folder_;
    int fd_ = -1;
    Int64 size_ = 0;
    std::vector<std::string> kept_;
    bool committed_ = false;
};

namespace savejournal {

// Rolls back the saves that killed processes left in folder (native, "" for the working
// folder), and those whose journals went to the temporary folder. A journal that a live
// save holds, in this process or another, is left alone.
void Recover(const std::string& folder);

// Every write of a save (the journal's own and those of the writers that call it) is
// counted by writecount::Count (FileLock.h), so that a test can kill a save at its n-th
// write. For tests too: FailAt(n) makes the n-th write from now fail as a full disk would
// (FailNow answers true for it; 0 disarms), for the writers that ask before each write.
void CountWrite();
void FailAt(long n);
bool FailNow();

}  // namespace savejournal
