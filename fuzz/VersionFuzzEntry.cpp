// The program-file version reader.
#include "FuzzEntries.h"
#include "FuzzInputFile.h"
#include "platform/system/Windows.h"

int ZvFuzzVersionInput(const std::uint8_t* data, std::size_t size) {
    TFileVersion version;
    try {
        GetFileVersion(zvfuzz::InputFile("input.exe", data, size), version);
    } catch (const Exception&) {
    }
    return 0;
}
