#pragma once
// The readers that take a file name get the fuzz input as a file of this process's own.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/SaveJournal.h"
#include "platform/rtl/SysUtils.h"

namespace zvfuzz {

namespace detail {

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace detail

// Writes the input to name in a folder of this process and returns the file as
// the program names it.
inline AnsiString InputFile(const char* name, const std::uint8_t* data, std::size_t size) {
    struct TFolder {
        std::string Path;
        TFolder() {
            // In memory where the system has such a folder: the INI and table writers sync
            // every write, which on a disk slows a target to a few inputs a second.
            for (const char* base : {"/dev/shm", "/tmp"}) {
                std::string pattern = std::string(base) + "/zv-fuzz-XXXXXX";
                if (const char* made = ::mkdtemp(pattern.data())) {
                    Path = made;
                    break;
                }
            }
        }
        ~TFolder() {
            if (!Path.empty()) std::filesystem::remove_all(Path);
        }
    };
    static const TFolder folder;
    const std::string path = folder.Path + "/" + name;
    detail::WriteBytes(path, std::string(reinterpret_cast<const char*>(data), size));
    return NativeToAnsiPath(path);
}

// The bytes of a file the program names (empty when there is none).
inline std::string FileBytes(const AnsiString& file) { return detail::ReadBytes(ResolvePath(file)); }


// A save of a file killed half way, as its next opener finds it: the journal a real save
// made of the file's old bytes lies beside it, cut, flipped or zeroed as the input's last
// bytes say, while the file holds bytes half rewritten. Check() after the first open: a
// journal that is gone must have put the old bytes back (a damaged one may only refuse the
// open and stay); it aborts otherwise, which the fuzzer reports. Then the file is the input
// again with no journal beside it, for the rest of the entry.
class TKilledSave {
public:
    TKilledSave(const AnsiString& file, const std::uint8_t* data, std::size_t size)
        : path_(ResolvePath(file)), old_(reinterpret_cast<const char*>(data), size) {
        // Half rewritten: the second half of the file changed.
        std::string now = old_;
        for (std::size_t i = now.size() / 2; i < now.size(); ++i) now[i] = char(now[i] ^ 0x5A);
        if (now.empty()) now = "x";
        std::string journal;
        {
            TSaveJournal save;
            if (save.Keep(path_) != 0) return;
            journal_ = save.Path();
            // The save's write of the new bytes, told to its journal as its writers tell it.
            if (std::FILE* f = std::fopen(path_.c_str(), "rb")) {
                savejournal::Writing(::fileno(f), 0, now.data(), now.size(), Int64(now.size()));
                std::fclose(f);
            }
            journal = detail::ReadBytes(journal_);
        }  // not committed: put back, its journal removed
        if (journal.empty()) return;
        const unsigned op = size > 0 ? data[size - 1] % 6 : 0;
        const std::size_t at = size > 2 ? (std::size_t(data[size - 2]) | std::size_t(data[size - 3]) << 8) : 0;
        switch (op) {
        case 1:  // cut short
            journal.resize(at % journal.size());
            break;
        case 2:  // one byte changed
            journal[at % journal.size()] ^= char(1 + data[0] % 255);
            break;
        case 3:  // zeroed from a point on, as a crash can leave a file
            std::fill(journal.begin() + std::ptrdiff_t(at % journal.size()), journal.end(), '\0');
            break;
        case 4:  // its head, then the input itself
            journal = journal.substr(0, 48) + old_;
            break;
        default:  // whole
            break;
        }
        whole_ = op == 0 || op == 5;
        detail::WriteBytes(path_, now);
        detail::WriteBytes(journal_, journal);
    }
    ~TKilledSave() { Clear(); }

    void Check() {
        if (journal_.empty()) return;
        const bool gone = ::access(journal_.c_str(), F_OK) != 0;
        const bool putBack = detail::ReadBytes(path_) == old_;
        // A whole journal puts the file back at its first open; any journal that went away
        // went with the file put back.
        if ((whole_ && !(gone && putBack)) || (gone && !putBack)) {
            std::fprintf(stderr, "killed save: journal %s, file %s\n", gone ? "gone" : "kept",
                         putBack ? "put back" : "half saved");
            std::abort();
        }
        Clear();
    }

    void Clear() {
        if (journal_.empty()) return;
        journal_.clear();
        const std::string folder = path_.substr(0, path_.rfind('/'));
        if (DIR* d = ::opendir(folder.c_str())) {
            std::vector<std::string> names;
            while (dirent* e = ::readdir(d))
                if (savejournal::IsJournalName(e->d_name)) names.push_back(e->d_name);
            ::closedir(d);
            for (const std::string& n : names) ::unlink((folder + "/" + n).c_str());
        }
        detail::WriteBytes(path_, old_);
    }

private:
    std::string path_, old_, journal_;
    bool whole_ = false;
};

}  // namespace zvfuzz
