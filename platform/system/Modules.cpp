#include "platform/system/Modules.h"

#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

// The program defines no folder of its own for its modules: only its executable's folder.
extern "C" __attribute__((weak)) const char* ZvModuleFolder() {
    return nullptr;
}

std::vector<AnsiString> ModulePlaces(const AnsiString& FileName) {
    std::vector<AnsiString> places;
    std::string exe(PATH_MAX, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    if (n > 0) {
        exe.resize(std::size_t(n));
        places.push_back(exe.substr(0, exe.rfind('/') + 1) + FileName);
    }
    if (const char* folder = ZvModuleFolder(); folder != nullptr && *folder != '\0') {
        const AnsiString named = AnsiString(folder) + "/" + FileName;
        if (places.empty() || places[0] != named) places.push_back(named);
    }
    return places;
}

namespace {

// The loader's reason with the place's folder left out: the file's name says enough.
AnsiString WithoutFolder(AnsiString why, const AnsiString& place, const AnsiString& FileName) {
    for (std::size_t at; (at = why.find(place)) != AnsiString::npos;) why.replace(at, place.size(), FileName);
    return why;
}

}  // namespace

void* LoadModuleEntry(const std::vector<AnsiString>& Places, const char* EntryName, const AnsiString& FileName,
                      AnsiString& Error) {
    // Of the places that hold the file, what the first one said.
    AnsiString why;
    for (const AnsiString& place : Places) {
        struct stat st {};
        if (::stat(place.c_str(), &st) != 0) continue;
        // Kept for the life of the process: the toolkit holds the module's objects until the end.
        void* handle = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* e = ::dlerror();
            if (why.empty()) why = FileName + " 파일을 읽을 수 없습니다 (" + WithoutFolder(e ? e : "", place, FileName) + ").";
            continue;
        }
        if (void* entry = ::dlsym(handle, EntryName)) {
            Error.clear();
            return entry;
        }
        if (why.empty()) why = FileName + " 파일이 이 프로그램의 것이 아닙니다.";
        ::dlclose(handle);
    }
    if (why.empty()) why = "프로그램 폴더에 " + FileName + " 파일이 없습니다.";
    Error = why + " 이 기능을 쓰려면 프로그램을 다시 설치하십시오.";
    return nullptr;
}
