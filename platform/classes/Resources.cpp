#include <map>
#include <mutex>

#include "platform/classes/Classes.h"

namespace {
struct TTable {
    std::mutex Lock;
    std::map<std::pair<AnsiString, AnsiString>, std::vector<Byte>> Items;  // by type and name
};
TTable& Table() {
    static TTable table;
    return table;
}
}  // namespace

void RegisterResource(const AnsiString& name, const AnsiString& type, std::vector<Byte> bytes) {
    TTable& t = Table();
    std::lock_guard<std::mutex> hold(t.Lock);
    t.Items[{AnsiUpperCase(type), AnsiUpperCase(name)}] = std::move(bytes);
}

bool FindResource(const AnsiString& name, const AnsiString& type) {
    TTable& t = Table();
    std::lock_guard<std::mutex> hold(t.Lock);
    return t.Items.count({AnsiUpperCase(type), AnsiUpperCase(name)}) != 0;
}

TResourceStream::TResourceStream(int id, const AnsiString& type)
    : TResourceStream("#" + IntToStr(id), type) {}

TResourceStream::TResourceStream(const AnsiString& name, const AnsiString& type) {
    TTable& t = Table();
    std::vector<Byte> bytes;
    {
        std::lock_guard<std::mutex> hold(t.Lock);
        auto it = t.Items.find({AnsiUpperCase(type), AnsiUpperCase(name)});
        if (it == t.Items.end()) RaiseFmt<EResNotFound>("Resource %s not found", name);
        bytes = it->second;
    }
    if (!bytes.empty()) WriteBuffer(bytes.data(), Int64(bytes.size()));
    Seek(0, soBeginning);
}

AnsiString LoadStr(int Ident) {
    static const char* const kButtonCaptions[] = {"OK", "Cancel", "&Help", "&Yes", "&No",
                                                  "&Close", "Abort", "&Retry", "&Ignore", "&All"};
    constexpr int kFirst = 65505;
    const int i = Ident - kFirst;
    if (i < 0 || i >= int(std::size(kButtonCaptions))) return AnsiString();
    return kButtonCaptions[i];
}
