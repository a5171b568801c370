#pragma once
// Parts of the program that live in modules of their own, loaded on first use, so that a
// process that never uses them never maps the toolkit libraries they bring (each one costs
// every start its loading and symbol lookups).
#include <vector>

#include "platform/rtl/System.h"

// Where the program looks for the module FileName: beside its executable and nowhere else,
// so that no library another user put elsewhere is ever loaded. A test executable, which
// does not live in the program folder, names that folder by defining ZvModuleFolder; it is
// then looked in second.
std::vector<AnsiString> ModulePlaces(const AnsiString& FileName);
extern "C" const char* ZvModuleFolder();
// The entry EntryName of the first place whose module has it, the module kept loaded for the
// life of the process; nullptr otherwise, with Error saying (in the program's language, with
// no folder in it) that FileName is missing or why it cannot be used.
void* LoadModuleEntry(const std::vector<AnsiString>& Places, const char* EntryName, const AnsiString& FileName,
                      AnsiString& Error);

// A module's table of entry points as its entry function gives it, or why there is none.
template <class T>
struct TModuleTable {
    const T* Table = nullptr;
    AnsiString Error;
};

template <class T>
TModuleTable<T> LoadModuleTable(const std::vector<AnsiString>& Places, const char* EntryName,
                                const AnsiString& FileName) {
    TModuleTable<T> m;
    using TEntry = const T* (*)();
    if (auto entry = reinterpret_cast<TEntry>(LoadModuleEntry(Places, EntryName, FileName, m.Error)))
        m.Table = entry();
    return m;
}
