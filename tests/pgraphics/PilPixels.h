#pragma once
// PNG files of every kind with the pixels PIL reads from them (data/png_kinds.py), icon and
// cursor files built around them, and a picture's pixels compared with PIL's.
#include <QImage>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/Bytes.h"
#include "tests/pgraphics/ShellQuoted.h"
#include "tests/support/TestSupport.h"

namespace piltest {

inline std::vector<Byte> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<Byte>(std::istreambuf_iterator<char>(in), {});
}

inline bool HavePil() { return zvtest::RunCommand("/usr/bin/python3 -c 'import PIL' 2>/dev/null").Status == 0; }

// Writes the kinds into folder (NAME.png and PIL's NAME.rgba); their names, none when the
// script failed (its output in failure).
inline std::vector<std::string> MakePngKinds(const std::string& folder, std::string& failure) {
    const zvtest::TRun made =
        zvtest::RunCommand("/usr/bin/python3 " + zvtest::ShellQuoted(ZV_SOURCE_DIR "/tests/pgraphics/data/png_kinds.py") +
                           " " + zvtest::ShellQuoted(folder) + " 2>&1");
    std::vector<std::string> names;
    if (made.Status != 0) {
        failure = made.Output;
        return names;
    }
    std::istringstream lines(made.Output);
    for (std::string name; std::getline(lines, name);) names.push_back(name);
    return names;
}

// The kinds written into a folder of their own: each one's name, file and PIL's pixels; none
// when PIL is missing or the script failed (its output in Failure).
struct TPngKind {
    std::string Name;
    std::vector<Byte> Png, Pil;
};

struct TPngKinds {
    zvtest::TTempDir Dir;
    std::string Failure;
    std::vector<TPngKind> Kinds;

    TPngKinds() {
        for (const std::string& name : MakePngKinds(Dir.Path(), Failure))
            Kinds.push_back({name, FileBytes(Dir.File(name + ".png")), FileBytes(Dir.File(name + ".rgba"))});
    }
};

// The width and height a PNG file's header declares.
inline int PngWidth(const std::vector<Byte>& png) { return int(png[16]) << 24 | png[17] << 16 | png[18] << 8 | png[19]; }
inline int PngHeight(const std::vector<Byte>& png) { return int(png[20]) << 24 | png[21] << 16 | png[22] << 8 | png[23]; }

// An icon (type 1) or cursor (type 2, each entry's hot spot at (hotX, hotY)) file of the PNG
// files as its entries, in their order.
inline std::vector<Byte> IconFileOf(const std::vector<std::vector<Byte>>& pngs, Word type = 1, int hotX = 0,
                                    int hotY = 0) {
    std::vector<Byte> f(6 + 16 * pngs.size(), 0);
    le::Store16(&f[2], type);
    le::Store16(&f[4], Word(pngs.size()));
    std::size_t at = f.size();
    for (std::size_t i = 0; i < pngs.size(); ++i) {
        Byte* e = &f[6 + 16 * i];
        e[0] = Byte(PngWidth(pngs[i]) >= 256 ? 0 : PngWidth(pngs[i]));
        e[1] = Byte(PngHeight(pngs[i]) >= 256 ? 0 : PngHeight(pngs[i]));
        le::Store16(e + 4, Word(type == 2 ? hotX : 1));
        le::Store16(e + 6, Word(type == 2 ? hotY : 32));
        le::Store32(e + 8, Cardinal(pngs[i].size()));
        le::Store32(e + 12, Cardinal(at));
        at += pngs[i].size();
    }
    for (const auto& png : pngs) f.insert(f.end(), png.begin(), png.end());
    return f;
}

// How many pixels of img differ from PIL's (its alpha, and its colour where not clear), and
// where the first lies.
struct TMismatch {
    int Wrong = 0;
    std::string First;
};

inline TMismatch CompareWithPil(const QImage& img, const std::vector<Byte>& pil) {
    TMismatch m;
    const int w = img.width(), h = img.height();
    if (pil.size() != std::size_t(w) * h * 4) {
        m.Wrong = -1;
        m.First = "a picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels for " +
                  std::to_string(pil.size() / 4) + " of PIL's";
        return m;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Byte* p = &pil[(std::size_t(y) * w + x) * 4];
            const QRgb got = img.pixel(x, y);
            const bool same = qAlpha(got) == p[3] &&
                              (p[3] == 0 || (qRed(got) == p[0] && qGreen(got) == p[1] && qBlue(got) == p[2]));
            if (!same && m.Wrong++ == 0)
                m.First = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(qRed(got)) + " " +
                          std::to_string(qGreen(got)) + " " + std::to_string(qBlue(got)) + " " +
                          std::to_string(qAlpha(got)) + ", PIL " + std::to_string(p[0]) + " " + std::to_string(p[1]) +
                          " " + std::to_string(p[2]) + " " + std::to_string(p[3]);
        }
    return m;
}

}  // namespace piltest
