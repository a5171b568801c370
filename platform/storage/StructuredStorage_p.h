#pragma once
// Private state shared by the storage and stream handles of one document.
#include <memory>
#include <vector>

#include "platform/rtl/BigMemory.h"
#include "platform/storage/StructuredStorage.h"

namespace stg_detail {

constexpr Cardinal MAXREGSECT = 0xFFFFFFFA;
constexpr Cardinal DIFSECT = 0xFFFFFFFC;
constexpr Cardinal FATSECT = 0xFFFFFFFD;
constexpr Cardinal ENDOFCHAIN = 0xFFFFFFFE;
constexpr Cardinal FREESECT = 0xFFFFFFFF;
constexpr Cardinal NOSTREAM = 0xFFFFFFFF;
constexpr Cardinal MiniStreamCutoff = 4096;
constexpr unsigned MiniSectorSize = 64;
constexpr unsigned DirEntrySize = 128;
constexpr unsigned MaxNameChars = 31;
// Deeper nesting than this is refused, so that recursive users of a document are safe.
constexpr int MaxStorageDepth = 256;

enum TEntryType : Byte { etUnused = 0, etStorage = 1, etStream = 2, etRoot = 5 };

struct TNode {
    WideString Name;
    TEntryType Type = etUnused;
    int Parent = -1;
    int Depth = 0;
    std::vector<int> Children;  // kept in the format's name order
    // Read mode: where the stream lies in the file.
    Cardinal Start = ENDOFCHAIN;
    UInt64 Size = 0;
    bool Loaded = false;
    // Stream bytes: written (write mode), or gathered when first opened (read mode, a stream
    // in the mini stream).
    std::shared_ptr<std::vector<Byte>> Data;
    // Read mode, a stream in sectors of its own: where its sectors lie in the file, as runs of
    // sectors that follow each other there (a stream written in one piece is one run),
    // checked when the stream was first opened. Reads copy from the file image directly.
    struct TRun {
        UInt64 First;   // the stream's sector the run starts with
        UInt64 Offset;  // where that sector lies in the file
    };
    std::vector<TRun> Runs;
    UInt64 SectorTotal = 0;
};

// The document's bytes: a file read whole into memory that was never filled first, or an
// image made in memory.
class TImage {
public:
    TImage& operator=(std::vector<Byte> bytes) {
        file_.reset();
        fileSize_ = 0;
        memory_ = std::move(bytes);
        return *this;
    }
    void SetFile(TBigBuffer<Byte> bytes, std::size_t size) {
        memory_.clear();
        file_ = std::move(bytes);
        fileSize_ = size;
    }
    const Byte* data() const { return file_ ? file_.get() : memory_.data(); }
    std::size_t size() const { return file_ ? fileSize_ : memory_.size(); }
    // The image made in memory (none for a file read).
    const std::vector<Byte>& Memory() const { return memory_; }

private:
    TBigBuffer<Byte> file_;
    std::size_t fileSize_ = 0;
    std::vector<Byte> memory_;
};

struct TDocument {
    ~TDocument();
    bool WriteMode = false;
    bool InMemory = false;
    bool Dirty = false;
    AnsiString FileName;
    TImage Image;  // the file read, or the last image committed in memory
    std::unique_ptr<TFileStream> File;
    std::vector<TNode> Nodes;  // node 0 is the root storage

    // Read mode: the checked tables of the file.
    unsigned SectorSize = 512;
    UInt64 SectorCount = 0;  // sectors wholly or partly inside the file
    std::vector<Cardinal> Fat;
    std::vector<Cardinal> MiniFat;
    std::vector<Byte> MiniStream;
    // The sectors of the chain walk under way: a sector seen twice in one walk is a loop.
    std::vector<bool> Seen;

    void Parse();
    void LoadStream(TNode& n);
    std::vector<Byte> Serialize() const;
    void Commit();
};

// The format's order of sibling names: length first, then upper-cased code units.
int CompareNames(const WideString& a, const WideString& b);
int FindChild(const TDocument& d, int parent, const WideString& name);
[[noreturn]] void Fail(TStgErrorCode code, const AnsiString& message);
AnsiString NameText(const WideString& name);

}  // namespace stg_detail
