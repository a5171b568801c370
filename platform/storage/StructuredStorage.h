#pragma once
// Compound documents: a small file system of storages (folders) and streams (files) inside
// one file or one memory block, in the published structured-storage format.
//
// Reading is strict: every sector chain is walked with a step limit and a visited set, every
// sector number is checked against the file, the directory tree is walked without recursion
// and a stream must be covered by its chain. A malformed document raises EStorageError and
// never reads outside the file image.
//
// Writing keeps the whole document in memory and lays it out on Commit (version 3, 512-byte
// sectors, the mini stream for streams under 4096 bytes, each storage's children as a
// red-black tree, DIFAT sectors when the FAT outgrows the header).
#include <memory>
#include <span>
#include <vector>

#include "platform/classes/Classes.h"

enum TStgErrorCode {
    stgNotCompound,     // no compound-document signature or a header that is not one
    stgCorrupt,         // a bad chain, directory or size inside a compound document
    stgFileNotFound,    // no element of that name in the storage
    stgFileExists,      // an element of that name is there already
    stgInvalidName,     // empty, too long or holding a character names may not hold
    stgAccessDenied,    // writing to a document opened for reading, and the like
    stgIOError,         // the file could not be read, created or written
    stgTooLarge,        // more than the format can hold
};

class EStorageError : public Exception {
public:
    EStorageError(TStgErrorCode code, AnsiString message)
        : Exception(std::move(message)), Code(code) {}
    TStgErrorCode Code;
};

enum TStgElementType { STGTY_STORAGE = 1, STGTY_STREAM = 2, STGTY_LOCKBYTES = 3, STGTY_PROPERTY = 4 };

// One element of a storage listing.
struct TStatStg {
    WideString Name;
    int Type = 0;      // TStgElementType
    UInt64 Size = 0;   // stream bytes; 0 for a storage
};

namespace stg_detail {
struct TDocument;
struct TNode;
}  // namespace stg_detail

class TStorageStream;

// A storage of an open document. Handles share the document: the document lives while any
// handle of it does.
class TStorage {
public:
    ~TStorage();
    TStorage(const TStorage&) = delete;
    TStorage& operator=(const TStorage&) = delete;

    // The element names of this storage in the document's order (sorted as the format sorts
    // sibling names: shorter names first, then by upper-cased characters).
    std::vector<TStatStg> EnumElements() const;
    TStatStg Stat() const;

    // Names are matched as the format compares them (case-insensitively).
    std::unique_ptr<TStorage> OpenStorage(const WideString& name) const;
    std::unique_ptr<TStorageStream> OpenStream(const WideString& name) const;
    // Write mode only; an element of the same name must not exist.
    std::unique_ptr<TStorage> CreateStorage(const WideString& name);
    std::unique_ptr<TStorageStream> CreateStream(const WideString& name);

    // Write mode: lays the document out and writes it to its file or memory image.
    // Read mode: nothing.
    void Commit();
    bool IsReadOnly() const;
    // The image of a document created in memory, as of the last Commit.
    const std::vector<Byte>& DocumentBytes() const;

private:
    friend std::unique_ptr<TStorage> StgOpenStorage(const AnsiString&);
    friend std::unique_ptr<TStorage> StgCreateDocfile(const AnsiString&);
    friend std::unique_ptr<TStorage> StgOpenStorageOnMemory(std::vector<Byte>);
    friend std::unique_ptr<TStorage> StgCreateDocfileOnMemory();
    TStorage(std::shared_ptr<stg_detail::TDocument> doc, int node);
    stg_detail::TNode& Node() const;

    std::shared_ptr<stg_detail::TDocument> doc_;
    int node_;
};

// A stream of a document. In read mode its bytes were gathered and checked when it was
// opened; in write mode it writes into the document's memory until the next Commit.
class TStorageStream : public TStream {
public:
    ~TStorageStream() override;
    AnsiString ClassName() const override { return "TStorageStream"; }
    Int64 Read(void* buffer, Int64 count) override;
    Int64 Write(const void* buffer, Int64 count) override;
    Int64 Seek(Int64 offset, TSeekOrigin origin) override;
    Int64 Size() override;
    void SetSize(Int64 newSize) override;
    const WideString& Name() const;
    // Read mode: the whole stream where it lies in the document's memory, when it lies there
    // in one piece (its sectors follow each other in the file, or it was gathered from the
    // mini stream); false otherwise. The bytes stay while the document is open.
    bool BytesInPlace(const Byte*& data, Int64& size) const;
    // Read mode: the stream as the pieces it lies in in the document's memory, in the
    // stream's order (one for a stream in one piece, none for an empty one); false in write
    // mode. The bytes stay while the document is open.
    bool PiecesInPlace(std::vector<std::span<const Byte>>& pieces) const;

private:
    friend class TStorage;
    TStorageStream(std::shared_ptr<stg_detail::TDocument> doc, int node);

    std::shared_ptr<stg_detail::TDocument> doc_;
    int node_;
    Int64 pos_ = 0;
};

// True when the file starts with the compound-document signature.
bool StgIsStorageFile(const AnsiString& fileName);
bool StgIsStorageMemory(const Byte* data, std::size_t size);

// Opens a document file for reading (the whole file is read and checked at once).
std::unique_ptr<TStorage> StgOpenStorage(const AnsiString& fileName);
// Creates (or truncates) a document file; written on Commit and when the root is freed.
std::unique_ptr<TStorage> StgCreateDocfile(const AnsiString& fileName);
// A document held in memory: read from a copy of the bytes, or created empty.
std::unique_ptr<TStorage> StgOpenStorageOnMemory(std::vector<Byte> bytes);
std::unique_ptr<TStorage> StgCreateDocfileOnMemory();
