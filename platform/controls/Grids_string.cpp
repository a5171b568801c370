// zv: own unit
#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/controls/Grids.h"

namespace {
const char* const SIndexOutOfRange = "Grid index out of range";
const char* const SInvalidStringGridOp = "Cannot insert or delete rows from grid";

// Moves the item at FromIndex to ToIndex, shifting those between.
template <class It>
void MoveItem(It first, int FromIndex, int ToIndex) {
    // Rotating a range by one step moves the item and closes the gap. With A B C D, moving 1 to 3
    // turns B C D into C D B, giving A C D B; moving 3 to 1 gives A D B C. Equal indexes match
    // neither branch and change nothing.
    if (FromIndex < ToIndex)
        std::rotate(first + FromIndex, first + FromIndex + 1, first + ToIndex + 1);
    else if (FromIndex > ToIndex)
        std::rotate(first + ToIndex, first + FromIndex, first + FromIndex + 1);
}
}  // namespace

// ---- TStringGrid --------------------------------------------------------------------------

TStringGrid::TStringGrid(TComponent* AOwner) : TDrawGrid(AOwner) {}

TStringGrid::~TStringGrid() {
    // The pool frees its blocks whole; long texts and object slots are the rows' own.
    if (!longTexts_ && objectRows_ == 0) return;
    for (RowData& row : rows_) {
        // Texts between size and capacity were never assigned since the pool built them empty, so
        // only the first size can own heap memory.
        if (longTexts_) std::destroy_n(row.texts, row.size);
        // This frees the row's slots, not the objects they refer to, which the grid does not own.
        delete row.objects;
    }
}

// ---- Cell texts --------------------------------------------------------------------------

TStringGrid::CellText::CellText(CellText&& o) noexcept {
    std::memcpy(bytes_, o.bytes_, sizeof bytes_);
    // The copied bytes may hold a heap pointer. Marking the source as an empty inline text leaves
    // one owner, so the long text is deleted once.
    o.SetInlineLength(0);
}

TStringGrid::CellText& TStringGrid::CellText::operator=(CellText&& o) noexcept {
    if (this != &o) {
        // A long text held here must be freed before its pointer is overwritten.
        Release();
        std::memcpy(bytes_, o.bytes_, sizeof bytes_);
        o.SetInlineLength(0);
    }
    return *this;
}

void TStringGrid::CellText::FreeLong() { delete[] heap_.ptr; }

void TStringGrid::CellText::AssignLong(const AnsiString& s) {
    // Assign has already released the old text, so if this allocation throws the cell is left
    // empty. The buffer has no closing null: readers must use Size() with Data().
    char* p = new char[s.size()];
    std::memcpy(p, s.data(), s.size());
    heap_.ptr = p;
    heap_.len = std::uint32_t(s.size());
    // The last byte tells the two layouts apart. Inline lengths are at most 15, so none can be
    // taken for the heap tag.
    bytes_[15] = char(HeapTag);
}

// ---- TStringGrid --------------------------------------------------------------------------

void TStringGrid::CheckIndex(int ACol, int ARow) const {
    if (ACol < 0 || ARow < 0) throw EInvalidGridOperation(SIndexOutOfRange);
}

// ---- Text pool -----------------------------------------------------------------------------

TStringGrid::CellText* TStringGrid::TextPool::Take(std::uint32_t n) {
    CellText* p = nullptr;
    // Slices are given back only when rows grow: a fill finds none.
    auto it = free_.empty() ? free_.end() : free_.find(n);
    // The free lists are keyed by exact length: a slice of 7 is reused only for a request of 7 and
    // is never split for a shorter one.
    if (it != free_.end() && !it->second.empty()) {
        p = it->second.back();
        it->second.pop_back();
    } else {
        if (left_ < n) {
            // Blocks double from a few cells, so a small grid stays small; a big fill then
            // takes whole big pages, each one fault where its small pages would cost one
            // fault apiece. The tail of a block too short for the slice is left unused.
            constexpr std::size_t SmallBlockCells = 4096;
            constexpr std::size_t BigBlockCells = BigPageSize / sizeof(CellText);
            // A slice longer than the planned block sets the block size itself. If the first
            // request is for 10 cells, the block has 64 and the next is planned at 128; if it is
            // for 100, the block has 100 and the next is planned at 200.
            std::size_t cells = std::max(blockCells_, std::size_t(n));
            if (cells > SmallBlockCells) cells = (std::max(cells, BigBlockCells) + BigBlockCells - 1) / BigBlockCells * BigBlockCells;
            blocks_.push_back(NewBigBuffer<CellText>(cells));
            next_ = blocks_.back().get();
            left_ = cells;
            blockCells_ = std::min(cells * 2, BigBlockCells);
        }
        p = next_;
        next_ += n;
        left_ -= n;
    }
    // Give ended the lifetimes of the texts in a reused slice, so reused and fresh slices alike
    // are constructed here, each text with length 0.
    std::uninitialized_value_construct_n(p, n);
    return p;
}

void TStringGrid::TextPool::Give(CellText* p, std::uint32_t n) {
    std::destroy_n(p, n);
    free_[n].push_back(p);
}

// RowAt comes here only for a row past the end. The vector may reallocate, so references and
// pointers to rows taken earlier are not valid afterwards; the text slices and object slots they
// point to stay where they are.
TStringGrid::RowData& TStringGrid::AddRows(int ARow) {
    const std::size_t need = std::size_t(ARow) + 1;
    // A fill goes down to the row count: one allocation for the whole of it.
    if (need > rows_.capacity())
        rows_.reserve(std::max({need, std::size_t(std::max(RowCount(), 0)), rows_.capacity() * 2}));
    // A fill adds one row at a time.
    if (need == rows_.size() + 1) rows_.emplace_back();
    else rows_.resize(need);
    return rows_[std::size_t(ARow)];
}

void TStringGrid::GrowTexts(RowData& Row, std::size_t n) {
    if (n > Row.capacity) {
        // First written: room for every column; later growth by half again.
        std::size_t cap = Row.capacity == 0 ? std::size_t(std::max(ColCount(), 0))
                                            : std::size_t(Row.capacity) + Row.capacity / 2;
        // With 5 columns, writing column 0 first takes a slice of 5. Writing column 5 later needs
        // 6 texts: 5 + 2 gives 7, which is enough. A jump to column 20 takes 21 instead.
        cap = std::max(cap, n);
        CellText* texts = pool_.Take(std::uint32_t(cap));
        std::uninitialized_move_n(Row.texts, Row.size, texts);  // moved-from texts are empty
        // The whole capacity is given back, not just the used size, since Take hands slices out
        // again by their full length.
        if (Row.texts) pool_.Give(Row.texts, Row.capacity);
        Row.texts = texts;
        Row.capacity = std::uint32_t(cap);
    }
    // The size only grows. The cells it newly takes in were constructed empty by the pool, so they
    // need no setup here.
    if (n > Row.size) Row.size = std::uint32_t(n);
}

int TStringGrid::StoredCols(int ARow) const {
    const RowData* row = ARow < 0 ? nullptr : FindRow(ARow);
    if (!row) return 0;
    // Texts and object slots grow separately, so a row may reach further with one than with the
    // other.
    return int(std::max<std::size_t>(row->size, row->objects ? row->objects->size() : 0));
}

int TStringGrid::StoredObjectCols(int ARow) const {
    const RowData* row = ARow < 0 ? nullptr : FindRow(ARow);
    return row && row->objects ? int(row->objects->size()) : 0;
}

AnsiString TStringGrid::Cells(int ACol, int ARow) const {
    CheckIndex(ACol, ARow);
    const RowData* row = FindRow(ARow);
    if (!row || std::size_t(ACol) >= row->size) return AnsiString();
    const CellText& t = row->texts[ACol];
    return AnsiString(t.Data(), t.Size());
}

void TStringGrid::SetCells(int ACol, int ARow, const AnsiString& Value) {
    CheckIndex(ACol, ARow);
    if (Value.empty()) {
        // Emptying a cell never written needs no storage.
        const RowData* row = FindRow(ARow);
        if (!row || std::size_t(ACol) >= row->size) return;
    }
    RowData& row = RowAt(ARow);
    if (std::size_t(ACol) >= row.size) GrowTexts(row, std::size_t(ACol) + 1);
    // The flag is never reset, even when the long text is replaced by a short one; the destructor
    // then visits the cells of every row.
    if (row.texts[ACol].Assign(Value)) longTexts_ = true;
    if (FUpdateCells) InvalidateCell(ACol, ARow);
}

void TStringGrid::SetRowCells(int ACol, int ARow, const AnsiString* Values, int Count) {
    if (Count <= 0) return;
    // Checking the first column is enough, as the others lie to its right. A Count of zero or less
    // has already returned, whatever the indexes.
    CheckIndex(ACol, ARow);
    // Empty texts past the cells stored need no storage, as for SetCells.
    const RowData* stored = FindRow(ARow);
    const std::size_t have = stored ? stored->size : 0;
    int last = Count - 1;
    while (last >= 0 && Values[last].empty() && std::size_t(ACol + last) >= have) --last;
    // For "a" and three empty texts put at column 0 of an unwritten row, last ends at 0 and one
    // cell is stored. If the row already holds 3 cells, last ends at 2, so cells 1 and 2 are
    // emptied.
    if (last < 0) return;
    RowData& row = RowAt(ARow);
    if (std::size_t(ACol + last) >= row.size) GrowTexts(row, std::size_t(ACol + last) + 1);
    bool heap = false;
    for (int i = 0; i <= last; ++i) heap |= row.texts[ACol + i].Assign(Values[i]);
    if (heap) longTexts_ = true;
    if (FUpdateCells && HandleAllocated())
        for (int i = 0; i <= last; ++i) InvalidateCell(ACol + i, ARow);
}

bool TStringGrid::AnyObjects(int ACol, int ARow, int Count) const {
    const RowData* row = FindRow(ARow);
    // Unlike Objects, this raises nothing for a bad index: a negative row becomes a huge unsigned
    // number that FindRow does not find, and a negative column is tested here.
    if (!row || !row->objects || ACol < 0) return false;
    const std::vector<TObject*>& objects = *row->objects;
    for (std::size_t c = std::size_t(ACol); c < objects.size() && c < std::size_t(ACol) + std::size_t(std::max(Count, 0)); ++c)
        if (objects[c]) return true;
    return false;
}

TObject* TStringGrid::Objects(int ACol, int ARow) const {
    CheckIndex(ACol, ARow);
    const RowData* row = FindRow(ARow);
    if (!row || !row->objects || std::size_t(ACol) >= row->objects->size()) return nullptr;
    return (*row->objects)[std::size_t(ACol)];
}

void TStringGrid::SetObjects(int ACol, int ARow, TObject* Value) {
    CheckIndex(ACol, ARow);
    // Clearing an object that has no slot must not create one, or the row would count as having
    // objects.
    if (!Value) {
        const RowData* row = FindRow(ARow);
        if (!row || !row->objects || std::size_t(ACol) >= row->objects->size()) return;
    }
    RowData& row = RowAt(ARow);
    if (!row.objects) {
        row.objects = new std::vector<TObject*>();
        // Counts rows that have a slot vector, not objects. Setting the objects back to null keeps
        // the vector and the count.
        ++objectRows_;
    }
    if (std::size_t(ACol) >= row.objects->size()) row.objects->resize(std::size_t(ACol) + 1, nullptr);
    (*row.objects)[std::size_t(ACol)] = Value;
}

TStrings* TStringGrid::Rows(int ARow) {
    // The check comes before the map lookup, which would otherwise leave an entry for a negative
    // index.
    CheckIndex(0, ARow);
    auto& p = rowLists_[ARow];
    // The list stores only its index and reads the grid at each call. After rows are moved, it
    // shows whichever row now has that index. The grid owns it and returns the same one each time.
    if (!p) p = std::make_unique<TStringGridStrings>(this, ARow, true);
    return p.get();
}

TStrings* TStringGrid::Cols(int ACol) {
    CheckIndex(ACol, 0);
    auto& p = colLists_[ACol];
    if (!p) p = std::make_unique<TStringGridStrings>(this, ACol, false);
    return p.get();
}

void TStringGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
    // The text is drawn before the inherited call, so anything drawn there lies over it.
    if (DefaultDrawing()) Canvas()->TextRect(ARect, ARect.Left + 2, ARect.Top + 2, Cells(ACol, ARow));
    TDrawGrid::DrawCell(ACol, ARow, ARect, AState);
}

void TStringGrid::ColumnMoved(int FromIndex, int ToIndex) {
    const std::size_t lo = std::size_t(std::min(FromIndex, ToIndex));
    const std::size_t hi = std::size_t(std::max(FromIndex, ToIndex));
    for (RowData& row : rows_) {
        // A row whose texts all end before the moved range has only empty cells in it and needs no
        // change. Otherwise the row must reach the far end: moving column 1 to 4 in a row with 3
        // texts first grows it to 5.
        if (row.size > lo) {
            GrowTexts(row, hi + 1);
            MoveItem(row.texts, FromIndex, ToIndex);
        }
        if (row.objects && row.objects->size() > lo) {
            if (row.objects->size() <= hi) row.objects->resize(hi + 1, nullptr);
            MoveItem(row.objects->begin(), FromIndex, ToIndex);
        }
    }
    TDrawGrid::ColumnMoved(FromIndex, ToIndex);
}

void TStringGrid::RowMoved(int FromIndex, int ToIndex) {
    const std::size_t lo = std::size_t(std::min(FromIndex, ToIndex));
    const std::size_t hi = std::size_t(std::max(FromIndex, ToIndex));
    if (rows_.size() > lo) {
        if (rows_.size() <= hi) rows_.resize(hi + 1);
        // Only the row records change places. Their texts and object slots move with them by
        // pointer, without any cell being copied.
        MoveItem(rows_.begin(), FromIndex, ToIndex);
    }
    TDrawGrid::RowMoved(FromIndex, ToIndex);
}

AnsiString TStringGrid::GetEditText(int ACol, int ARow) {
    AnsiString v = Cells(ACol, ARow);
    // The handler receives the cell's text and may replace what the editor shows; the cell itself
    // is not changed here.
    if (OnGetEditText) OnGetEditText(this, ACol, ARow, v);
    return v;
}

void TStringGrid::SetEditText(int ACol, int ARow, const AnsiString& Value) {
    // An unchanged text causes no write or repaint, but the inherited call below runs in either
    // case.
    if (Value != Cells(ACol, ARow)) SetCells(ACol, ARow, Value);
    TDrawGrid::SetEditText(ACol, ARow, Value);
}

// ---- TStringGridStrings ------------------------------------------------------------------

int TStringGridStrings::Count() const { return isRow_ ? grid_->ColCount() : grid_->RowCount(); }

AnsiString TStringGridStrings::Get(int index) const {
    return isRow_ ? grid_->Cells(index, index_) : grid_->Cells(index_, index);
}

void TStringGridStrings::Put(int index, const AnsiString& s) {
    if (isRow_) grid_->SetCells(index, index_, s);
    else grid_->SetCells(index_, index, s);
}

TObject* TStringGridStrings::GetObject(int index) const {
    return isRow_ ? grid_->Objects(index, index_) : grid_->Objects(index_, index);
}

void TStringGridStrings::PutObject(int index, TObject* o) {
    if (isRow_) grid_->SetObjects(index, index_, o);
    else grid_->SetObjects(index_, index, o);
}

int TStringGridStrings::Add(const AnsiString& s) { return AddObject(s, nullptr); }

// The list cannot grow beyond the grid's count, so a full row or column gives -1 and stores
// nothing. Adding an empty text with no object leaves the cell free, and the next call finds the
// same one.
int TStringGridStrings::AddObject(const AnsiString& s, TObject* o) {
    for (int i = 0; i < Count(); ++i) {
        if (GetObject(i) == nullptr && Get(i).empty()) {
            Put(i, s);
            PutObject(i, o);
            return i;
        }
    }
    return -1;
}

// The length of a row or column is set by the grid's counts, so single items cannot be inserted or
// deleted through the list.
void TStringGridStrings::Insert(int, const AnsiString&) {
    throw EInvalidGridOperation(SInvalidStringGridOp);
}

void TStringGridStrings::Delete(int) { throw EInvalidGridOperation(SInvalidStringGridOp); }

void TStringGridStrings::Clear() {
    // Only cells within the current count are emptied; those stored behind it keep their contents.
    for (int i = 0; i < Count(); ++i) {
        Put(i, AnsiString());
        PutObject(i, nullptr);
    }
}

void TStringGridStrings::Assign(TPersistent* Source) {
    auto* src = dynamic_cast<TStrings*>(Source);
    if (!src) {
        TStrings::Assign(Source);
        return;
    }
    // Read everything first: the source may be another row or column of the same grid.
    const int n = Count();
    std::vector<std::pair<AnsiString, TObject*>> items;
    for (int i = 0; i < n && i < src->Count(); ++i) items.emplace_back(src->Get(i), src->GetObject(i));
    // The count of the target decides. With 5 cells, a source of 3 fills the first three and
    // empties the other two, while a source of 7 gives only its first 5.
    for (int i = 0; i < n; ++i) {
        if (i < int(items.size())) {
            Put(i, items[std::size_t(i)].first);
            PutObject(i, items[std::size_t(i)].second);
        } else {
            Put(i, AnsiString());
            PutObject(i, nullptr);
        }
    }
}
