#pragma once
// The readers that take a file name get the fuzz input as a file of this process's own.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/rtl/SysUtils.h"

namespace zvfuzz {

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
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size > 0) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return NativeToAnsiPath(path);
}

// The bytes of a file the program names (empty when there is none).
inline std::string FileBytes(const AnsiString& file) {
    std::ifstream in(ResolvePath(file), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace zvfuzz
