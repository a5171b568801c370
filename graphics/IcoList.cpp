/*
 * Keeps icons in order as private copies and tells the owner of each change, whether it comes from
 * a list operation or from an icon being edited in place. Changes end in Changed, which stays
 * silent while an update is open; the outermost EndUpdate then notifies once. NewIcon and Hook tie
 * an icon to the list, and Delete unties it. The binary form is written and read entry by entry,
 * each icon behind its own length.
 */
#include "graphics/IcoList.h"

#include <algorithm>

#include "graphics/qaVclutils.h"
#include "platform/rtl/Bytes.h"

namespace {
// Icons loaded into an update close it on every path.
struct TUpdateScope {
    explicit TUpdateScope(TIconList* l) : list(l) { list->BeginUpdate(); }
    ~TUpdateScope() { list->EndUpdate(); }
    TIconList* list;
};
}  // namespace

TIconList::TIconList() = default;

TIconList::~TIconList() {
    // Dropped first, so that Clear does not call a handler while the list is going away.
    OnChange = nullptr;
    Clear();
}

void TIconList::EndUpdate() {
    // The outermost EndUpdate notifies even when nothing changed in between; one without a
    // BeginUpdate is ignored.
    if (updateCount_ > 0 && --updateCount_ == 0) Changed();
}

void TIconList::Changed() {
    if (updateCount_ == 0 && OnChange) OnChange(this);
}

void TIconList::CheckIndex(int Index, int Limit) const {
    if (Index < 0 || Index >= Limit) RaiseFmt<EListError>("List index out of bounds (%d)", Index);
}

void TIconList::Hook(TIcon* Icon) {
    // The handler refers to the list and not to an index, so entries can change places without
    // being hooked again.
    if (Icon) Icon->OnChange = [this](TObject*) { Changed(); };
}

std::unique_ptr<TIcon> TIconList::NewIcon(TIcon* From) {
    auto icon = std::make_unique<TIcon>();
    // Copied before the hook is set, so the copying itself does not notify the list. Without a
    // source the entry is an empty TIcon, not nullptr.
    if (From) icon->Assign(From);
    Hook(icon.get());
    return icon;
}

TIcon* TIconList::Get(int Index) const {
    CheckIndex(Index, Count());
    return items_[size_t(Index)].get();
}

void TIconList::Put(int Index, TIcon* Icon) {
    TUpdateScope update(this);
    // Appending adds an empty icon and then fills it like an existing entry; the update scope
    // joins these changes into one notification.
    if (Index == Count()) Add(nullptr);
    CheckIndex(Index, Count());
    auto& item = items_[size_t(Index)];
    if (!item) item = NewIcon(nullptr);
    Hook(item.get());
    item->Assign(Icon);
}

int TIconList::Add(TIcon* Icon) {
    items_.push_back(NewIcon(Icon));
    Changed();
    return Count() - 1;
}

int TIconList::AddResource(HINSTANCE Instance, const AnsiString& ResName) {
    std::unique_ptr<TIcon> loaded(MakeModuleIcon(Instance, ResName));
    if (!loaded) ResourceNotFound(ResName);
    return Add(loaded.get());
}

void TIconList::LoadResource(HINSTANCE Instance, const std::vector<AnsiString>& ResNames) {
    TUpdateScope update(this);
    for (const auto& name : ResNames) AddResource(Instance, name);
}

void TIconList::Insert(int Index, TIcon* Icon) {
    // The limit is one above Count, so that Index equal to Count appends.
    CheckIndex(Index, Count() + 1);
    items_.insert(items_.begin() + Index, NewIcon(Icon));
    Changed();
}

void TIconList::InsertResource(int Index, HINSTANCE Instance, const AnsiString& ResName) {
    std::unique_ptr<TIcon> loaded(MakeModuleIcon(Instance, ResName));
    if (!loaded) ResourceNotFound(ResName);
    Insert(Index, loaded.get());
}

void TIconList::Delete(int Index) {
    CheckIndex(Index, Count());
    if (auto& icon = items_[size_t(Index)]) icon->OnChange = nullptr;
    items_.erase(items_.begin() + Index);
    Changed();
}

void TIconList::Clear() {
    TUpdateScope update(this);
    for (int i = Count() - 1; i >= 0; --i) Delete(i);
}

void TIconList::Exchange(int Index1, int Index2) {
    CheckIndex(Index1, Count());
    CheckIndex(Index2, Count());
    std::swap(items_[size_t(Index1)], items_[size_t(Index2)]);
    Changed();
}

// NewIndex counts after the removal: with A, B, C, D, Move(0, 2) first leaves B, C, D and then
// gives B, C, A, D.
void TIconList::Move(int CurIndex, int NewIndex) {
    CheckIndex(CurIndex, Count());
    CheckIndex(NewIndex, Count());
    auto icon = std::move(items_[size_t(CurIndex)]);
    items_.erase(items_.begin() + CurIndex);
    items_.insert(items_.begin() + NewIndex, std::move(icon));
    Changed();
}

// Compares pointers, not images: an icon passed to Add is not found, since the list holds a copy
// of it. nullptr finds the first null entry.
int TIconList::IndexOf(TIcon* Icon) const {
    for (int i = 0; i < Count(); ++i)
        if (items_[size_t(i)].get() == Icon) return i;
    return -1;
}

void TIconList::Assign(TPersistent* Source) {
    if (!Source) {
        Clear();
    } else if (auto* list = dynamic_cast<TIconList*>(Source)) {
        // Clear would empty the source before it could be copied.
        if (list == this) return;
        TUpdateScope update(this);
        Clear();
        for (int i = 0; i < list->Count(); ++i) Add(list->Get(i));
    } else if (auto* icon = dynamic_cast<TIcon*>(Source)) {
        TUpdateScope update(this);
        Clear();
        Add(icon);
    } else {
        TPersistent::Assign(Source);
    }
}

void TIconList::ReadData(TStream* Stream) {
    TUpdateScope update(this);
    Clear();
    Byte n[4];
    Stream->ReadBuffer(n, 4);
    // A negative count runs no pass of the loop and leaves the list empty.
    const std::int32_t count = std::int32_t(le::Load32(n));
    for (std::int32_t i = 0; i < count; ++i) {
        Stream->ReadBuffer(n, 4);
        const std::int32_t length = std::int32_t(le::Load32(n));
        if (length <= 0) {
            items_.push_back(nullptr);
            Changed();
            continue;
        }
        // A length past the stream's end is refused before anything is allocated.
        if (length > Stream->Size() - Stream->Position()) throw EReadError("Stream read error");
        // The icon is loaded from a copy of exactly its own bytes, so the next length is found in
        // its place however much the loader reads.
        TMemoryStream bytes;
        bytes.SetSize(length);
        Stream->ReadBuffer(bytes.Memory(), length);
        bytes.SetPosition(0);
        auto icon = std::make_unique<TIcon>();
        icon->LoadFromStream(&bytes);
        Hook(icon.get());
        items_.push_back(std::move(icon));
        Changed();
    }
}

void TIconList::WriteData(TStream* Stream) {
    Byte n[4];
    le::Store32(n, Cardinal(Count()));
    Stream->WriteBuffer(n, 4);
    TMemoryStream scratch;
    for (auto& icon : items_) {
        // The length goes before the icon, so each is saved to scratch first to learn its size. An
        // empty icon gets length 0 and reads back as nullptr.
        scratch.Clear();
        if (icon && !icon->Empty()) icon->SaveToStream(&scratch);
        le::Store32(n, Cardinal(scratch.Size()));
        Stream->WriteBuffer(n, 4);
        if (scratch.Size() > 0) Stream->WriteBuffer(scratch.Memory(), scratch.Size());
    }
}

bool TIconList::IconsStored(const TIconList* Ancestor) const {
    if (Ancestor && Ancestor->Count() == Count() && Count() != 0) {
        // Pointers are compared, so an equal copy counts as different, while two null entries
        // match.
        for (int i = 0; i < Count(); ++i)
            if (items_[size_t(i)].get() != Ancestor->items_[size_t(i)].get()) return true;
        return false;
    }
    return Count() > 0;
}
