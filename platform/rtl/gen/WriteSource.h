#pragma once
// How the build-time tools write their source: whole or not at all.
#include <cstdio>
#include <string>

// Written under a temporary name first: a broken run leaves no half source behind. False,
// with the reason printed, when it could not be written.
inline bool WriteGeneratedSource(const std::string& target, const std::string& text) {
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
