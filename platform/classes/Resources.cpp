#include <map>
#include <mutex>

#include "platform/classes/Classes.h"

namespace {
struct TTable {
    std::mutex Lock;
    std::map<AnsiString, std::vector<Byte>> Items;
};
TTable& Table() {
    static TTable table;
    return table;
}
}  // namespace

void RegisterResource(const AnsiString& name, std::vector<Byte> bytes) {
    TTable& t = Table();
    std::lock_guard<std::mutex> hold(t.Lock);
    t.Items[name] = std::move(bytes);
}

TResourceStream::TResourceStream(const AnsiString& name) {
    TTable& t = Table();
    std::vector<Byte> bytes;
    {
        std::lock_guard<std::mutex> hold(t.Lock);
        auto it = t.Items.find(name);
        if (it == t.Items.end()) RaiseFmt<EResNotFound>("Resource %s not found", name);
        bytes = it->second;
    }
    if (!bytes.empty()) WriteBuffer(bytes.data(), Int64(bytes.size()));
    Seek(0, soBeginning);
}
