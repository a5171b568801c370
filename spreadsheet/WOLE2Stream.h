#pragma once
// An open compound document with a current storage that can be changed like a working
// folder, and its streams as ordinary byte streams. A document lives in a file or in memory,
// tied to a byte stream.
#include <memory>
#include <vector>

#include "platform/classes/Classes.h"
#include "platform/storage/StructuredStorage.h"

enum TEnumOle2Open { Ole2_Read = 0, Ole2_Write = 1 };

struct DOzOleDirInfo {
    WideString Name;
    int DirType = 0;  // 1 storage, 2 stream, 3 byte array, 4 property
    Int64 Size = 0;
};
using DOzOleDirInfoArray = std::vector<DOzOleDirInfo>;

class TOle2Storage : public TObject {
public:
    // Opens (Ole2_Read) or creates (Ole2_Write) the document: the file of that name, or,
    // when a byte stream is given, a document in memory read from the whole stream or
    // handed to it by Close. A file that is not a compound document raises
    // "The file "%s" is invalid"; other failures of the document raise EStorageError.
    TOle2Storage(const AnsiString& fileName, TEnumOle2Open mode, TStream* stream = nullptr);
    // Closes quietly when Close was not called.
    ~TOle2Storage() override;
    AnsiString ClassName() const override { return "TOle2Storage"; }

    // Write mode: commits, and for a document in memory writes its image to the byte
    // stream. Failures are raised here; the destructor cannot raise them.
    void Close();

    void CdDown(const WideString& name, bool flag = false);
    void CdUp();
    // Lists the current storage; a storage that cannot be listed raises "Can't read file".
    void GetDirectories(DOzOleDirInfoArray& list);
    void Commit();
    // Counts bytes written and commits each time the count passes 1 MiB.
    void CheckCommit(Int64 count);

    TEnumOle2Open Mode() const { return mode_; }
    Int64 WrittenBytes() const { return written_; }
    TStorage* Current() const { return current_.get(); }

private:
    TEnumOle2Open mode_;
    TStream* stream_;
    std::unique_ptr<TStorage> root_;
    std::unique_ptr<TStorage> current_;  // none while the root is current
    std::vector<std::unique_ptr<TStorage>> parents_;
    Int64 written_ = 0;
    bool closed_ = false;
    friend class TOle2Stream;
    TStorage& CurrentStorage() const { return current_ ? *current_ : *root_; }
};

class TOle2Stream : public TStream {
public:
    // Opens (read mode) or creates (write mode) the stream in the storage's current storage.
    TOle2Stream(TOle2Storage* storage, const WideString& name);
    ~TOle2Stream() override;
    AnsiString ClassName() const override { return "TOle2Stream"; }
    Int64 Read(void* buffer, Int64 count) override;
    Int64 Write(const void* buffer, Int64 count) override;
    Int64 Seek(Int64 offset, TSeekOrigin origin) override;
    Int64 Size() override { return stream_->Size(); }
    // Read mode: the stream's bytes in the document's memory, in the pieces they lie in there;
    // they stay while the document is open.
    bool PiecesInPlace(std::vector<std::span<const Byte>>& pieces) const { return stream_->PiecesInPlace(pieces); }

private:
    TOle2Storage* storage_;
    std::unique_ptr<TStorageStream> stream_;
};
