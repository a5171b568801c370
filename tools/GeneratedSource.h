#pragma once
// What the build-time picture tools share: pictures kept as bytes, written as C++ arrays with
// a function that hands them out, and the source written whole or not at all.
#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/GuiInit.h"
#include "platform/rtl/gen/WriteSource.h"
#include "platform/rtl/SysUtils.h"

inline void AppendArray(AnsiString& s, const AnsiString& Name, const AnsiString& Bytes) {
    s += "const unsigned char " + Name + "[] = {";
    for (std::size_t k = 0; k < Bytes.size(); ++k) {
        if (k % 20 == 0) s += "\n   ";
        s += " " + IntToStr(int(Byte(Bytes[k]))) + ",";
    }
    s += "\n};\n";
}

// A picture kept for the source: Key is the first argument of its Each call as written in the
// source (a quoted name or a number).
struct TOutput {
    AnsiString Key;
    AnsiString Bytes;
};

// The bitmap as BMP bytes, kept under a quoted name.
inline void KeepBitmap(std::vector<TOutput>& out, const char* name, TBitmap& bmp) {
    TStringStream s;
    bmp.SaveToStream(&s);
    out.push_back({"\"" + AnsiString(name) + "\"", s.DataString()});
}

// One array per picture, named Prefix0, Prefix1, ...
inline void AppendArrays(AnsiString& s, const AnsiString& Prefix, const std::vector<TOutput>& out) {
    for (std::size_t i = 0; i < out.size(); ++i) AppendArray(s, Prefix + IntToStr(int(i)), out[i].Bytes);
}

// The function Head, calling Each(Key, array, size) for every picture of AppendArrays.
inline void AppendForEach(AnsiString& s, const AnsiString& Head, const AnsiString& Prefix,
                          const std::vector<TOutput>& out) {
    s += Head + " {\n";
    for (std::size_t i = 0; i < out.size(); ++i) {
        const AnsiString array = Prefix + IntToStr(int(i));
        s += "    Each(" + out[i].Key + ", " + array + ", sizeof " + array + ");\n";
    }
    s += "}\n";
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
