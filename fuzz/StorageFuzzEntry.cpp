// The compound-document reader: every storage, every stream to its end.
#include <vector>

#include "FuzzEntries.h"
#include "platform/storage/StructuredStorage.h"

namespace {

// Recurses depth first. Since the try block is inside the loop, an element that fails to open or
// read is given up alone and its siblings are still visited.
void Walk(const TStorage& storage) {
    storage.Stat();
    for (const TStatStg& e : storage.EnumElements()) {
        try {
            if (e.Type == STGTY_STORAGE) {
                Walk(*storage.OpenStorage(e.Name));
            } else if (e.Type == STGTY_STREAM) {
                auto s = storage.OpenStream(e.Name);
                char buf[4096];
                Int64 total = 0;
                // A read may return less than the buffer holds, so only a result of zero or less
                // ends the stream.
                for (Int64 n; (n = s->Read(buf, sizeof buf)) > 0;) total += n;
                s->Seek(0, soBeginning);
                s->Seek(0, soEnd);
            }
        } catch (const Exception&) {
        }
    }
}

}  // namespace

int ZvFuzzStorageInput(const std::uint8_t* data, std::size_t size) {
    try {
        // Input without a storage's signature returns here, before the bytes are copied.
        if (!StgIsStorageMemory(data, size)) return 0;
        auto root = StgOpenStorageOnMemory(std::vector<Byte>(data, data + size));
        Walk(*root);
    } catch (const Exception&) {
    }
    return 0;
}
