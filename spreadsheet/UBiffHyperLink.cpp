/*
 * Converts the links of a worksheet between their BIFF records and THyperLink values. The first 32
 * bytes of a link hold its cells, a GUID and the option flags; the flags tell GetProperties which
 * variable fields follow, and SetProperties rebuilds that part in the same order. The hint lives
 * in a follower record, whose cell range is brought up to date when the link is saved. The list
 * moves, copies and deletes links as cells are inserted or removed, and calls Sort before it
 * writes.
 */
#include "spreadsheet/UBiffHyperLink.h"

#include <algorithm>
#include <cstring>

#include "spreadsheet/UBiffBaseRecords_p.h"

using namespace BiffMessages;

namespace {
// These GUIDs are held in the byte order of the record, because they are compared and copied as
// raw bytes.
const Byte StdLinkGuid[16] = {0xD0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                              0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
const Byte UrlGuid[16] = {0xE0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                          0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
const Byte FileGuid[16] = {0x03, 0x03, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};

// Reads the body strictly: every field must lie inside it.
class TReader {
public:
    explicit TReader(const std::vector<Byte>& body, std::size_t pos) : b_(body), pos_(pos) {}
    // Subtracts instead of adding, so a huge n from the file cannot wrap around. With a body of 40
    // bytes and pos_ at 32, 8 bytes are left and a request for 9 raises.
    void Need(std::size_t n) const {
        if (pos_ > b_.size() || b_.size() - pos_ < n) RaiseWorkbook(ErrExcelInvalid);
    }
    Word Word16() {
        Need(2);
        pos_ += 2;
        return le::Load16(&b_[pos_ - 2]);
    }
    Cardinal Word32() {
        Need(4);
        pos_ += 4;
        return le::Load32(&b_[pos_ - 4]);
    }
    // Looks ahead without moving, and gives false instead of raising when fewer than 16 bytes are
    // left, so GetProperties can go on to test for another kind of link.
    bool At(const Byte (&guid)[16]) const { return pos_ + 16 <= b_.size() && std::memcmp(&b_[pos_], guid, 16) == 0; }
    void Skip(std::size_t n) {
        Need(n);
        pos_ += n;
    }
    // A count (in units of the given size, terminating zero included), then the 16-bit text.
    WideString Text(std::size_t unit) {
        const Cardinal count = Word32();
        // The unit is 2 where the file counts characters and 1 where it counts bytes. A count of 4
        // with unit 2 is 8 bytes: three characters and the zero that is taken off below. With an
        // odd byte count the last byte is skipped but not decoded.
        const std::size_t bytes = std::size_t(count) * unit;
        Need(bytes);
        WideString t;
        for (std::size_t i = 0; i + 1 < bytes; i += 2) t.push_back(char16_t(le::Load16(&b_[pos_ + i])));
        pos_ += bytes;
        if (!t.empty() && t.back() == 0) t.pop_back();
        return t;
    }
    AnsiString Bytes8(std::size_t n) {
        Need(n);
        AnsiString s(reinterpret_cast<const char*>(&b_[pos_]), n);
        pos_ += n;
        return s;
    }

private:
    const std::vector<Byte>& b_;
    std::size_t pos_;
};

void Put16(std::vector<Byte>& b, Word v) { b.push_back(Byte(v)), b.push_back(Byte(v >> 8)); }
void Put32(std::vector<Byte>& b, Cardinal v) {
    for (int i = 0; i < 4; ++i) b.push_back(Byte(v >> (8 * i)));
}
// The caller gives the count because its unit differs by field, and it must include the zero
// written here. For "abc" that is 4 in characters or 8 in bytes, and 8 bytes follow the count
// either way.
void PutText(std::vector<Byte>& b, const WideString& t, Cardinal count) {
    Put32(b, count);
    for (char16_t c : t) Put16(b, c);
    Put16(b, 0);
}
}  // namespace

// ---- Screen tips --------------------------------------------------------------------------
TScreenTipRecord::TScreenTipRecord(const WideString& text) : TBaseRecord(BiffIds::SCREENTIP, {}) { SetText(text); }

WideString TScreenTipRecord::GetText() const {
    // The text starts at offset 10 and ends with a two-byte zero, which makes 12 bytes besides the
    // characters: a body of 18 bytes holds 3. A shorter body than 12 gives an empty text.
    const std::size_t chars = data_.size() >= 12 ? (data_.size() - 12) / 2 : 0;
    WideString t;
    for (std::size_t i = 0; i < chars; ++i) t.push_back(char16_t(le::Load16(&data_[10 + 2 * i])));
    return t;
}

// Replaces the whole body, so the cell range in bytes 2 to 9 becomes zero until
// THLinkRecord::SaveToStream sets it again. The last two bytes stay zero and end the text.
void TScreenTipRecord::SetText(const WideString& text) {
    std::vector<Byte> b(2 * text.size() + 12, 0);
    le::Store16(&b[0], BiffIds::SCREENTIP);
    for (std::size_t i = 0; i < text.size(); ++i) le::Store16(&b[10 + 2 * i], text[i]);
    SetData(std::move(b));
}

void TScreenTipRecord::SetCellRange(const TBiffCellRange& r) {
    // The constructor that takes a body from a file does not check its length, so it is checked
    // here before the offsets up to 9 are written.
    RequireSize(10);
    SetWordAt(2, Word(r.Top));
    SetWordAt(4, Word(r.Bottom));
    SetWordAt(6, Word(r.Left));
    SetWordAt(8, Word(r.Right));
}

// ---- Hyperlinks ---------------------------------------------------------------------------
THLinkRecord::THLinkRecord(Word id, TRecordBody body) : TBaseRecord(id, std::move(body)) { RequireSize(32); }

// Only the fixed part is filled here. SetProperties keeps those 32 bytes, appends the variable
// fields and stores the flags at offset 28.
THLinkRecord::THLinkRecord(const TBiffCellRange& range, const THyperLink& link)
    : THLinkRecord(BiffIds::HLINK, std::vector<Byte>(32, 0)) {
    SetCellRange(range);
    std::memcpy(&data_[8], StdLinkGuid, 16);
    SetCardinalAt(24, 2);
    SetProperties(link);
}

// TBiffCellRange lists left, top, right, bottom, while the record stores both rows before both
// columns.
TBiffCellRange THLinkRecord::GetCellRange() const { return {FirstCol(), FirstRow(), LastCol(), LastRow()}; }

void THLinkRecord::SetCellRange(const TBiffCellRange& r) {
    SetWordAt(0, Word(r.Top));
    SetWordAt(2, Word(r.Bottom));
    SetWordAt(4, Word(r.Left));
    SetWordAt(6, Word(r.Right));
}

void THLinkRecord::AddFollower(std::unique_ptr<TBaseRecord> record) {
    // ScreenTip() casts the follower without a check, so nothing but a screen tip may get in. A
    // null record is refused as well.
    if (!dynamic_cast<TScreenTipRecord*>(record.get())) RaiseWorkbook(ErrExcelInvalid);
    TBaseRecord::AddFollower(std::move(record));
}

// The fields have no offsets of their own: each read leaves the reader at the start of the next
// one. The order of the tests below is therefore the order of the fields in the record, and a
// field read with the wrong unit would spoil all that follow.
THyperLink THLinkRecord::GetProperties() const {
    THyperLink link;
    const Cardinal flags = OptionFlags();
    // The reader keeps a reference to this copy, so it must be a local that lives as long as the
    // reader.
    const std::vector<Byte> body = data_.ToVector();
    TReader r(body, 32);
    if ((flags & 0x14) == 0x14) link.Description = r.Text(2);
    if (flags & 0x80) link.TargetFrame = r.Text(2);
    // Bits 0x100, 0x40 and 0x20 must all be clear for a target that starts with a GUID; the GUID
    // then tells a URL from a file.
    const bool plain = !(flags & 0x160);
    if ((flags & 0x03) == 0x03 && plain && r.At(UrlGuid)) {
        r.Skip(16);
        link.LinkType = hl_URL;
        // The length of a URL is in bytes, unlike the other texts, hence the unit of 1.
        link.Text = r.Text(1);
    } else if ((flags & 0x01) && plain && r.At(FileGuid)) {
        r.Skip(16);
        link.LinkType = hl_LocalFile;
        // The number of leading "..\" steps, which are stored apart from the path: 2 levels and
        // "a.xls" give "..\..\a.xls".
        const Word levels = r.Word16();
        const Cardinal length = r.Word32();
        AnsiString path = r.Bytes8(length);
        if (!path.empty() && path.back() == 0) path.pop_back();
        r.Skip(24);
        // Only tested for zero. Any other value means that a 16-bit path follows, and that path is
        // used in place of the 8-bit one.
        const Cardinal extension = r.Word32();
        WideString text;
        for (Word i = 0; i < levels; ++i) text += u"..\\";
        if (extension != 0) {
            const Cardinal bytes = r.Word32();
            r.Skip(2);
            r.Need(bytes);
            // A second reader decodes the characters while r stays put, so that r can then skip
            // exactly the stated number of bytes, even an odd one.
            TReader wide = r;
            for (Cardinal i = 0; i + 1 < bytes; i += 2) text.push_back(char16_t(wide.Word16()));
            r.Skip(bytes);
        } else {
            text += StringToWideStringNoCodePage(path);
        }
        link.Text = text;
    } else if ((flags & 0x103) == 0x103 && !(flags & 0x60)) {
        link.LinkType = hl_UNC;
        link.Text = r.Text(2);
    } else {
        // The fallback for flags and GUIDs that match no case above: no target is read and Text
        // stays empty.
        link.LinkType = hl_CurrentWorkbook;
    }
    if (flags & 0x08) link.TextMark = r.Text(2);
    if (ScreenTip()) link.Hint = ScreenTip()->GetText();
    return link;
}

// Rebuilds everything after the fixed 32 bytes, in the order in which GetProperties reads it. An
// empty field is left out and its flag stays clear, so flags and fields have to be changed
// together.
void THLinkRecord::SetProperties(const THyperLink& link) {
    std::vector<Byte> b(data_.begin(), data_.begin() + 32);
    Cardinal flags = 0;
    if (!link.Description.empty()) {
        PutText(b, link.Description, Cardinal(link.Description.size() + 1));
        flags |= 0x14;
    }
    if (!link.TargetFrame.empty()) {
        PutText(b, link.TargetFrame, Cardinal(link.TargetFrame.size() + 1));
        flags |= 0x80;
    }
    switch (link.LinkType) {
    case hl_URL:
        // Clears the bits that tell the kinds of link apart, then sets those of a URL. A link with
        // a description only goes from 0x14 to 0x17.
        flags = (flags & ~0x163u) | 0x03;
        b.insert(b.end(), std::begin(UrlGuid), std::end(UrlGuid));
        PutText(b, link.Text, Cardinal(2 * link.Text.size() + 2));
        break;
    case hl_LocalFile: {
        // Bit 0x02 stays clear here; GetProperties asks only for 0x01 and the GUID in the case of
        // a file.
        flags = (flags & ~0x161u) | 0x01;
        b.insert(b.end(), std::begin(FileGuid), std::end(FileGuid));
        WideString path = link.Text;
        Word levels = 0;
        // Turns leading "..\" steps into the level count: "..\..\a.xls" becomes 2 and "a.xls",
        // whose length is then written as 6 with its zero.
        while (path.size() >= 3 && path.compare(0, 3, u"..\\") == 0) {
            path.erase(0, 3);
            ++levels;
        }
        Put16(b, levels);
        Put32(b, Cardinal(path.size() + 1));
        // The 8-bit path cannot hold characters above 255 and gets a question mark for each; the
        // 16-bit copy below keeps them.
        for (char16_t c : path) b.push_back(c > 255 ? Byte('?') : Byte(c));
        b.push_back(0);
        // The bytes after the first four are zero. GetProperties skips all 24 without looking at
        // them.
        const Byte unknown[24] = {0xFF, 0xFF, 0xAD, 0xDE};
        b.insert(b.end(), std::begin(unknown), std::end(unknown));
        if (IsWide(path)) {
            // The outer size also covers the four-byte length and the two-byte value after it,
            // hence the 6. A path of 5 characters gives 16 and then 10. This text has no
            // terminating zero.
            Put32(b, Cardinal(2 * path.size() + 6));
            Put32(b, Cardinal(2 * path.size()));
            Put16(b, 3);
            for (char16_t c : path) Put16(b, c);
        } else {
            Put32(b, 0);
        }
        break;
    }
    case hl_UNC:
        flags = (flags & ~0x163u) | 0x103;
        PutText(b, link.Text, Cardinal(link.Text.size() + 1));
        break;
    case hl_CurrentWorkbook: flags &= ~0x163u; break;
    }
    if (!link.TextMark.empty()) {
        PutText(b, link.TextMark, Cardinal(link.TextMark.size() + 1));
        flags |= 0x08;
    }
    // Stored last, since the flags are complete only after every field has been looked at.
    le::Store32(&b[28], flags);
    SetData(std::move(b));
    // An empty hint removes the tip. Otherwise a tip that is already there gets the new text, and
    // a link without one gets a new record.
    if (link.Hint.empty()) {
        TakeFollower();
    } else if (ScreenTip()) {
        ScreenTip()->SetText(link.Hint);
    } else {
        TBaseRecord::AddFollower(std::make_unique<TScreenTipRecord>(link.Hint));
    }
}

void THLinkRecord::SaveToStream(TStream* stream) {
    // Moving a link or changing its hint does not update the range in the tip, so it is copied
    // from the link just before both are written.
    if (ScreenTip()) ScreenTip()->SetCellRange(GetCellRange());
    TBaseRecord::SaveToStream(stream);
}

bool THLinkRecord::Overlaps(const TBiffCellRange& r) const {
    // Both ends are inclusive, so one shared cell is enough: rows 3 to 5 overlap rows 5 to 9.
    return FirstRow() <= r.Bottom && LastRow() >= r.Top && FirstCol() <= r.Right && LastCol() >= r.Left;
}

void THLinkRecord::ArrangeInsertRange(const TBiffCellRange& range, Integer rowCount, Integer colCount,
                                      const TSheetInfo& info) {
    // Acts only when the cells are inserted or deleted in the sheet that holds this link.
    if (info.InsertSheet < 0 || info.InsertSheet != info.FormulaSheet) return;
    // A deletion stops an end at the range's first row or column.
    auto move = [](Integer x, Integer from, Integer shift) {
        if (x < from) return x;
        // Deleting rows 5 and 6 is a shift of -2: a link on rows 6 to 8 ends up on 5 to 6, because
        // its first row would become 4 and is held at 5.
        return shift < 0 ? std::max(x + shift, from) : x + shift;
    };
    Integer r1 = FirstRow(), r2 = LastRow(), c1 = FirstCol(), c2 = LastCol();
    // A link that reaches outside the range's columns keeps its rows, since only part of its cells
    // would move.
    if (rowCount != 0 && c1 >= range.Left && c2 <= range.Right) {
        // The count is in whole ranges: 2 insertions of rows 3 to 5 shift by 6.
        const Integer shift = rowCount * (range.Bottom - range.Top + 1);
        r1 = move(r1, range.Top, shift);
        r2 = move(r2, range.Top, shift);
    }
    if (colCount != 0 && r1 >= range.Top && r2 <= range.Bottom) {
        const Integer shift = colCount * (range.Right - range.Left + 1);
        c1 = move(c1, range.Left, shift);
        c2 = move(c2, range.Left, shift);
    }
    // Checked before anything moves.
    for (Integer r : {r1, r2})
        if (r > 0xFFFF) RaiseWorkbook(ErrTooManyEntries, r, 0xFFFF);
    for (Integer c : {c1, c2})
        if (c > 0xFF) RaiseWorkbook(ErrTooManyEntries, c, 0xFF);
    // SetCellRange narrows to 16 bits, so without the checks above row 65536 would be stored as
    // row 0.
    SetCellRange({c1, r1, c2, r2});
}

// ---- The sheet's list ---------------------------------------------------------------------
void THLinkList::Add(THLinkRecord* link) {
    TObjectList::Add(link);
    sorted_ = false;
}

void THLinkList::Sort() {
    if (sorted_) return;
    TList::Sort([](void* a, void* b) {
        // The list holds TObject pointers as void*, so the cast has to go back through TObject
        // before going down to the record.
        auto* x = static_cast<THLinkRecord*>(static_cast<TObject*>(a));
        auto* y = static_cast<THLinkRecord*>(static_cast<TObject*>(b));
        if (x->FirstRow() != y->FirstRow()) return x->FirstRow() < y->FirstRow() ? -1 : 1;
        if (x->FirstCol() != y->FirstCol()) return x->FirstCol() < y->FirstCol() ? -1 : 1;
        return 0;
    });
    sorted_ = true;
}

void THLinkList::CopyFrom(const THLinkList& other) {
    for (int i = 0; i < other.Count(); ++i)
        Add(static_cast<THLinkRecord*>(TBaseRecord::CopyTo(other.Items(i)).release()));
}

void THLinkList::InsertAndCopyRange(const TBiffCellRange& source, Integer destRow, Integer destCol,
                                    Integer rowCount, Integer colCount, const TSheetInfo& info) {
    const Integer height = source.Bottom - source.Top + 1, width = source.Right - source.Left + 1;
    const TBiffCellRange at{destCol, destRow, destCol + width - 1, destRow + height - 1};
    TBiffCellRange moved = source;
    // A source at or after the insertion point is pushed along by it. With source rows 5 to 6,
    // destRow 2 and 3 insertions, it moves to rows 11 to 12, and the first copy gets the offset 2
    // - 11 = -9.
    if (source.Top >= destRow) moved.Top += rowCount * height, moved.Bottom += rowCount * height;
    if (source.Left >= destCol) moved.Left += colCount * width, moved.Right += colCount * width;
    // Existing links move before any copy is made; otherwise the copies would be shifted too.
    for (int i = 0; i < Count(); ++i) Items(i)->ArrangeInsertRange(at, rowCount, colCount, info);
    // The copies land outside the moved source, so later passes do not copy them again.
    for (Integer k = 0; k < rowCount; ++k) CopyObjectsFrom(*this, moved, destRow + k * height - moved.Top, destCol - moved.Left);
    for (Integer k = 0; k < colCount; ++k) CopyObjectsFrom(*this, moved, destRow - moved.Top, destCol + k * width - moved.Left);
}

void THLinkList::CopyObjectsFrom(const THLinkList& other, const TBiffCellRange& range, Integer rowOffset,
                                 Integer colOffset) {
    // Taken before the loop because other may be this list, which grows with each Add.
    const int count = other.Count();
    for (int i = 0; i < count; ++i) {
        const THLinkRecord* link = other.Items(i);
        if (link->FirstRow() < range.Top || link->LastRow() > range.Bottom || link->FirstCol() < range.Left ||
            link->LastCol() > range.Right)
            continue;
        std::unique_ptr<TBaseRecord> made = TBaseRecord::CopyTo(link);
        auto* copy = static_cast<THLinkRecord*>(made.get());
        const TBiffCellRange r = copy->GetCellRange();
        copy->SetCellRange({r.Left + colOffset, r.Top + rowOffset, r.Right + colOffset, r.Bottom + rowOffset});
        Add(static_cast<THLinkRecord*>(made.release()));
    }
}

void THLinkList::SaveToStream(TStream* stream) {
    Sort();
    for (int i = 0; i < Count(); ++i) Items(i)->SaveToStream(stream);
}

// A link that only partly overlaps the range is written whole, with its own cells. TotalRangeSize
// uses the same test, so the two must change together.
void THLinkList::SaveRangeToStream(TStream* stream, const TBiffCellRange& range) {
    Sort();
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Overlaps(range)) Items(i)->SaveToStream(stream);
}

Int64 THLinkList::TotalSize() const {
    Int64 n = 0;
    for (int i = 0; i < Count(); ++i) n += Items(i)->TotalSize();
    return n;
}

Int64 THLinkList::TotalRangeSize(const TBiffCellRange& range) const {
    Int64 n = 0;
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Overlaps(range)) n += Items(i)->TotalSize();
    return n;
}

void THLinkList::DeleteRange(const TBiffCellRange& range, Integer rowCount, Integer colCount, const TSheetInfo& info) {
    // Several counts delete several ranges in a row: rows 3 to 4 with a count of 2 cover rows 3 to
    // 6. A count of 0 leaves the range's own last row.
    const Integer lastRow = range.Bottom + std::max(rowCount - 1, 0) * (range.Bottom - range.Top + 1);
    const Integer lastCol = range.Right + std::max(colCount - 1, 0) * (range.Right - range.Left + 1);
    // Runs backwards, so that Delete does not shift links not yet visited.
    for (int i = Count() - 1; i >= 0; --i) {
        THLinkRecord* link = Items(i);
        if (link->FirstRow() >= range.Top && link->LastRow() <= lastRow && link->FirstCol() >= range.Left &&
            link->LastCol() <= lastCol) {
            Delete(i);
            continue;
        }
        link->ArrangeInsertRange(range, -rowCount, -colCount, info);
        if (link->LastRow() < link->FirstRow() || link->LastCol() < link->FirstCol()) Delete(i);
    }
}

namespace {
// Screen tips need their own type when read, because THLinkRecord::AddFollower refuses any other.
const TRecordHandler HLinkHandlers[] = {
    {BiffIds::HLINK, MakeRecord<THLinkRecord>},
    {BiffIds::SCREENTIP, MakeRecord<TScreenTipRecord>},
};
}  // namespace

TRecordHandlerSlice HyperLinkRecordHandlers() { return SliceOf(HLinkHandlers); }
