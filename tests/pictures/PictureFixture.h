#pragma once
// Pictures made in code for the picture tests: small GIFs with chosen frames, a BMP, and
// a white bitmap to draw on and read back.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/Bytes.h"
#include "tests/support/TestSupport.h"

namespace pictest {

// Palette of every GIF made here: 0 white, 1 red, 2 green, 3 blue.
inline const TColor kPalette[4] = {TColor(0xFFFFFF), TColor(0x0000FF), TColor(0x00FF00),
                                   TColor(0xFF0000)};

struct GifFrame {
    int Left, Top, Width, Height;
    int Delay;
    int Packed;      // graphic control flags: disposal << 2 | transparent
    int Colour;      // palette index filling the frame
    bool Control = true;       // with a graphic control extension
    bool CommentAfterControl = false;  // an extension between the control and the image
};

inline void Put16(std::vector<Byte>& v, int x) {
    v.push_back(Byte(x));
    v.push_back(Byte(x >> 8));
}

// Each pixel a literal code after a clear code, so the codes stay three bits wide.
inline std::vector<Byte> LzwData(int pixels, int colour) {
    std::vector<Byte> bytes;
    unsigned acc = 0;
    int bits = 0;
    auto code = [&](unsigned c) {
        acc |= c << bits;
        bits += 3;
        while (bits >= 8) {
            bytes.push_back(Byte(acc));
            acc >>= 8;
            bits -= 8;
        }
    };
    for (int i = 0; i < pixels; ++i) {
        code(4);
        code(unsigned(colour));
    }
    code(5);
    if (bits) bytes.push_back(Byte(acc));
    return bytes;
}

inline std::vector<Byte> MakeGif(int screenW, int screenH, const std::vector<GifFrame>& frames,
                                 const std::vector<Byte>& beforeFrames = {}) {
    std::vector<Byte> v = {'G', 'I', 'F', '8', '9', 'a'};
    Put16(v, screenW);
    Put16(v, screenH);
    v.insert(v.end(), {0x81, 0, 0});
    for (TColor c : kPalette) v.insert(v.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
    v.insert(v.end(), beforeFrames.begin(), beforeFrames.end());
    for (const GifFrame& f : frames) {
        if (f.Control) {
            v.insert(v.end(), {0x21, 0xF9, 4, Byte(f.Packed)});
            Put16(v, f.Delay);
            v.insert(v.end(), {0, 0});
        }
        if (f.CommentAfterControl) v.insert(v.end(), {0x21, 0xFE, 2, 'h', 'i', 0});
        v.push_back(0x2C);
        Put16(v, f.Left);
        Put16(v, f.Top);
        Put16(v, f.Width);
        Put16(v, f.Height);
        v.insert(v.end(), {0, 2});
        std::vector<Byte> data = LzwData(f.Width * f.Height, f.Colour);
        for (std::size_t i = 0; i < data.size(); i += 255) {
            std::size_t n = std::min<std::size_t>(255, data.size() - i);
            v.push_back(Byte(n));
            v.insert(v.end(), data.begin() + long(i), data.begin() + long(i + n));
        }
        v.push_back(0);
    }
    v.push_back(0x3B);
    return v;
}

// A 24-bit BMP of one colour.
inline std::vector<Byte> MakeBmp(int w, int h, TColor colour) {
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(w, h);
    b.Canvas()->Brush()->SetColor(colour);
    b.Canvas()->FillRect(TRect(0, 0, w, h));
    TMemoryStream m;
    b.SaveToStream(&m);
    return m.Bytes();
}

inline std::vector<Byte> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void LoadBytes(TGraphic* g, const std::vector<Byte>& bytes) {
    TMemoryStream m;
    if (!bytes.empty()) m.WriteBuffer(bytes.data(), Int64(bytes.size()));
    m.SetPosition(0);
    g->LoadFromStream(&m);
}

// A white bitmap to draw on.
struct Sheet {
    explicit Sheet(int w = 80, int h = 60) {
        InitForms();  // the windowing layer's application, made once for every test here
        bmp.SetPixelFormat(pf24bit);
        bmp.SetSize(w, h);
        bmp.Canvas()->Brush()->SetColor(clWhite);
        bmp.Canvas()->FillRect(TRect(0, 0, w, h));
    }
    TCanvas* Canvas() { return bmp.Canvas(); }
    TColor At(int x, int y) { return bmp.Canvas()->Pixels(x, y); }
    TBitmap bmp;
};

// A socket listening on a free port of 127.0.0.1, for a child process's local server; the
// child ends with 3 when none can be had.
inline int ListenOnLoopbackOrExit(int& port) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(listener, 4) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        std::_Exit(3);
    port = ntohs(a.sin_port);
    return listener;
}

}  // namespace pictest
