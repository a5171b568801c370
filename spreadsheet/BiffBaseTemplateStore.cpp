/*
 * Keeps a compound document as a tree in memory and moves it between two outside forms, an OLE2
 * file and a flat byte stream. LoadStorage and SaveToDoc walk the file recursively through the
 * document's current storage, which acts as a shared cursor, so a CdDown must be matched by a CdUp
 * before the next sibling is handled. WriteData and ReadData recurse between element and list in
 * the same way, and their field orders must stay identical. Lengths and counts read back are
 * checked against the remaining bytes before memory is sized by them.
 */
#include "spreadsheet/BiffBaseTemplateStore.h"

#include "spreadsheet/BiffMessages.h"
#include "platform/rtl/ScopeExit.h"

using namespace BiffMessages;

namespace {
// Nesting deeper than this is not a workbook's; it would only exhaust the stack.
constexpr int MaxDepth = 256;

Cardinal ReadCardinal(TStream* stream) {
    Byte b[4];
    stream->ReadBuffer(b, 4);
    return le::Load32(b);
}

void WriteCardinal(TStream* stream, Cardinal v) {
    Byte b[4];
    le::Store32(b, v);
    stream->WriteBuffer(b, 4);
}

// A length read from the stream must fit in what is left of it, before anything is sized.
Cardinal ReadLength(TStream* stream) {
    Cardinal n = ReadCardinal(stream);
    if (Int64(n) > stream->Size() - stream->Position()) throw EReadError("Stream read error");
    return n;
}
}  // namespace

// ---- TBiffStorage -----------------------------------------------------------------------
TBiffStorage::TBiffStorage()
    : Data(std::make_unique<TMemoryStream>()), Children(std::make_unique<TBiffStorageList>()) {}

TBiffStorage::~TBiffStorage() = default;

void TBiffStorage::SetCompress(bool value) {
    Compress = value;
    Children->SetCompress(value);
}

void TBiffStorage::SaveToDoc(TOle2Storage* document) const {
    // DocName counts only while it still converts to Name; after a rename it is stale and the name
    // is rebuilt from Name.
    const WideString name = !DocName.empty() && cp949::FromWide(DocName) == Name ? DocName : cp949::ToWide(Name);
    if (Data->Size() > 0) {
        TOle2Stream s(document, name);
        s.WriteBuffer(Data->Memory(), Data->Size());
    } else if (Children->Count() > 0) {
        document->CdDown(name, true);
        // Runs even when a child throws, so the caller's current storage is restored.
        auto up = ScopeExit([&] { document->CdUp(); });
        for (int i = 0; i < Children->Count(); ++i) Children->Items(i)->SaveToDoc(document);
    }
}

// The layout is name length, name bytes, data size, data bytes, then the child list with its own
// count. An element named "AB" with 3 data bytes and no children takes 4 + 2 + 4 + 3 + 4 = 17
// bytes. DocName is not stored.
void TBiffStorage::WriteData(TStream* stream) const {
    WriteCardinal(stream, Cardinal(Name.size()));
    stream->WriteBuffer(Name.data(), Int64(Name.size()));
    WriteCardinal(stream, Cardinal(Data->Size()));
    if (Data->Size() > 0) stream->WriteBuffer(Data->Memory(), Data->Size());
    Children->WriteData(stream);
}

void TBiffStorage::ReadData(TStream* stream, int depth) {
    Name.assign(ReadLength(stream), '\0');
    if (!Name.empty()) stream->ReadBuffer(Name.data(), Int64(Name.size()));
    DocName.clear();
    const Cardinal size = ReadLength(stream);
    Data->SetSize(size);
    if (size > 0) stream->ReadBuffer(Data->Memory(), size);
    // A leaf also reads its empty child list one level deeper, so the depth limit counts that list
    // too.
    Children->ReadData(stream, depth + 1);
}

// ---- TBiffStorageList -------------------------------------------------------------------
void TBiffStorageList::LoadStorage(TOle2Storage* document, bool includeWorkbook) {
    DOzOleDirInfoArray list;
    document->GetDirectories(list);
    for (const DOzOleDirInfo& e : list) {
        if (e.DirType == STGTY_STORAGE) {
            document->CdDown(e.Name, false);
            auto* s = new TBiffStorage();
            // The list owns its elements, so adding before filling means a failed read leaks
            // nothing.
            Add(s);
            s->Name = cp949::FromWide(e.Name);
            s->DocName = e.Name;
            auto up = ScopeExit([&] { document->CdUp(); });
            // Passing true limits the exclusion to the top level: a nested stream of the same name
            // is still loaded.
            s->Children->LoadStorage(document, true);
        } else if (e.DirType == STGTY_STREAM) {
            if (!includeWorkbook && e.Name == WorkbookStrS) continue;
            TOle2Stream stream(document, e.Name);
            auto* s = new TBiffStorage();
            Add(s);
            const Int64 size = stream.Size();
            s->Data->SetSize(size);
            if (size > 0) stream.ReadBuffer(s->Data->Memory(), size);
            s->Name = cp949::FromWide(e.Name);
            s->DocName = e.Name;
        }
    }
}

void TBiffStorageList::LoadFrom(const AnsiString& fileName) {
    // LoadStorage appends, so old elements go first; if opening the file then fails, the list
    // stays empty.
    Clear();
    TOle2Storage document(fileName, Ole2_Read);
    LoadStorage(&document, true);
}

void TBiffStorageList::SaveAs(const AnsiString& fileName) {
    TOle2Storage document(fileName, Ole2_Write);
    for (int i = 0; i < Count(); ++i) Items(i)->SaveToDoc(&document);
    document.Close();
}

// Searches this list only, not nested storages. The returned stream still belongs to its element
// and dies with it. A storage of that name matches too and gives its empty Data.
TMemoryStream* TBiffStorageList::GetStream(const WideString& name) const {
    for (int i = 0; i < Count(); ++i) {
        TBiffStorage* s = Items(i);
        const WideString n = !s->DocName.empty() && cp949::FromWide(s->DocName) == s->Name ? s->DocName
                                                                                             : cp949::ToWide(s->Name);
        if (n == name) return s->Data.get();
    }
    RaiseWorkbook(ErrStreamNotFound, cp949::FromWide(name));
}

void TBiffStorageList::WriteData(TStream* stream) const {
    WriteCardinal(stream, Cardinal(Count()));
    for (int i = 0; i < Count(); ++i) Items(i)->WriteData(stream);
}

void TBiffStorageList::ReadData(TStream* stream, int depth) {
    Clear();
    if (depth > MaxDepth) throw EReadError("Stream read error");
    // The product is taken in 64 bits because a large count times 12 would wrap in 32. A count of
    // 5 needs at least 60 bytes left.
    const Cardinal count = ReadCardinal(stream);
    // Every element takes at least its three 4-byte fields.
    if (Int64(count) * 12 > stream->Size() - stream->Position()) throw EReadError("Stream read error");
    for (Cardinal i = 0; i < count; ++i) {
        auto* s = new TBiffStorage();
        Add(s);
        s->ReadData(stream, depth);
    }
}
