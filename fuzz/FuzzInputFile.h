#pragma once
// The readers that take a file name get the fuzz input as a file of this process's own.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/rtl/SysUtils.h"

namespace zvfuzz {

// Writes the input to name in a folder of this process under /tmp and returns the file as
// the program names it.
inline AnsiString InputFile(const char* name, const std::uint8_t* data, std::size_t size) {
    struct TFolder {
        std::string Path;
        TFolder() {
            char pattern[] = "/tmp/zv-fuzz-XXXXXX";
            if (const char* made = ::mkdtemp(pattern)) Path = made;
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

}  // namespace zvfuzz
