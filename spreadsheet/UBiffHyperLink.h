#pragma once
// Hyperlinks of a worksheet: HLINK records with their optional screen tips, and the sheet's
// list of them, written in row and column order. Every field of a link is read only inside
// its body; a link that reaches past it is refused.
#include "spreadsheet/UBiffBaseRecordLists.h"

class TScreenTipRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TScreenTipRecord)
    using TBaseRecord::TBaseRecord;
    explicit TScreenTipRecord(const WideString& text);
    WideString GetText() const;
    void SetText(const WideString& text);
    void SetCellRange(const TBiffCellRange& range);
};

class THLinkRecord : public TBaseRecord {
    ZV_BIFF_RECORD(THLinkRecord)
    THLinkRecord(Word id, TRecordBody body);  // refuses a body under 32 bytes
    THLinkRecord(const TBiffCellRange& range, const THyperLink& link);
    THyperLink GetProperties() const;
    void SetProperties(const THyperLink& link);
    TBiffCellRange GetCellRange() const;
    void SetCellRange(const TBiffCellRange& range);
    Word FirstRow() const { return GetWordAt(0); }
    Word LastRow() const { return GetWordAt(2); }
    Word FirstCol() const { return GetWordAt(4); }
    Word LastCol() const { return GetWordAt(6); }
    Cardinal OptionFlags() const { return GetCardinalAt(28); }
    TScreenTipRecord* ScreenTip() const { return static_cast<TScreenTipRecord*>(Follower()); }
    void AddFollower(std::unique_ptr<TBaseRecord> record) override;
    void SaveToStream(TStream* stream) override;
    bool Overlaps(const TBiffCellRange& range) const;
    // Moves with cells inserted (positive counts) or deleted (negative) in the range's rows
    // or columns; a result outside the sheet is refused before anything moves.
    void ArrangeInsertRange(const TBiffCellRange& range, Integer rowCount, Integer colCount, const TSheetInfo& info);
};

class THLinkList : public TBaseList {
public:
    AnsiString ClassName() const override { return "THLinkList"; }
    THLinkRecord* Items(int i) const { return static_cast<THLinkRecord*>(TObjectList::Items(i)); }
    void Add(THLinkRecord* link);
    void Sort();
    void CopyFrom(const THLinkList& other);
    // Appends a copy, moved by the offsets, of every link of other (this list too) that lies
    // wholly inside the range; links appended meanwhile are not looked at.
    void CopyObjectsFrom(const THLinkList& other, const TBiffCellRange& range, Integer rowOffset, Integer colOffset);
    void SaveToStream(TStream* stream);
    void SaveRangeToStream(TStream* stream, const TBiffCellRange& range);
    Int64 TotalSize() const;
    Int64 TotalRangeSize(const TBiffCellRange& range) const;
    // The cells of source inserted rowCount times at destRow and colCount times at destCol:
    // links move with the insertion, and each link wholly inside the (moved) source gets its
    // copies at the copies of the cells.
    void InsertAndCopyRange(const TBiffCellRange& source, Integer destRow, Integer destCol, Integer rowCount,
                            Integer colCount, const TSheetInfo& info);
    // Links wholly inside the deleted cells go; the others move.
    void DeleteRange(const TBiffCellRange& range, Integer rowCount, Integer colCount, const TSheetInfo& info);

private:
    bool sorted_ = true;
};
