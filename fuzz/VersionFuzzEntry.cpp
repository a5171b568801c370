// The program-file version reader: the fixed version from a whole file, and the walk over
// version data by key paths, both from the file and straight over the input bytes.
#include <cstdio>

#include "FuzzEntries.h"
#include "FuzzInputFile.h"
#include "platform/system/Windows.h"

namespace {

// Every value a reader of the data asks for: the fixed part, the translations and the
// first translation's file version text.
void QueryAll(const std::vector<Byte>& data) {
    const Byte* value = nullptr;
    unsigned bytes = 0;
    VerQueryValue(data, "\\", value, bytes);
    if (!VerQueryValue(data, "\\VarFileInfo\\Translation", value, bytes) || bytes < 4) return;
    char block[16];
    std::snprintf(block, sizeof block, "%04X%04X", unsigned(value[0] | value[1] << 8),
                  unsigned(value[2] | value[3] << 8));
    VerQueryValue(data, AnsiString("\\StringFileInfo\\") + block + "\\FileVersion", value, bytes);
}

}  // namespace

int ZvFuzzVersionInput(const std::uint8_t* data, std::size_t size) {
    try {
        const AnsiString file = zvfuzz::InputFile("input.exe", data, size);
        TFileVersion version;
        GetFileVersion(file, version);
        std::vector<Byte> info;
        if (GetFileVersionInfo(file, info)) QueryAll(info);
    } catch (const Exception&) {
    }
    QueryAll(std::vector<Byte>(data, data + size));
    return 0;
}
