#pragma once
// The binary search of the engine's sorted lists (shared strings, sheet names, a row's cells).

// compareAt(i) is below, equal to or above zero as item i of the count sorted items is below,
// equal to or above the key. True when an item equals the key, position being the first such
// item the search meets; otherwise position is where the key would be inserted.
template <class CompareAt>
bool SortedFind(int count, int& position, CompareAt compareAt) {
    int lo = 0, hi = count - 1;
    bool found = false;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = compareAt(mid);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                lo = mid;
            }
        }
    }
    position = lo;
    return found;
}

// The span of the count sorted items whose keys (keyAt(i), unique) lie in lo..hi: its first
// position and its length, 0 when no key lies there.
template <class KeyAt>
void SortedSpan(int count, long lo, long hi, int& first, int& length, KeyAt keyAt) {
    auto against = [&](long key) {
        return [&keyAt, key](int i) {
            const long k = long(keyAt(i));
            return k < key ? -1 : k == key ? 0 : 1;
        };
    };
    int last;
    SortedFind(count, first, against(lo));
    if (!SortedFind(count, last, against(hi))) --last;
    length = last >= first ? last - first + 1 : 0;
}
