#pragma once
// The workbook's sheet names, kept unique whatever their letter case (Data and DATA are one
// name). An entry is a root and a number; its full name is the root followed by the number
// when the number is not 0.
#include <vector>

#include "platform/rtl/System.h"

class TSheetNameList {
public:
    // Refuses a name present already ("Sheet name already exists: %s").
    void Add(const WideString& name);
    // Registers and returns the root followed by the smallest number that makes it unique
    // (the root alone when that is free).
    WideString AddUniqueName(const WideString& root);
    // A name not in the list raises an exception.
    void DeleteSheet(const WideString& name);
    // The new name is checked (CheckName) and must not be another sheet's; a change of letter
    // case only is allowed.
    void Rename(const WideString& oldName, const WideString& newName);
    // Refuses a name the file format does not allow a sheet: empty, longer than 31
    // characters, or holding any of : \ / ? * [ ].
    static void CheckName(const WideString& name);
    static constexpr std::size_t MaxSheetNameLength = 31;
    bool FindFullString(const WideString& name, int& position) const;
    bool FindRootString(const WideString& root, int& position) const;
    static WideString GetFullName(const WideString& root, Integer number);
    int Count() const { return int(items_.size()); }
    WideString FullName(int index) const { return GetFullName(items_[index].Root, items_[index].Number); }

private:
    struct TEntry {
        WideString Root;
        Integer Number = 0;
    };
    std::vector<TEntry> items_;
};
