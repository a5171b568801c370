#pragma once
// A power cut inside a save's n-th flush, as the disk can be left by it: every journal of the
// folders watched holds the bytes its last finished flush made durable, and its head block as
// the program last wrote it (a page the kernel happened to write out); the other files keep
// what the program wrote. The process then ends as the machine did.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/FileLock.h"
#include "platform/rtl/SaveJournal.h"

namespace zvtest::powercut {

struct TState {
    long Flushes = 0, At = 0;
    std::vector<std::string> Folders;
    std::map<std::pair<dev_t, ino_t>, off_t> Durable;  // a file's size at its last flush
};

inline TState& State() {
    static TState s;
    return s;
}

inline void Cut() {
    TState& s = State();
    for (const std::string& folder : s.Folders) {
        DIR* d = ::opendir(folder.c_str());
        if (!d) continue;
        while (dirent* e = ::readdir(d)) {
            if (!savejournal::IsJournalName(e->d_name)) continue;
            const std::string path = folder + "/" + e->d_name;
            struct stat st {};
            if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            const auto durable = s.Durable.find({st.st_dev, st.st_ino});
            // Named only once flushed (the journal's own flush of its first bytes).
            if (durable != s.Durable.end() && durable->second < st.st_size)
                (void)!::truncate(path.c_str(), durable->second);
        }
        ::closedir(d);
    }
    ::kill(::getpid(), SIGKILL);
}

inline void Flushing(int fd) {
    TState& s = State();
    struct stat st {};
    if (::fstat(fd, &st) != 0) return;
    if (++s.Flushes == s.At) Cut();
    if (S_ISREG(st.st_mode)) s.Durable[{st.st_dev, st.st_ino}] = st.st_size;
}

// Arms the cut for the n-th flush from now (a file's or a folder's); 0 only counts them.
inline void ArmAt(long n, std::vector<std::string> folders) {
    TState& s = State();
    s = TState();
    s.At = n;
    s.Folders = std::move(folders);
    flushcount::SetHookForTesting(&Flushing);
}

// The flushes counted since ArmAt.
inline long Flushes() { return State().Flushes; }

}  // namespace zvtest::powercut
