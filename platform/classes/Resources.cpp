/*
 * Keeps a process-wide table of byte blocks, each found by type and name in upper case, and hands
 * them out as streams. Registering fills the table under its mutex, and a later registration of
 * the same pair replaces the earlier one. A resource stream takes its own copy under that mutex,
 * so it no longer depends on the table once built. LoadStr stands apart and answers from a fixed
 * list of button captions.
 */
#include <map>
#include <mutex>

#include "platform/classes/Classes.h"

namespace {
// A resource's bytes: its own, or a block that outlives the program's use of it.
struct TEntry {
    // Stays empty for a static block, where Data points at the caller's memory.
    std::vector<Byte> Owned;
    const Byte* Data = nullptr;
    std::size_t Size = 0;
};
struct TTable {
    std::mutex Lock;
    std::map<std::pair<AnsiString, AnsiString>, TEntry> Items;  // by type and name
};
TTable& Table() {
    // Built on first use, so units may register during static initialization in any order.
    static TTable table;
    return table;
}
}  // namespace

void RegisterResource(const AnsiString& name, const AnsiString& type, std::vector<Byte> bytes) {
    TTable& t = Table();
    std::lock_guard<std::mutex> hold(t.Lock);
    TEntry& e = t.Items[{AnsiUpperCase(type), AnsiUpperCase(name)}];
    e.Owned = std::move(bytes);
    e.Data = e.Owned.data();
    e.Size = e.Owned.size();
}

void RegisterStaticResource(const AnsiString& name, const AnsiString& type, const Byte* data, std::size_t size) {
    TTable& t = Table();
    std::lock_guard<std::mutex> hold(t.Lock);
    TEntry& e = t.Items[{AnsiUpperCase(type), AnsiUpperCase(name)}];
    std::vector<Byte>().swap(e.Owned);
    // Not copied: the block must outlive its entry.
    e.Data = data;
    e.Size = size;
}

bool FindResource(const AnsiString& name, const AnsiString& type) {
    TTable& t = Table();
    std::lock_guard<std::mutex> hold(t.Lock);
    return t.Items.count({AnsiUpperCase(type), AnsiUpperCase(name)}) != 0;
}

// Number 101 is looked up as "#101".
TResourceStream::TResourceStream(int id, const AnsiString& type)
    : TResourceStream("#" + IntToStr(id), type) {}

TResourceStream::TResourceStream(const AnsiString& name, const AnsiString& type) {
    TTable& t = Table();
    {
        // Copied under the lock: a unit registering the name again replaces its bytes.
        std::lock_guard<std::mutex> hold(t.Lock);
        auto it = t.Items.find({AnsiUpperCase(type), AnsiUpperCase(name)});
        if (it == t.Items.end()) RaiseFmt<EResNotFound>("Resource %s not found", name);
        if (it->second.Size > 0) WriteBuffer(it->second.Data, Int64(it->second.Size));
    }
    // Rewound so that reading starts at the first byte.
    Seek(0, soBeginning);
}

AnsiString LoadStr(int Ident) {
    static const char* const kButtonCaptions[] = {"OK", "Cancel", "&Help", "&Yes", "&No",
                                                  "&Close", "Abort", "&Retry", "&Ignore", "&All"};
    constexpr int kFirst = 65505;
    // 65505 gives "OK" and 65514 "&All"; numbers outside that range give an empty string.
    const int i = Ident - kFirst;
    if (i < 0 || i >= int(std::size(kButtonCaptions))) return AnsiString();
    return kButtonCaptions[i];
}
