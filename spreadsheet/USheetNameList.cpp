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
    if (FindFullString(name, pos)) RaiseWorkbook(ErrDuplicatedSheetName, cp949::FromWide(name));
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
    if (!FindFullString(name, pos)) RaiseWorkbook(ErrSheetNameNotFound, cp949::FromWide(name));
    items_.erase(items_.begin() + pos);
}

void TSheetNameList::CheckName(const WideString& name) {
    if (name.empty()) RaiseWorkbook(ErrEmptySheetName);
    if (name.size() > MaxSheetNameLength) RaiseWorkbook(ErrLongSheetName, cp949::FromWide(name));
    if (name.find_first_of(u":\\/?*[]") != WideString::npos) RaiseWorkbook(ErrSheetNameChars, cp949::FromWide(name));
}

void TSheetNameList::Rename(const WideString& oldName, const WideString& newName) {
    if (oldName == newName) return;
    CheckName(newName);
    int pos;
    if (!FindFullString(oldName, pos)) RaiseWorkbook(ErrSheetNameNotFound, cp949::FromWide(oldName));
    // Only the letter case changing: the same sheet, not another one's name.
    int other;
    if (CompareNames(oldName, newName) != 0 && FindFullString(newName, other))
        RaiseWorkbook(ErrDuplicatedSheetName, cp949::FromWide(newName));
    items_.erase(items_.begin() + pos);
    Add(newName);
}
