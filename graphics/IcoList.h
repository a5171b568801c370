#pragma once
// An ordered list of owned icons with change notification and a compact binary form: the
// count, then per entry a byte length (0 for an empty entry) and the icon file.
#include <memory>
#include <vector>

#include "platform/graphics/Graphics.h"

class TIconList : public TPersistent {
public:
    TIconList();
    ~TIconList() override;
    AnsiString ClassName() const override { return "TIconList"; }
    // Nothing clears; another list or an icon replaces the entries with copies.
    void Assign(TPersistent* Source) override;

    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    virtual void Changed();
    // The icon at Index; nullptr for an empty entry. Indexes raise EListError out of range.
    TIcon* Get(int Index) const;
    int Count() const { return int(items_.size()); }
    // Index equal to Count appends; the entry gets a copy of the icon.
    void Put(int Index, TIcon* Icon);
    int Add(TIcon* Icon);
    int AddResource(HINSTANCE Instance, const AnsiString& ResName);
    void LoadResource(HINSTANCE Instance, const std::vector<AnsiString>& ResNames);
    void Insert(int Index, TIcon* Icon);
    void InsertResource(int Index, HINSTANCE Instance, const AnsiString& ResName);
    void Delete(int Index);
    // One change, however many entries go.
    void Clear();
    void Exchange(int Index1, int Index2);
    void Move(int CurIndex, int NewIndex);
    int IndexOf(TIcon* Icon) const;

    // The binary form. Reading replaces the entries; a stream shorter than its count or
    // lengths raises EReadError, keeping the entries read so far.
    void LoadFromStream(TStream* Stream) { ReadData(Stream); }
    void SaveToStream(TStream* Stream) { WriteData(Stream); }
    void ReadData(TStream* Stream);
    void WriteData(TStream* Stream);
    // Whether the "Icons" property is stored: against an ancestor list of the same non-zero
    // length, unless every entry is the very icon of the ancestor's; otherwise when the list
    // has entries.
    bool IconsStored(const TIconList* Ancestor) const;

    TNotifyEvent OnChange;

private:
    void Hook(TIcon* Icon);
    std::unique_ptr<TIcon> NewIcon(TIcon* From);
    void CheckIndex(int Index, int Limit) const;
    std::vector<std::unique_ptr<TIcon>> items_;
    int updateCount_ = 0;
};
