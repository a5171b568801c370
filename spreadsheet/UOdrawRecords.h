#pragma once
// The Office drawing record tree of a workbook: one drawing-group tree in the globals, one
// drawing tree per sheet. Every record starts with an 8-byte header; containers (version 0xF)
// hold further records, atoms hold bytes. Records register themselves in the caches of their
// drawing and group when made and leave them when freed; containers own their children.
// Everything read from the file is bounded: a body longer than what is left of its parent
// is refused before it is allocated, and containers nest at most MaxOdrawDepth deep, so no
// walk over a tree recurses further on file data.
#include <array>
#include <memory>
#include <vector>

#include "spreadsheet/UBiffBaseClientData.h"
#include "spreadsheet/UBiffBaseRecordLists.h"
#include "spreadsheet/UBreakList.h"

namespace BiffMessages {
inline constexpr const char* ErrBadOdrawRecord = "Error loading Odraw record";
inline constexpr const char* ErrDupBStore = "Error loading Odraw record. Duplicated BStore";
inline constexpr const char* ErrDupDg = "Error loading Odraw record. Duplicated Dg";
inline constexpr const char* ErrDupDgg = "Error loading Odraw record. Duplicated Dgg";
inline constexpr const char* ErrDupSolver = "Error loading Odraw record. Duplicated Solver container";
inline constexpr const char* ErrProcessingOdraw = "Error processing Odraw record";
inline constexpr const char* ErrOdrawNotLoaded = "Odraw record is not fully loaded";
inline constexpr const char* ErrNotImplementedRecord = "This file has a not implemented kind of record: %s";
inline constexpr const char* ErrBStoreNil = "BStore can't be nil";
inline constexpr const char* ErrUnsupportedDrawing = "The file has an usupported drawing record";
inline constexpr const char* ErrDrawingGroupNil = "DrawingGroup can't be nil";
inline constexpr const char* ErrIndexOutOfRange = "Index out of range";
}  // namespace BiffMessages

// Containers nested deeper than this are refused.
constexpr int MaxOdrawDepth = 64;

struct TOdrawRecordHeader {
    Word Pre = 0;  // bits 0-3 version, 4-15 instance
    Word Id = 0;
    Cardinal Size = 0;
};

class TOdrawRecord;
class TOdrawContainerRecord;
class TOdrawSpContainerRecord;
class TOdrawBStoreRecord;
class TOdrawBSERecord;
class TOdrawDggRecord;
class TOdrawDgRecord;
class TOdrawSPRecord;
class TOdrawOPTRecord;
class TOdrawClientAnchorRecord;
class TOdrawClientDataRecord;
class TOdrawSolverContainerRecord;
struct TOdrawDwgCache;

// An owning list of records in a container (or the picture store).
class TOdrawRecordList : public TBaseList {
public:
    AnsiString ClassName() const override { return "TOdrawRecordList"; }
    TOdrawRecord* Items(int i) const;
    int Add(TOdrawRecord* r);
    void Insert(int i, TOdrawRecord* r);
    void Sort();
    // Sorts first when needed; true with the first equal item, else the insertion index.
    bool Find(const TOdrawRecord* r, int& index);
    Int64 TotalSizeNoSplit() const;
    void SaveToStream(TStream* stream, TBreakList& breaks) const;
    void CopyFrom(const TOdrawRecordList* source, TOdrawDwgCache* cache, Integer rowOffset, Integer colOffset);
    bool Sorted = false;
};

// A non-owning index over records of one drawing.
template <class T>
class TOdrawRecordCache {
public:
    int Count() const { return int(items_.size()); }
    T* Items(int i) const { return items_[std::size_t(i)]; }
    void Add(T* r) {
        items_.push_back(r);
        Sorted = false;
    }
    void Insert(int i, T* r) { items_.insert(items_.begin() + i, r); }
    // Removes that very record, whatever others share its key.
    void Remove(const T* r) {
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i] == r) {
                items_.erase(items_.begin() + std::ptrdiff_t(i));
                return;
            }
    }
    void Clear() { items_.clear(); }
    bool Sorted = false;

protected:
    std::vector<T*> items_;
};

class TOdrawAnchorCache : public TOdrawRecordCache<TOdrawClientAnchorRecord> {
public:
    void ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                  const TSheetInfo& info, bool forced);
};
class TOdrawObjCache : public TOdrawRecordCache<TOdrawClientDataRecord> {
public:
    void ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                  const TSheetInfo& info);
    void ArrangeCopySheet(const TSheetInfo& info);
};
class TOdrawShapeCache : public TOdrawRecordCache<TOdrawSPRecord> {
public:
    void Sort();
    bool Find(Cardinal shapeId, int& index);
};
class TOdrawOPTCache : public TOdrawRecordCache<TOdrawOPTRecord> {
public:
    void Sort();
    bool Find(Integer row, int& index);
};

// What one sheet drawing shares with its records; the group tree's records get none.
struct TOdrawDwgCache {
    bool Closing = false;
    Word LastObjId = 0;
    TOdrawDgRecord* DgRecord = nullptr;
    TOdrawSolverContainerRecord* SolverRecord = nullptr;
    TOdrawContainerRecord* PatriarchRecord = nullptr;
    std::unique_ptr<TOdrawAnchorCache> AnchorCache;
    std::unique_ptr<TOdrawShapeCache> ShapeCache;
    std::unique_ptr<TOdrawObjCache> ObjCache;
    std::unique_ptr<TOdrawOPTCache> OPTCache;
    // Back to an empty drawing: no singletons, the four caches made anew.
    void Reset(bool withCaches);
};

struct TOdrawDwgGroupCache {
    TOdrawBStoreRecord* BStoreRecord = nullptr;
    // Drawings kept as read (chart sheets) refer to store positions: entries then keep their
    // places (never sorted, never freed, new ones appended).
    bool FixedPositions = false;
    TOdrawDggRecord* DggRecord = nullptr;
    // The drawing cache of the group tree's records; it never has caches of its own.
    TOdrawDwgCache GroupDrawing;
};

class TOdrawRecord : public TObject {
public:
    TOdrawRecord(const TOdrawRecordHeader& h, TOdrawDwgGroupCache* group, TOdrawDwgCache* dwg,
                 TOdrawContainerRecord* parent);
    AnsiString ClassName() const override { return "TOdrawRecord"; }
    // A record of the class the header names, registered in the caches. A record that
    // cannot lie here (duplicate singletons, an atom outside its container kind, a body
    // shorter than its fields) is refused.
    static std::unique_ptr<TOdrawRecord> CreateFromHeader(const TOdrawRecordHeader& h, TOdrawDwgGroupCache* group,
                                                          TOdrawDwgCache* dwg, TOdrawContainerRecord* parent);
    static bool IsContainer(Word pre) { return (pre & 0xF) == 0xF; }

    // Reads body bytes from a BIFF record chain; record and position follow the read.
    virtual void Load(const TBaseRecord*& record, std::size_t& pos) = 0;
    bool Loaded() const;
    virtual void AfterCreate() {}
    virtual bool WaitingClientData(TClientDataKind& kind) const;
    virtual void AssignClientData(std::unique_ptr<TBaseClientData> data);
    virtual Int64 TotalSizeNoSplit() const { return 8; }
    virtual void SplitRecords(Int64& nextPos, Int64& realSize, TBreakList* breaks, Integer& nextDwgId) const;
    virtual void SaveToStream(TStream* stream, TBreakList& breaks);
    virtual void ArrangeInsertRowsAndCols(Integer, Integer, Integer, Integer, const TSheetInfo&, bool) {}
    virtual void ClearCopiedTo() { CopyTarget = nullptr; }
    virtual TOdrawRecord* FindRec(bool (*isKind)(const TOdrawRecord*)) const { return nullptr; }
    virtual int CompareRec(const TOdrawRecord* other) const;

    // A copy into the drawing, offset by rows and columns; none for none.
    static TOdrawRecord* CopyTo(const TOdrawRecord* r, TOdrawDwgCache* dwg, Integer rowOffset, Integer colOffset);
    // Copies the whole shape holding this record into its own drawing; the copy of this record.
    TOdrawRecord* CopyDwg(Integer rowOffset, Integer colOffset);
    // The shape directly under the patriarch that holds this record, or none.
    TOdrawRecord* FindRoot();
    TOdrawContainerRecord* Patriarch() const { return DrawingCache ? DrawingCache->PatriarchRecord : nullptr; }
    Word Instance() const { return Word(VerInstance >> 4); }
    Word Version() const { return Word(VerInstance & 0xF); }
    int Depth() const { return depth_; }

    TOdrawContainerRecord* ParentRecord;
    TOdrawDwgCache* DrawingCache;
    TOdrawDwgGroupCache* GroupCache;
    Word VerInstance;
    Word RecordType;
    Integer BodyLength;
    Integer ReadLength = 0;
    TOdrawRecord* CopyTarget = nullptr;

protected:
    // A new record of this class from a header, for copies.
    virtual TOdrawRecord* CreateLike(const TOdrawRecordHeader& h, TOdrawDwgGroupCache* group, TOdrawDwgCache* dwg,
                                     TOdrawContainerRecord* parent) const = 0;
    virtual TOdrawRecord* DoCopyTo(TOdrawDwgCache* dwg, Integer rowOffset, Integer colOffset);
    TOdrawRecordHeader Header() const { return {VerInstance, RecordType, Cardinal(BodyLength)}; }
    void IncNextPos(Int64& pos, Int64 count, TBreakList* breaks, Int64& realSize) const;
    static void CheckSplit(TStream* stream, TBreakList& breaks);
    static void WriteNewRecord(TStream* stream, TBreakList& breaks);
    // Writes bytes, starting new BIFF records at the planned boundaries.
    static void WriteSplit(TStream* stream, TBreakList& breaks, const Byte* data, Int64 count);

private:
    int depth_ = 0;
};

#define ZV_ODRAW_RECORD(Name)                                                                                  \
public:                                                                                                        \
    AnsiString ClassName() const override { return #Name; }                                                    \
                                                                                                               \
protected:                                                                                                     \
    TOdrawRecord* CreateLike(const TOdrawRecordHeader& h, TOdrawDwgGroupCache* g, TOdrawDwgCache* d,           \
                             TOdrawContainerRecord* p) const override {                                        \
        return new Name(h, g, d, p);                                                                           \
    }                                                                                                          \
                                                                                                               \
public:

class TOdrawDataRecord : public TOdrawRecord {
    ZV_ODRAW_RECORD(TOdrawDataRecord)
    TOdrawDataRecord(const TOdrawRecordHeader& h, TOdrawDwgGroupCache* group, TOdrawDwgCache* dwg,
                     TOdrawContainerRecord* parent);
    void Load(const TBaseRecord*& record, std::size_t& pos) override;
    Int64 TotalSizeNoSplit() const override { return 8 + Int64(BodyLength); }
    void SplitRecords(Int64& nextPos, Int64& realSize, TBreakList* breaks, Integer& nextDwgId) const override;
    void SaveToStream(TStream* stream, TBreakList& breaks) override;
    int CompareRec(const TOdrawRecord* other) const override;
    void ClearData() { std::fill(Body.begin(), Body.end(), Byte(0)); }
    std::vector<Byte> Body;

protected:
    TOdrawRecord* DoCopyTo(TOdrawDwgCache* dwg, Integer rowOffset, Integer colOffset) override;
    Cardinal Get32(std::size_t pos) const { return le::Load32(&Body[pos]); }
    void Set32(std::size_t pos, Cardinal v) { le::Store32(&Body[pos], v); }
};

class TOdrawContainerRecord : public TOdrawRecord {
    ZV_ODRAW_RECORD(TOdrawContainerRecord)
    TOdrawContainerRecord(const TOdrawRecordHeader& h, TOdrawDwgGroupCache* group, TOdrawDwgCache* dwg,
                          TOdrawContainerRecord* parent);
    void Load(const TBaseRecord*& record, std::size_t& pos) override;
    Int64 TotalSizeNoSplit() const override { return 8 + Children.TotalSizeNoSplit(); }
    void SplitRecords(Int64& nextPos, Int64& realSize, TBreakList* breaks, Integer& nextDwgId) const override;
    void SaveToStream(TStream* stream, TBreakList& breaks) override;
    bool WaitingClientData(TClientDataKind& kind) const override;
    void AssignClientData(std::unique_ptr<TBaseClientData> data) override;
    void ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                  const TSheetInfo& info, bool forced) override;
    void ClearCopiedTo() override;
    TOdrawRecord* FindRec(bool (*isKind)(const TOdrawRecord*)) const override;
    TOdrawRecord* LastRecord() const;
    // A child made here (not read): it is appended and counts as read.
    void AddChild(std::unique_ptr<TOdrawRecord> child);
    // Frees the child and shrinks this container and its ancestors.
    void DeleteChild(int index);
    // This container and its ancestors grow (or shrink) by the bytes of a child.
    void Resize(Integer delta);
    TOdrawRecordList Children;

protected:
    TOdrawRecord* DoCopyTo(TOdrawDwgCache* dwg, Integer rowOffset, Integer colOffset) override;
};

class TOdrawSpContainerRecord : public TOdrawContainerRecord {
    ZV_ODRAW_RECORD(TOdrawSpContainerRecord)
    using TOdrawContainerRecord::TOdrawContainerRecord;
    ~TOdrawSpContainerRecord() override { Children.Clear(); }
    Integer Row() const;
    Integer Col() const;
    TOdrawSPRecord* ShapeRecord = nullptr;
    TOdrawOPTRecord* OptRecord = nullptr;
    TOdrawClientAnchorRecord* AnchorRecord = nullptr;
};

class TOdrawSpgrContainerRecord : public TOdrawContainerRecord {
    ZV_ODRAW_RECORD(TOdrawSpgrContainerRecord)
    TOdrawSpgrContainerRecord(const TOdrawRecordHeader& h, TOdrawDwgGroupCache* group, TOdrawDwgCache* dwg,
                              TOdrawContainerRecord* parent);
    ~TOdrawSpgrContainerRecord() override;
};

class TOdrawBStoreRecord : public TOdrawContainerRecord {
    ZV_ODRAW_RECORD(TOdrawBStoreRecord)
    TOdrawBStoreRecord(const TOdrawRecordHeader& h, TOdrawDwgGroupCache* group, TOdrawDwgCache* dwg,
                       TOdrawContainerRecord* parent);
    ~TOdrawBStoreRecord() override;
    void SaveToStream(TStream* stream, TBreakList& breaks) override;
    // 1-based positions; outside 1..count the file is invalid.
    TOdrawBSERecord* Entry(Integer position) const;
    void AddRef(Integer position);
    void Release(Integer position);
};

class TOdrawSolverContainerRecord : public TOdrawContainerRecord {
    ZV_ODRAW_RECORD(TOdrawSolverContainerRecord)
    TOdrawSolverContainerRecord(const TOdrawRecordHeader& h, TOdrawDwgGroupCache* group, TOdrawDwgCache* dwg,
                                TOdrawContainerRecord* parent);
    ~TOdrawSolverContainerRecord() override;
    void CheckMax(Cardinal id) { LastRuleId = std::max(LastRuleId, id); }
    Cardinal IncMaxRuleId() { return LastRuleId += 2; }
    void DeleteRef(const TOdrawSPRecord* shape);
    void FixPointers();
    void ArrangeCopyRowsAndCols();
    Cardinal LastRuleId = 0;
};

class TOdrawDggRecord : public TOdrawDataRecord {
    ZV_ODRAW_RECORD(TOdrawDggRecord)
    TOdrawDggRecord(const TOdrawRecordHeader& h, TOdrawDwgGroupCache* group, TOdrawDwgCache* dwg,
                    TOdrawContainerRecord* parent);
    // A new group's counters.
    TOdrawDggRecord(TOdrawDwgGroupCache* group, TOdrawDwgCache* dwg, TOdrawContainerRecord* parent);
    ~TOdrawDggRecord() override;
    Cardinal DrawingsSaved() const { return Get32(12); }
    void AddDwg() { Set32(12, Get32(12) + 1); }
};

class TOdrawDgRecord : public TOdrawDataRecord {
    ZV_ODRAW_RECORD(TOdrawDgRecord)
    TOdrawDgRecord(const TOdrawRecordHeader& h, TOdrawDwgGroupCache* group, TOdrawDwgCache* dwg,
                   TOdrawContainerRecord* parent);
    TOdrawDgRecord(Cardinal shapeCount, Cardinal lastShapeId, TOdrawDwgGroupCache* group, TOdrawDwgCache* dwg,
                   TOdrawContainerRecord* parent);
    ~TOdrawDgRecord() override;
    Cardinal ShapeCount() const { return Get32(0); }
    Cardinal LastShapeId() const { return Get32(4); }
    Cardinal IncMaxShapeId();
    void DecShapeCount() { Set32(0, Get32(0) - 1); }
};

class TOdrawSPRecord : public TOdrawDataRecord {
    ZV_ODRAW_RECORD(TOdrawSPRecord)
    TOdrawSPRecord(const TOdrawRecordHeader& h, TOdrawDwgGroupCache* group, TOdrawDwgCache* dwg,
                   TOdrawContainerRecord* parent);
    TOdrawSPRecord(Word pre, Cardinal shapeId, Cardinal flags, TOdrawDwgGroupCache* group, TOdrawDwgCache* dwg,
                   TOdrawContainerRecord* parent);
    ~TOdrawSPRecord() override;
    Cardinal ShapeId() const { return Get32(0); }

protected:
    TOdrawRecord* DoCopyTo(TOdrawDwgCache* dwg, Integer rowOffset, Integer colOffset) override;
};

class TOdrawBSERecord : public TOdrawDataRecord {
    ZV_ODRAW_RECORD(TOdrawBSERecord)
    TOdrawBSERecord(const TOdrawRecordHeader& h, TOdrawDwgGroupCache* group, TOdrawDwgCache* dwg,
                    TOdrawContainerRecord* parent);
    // A store entry read from the file counts only the references read after it.
    void AfterCreate() override;
    int CompareRec(const TOdrawRecord* other) const override;
    void AddRef() { Set32(24, Get32(24) + 1); }
    Cardinal References() const { return Get32(24); }
    // Allowed on none; an entry nothing refers to any more leaves the store and is freed.
    static void Release(TOdrawBSERecord* entry);
    // Fixed part, picture record header and picture body of a new entry.
    void CopyFromData(const Byte* fixedPart, const Byte* pictureHeader, TStream* picture);
    // The picture bytes (a DIB with its "BM" file header, a metafile inflated, a WMF with its
    // placeable header) and their type.
    void SaveGraphicToStream(TStream* stream, TBiffImgTypes& type) const;
    Integer StorePos = 0;

private:
    static void SaveMetafile(TStream* stream, TBiffImgTypes type, const Byte* data, Cardinal length);
};

class TOdrawOPTRecord : public TOdrawDataRecord {
    ZV_ODRAW_RECORD(TOdrawOPTRecord)
    TOdrawOPTRecord(const TOdrawRecordHeader& h, TOdrawDwgGroupCache* group, TOdrawDwgCache* dwg,
                    TOdrawContainerRecord* parent);
    // A picture frame's properties: the picture is added to the store.
    TOdrawOPTRecord(const std::vector<Byte>& picture, TBiffImgTypes type, const WideString& shapeName,
                    TOdrawDwgGroupCache* group, TOdrawDwgCache* dwg, TOdrawContainerRecord* parent);
    // Fixed property sets: a group's defaults or a comment box.
    enum class TKind { Group, Comment };
    TOdrawOPTRecord(TKind kind, TOdrawDwgGroupCache* group, TOdrawDwgCache* dwg, TOdrawContainerRecord* parent);
    ~TOdrawOPTRecord() override;
    void AfterCreate() override;
    void SaveToStream(TStream* stream, TBreakList& breaks) override;
    // Store index (0-based) of the picture, one more reference on it.
    Integer AddImg(const std::vector<Byte>& picture, TBiffImgTypes type);
    // The one picture referred to becomes these bytes: their entry (found or added) gains a
    // reference, the old one loses one. Bytes the store refuses change nothing.
    void ReplaceImg(const std::vector<Byte>& picture, TBiffImgTypes type);
    void ChangeRef(TOdrawBSERecord* entry);
    void GetImageFromStream(TStream* stream, TBiffImgTypes& type) const;
    WideString GetShapeName() const { return ShapeName; }
    TClientAnchor GetAnchor() const;
    void SetAnchor(const TClientAnchor& anchor);
    Integer Row() const;
    Integer Col() const;

    std::vector<TOdrawBSERecord*> PictureRefs;
    std::vector<Cardinal> PictureRefOffsets;
    WideString ShapeName;

protected:
    TOdrawRecord* DoCopyTo(TOdrawDwgCache* dwg, Integer rowOffset, Integer colOffset) override;

private:
    void Register();
    // The store entry of the bytes, found or added, with one more reference; its index.
    TOdrawBSERecord* StoreImg(const std::vector<Byte>& picture, TBiffImgTypes type, Integer& index);
    TOdrawSpContainerRecord* RootShape() const;
    bool scanned_ = false;
};

class TOdrawClientAnchorRecord : public TOdrawDataRecord {
    ZV_ODRAW_RECORD(TOdrawClientAnchorRecord)
    TOdrawClientAnchorRecord(const TOdrawRecordHeader& h, TOdrawDwgGroupCache* group, TOdrawDwgCache* dwg,
                             TOdrawContainerRecord* parent);
    TOdrawClientAnchorRecord(const TClientAnchor& anchor, TOdrawDwgGroupCache* group, TOdrawDwgCache* dwg,
                             TOdrawContainerRecord* parent);
    ~TOdrawClientAnchorRecord() override;
    TClientAnchor GetAnchor() const;
    void SetAnchor(const TClientAnchor& anchor);
    Integer Row() const { return le::Load16(&Body[6]); }
    Integer Col() const { return le::Load16(&Body[2]); }
    void ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                  const TSheetInfo& info, bool forced) override;
    bool AllowCopy(Integer firstRow, Integer lastRow, Integer firstCol, Integer lastCol) const;
    bool AllowDelete(Integer firstRow, Integer lastRow, Integer firstCol, Integer lastCol) const;

protected:
    TOdrawRecord* DoCopyTo(TOdrawDwgCache* dwg, Integer rowOffset, Integer colOffset) override;

private:
    bool Inside(Integer firstRow, Integer lastRow, Integer firstCol, Integer lastCol) const;
};

class TOdrawClientDataRecord : public TOdrawDataRecord {
    ZV_ODRAW_RECORD(TOdrawClientDataRecord)
    TOdrawClientDataRecord(const TOdrawRecordHeader& h, TOdrawDwgGroupCache* group, TOdrawDwgCache* dwg,
                           TOdrawContainerRecord* parent);
    ~TOdrawClientDataRecord() override;
    bool WaitingClientData(TClientDataKind& kind) const override;
    void AssignClientData(std::unique_ptr<TBaseClientData> data) override;
    void SplitRecords(Int64& nextPos, Int64& realSize, TBreakList* breaks, Integer& nextDwgId) const override;
    void SaveToStream(TStream* stream, TBreakList& breaks) override;
    void ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                  const TSheetInfo& info, bool forced) override;
    Word ObjId() const { return ObjectData ? ObjectData->GetId() : 0; }
    std::unique_ptr<TBaseClientData> ObjectData;

protected:
    virtual TClientDataKind Kind() const { return TClientDataKind::Obj; }
    TOdrawRecord* DoCopyTo(TOdrawDwgCache* dwg, Integer rowOffset, Integer colOffset) override;
};

class TOdrawClientTextBoxRecord : public TOdrawClientDataRecord {
    ZV_ODRAW_RECORD(TOdrawClientTextBoxRecord)
    using TOdrawClientDataRecord::TOdrawClientDataRecord;
    WideString GetValue() const;
    void SetValue(const WideString& text);

protected:
    TClientDataKind Kind() const override { return TClientDataKind::Txo; }
};

class TOdrawSplitMenuRecord : public TOdrawDataRecord {
    ZV_ODRAW_RECORD(TOdrawSplitMenuRecord)
    using TOdrawDataRecord::TOdrawDataRecord;
    // The default colours of a new group.
    TOdrawSplitMenuRecord(TOdrawDwgGroupCache* group, TOdrawDwgCache* dwg, TOdrawContainerRecord* parent);
};

// Rules refer to shapes by id and follow them when shapes are deleted or copied.
class TRuleRecord : public TOdrawDataRecord {
public:
    using TOdrawDataRecord::TOdrawDataRecord;
    // True when the rule must go.
    virtual bool DeleteRef(const TOdrawSPRecord* shape) = 0;
    virtual void FixPointers() = 0;
    virtual void ArrangeCopyRowsAndCols() = 0;
};

class TOdrawConnectorRuleRecord : public TRuleRecord {
    ZV_ODRAW_RECORD(TOdrawConnectorRuleRecord)
    TOdrawConnectorRuleRecord(const TOdrawRecordHeader& h, TOdrawDwgGroupCache* group, TOdrawDwgCache* dwg,
                              TOdrawContainerRecord* parent);
    bool DeleteRef(const TOdrawSPRecord* shape) override;
    void FixPointers() override;
    void ArrangeCopyRowsAndCols() override;
    std::array<TOdrawSPRecord*, 3> Shapes{};  // A (start), B (end), C (the connector)

protected:
    TOdrawRecord* DoCopyTo(TOdrawDwgCache* dwg, Integer rowOffset, Integer colOffset) override;
};

// Arc and callout rules: one shape.
class TOdrawOneShapeRuleRecord : public TRuleRecord {
public:
    TOdrawOneShapeRuleRecord(const TOdrawRecordHeader& h, TOdrawDwgGroupCache* group, TOdrawDwgCache* dwg,
                             TOdrawContainerRecord* parent);
    bool DeleteRef(const TOdrawSPRecord* shape) override;
    void FixPointers() override;
    void ArrangeCopyRowsAndCols() override;
    TOdrawSPRecord* RuleShape = nullptr;

protected:
    TOdrawRecord* DoCopyTo(TOdrawDwgCache* dwg, Integer rowOffset, Integer colOffset) override;
};
class TOdrawArcRuleRecord : public TOdrawOneShapeRuleRecord {
    ZV_ODRAW_RECORD(TOdrawArcRuleRecord)
    using TOdrawOneShapeRuleRecord::TOdrawOneShapeRuleRecord;
};
class TOdrawCalloutRuleRecord : public TOdrawOneShapeRuleRecord {
    ZV_ODRAW_RECORD(TOdrawCalloutRuleRecord)
    using TOdrawOneShapeRuleRecord::TOdrawOneShapeRuleRecord;
};

// Picture types to the format's codes.
extern const Byte BiffImgConv[6];
extern const Word BiffBlipHeaderConv[6];
extern const Word BiffBlipSignConv[6];

// A new store entry for picture bytes (not yet in the store).
std::unique_ptr<TOdrawBSERecord> ConvertGraphicToBSE(const std::vector<Byte>& picture, TBiffImgTypes type,
                                                     TOdrawDwgGroupCache* group, TOdrawDwgCache* dwg);
