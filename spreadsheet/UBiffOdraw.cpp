/*
 * Loads, edits and saves two trees of drawing records: the one a workbook's drawings share, and
 * the one of a single drawing. Input comes as a chain of BIFF records: ReadRoot makes the root
 * container, and the load loops feed it bytes until it reports itself loaded. WriteTree does the
 * reverse, cutting the tree into records again. The editing methods reach shapes through the lists
 * in the cache rather than by walking the tree, so the cache is reset before a tree is built. A
 * drawing needs its group for loading and for adding pictures or comments.
 */
#include "spreadsheet/UBiffOdraw.h"

#include "platform/rtl/Assert.h"
#include "platform/rtl/ScopeExit.h"
#include "spreadsheet/UBiffClientData.h"

using namespace BiffMessages;

namespace {
// A missing header is an error and not a normal end, because the callers ask for a record only
// while the tree is still incomplete.
std::unique_ptr<TBaseRecord> ReadNext(TStream* stream) {
    TRecordHeader h;
    if (!ReadRecordHeader(stream, h)) RaiseWorkbook(ErrExcelInvalid);
    return LoadRecord(stream, h);
}

// The root container from the first record's first 8 bytes. Its length is bounded by what
// the record chain and the stream still hold.
std::unique_ptr<TOdrawContainerRecord> ReadRoot(TStream* stream, const TBaseRecord*& at, std::size_t& pos,
                                                TOdrawDwgGroupCache* group, TOdrawDwgCache* dwg) {
    // at and pos belong to the caller, whose Load calls go on from where this header ends.
    Byte raw[8];
    ReadMem(at, pos, 8, raw);
    const TOdrawRecordHeader h{le::Load16(raw), le::Load16(raw + 2), le::Load32(raw + 4)};
    if (!TOdrawRecord::IsContainer(h.Pre)) RaiseWorkbook(ErrExcelInvalid);
    // A negative difference counts as 0; cast to unsigned as it is, it would become a huge room
    // and let any length through.
    const UInt64 room = BytesLeft(at, pos) + UInt64(std::max<Int64>(0, stream->Size() - stream->Position()));
    if (h.Size > room) RaiseWorkbook(ErrBadOdrawRecord);
    return std::make_unique<TOdrawContainerRecord>(h, group, dwg, nullptr);
}

// Writes (with a stream) or sizes a tree cut into BIFF records of the id.
Int64 WriteTree(TOdrawContainerRecord* root, TStream* stream, Integer id) {
    // A drawing without a tree takes no bytes, so SaveToStream writes nothing and TotalSize gives
    // 0.
    if (!root) return 0;
    Int64 nextPos = 0, realSize = 0;
    Integer nextId = id;
    // Sizing runs the same SplitRecords as saving, only without collecting breaks, so the size
    // told beforehand matches what is written later.
    if (!stream) {
        root->SplitRecords(nextPos, realSize, nullptr, nextId);
        return realSize;
    }
    // The break list is based on the stream's position, so it has to be made before the first byte
    // is written.
    TBreakList breaks(stream->Position());
    root->SplitRecords(nextPos, realSize, &breaks, nextId);
    breaks.Add(0, Integer(nextPos));
    const Int64 start = stream->Position();
    root->SaveToStream(stream, breaks);
    // The bytes written must equal the computed size, since TotalSize has given callers that same
    // figure.
    if (stream->Position() - start != realSize) RaiseWorkbook(ErrInternal);
    return realSize;
}

// The four low bits of 0x000F are the container mark that AddKeptReferences also tests. The length
// starts at 0 because the container is made without children.
TOdrawRecordHeader NewContainer(Word id) { return {0x000F, id, 0}; }

// These four tests are handed to FindRec. They go by the record's class, not its id, and are false
// for null.
bool IsDgg(const TOdrawRecord* r) { return dynamic_cast<const TOdrawDggRecord*>(r); }
bool IsBStore(const TOdrawRecord* r) { return dynamic_cast<const TOdrawBStoreRecord*>(r); }
bool IsOPT(const TOdrawRecord* r) { return dynamic_cast<const TOdrawOPTRecord*>(r); }
bool IsSplitMenu(const TOdrawRecord* r) { return dynamic_cast<const TOdrawSplitMenuRecord*>(r); }

// A white pixel as a device-independent bitmap: what an empty picture shows.
std::vector<Byte> EmptyBitmap() {
    // Bytes 0 to 39 are the header, 40 to 47 the two palette entries, and the pixel row starts at
    // 48. The row stays zero, so its one pixel picks entry 0, which is white.
    std::vector<Byte> b(54, 0);
    le::Store32(&b[0], 40);
    le::Store32(&b[4], 1);
    le::Store32(&b[8], 1);
    le::Store16(&b[12], 1);
    le::Store16(&b[14], 1);
    // Pixels per metre in both directions: 2834 * 0.0254 is about 72 per inch.
    le::Store32(&b[24], 2834);
    le::Store32(&b[28], 2834);
    le::Store32(&b[40], 0x00FFFFFF);  // palette: white, then black
    return b;
}

// Keeps the later casts to Word from wrapping: row 65536 would otherwise turn into row 0.
void CheckPosition(const TImageProperties& p) {
    for (Integer row : {p.Row1, p.Row2})
        if (row < 0 || row > 0xFFFF) RaiseWorkbook(ErrXlsIndexOutBounds, row, "Row", 0, 0xFFFF);
    for (Integer col : {p.Col1, p.Col2})
        if (col < 0 || col > 0xFF) RaiseWorkbook(ErrXlsIndexOutBounds, col, "Column", 0, 0xFF);
}
}  // namespace

TClientAnchor PictureAnchor(const TImageProperties& p, TDreAnchorType anchorType) {
    CheckPosition(p);
    // Any type other than the two named here gets 0. Comments, which use at_DontMoveAndDontResize,
    // get 3.
    const Word flag = anchorType == at_MoveAndDontResize ? 2 : anchorType == at_DontMoveAndDontResize ? 3 : 0;
    return TClientAnchor{flag,         Word(p.Col1), Word(p.dx1), Word(p.Row1), Word(p.dy1),
                         Word(p.Col2), Word(p.dx2), Word(p.Row2), Word(p.dy2)};
}

// ---- TDrawingGroup ------------------------------------------------------------------------
TDrawingGroup::~TDrawingGroup() { Clear(); }

// Closing is set just while the tree is destroyed. It is lowered again because the cache outlives
// the tree and serves the next one loaded.
void TDrawingGroup::Clear() {
    cache_.GroupDrawing.Closing = true;
    container_.reset();
    cache_.GroupDrawing.Closing = false;
}

void TDrawingGroup::LoadFromStream(TStream* stream, std::unique_ptr<TBaseRecord> first) {
    if (container_) RaiseWorkbook(ErrExcelInvalid);
    // Any exception below leaves the group empty instead of half loaded; the last line of the
    // method calls this off.
    auto failed = ScopeExit([&] { Clear(); });
    std::unique_ptr<TBaseRecord> current = std::move(first);
    const TBaseRecord* at = current.get();
    std::size_t pos = 0;
    container_ = ReadRoot(stream, at, pos, &cache_, &cache_.GroupDrawing);
    // One tree may span several records. Each time the current one is used up, the next must again
    // be an MSODRAWINGGROUP record.
    while (!container_->Loaded()) {
        if (BytesLeft(at, pos) == 0) {
            current = ReadNext(stream);
            if (current->Id() != BiffIds::MSODRAWINGGROUP) RaiseWorkbook(ErrExcelInvalid);
            // Assigning current freed the record at pointed to, so at and pos are set anew before
            // they are used.
            at = current.get();
            pos = 0;
        }
        container_->Load(at, pos);
    }
    failed.Release();
}

void TDrawingGroup::SaveToStream(TStream* stream) { WriteTree(container_.get(), stream, BiffIds::MSODRAWINGGROUP); }

Int64 TDrawingGroup::TotalSize() const { return WriteTree(container_.get(), nullptr, BiffIds::MSODRAWINGGROUP); }

// Adds only what is lacking, so it can run before every insertion, on a loaded group as well as on
// an empty one. A new group gets its children in the order written here.
void TDrawingGroup::EnsureDwgGroup() {
    TOdrawDwgCache* dwg = &cache_.GroupDrawing;
    if (!container_) container_ = std::make_unique<TOdrawContainerRecord>(NewContainer(0xF000), &cache_, dwg, nullptr);
    TOdrawContainerRecord* c = container_.get();
    if (!c->FindRec(IsDgg)) c->AddChild(std::make_unique<TOdrawDggRecord>(&cache_, dwg, c));
    if (!c->FindRec(IsBStore))
        c->AddChild(std::make_unique<TOdrawBStoreRecord>(TOdrawRecordHeader{0x002F, 0xF001, 0}, &cache_, dwg, c));
    if (!c->FindRec(IsOPT))
        c->AddChild(std::make_unique<TOdrawOPTRecord>(TOdrawOPTRecord::TKind::Group, &cache_, dwg, c));
    if (!c->FindRec(IsSplitMenu)) c->AddChild(std::make_unique<TOdrawSplitMenuRecord>(&cache_, dwg, c));
}

// Does nothing until the group has its Dgg record; AddImage and AddNewComment call EnsureDwgGroup
// beforehand, which provides it.
void TDrawingGroup::AddDwg() {
    if (cache_.DggRecord) cache_.DggRecord->AddDwg();
}

// Drawings kept as raw bytes name store entries by position, and sorting would make those numbers
// point to other pictures. FixedPositions, set by AddKeptReferences, prevents that.
void TDrawingGroup::SortStore() {
    if (cache_.BStoreRecord && !cache_.FixedPositions) cache_.BStoreRecord->Children.Sort();
}

// Walks the raw bytes of a drawing that is not loaded as a tree and adds a reference to each store
// entry its shapes name. A container is entered by stepping to its body, any other record is
// skipped by its length, so no recursion is needed.
void TDrawingGroup::AddKeptReferences(const std::vector<Byte>& drawing) {
    TOdrawBStoreRecord* store = cache_.BStoreRecord;
    if (!store) return;
    constexpr std::size_t MaxDepth = 64;
    const std::size_t n = drawing.size();
    std::vector<std::size_t> ends;  // of the open containers
    for (std::size_t pos = 0; pos + 8 <= n;) {
        while (!ends.empty() && pos >= ends.back()) ends.pop_back();
        const Word pre = le::Load16(&drawing[pos]), type = le::Load16(&drawing[pos + 2]);
        // The sum is made in 64 bits so that a length near 0xFFFFFFFF can't wrap, and the end is
        // cut to the size of the data.
        const std::size_t body = pos + 8, end = std::min<UInt64>(UInt64(body) + le::Load32(&drawing[pos + 4]), n);
        if ((pre & 0xF) == 0xF) {
            // Nesting deeper than this ends the walk; references added up to here remain.
            if (ends.size() >= MaxDepth) return;
            ends.push_back(end);
            pos = body;
            continue;
        }
        // The upper 12 bits of pre hold the property count, and each property takes 6 bytes: a
        // 2-byte id and a 4-byte value. With pre 0x0033 there are three, at body, body + 6 and
        // body + 12.
        if (type == 0xF00B)  // OPT: a property with the picture flag and no complex part names an entry
            for (std::size_t k = 0, count = pre >> 4; k < count && body + 6 * k + 6 <= end; ++k) {
                const Word id = le::Load16(&drawing[body + 6 * k]);
                const Cardinal value = le::Load32(&drawing[body + 6 * k + 2]);
                // Positions count from 1, and 0 names no entry. An id of 0x4104 with value 2 adds
                // a reference to the second entry; an id with 0x8000 set is passed over.
                if (!(id & 0x8000) && (id & 0x4000) && value >= 1 && value <= Cardinal(store->Children.Count())) {
                    store->AddRef(Integer(value));
                    cache_.FixedPositions = true;
                }
            }
        if (end <= pos) return;
        pos = end;
    }
}

// ---- TDrawing: reading and writing --------------------------------------------------------
TDrawing::~TDrawing() {
    // Unlike in Clear, the flag stays set, as the cache is destroyed together with the drawing.
    cache_.Closing = true;
    container_.reset();
}

void TDrawing::Clear() {
    cache_.Closing = true;
    // The tree goes before the cache is reset, so the cache's lists still exist while the records
    // are destroyed.
    container_.reset();
    cache_.Closing = false;
    cache_.Reset(false);
}

void TDrawing::LoadFromStream(TStream* stream, std::unique_ptr<TBaseRecord> first, TSST* sst) {
    Assert(group_ != nullptr, ErrDrawingGroupNil);
    if (container_) RaiseWorkbook(ErrExcelInvalid);
    auto failed = ScopeExit([&] { Clear(); });
    // Must come before ReadRoot: the records are built against this cache, and the code after the
    // loop uses ShapeCache without a test.
    cache_.Reset(true);
    std::unique_ptr<TBaseRecord> current = std::move(first);
    const TBaseRecord* at = current.get();
    std::size_t pos = 0;
    container_ = ReadRoot(stream, at, pos, group_->GetRecordCache(), &cache_);
    for (;;) {
        TClientDataKind kind;
        // Asked before Loaded is judged, because a tree can have all its own bytes and still wait
        // for the object data of its last shape. The loop ends only when neither is outstanding.
        const bool waiting = container_->WaitingClientData(kind);
        if (container_->Loaded() && !waiting) break;
        if (waiting) {
            // The shape's object data is the record after the drawing bytes.
            if (BytesLeft(at, pos) != 0) RaiseWorkbook(ErrExcelInvalid);
            std::unique_ptr<TBaseRecord> record = ReadNext(stream);
            const Word expected = kind == TClientDataKind::Obj ? BiffIds::OBJ : BiffIds::TXO;
            if (record->Id() != expected) RaiseWorkbook(ErrUnsupportedDrawing);
            std::unique_ptr<TBaseClientData> data;
            if (kind == TClientDataKind::Obj) {
                auto obj = std::make_unique<DOzObj>();
                obj->Globals = globals_;
                data = std::move(obj);
            } else {
                data = std::make_unique<TTXO>();
            }
            data->LoadFromStream(stream, std::move(record), sst);
            // Loading the object data may read past its end into following records. These are
            // taken out before data is handed to the container, and the drawing bytes go on from
            // them. Without any, the used-up record stays current and the next pass reads a new
            // one.
            std::unique_ptr<TBaseRecord> rest = std::move(data->RemainingRecords);
            container_->AssignClientData(std::move(data));
            if (rest) {
                current = std::move(rest);
                at = current.get();
                pos = 0;
            }
            continue;
        }
        if (BytesLeft(at, pos) == 0) {
            current = ReadNext(stream);
            if (current->Id() != BiffIds::MSODRAWING) RaiseWorkbook(ErrExcelInvalid);
            at = current.get();
            pos = 0;
        }
        container_->Load(at, pos);
    }
    // Sorting and resolving the solver's pointers wait until here because they need every shape of
    // the tree.
    cache_.ShapeCache->Sort();
    if (cache_.SolverRecord) cache_.SolverRecord->FixPointers();
    failed.Release();
}

void TDrawing::SaveToStream(TStream* stream) { WriteTree(container_.get(), stream, BiffIds::MSODRAWING); }

Int64 TDrawing::TotalSize() const { return WriteTree(container_.get(), nullptr, BiffIds::MSODRAWING); }

// The source must be another drawing, since this one is emptied first. The copied tree belongs to
// this drawing and registers in its cache.
void TDrawing::CopyFrom(const TDrawing& source) {
    Clear();
    if (source.cache_.AnchorCache) cache_.Reset(true);
    if (!source.container_) return;
    // Done before each copy, here and in CopyPass, so that no record still refers to its copy from
    // an earlier run.
    source.container_->ClearCopiedTo();
    container_.reset(static_cast<TOdrawContainerRecord*>(TOdrawRecord::CopyTo(source.container_.get(), &cache_, 0, 0)));
    if (cache_.ShapeCache) cache_.ShapeCache->Sort();
    if (cache_.SolverRecord && source.cache_.SolverRecord)
        cache_.SolverRecord->LastRuleId = source.cache_.SolverRecord->LastRuleId;
    // Reached only when a tree was copied; an empty source adds no drawing to the group.
    if (group_) group_->AddDwg();
}

// ---- Rows and columns ---------------------------------------------------------------------
void TDrawing::RemoveShape(TOdrawRecord* record) {
    // Takes any record of a shape, climbs to the patriarch's direct child that holds it and
    // deletes that child with everything in it. A record outside the patriarch raises an error.
    TOdrawContainerRecord* patriarch = cache_.PatriarchRecord;
    if (!patriarch) RaiseWorkbook(ErrBadOdrawRecord);
    TOdrawRecord* root = record->FindRoot();
    const int i = root ? patriarch->Children.IndexOf(static_cast<TObject*>(root)) : -1;
    if (i < 0) RaiseWorkbook(ErrBadOdrawRecord);
    patriarch->DeleteChild(i);
}

void TDrawing::DeleteAnchored(Integer firstRow, Integer lastRow, Integer firstCol, Integer lastCol) {
    if (!cache_.AnchorCache) return;
    // Runs backwards because RemoveShape shrinks the list. If five anchors become two at i = 4,
    // then i = 3 and i = 2 are passed over and the walk goes on at 1.
    for (int i = cache_.AnchorCache->Count() - 1; i >= 0; --i) {
        if (i >= cache_.AnchorCache->Count()) continue;  // a removed shape took several anchors
        TOdrawClientAnchorRecord* anchor = cache_.AnchorCache->Items(i);
        if (anchor->AllowDelete(firstRow, lastRow, firstCol, lastCol)) RemoveShape(anchor);
    }
}

void TDrawing::DeleteRows(Integer first, Integer count, const TSheetInfo& info) {
    // Deletes before shifting: once moved up, the anchors from below would lie in the deleted
    // range themselves. With first 10 and count 3, rows 10 to 12 are tested, then the rest moves
    // by -3.
    DeleteAnchored(first, first + count - 1, 0, 256);
    ArrangeInsertRowsAndCols(first, -count, 0, 0, info);
}

void TDrawing::DeleteCols(Integer first, Integer count, const TSheetInfo& info) {
    DeleteAnchored(0, 65536, first, first + count - 1);
    ArrangeInsertRowsAndCols(0, 0, first, -count, info);
}

void TDrawing::ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                        const TSheetInfo& info) {
    if (cache_.AnchorCache && info.InsertSheet == info.FormulaSheet)
        cache_.AnchorCache->ArrangeInsertRowsAndCols(rowPos, rowCount, colPos, colCount, info, false);
    // Objects are told of the change whichever sheet it is on, while anchors move only when the
    // two sheets in info are the same.
    if (cache_.ObjCache) cache_.ObjCache->ArrangeInsertRowsAndCols(rowPos, rowCount, colPos, colCount, info);
}

void TDrawing::ArrangeCopySheet(const TSheetInfo& info) {
    if (cache_.ObjCache) cache_.ObjCache->ArrangeCopySheet(info);
}

void TDrawing::CopyPass(Integer firstRow, Integer lastRow, Integer firstCol, Integer lastCol, Integer rowOffset,
                        Integer colOffset) {
    // Relies on the caller having checked that the tree and the anchor list exist.
    container_->ClearCopiedTo();
    // The count is taken before the loop because copies add anchors to the same list; they must
    // not be copied again in this pass.
    const int n = cache_.AnchorCache->Count();
    for (int i = 0; i < n; ++i) {
        TOdrawClientAnchorRecord* anchor = cache_.AnchorCache->Items(i);
        if (anchor->AllowCopy(firstRow, lastRow, firstCol, lastCol)) anchor->CopyDwg(rowOffset, colOffset);
    }
    // Follows the shape copies because a solver rule can join shapes, and all of their copies have
    // to exist first.
    if (cache_.SolverRecord) cache_.SolverRecord->ArrangeCopyRowsAndCols();
}

void TDrawing::InsertAndCopyRowsAndCols(Integer firstRow, Integer lastRow, Integer destRow, Integer rowCount,
                                        Integer firstCol, Integer lastCol, Integer destCol, Integer colCount,
                                        const TSheetInfo& info, const TCopyPassHook& afterPass) {
    if (!container_ || !cache_.AnchorCache) return;
    // Room for all copies is inserted first, then one pass fills each. Copying rows 5 to 6 twice
    // to row 2 inserts 4 rows, which moves the source to 9 to 10; the targets are 2 and 4, the
    // offsets -7 and -5.
    const Integer height = lastRow - firstRow + 1, width = lastCol - firstCol + 1;
    ArrangeInsertRowsAndCols(destRow, rowCount * height, destCol, colCount * width, info);
    // A source after the destination moved with the insertion.
    const Integer rowShift = firstRow >= destRow ? rowCount * height : 0;
    const Integer colShift = firstCol >= destCol ? colCount * width : 0;
    for (Integer k = 0, target = destRow; k < rowCount; ++k, target += height) {
        CopyPass(firstRow + rowShift, lastRow + rowShift, 0, 256, target - (firstRow + rowShift), 0);
        // The hook gets the source range where it lies after the insertion, in the order column,
        // row, column, row, and with the last valid indexes 255 and 65535.
        if (afterPass) afterPass({0, firstRow + rowShift, 255, lastRow + rowShift}, target - (firstRow + rowShift), 0);
    }
    for (Integer k = 0, target = destCol; k < colCount; ++k, target += width) {
        CopyPass(0, 65536, firstCol + colShift, lastCol + colShift, 0, target - (firstCol + colShift));
        if (afterPass) afterPass({firstCol + colShift, 0, lastCol + colShift, 65535}, 0, target - (firstCol + colShift));
    }
}

// ---- Pictures -----------------------------------------------------------------------------
Integer TDrawing::DrawingCount() const { return cache_.OPTCache ? cache_.OPTCache->Count() : 0; }

TOdrawOPTRecord* TDrawing::Picture(Integer index) const {
    Assert(index >= 0 && index < DrawingCount(), ErrIndexOutOfRange);
    return cache_.OPTCache->Items(index);
}

TClientAnchor TDrawing::GetAnchor(Integer index) const { return Picture(index)->GetAnchor(); }

void TDrawing::SetAnchor(Integer index, const TClientAnchor& anchor) { Picture(index)->SetAnchor(anchor); }

void TDrawing::GetDrawingFromStream(Integer index, TStream* stream, TBiffImgTypes& type) const {
    Picture(index)->GetImageFromStream(stream, type);
}

WideString TDrawing::GetDrawingName(Integer index) const { return Picture(index)->GetShapeName(); }

Integer TDrawing::GetDrawingRow(Integer index) const { return Picture(index)->Row(); }

void TDrawing::AssignDrawing(Integer index, const std::vector<Byte>& picture, TBiffImgTypes type) {
    // An empty picture blanks the image but keeps the shape and its anchor; DeleteImage is what
    // removes the shape.
    if (picture.empty()) return ClearImage(index);
    Picture(index)->ReplaceImg(picture, type);
}

void TDrawing::ClearImage(Integer index) { Picture(index)->ReplaceImg(EmptyBitmap(), xli_Bmp); }

void TDrawing::DeleteImage(Integer index) {
    if (!cache_.OPTCache) return;
    RemoveShape(Picture(index));
}

// Builds the smallest tree that can take shapes: the Dg record, then the patriarch with its own
// first shape. Any earlier tree is dropped. The order matters, as shape ids come from the Dg
// record and the shape is hung under the patriarch.
void TDrawing::CreateBasicDrawingInfo() {
    Assert(group_ != nullptr, ErrDrawingGroupNil);
    Clear();
    cache_.Reset(true);
    TOdrawDwgGroupCache* g = group_->GetRecordCache();
    container_ = std::make_unique<TOdrawContainerRecord>(NewContainer(0xF002), g, &cache_, nullptr);
    group_->AddDwg();
    TOdrawContainerRecord* c = container_.get();
    c->AddChild(std::make_unique<TOdrawDgRecord>(0, 1025, g, &cache_, c));
    c->AddChild(std::make_unique<TOdrawSpgrContainerRecord>(NewContainer(0xF003), g, &cache_, c));
    auto shape = std::make_unique<TOdrawSpContainerRecord>(NewContainer(0xF004), g, &cache_, nullptr);
    auto spgr = std::make_unique<TOdrawDataRecord>(TOdrawRecordHeader{0x0001, 0xF009, 16}, g, &cache_, shape.get());
    // Marks the body as fully read, since no stream will supply it.
    spgr->ReadLength = spgr->BodyLength;
    shape->AddChild(std::move(spgr));
    shape->AddChild(std::make_unique<TOdrawSPRecord>(0x0002, cache_.DgRecord->IncMaxShapeId(), 0x0005, g, &cache_,
                                                     shape.get()));
    shape->ParentRecord = cache_.PatriarchRecord;
    cache_.PatriarchRecord->AddChild(std::move(shape));
}

// Needs the Dg record, which hands out the shape id. The shape has no parent yet; the caller adds
// the remaining parts and links it.
std::unique_ptr<TOdrawSpContainerRecord> TDrawing::NewShape(Word spPre) {
    TOdrawDwgGroupCache* g = group_->GetRecordCache();
    auto shape = std::make_unique<TOdrawSpContainerRecord>(NewContainer(0xF004), g, &cache_, nullptr);
    shape->AddChild(std::make_unique<TOdrawSPRecord>(spPre, cache_.DgRecord->IncMaxShapeId(), 0x0A00, g, &cache_,
                                                     shape.get()));
    return shape;
}

void TDrawing::AddImage(std::vector<Byte> picture, TBiffImgTypes type, const TImageProperties& props,
                        TDreAnchorType anchorType) {
    // Comes first so that a position out of range raises an error before the group or the drawing
    // is changed.
    const TClientAnchor anchor = PictureAnchor(props, anchorType);
    if (picture.empty()) {
        picture = EmptyBitmap();
        type = xli_Bmp;
    }
    group_->EnsureDwgGroup();
    if (!container_ || !cache_.AnchorCache) CreateBasicDrawingInfo();
    // A loaded tree can lack either one: without the Dg record there is no shape id, without the
    // patriarch no place for the shape.
    if (!cache_.PatriarchRecord || !cache_.DgRecord) RaiseWorkbook(ErrBadOdrawRecord);
    TOdrawDwgGroupCache* g = group_->GetRecordCache();
    std::unique_ptr<TOdrawSpContainerRecord> shape = NewShape(0x04B2);
    shape->AddChild(std::make_unique<TOdrawOPTRecord>(picture, type, props.FileName, g, &cache_, shape.get()));
    shape->AddChild(std::make_unique<TOdrawClientAnchorRecord>(anchor, g, &cache_, shape.get()));
    auto data = std::make_unique<TOdrawClientDataRecord>(TOdrawRecordHeader{0, 0xF011, 0}, g, &cache_, shape.get());
    data->AssignClientData(std::make_unique<DOzObj>(cache_.LastObjId));
    shape->AddChild(std::move(data));
    shape->ParentRecord = cache_.PatriarchRecord;
    // The shape is linked only when complete, so an exception on the way leaves no partial shape
    // under the patriarch.
    cache_.PatriarchRecord->AddChild(std::move(shape));
}

// Follows the steps of AddImage, with a text box added after the object data. The returned record
// is owned by the tree and lasts only as long as its shape.
TOdrawClientDataRecord* TDrawing::AddNewComment(const TImageProperties& props) {
    const TClientAnchor anchor = PictureAnchor(props, at_DontMoveAndDontResize);
    group_->EnsureDwgGroup();
    if (!container_ || !cache_.AnchorCache) CreateBasicDrawingInfo();
    if (!cache_.PatriarchRecord || !cache_.DgRecord) RaiseWorkbook(ErrBadOdrawRecord);
    TOdrawDwgGroupCache* g = group_->GetRecordCache();
    std::unique_ptr<TOdrawSpContainerRecord> shape = NewShape(0x0CA2);
    shape->AddChild(std::make_unique<TOdrawOPTRecord>(TOdrawOPTRecord::TKind::Comment, g, &cache_, shape.get()));
    shape->AddChild(std::make_unique<TOdrawClientAnchorRecord>(anchor, g, &cache_, shape.get()));
    auto data = std::make_unique<TOdrawClientDataRecord>(TOdrawRecordHeader{0, 0xF011, 0}, g, &cache_, shape.get());
    data->AssignClientData(std::make_unique<DOzObj>(cache_.LastObjId, 0));
    TOdrawClientDataRecord* result = data.get();
    shape->AddChild(std::move(data));
    auto text = std::make_unique<TOdrawClientTextBoxRecord>(TOdrawRecordHeader{0, 0xF00D, 0}, g, &cache_, shape.get());
    text->AssignClientData(std::make_unique<TTXO>(0));
    shape->AddChild(std::move(text));
    shape->ParentRecord = cache_.PatriarchRecord;
    cache_.PatriarchRecord->AddChild(std::move(shape));
    return result;
}

TOdrawClientDataRecord* TDrawing::FindObjId(Word objId) const {
    // Id 0 counts as no object, so it is never matched, even if a record has it. Of several
    // records with one id the first is returned.
    if (!cache_.ObjCache || objId == 0) return nullptr;
    for (int i = 0; i < cache_.ObjCache->Count(); ++i)
        if (cache_.ObjCache->Items(i)->ObjId() == objId) return cache_.ObjCache->Items(i);
    return nullptr;
}
