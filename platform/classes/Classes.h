#pragma once
// The class library's base classes: objects, components with ownership, lists, string
// lists, streams and collections.
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "platform/rtl/SysUtils.h"

class TObject;
class TComponent;
class TStream;

using TNotifyEvent = std::function<void(TObject* Sender)>;

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
    // The class name as the design names it ("TStringList"); derived classes override.
    virtual AnsiString ClassName() const;
};

// Frees an object and clears the pointer.
template <class T>
void FreeAndNil(T*& p) {
    T* q = p;
    p = nullptr;
    delete q;
}

class TPersistent : public TObject {
public:
    // Copies Source into this object; raises EConvertError "Cannot assign a %s to a %s"
    // when neither side knows the other.
    virtual void Assign(TPersistent* Source);
    AnsiString ClassName() const override { return "TPersistent"; }

protected:
    // Called by Assign on Dest with this as the source.
    virtual void AssignTo(TPersistent* Dest);
    virtual TPersistent* GetOwner() { return nullptr; }
    // Raises the EConvertError of a failed Assign ("nil" for a null source).
    [[noreturn]] void AssignError(TPersistent* Source) const;
};

enum TOperation { opInsert, opRemove };

enum TComponentStateItem : unsigned {
    csLoading = 1, csReading = 2, csWriting = 4, csDestroying = 8, csDesigning = 16,
    csAncestor = 32, csUpdating = 64, csFixups = 128
};
using TComponentState = unsigned;  // a set of TComponentStateItem bits

class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* AOwner);
    // Tells every component linked by FreeNotification, frees every owned component (last
    // first), then leaves the owner's list.
    ~TComponent() override;
    AnsiString ClassName() const override { return "TComponent"; }

    TComponent* Owner() const { return owner_; }
    const AnsiString& Name() const { return name_; }
    // Raises EComponentError for a name that is not an identifier or is taken in the owner.
    void SetName(const AnsiString& name);
    int ComponentCount() const { return int(components_.size()); }
    TComponent* Components(int index) const;  // raises EListError out of range
    int ComponentIndex() const;
    TComponent* FindComponent(const AnsiString& name) const;  // case-insensitive
    void InsertComponent(TComponent* c);
    void RemoveComponent(TComponent* c);
    void DestroyComponents();

    // AComponent will call Notification(AComponent, opRemove) on this when it is freed.
    // The link goes both ways: whichever of the two dies first tells the other.
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);

    TComponentState ComponentState() const { return state_; }
    void SetComponentState(TComponentState s) { state_ = s; }
    bool Destroying() const { return state_ & csDestroying; }
    void Loaded();  // clears csLoading and calls the virtual DoLoaded hook

    int Tag = 0;

protected:
    virtual void Notification(TComponent* AComponent, TOperation Operation);
    virtual void DoLoaded() {}
    // Marks this component and everything it owns as being destroyed. A derived destructor
    // calls it first, so that code run while its members go already sees csDestroying.
    void SetDestroying();

private:
    void ValidateRename(TComponent* c, const AnsiString& curName, const AnsiString& newName) const;
    TComponent* owner_ = nullptr;
    AnsiString name_;
    std::vector<TComponent*> components_;
    std::set<TComponent*> freeNotifies_;
    TComponentState state_ = 0;
};

// ---- Class registry -----------------------------------------------------------------------
// Classes that streamed data or FindClass create by name (case-insensitive).
ZV_DECLARE_EXCEPTION(EClassNotFound, Exception);
using TPersistentFactory = std::function<TPersistent*()>;
// A later registration of a name keeps the first, as the class library does.
void RegisterClass(const AnsiString& ClassName, TPersistentFactory Factory);
void RegisterClasses(const std::vector<std::pair<AnsiString, TPersistentFactory>>& Classes);
void UnRegisterClass(const AnsiString& ClassName);
// An empty factory for an unknown name.
TPersistentFactory GetClass(const AnsiString& ClassName);
// Raises EClassNotFound "Class %s not found" for an unknown name.
TPersistentFactory FindClass(const AnsiString& ClassName);

// ---- TList ------------------------------------------------------------------------------
using TListSortCompare = std::function<int(void* Item1, void* Item2)>;

// A list of untyped pointers; indexes are checked and raise EListError
// "List index out of bounds (%d)".
class TList : public TObject {
public:
    ~TList() override;
    AnsiString ClassName() const override { return "TList"; }
    int Count() const { return int(items_.size()); }
    void SetCount(int n);  // new slots are nullptr
    int Capacity() const { return int(items_.capacity()); }
    void SetCapacity(int n);
    // Inline: the engine's record lists read items in their inner loops.
    void* Items(int i) const {
        if (unsigned(i) >= items_.size()) CheckIndex(i, Count());
        return items_[std::size_t(i)];
    }
    void SetItems(int i, void* p);
    void* Get(int i) const { return Items(i); }
    // The items in order, Count() of them, valid until the list changes.
    void* const* List() const { return items_.data(); }
    void Put(int i, void* p) { SetItems(i, p); }
    int Add(void* p) {
        items_.push_back(p);
        if (p != nullptr) Notify(p, lnAdded);
        return Count() - 1;
    }
    void Insert(int i, void* p);
    virtual void Delete(int i);
    int Remove(void* p);
    void* Extract(void* p);
    int IndexOf(void* p) const;
    void Exchange(int i, int j);
    void Move(int from, int to);
    void* First() const;  // raises EListError on an empty list
    void* Last() const;
    void Pack();  // removes the nullptr items
    virtual void Clear();
    void Sort(const TListSortCompare& compare);  // stable

protected:
    enum TListNotification { lnAdded, lnExtracted, lnDeleted };
    virtual void Notify(void* Ptr, TListNotification Action) {}
    void CheckIndex(int i, int count) const;

private:
    std::vector<void*> items_;
};

// A TList of objects that frees them when they leave it (OwnsObjects).
class TObjectList : public TList {
public:
    explicit TObjectList(bool ownsObjects = true) : OwnsObjects(ownsObjects) {}
    ~TObjectList() override;
    AnsiString ClassName() const override { return "TObjectList"; }
    TObject* Items(int i) const { return static_cast<TObject*>(TList::Items(i)); }
    int Add(TObject* o) { return TList::Add(o); }
    bool OwnsObjects;

protected:
    void Notify(void* Ptr, TListNotification Action) override;
};

// ---- TStrings ---------------------------------------------------------------------------
enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStrings : public TPersistent {
public:
    AnsiString ClassName() const override { return "TStrings"; }
    virtual int Count() const = 0;
    virtual AnsiString Get(int index) const = 0;
    virtual void Put(int index, const AnsiString& s);
    virtual TObject* GetObject(int index) const { return nullptr; }
    virtual void PutObject(int index, TObject* o) {}
    virtual void Insert(int index, const AnsiString& s) = 0;
    virtual void InsertObject(int index, const AnsiString& s, TObject* o);
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    virtual int Add(const AnsiString& s);
    virtual int AddObject(const AnsiString& s, TObject* o);
    virtual int IndexOf(const AnsiString& s) const;  // case-insensitive, as the library does
    virtual void Exchange(int a, int b);
    virtual void Move(int from, int to);

    AnsiString Strings(int i) const { return Get(i); }
    void SetStrings(int i, const AnsiString& s) { Put(i, s); }
    TObject* Objects(int i) const { return GetObject(i); }
    void SetObjects(int i, TObject* o) { PutObject(i, o); }
    int IndexOfObject(TObject* o) const;
    int IndexOfName(const AnsiString& name) const;
    AnsiString Names(int i) const;
    AnsiString ValueFromIndex(int i) const;
    AnsiString Values(const AnsiString& name) const;
    void SetValues(const AnsiString& name, const AnsiString& value);  // "" removes the line
    void AddStrings(TStrings* s);
    void Assign(TPersistent* Source) override;
    bool Equals(TStrings* s) const;

    // Lines joined with CR LF (each line ends with one); setting splits at CR, LF or CR LF.
    AnsiString Text() const;
    virtual void SetText(const AnsiString& s);
    // Items quoted with '"' when they hold blanks, control characters, commas or quotes
    // (a quote inside doubled); joined with ','. Reading splits unquoted text at blanks too.
    AnsiString CommaText() const;
    void SetCommaText(const AnsiString& s);
    AnsiString DelimitedText() const;
    void SetDelimitedText(const AnsiString& s);
    char Delimiter = ',';
    char QuoteChar = '"';
    char NameValueSeparator = '=';

    void LoadFromFile(const AnsiString& fileName);  // raises EFOpenError
    void SaveToFile(const AnsiString& fileName);    // raises EFCreateError
    void LoadFromStream(TStream* stream);
    void SaveToStream(TStream* stream) const;

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

protected:
    virtual void SetUpdateState(bool updating) {}
    // How names and items compare: case-insensitive here, TStringList follows CaseSensitive.
    virtual int CompareStrings(const AnsiString& a, const AnsiString& b) const;
    [[noreturn]] void Error(const AnsiString& msg, int data) const;  // raises EStringListError

private:
    int updateCount_ = 0;
};

using TStringListSortCompare = std::function<int(class TStringList* List, int Index1, int Index2)>;

class TStringList : public TStrings {
public:
    ~TStringList() override;
    AnsiString ClassName() const override { return "TStringList"; }
    int Count() const override { return int(items_.size()); }
    AnsiString Get(int index) const override;
    void Put(int index, const AnsiString& s) override;  // raises on a sorted list
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* o) override;
    void Insert(int index, const AnsiString& s) override;
    void InsertObject(int index, const AnsiString& s, TObject* o) override;
    void Delete(int index) override;
    void Clear() override;
    int Add(const AnsiString& s) override;
    int AddObject(const AnsiString& s, TObject* o) override;
    int IndexOf(const AnsiString& s) const override;
    void Exchange(int a, int b) override;
    void Move(int from, int to) override;  // keeps the object, even when OwnsObjects

    // Binary search of a sorted list; returns true when found, index = where it is or
    // where it would go (the first of equal items). An unsorted list is searched in order.
    virtual bool Find(const AnsiString& s, int& index) const;
    virtual void Sort();
    virtual void CustomSort(const TStringListSortCompare& compare);
    bool Sorted() const { return sorted_; }
    void SetSorted(bool v);
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool v);
    TDuplicates Duplicates = dupIgnore;
    // Frees the item objects when they leave the list.
    bool OwnsObjects = false;

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    void SetUpdateState(bool updating) override;
    virtual void Changed();
    virtual void Changing();
    int CompareStrings(const AnsiString& a, const AnsiString& b) const override;

private:
    struct Item {
        AnsiString s;
        TObject* obj = nullptr;
    };
    void CheckIndex(int index, int count) const;
    void InsertItem(int index, const AnsiString& s, TObject* o);
    void SortItems(const TStringListSortCompare& compare);
    std::vector<Item> items_;
    bool sorted_ = false;
    bool caseSensitive_ = false;
};

// ---- Streams ----------------------------------------------------------------------------
enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };

class TStream : public TObject {
public:
    AnsiString ClassName() const override { return "TStream"; }
    virtual Int64 Read(void* buffer, Int64 count) = 0;
    virtual Int64 Write(const void* buffer, Int64 count) = 0;
    virtual Int64 Seek(Int64 offset, TSeekOrigin origin) = 0;
    virtual Int64 Size();
    virtual void SetSize(Int64 newSize);
    Int64 Position() { return Seek(0, soCurrent); }
    void SetPosition(Int64 p) { Seek(p, soBeginning); }
    // Raise EReadError "Stream read error" / EWriteError "Stream write error" when short.
    void ReadBuffer(void* buffer, Int64 count);
    void WriteBuffer(const void* buffer, Int64 count);
    // count = 0 copies all of source from its start.
    Int64 CopyFrom(TStream* source, Int64 count);
};

class TMemoryStream : public TStream {
public:
    AnsiString ClassName() const override { return "TMemoryStream"; }
    Int64 Read(void* buffer, Int64 count) override;
    Int64 Write(const void* buffer, Int64 count) override;
    Int64 Seek(Int64 offset, TSeekOrigin origin) override;
    Int64 Size() override { return Int64(data_.size()); }
    void SetSize(Int64 newSize) override;
    void* Memory() { return data_.data(); }
    const std::vector<Byte>& Bytes() const { return data_; }
    void Clear();
    void LoadFromStream(TStream* s);
    void LoadFromFile(const AnsiString& fileName);
    void SaveToStream(TStream* s);
    void SaveToFile(const AnsiString& fileName);

private:
    std::vector<Byte> data_;
    Int64 pos_ = 0;
};

class TFileLock;

// Held for the length of a read-modify-write of a file: the file's rewrite lock (TFileLock),
// so that another program's rewrite cannot come between and be lost. It waits as TFileLock
// does (TFileLock::kWaitMs of its holders sitting idle, a few times that for holders at
// work); Busy: another program held it all that time, and the writer reports BusyText
// instead of writing.
class TFileRewriteLock {
public:
    explicit TFileRewriteLock(const AnsiString& fileName);
    ~TFileRewriteLock();
    TFileRewriteLock(const TFileRewriteLock&) = delete;
    TFileRewriteLock& operator=(const TFileRewriteLock&) = delete;
    bool Busy() const;
    static constexpr const char* BusyText = "Another program keeps the file locked.";

private:
    std::unique_ptr<TFileLock> lock_;
};


// The program's resources: a table of named byte blocks of a type (RT_RCDATA, RT_BITMAP)
// that units fill at start-up (RegisterResource), read through a TResourceStream, which holds
// a copy of the bytes. Names are case-insensitive.
ZV_DECLARE_EXCEPTION(EResNotFound, Exception);
inline constexpr const char* RT_RCDATA = "RCDATA";
inline constexpr const char* RT_BITMAP = "BITMAP";
// A numbered resource is registered under "#" and its number, the name the system gives it.
void RegisterResource(const AnsiString& name, const AnsiString& type, std::vector<Byte> bytes);
// The same for bytes that stay where they are for the whole run (tables built into the
// program): they are read in place, not copied.
void RegisterStaticResource(const AnsiString& name, const AnsiString& type, const Byte* data, std::size_t size);
// Whether a unit registered the name for the type.
bool FindResource(const AnsiString& name, const AnsiString& type);
// The string table: the platform's own captions of the stock buttons, 65505 "OK" to 65514
// "&All"; an empty string for any other number.
AnsiString LoadStr(int Ident);

class TResourceStream : public TMemoryStream {
public:
    // A name that no unit registered for the type raises EResNotFound "Resource %s not found".
    TResourceStream(const AnsiString& name, const AnsiString& type);
    // The resource numbered id.
    TResourceStream(int id, const AnsiString& type);
    AnsiString ClassName() const override { return "TResourceStream"; }
};

enum : Word {
    fmOpenRead = 0x0000, fmOpenWrite = 0x0001, fmOpenReadWrite = 0x0002,
    fmShareCompat = 0x0000, fmShareExclusive = 0x0010, fmShareDenyWrite = 0x0020,
    fmShareDenyRead = 0x0030, fmShareDenyNone = 0x0040, fmCreate = 0xFFFF
};

class TFileStream : public TStream {
public:
    // Raises EFCreateError "Cannot create file \"%s\". %s" or
    // EFOpenError "Cannot open file \"%s\". %s".
    TFileStream(const AnsiString& fileName, Word mode);
    ~TFileStream() override;
    AnsiString ClassName() const override { return "TFileStream"; }
    Int64 Read(void* buffer, Int64 count) override;
    Int64 Write(const void* buffer, Int64 count) override;
    Int64 Seek(Int64 offset, TSeekOrigin origin) override;
    void SetSize(Int64 newSize) override;
    const AnsiString& FileName() const { return fileName_; }
    int Handle() const { return fd_; }

private:
    AnsiString fileName_;
    int fd_ = -1;
};

// A read/write stream over a text, for small in-memory work. The position stays within
// the text; writing in the middle overwrites and writing at the end extends.
class TStringStream : public TStream {
public:
    explicit TStringStream(const AnsiString& s = AnsiString()) : data_(s) {}
    AnsiString ClassName() const override { return "TStringStream"; }
    Int64 Read(void* buffer, Int64 count) override;
    Int64 Write(const void* buffer, Int64 count) override;
    Int64 Seek(Int64 offset, TSeekOrigin origin) override;
    void SetSize(Int64 newSize) override;
    const AnsiString& DataString() const { return data_; }
    AnsiString ReadString(Int64 count);
    void WriteString(const AnsiString& s);

private:
    AnsiString data_;
    Int64 pos_ = 0;
};

// ---- Collections ------------------------------------------------------------------------
class TCollection;

// The actions TCollection::Notify reports.
enum TCollectionNotification { cnAdded = 0, cnExtracting = 1, cnDeleting = 2 };

class TCollectionItem : public TPersistent {
public:
    explicit TCollectionItem(TCollection* Collection);
    ~TCollectionItem() override;
    AnsiString ClassName() const override { return "TCollectionItem"; }
    TCollection* Collection() const { return collection_; }
    void SetCollection(TCollection* c);
    int Index() const;
    void SetIndex(int i);  // raises EListError out of range
    int ID() const { return id_; }
    virtual AnsiString DisplayName() const { return ClassName(); }

protected:
    void Changed(bool allItems);

private:
    friend class TCollection;
    TCollection* collection_ = nullptr;
    int id_ = 0;
};

// Owns its items; ItemFactory makes the item kind of this collection.
class TCollection : public TPersistent {
public:
    using TItemFactory = std::function<TCollectionItem*(TCollection*)>;
    explicit TCollection(TItemFactory factory);
    ~TCollection() override;
    AnsiString ClassName() const override { return "TCollection"; }
    int Count() const { return int(items_.size()); }
    TCollectionItem* Items(int i) const;  // raises EListError out of range
    TCollectionItem* Add();
    TCollectionItem* Insert(int index);
    void Delete(int index);
    void Clear();
    TCollectionItem* FindItemID(int id) const;
    void Assign(TPersistent* Source) override;
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

protected:
    // Called when an item (nullptr: all of them) changed, outside BeginUpdate/EndUpdate.
    virtual void Update(TCollectionItem* Item) {}
    // action is a TCollectionNotification.
    virtual void Notify(TCollectionItem* Item, int action) {}
    TItemFactory factory_;

private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem* item);
    void RemoveItem(TCollectionItem* item);
    void Changed();
    std::vector<TCollectionItem*> items_;
    int nextId_ = 0;
    int updateCount_ = 0;
};

// ---- Threads ----------------------------------------------------------------------------
struct TThreadState;

// Runs Execute in a thread of its own. It is created suspended: C++ cannot run a derived
// Execute before the derived object exists, so a class created running calls Start at the
// end of its constructor. Whatever the thread hands to objects of the GUI thread goes through
// Synchronize, which waits until the GUI thread ran it; the GUI thread runs such methods from
// its event loop (CheckSynchronize) and while it waits for a thread. After Execute, OnTerminate
// runs in the GUI thread, and with FreeOnTerminate the thread object then frees itself.
class TThread : public TObject {
public:
    TThread();
    // A thread still running is told to terminate and waited for.
    ~TThread() override;
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;
    AnsiString ClassName() const override { return "TThread"; }

    void Start();  // once; later calls do nothing
    // Asks Execute to end; Execute looks at Terminated.
    void Terminate();
    bool Terminated() const;
    bool Finished() const;
    // Waits for the end of Execute (and of OnTerminate) and answers ReturnValue. Not for a
    // thread that frees itself, nor from the thread's own Execute.
    int WaitFor();

    bool FreeOnTerminate = false;
    TNotifyEvent OnTerminate;

protected:
    virtual void Execute() = 0;
    // Runs Method in the GUI thread and waits for it; what it raises is raised here. From
    // the GUI thread itself it runs at once.
    void Synchronize(const std::function<void()>& Method);
    int ReturnValue = 0;

private:
    void Run();
    std::unique_ptr<TThreadState> state_;
};

// Runs, in the GUI thread, the methods that threads handed it through Synchronize; true when
// there were any. The event loop calls it; so does the GUI thread while it waits for a thread.
bool CheckSynchronize();
