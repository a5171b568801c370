// Storage and stream handles, opening and creating documents on disk and in memory.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/storage/StructuredStorage_p.h"

namespace stg_detail {

// Errors raised in this code go through here, so callers can tell them apart by the code in
// EStorageError.
void Fail(TStgErrorCode code, const AnsiString& message) { throw EStorageError(code, message); }

AnsiString NameText(const WideString& name) { return cp949::FromWide(name); }

namespace {
// Folds ASCII and Latin-1 letters only; any other unit compares as it is. 0xF7 is the division
// sign, not a letter, and the capital of 0xFF lies outside Latin-1.
char16_t UpperUnit(char16_t c) {
    if (c >= u'a' && c <= u'z') return char16_t(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return char16_t(c - 32);
    if (c == 0xFF) return 0x178;
    return c;
}

// Applied only when an element is created; lookups of a name that breaks these rules simply find
// nothing.
void CheckName(const WideString& name) {
    if (name.empty() || name.size() > MaxNameChars)
        Fail(stgInvalidName, "Invalid element name \"" + NameText(name) + "\"");
    for (char16_t c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c == u'!' || c == 0)
            Fail(stgInvalidName, "Invalid element name \"" + NameText(name) + "\"");
}
}  // namespace

// Length decides before content, so "Z" sorts before "AA". AddChild keeps siblings in this order
// and FindChild takes a result of 0 as the same name.
int CompareNames(const WideString& a, const WideString& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = UpperUnit(a[i]), y = UpperUnit(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// Returns an index into Nodes, or -1. It scans every child, so it does not depend on their order.
int FindChild(const TDocument& d, int parent, const WideString& name) {
    for (int c : d.Nodes[parent].Children)
        if (CompareNames(d.Nodes[c].Name, name) == 0) return c;
    return -1;
}

// Rewrites the whole document each time. Serialize runs before the file is touched, so an error
// while laying out leaves the old content alone. Dirty is cleared only after success, so a failed
// commit is tried again when the document is destroyed.
void TDocument::Commit() {
    if (!WriteMode) return;
    std::vector<Byte> img = Serialize();
    if (InMemory) {
        Image = std::move(img);
    } else {
        try {
            File->Seek(0, soBeginning);
            File->WriteBuffer(img.data(), Int64(img.size()));
            // Cuts off the tail of a longer earlier image; it comes last, once the new bytes are
            // written.
            File->SetSize(Int64(img.size()));
        } catch (const EStorageError&) {
            // Already carries its own code, which the next handler would replace with stgIOError.
            throw;
        } catch (const Exception& e) {
            Fail(stgIOError, "Can't write \"" + FileName + "\": " + e.Message());
        }
    }
    Dirty = false;
}

// Catches changes made through handles that outlived the root handle, whose own destructor commits
// first.
TDocument::~TDocument() {
    if (WriteMode && Dirty) {
        try {
            Commit();
        } catch (...) {
            // A destructor cannot report; an explicit Commit does.
        }
    }
}

}  // namespace stg_detail

using namespace stg_detail;

// ---- TStorage ---------------------------------------------------------------------------
TStorage::TStorage(std::shared_ptr<TDocument> doc, int node) : doc_(std::move(doc)), node_(node) {}

// Freeing a root handle writes the document even while stream or substorage handles still keep it
// alive. Freeing any other storage handle writes nothing.
TStorage::~TStorage() {
    if (node_ == 0 && doc_->WriteMode && doc_->Dirty) {
        try {
            doc_->Commit();
        } catch (...) {
        }
    }
}

TNode& TStorage::Node() const { return doc_->Nodes[node_]; }

std::vector<TStatStg> TStorage::EnumElements() const {
    std::vector<TStatStg> out;
    for (int c : Node().Children) {
        const TNode& n = doc_->Nodes[c];
        TStatStg s;
        s.Name = n.Name;
        s.Type = n.Type == etStream ? STGTY_STREAM : STGTY_STORAGE;
        // In write mode the live length is that of Data, since Write and SetSize do not update the
        // node's Size field.
        s.Size = n.Type != etStream ? 0 : (doc_->WriteMode && n.Data ? n.Data->size() : n.Size);
        out.push_back(std::move(s));
    }
    return out;
}

TStatStg TStorage::Stat() const {
    TStatStg s;
    s.Name = node_ == 0 ? WideString(u"Root Entry") : Node().Name;
    s.Type = STGTY_STORAGE;
    return s;
}

// An element of the right name but the wrong type is reported as not found. The new handle shares
// the document and holds a node index.
std::unique_ptr<TStorage> TStorage::OpenStorage(const WideString& name) const {
    int c = FindChild(*doc_, node_, name);
    if (c < 0 || doc_->Nodes[c].Type != etStorage)
        Fail(stgFileNotFound, "Storage \"" + NameText(name) + "\" not found");
    return std::unique_ptr<TStorage>(new TStorage(doc_, c));
}

std::unique_ptr<TStorageStream> TStorage::OpenStream(const WideString& name) const {
    int c = FindChild(*doc_, node_, name);
    if (c < 0 || doc_->Nodes[c].Type != etStream)
        Fail(stgFileNotFound, "Stream \"" + NameText(name) + "\" not found");
    // Read mode gathers a stream's data only when it is first wanted; in write mode AddChild has
    // already given it a Data buffer.
    if (!doc_->WriteMode) doc_->LoadStream(doc_->Nodes[c]);
    return std::unique_ptr<TStorageStream>(new TStorageStream(doc_, c));
}

namespace {
// Shared by CreateStorage and CreateStream. All checks come before the first change, so a refused
// element leaves the document as it was. Returns the new node's index.
int AddChild(TDocument& d, int parent, const WideString& name, TEntryType type) {
    if (!d.WriteMode) Fail(stgAccessDenied, "The document is open for reading only");
    CheckName(name);
    if (FindChild(d, parent, name) >= 0)
        Fail(stgFileExists, "Element \"" + NameText(name) + "\" exists already");
    // Only storages are held to the depth limit; a stream may still be put into a storage at the
    // deepest level.
    if (type == etStorage && d.Nodes[parent].Depth + 1 > MaxStorageDepth)
        Fail(stgTooLarge, "Storages are nested too deeply");
    TNode n;
    n.Name = name;
    n.Type = type;
    n.Parent = parent;
    n.Depth = d.Nodes[parent].Depth + 1;
    n.Loaded = true;
    if (type == etStream) n.Data = std::make_shared<std::vector<Byte>>();
    int idx = int(d.Nodes.size());
    d.Nodes.push_back(std::move(n));
    // Taken after push_back, so that growing Nodes cannot leave the reference dangling.
    std::vector<int>& kids = d.Nodes[parent].Children;
    auto at = kids.begin();
    while (at != kids.end() && CompareNames(d.Nodes[*at].Name, name) < 0) ++at;
    kids.insert(at, idx);
    d.Dirty = true;
    return idx;
}
}  // namespace

std::unique_ptr<TStorage> TStorage::CreateStorage(const WideString& name) {
    int c = AddChild(*doc_, node_, name, etStorage);
    return std::unique_ptr<TStorage>(new TStorage(doc_, c));
}

std::unique_ptr<TStorageStream> TStorage::CreateStream(const WideString& name) {
    int c = AddChild(*doc_, node_, name, etStream);
    return std::unique_ptr<TStorageStream>(new TStorageStream(doc_, c));
}

// Writes the whole document, whichever storage the handle stands for.
void TStorage::Commit() { doc_->Commit(); }

bool TStorage::IsReadOnly() const { return !doc_->WriteMode; }

const std::vector<Byte>& TStorage::DocumentBytes() const { return doc_->Image.Memory(); }

// ---- TStorageStream ---------------------------------------------------------------------
TStorageStream::TStorageStream(std::shared_ptr<TDocument> doc, int node)
    : doc_(std::move(doc)), node_(node) {}

TStorageStream::~TStorageStream() = default;

const WideString& TStorageStream::Name() const { return doc_->Nodes[node_].Name; }

// Returns fewer bytes than asked for near the end, and 0 at or past it. The count is clamped to
// the stream's size first, so the unused rest of the last sector is never copied.
Int64 TStorageStream::Read(void* buffer, Int64 count) {
    const TNode& node = doc_->Nodes[node_];
    const Int64 size = Size();
    if (count <= 0 || pos_ >= size) return 0;
    const Int64 n = std::min<Int64>(count, size - pos_);
    if (node.Data) {
        std::memcpy(buffer, node.Data->data() + pos_, std::size_t(n));
    } else {
        // Run by run from the file image; every offset was checked on opening.
        Byte* out = static_cast<Byte*>(buffer);
        const UInt64 unit = doc_->SectorSize;
        const auto& runs = node.Runs;
        for (Int64 done = 0; done < n;) {
            const UInt64 at = UInt64(pos_ + done);
            const UInt64 sector = at / unit;
            // The run holding the sector: the last one starting at or before it.
            const auto run = std::upper_bound(runs.begin(), runs.end(), sector,
                                              [](UInt64 k, const TNode::TRun& r) { return k < r.First; }) - 1;
            const UInt64 end = run + 1 == runs.end() ? node.SectorTotal : (run + 1)->First;
            const UInt64 from = run->Offset + (sector - run->First) * unit + at % unit;
            const Int64 take = std::min<Int64>(n - done, Int64(end * unit - at));
            std::memcpy(out + done, doc_->Image.data() + from, std::size_t(take));
            done += take;
        }
    }
    pos_ += n;
    return n;
}

// An empty stream succeeds with a null pointer and size 0. On false, data and size are left
// untouched.
bool TStorageStream::BytesInPlace(const Byte*& data, Int64& size) const {
    std::vector<std::span<const Byte>> pieces;
    if (!PiecesInPlace(pieces) || pieces.size() > 1) return false;
    data = pieces.empty() ? nullptr : pieces[0].data();
    size = pieces.empty() ? 0 : Int64(pieces[0].size());
    return true;
}

bool TStorageStream::PiecesInPlace(std::vector<std::span<const Byte>>& pieces) const {
    pieces.clear();
    // A later Write or SetSize could move the buffer and leave the spans dangling.
    if (doc_->WriteMode) return false;
    const TNode& node = doc_->Nodes[node_];
    if (node.Data) {
        if (!node.Data->empty()) pieces.emplace_back(node.Data->data(), node.Data->size());
        return true;
    }
    // Every sector was checked to lie inside the image when the stream was opened; the last
    // run ends where the stream does.
    const UInt64 unit = doc_->SectorSize;
    for (std::size_t k = 0; k < node.Runs.size(); ++k) {
        const UInt64 from = node.Runs[k].First * unit;
        // The last run stops at the stream's size, not at a sector border: runs starting at 0 and
        // 2 with 512-byte sectors and size 1300 give pieces of 1024 and 276 bytes.
        const UInt64 to = k + 1 < node.Runs.size() ? node.Runs[k + 1].First * unit : node.Size;
        if (to > from) pieces.emplace_back(doc_->Image.data() + node.Runs[k].Offset, std::size_t(to - from));
    }
    return true;
}

// Changes only the node's buffer and marks the document dirty; Commit brings it to the file or
// image. Handles on the same stream share that buffer but each keeps its own position.
Int64 TStorageStream::Write(const void* buffer, Int64 count) {
    if (!doc_->WriteMode) Fail(stgAccessDenied, "The document is open for reading only");
    if (count <= 0) return 0;
    std::vector<Byte>& d = *doc_->Nodes[node_].Data;
    if (UInt64(pos_) + UInt64(count) > 0xFFFFFFFFull)
        Fail(stgTooLarge, "Stream \"" + NameText(Name()) + "\" would grow past 4 GB");
    // After a Seek past the end, resize fills the gap with zeros: size 10, position 20 and 5 bytes
    // written give size 25 with bytes 10 to 19 zero.
    if (pos_ + count > Int64(d.size())) d.resize(std::size_t(pos_ + count));
    std::memcpy(d.data() + pos_, buffer, std::size_t(count));
    pos_ += count;
    doc_->Dirty = true;
    return count;
}

// Positions past the end are allowed: Read then returns 0 and Write fills the gap. A negative
// target raises an error and leaves the position unchanged.
Int64 TStorageStream::Seek(Int64 offset, TSeekOrigin origin) {
    Int64 base = origin == soBeginning ? 0 : origin == soCurrent ? pos_ : Size();
    Int64 p = base + offset;
    if (p < 0) Fail(stgIOError, "Seek before the start of stream \"" + NameText(Name()) + "\"");
    pos_ = p;
    return pos_;
}

Int64 TStorageStream::Size() {
    const TNode& node = doc_->Nodes[node_];
    return node.Data ? Int64(node.Data->size()) : Int64(node.Size);
}

// Growing adds zero bytes. Shrinking pulls back this handle's position only; another handle left
// past the end reads 0 bytes.
void TStorageStream::SetSize(Int64 newSize) {
    if (!doc_->WriteMode) Fail(stgAccessDenied, "The document is open for reading only");
    if (newSize < 0 || UInt64(newSize) > 0xFFFFFFFFull)
        Fail(stgTooLarge, "Invalid size for stream \"" + NameText(Name()) + "\"");
    doc_->Nodes[node_].Data->resize(std::size_t(newSize));
    if (pos_ > newSize) pos_ = newSize;
    doc_->Dirty = true;
}

// ---- Opening and creating ---------------------------------------------------------------
namespace {
// Turns any failure to open or read into EStorageError with stgIOError, so callers of
// StgOpenStorage meet a single exception type for it.
void ReadWholeFile(const AnsiString& fileName, TImage& image) {
    try {
        TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
        const Int64 size = f.Size();
        // Read straight into memory that is never filled first, in big pages where the
        // system allows: touching a large file's pages once is a fair part of opening it.
        TBigBuffer<Byte> bytes = NewBigBuffer<Byte>(std::size_t(size));
        if (size > 0) f.ReadBuffer(bytes.get(), size);
        image.SetFile(std::move(bytes), std::size_t(size));
    } catch (const Exception& e) {
        Fail(stgIOError, "Can't read \"" + fileName + "\": " + e.Message());
    }
}

// Node 0 is the root, which the storage handles rely on. Dirty starts true so that a document to
// which nothing was added is still written.
std::shared_ptr<TDocument> NewWriteDocument() {
    auto d = std::make_shared<TDocument>();
    d->WriteMode = true;
    TNode root;
    root.Type = etRoot;
    root.Name = u"Root Entry";
    root.Loaded = true;
    d->Nodes.push_back(root);
    d->Dirty = true;
    return d;
}
}  // namespace

// A file that cannot be opened counts as no storage file. The number of bytes really read is
// passed on, so a short file is not judged by unset bytes.
bool StgIsStorageFile(const AnsiString& fileName) {
    std::FILE* f = OpenStreamFile(fileName, "rb");
    if (!f) return false;
    Byte head[8];
    std::size_t n = std::fread(head, 1, 8, f);
    std::fclose(f);
    return StgIsStorageMemory(head, n);
}

// The image must be loaded before Parse, which builds the nodes from it; the handle returned is
// for the root, node 0.
std::unique_ptr<TStorage> StgOpenStorage(const AnsiString& fileName) {
    auto d = std::make_shared<TDocument>();
    d->FileName = fileName;
    ReadWholeFile(fileName, d->Image);
    d->Parse();
    return std::unique_ptr<TStorage>(new TStorage(d, 0));
}

std::unique_ptr<TStorage> StgCreateDocfile(const AnsiString& fileName) {
    auto d = NewWriteDocument();
    d->FileName = fileName;
    try {
        d->File = std::make_unique<TFileStream>(fileName, fmCreate);
    } catch (const Exception& e) {
        // Otherwise the document's destructor would call Commit, which uses File, and that is
        // still null here.
        d->Dirty = false;  // nothing to write when it goes: it has no file
        Fail(stgIOError, "Can't create \"" + fileName + "\": " + e.Message());
    }
    return std::unique_ptr<TStorage>(new TStorage(d, 0));
}

// Takes the bytes by value and moves them into the image, so a caller that moves its vector in
// avoids a copy.
std::unique_ptr<TStorage> StgOpenStorageOnMemory(std::vector<Byte> bytes) {
    auto d = std::make_shared<TDocument>();
    d->InMemory = true;
    d->Image = std::move(bytes);
    d->Parse();
    return std::unique_ptr<TStorage>(new TStorage(d, 0));
}

// No file is attached: InMemory makes Commit store the result in Image, where DocumentBytes finds
// it.
std::unique_ptr<TStorage> StgCreateDocfileOnMemory() {
    auto d = NewWriteDocument();
    d->InMemory = true;
    return std::unique_ptr<TStorage>(new TStorage(d, 0));
}
