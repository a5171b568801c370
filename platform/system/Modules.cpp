#include "platform/system/Modules.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <string>

std::vector<AnsiString> ModulePlaces(const AnsiString& FileName, const AnsiString& BuiltFile) {
    std::vector<AnsiString> places;
    std::string exe(PATH_MAX, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    if (n > 0) {
        exe.resize(std::size_t(n));
        places.push_back(exe.substr(0, exe.rfind('/') + 1) + FileName);
    }
    if (!BuiltFile.empty() && std::find(places.begin(), places.end(), BuiltFile) == places.end())
        places.push_back(BuiltFile);
    return places;
}

void* LoadModuleEntry(const std::vector<AnsiString>& Places, const char* EntryName, const AnsiString& What,
                      const AnsiString& FileName, AnsiString& Error) {
    AnsiString why;
    for (const AnsiString& place : Places) {
        if (!why.empty()) why += "; ";
        // Kept for the life of the process: the toolkit holds the module's objects until the end.
        void* handle = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* e = ::dlerror();
            why += e ? AnsiString(e) : place + ": cannot be loaded";
            continue;
        }
        if (void* entry = ::dlsym(handle, EntryName)) {
            Error.clear();
            return entry;
        }
        why += place + ": not the " + What;
        ::dlclose(handle);
    }
    Error = "the " + What + " " + FileName + " is missing (" + (why.empty() ? AnsiString("nowhere to look") : why) + ")";
    return nullptr;
}
