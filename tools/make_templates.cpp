// Writes the dBase table templates of the program folder's ini folder.
//   zv_maketemplates <folder>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "shared/TableTemplates.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    try {
        std::filesystem::create_directories(argv[1]);
        // The tables are named relative to the folder, so the path mapping sees plain names.
        if (::chdir(argv[1]) != 0) {
            std::perror(argv[1]);
            return 1;
        }
        templates::WriteAll("");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
