#pragma once
// The shared-string table and the text cell records that use it.
#include <unordered_map>
#include <vector>

#include "platform/rtl/BigMemory.h"

#include "spreadsheet/UBiffBaseRecords.h"

// SST (0x00FC) as read: total references (32-bit at 0), unique strings (32-bit at 4), then
// the strings, continued in CONTINUE records.
class TBiffString;

class TSSTRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TSSTRecord)
    TSSTRecord(Word id, TRecordBody body);  // needs both counts
    Cardinal Count = 0;
};

// The table in memory: a list of entry offsets into one byte pool. An entry is an 8-byte
// header (references 32-bit, saved index 32-bit) and the string in stream form with a 2-byte
// count. Entries stay in the pool for the table's life, so cells hold offsets that survive
// sorting and pruning. Where the last save put each string (for EXTSST) is kept beside the
// pool, by list position: a loaded table of tens of thousands of strings then fits fewer big
// pages.
class TSST {
public:
    static constexpr std::size_t HeaderSize = 8;

    TSST();
    ~TSST();
    TSST(const TSST&) = delete;
    TSST& operator=(const TSST&) = delete;

    // Empties the list (the pool keeps its entries).
    void Clear();
    // Appends every string of the record, in file order, with no references. The list stays
    // in file order until Sort, since the file's text cells name their strings by position.
    void Load(const TSSTRecord* record);
    // The positions a text cell read from a file may name: while the list is in file order,
    // only the strings of the file's SST records; otherwise the whole list.
    int IndexLimit() const { return fileOrder_ ? fileCount_ : Count(); }
    // Sorts the list into entry order (size first, then the raw string bytes). The sort is
    // done when the order is next needed, so a workbook only read never sorts.
    void Sort() {
        sortDue_ = !list_.empty();
        EndFileOrder();
    }
    bool Find(Cardinal candidate, int& position) const;
    // Adds one reference to the text with its runs and returns the list position of its
    // entry. A text longer than 65,535 characters raises ErrStringTooLarge. While the list is
    // in file order (a text cell that holds its own text, read between Load and Sort), a new
    // text goes to the list's end, so that no string of the file moves.
    int AddString(const WideString& text, const TRTFRunList& runs);
    // Drops every entry that no cell uses.
    void FixRefs();

    // The SST record with its CONTINUE records, then EXTSST.
    void SaveToStream(TStream* stream);
    void WriteExtSST(TStream* stream) const;
    Int64 SSTRecordSize() const;
    Int64 ExtSSTRecordSize() const;
    Int64 TotalSize() const { return SSTRecordSize() + ExtSSTRecordSize(); }

    int Count() const { return int(list_.size()); }
    Cardinal GetItems(int index) const {
        Order();
        return list_.at(std::size_t(index));
    }
    void SetItems(int index, Cardinal offset);
    void Add(Cardinal offset) {
        Order();
        byHash_.clear();
        list_.push_back(offset);
    }
    void Insert(int index, Cardinal offset);

    const Byte* GetEntry(Cardinal offset) const { return pool_.data() + offset; }
    Cardinal Refs(Cardinal offset) const { return le::Load32(pool_.data() + offset); }
    void AddRef(Cardinal offset) { le::Store32(pool_.data() + offset, Refs(offset) + 1); }
    void ReleaseRef(Cardinal offset) {
        if (!counting_) return;
        if (const Cardinal r = Refs(offset); r > 0) le::Store32(pool_.data() + offset, r - 1);
    }
    // Every cell naming the table's strings goes, and the table is emptied next (Clear):
    // references given back until then are not counted, which spares a closing workbook a
    // visit to each text's entry.
    void StopCounting() { counting_ = false; }
    bool Counting() const { return counting_; }
    Cardinal SavedIndex(Cardinal offset) const;
    // Where the last save wrote the string at list position index: its stream position and
    // its offset in its record (0 for both before a save, or past the strings saved).
    Cardinal SavedPosition(int index) const;
    Word SavedOffset(int index) const;
    WideString EntryText(Cardinal offset) const;
    void EntryTextInto(Cardinal offset, WideString& text) const;
    // The entry's text in code page form, straight from its stored characters: what
    // cp949::FromWideInto makes of EntryText.
    void EntryAnsiInto(Cardinal offset, AnsiString& text) const;
    TRTFRunList EntryRuns(Cardinal offset) const;

private:
    std::size_t EntrySize(Cardinal offset) const;
    int CompareEntries(Cardinal a, Cardinal b) const;
    Int64 Emit(TStream* stream);
    Cardinal AppendEntry(const Byte* stringBytes, std::size_t size);
    Cardinal AppendEntry(const TBiffString& s);
    // Does a sort that is due.
    void Order() const {
        if (sortDue_) SortNow();
    }
    void SortNow() const;
    // The position of an entry equal to the candidate while the list is in file order, or -1.
    int FindInFileOrder(Cardinal candidate);
    std::size_t HashOf(Cardinal entry) const;
    void EndFileOrder() {
        fileOrder_ = false;
        byHash_ = {};
    }

    // A large table is megabytes: in big pages.
    std::vector<Byte, TBigAllocator<Byte>> pool_;
    // Sorting changes the order only, which the const readers of positions may need first.
    mutable std::vector<Cardinal, TBigAllocator<Cardinal>> list_;
    mutable bool sortDue_ = false;
    bool counting_ = true;
    // From Load until Sort: the list's first fileCount_ positions are the file's strings.
    bool fileOrder_ = false;
    int fileCount_ = 0;
    // List positions by the hash of their string, made when a text is first added in file
    // order and dropped when positions change otherwise.
    std::unordered_multimap<std::size_t, int> byHash_;
    // Of the last save, by list position.
    struct TSavedPlace {
        Cardinal Position;
        Word Offset;
    };
    std::vector<TSavedPlace> saved_;
};

// LABELSST (0x00FD): row, column, XF, then the 32-bit index into the table.
class TLabelSSTRecord : public TCellRecord {
    ZV_BIFF_RECORD(TLabelSSTRecord)
    TLabelSSTRecord(Word id, TRecordBody body);  // needs the 10-byte body
    TLabelSSTRecord(Word row, Word column, Word xf, TSST* sst);
    ~TLabelSSTRecord() override;

    // Binds the cell to the string its index names; an index not in the table raises
    // ErrExcelInvalid.
    void AttachToSST(TSST* sst);
    // Binds the cell to an entry of the table whose reference was counted for it already.
    void AdoptEntry(TSST* sst, Cardinal entry) {
        sst_ = sst;
        entry_ = entry;
    }
    void SaveToStream(TStream* stream) override;

    TBiffVariant GetValue() const override;
    void GetValueInto(TBiffVariant& value) const override;
    void SetValue(const TBiffVariant& value) override;
    WideString GetAsString() const;
    void SetAsString(const WideString& text);
    TRichString GetAsRichString() const;
    void SetAsRichString(const TRichString& text);
    AnsiString GetAsRTF() const { return {}; }
    void SetAsRTF(const AnsiString&) {}

    TSST* SST() const { return sst_; }
    Int64 EntryOffset() const { return entry_; }

protected:
    TBaseRecord* DoCopyTo() const override;

private:
    TSST* sst_ = nullptr;
    Int64 entry_ = -1;
};

// RSTRING (0x00D6), which some writers use for a text cell with formatting runs: row, column,
// XF, the text with a 2-byte count, then the run count (16-bit) and the runs (character,
// font; 16-bit each). The sheet keeps it as the LABELSST cell it reads as, so that it shows
// and an edit replaces it. A text running past the record raises "Error reading record".
std::unique_ptr<TLabelSSTRecord> LabelFromRString(const TBaseRecord& record, TSST* sst);

// LABEL (0x0204): row, column, XF, then the text with a 2-byte count; kept as read.
class TLabelRecord : public TCellRecord {
    ZV_BIFF_RECORD(TLabelRecord)
    using TCellRecord::TCellRecord;
    TBiffVariant GetValue() const override;
};
