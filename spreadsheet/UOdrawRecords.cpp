/*
 * Reads, edits, copies and writes the tree of drawing records that BIFF files use for pictures,
 * shapes and their connections. Loading turns each header into an object through CreateFromHeader,
 * and constructors and destructors keep the caches shared by a drawing or by the whole group in
 * step with the tree. Writing takes two walks that must agree byte for byte: SplitRecords plans
 * the BIFF boundaries in a TBreakList, then SaveToStream uses them up. Added pictures are stored
 * once and counted by reference; shape properties hold pointers to them and write their positions,
 * so the picture store has to be saved before the drawings.
 */
#include "spreadsheet/UOdrawRecords.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/Assert.h"
#include "platform/rtl/Deflate.h"
#include "spreadsheet/UBiffClientData.h"
#include "spreadsheet/UBiffMD5.h"

using namespace BiffMessages;

namespace {
constexpr Word ftDggContainer = 0xF000, ftBStoreContainer = 0xF001, ftSpgrContainer = 0xF003,
               ftSpContainer = 0xF004, ftSolverContainer = 0xF005, ftDgg = 0xF006, ftBSE = 0xF007, ftDg = 0xF008,
               ftSp = 0xF00A, ftOPT = 0xF00B, ftClientTextbox = 0xF00D, ftClientAnchor = 0xF010,
               ftClientData = 0xF011, ftConnectorRule = 0xF012, ftAlignRule = 0xF013, ftArcRule = 0xF014,
               ftCalloutRule = 0xF017, ftSplitMenu = 0xF11E;

[[noreturn]] void Bad() { RaiseWorkbook(ErrBadOdrawRecord); }

TOdrawRecordHeader NewHeader(Word pre, Word id, Cardinal size) { return {pre, id, size}; }

// The bytes of a record header as written.
std::array<Byte, 8> HeaderBytes(Word pre, Word id, Cardinal size) {
    std::array<Byte, 8> h;
    le::Store16(&h[0], pre);
    le::Store16(&h[2], id);
    le::Store32(&h[4], size);
    return h;
}

Integer Clamp(Integer x, Integer minimum, Integer maximum) { return std::min(std::max(x, minimum), maximum); }
}  // namespace

// The three tables are indexed by TBiffImgTypes, so a change of the enum must be followed in all
// of them. A PNG, value 3, takes 6 as its kind byte, 0xF01E as the id of its picture record and
// 0x06E0 as that record's instance.
const Byte BiffImgConv[6] = {2, 3, 5, 6, 7, 1};
const Word BiffBlipHeaderConv[6] = {0xF01A, 0xF01B, 0xF01D, 0xF01E, 0xF01F, 0xF019};
const Word BiffBlipSignConv[6] = {0x03D4, 0x0216, 0x046A, 0x06E0, 0x07A8, 0};

// ---- Caches -------------------------------------------------------------------------------
void TOdrawDwgCache::Reset(bool withCaches) {
    // The records are only forgotten here, not deleted. The four indexes start again empty, or are
    // null when withCaches is false, which is why the code below tests an index before using it.
    LastObjId = 0;
    DgRecord = nullptr;
    SolverRecord = nullptr;
    PatriarchRecord = nullptr;
    AnchorCache.reset(withCaches ? new TOdrawAnchorCache : nullptr);
    ObjCache.reset(withCaches ? new TOdrawObjCache : nullptr);
    ShapeCache.reset(withCaches ? new TOdrawShapeCache : nullptr);
    OPTCache.reset(withCaches ? new TOdrawOPTCache : nullptr);
}

void TOdrawAnchorCache::ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                                 const TSheetInfo& info, bool forced) {
    for (TOdrawClientAnchorRecord* a : items_) a->ArrangeInsertRowsAndCols(rowPos, rowCount, colPos, colCount, info, forced);
}

void TOdrawObjCache::ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                              const TSheetInfo& info) {
    for (TOdrawClientDataRecord* c : items_) c->ArrangeInsertRowsAndCols(rowPos, rowCount, colPos, colCount, info, false);
}

void TOdrawObjCache::ArrangeCopySheet(const TSheetInfo& info) {
    for (TOdrawClientDataRecord* c : items_)
        if (c->ObjectData) c->ObjectData->ArrangeCopySheet(info);
}

void TOdrawShapeCache::Sort() {
    std::stable_sort(items_.begin(), items_.end(),
                     [](const TOdrawSPRecord* a, const TOdrawSPRecord* b) { return a->ShapeId() < b->ShapeId(); });
    Sorted = true;
}

// Sorts first if the order is not known to hold. On a miss, index is the place the id would take,
// which can be one past the end, so it names a shape only after a true result.
bool TOdrawShapeCache::Find(Cardinal shapeId, int& index) {
    if (!Sorted) Sort();
    auto it = std::lower_bound(items_.begin(), items_.end(), shapeId,
                               [](const TOdrawSPRecord* a, Cardinal id) { return a->ShapeId() < id; });
    index = int(it - items_.begin());
    return it != items_.end() && (*it)->ShapeId() == shapeId;
}

void TOdrawOPTCache::Sort() {
    std::stable_sort(items_.begin(), items_.end(),
                     [](const TOdrawOPTRecord* a, const TOdrawOPTRecord* b) { return a->Row() < b->Row(); });
    Sorted = true;
}

// Several pictures can share a row: the index is then that of the first, and the others follow it.
// The rows are read through each record's root shape and its anchor.
bool TOdrawOPTCache::Find(Integer row, int& index) {
    if (!Sorted) Sort();
    auto it = std::lower_bound(items_.begin(), items_.end(), row,
                               [](const TOdrawOPTRecord* a, Integer r) { return a->Row() < r; });
    index = int(it - items_.begin());
    return it != items_.end() && (*it)->Row() == row;
}

// ---- Record list --------------------------------------------------------------------------
TOdrawRecord* TOdrawRecordList::Items(int i) const { return static_cast<TOdrawRecord*>(TObjectList::Items(i)); }

int TOdrawRecordList::Add(TOdrawRecord* r) {
    Sorted = false;
    return TObjectList::Add(r);
}

// Leaves Sorted untouched, unlike Add: the caller must pass a place that keeps the order, such as
// the index Find returned.
void TOdrawRecordList::Insert(int i, TOdrawRecord* r) { TList::Insert(i, static_cast<TObject*>(r)); }

void TOdrawRecordList::Sort() {
    TList::Sort([](void* a, void* b) {
        return static_cast<TOdrawRecord*>(static_cast<TObject*>(a))
            ->CompareRec(static_cast<TOdrawRecord*>(static_cast<TObject*>(b)));
    });
    Sorted = true;
}

bool TOdrawRecordList::Find(const TOdrawRecord* r, int& index) {
    if (!Sorted) Sort();
    // A lower-bound search: lo ends at the first record that does not compare below r. On a miss
    // that is where r can be inserted without breaking the order, which StoreImg makes use of.
    int lo = 0, hi = Count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (Items(mid)->CompareRec(r) < 0) lo = mid + 1;
        else hi = mid;
    }
    index = lo;
    return lo < Count() && Items(lo)->CompareRec(r) == 0;
}

Int64 TOdrawRecordList::TotalSizeNoSplit() const {
    Int64 n = 0;
    for (int i = 0; i < Count(); ++i) n += Items(i)->TotalSizeNoSplit();
    return n;
}

void TOdrawRecordList::SaveToStream(TStream* stream, TBreakList& breaks) const {
    for (int i = 0; i < Count(); ++i)
        if (Items(i)) Items(i)->SaveToStream(stream, breaks);
}

void TOdrawRecordList::CopyFrom(const TOdrawRecordList* source, TOdrawDwgCache* cache, Integer rowOffset,
                                Integer colOffset) {
    if (!source) return;
    for (int i = 0; i < source->Count(); ++i) Add(TOdrawRecord::CopyTo(source->Items(i), cache, rowOffset, colOffset));
}

// ---- TOdrawRecord -------------------------------------------------------------------------
TOdrawRecord::TOdrawRecord(const TOdrawRecordHeader& h, TOdrawDwgGroupCache* group, TOdrawDwgCache* dwg,
                           TOdrawContainerRecord* parent)
    : ParentRecord(parent), DrawingCache(dwg), GroupCache(group), VerInstance(h.Pre), RecordType(h.Id),
      BodyLength(Integer(h.Size)), depth_(parent ? parent->Depth() + 1 : 0) {
    // Lengths come from the file; callers bound them, this keeps the signed field sound.
    if (h.Size > 0x7FFFFFFF) Bad();
}

std::unique_ptr<TOdrawRecord> TOdrawRecord::CreateFromHeader(const TOdrawRecordHeader& h, TOdrawDwgGroupCache* g,
                                                             TOdrawDwgCache* d, TOdrawContainerRecord* p) {
    // Loading, planning and saving recurse through the tree, so the nesting a file may ask for is
    // bounded before the child exists.
    if (p && p->Depth() + 1 > MaxOdrawDepth) Bad();
    // The header's first word decides between container and atom before the id is looked at, so
    // the id of an atom such as ftSp in a container header gives a plain container.
    if (IsContainer(h.Pre)) {
        switch (h.Id) {
        case ftBStoreContainer: return std::make_unique<TOdrawBStoreRecord>(h, g, d, p);
        case ftSpgrContainer: return std::make_unique<TOdrawSpgrContainerRecord>(h, g, d, p);
        case ftSpContainer: return std::make_unique<TOdrawSpContainerRecord>(h, g, d, p);
        case ftSolverContainer: return std::make_unique<TOdrawSolverContainerRecord>(h, g, d, p);
        default: return std::make_unique<TOdrawContainerRecord>(h, g, d, p);
        }
    }
    switch (h.Id) {
    case ftDgg: return std::make_unique<TOdrawDggRecord>(h, g, d, p);
    case ftBSE: return std::make_unique<TOdrawBSERecord>(h, g, d, p);
    case ftDg: return std::make_unique<TOdrawDgRecord>(h, g, d, p);
    case ftSp: return std::make_unique<TOdrawSPRecord>(h, g, d, p);
    case ftOPT: return std::make_unique<TOdrawOPTRecord>(h, g, d, p);
    case ftClientTextbox: return std::make_unique<TOdrawClientTextBoxRecord>(h, g, d, p);
    case ftClientAnchor: return std::make_unique<TOdrawClientAnchorRecord>(h, g, d, p);
    case ftClientData: return std::make_unique<TOdrawClientDataRecord>(h, g, d, p);
    case ftConnectorRule: return std::make_unique<TOdrawConnectorRuleRecord>(h, g, d, p);
    case ftAlignRule: RaiseWorkbook(ErrNotImplementedRecord, "Align Rule");
    case ftArcRule: return std::make_unique<TOdrawArcRuleRecord>(h, g, d, p);
    case ftCalloutRule: return std::make_unique<TOdrawCalloutRuleRecord>(h, g, d, p);
    case ftSplitMenu: return std::make_unique<TOdrawSplitMenuRecord>(h, g, d, p);
    default: return std::make_unique<TOdrawDataRecord>(h, g, d, p);
    }
}

bool TOdrawRecord::Loaded() const {
    if (ReadLength > BodyLength) RaiseWorkbook(ErrInternal);
    return ReadLength == BodyLength;
}

bool TOdrawRecord::WaitingClientData(TClientDataKind& kind) const {
    kind = TClientDataKind::None;
    return false;
}

void TOdrawRecord::AssignClientData(std::unique_ptr<TBaseClientData>) { Bad(); }

int TOdrawRecord::CompareRec(const TOdrawRecord* o) const {
    if (RecordType != o->RecordType) return RecordType < o->RecordType ? -1 : 1;
    if (VerInstance != o->VerInstance) return VerInstance < o->VerInstance ? -1 : 1;
    if (BodyLength != o->BodyLength) return BodyLength < o->BodyLength ? -1 : 1;
    return 0;
}

TOdrawRecord* TOdrawRecord::CopyTo(const TOdrawRecord* r, TOdrawDwgCache* dwg, Integer rowOffset, Integer colOffset) {
    // Copying writes the source's CopyTarget, hence the cast. The mark is read later by the copies
    // of its children and by the rules that refer to it.
    return r ? const_cast<TOdrawRecord*>(r)->DoCopyTo(dwg, rowOffset, colOffset) : nullptr;
}

TOdrawRecord* TOdrawRecord::DoCopyTo(TOdrawDwgCache* dwg, Integer, Integer) {
    // The copy's parent: the copy of this record's parent when there is one.
    TOdrawContainerRecord* parent = ParentRecord;
    if (ParentRecord && ParentRecord->CopyTarget) parent = static_cast<TOdrawContainerRecord*>(ParentRecord->CopyTarget);
    // Made without a parent so that the constructor does not link the copy into a shape container;
    // parent, depth and read length are set by hand, and subclasses make the link in their own
    // DoCopyTo. CopyTarget is set before a container copies its children, since they look for
    // their new parent there.
    TOdrawRecord* copy = CreateLike(Header(), GroupCache, dwg, nullptr);
    copy->ParentRecord = parent;
    copy->depth_ = depth_;
    copy->ReadLength = ReadLength;
    CopyTarget = copy;
    return copy;
}

TOdrawRecord* TOdrawRecord::FindRoot() {
    // The root is the ancestor directly below the patriarch, or the record itself when it sits
    // there: for a picture inside a group, the outermost group. The patriarch, and a record
    // outside it, give null. Without a drawing cache a record counts as its own root.
    if (!DrawingCache) return this;
    for (TOdrawRecord* r = this; r; r = r->ParentRecord)
        if (r->ParentRecord && r->ParentRecord == DrawingCache->PatriarchRecord) return r;
    return nullptr;
}

TOdrawRecord* TOdrawRecord::CopyDwg(Integer rowOffset, Integer colOffset) {
    // Copies everything under the root, even when called on a record deep inside it, and appends
    // the result to the patriarch. The value returned is the copy of this record, found through
    // CopyTarget, and not the copied root.
    TOdrawContainerRecord* patriarch = Patriarch();
    TOdrawRecord* root = FindRoot();
    if (!patriarch || !root) Bad();
    std::unique_ptr<TOdrawRecord> copy(CopyTo(root, DrawingCache, rowOffset, colOffset));
    copy->ParentRecord = patriarch;
    patriarch->AddChild(std::move(copy));
    return CopyTarget;
}

void TOdrawRecord::IncNextPos(Int64& pos, Int64 count, TBreakList* breaks, Int64& realSize) const {
    // pos is the fill of the current BIFF body. With a limit M, pos M - 3 and 8 bytes to add, one
    // CONTINUE boundary closes a body of M bytes, pos becomes 5 and realSize grows by 12, four of
    // them for the new header. A body filled exactly to M opens nothing yet: WriteSplit, too,
    // writes a header only when more bytes follow.
    if (pos > Int64(MaxRecordDataSize)) RaiseWorkbook(ErrInternal);
    pos += count;
    realSize += count;
    while (pos > Int64(MaxRecordDataSize)) {
        pos -= Int64(MaxRecordDataSize);
        realSize += 4;
        if (breaks) breaks->Add(BiffIds::CONTINUE, Integer(MaxRecordDataSize));
    }
}

void TOdrawRecord::SplitRecords(Int64& nextPos, Int64& realSize, TBreakList* breaks, Integer& nextDwgId) const {
    // A positive nextDwgId asks for a new BIFF record before this header: the boundary closes the
    // body so far at nextPos bytes and costs four bytes of header. Setting it to -1 lets the
    // records that follow share that BIFF record. Without breaks the same walk only measures the
    // size.
    if (nextDwgId > 0) {
        if (breaks) breaks->Add(nextDwgId, Integer(nextPos));
        realSize += 4;
        nextPos = 0;
        nextDwgId = -1;
    }
    IncNextPos(nextPos, 8, breaks, realSize);
}

void TOdrawRecord::WriteNewRecord(TStream* stream, TBreakList& breaks) {
    Byte h[4];
    // Id and size are read for the current boundary, so IncCurrent has to come last; from then on
    // AcumSize gives the end of the record just opened.
    le::Store16(h, Word(breaks.CurrentId()));
    le::Store16(h + 2, Word(breaks.CurrentSize()));
    WriteChecked(stream, h, 4);
    breaks.IncCurrent();
}

void TOdrawRecord::CheckSplit(TStream* stream, TBreakList& breaks) {
    // Being past the planned boundary means that the planning walk and this one disagree on a
    // size. The headers already written would then be wrong, so writing stops with an error.
    const Int64 at = breaks.AcumSize();
    const Int64 pos = stream->Position();
    if (at < pos) RaiseWorkbook(ErrInternal);
    if (at == pos) WriteNewRecord(stream, breaks);
}

void TOdrawRecord::WriteSplit(TStream* stream, TBreakList& breaks, const Byte* data, Int64 count) {
    // Each round fills the space up to the next boundary. With 100 bytes to write and 30 left, it
    // writes 30, then the next BIFF header and the other 70. A count of zero writes nothing, not
    // even a header that is due.
    while (count > 0) {
        CheckSplit(stream, breaks);
        const Int64 room = breaks.AcumSize() - stream->Position();
        const Int64 piece = std::min(count, room);
        if (piece <= 0) RaiseWorkbook(ErrInternal);
        WriteChecked(stream, data, piece);
        data += piece;
        count -= piece;
    }
}

void TOdrawRecord::SaveToStream(TStream* stream, TBreakList& breaks) {
    if (!Loaded()) RaiseWorkbook(ErrOdrawNotLoaded);
    // The length is measured from the tree as it stands, less the 8 header bytes that
    // TotalSizeNoSplit includes. Only the header goes out here; subclasses continue with their
    // body or children.
    const Int64 size = TotalSizeNoSplit() - 8;
    if (size > 0xFFFFFFFFLL) RaiseWorkbook(ErrInternal);
    const std::array<Byte, 8> h = HeaderBytes(VerInstance, RecordType, Cardinal(size));
    WriteSplit(stream, breaks, h.data(), 8);
}

// ---- Data records -------------------------------------------------------------------------
TOdrawDataRecord::TOdrawDataRecord(const TOdrawRecordHeader& h, TOdrawDwgGroupCache* group, TOdrawDwgCache* dwg,
                                   TOdrawContainerRecord* parent)
    : TOdrawRecord(h, group, dwg, parent), Body(std::size_t(BodyLength)) {}

void TOdrawDataRecord::Load(const TBaseRecord*& record, std::size_t& pos) {
    // Can take several calls: a 100-byte body with 60 bytes at hand reads 60, returns unfinished
    // and takes the other 40 from the next data, since ReadLength marks where to go on. An empty
    // body leaves first, because having no bytes left would otherwise count as an error.
    if (BodyLength == 0) return;
    const UInt64 available = BytesLeft(record, pos);
    if (available == 0) Bad();
    const std::size_t n = std::size_t(std::min<UInt64>(available, UInt64(BodyLength - ReadLength)));
    ReadMem(record, pos, n, Body.data() + ReadLength);
    ReadLength += Integer(n);
}

void TOdrawDataRecord::SplitRecords(Int64& nextPos, Int64& realSize, TBreakList* breaks, Integer& nextDwgId) const {
    TOdrawRecord::SplitRecords(nextPos, realSize, breaks, nextDwgId);
    IncNextPos(nextPos, BodyLength, breaks, realSize);
}

void TOdrawDataRecord::SaveToStream(TStream* stream, TBreakList& breaks) {
    TOdrawRecord::SaveToStream(stream, breaks);
    WriteSplit(stream, breaks, Body.data(), Int64(Body.size()));
}

int TOdrawDataRecord::CompareRec(const TOdrawRecord* o) const {
    const int base = TOdrawRecord::CompareRec(o);
    if (base != 0) return base;
    const auto* other = dynamic_cast<const TOdrawDataRecord*>(o);
    if (!other || Body.empty()) return 0;
    const int c = std::memcmp(Body.data(), other->Body.data(), Body.size());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

TOdrawRecord* TOdrawDataRecord::DoCopyTo(TOdrawDwgCache* dwg, Integer rowOffset, Integer colOffset) {
    auto* copy = static_cast<TOdrawDataRecord*>(TOdrawRecord::DoCopyTo(dwg, rowOffset, colOffset));
    copy->Body = Body;
    return copy;
}

// ---- Containers ---------------------------------------------------------------------------
TOdrawContainerRecord::TOdrawContainerRecord(const TOdrawRecordHeader& h, TOdrawDwgGroupCache* group,
                                             TOdrawDwgCache* dwg, TOdrawContainerRecord* parent)
    : TOdrawRecord(h, group, dwg, parent) {}

void TOdrawContainerRecord::Load(const TBaseRecord*& record, std::size_t& pos) {
    if (pos > record->DataSize()) RaiseWorkbook(ErrExcelInvalid);
    // Takes up where the previous call stopped: a new header is read only when the last child is
    // complete, otherwise that child goes on loading. The loop ends when this container is full or
    // the data at hand is used up.
    while (!Loaded() && BytesLeft(record, pos) > 0) {
        if (Children.Count() == 0 || LastRecord()->Loaded()) {
            Byte raw[8];
            ReadMem(record, pos, 8, raw);
            const TOdrawRecordHeader h{le::Load16(raw), le::Load16(raw + 2), le::Load32(raw + 4)};
            // A child never reaches past what is left of this container.
            if (UInt64(h.Size) + 8 > UInt64(BodyLength - ReadLength)) Bad();
            std::unique_ptr<TOdrawRecord> child = CreateFromHeader(h, GroupCache, DrawingCache, this);
            Children.Add(child.release());
        }
        TOdrawRecord* last = LastRecord();
        last->Load(record, pos);
        // A child counts only when complete, and then with its header: a 20-byte body adds 28. The
        // space check above depends on it, as it compares the next child with what the finished
        // ones have left. AfterCreate waits until now because it may read the whole body.
        if (last->Loaded()) {
            ReadLength += Integer(last->TotalSizeNoSplit());
            last->AfterCreate();
        }
    }
}

void TOdrawContainerRecord::AddChild(std::unique_ptr<TOdrawRecord> child) {
    const Integer size = Integer(child->TotalSizeNoSplit());
    Children.Add(child.release());
    Resize(size);
}

void TOdrawContainerRecord::DeleteChild(int index) {
    // Measured before Delete, after which the child is gone.
    const Integer size = Integer(Children.Items(index)->TotalSizeNoSplit());
    Children.Delete(index);
    Resize(-size);
}

void TOdrawContainerRecord::Resize(Integer delta) {
    // Both lengths change together, so that Loaded stays true here and in all enclosing
    // containers. Adding a child with a 40-byte body raises both by 48 at each level up to the
    // top.
    for (TOdrawContainerRecord* p = this; p; p = p->ParentRecord) {
        p->BodyLength += delta;
        p->ReadLength += delta;
    }
}

TOdrawRecord* TOdrawContainerRecord::LastRecord() const {
    if (Children.Count() == 0) Bad();
    return Children.Items(Children.Count() - 1);
}

bool TOdrawContainerRecord::WaitingClientData(TClientDataKind& kind) const {
    // An object belongs to the drawing record read just before it, so the question goes down the
    // last child of each level. AssignClientData takes the same path and must be called while that
    // child is still the last.
    kind = TClientDataKind::None;
    if (Children.Count() == 0) return false;
    return LastRecord()->WaitingClientData(kind);
}

void TOdrawContainerRecord::AssignClientData(std::unique_ptr<TBaseClientData> data) {
    LastRecord()->AssignClientData(std::move(data));
}

void TOdrawContainerRecord::SplitRecords(Int64& nextPos, Int64& realSize, TBreakList* breaks,
                                         Integer& nextDwgId) const {
    // Header first, then the children in list order, exactly as SaveToStream writes them.
    TOdrawRecord::SplitRecords(nextPos, realSize, breaks, nextDwgId);
    for (int i = 0; i < Children.Count(); ++i) Children.Items(i)->SplitRecords(nextPos, realSize, breaks, nextDwgId);
}

void TOdrawContainerRecord::SaveToStream(TStream* stream, TBreakList& breaks) {
    TOdrawRecord::SaveToStream(stream, breaks);
    Children.SaveToStream(stream, breaks);
}

void TOdrawContainerRecord::ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos,
                                                     Integer colCount, const TSheetInfo& info, bool forced) {
    for (int i = 0; i < Children.Count(); ++i)
        Children.Items(i)->ArrangeInsertRowsAndCols(rowPos, rowCount, colPos, colCount, info, forced);
}

void TOdrawContainerRecord::ClearCopiedTo() {
    // Marks of an earlier copy have to be gone before the next one starts: DoCopyTo and the rules
    // take a CopyTarget that is set as part of the running copy.
    TOdrawRecord::ClearCopiedTo();
    for (int i = 0; i < Children.Count(); ++i) Children.Items(i)->ClearCopiedTo();
}

TOdrawRecord* TOdrawContainerRecord::FindRec(bool (*isKind)(const TOdrawRecord*)) const {
    for (int i = 0; i < Children.Count(); ++i)
        if (isKind(Children.Items(i))) return Children.Items(i);
    return nullptr;
}

TOdrawRecord* TOdrawContainerRecord::DoCopyTo(TOdrawDwgCache* dwg, Integer rowOffset, Integer colOffset) {
    // Held until every child is copied: a child that refuses its copy takes the copies made
    // so far with it.
    std::unique_ptr<TOdrawContainerRecord> copy(
        static_cast<TOdrawContainerRecord*>(TOdrawRecord::DoCopyTo(dwg, rowOffset, colOffset)));
    copy->Children.CopyFrom(&Children, dwg, rowOffset, colOffset);
    return copy.release();
}

Integer TOdrawSpContainerRecord::Row() const { return AnchorRecord ? AnchorRecord->Row() : 0; }
Integer TOdrawSpContainerRecord::Col() const { return AnchorRecord ? AnchorRecord->Col() : 0; }

TOdrawSpgrContainerRecord::TOdrawSpgrContainerRecord(const TOdrawRecordHeader& h, TOdrawDwgGroupCache* group,
                                                     TOdrawDwgCache* dwg, TOdrawContainerRecord* parent)
    : TOdrawContainerRecord(h, group, dwg, parent) {
    // A container is constructed before its children, so the first group container of a drawing is
    // the outermost one. Groups nested in it find the place taken and leave it alone.
    if (DrawingCache && !DrawingCache->PatriarchRecord) DrawingCache->PatriarchRecord = this;
}

TOdrawSpgrContainerRecord::~TOdrawSpgrContainerRecord() {
    // Children go first, while the patriarch is still known to them.
    Children.Clear();
    if (DrawingCache && DrawingCache->PatriarchRecord == this) DrawingCache->PatriarchRecord = nullptr;
}

TOdrawBStoreRecord::TOdrawBStoreRecord(const TOdrawRecordHeader& h, TOdrawDwgGroupCache* group, TOdrawDwgCache* dwg,
                                       TOdrawContainerRecord* parent)
    : TOdrawContainerRecord(h, group, dwg, parent) {
    if (!GroupCache) Bad();
    if (GroupCache->BStoreRecord) RaiseWorkbook(ErrDupBStore);
    GroupCache->BStoreRecord = this;
}

TOdrawBStoreRecord::~TOdrawBStoreRecord() {
    Children.Clear();
    if (GroupCache->BStoreRecord == this) GroupCache->BStoreRecord = nullptr;
}

TOdrawBSERecord* TOdrawBStoreRecord::Entry(Integer position) const {
    // Positions count from 1, so position 1 is child 0 and 0 is refused.
    if (position < 1 || position > Children.Count()) RaiseWorkbook(ErrExcelInvalid);
    auto* e = dynamic_cast<TOdrawBSERecord*>(Children.Items(position - 1));
    if (!e) RaiseWorkbook(ErrExcelInvalid);
    return e;
}

void TOdrawBStoreRecord::AddRef(Integer position) { Entry(position)->AddRef(); }

// Can delete the entry, which shifts the positions of those behind it. Shape properties therefore
// keep pointers and not positions.
void TOdrawBStoreRecord::Release(Integer position) { TOdrawBSERecord::Release(Entry(position)); }

void TOdrawBStoreRecord::SaveToStream(TStream* stream, TBreakList& breaks) {
    // Positions are settled only now, because sorting, inserting and deleting may have moved the
    // entries until here. TOdrawOPTRecord::SaveToStream copies StorePos into its body.
    for (int i = 0; i < Children.Count(); ++i)
        if (auto* e = dynamic_cast<TOdrawBSERecord*>(Children.Items(i))) e->StorePos = i + 1;
    // The store's instance is its number of entries, which adding and releasing change.
    VerInstance = Word(Children.Count() << 4 | Version());
    TOdrawContainerRecord::SaveToStream(stream, breaks);
}

TOdrawSolverContainerRecord::TOdrawSolverContainerRecord(const TOdrawRecordHeader& h, TOdrawDwgGroupCache* group,
                                                         TOdrawDwgCache* dwg, TOdrawContainerRecord* parent)
    : TOdrawContainerRecord(h, group, dwg, parent) {
    if (DrawingCache) {
        if (DrawingCache->SolverRecord) RaiseWorkbook(ErrDupSolver);
        DrawingCache->SolverRecord = this;
    }
}

TOdrawSolverContainerRecord::~TOdrawSolverContainerRecord() {
    Children.Clear();
    if (DrawingCache && DrawingCache->SolverRecord == this) DrawingCache->SolverRecord = nullptr;
}

void TOdrawSolverContainerRecord::DeleteRef(const TOdrawSPRecord* shape) {
    // Runs backwards because DeleteChild moves the later children down by one. A rule answers true
    // when it has lost the shape it cannot do without.
    for (int i = Children.Count() - 1; i >= 0; --i) {
        auto* rule = dynamic_cast<TRuleRecord*>(Children.Items(i));
        if (rule && rule->DeleteRef(shape)) DeleteChild(i);
    }
}

void TOdrawSolverContainerRecord::FixPointers() {
    // Belongs after the whole drawing is loaded: the rules look their shapes up by id, and one not
    // yet read would be taken as absent.
    for (int i = 0; i < Children.Count(); ++i)
        if (auto* rule = dynamic_cast<TRuleRecord*>(Children.Items(i))) rule->FixPointers();
}

void TOdrawSolverContainerRecord::ArrangeCopyRowsAndCols() {
    // The count is taken beforehand because a rule that copies itself appends the copy to this
    // very list; with a live count the loop would visit the copies too.
    const int n = Children.Count();
    for (int i = 0; i < n; ++i)
        if (auto* rule = dynamic_cast<TRuleRecord*>(Children.Items(i))) rule->ArrangeCopyRowsAndCols();
}

// ---- Counters -----------------------------------------------------------------------------
TOdrawDggRecord::TOdrawDggRecord(const TOdrawRecordHeader& h, TOdrawDwgGroupCache* group, TOdrawDwgCache* dwg,
                                 TOdrawContainerRecord* parent)
    : TOdrawDataRecord(h, group, dwg, parent) {
    if (BodyLength < 16 || !GroupCache) Bad();
    if (GroupCache->DggRecord) RaiseWorkbook(ErrDupDgg);
    GroupCache->DggRecord = this;
}

TOdrawDggRecord::TOdrawDggRecord(TOdrawDwgGroupCache* group, TOdrawDwgCache* dwg, TOdrawContainerRecord* parent)
    : TOdrawDggRecord(NewHeader(0, ftDgg, 24), group, dwg, parent) {
    const Cardinal values[6] = {1, 2, 1, 1, 1, 1};
    for (int i = 0; i < 6; ++i) Set32(std::size_t(4 * i), values[i]);
    // Marks a record built in memory as complete; without it Loaded would be false and
    // SaveToStream would refuse the record. The other constructors that fill their own body do the
    // same.
    ReadLength = BodyLength;
}

TOdrawDggRecord::~TOdrawDggRecord() {
    if (GroupCache->DggRecord == this) GroupCache->DggRecord = nullptr;
}

TOdrawDgRecord::TOdrawDgRecord(const TOdrawRecordHeader& h, TOdrawDwgGroupCache* group, TOdrawDwgCache* dwg,
                               TOdrawContainerRecord* parent)
    : TOdrawDataRecord(h, group, dwg, parent) {
    if (BodyLength < 8) Bad();
    if (DrawingCache) {
        if (DrawingCache->DgRecord) RaiseWorkbook(ErrDupDg);
        DrawingCache->DgRecord = this;
    }
}

TOdrawDgRecord::TOdrawDgRecord(Cardinal shapeCount, Cardinal lastShapeId, TOdrawDwgGroupCache* group,
                               TOdrawDwgCache* dwg, TOdrawContainerRecord* parent)
    : TOdrawDgRecord(NewHeader(0x0010, ftDg, 8), group, dwg, parent) {
    Set32(0, shapeCount);
    Set32(4, lastShapeId);
    ReadLength = BodyLength;
}

TOdrawDgRecord::~TOdrawDgRecord() {
    if (DrawingCache && DrawingCache->DgRecord == this) DrawingCache->DgRecord = nullptr;
}

Cardinal TOdrawDgRecord::IncMaxShapeId() {
    // Offset 4 holds the highest shape id and offset 0 the number of shapes. With 3 shapes and
    // 1027 as the highest id, the call leaves 4 and 1028 and returns 1028 for the new shape.
    Set32(4, Get32(4) + 1);
    Set32(0, Get32(0) + 1);
    return Get32(4);
}

// ---- Shapes -------------------------------------------------------------------------------
TOdrawSPRecord::TOdrawSPRecord(const TOdrawRecordHeader& h, TOdrawDwgGroupCache* group, TOdrawDwgCache* dwg,
                               TOdrawContainerRecord* parent)
    : TOdrawDataRecord(h, group, dwg, parent) {
    if (BodyLength < 8) Bad();
    // Only a shape container holds a shape atom.
    auto* shape = dynamic_cast<TOdrawSpContainerRecord*>(parent);
    if (parent && !shape) Bad();
    // The shape enters the cache before its body is read, so its id is not known yet. Sorting
    // therefore has to wait until a search asks for it.
    if (DrawingCache && DrawingCache->ShapeCache) DrawingCache->ShapeCache->Add(this);
    if (shape) shape->ShapeRecord = this;
}

TOdrawSPRecord::TOdrawSPRecord(Word pre, Cardinal shapeId, Cardinal flags, TOdrawDwgGroupCache* group,
                               TOdrawDwgCache* dwg, TOdrawContainerRecord* parent)
    : TOdrawSPRecord(NewHeader(pre, ftSp, 8), group, dwg, parent) {
    Set32(0, shapeId);
    Set32(4, flags);
    ReadLength = BodyLength;
}

TOdrawSPRecord::~TOdrawSPRecord() {
    TOdrawDwgCache* c = DrawingCache;
    // When the whole drawing is closing, the bookkeeping is skipped. Otherwise the count, the
    // rules, the index and the container must all let go of this shape, or they would keep a
    // dangling pointer or a wrong number.
    if (!c || c->Closing) return;
    if (c->DgRecord) c->DgRecord->DecShapeCount();
    if (c->SolverRecord) c->SolverRecord->DeleteRef(this);
    if (c->ShapeCache) c->ShapeCache->Remove(this);
    if (auto* shape = dynamic_cast<TOdrawSpContainerRecord*>(ParentRecord); shape && shape->ShapeRecord == this)
        shape->ShapeRecord = nullptr;
}

TOdrawRecord* TOdrawSPRecord::DoCopyTo(TOdrawDwgCache* dwg, Integer rowOffset, Integer colOffset) {
    auto* copy = static_cast<TOdrawSPRecord*>(TOdrawDataRecord::DoCopyTo(dwg, rowOffset, colOffset));
    if (auto* shape = dynamic_cast<TOdrawSpContainerRecord*>(copy->ParentRecord)) shape->ShapeRecord = copy;
    // Two shapes of one drawing must not share an id, so a copy within the drawing gets a new one.
    // A copy into another drawing keeps the source's id.
    if (dwg == DrawingCache && dwg && dwg->DgRecord) copy->Set32(0, dwg->DgRecord->IncMaxShapeId());
    return copy;
}

TOdrawClientAnchorRecord::TOdrawClientAnchorRecord(const TOdrawRecordHeader& h, TOdrawDwgGroupCache* group,
                                                   TOdrawDwgCache* dwg, TOdrawContainerRecord* parent)
    : TOdrawDataRecord(h, group, dwg, parent) {
    if (BodyLength < 18) Bad();
    auto* shape = dynamic_cast<TOdrawSpContainerRecord*>(parent);
    if (parent && !shape) Bad();
    if (DrawingCache && DrawingCache->AnchorCache) DrawingCache->AnchorCache->Add(this);
    if (shape) shape->AnchorRecord = this;
}

TOdrawClientAnchorRecord::TOdrawClientAnchorRecord(const TClientAnchor& anchor, TOdrawDwgGroupCache* group,
                                                   TOdrawDwgCache* dwg, TOdrawContainerRecord* parent)
    : TOdrawClientAnchorRecord(NewHeader(0, ftClientAnchor, 18), group, dwg, parent) {
    SetAnchor(anchor);
    ReadLength = BodyLength;
}

TOdrawClientAnchorRecord::~TOdrawClientAnchorRecord() {
    if (DrawingCache && !DrawingCache->Closing && DrawingCache->AnchorCache) DrawingCache->AnchorCache->Remove(this);
    if (auto* shape = dynamic_cast<TOdrawSpContainerRecord*>(ParentRecord); shape && shape->AnchorRecord == this)
        shape->AnchorRecord = nullptr;
}

TClientAnchor TOdrawClientAnchorRecord::GetAnchor() const {
    Word w[9];
    for (int i = 0; i < 9; ++i) w[i] = le::Load16(&Body[std::size_t(2 * i)]);
    // The braces fill TClientAnchor by position, so its members must stay in file order.
    return {w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8]};
}

void TOdrawClientAnchorRecord::SetAnchor(const TClientAnchor& a) {
    const Word w[9] = {a.Flag, a.Col1, a.Dx1, a.Row1, a.Dy1, a.Col2, a.Dx2, a.Row2, a.Dy2};
    for (int i = 0; i < 9; ++i) le::Store16(&Body[std::size_t(2 * i)], w[i]);
}

void TOdrawClientAnchorRecord::ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos,
                                                        Integer colCount, const TSheetInfo& info, bool forced) {
    // Anchors follow only changes made to the sheet they lie on.
    if (info.InsertSheet != info.FormulaSheet) return;
    TClientAnchor a = GetAnchor();
    // The low two bits say how the shape follows its cells: 0 moves and sizes, 2 only moves, 1 and
    // 3 stay put. With forced the anchor is treated as 2 whatever its flag, so it moves but keeps
    // its size.
    const int mode = forced ? 2 : a.Flag & 3;
    // Moves and sizes: each end on its own; an end inside a deleted range loses its offset.
    auto moveEnd = [](Word& at, Word& offset, Integer pos, Integer count, Integer maximum) {
        if (at < pos) return;
        // A negative count deletes from pos on. With pos 5 and count -3, an end at 6 gives 3,
        // which is before pos, so it lands on 5 with offset 0, while an end at 9 moves to 6 and
        // keeps its offset.
        if (at + count < pos) offset = 0;
        at = Word(Clamp(at + count, pos, maximum));
    };
    // Moves, keeps size: the last end follows the first.
    auto moveBlock = [](Word& first, Word& last, Integer pos, Integer count, Integer maximum) {
        if (first < pos) return;
        // With pos 5 and count -3, a block from 6 to 8 would start at 3, is held at 5 and so moved
        // by -1, which puts its end at 7. A block that starts before pos stays as it is, even when
        // pos lies inside it. At the far edge the end is held at the maximum, so the block can
        // shrink there.
        const Integer newFirst = Clamp(first + count, pos, maximum);
        last = Word(Clamp(last + (newFirst - first), newFirst, maximum));
        first = Word(newFirst);
    };
    if (mode == 0) {
        moveEnd(a.Row1, a.Dy1, rowPos, rowCount, 0xFFFF);
        moveEnd(a.Row2, a.Dy2, rowPos, rowCount, 0xFFFF);
        moveEnd(a.Col1, a.Dx1, colPos, colCount, 0xFF);
        moveEnd(a.Col2, a.Dx2, colPos, colCount, 0xFF);
    } else if (mode == 2) {
        moveBlock(a.Row1, a.Row2, rowPos, rowCount, 0xFFFF);
        moveBlock(a.Col1, a.Col2, colPos, colCount, 0xFF);
    } else {
        return;
    }
    SetAnchor(a);
}

bool TOdrawClientAnchorRecord::Inside(Integer firstRow, Integer lastRow, Integer firstCol, Integer lastCol) const {
    const TClientAnchor a = GetAnchor();
    return a.Row1 >= firstRow && a.Row2 <= lastRow && a.Col1 >= firstCol && a.Col2 <= lastCol;
}

bool TOdrawClientAnchorRecord::AllowCopy(Integer firstRow, Integer lastRow, Integer firstCol, Integer lastCol) const {
    // Shapes with flag 0 or 2 go along with copied cells. AllowDelete takes flag 0 only, so a
    // shape that moves without sizing outlives the cells under it.
    const int flag = GetAnchor().Flag & 3;
    return (flag == 0 || flag == 2) && Inside(firstRow, lastRow, firstCol, lastCol);
}

bool TOdrawClientAnchorRecord::AllowDelete(Integer firstRow, Integer lastRow, Integer firstCol, Integer lastCol) const {
    return (GetAnchor().Flag & 3) == 0 && Inside(firstRow, lastRow, firstCol, lastCol);
}

TOdrawRecord* TOdrawClientAnchorRecord::DoCopyTo(TOdrawDwgCache* dwg, Integer rowOffset, Integer colOffset) {
    auto* copy = static_cast<TOdrawClientAnchorRecord*>(TOdrawDataRecord::DoCopyTo(dwg, rowOffset, colOffset));
    if (auto* shape = dynamic_cast<TOdrawSpContainerRecord*>(copy->ParentRecord)) shape->AnchorRecord = copy;
    TClientAnchor a = copy->GetAnchor();
    a.Row1 = Word(a.Row1 + rowOffset);
    a.Row2 = Word(a.Row2 + rowOffset);
    a.Col1 = Word(a.Col1 + colOffset);
    a.Col2 = Word(a.Col2 + colOffset);
    copy->SetAnchor(a);
    return copy;
}

// ---- Client data --------------------------------------------------------------------------
TOdrawClientDataRecord::TOdrawClientDataRecord(const TOdrawRecordHeader& h, TOdrawDwgGroupCache* group,
                                               TOdrawDwgCache* dwg, TOdrawContainerRecord* parent)
    : TOdrawDataRecord(h, group, dwg, parent) {
    if (DrawingCache && DrawingCache->ObjCache) DrawingCache->ObjCache->Add(this);
}

TOdrawClientDataRecord::~TOdrawClientDataRecord() {
    if (DrawingCache && !DrawingCache->Closing && DrawingCache->ObjCache) DrawingCache->ObjCache->Remove(this);
}

bool TOdrawClientDataRecord::WaitingClientData(TClientDataKind& kind) const {
    kind = TClientDataKind::None;
    // An object is due from the moment the body is complete until one is assigned.
    if (!Loaded() || ObjectData) return false;
    kind = Kind();
    return true;
}

void TOdrawClientDataRecord::AssignClientData(std::unique_ptr<TBaseClientData> data) {
    ObjectData = std::move(data);
    if (ObjectData && DrawingCache && ObjectData->GetId() > DrawingCache->LastObjId)
        DrawingCache->LastObjId = ObjectData->GetId();
}

void TOdrawClientDataRecord::SplitRecords(Int64& nextPos, Int64& realSize, TBreakList* breaks,
                                          Integer& nextDwgId) const {
    TOdrawDataRecord::SplitRecords(nextPos, realSize, breaks, nextDwgId);
    // The object goes out as BIFF records of its own, so its size counts in realSize but not in
    // nextPos. Drawing data after it cannot go on in the old BIFF record; nextDwgId tells the next
    // SplitRecords to open a new one, and if nothing follows none is opened.
    if (ObjectData) realSize += ObjectData->TotalSize();
    nextDwgId = BiffIds::MSODRAWING;
}

void TOdrawClientDataRecord::SaveToStream(TStream* stream, TBreakList& breaks) {
    TOdrawDataRecord::SaveToStream(stream, breaks);
    if (!ObjectData) return;
    // The plan counts drawing bytes and their headers only. Moving the zero position by what the
    // object really wrote brings the next boundary back in line with the stream.
    const Int64 before = stream->Position();
    ObjectData->SaveToStream(stream);
    breaks.AddToZeroPos(stream->Position() - before);
}

void TOdrawClientDataRecord::ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos,
                                                      Integer colCount, const TSheetInfo& info, bool) {
    if (ObjectData) ObjectData->ArrangeInsertRowsAndCols(rowPos, rowCount, colPos, colCount, info);
}

TOdrawRecord* TOdrawClientDataRecord::DoCopyTo(TOdrawDwgCache* dwg, Integer rowOffset, Integer colOffset) {
    // Held until its object has moved: a chart link that cannot move refuses the copy, which
    // then goes with its object.
    std::unique_ptr<TOdrawClientDataRecord> copy(
        static_cast<TOdrawClientDataRecord*>(TOdrawDataRecord::DoCopyTo(dwg, rowOffset, colOffset)));
    if (ObjectData) {
        // The id is arranged before AssignClientData, which compares it with LastObjId, and only
        // for a copy within the same drawing. The move by rows and columns comes last, on the
        // object already held by the copy.
        std::unique_ptr<TBaseClientData> data = ObjectData->CopyTo();
        if (dwg == DrawingCache && dwg) data->ArrangeId(dwg->LastObjId);
        copy->AssignClientData(std::move(data));
        copy->ObjectData->ArrangeCopyRowsAndCols(rowOffset, colOffset);
    }
    return copy.release();
}

WideString TOdrawClientTextBoxRecord::GetValue() const {
    auto* txo = dynamic_cast<TTXO*>(ObjectData.get());
    return txo ? txo->GetValue() : WideString();
}

void TOdrawClientTextBoxRecord::SetValue(const WideString& text) {
    auto* txo = dynamic_cast<TTXO*>(ObjectData.get());
    if (!txo) Bad();
    txo->SetValue(text);
}

TOdrawSplitMenuRecord::TOdrawSplitMenuRecord(TOdrawDwgGroupCache* group, TOdrawDwgCache* dwg,
                                             TOdrawContainerRecord* parent)
    : TOdrawDataRecord(NewHeader(0x0040, ftSplitMenu, 16), group, dwg, parent) {
    const Cardinal colours[4] = {0x0800000D, 0x0800000C, 0x08000017, 0x100000F7};
    for (int i = 0; i < 4; ++i) Set32(std::size_t(4 * i), colours[i]);
    ReadLength = BodyLength;
}

// ---- Rules --------------------------------------------------------------------------------
namespace {
TOdrawSPRecord* FindShape(TOdrawDwgCache* c, Cardinal id) {
    int i;
    if (!c || !c->ShapeCache || !c->ShapeCache->Find(id, i)) return nullptr;
    return c->ShapeCache->Items(i);
}

TOdrawSPRecord* CopyOf(TOdrawSPRecord* shape) {
    // A shape that was not copied gives null, and the copied rule then stores 0 for it.
    return shape ? static_cast<TOdrawSPRecord*>(shape->CopyTarget) : nullptr;
}

// A copied rule goes to the end of the rule container.
void AppendToSolver(TOdrawRecord* rule) {
    TOdrawSolverContainerRecord* solver = rule->DrawingCache->SolverRecord;
    std::unique_ptr<TOdrawRecord> copy(TOdrawRecord::CopyTo(rule, rule->DrawingCache, 0, 0));
    copy->ParentRecord = solver;
    solver->AddChild(std::move(copy));
}
}  // namespace

TOdrawConnectorRuleRecord::TOdrawConnectorRuleRecord(const TOdrawRecordHeader& h, TOdrawDwgGroupCache* group,
                                                     TOdrawDwgCache* dwg, TOdrawContainerRecord* parent)
    : TRuleRecord(h, group, dwg, parent) {
    if (BodyLength < 16) Bad();
}

bool TOdrawConnectorRuleRecord::DeleteRef(const TOdrawSPRecord* shape) {
    // Clears each slot that names the shape, pointer and stored id together. Only the third slot
    // decides the answer: without it the rule is to be deleted, while a rule that lost one of the
    // first two stays with a 0 there.
    for (int k = 0; k < 3; ++k)
        if (Shapes[std::size_t(k)] == shape) {
            Shapes[std::size_t(k)] = nullptr;
            Set32(std::size_t(4 + 4 * k), 0);
        }
    return Shapes[2] == nullptr;
}

void TOdrawConnectorRuleRecord::FixPointers() {
    if (DrawingCache->SolverRecord) DrawingCache->SolverRecord->CheckMax(Get32(0));
    for (int k = 0; k < 3; ++k) Shapes[std::size_t(k)] = FindShape(DrawingCache, Get32(std::size_t(4 + 4 * k)));
}

void TOdrawConnectorRuleRecord::ArrangeCopyRowsAndCols() {
    if (Shapes[2] && Shapes[2]->CopyTarget && DrawingCache->SolverRecord) AppendToSolver(this);
}

TOdrawRecord* TOdrawConnectorRuleRecord::DoCopyTo(TOdrawDwgCache* dwg, Integer rowOffset, Integer colOffset) {
    auto* copy = static_cast<TOdrawConnectorRuleRecord*>(TRuleRecord::DoCopyTo(dwg, rowOffset, colOffset));
    for (int k = 0; k < 3; ++k) {
        // The ids are rewritten from the new shapes, so these must be copied before the rules. A
        // connection to a shape left behind becomes 0, rather than tying the copy to the original.
        copy->Shapes[std::size_t(k)] = CopyOf(Shapes[std::size_t(k)]);
        copy->Set32(std::size_t(4 + 4 * k), copy->Shapes[std::size_t(k)] ? copy->Shapes[std::size_t(k)]->ShapeId() : 0);
    }
    if (dwg && dwg->SolverRecord) copy->Set32(0, dwg->SolverRecord->IncMaxRuleId());
    return copy;
}

TOdrawOneShapeRuleRecord::TOdrawOneShapeRuleRecord(const TOdrawRecordHeader& h, TOdrawDwgGroupCache* group,
                                                   TOdrawDwgCache* dwg, TOdrawContainerRecord* parent)
    : TRuleRecord(h, group, dwg, parent) {
    if (BodyLength < 8) Bad();
}

bool TOdrawOneShapeRuleRecord::DeleteRef(const TOdrawSPRecord* shape) {
    // With a single shape at offset 4 the rule cannot outlive it, so the answer is true as soon as
    // that shape goes.
    if (RuleShape == shape) {
        RuleShape = nullptr;
        Set32(4, 0);
    }
    return RuleShape == nullptr;
}

void TOdrawOneShapeRuleRecord::FixPointers() {
    if (DrawingCache->SolverRecord) DrawingCache->SolverRecord->CheckMax(Get32(0));
    RuleShape = FindShape(DrawingCache, Get32(4));
}

void TOdrawOneShapeRuleRecord::ArrangeCopyRowsAndCols() {
    if (RuleShape && RuleShape->CopyTarget && DrawingCache->SolverRecord) AppendToSolver(this);
}

TOdrawRecord* TOdrawOneShapeRuleRecord::DoCopyTo(TOdrawDwgCache* dwg, Integer rowOffset, Integer colOffset) {
    auto* copy = static_cast<TOdrawOneShapeRuleRecord*>(TRuleRecord::DoCopyTo(dwg, rowOffset, colOffset));
    copy->RuleShape = CopyOf(RuleShape);
    copy->Set32(4, copy->RuleShape ? copy->RuleShape->ShapeId() : 0);
    if (dwg && dwg->SolverRecord) copy->Set32(0, dwg->SolverRecord->IncMaxRuleId());
    return copy;
}

// ---- Picture store entries ----------------------------------------------------------------
TOdrawBSERecord::TOdrawBSERecord(const TOdrawRecordHeader& h, TOdrawDwgGroupCache* group, TOdrawDwgCache* dwg,
                                 TOdrawContainerRecord* parent)
    : TOdrawDataRecord(h, group, dwg, parent) {
    if (BodyLength < 36) Bad();
}

// The count from the file is dropped: each properties record adds its own references when it is
// scanned, so the total reflects the users actually loaded.
void TOdrawBSERecord::AfterCreate() { Set32(24, 0); }

int TOdrawBSERecord::CompareRec(const TOdrawRecord* o) const {
    // Length first, then the 16 bytes at 2, where ConvertGraphicToBSE puts the MD5 digest of the
    // picture. Equal pictures are thus found without comparing their bytes, and the reference
    // count plays no part in the order.
    if (BodyLength != o->BodyLength) return BodyLength < o->BodyLength ? -1 : 1;
    const auto* other = dynamic_cast<const TOdrawBSERecord*>(o);
    if (!other) return TOdrawDataRecord::CompareRec(o);
    const int c = std::memcmp(&Body[2], &other->Body[2], 16);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

void TOdrawBSERecord::Release(TOdrawBSERecord* entry) {
    if (!entry) return;
    // n is the count before the call. From 2 it drops to 1 and the entry stays; from 1 it drops to
    // 0 and the entry is deleted from the store, so the caller's pointer is dead. With
    // FixedPositions an unused entry stays, so that the others keep their places.
    const Cardinal n = entry->References();
    if (n > 0) entry->Set32(24, n - 1);
    if (n > 1 || (entry->GroupCache && entry->GroupCache->FixedPositions)) return;
    TOdrawBStoreRecord* store = entry->GroupCache ? entry->GroupCache->BStoreRecord : nullptr;
    if (!store) return;
    const int i = store->Children.IndexOf(static_cast<TObject*>(entry));
    if (i >= 0) store->DeleteChild(i);
}

void TOdrawBSERecord::CopyFromData(const Byte* fixedPart, const Byte* pictureHeader, TStream* picture) {
    const Int64 size = picture->Size();
    if (Int64(BodyLength) != size + 44) RaiseWorkbook(ErrInternal);
    std::memcpy(Body.data(), fixedPart, 36);
    std::memcpy(Body.data() + 36, pictureHeader, 8);
    picture->Seek(0, soBeginning);
    picture->ReadBuffer(Body.data() + 44, size);
    ReadLength = BodyLength;
}

void TOdrawBSERecord::SaveGraphicToStream(TStream* stream, TBiffImgTypes& type) const {
    switch (Body[0]) {
    case 2: type = xli_Emf; break;
    case 3: type = xli_Wmf; break;
    case 5: type = xli_Jpeg; break;
    case 6: type = xli_Png; break;
    case 7: type = xli_Bmp; break;
    default: type = xli_Unknown; break;
    }
    // The picture record's own header says where its bytes are: after one id, or two when
    // its instance is odd, and the tag byte of bitmap kinds.
    if (BodyLength < 44) RaiseWorkbook(ErrExcelInvalid);
    const Word instance = Word(le::Load16(&Body[36]) >> 4);
    const Cardinal length = le::Load32(&Body[40]);
    // The check above keeps this subtraction from wrapping.
    if (UInt64(length) > UInt64(BodyLength - 44)) RaiseWorkbook(ErrExcelInvalid);
    const bool bitmap = type == xli_Jpeg || type == xli_Png || type == xli_Bmp;
    // A PNG with an even instance skips 16 + 1 = 17 bytes, with an odd one 33; a metafile skips 16
    // or 32 and starts at its own 34-byte header.
    const std::size_t skip = 16 + ((instance & 1) ? 16 : 0) + (bitmap ? 1 : 0);
    if (skip > length) RaiseWorkbook(ErrExcelInvalid);
    if (type == xli_Bmp) {
        const Byte header[14] = {'B', 'M'};
        WriteChecked(stream, header, 14);
    }
    if (type == xli_Emf || type == xli_Wmf) return SaveMetafile(stream, type, Body.data() + 44 + skip, length - skip);
    WriteChecked(stream, Body.data() + 44 + skip, Int64(length - skip));
}

namespace {
// The header before a stored metafile: its size, bounds, size in EMU, the size stored and
// how (0 deflated, 0xFE as is).
constexpr std::size_t MetafileHeaderSize = 34;
constexpr Cardinal PlaceableKey = 0x9AC6CDD7;
constexpr Int64 EmuPerInch = 914400;
}  // namespace

// A metafile given back as it was added: inflated, a WMF with its placeable header again.
void TOdrawBSERecord::SaveMetafile(TStream* stream, TBiffImgTypes type, const Byte* data, Cardinal length) {
    if (length < MetafileHeaderSize) RaiseWorkbook(ErrExcelInvalid);
    // The offsets are those MetafileOf writes: plain size at 0, bounds from 4 to 19, width and
    // height in EMU at 20 and 24, stored size at 28, compression at 32.
    const Cardinal size = le::Load32(data), saved = le::Load32(data + 28);
    const Byte compression = data[32];
    if (saved > length - MetafileHeaderSize) RaiseWorkbook(ErrExcelInvalid);
    const Byte* stored = data + MetafileHeaderSize;
    std::vector<Byte> plain;
    if (compression == 0) {
        // Deflate gives at most about 1,032 bytes for one: a larger size is no metafile of these bytes.
        if (UInt64(size) > UInt64(saved) * 1032 + 64 || !InflateBytes(stored, saved, size, plain))
            RaiseWorkbook(ErrExcelInvalid);
    } else {
        // The smaller of both sizes is taken, so that the copy stays within the stored bytes and
        // within the announced size.
        plain.assign(stored, stored + std::min(saved, size));
    }
    if (type == xli_Wmf) {
        const Integer left = Integer(le::Load32(data + 4)), top = Integer(le::Load32(data + 8));
        const Integer right = Integer(le::Load32(data + 12)), bottom = Integer(le::Load32(data + 16));
        const Integer emuWidth = Integer(le::Load32(data + 20));
        Int64 inch = 1440;
        // Works the units per inch back out of the EMU width: 1000 units on 914400 EMU give 1000.
        // Half the divisor is added to round to the nearest. The result has to fit a 16-bit field
        // and must not be 0, which MetafileOf would refuse. Without a usable width 1440 stays.
        if (emuWidth > 0 && right > left) inch = std::clamp<Int64>((Int64(right - left) * EmuPerInch + emuWidth / 2) / emuWidth, 1, 65535);
        Byte header[22] = {};
        le::Store32(header, PlaceableKey);
        le::Store16(header + 6, Word(left));
        le::Store16(header + 8, Word(top));
        le::Store16(header + 10, Word(right));
        le::Store16(header + 12, Word(bottom));
        le::Store16(header + 14, Word(inch));
        Word sum = 0;
        // The checksum is the exclusive or of the ten words before it, bytes 0 to 19, so all other
        // fields must be set by now.
        for (int i = 0; i < 10; ++i) sum ^= le::Load16(header + 2 * i);
        le::Store16(header + 20, sum);
        WriteChecked(stream, header, 22);
    }
    if (!plain.empty()) WriteChecked(stream, plain.data(), Int64(plain.size()));
}

namespace {
// The metafile a picture record holds (a WMF without its placeable header), its bounds and
// its size in EMU, from the header every writer puts first. A WMF without a placeable header
// tells no size and is refused, as is anything that is no metafile of the type.
std::vector<Byte> MetafileOf(const std::vector<Byte>& picture, TBiffImgTypes type, Byte header[MetafileHeaderSize]) {
    const std::size_t n = picture.size();
    const Byte* p = picture.data();
    Int64 bounds[4] = {}, width = 0, height = 0;
    std::vector<Byte> data;
    if (type == xli_Emf) {
        if (n < 88 || le::Load32(p) != 1 || le::Load32(p + 40) != 0x464D4520)
            RaiseWorkbook(ErrNotImplementedRecord, "Metafile picture without its EMF header");
        for (int i = 0; i < 4; ++i) bounds[i] = Integer(le::Load32(p + 8 + 4 * i));
        // The frame is in hundredths of a millimetre: 360 EMU each.
        width = (Int64(Integer(le::Load32(p + 32))) - Integer(le::Load32(p + 24))) * 360;
        // Taken as 64-bit numbers, so that neither the difference nor the product overflows. A
        // frame of 2540 units, one inch, gives 2540 * 360 = 914400 EMU.
        height = (Int64(Integer(le::Load32(p + 36))) - Integer(le::Load32(p + 28))) * 360;
        data = picture;
    } else {
        // 22 bytes of placeable header and at least 18 of the WMF's own must be there. A zero at
        // 14 is refused as well, since it is the divisor below.
        if (n < 22 + 18 || le::Load32(p) != PlaceableKey || le::Load16(p + 14) == 0)
            RaiseWorkbook(ErrNotImplementedRecord, "Metafile picture without its placeable header");
        for (int i = 0; i < 4; ++i) bounds[i] = std::int16_t(le::Load16(p + 6 + 2 * i));
        const Int64 inch = le::Load16(p + 14);
        // 2000 units at 1000 to the inch give 2000 * 914400 / 1000 = 1828800 EMU.
        width = (bounds[2] - bounds[0]) * EmuPerInch / inch;
        height = (bounds[3] - bounds[1]) * EmuPerInch / inch;
        data.assign(picture.begin() + 22, picture.end());
    }
    const std::vector<Byte> packed = DeflateBytes(data.data(), data.size());
    if (packed.empty() || data.size() > 0x7FFFFFFF) RaiseWorkbook(ErrInternal);
    le::Store32(header, Cardinal(data.size()));
    for (int i = 0; i < 4; ++i) le::Store32(header + 4 + 4 * i, Cardinal(bounds[i]));
    // Reversed bounds give a negative size, stored as 0; SaveMetafile then falls back to 1440
    // units per inch.
    le::Store32(header + 20, Cardinal(std::clamp<Int64>(width, 0, 0x7FFFFFFF)));
    le::Store32(header + 24, Cardinal(std::clamp<Int64>(height, 0, 0x7FFFFFFF)));
    le::Store32(header + 28, Cardinal(packed.size()));
    header[32] = 0;     // deflated
    header[33] = 0xFE;  // no filter
    return packed;
}
}  // namespace

// Lays an entry out as 36 fixed bytes, the 8-byte header of the picture record, a 16-byte digest
// and the picture: bitmap kinds behind one tag byte as given, metafiles deflated behind their
// 34-byte header. SaveGraphicToStream reads the same layout back. The entry returned is not in the
// store yet and has no references; StoreImg sees to both.
std::unique_ptr<TOdrawBSERecord> ConvertGraphicToBSE(const std::vector<Byte>& picture, TBiffImgTypes type,
                                                     TOdrawDwgGroupCache* group, TOdrawDwgCache* dwg) {
    // A picture of no known kind would be stored without its bytes: refused.
    if (type != xli_Jpeg && type != xli_Png && type != xli_Bmp && type != xli_Emf && type != xli_Wmf)
        RaiseWorkbook(ErrNotImplementedRecord, "Picture of an unknown kind");
    const bool metafile = type == xli_Emf || type == xli_Wmf;
    Byte metaHeader[MetafileHeaderSize] = {};
    const std::vector<Byte> packed = metafile ? MetafileOf(picture, type, metaHeader) : std::vector<Byte>();
    TMd5Stream md5;
    // The digest covers the picture as it was handed in, before a metafile is deflated, so the
    // same input yields the same key.
    WriteChecked(&md5, picture.data(), Int64(picture.size()));
    const std::array<Byte, 16> id = md5.GetDigest();
    TMemoryStream b;
    WriteChecked(&b, id.data(), 16);
    if (metafile) {
        WriteChecked(&b, metaHeader, Int64(MetafileHeaderSize));
        if (!packed.empty()) WriteChecked(&b, packed.data(), Int64(packed.size()));
    } else {
        const Byte tag = 0xFF;
        WriteChecked(&b, &tag, 1);
        WriteChecked(&b, picture.data(), Int64(picture.size()));
    }
    const Int64 blen = b.Size();
    if (blen + 44 > 0x7FFFFFFF) RaiseWorkbook(ErrInternal);
    Byte fixed[36] = {};
    fixed[0] = BiffImgConv[type];
    fixed[1] = 4;
    std::memcpy(fixed + 2, id.data(), 16);
    le::Store16(fixed + 18, 0x00FF);
    // A PNG of 1000 bytes has blen 16 + 1 + 1000 = 1017; with the picture header this field is
    // 1025, and the whole body is 1061.
    le::Store32(fixed + 20, Cardinal(blen + 8));
    // The instances in the table are even for the kinds accepted here, which tells
    // SaveGraphicToStream that a single 16-byte id comes first.
    const std::array<Byte, 8> pictureHeader = HeaderBytes(Word(BiffBlipSignConv[type] << 4), BiffBlipHeaderConv[type],
                                                          Cardinal(blen));
    auto bse = std::make_unique<TOdrawBSERecord>(
        NewHeader(Word(BiffImgConv[type] << 4 | 2), ftBSE, Cardinal(blen + 44)), group, dwg,
        group ? group->BStoreRecord : nullptr);
    bse->CopyFromData(fixed, pictureHeader.data(), &b);
    return bse;
}

// ---- Shape properties ---------------------------------------------------------------------
namespace {
struct TOptProp {
    Word Id;
    Cardinal Value;
};

std::vector<Byte> OptBody(std::initializer_list<TOptProp> props) {
    std::vector<Byte> b(props.size() * 6);
    std::size_t at = 0;
    for (const TOptProp& p : props) {
        le::Store16(&b[at], p.Id);
        le::Store32(&b[at + 2], p.Value);
        at += 6;
    }
    return b;
}
}  // namespace

TOdrawOPTRecord::TOdrawOPTRecord(const TOdrawRecordHeader& h, TOdrawDwgGroupCache* group, TOdrawDwgCache* dwg,
                                 TOdrawContainerRecord* parent)
    : TOdrawDataRecord(h, group, dwg, parent) {
    if (auto* shape = dynamic_cast<TOdrawSpContainerRecord*>(parent)) shape->OptRecord = this;
}

TOdrawOPTRecord::TOdrawOPTRecord(const std::vector<Byte>& picture, TBiffImgTypes type, const WideString& shapeName,
                                 TOdrawDwgGroupCache* group, TOdrawDwgCache* dwg, TOdrawContainerRecord* parent)
    : TOdrawOPTRecord(NewHeader(0x0043, ftOPT, Cardinal(26 + 2 * shapeName.size())), group, dwg, parent) {
    // AddImg returns a position from 0, the file counts from 1. The value is provisional:
    // SaveToStream overwrites it at offset 2 with the entry's final position, which is why the
    // picture must be the first property.
    const Integer position = AddImg(picture, type) + 1;
    std::vector<Byte> b = OptBody({{0x4104, Cardinal(position)},
                                   {0xC105, Cardinal(2 * shapeName.size() + 2)},
                                   {0x01BF, 0x00010000},
                                   {0x03BF, 0x00080000}});
    for (char16_t c : shapeName) {
        b.push_back(Byte(c));
        b.push_back(Byte(c >> 8));
    }
    b.push_back(0);
    b.push_back(0);
    // The new body must have the length announced in the header: 24 bytes of entries, the name and
    // 2 for the closing zero. A name of nine characters gives 24 + 18 + 2 = 44, the same as 26 +
    // 18.
    Body = std::move(b);
    ReadLength = BodyLength;
    ShapeName = shapeName;
    // AddImg counted the reference; a scan would count it twice.
    scanned_ = true;
}

TOdrawOPTRecord::TOdrawOPTRecord(TKind kind, TOdrawDwgGroupCache* group, TOdrawDwgCache* dwg,
                                 TOdrawContainerRecord* parent)
    : TOdrawOPTRecord(NewHeader(kind == TKind::Group ? 0x0033 : 0x0093, ftOPT, kind == TKind::Group ? 18 : 54), group,
                      dwg, parent) {
    // The number of entries must match the instance in the header, 3 for a group and 9 otherwise,
    // because AfterCreate takes the count from there: 3 * 6 = 18 bytes and 9 * 6 = 54.
    if (kind == TKind::Group)
        Body = OptBody({{0x00BF, 0x00080008}, {0x0181, 0x08000009}, {0x01C0, 0x08000040}});
    else
        Body = OptBody({{0x0080, 0},
                        {0x00BF, 0x00080008},
                        {0x0158, 0},
                        {0x0181, 0x08000050},
                        {0x0183, 0x08000050},
                        {0x01BF, 0x00110010},
                        {0x0201, 0},
                        {0x023F, 0x00030003},
                        {0x03BF, 0x000A0002}});
    ReadLength = BodyLength;
    AfterCreate();
}

TOdrawOPTRecord::~TOdrawOPTRecord() {
    if (DrawingCache && !DrawingCache->Closing) {
        for (TOdrawBSERecord* e : PictureRefs) TOdrawBSERecord::Release(e);
        if (DrawingCache->OPTCache) DrawingCache->OPTCache->Remove(this);
    }
    if (auto* shape = dynamic_cast<TOdrawSpContainerRecord*>(ParentRecord); shape && shape->OptRecord == this)
        shape->OptRecord = nullptr;
}

void TOdrawOPTRecord::Register() {
    if (DrawingCache && DrawingCache->OPTCache) DrawingCache->OPTCache->Add(this);
}

void TOdrawOPTRecord::AfterCreate() {
    // scanned_ makes this run once, as a second scan would count each reference again. Without an
    // index of pictures nothing is scanned at all.
    if (!DrawingCache || !DrawingCache->OPTCache || scanned_) return;
    scanned_ = true;
    const std::size_t size = Body.size();
    const std::size_t count = Instance();
    if (count * 6 > size) Bad();
    // Complex data follows the entries; each piece must lie inside the body.
    std::size_t complex = count * 6;
    for (std::size_t k = 0; k < count; ++k) {
        const Word prop = le::Load16(&Body[6 * k]);
        const Cardinal value = le::Load32(&Body[6 * k + 2]);
        // Bit 0x4000 without 0x8000 marks a value that is a picture's position in the store, from
        // 1, so the store has to be loaded already.
        if (!(prop & 0x8000) && (prop & 0x4000)) {
            TOdrawBStoreRecord* store = GroupCache ? GroupCache->BStoreRecord : nullptr;
            if (!store || value < 1 || value > Cardinal(store->Children.Count())) RaiseWorkbook(ErrExcelInvalid);
            TOdrawBSERecord* entry = store->Entry(Integer(value));
            entry->AddRef();
            PictureRefs.push_back(entry);
            // Remembers where the value sits, so that saving can put the final position there:
            // entry 1 has it at 6 + 2 = 8.
            PictureRefOffsets.push_back(Cardinal(6 * k + 2));
            // Only the first picture registers the record, so a record with several appears once
            // in the index and one without pictures not at all.
            if (PictureRefs.size() == 1) Register();
        }
        if (prop & 0x8000) {
            // complex never passes size, so the subtraction cannot wrap. With 4 entries in 44
            // bytes it starts at 24, and a value of up to 20 is accepted.
            if (value > size - complex) Bad();
            // The mask removes the two flag bits, leaving the property's number. The name ends at
            // the first zero or at the end of its piece, and an odd last byte is ignored.
            if ((prop & 0x3FFF) == 0x0380) {
                ShapeName.clear();
                for (std::size_t i = 0; i + 1 < value; i += 2) {
                    const char16_t c = char16_t(le::Load16(&Body[complex + i]));
                    if (c == 0) break;
                    ShapeName.push_back(c);
                }
            }
            complex += value;
        }
    }
}

void TOdrawOPTRecord::SaveToStream(TStream* stream, TBreakList& breaks) {
    Assert(PictureRefs.size() == PictureRefOffsets.size(), ErrInternal);
    for (std::size_t k = 0; k < PictureRefs.size(); ++k) Set32(PictureRefOffsets[k], Cardinal(PictureRefs[k]->StorePos));
    TOdrawDataRecord::SaveToStream(stream, breaks);
}

Integer TOdrawOPTRecord::AddImg(const std::vector<Byte>& picture, TBiffImgTypes type) {
    Integer index = 0;
    TOdrawBSERecord* stored = StoreImg(picture, type, index);
    if (PictureRefs.empty()) Register();
    PictureRefs.push_back(stored);
    PictureRefOffsets.push_back(Cardinal(2));  // a new picture's first property holds it
    return index;
}

TOdrawBSERecord* TOdrawOPTRecord::StoreImg(const std::vector<Byte>& picture, TBiffImgTypes type, Integer& index) {
    TOdrawBStoreRecord* store = GroupCache ? GroupCache->BStoreRecord : nullptr;
    Assert(store != nullptr, ErrBStoreNil);
    std::unique_ptr<TOdrawBSERecord> entry = ConvertGraphicToBSE(picture, type, GroupCache, DrawingCache);
    index = 0;
    bool found = false;
    // With FixedPositions the entries may not be sorted, so they are compared in turn, and a new
    // picture ends up behind the last. Otherwise Find sorts the store and gives the place that
    // keeps the order.
    if (GroupCache->FixedPositions)
        while (index < store->Children.Count() && !(found = store->Children.Items(index)->CompareRec(entry.get()) == 0))
            ++index;
    else
        found = store->Children.Find(entry.get(), index);
    if (!found) {
        // Children.Insert does not touch the lengths as AddChild would, so Resize is called by
        // hand, with the size taken before the pointer is given up.
        const Integer size = Integer(entry->TotalSizeNoSplit());
        store->Children.Insert(index, entry.release());
        store->Resize(size);
    }
    auto* stored = static_cast<TOdrawBSERecord*>(store->Children.Items(index));
    // When an equal picture was found, the new entry is dropped on return and the stored one
    // simply gains a user.
    stored->AddRef();
    return stored;
}

// The record stays registered as it is: only its reference changes, after the new entry is
// in the store, so that a refused picture leaves it whole.
void TOdrawOPTRecord::ReplaceImg(const std::vector<Byte>& picture, TBiffImgTypes type) {
    if (PictureRefs.size() != 1) RaiseWorkbook(ErrProcessingOdraw);
    TOdrawBSERecord* old = PictureRefs[0];
    Integer index = 0;
    PictureRefs[0] = StoreImg(picture, type, index);
    // Released only after the new reference is counted: replacing a picture by itself goes from 1
    // to 2 and back to 1, so the entry is not deleted in between.
    TOdrawBSERecord::Release(old);
}

void TOdrawOPTRecord::ChangeRef(TOdrawBSERecord* entry) {
    if (PictureRefs.size() != 1) RaiseWorkbook(ErrProcessingOdraw);
    if (entry == PictureRefs[0]) return;
    entry->AddRef();
    TOdrawBSERecord::Release(PictureRefs[0]);
    PictureRefs[0] = entry;
}

void TOdrawOPTRecord::GetImageFromStream(TStream* stream, TBiffImgTypes& type) const {
    if (PictureRefs.size() != 1) RaiseWorkbook(ErrProcessingOdraw);
    PictureRefs[0]->SaveGraphicToStream(stream, type);
}

TOdrawSpContainerRecord* TOdrawOPTRecord::RootShape() const {
    // Null without a patriarch, and also inside a shape group, where the root is a group container
    // and the cast fails. The anchor methods then read zeros or change nothing.
    if (!Patriarch()) return nullptr;
    return dynamic_cast<TOdrawSpContainerRecord*>(const_cast<TOdrawOPTRecord*>(this)->FindRoot());
}

TClientAnchor TOdrawOPTRecord::GetAnchor() const {
    TOdrawSpContainerRecord* shape = RootShape();
    return shape && shape->AnchorRecord ? shape->AnchorRecord->GetAnchor() : TClientAnchor{};
}

void TOdrawOPTRecord::SetAnchor(const TClientAnchor& anchor) {
    TOdrawSpContainerRecord* shape = RootShape();
    if (shape && shape->AnchorRecord) shape->AnchorRecord->SetAnchor(anchor);
}

// A picture inside a shape group answers row and column 0 rather than failing a cast.
Integer TOdrawOPTRecord::Row() const {
    TOdrawSpContainerRecord* shape = RootShape();
    return shape ? shape->Row() : 0;
}

Integer TOdrawOPTRecord::Col() const {
    TOdrawSpContainerRecord* shape = RootShape();
    return shape ? shape->Col() : 0;
}

TOdrawRecord* TOdrawOPTRecord::DoCopyTo(TOdrawDwgCache* dwg, Integer rowOffset, Integer colOffset) {
    auto* copy = static_cast<TOdrawOPTRecord*>(TOdrawDataRecord::DoCopyTo(dwg, rowOffset, colOffset));
    copy->scanned_ = true;
    if (auto* shape = dynamic_cast<TOdrawSpContainerRecord*>(copy->ParentRecord)) shape->OptRecord = copy;
    copy->PictureRefs = PictureRefs;
    copy->PictureRefOffsets = PictureRefOffsets;
    copy->ShapeName = ShapeName;
    // The copy shares the source's store entries, and each pointer counts as one more user,
    // because the copy's destructor will release it. scanned_ was set above so that no later scan
    // counts them again.
    for (TOdrawBSERecord* e : PictureRefs) e->AddRef();
    if (!PictureRefs.empty()) copy->Register();
    return copy;
}
