#pragma once
// The streams and storages of a workbook file other than "Workbook", copied into memory when
// the file is opened and written back unchanged when it is saved.
#include <memory>

#include "platform/classes/Classes.h"
#include "spreadsheet/WOLE2Stream.h"

class TBiffStorageList;

class TBiffStorage : public TObject {
public:
    TBiffStorage();
    ~TBiffStorage() override;
    AnsiString ClassName() const override { return "TBiffStorage"; }

    // Writes the element into the document's current storage: a stream when it holds bytes,
    // else a storage when it has children; an empty element is dropped.
    void SaveToDoc(TOle2Storage* document) const;
    void WriteData(TStream* stream) const;
    // Reads one element of the serialised form with checked reads.
    void ReadData(TStream* stream, int depth = 0);
    void SetCompress(bool value);

    bool Compress = false;
    AnsiString Name;  // CP949, as the engine names elements
    // The name as the document spelled it; used on saving while Name is unchanged, so that a
    // name with characters outside CP949 survives.
    WideString DocName;
    std::unique_ptr<TMemoryStream> Data;
    std::unique_ptr<TBiffStorageList> Children;
};

class TBiffStorageList : public TObjectList {
public:
    TBiffStorageList() : TObjectList(true) {}
    AnsiString ClassName() const override { return "TBiffStorageList"; }
    TBiffStorage* Items(int i) const { return static_cast<TBiffStorage*>(TObjectList::Items(i)); }
    TBiffStorage* GetItems(int i) const { return Items(i); }
    int Add(TBiffStorage* s) { return TObjectList::Add(s); }

    // Appends every storage and stream of the document's current storage, recursively;
    // without includeWorkbook the top-level "Workbook" stream is skipped.
    void LoadStorage(TOle2Storage* document, bool includeWorkbook);
    void LoadFrom(const AnsiString& fileName);
    void SaveAs(const AnsiString& fileName);
    // The first element of that name (case-sensitive); none raises "Can't open Stream".
    TMemoryStream* GetStream(const WideString& name) const;
    void WriteData(TStream* stream) const;
    void ReadData(TStream* stream, int depth = 0);
    void SetCompress(bool value) { Compress = value; }
    bool Compress = false;
};

// Supplies whole workbook files from an application's own data instead of the disk.
class TBiffBaseTemplateStore : public TComponent {
public:
    explicit TBiffBaseTemplateStore(TComponent* AOwner) : TComponent(AOwner) {}
    AnsiString ClassName() const override { return "TBiffBaseTemplateStore"; }
    // The list that stands for that workbook file; the store keeps it.
    virtual TBiffStorageList* GetStorages(const AnsiString& fileName) = 0;
    virtual bool IsUpToDate() = 0;
    virtual void Refresh() = 0;
};
