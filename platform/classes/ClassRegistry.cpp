// The registry of classes created by name.
#include <algorithm>

#include "platform/classes/Classes.h"

namespace {
// A function-local static is built on the first call, so static initialisers in other units can
// register classes whatever order the units start in.
std::vector<std::pair<AnsiString, TPersistentFactory>>& Registered() {
    static std::vector<std::pair<AnsiString, TPersistentFactory>> classes;
    return classes;
}
}  // namespace

void RegisterClass(const AnsiString& ClassName, TPersistentFactory Factory) {
    // The lookup ignores case, so once "TFoo" is registered, a later "TFOO" is dropped without an
    // error.
    if (GetClass(ClassName)) return;
    Registered().emplace_back(ClassName, std::move(Factory));
}

void RegisterClasses(const std::vector<std::pair<AnsiString, TPersistentFactory>>& Classes) {
    for (const auto& [name, factory] : Classes) RegisterClass(name, factory);
}

void UnRegisterClass(const AnsiString& ClassName) {
    std::erase_if(Registered(), [&](const auto& c) { return SameText(c.first, ClassName); });
}

TPersistentFactory GetClass(const AnsiString& ClassName) {
    for (const auto& c : Registered())
        if (SameText(c.first, ClassName)) return c.second;
    // An empty factory tests as false, which is how RegisterClass and FindClass recognise an
    // unknown name.
    return {};
}

TPersistentFactory FindClass(const AnsiString& ClassName) {
    TPersistentFactory f = GetClass(ClassName);
    if (!f) RaiseFmt<EClassNotFound>("Class %s not found", ClassName);
    return f;
}
