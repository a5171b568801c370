#pragma once
// The owners of the drawing trees: the workbook's drawing group (picture store and counters)
// and each worksheet's drawing, read from and written as BIFF records, with the questions
// about a sheet's pictures and the building of new picture and comment shapes.
#include "spreadsheet/UOdrawRecords.h"

class TSST;
class TWorkbookGlobals;

// The anchor of a picture placed by the properties (cells counted from 0), its flag by the
// anchor type: 0 moves and sizes with the cells, 2 only moves, 3 neither. A row outside
// 0..65535 or a column outside 0..255 raises the index message.
TClientAnchor PictureAnchor(const TImageProperties& props, TDreAnchorType anchorType);

class TDrawingGroup {
public:
    TDrawingGroup() = default;
    ~TDrawingGroup();
    TDrawingGroup(const TDrawingGroup&) = delete;
    TDrawingGroup& operator=(const TDrawingGroup&) = delete;

    // The stream stands after the first MSODRAWINGGROUP record (with its CONTINUE records).
    void LoadFromStream(TStream* stream, std::unique_ptr<TBaseRecord> first);
    void SaveToStream(TStream* stream);
    Int64 TotalSize() const;
    void Clear();
    // A container with counters, store, default properties and colours, each added when missing.
    void EnsureDwgGroup();
    void AddDwg();
    // The store in picture order, so that equal pictures are found by binary search; not
    // when kept drawings refer to its positions.
    void SortStore();
    // The store references of a drawing kept as read (a chart sheet's MSODRAWING bodies, in
    // order): each entry it names counts one more reference, and the store keeps its order.
    // A tree that does not read ends the walk; a position outside the store is no reference.
    void AddKeptReferences(const std::vector<Byte>& drawing);
    TOdrawDwgGroupCache* GetRecordCache() { return &cache_; }
    TOdrawContainerRecord* Container() const { return container_.get(); }

private:
    std::unique_ptr<TOdrawContainerRecord> container_;
    TOdrawDwgGroupCache cache_;
};

class TDrawing {
public:
    TDrawing(TDrawingGroup* group, TWorkbookGlobals* globals) : group_(group), globals_(globals) {}
    ~TDrawing();
    TDrawing(const TDrawing&) = delete;
    TDrawing& operator=(const TDrawing&) = delete;

    // The stream stands after the first MSODRAWING record; the OBJ and TXO records of the
    // shapes and the MSODRAWING records between them are read from it.
    void LoadFromStream(TStream* stream, std::unique_ptr<TBaseRecord> first, TSST* sst);
    void SaveToStream(TStream* stream);
    Int64 TotalSize() const;
    void Clear();
    void CopyFrom(const TDrawing& source);
    bool HasContainer() const { return bool(container_); }

    // Rows and columns: shapes wholly inside deleted cells (moving and sizing with them) go,
    // the others move.
    void DeleteRows(Integer first, Integer count, const TSheetInfo& info);
    void DeleteCols(Integer first, Integer count, const TSheetInfo& info);
    void ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                  const TSheetInfo& info);
    // After each copy pass, afterPass gets the pass's source cells and offsets while the
    // shapes copied in it still know their copies (CopyTarget).
    using TCopyPassHook = std::function<void(const TBiffCellRange& source, Integer rowOffset, Integer colOffset)>;
    void InsertAndCopyRowsAndCols(Integer firstRow, Integer lastRow, Integer destRow, Integer rowCount,
                                  Integer firstCol, Integer lastCol, Integer destCol, Integer colCount,
                                  const TSheetInfo& info, const TCopyPassHook& afterPass = {});
    void ArrangeCopySheet(const TSheetInfo& info);

    // Pictures by index (the picture cache's order); an index out of range fails an assertion.
    Integer DrawingCount() const;
    TClientAnchor GetAnchor(Integer index) const;
    void SetAnchor(Integer index, const TClientAnchor& anchor);
    void GetDrawingFromStream(Integer index, TStream* stream, TBiffImgTypes& type) const;
    WideString GetDrawingName(Integer index) const;
    Integer GetDrawingRow(Integer index) const;
    // The picture's bytes and type; empty bytes clear it. Bytes the store refuses leave the
    // picture as it was.
    void AssignDrawing(Integer index, const std::vector<Byte>& picture, TBiffImgTypes type);
    void ClearImage(Integer index);
    void DeleteImage(Integer index);
    void AddImage(std::vector<Byte> picture, TBiffImgTypes type, const TImageProperties& props,
                  TDreAnchorType anchorType);

    // Comments: the new shape's client data record.
    TOdrawClientDataRecord* AddNewComment(const TImageProperties& props);
    TOdrawClientDataRecord* FindObjId(Word objId) const;
    // Removes the shape holding the record from the patriarch.
    void RemoveShape(TOdrawRecord* record);
    void CreateBasicDrawingInfo();
    TOdrawDwgCache& Cache() { return cache_; }
    TOdrawContainerRecord* Container() const { return container_.get(); }

private:
    TOdrawOPTRecord* Picture(Integer index) const;
    void DeleteAnchored(Integer firstRow, Integer lastRow, Integer firstCol, Integer lastCol);
    void CopyPass(Integer firstRow, Integer lastRow, Integer firstCol, Integer lastCol, Integer rowOffset,
                  Integer colOffset);
    // A shape container with its shape atom, not yet under the patriarch.
    std::unique_ptr<TOdrawSpContainerRecord> NewShape(Word spPre);
    TDrawingGroup* group_;
    TWorkbookGlobals* globals_;
    std::unique_ptr<TOdrawContainerRecord> container_;
    TOdrawDwgCache cache_;
};

// Stands in a sheet's record list where its drawing was read, and writes the drawing there.
class TDrawingStandIn : public TBaseRecord {
public:
    explicit TDrawingStandIn(TDrawing* drawing) : TBaseRecord(BiffIds::MSODRAWING, {}), drawing_(drawing) {}
    AnsiString ClassName() const override { return "TDrawingStandIn"; }
    void SaveToStream(TStream* stream) override { drawing_->SaveToStream(stream); }
    // The sheet counts the drawing itself: its size changes while the stand-in is listed.
    Int64 TotalSize() const override { return 0; }
    void Retarget(TDrawing* drawing) { drawing_ = drawing; }

protected:
    TBaseRecord* CreateLike(Word, TRecordBody) const override { return new TDrawingStandIn(drawing_); }

private:
    TDrawing* drawing_;
};
