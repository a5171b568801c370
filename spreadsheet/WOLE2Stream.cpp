/*
 * Keeps a compound document open with one storage current, and moves that place down and up
 * through a stack of parents. Streams are created or opened in whichever storage is current when
 * they are constructed, and keep a plain pointer to the document object, which must outlive their
 * writes. Each write feeds a byte count that commits the current storage from time to time;
 * closing commits again and, for a document in memory, hands over the image.
 */
#include "spreadsheet/WOLE2Stream.h"

#include "spreadsheet/BiffMessages.h"

using namespace BiffMessages;

namespace {
constexpr Int64 CommitEvery = 0x100000;
}

TOle2Storage::TOle2Storage(const AnsiString& fileName, TEnumOle2Open mode, TStream* stream)
    : mode_(mode), stream_(stream) {
    if (!stream) {
        if (mode == Ole2_Write) {
            root_ = StgCreateDocfile(fileName);
        } else {
            if (!StgIsStorageFile(fileName)) RaiseWorkbook(ErrFileIsNotXLS, fileName);
            root_ = StgOpenStorage(fileName);
        }
    } else if (mode == Ole2_Write) {
        root_ = StgCreateDocfileOnMemory();
    } else {
        // The whole byte stream is copied once; its position is left at its end.
        Int64 size = stream->Size();
        std::vector<Byte> bytes(static_cast<std::size_t>(std::max<Int64>(size, 0)));
        stream->Seek(0, soBeginning);
        if (size > 0) stream->ReadBuffer(bytes.data(), size);
        root_ = StgOpenStorageOnMemory(std::move(bytes));
    }
}

TOle2Storage::~TOle2Storage() {
    try {
        Close();
    } catch (...) {
        // Reported only by an explicit Close.
    }
}

void TOle2Storage::Close() {
    if (closed_) return;
    // Set before the commits, so a Close that raises is not tried again by the destructor.
    closed_ = true;
    if (mode_ == Ole2_Write) {
        CurrentStorage().Commit();
        root_->Commit();
        if (stream_) {
            const std::vector<Byte>& image = root_->DocumentBytes();
            stream_->WriteBuffer(image.data(), Int64(image.size()));
        }
    }
}

void TOle2Storage::CdDown(const WideString& name, bool) {
    std::unique_ptr<TStorage> next =
        mode_ == Ole2_Write ? CurrentStorage().CreateStorage(name) : CurrentStorage().OpenStorage(name);
    // Opened first, so a failure leaves the place unchanged. From the root a null is pushed, and
    // popping it makes the root current again.
    parents_.push_back(std::move(current_));
    current_ = std::move(next);
}

void TOle2Storage::CdUp() {
    if (parents_.empty()) return;
    current_ = std::move(parents_.back());
    parents_.pop_back();
}

void TOle2Storage::GetDirectories(DOzOleDirInfoArray& list) {
    std::vector<TStatStg> elements;
    try {
        elements = CurrentStorage().EnumElements();
    } catch (const EStorageError&) {
        RaiseWorkbook(ErrCantReadFile, cp949::FromWide(CurrentStorage().Stat().Name));
    }
    // Appends; entries already in the list stay.
    for (const TStatStg& e : elements) list.push_back({e.Name, e.Type, Int64(e.Size)});
}

void TOle2Storage::Commit() {
    if (mode_ == Ole2_Write) CurrentStorage().Commit();
}

void TOle2Storage::CheckCommit(Int64 count) {
    written_ += count;
    // Exactly 1 MiB does not commit yet. A single 3 MiB write commits once and leaves 2 MiB
    // counted, so the next write commits again.
    if (written_ > CommitEvery) {
        Commit();
        written_ -= CommitEvery;
    }
}

TOle2Stream::TOle2Stream(TOle2Storage* storage, const WideString& name) : storage_(storage) {
    TStorage& s = storage->CurrentStorage();
    stream_ = storage->Mode() == Ole2_Write ? s.CreateStream(name) : s.OpenStream(name);
}

TOle2Stream::~TOle2Stream() = default;

Int64 TOle2Stream::Read(void* buffer, Int64 count) {
    if (count == 0) return 0;
    return stream_->Read(buffer, count);
}

Int64 TOle2Stream::Write(const void* buffer, Int64 count) {
    Int64 n = stream_->Write(buffer, count);
    storage_->CheckCommit(count);
    return n;
}

Int64 TOle2Stream::Seek(Int64 offset, TSeekOrigin origin) { return stream_->Seek(offset, origin); }
