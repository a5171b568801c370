// Writes the program's sample skin, drawn in code, into the ini folder in the four layouts
// (Sample.uskn, Sample.kskn, Sample.xskn, Sample.mskn).
//   zv_makeskin <folder>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/controls/Forms.h"
#include "skin/ZoSampleSkin.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    try {
        std::filesystem::create_directories(argv[1]);
        if (::chdir(argv[1]) != 0) {
            std::perror(argv[1]);
            return 1;
        }
        InitForms();
        ZoSkinSourceStartUp();
        TZoSkinSource skin(nullptr);
        BuildSampleSkin(&skin);
        for (const char* name : {"Sample.uskn", "Sample.kskn", "Sample.xskn", "Sample.mskn"}) skin.SaveToFile(name);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
