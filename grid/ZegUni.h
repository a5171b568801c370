#pragma once
// Wide (UTF-16) text for the grid's editors: a list of wide strings with an 8-bit view of it,
// and the window services that keep a control's text wide through the 8-bit message chain.
#include <functional>
#include <memory>
#include <vector>

#include "platform/classes/Classes.h"
#include "platform/classes/Filer.h"
#include "platform/controls/Controls.h"

class TCustomComboBox;

class TWideStrings;

// The list seen as code page 949 strings: reading converts, inserting converts back.
// Objects are not carried.
class TAnsiStringsForWideStrings : public TStrings {
public:
    explicit TAnsiStringsForWideStrings(TWideStrings* Wide) : wide_(Wide) {}
    AnsiString ClassName() const override { return "TAnsiStringsForWideStrings"; }
    int Count() const override;
    AnsiString Get(int index) const override;
    void Insert(int index, const AnsiString& s) override;
    void Delete(int index) override;
    void Clear() override;

private:
    TWideStrings* wide_;
};

class TWideStrings : public TPersistent {
public:
    TWideStrings();
    ~TWideStrings() override;
    AnsiString ClassName() const override { return "TWideStrings"; }

    virtual int Count() const = 0;
    virtual WideString Get(int index) const = 0;
    virtual void Clear() = 0;
    virtual void Delete(int index) = 0;
    virtual void Insert(int index, const WideString& s) = 0;
    // Keeps the object: the entry is taken out and the new string put in its place.
    virtual void Put(int index, const WideString& s);
    virtual TObject* GetObject(int index) const { return nullptr; }
    virtual void PutObject(int index, TObject* o) {}
    virtual int GetCapacity() const { return Count(); }
    virtual void SetCapacity(int) {}
    virtual int Add(const WideString& s);
    virtual int AddObject(const WideString& s, TObject* o);
    int Append(const WideString& s) { return Add(s); }
    void InsertObject(int index, const WideString& s, TObject* o);
    virtual void AddStrings(TStrings* s);
    virtual void AddStrings(TWideStrings* s);
    virtual void Exchange(int a, int b);
    virtual void Move(int from, int to);
    // First index whose string equals s without regard to case, else -1.
    virtual int IndexOf(const WideString& s) const;
    int IndexOfName(const WideString& name) const;
    int IndexOfObject(TObject* o) const;
    void Assign(TPersistent* Source) override;
    // Same count and every string equal, case counting.
    bool Equals(const TWideStrings* s) const;

    WideString Strings(int i) const { return Get(i); }
    void SetStrings(int i, const WideString& s) { Put(i, s); }
    TObject* Objects(int i) const { return GetObject(i); }
    void SetObjects(int i, TObject* o) { PutObject(i, o); }
    WideString Names(int i) const;
    WideString Values(const WideString& name) const;
    // An empty value removes the name's entry.
    void SetValues(const WideString& name, const WideString& value);

    // Every string followed by CR LF. Setting breaks lines at LF, VT, FF, CR, U+2028 and
    // U+2029, CR LF being one break.
    virtual WideString GetTextStr() const;
    virtual void SetTextStr(const WideString& s);
    WideString Text() const { return GetTextStr(); }
    void SetText(const WideString& s) { SetTextStr(s); }
    // The text as a value: nothing for the caller to free.
    virtual WideString GetText() const { return GetTextStr(); }
    // Up to the first zero character.
    virtual void SetText(const char16_t* s);
    WideString CommaText() const;
    void SetCommaText(const WideString& s);

    TStrings* AnsiStrings() const { return ansi_.get(); }
    void SetAnsiStrings(TStrings* Value) {
        if (Value != ansi_.get()) ansi_->Assign(Value);
    }
    unsigned Language() const { return language_; }
    virtual void SetLanguage(unsigned Value) { language_ = Value; }

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    // The stream property "WideStrings": written when there is no ancestor and the list is
    // not empty, or when the ancestor is not an equal wide list.
    bool ShouldWriteWideStrings(TPersistent* Ancestor) const;
    void WriteWideStrings(TWriter& Writer) const;
    // Takes 8-bit and wide string values up to the list end.
    void ReadWideStrings(TReader& Reader);
    // The property with its name, when ShouldWriteWideStrings says so.
    void DefineProperties(TWriter& Writer, TPersistent* Ancestor) const;

protected:
    void AssignTo(TPersistent* Dest) override;
    virtual void SetUpdateState(bool Updating) {}
    // Raises EStringListError with data formatted into msg.
    [[noreturn]] void Error(const AnsiString& msg, int data) const;
    void CheckIndex(int index) const;

private:
    std::unique_ptr<TAnsiStringsForWideStrings> ansi_;
    int updateCount_ = 0;
    unsigned language_;
};

// The wide list that holds its strings.
class TWideStringList : public TWideStrings {
public:
    ~TWideStringList() override;
    AnsiString ClassName() const override { return "TWideStringList"; }
    int Count() const override { return int(items_.size()); }
    WideString Get(int index) const override;
    void Clear() override;
    void Delete(int index) override;
    void Insert(int index, const WideString& s) override;
    void Put(int index, const WideString& s) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* o) override;
    void Exchange(int a, int b) override;
    // Stable, without regard to case.
    virtual void Sort();

    // Around every change, unless an update is under way (then once, at its end).
    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    void SetUpdateState(bool Updating) override;
    void Changing();
    void Changed();

private:
    struct Item {
        WideString s;
        TObject* obj = nullptr;
    };
    std::vector<Item> items_;
};

// The items of a Unicode combo box: they live in the combo's window as UTF-16 (its item
// messages through the wide API); this list keeps nothing itself. Objects, the count and
// the update bracket are the combo's 8-bit Items'. An index past the end reads empty.
class TComboBoxStrings : public TWideStrings {
public:
    explicit TComboBoxStrings(TCustomComboBox* Combo) : combo_(Combo) {}
    AnsiString ClassName() const override { return "TComboBoxStrings"; }
    int Count() const override;
    WideString Get(int index) const override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* o) override;
    // A negative answer of the window raises EOutOfResources "Unable to insert a line".
    int Add(const WideString& s) override;
    void Insert(int index, const WideString& s) override;
    void Delete(int index) override;
    // The first item equal to s, letter case ignored; -1 when none.
    int IndexOf(const WideString& s) const override;
    // Keeps the combo's wide text.
    void Clear() override;

protected:
    void SetUpdateState(bool Updating) override;

private:
    TCustomComboBox* combo_;
};

// ---- Wide windows ---------------------------------------------------------------------------
// A control's wide text while it has no wide window: the first owned component of this class.
class TWideCaptionHolder : public TComponent {
public:
    explicit TWideCaptionHolder(TComponent* AOwner) : TComponent(AOwner) {}
    AnsiString ClassName() const override { return "TWideCaptionHolder"; }
    WideString Caption;
};

// Makes the control's new window wide, hooks it, and writes the holder's text into it (the
// control's 8-bit text converted when there is no holder yet). Call after the window is made.
void CreateWideWindow(TWinControl* Control);
// A record per wide window, put in front of the control's WindowProc: WM_CHAR above 255 is
// narrowed on its way to the control's handlers, and committed input-method text is typed
// as wide characters. Nothing for an 8-bit window.
void HookWideWindow(TWinControl* Control);
// Takes the record out again (a procedure swapped in after it stays, with the record
// passing everything on).
void UnhookWideWindow(TWinControl* Control);
// Before the window goes: its text into the holder (not when the control itself is being
// freed), then unhooks.
void ReleaseWideWindow(TWinControl* Control);
TWideCaptionHolder* CaptionHolderOf(TWinControl* Control, const WideString& Default);
// Without a wide window the holder's text, while it still reads as the control's 8-bit text
// (a text set the 8-bit way since replaces it).
WideString ReadWideWindowText(TWinControl* Control);
// Sets the text; a wide window sends its control CM_TEXTCHANGED only when the text changed.
void WriteWideWindowText(TWinControl* Control, const WideString& Text);
// A code above 255 moves to WParam's high word and the code becomes 255, so that 8-bit key
// handling sees one "character" for it; RestoreCharMessage gives it back before the default
// handling types it.
void NarrowCharMessage(TMessage& Message);
void RestoreCharMessage(TMessage& Message);
// WM_IME_COMPOSITION with GCS_RESULTSTR: every unit of the committed text sent to the control
// as WM_CHAR; true when the window had an input context (the message is then handled).
bool DeliverImeResult(TWinControl* Control, TMessage& Message);
