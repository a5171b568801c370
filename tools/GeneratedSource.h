#pragma once
// What the build-time picture tools share: bytes written as a C++ array, and the source
// written whole or not at all.
#include <cstdio>
#include <exception>
#include <functional>
#include <string>

#include "platform/graphics/GuiInit.h"
#include "platform/rtl/SysUtils.h"

inline void AppendArray(AnsiString& s, const AnsiString& Name, const AnsiString& Bytes) {
    s += "const unsigned char " + Name + "[] = {";
    for (std::size_t k = 0; k < Bytes.size(); ++k) {
        if (k % 20 == 0) s += "\n   ";
        s += " " + IntToStr(int(Byte(Bytes[k]))) + ",";
    }
    s += "\n};\n";
}

// Written under a temporary name first: a broken run leaves no half source behind. False,
// with the reason printed, when it could not be written.
inline bool WriteGeneratedSource(const std::string& target, const AnsiString& text) {
    const std::string temp = target + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
        std::perror(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        std::perror(target.c_str());
        return false;
    }
    return true;
}

// A picture tool's whole run: `tool <output.cpp>`; Draw runs once the toolkit is up and
// answers the source to write. 0 when written, 1 when drawing or writing failed, 2 for a
// wrong command line.
inline int RunPictureTool(int argc, char** argv, const std::function<AnsiString()>& Draw) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.cpp>\n", argv[0]);
        return 2;
    }
    try {
        EnsureGuiApplication();
        return WriteGeneratedSource(argv[1], Draw()) ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
}
