// TStrings and TStringList.
#include <algorithm>
#include <cerrno>
#include <numeric>

#include "platform/classes/AtomicFile.h"
#include "platform/classes/Classes.h"

namespace {

// Offset of the byte after the character at i (a double-byte character is one).
std::size_t NextChar(const AnsiString& s, std::size_t i) { return i + cp949::CharLength(s, i); }

// Position of separator c outside double-byte characters, or npos.
std::size_t FindSeparator(const AnsiString& s, char c) {
    for (std::size_t i = 0; i < s.size(); i = NextChar(s, i))
        if (s[i] == c) return i;
    return AnsiString::npos;
}

// True for bytes 1 to 32. NUL is left out, and so is a byte of 0x80 or above whether char is
// signed (negative, below 1) or unsigned (above 32), so no half of a double-byte character with
// its high bit set counts as blank.
bool IsBlank(char c) { return c >= 1 && c <= ' '; }

}  // namespace

// ---- TStrings ---------------------------------------------------------------------------
void TStrings::Error(const AnsiString& msg, int data) const {
    throw EStringListError(Format(msg, data));
}

int TStrings::CompareStrings(const AnsiString& a, const AnsiString& b) const {
    return AnsiCompareText(a, b);
}

// Built from Delete and InsertObject for lists with no in-place write. The object has to be read
// first, because it leaves the list together with the old string.
void TStrings::Put(int index, const AnsiString& s) {
    TObject* o = GetObject(index);
    Delete(index);
    InsertObject(index, s, o);
}

void TStrings::InsertObject(int index, const AnsiString& s, TObject* o) {
    Insert(index, s);
    PutObject(index, o);
}

int TStrings::Add(const AnsiString& s) {
    int i = Count();
    Insert(i, s);
    return i;
}

// The object goes to the index Add returned, not to Count() - 1, since an override of Add may
// place the string elsewhere.
int TStrings::AddObject(const AnsiString& s, TObject* o) {
    int i = Add(s);
    PutObject(i, o);
    return i;
}

int TStrings::IndexOf(const AnsiString& s) const {
    for (int i = 0; i < Count(); ++i)
        if (CompareStrings(Get(i), s) == 0) return i;
    return -1;
}

// Copies of item a are taken first, because the Put into a overwrites them before b is written.
void TStrings::Exchange(int a, int b) {
    BeginUpdate();
    AnsiString sa = Get(a);
    TObject* oa = GetObject(a);
    Put(a, Get(b));
    PutObject(a, GetObject(b));
    Put(b, sa);
    PutObject(b, oa);
    EndUpdate();
}

// The target index counts after the removal: with A B C D, Move(0, 2) first leaves B C D and then
// gives B C A D.
void TStrings::Move(int from, int to) {
    if (from == to) return;
    BeginUpdate();
    AnsiString s = Get(from);
    TObject* o = GetObject(from);
    Delete(from);
    InsertObject(to, s, o);
    EndUpdate();
}

int TStrings::IndexOfObject(TObject* o) const {
    for (int i = 0; i < Count(); ++i)
        if (GetObject(i) == o) return i;
    return -1;
}

// The name is what stands before the first separator, compared by the list's own CompareStrings.
// Lines without a separator are passed over, and the first match wins when a name occurs twice.
int TStrings::IndexOfName(const AnsiString& name) const {
    for (int i = 0; i < Count(); ++i) {
        AnsiString s = Get(i);
        std::size_t p = FindSeparator(s, NameValueSeparator);
        if (p != AnsiString::npos && CompareStrings(s.substr(0, p), name) == 0) return i;
    }
    return -1;
}

AnsiString TStrings::Names(int i) const {
    AnsiString s = Get(i);
    std::size_t p = FindSeparator(s, NameValueSeparator);
    return p == AnsiString::npos ? AnsiString() : s.substr(0, p);
}

// Only the first separator splits the line, so with '=' the line "a=b=c" has the name "a" and the
// value "b=c". A negative index gives an empty string, so the -1 of a failed IndexOfName is
// accepted here.
AnsiString TStrings::ValueFromIndex(int i) const {
    if (i < 0) return AnsiString();
    AnsiString s = Get(i);
    std::size_t p = FindSeparator(s, NameValueSeparator);
    // A line without a separator has no value (rather than losing its first character).
    return p == AnsiString::npos ? AnsiString() : s.substr(p + 1);
}

// An empty result can mean a missing name, a line without a value or an empty value; IndexOfName
// tells the first from the others.
AnsiString TStrings::Values(const AnsiString& name) const {
    int i = IndexOfName(name);
    return i < 0 ? AnsiString() : ValueFromIndex(i);
}

// An empty value removes the first line of that name, or does nothing if there is none. Otherwise
// the line is replaced, or added when the name is new, and an existing line keeps its object.
void TStrings::SetValues(const AnsiString& name, const AnsiString& value) {
    int i = IndexOfName(name);
    if (value.empty()) {
        if (i >= 0) Delete(i);
        return;
    }
    AnsiString line = name + NameValueSeparator + value;
    // A sorted list cannot take Put: the line goes out and back in at its sorted place.
    auto* sl = dynamic_cast<TStringList*>(this);
    if (sl != nullptr && sl->Sorted()) {
        BeginUpdate();
        TObject* o = nullptr;
        if (i >= 0) {
            o = sl->GetObject(i);
            // Ownership is switched off around the Delete, which would otherwise free the object
            // that is about to go back in with the new line. The flag is restored on both ways
            // out.
            bool owns = sl->OwnsObjects;
            sl->OwnsObjects = false;
            try {
                sl->Delete(i);
            } catch (...) {
                sl->OwnsObjects = owns;
                EndUpdate();
                throw;
            }
            sl->OwnsObjects = owns;
        }
        sl->AddObject(line, o);
        EndUpdate();
        return;
    }
    // A new name first gets an empty line at the end, so that the same Put serves both new and
    // existing names.
    if (i < 0) i = Add(AnsiString());
    Put(i, line);
}

void TStrings::AddStrings(TStrings* s) {
    if (s == nullptr) return;
    BeginUpdate();
    try {
        // Goes through AddObject, so a sorted target puts each string at its own place and applies
        // its duplicate rule. The object pointers are copied, not the objects, so both lists then
        // refer to the same ones.
        for (int i = 0; i < s->Count(); ++i) AddObject(s->Get(i), s->GetObject(i));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::Assign(TPersistent* Source) {
    auto* src = dynamic_cast<TStrings*>(Source);
    if (src == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    // Without this test, Clear would empty the source before it is copied.
    if (src == this) return;
    BeginUpdate();
    try {
        Clear();
        Delimiter = src->Delimiter;
        QuoteChar = src->QuoteChar;
        NameValueSeparator = src->NameValueSeparator;
        AddStrings(src);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

bool TStrings::Equals(TStrings* s) const {
    if (s == nullptr || s->Count() != Count()) return false;
    // Strings are compared byte for byte, not by CompareStrings, so "A" and "a" differ even in a
    // list that ignores case. Objects are not compared.
    for (int i = 0; i < Count(); ++i)
        if (Get(i) != s->Get(i)) return false;
    return true;
}

// Every item, the last included, ends in CR LF. A list of one empty string therefore gives "\r\n",
// which SetText reads back as one item, while an empty list gives an empty text.
AnsiString TStrings::Text() const {
    AnsiString r;
    for (int i = 0; i < Count(); ++i) {
        r += Get(i);
        r += "\r\n";
    }
    return r;
}

// A line ends at CR, LF or CR LF, and a line end at the very end adds no further item:
// "a\r\n\r\nb\n" becomes "a", "" and "b". Looking at single bytes is enough, as the second byte of
// a code page 949 character is 0x41 or above and cannot be CR or LF.
void TStrings::SetText(const AnsiString& s) {
    BeginUpdate();
    try {
        Clear();
        std::size_t i = 0;
        while (i < s.size()) {
            std::size_t start = i;
            while (i < s.size() && s[i] != '\r' && s[i] != '\n') ++i;
            Add(s.substr(start, i - start));
            if (i < s.size() && s[i] == '\r') ++i;
            if (i < s.size() && s[i] == '\n') ++i;
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

namespace {

// The reverse of SplitDelimited. An item is quoted if it holds a blank, a control character, the
// quote or the delimiter, since each of these would end or alter it when read back.
AnsiString JoinDelimited(const TStrings& list, char delimiter, char quoteChar) {
    // One empty item would give an empty text, which reads back as no items at all, so it is
    // written as a pair of quotes.
    if (list.Count() == 1 && list.Get(0).empty()) return AnsiString(2, quoteChar);
    AnsiString r;
    for (int i = 0; i < list.Count(); ++i) {
        AnsiString s = list.Get(i);
        bool quote = false;
        // Moves by whole characters, so the second byte of a double-byte character is not compared
        // with the quote or the delimiter.
        for (std::size_t k = 0; k < s.size() && !quote; k = NextChar(s, k))
            quote = static_cast<unsigned char>(s[k]) <= ' ' || s[k] == quoteChar ||
                    s[k] == delimiter;
        if (quote) s = AnsiQuotedStr(s, quoteChar);
        if (i > 0) r += delimiter;
        r += s;
    }
    return r;
}

// Replaces the list's content with the parsed items. Blanks separate items as well as the
// delimiter does: with a comma, "a b,c" gives "a", "b" and "c", and "a,,b" gives an empty item in
// the middle.
void SplitDelimited(TStrings& list, const AnsiString& value, char delimiter, char quoteChar) {
    list.BeginUpdate();
    try {
        list.Clear();
        // The text ends at a NUL byte, as it did for the C strings this comes from.
        const std::size_t n = std::min(value.size(), value.find('\0'));
        std::size_t p = 0;
        while (p < n && IsBlank(value[p])) ++p;
        while (p < n) {
            AnsiString s;
            if (value[p] == quoteChar) {
                // A quoted item: doubled quotes stand for one; an unclosed one runs to the end.
                ++p;
                while (p < n) {
                    if (value[p] == quoteChar) {
                        // Two quotes in a row add one and the item goes on: with '"' as the quote,
                        // "a""b" in its outer quotes gives a"b. A single quote closes the item.
                        if (p + 1 < n && value[p + 1] == quoteChar) {
                            s += quoteChar;
                            p += 2;
                            continue;
                        }
                        ++p;
                        break;
                    }
                    // A double-byte character is copied whole, so its second byte is not tested as
                    // a quote.
                    std::size_t next = NextChar(value, p);
                    s.append(value, p, next - p);
                    p = next;
                }
            } else {
                // Unquoted items end at the delimiter or at any blank or control character.
                std::size_t start = p;
                while (p < n && static_cast<unsigned char>(value[p]) > ' ' && value[p] != delimiter)
                    p = NextChar(value, p);
                s = value.substr(start, p - start);
            }
            list.Add(s);
            while (p < n && IsBlank(value[p])) ++p;
            // Takes one delimiter and the blanks after it. A second delimiter is left for the next
            // round, where it yields an empty item.
            if (p < n && value[p] == delimiter) {
                if (p + 1 == n) list.Add(AnsiString());  // a trailing delimiter: one empty item
                do {
                    ++p;
                } while (p < n && IsBlank(value[p]));
            }
        }
    } catch (...) {
        list.EndUpdate();
        throw;
    }
    list.EndUpdate();
}

}  // namespace

AnsiString TStrings::CommaText() const { return JoinDelimited(*this, ',', '"'); }

void TStrings::SetCommaText(const AnsiString& s) { SplitDelimited(*this, s, ',', '"'); }

AnsiString TStrings::DelimitedText() const { return JoinDelimited(*this, Delimiter, QuoteChar); }

void TStrings::SetDelimitedText(const AnsiString& s) {
    SplitDelimited(*this, s, Delimiter, QuoteChar);
}

void TStrings::LoadFromFile(const AnsiString& fileName) {
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&stream);
}

// The whole text is built in memory and handed over in one call; a result other than 0 is raised
// as EFCreateError with the expanded file name.
void TStrings::SaveToFile(const AnsiString& fileName) {
    std::string unmade;
    int err = zv_classes::WriteFileReplacing(ResolvePath(fileName), Text(), &unmade);
    if (err != 0)
        RaiseFmt<EFCreateError>("Cannot create file \"%s\". %s", ExpandFileName(fileName),
                                zv_classes::WriteFailure(err, unmade));
}

// Reads from the stream's current position to its end, not from its start. With nothing left to
// read, SetText still runs and leaves the list empty.
void TStrings::LoadFromStream(TStream* stream) {
    Int64 size = stream->Size() - stream->Position();
    AnsiString s;
    if (size > 0) {
        s.resize(std::size_t(size));
        // Cut to the number of bytes really read, so a short read leaves no zero bytes at the end;
        // a negative result counts as none.
        s.resize(std::size_t(std::max<Int64>(0, stream->Read(s.data(), size))));
    }
    SetText(s);
}

void TStrings::SaveToStream(TStream* stream) const {
    AnsiString s = Text();
    stream->WriteBuffer(s.data(), Int64(s.size()));
}

// Calls nest, and only the outermost pair reaches SetUpdateState. The state is set before the
// count rises, because Changing calls its handler only while UpdateCount() is 0.
void TStrings::BeginUpdate() {
    if (updateCount_ == 0) SetUpdateState(true);
    ++updateCount_;
}

void TStrings::EndUpdate() {
    if (updateCount_ <= 0) return;
    // The count drops before the state is set, so that Changed finds it at 0 and reports the whole
    // batch once.
    --updateCount_;
    if (updateCount_ == 0) SetUpdateState(false);
}

// ---- TStringList ------------------------------------------------------------------------
TStringList::~TStringList() {
    // The handlers go first, so nothing that happens while the owned objects are freed can call
    // out of a list that is being destroyed.
    OnChange = nullptr;
    OnChanging = nullptr;
    if (OwnsObjects)
        for (Item& it : items_) FreeAndNil(it.obj);
}

void TStringList::CheckIndex(int index, int count) const {
    if (index < 0 || index >= count) Error("List index out of bounds (%d)", index);
}

void TStringList::Changed() {
    if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
    if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::SetUpdateState(bool updating) {
    if (updating)
        Changing();
    else
        Changed();
}

int TStringList::CompareStrings(const AnsiString& a, const AnsiString& b) const {
    return caseSensitive_ ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

AnsiString TStringList::Get(int index) const {
    CheckIndex(index, Count());
    return items_[std::size_t(index)].s;
}

// Refused on a sorted list, since a new string in the old place could break the order that Find's
// binary search relies on.
void TStringList::Put(int index, const AnsiString& s) {
    if (sorted_) Error("Operation not allowed on sorted list", 0);
    CheckIndex(index, Count());
    Changing();
    items_[std::size_t(index)].s = s;
    Changed();
}

TObject* TStringList::GetObject(int index) const {
    CheckIndex(index, Count());
    return items_[std::size_t(index)].obj;
}

// Allowed on a sorted list, because the order depends on the strings alone.
void TStringList::PutObject(int index, TObject* o) {
    CheckIndex(index, Count());
    Changing();
    TObject*& slot = items_[std::size_t(index)].obj;
    // An owned object that is replaced leaves the list, so it is freed like a deleted one.
    if (OwnsObjects && slot != o) delete slot;
    slot = o;
    Changed();
}

void TStringList::InsertItem(int index, const AnsiString& s, TObject* o) {
    Changing();
    items_.insert(items_.begin() + index, Item{s, o});
    Changed();
}

// Runs through InsertObject, so the sorted check and the range check apply here too. An index
// equal to Count() is valid and appends.
void TStringList::Insert(int index, const AnsiString& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const AnsiString& s, TObject* o) {
    if (sorted_) Error("Operation not allowed on sorted list", 0);
    if (index < 0 || index > Count()) Error("List index out of bounds (%d)", index);
    InsertItem(index, s, o);
}

void TStringList::Delete(int index) {
    CheckIndex(index, Count());
    Changing();
    TObject* o = items_[std::size_t(index)].obj;
    // The item leaves the list before its object is freed, so the object's destructor cannot find
    // itself still listed.
    items_.erase(items_.begin() + index);
    if (OwnsObjects) delete o;
    Changed();
}

void TStringList::Clear() {
    if (items_.empty()) return;
    Changing();
    std::vector<Item> old;
    // The items are moved out first, so the list is already empty while the owned objects are
    // freed. An empty list returns earlier and fires no events.
    old.swap(items_);
    if (OwnsObjects)
        for (Item& it : old) delete it.obj;
    Changed();
}

int TStringList::Add(const AnsiString& s) { return AddObject(s, nullptr); }

int TStringList::AddObject(const AnsiString& s, TObject* o) {
    int index = Count();
    // When sorted, Find sets the index to the insertion place even if it finds nothing. When
    // unsorted, Find is not called, the index stays at the end, and Duplicates has no effect.
    if (sorted_ && Find(s, index)) {
        if (Duplicates == dupIgnore) return index;
        if (Duplicates == dupError) Error("String list does not allow duplicates", 0);
    }
    InsertItem(index, s, o);
    return index;
}

int TStringList::IndexOf(const AnsiString& s) const {
    if (!sorted_) return TStrings::IndexOf(s);
    int index;
    return Find(s, index) ? index : -1;
}

void TStringList::Exchange(int a, int b) {
    CheckIndex(a, Count());
    CheckIndex(b, Count());
    Changing();
    std::swap(items_[std::size_t(a)], items_[std::size_t(b)]);
    Changed();
}

// As in the base class, the target index counts after the item is taken out. Both indexes are
// checked before Changing, so a bad one raises with no event fired and the list as it was.
void TStringList::Move(int from, int to) {
    if (from == to) return;
    if (sorted_) Error("Operation not allowed on sorted list", 0);
    CheckIndex(from, Count());
    CheckIndex(to, Count());
    Changing();
    Item it = std::move(items_[std::size_t(from)]);
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, std::move(it));
    Changed();
}

bool TStringList::Find(const AnsiString& s, int& index) const {
    if (!sorted_) {
        // Binary search means nothing on an unsorted list; look at every item instead.
        for (int i = 0; i < Count(); ++i)
            if (CompareStrings(items_[std::size_t(i)].s, s) == 0) {
                index = i;
                return true;
            }
        index = Count();
        return false;
    }
    // Halves the range until it is empty, which gives the first of several equal items. For C in A
    // C C E: mid 2 is not below, hi = 2; mid 1 is not below, hi = 1; mid 0 is below, lo = 1, the
    // result. Without a match the index is where s belongs, possibly Count().
    int lo = 0, hi = Count();  // first item not below s
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (CompareStrings(items_[std::size_t(mid)].s, s) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    index = lo;
    return lo < Count() && CompareStrings(items_[std::size_t(lo)].s, s) == 0;
}

void TStringList::SortItems(const TStringListSortCompare& compare) {
    if (Count() < 2) return;
    Changing();
    // The comparer reads the list by index, so the list stays untouched while the order
    // is worked out on a permutation.
    std::vector<int> order(items_.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable, so items that compare equal keep their former order. Each entry of the permutation
    // is an old index: C A B gives 1, 2, 0, and the items are then moved out in that order.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return compare(this, a, b) < 0; });
    std::vector<Item> sorted;
    sorted.reserve(items_.size());
    for (int i : order) sorted.push_back(std::move(items_[std::size_t(i)]));
    items_.swap(sorted);
    Changed();
}

void TStringList::Sort() {
    SortItems([](TStringList* list, int a, int b) {
        return list->CompareStrings(list->items_[std::size_t(a)].s, list->items_[std::size_t(b)].s);
    });
}

void TStringList::CustomSort(const TStringListSortCompare& compare) {
    // A sorted list keeps its own order, as the class library does.
    if (!sorted_) SortItems(compare);
}

void TStringList::SetSorted(bool v) {
    if (v == sorted_) return;
    // Sorted before the flag is set, so Find does not search by halves until the order holds.
    // Switching the flag off leaves the items where they are.
    if (v) Sort();
    sorted_ = v;
}

void TStringList::SetCaseSensitive(bool v) {
    if (v == caseSensitive_) return;
    caseSensitive_ = v;
    // The order depends on the comparison, so a sorted list sorts again.
    if (sorted_) Sort();
}
