#pragma once
// The object data of a drawing shape that lies outside the drawing records: the OBJ or TXO
// record (with what belongs to it) that follows the MSODRAWING record ending in the shape's
// client data atom.
#include <memory>

#include "spreadsheet/UBiffBaseRecords.h"

class TSST;

class TBaseClientData {
public:
    virtual ~TBaseClientData() = default;
    virtual Word GetId() const { return 0; }
    virtual void SetId(Word) {}
    // Takes counter + 1 as the new id and as the counter.
    virtual void ArrangeId(Word&) {}
    virtual void Clear() = 0;
    virtual std::unique_ptr<TBaseClientData> CopyTo() const = 0;
    // The record was just read from the stream, which stands after it.
    virtual void LoadFromStream(TStream* stream, std::unique_ptr<TBaseRecord> record, TSST* sst) = 0;
    virtual void SaveToStream(TStream* stream) const = 0;
    virtual Int64 TotalSize() const = 0;
    virtual void ArrangeCopyRowsAndCols(Integer, Integer) {}
    virtual void ArrangeInsertRowsAndCols(Integer, Integer, Integer, Integer, const TSheetInfo&) {}
    virtual void ArrangeCopySheet(const TSheetInfo&) {}

    // Drawing bytes that followed the object data in its CONTINUE records; the drawing takes them.
    std::unique_ptr<TBaseRecord> RemainingRecords;
};

// Which kind of object data a waiting drawing record asks for.
enum class TClientDataKind { None, Obj, Txo };
