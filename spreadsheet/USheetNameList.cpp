#include "spreadsheet/USheetNameList.h"

#include "spreadsheet/BiffMessages.h"
#include "spreadsheet/SortedFind.h"

using namespace BiffMessages;

namespace {
// Shorter names first; equal lengths by code unit (case matters).
int CompareNames(const WideString& a, const WideString& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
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

void TSheetNameList::Rename(const WideString& oldName, const WideString& newName) {
    if (oldName == newName) return;
    int pos;
    if (!FindFullString(oldName, pos)) RaiseWorkbook(ErrSheetNameNotFound, cp949::FromWide(oldName));
    int dummy;
    if (FindFullString(newName, dummy)) RaiseWorkbook(ErrDuplicatedSheetName, cp949::FromWide(newName));
    items_.erase(items_.begin() + pos);
    Add(newName);
}
