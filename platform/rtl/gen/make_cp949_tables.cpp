// Writes the code page's per-character tables as a source of the text library: each byte
// pair and each UTF-16 unit converted alone through iconv, as the conversions would convert
// it at run time. The program then needs iconv only for the texts the tables cannot answer,
// and never loads the converter modules for ordinary Korean text.
//   zv_makecp949tables <output.cpp>
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/rtl/gen/WriteSource.h"

namespace {

// What iconv makes of in alone, from a fresh state: the output up to an undecodable
// sequence, which gives replacement and ends the input (as the library's converter does
// for a sequence it cannot skip).
std::string Convert(iconv_t cd, const char* in, std::size_t inLen, const std::string& replacement) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char buf[16];
    char* src = const_cast<char*>(in);
    char* dst = buf;
    std::size_t srcLeft = inLen, dstLeft = sizeof buf;
    std::string out;
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) {
        out.assign(buf, std::size_t(dst - buf));
        return out + replacement;
    }
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    return std::string(buf, std::size_t(dst - buf));
}

void AppendTable(std::string& s, const char* name, const std::vector<std::uint16_t>& values) {
    s += "const std::uint16_t " + std::string(name) + "[" + std::to_string(values.size()) + "] = {";
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (k % 16 == 0) s += "\n   ";
        s += " " + std::to_string(values[k]) + ",";
    }
    s += "\n};\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zv_makecp949tables <output.cpp>\n");
        return 2;
    }
    iconv_t toWide = iconv_open("UTF-16LE", "CP949");
    iconv_t fromWide = iconv_open("CP949", "UTF-16LE");
    if (toWide == reinterpret_cast<iconv_t>(-1) || fromWide == reinterpret_cast<iconv_t>(-1)) {
        std::perror("iconv_open");
        return 1;
    }
    // A pair that is one character gives its unit; anything else 0.
    std::vector<std::uint16_t> pairs(126 * 256);
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
        for (unsigned trail = 0; trail <= 0xFF; ++trail) {
            const char pair[2] = {char(lead), char(trail)};
            const std::string out = Convert(toWide, pair, 2, std::string());
            if (out.size() == 2)
                pairs[(lead - 0x81) * 256 + trail] =
                    std::uint16_t(static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8);
        }
    // A unit from 0x80 gives its one byte, or its two bytes lead first (never below 0x8100);
    // a unit the code page lacks gives '?', as in a text; surrogates and the rest 0.
    std::vector<std::uint16_t> units(0x10000);
    for (unsigned unit = 0x80; unit <= 0xFFFF; ++unit) {
        if (unit >= 0xD800 && unit < 0xE000) continue;
        const char in[2] = {char(unit & 0xFF), char(unit >> 8)};
        const std::string out = Convert(fromWide, in, 2, "?");
        if (out.size() == 1 && out[0] != 0) units[unit] = static_cast<unsigned char>(out[0]);
        else if (out.size() == 2)
            units[unit] = std::uint16_t(static_cast<unsigned char>(out[0]) << 8 | static_cast<unsigned char>(out[1]));
    }
    iconv_close(toWide);
    iconv_close(fromWide);

    std::string s = "// Made by zv_makecp949tables from iconv; do not edit.\n"
                    "#include \"platform/rtl/Cp949Tables.h\"\n\nnamespace cp949::tables {\n";
    AppendTable(s, "PairToWide", pairs);
    AppendTable(s, "UnitFromWide", units);
    s += "}  // namespace cp949::tables\n";
    return WriteGeneratedSource(argv[1], s) ? 0 : 1;
}
