#include "spreadsheet/USheetNameList.h"

#include "spreadsheet/BiffMessages.h"
#include "spreadsheet/SortedFind.h"

using namespace BiffMessages;

namespace {
// Shorter names first; equal lengths by code unit of their upper-case forms: other programs
// take Data and DATA for one sheet, so the list does too.
int CompareNames(const WideString& a, const WideString& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const int c = WideUpperCase(a).compare(WideUpperCase(b));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Finds key among the count names keyOf(0), keyOf(1)... (sorted by CompareNames).
// A name as the messages show it: the code page's text, with a character it cannot hold as
// U+ and its code, not as the "?" that the conversion makes.
AnsiString Shown(const WideString& name) {
    AnsiString out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        std::size_t length = 1;
        char32_t code = name[i];
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (name[i + 1] - 0xDC00);
            length = 2;
        }
        const AnsiString converted = cp949::FromWide(name.substr(i, length));
        if (converted == "?" && code != u'?') out += Format("U+%.4X", Integer(code));
        else out += converted;
        i += length - 1;
    }
    return out;
}

template <class KeyOf>
bool Search(int count, const WideString& key, int& position, KeyOf keyOf) {
    return SortedFind(count, position, [&](int i) { return CompareNames(keyOf(i), key); });
}
}  // namespace

WideString TSheetNameList::GetFullName(const WideString& root, Integer number) {
    if (number == 0) return root;
    return root + cp949::ToWide(IntToStr(number));
}

bool TSheetNameList::FindFullString(const WideString& name, int& position) const {
    return Search(Count(), name, position, [&](int i) { return FullName(i); });
}

bool TSheetNameList::FindRootString(const WideString& root, int& position) const {
    return Search(Count(), root, position, [&](int i) { return items_[i].Root; });
}

void TSheetNameList::Add(const WideString& name) {
    int pos;
    if (FindFullString(name, pos)) RaiseWorkbook(ErrDuplicatedSheetName, Shown(name));
    items_.insert(items_.begin() + pos, TEntry{name, 0});
}

WideString TSheetNameList::AddUniqueName(const WideString& root) {
    Integer k = 0;
    int pos;
    if (FindRootString(root, pos)) k = items_[pos].Number + 1;
    while (FindFullString(GetFullName(root, k), pos)) ++k;
    items_.insert(items_.begin() + pos, TEntry{root, k});
    return GetFullName(root, k);
}

void TSheetNameList::DeleteSheet(const WideString& name) {
    int pos;
    if (!FindFullString(name, pos)) RaiseWorkbook(ErrSheetNameNotFound, Shown(name));
    items_.erase(items_.begin() + pos);
}

void TSheetNameList::CheckName(const WideString& name) {
    if (name.empty()) RaiseWorkbook(ErrEmptySheetName);
    if (name.size() > MaxSheetNameLength) RaiseWorkbook(ErrLongSheetName, Shown(name));
    if (name.find_first_of(u":\\/?*[]") != WideString::npos) RaiseWorkbook(ErrSheetNameChars, Shown(name));
    // Other programs drop such a name or take another sheet's for it (a quoted name in a
    // formula would read back as another).
    if (name.front() == u'\'' || name.back() == u'\'') RaiseWorkbook(ErrSheetNameApostrophe, Shown(name));
}

void TSheetNameList::Rename(const WideString& oldName, const WideString& newName) {
    if (oldName == newName) return;
    CheckName(newName);
    int pos;
    if (!FindFullString(oldName, pos)) RaiseWorkbook(ErrSheetNameNotFound, Shown(oldName));
    // Only the letter case changing: the same sheet, not another one's name.
    int other;
    if (CompareNames(oldName, newName) != 0 && FindFullString(newName, other))
        RaiseWorkbook(ErrDuplicatedSheetName, Shown(newName));
    items_.erase(items_.begin() + pos);
    Add(newName);
}
