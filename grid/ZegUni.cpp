// Wide strings for the grid's editors.
#include "grid/ZegUni.h"

#include <algorithm>
#include <map>

#include "platform/controls/Ime.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/SysUtils.h"

namespace {
// The Korean locale, which the school PCs run under.
constexpr unsigned kUserDefaultLcid = 0x0412;

// CR and LF each count on their own here, so the caller has to join a CR LF pair into one break.
bool IsLineBreak(char16_t c) { return (c >= 10 && c <= 13) || c == 0x2028 || c == 0x2029; }
// Zero is left out, so a zero character is kept as text and not skipped as a blank.
bool IsBlank(char16_t c) { return c >= 1 && c <= 32; }
}  // namespace

// ---- TAnsiStringsForWideStrings ---------------------------------------------------------
int TAnsiStringsForWideStrings::Count() const { return wide_->Count(); }
// Characters that code page 949 lacks cannot survive this conversion, so the 8-bit view may show
// less than the wide list holds.
AnsiString TAnsiStringsForWideStrings::Get(int index) const { return cp949::FromWide(wide_->Get(index)); }
void TAnsiStringsForWideStrings::Insert(int index, const AnsiString& s) { wide_->Insert(index, cp949::ToWide(s)); }
void TAnsiStringsForWideStrings::Delete(int index) { wide_->Delete(index); }
void TAnsiStringsForWideStrings::Clear() { wide_->Clear(); }

// ---- TWideStrings -----------------------------------------------------------------------
TWideStrings::TWideStrings()
    : ansi_(std::make_unique<TAnsiStringsForWideStrings>(this)), language_(kUserDefaultLcid) {}

TWideStrings::~TWideStrings() = default;

// The message must hold one %d, which data fills.
void TWideStrings::Error(const AnsiString& msg, int data) const { throw EStringListError(Format(msg, data)); }

// Valid indexes run from 0 to Count() - 1, so an empty list rejects every index.
void TWideStrings::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) Error("List index out of bounds (%d)", index);
}

// The object has to be read before Delete takes its entry away. Replacing the last of three
// entries deletes index 2 and inserts at 2, which is then the end of the list.
void TWideStrings::Put(int index, const WideString& s) {
    CheckIndex(index);
    TObject* o = GetObject(index);
    Delete(index);
    InsertObject(index, s, o);
}

int TWideStrings::Add(const WideString& s) {
    const int i = Count();
    Insert(i, s);
    return i;
}

// The object goes to the index that Add reports, not to the last one, because an overriding Add
// may place the string elsewhere.
int TWideStrings::AddObject(const WideString& s, TObject* o) {
    const int i = Add(s);
    PutObject(i, o);
    return i;
}

// The string goes in first: until then, index still belongs to the entry that is about to be
// pushed down.
void TWideStrings::InsertObject(int index, const WideString& s, TObject* o) {
    Insert(index, s);
    PutObject(index, o);
}

void TWideStrings::AddStrings(TStrings* s) {
    BeginUpdate();
    try {
        // The list's own 8-bit view grows as it is added: what it held at the start.
        const int n = s->Count();
        for (int i = 0; i < n; ++i) AddObject(cp949::ToWide(s->Get(i)), s->GetObject(i));
    } catch (...) {
        // The bracket must be closed on failure too, or the update count stays raised and the
        // closing SetUpdateState(false) never comes. Entries added before the failure stay in the
        // list.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TWideStrings::AddStrings(TWideStrings* s) {
    BeginUpdate();
    try {
        // A list added to itself adds what it held at the start.
        const int n = s->Count();
        for (int i = 0; i < n; ++i) AddObject(s->Get(i), s->GetObject(i));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Both strings and both objects are read before anything is written. Put keeps the object already
// at an index, so after the strings have changed places the objects still need their own swap.
void TWideStrings::Exchange(int a, int b) {
    CheckIndex(a);
    CheckIndex(b);
    if (a == b) return;
    BeginUpdate();
    try {
        const WideString sa = Get(a), sb = Get(b);
        TObject* oa = GetObject(a);
        TObject* ob = GetObject(b);
        Put(a, sb);
        Put(b, sa);
        PutObject(a, ob);
        PutObject(b, oa);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// The target index counts in the list as it stands after the removal: with A B C D, Move(0, 2)
// leaves B C D and then gives B C A D.
void TWideStrings::Move(int from, int to) {
    CheckIndex(from);
    CheckIndex(to);
    if (from == to) return;
    BeginUpdate();
    try {
        const WideString s = Get(from);
        TObject* o = GetObject(from);
        Delete(from);
        InsertObject(to, s, o);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

int TWideStrings::IndexOf(const WideString& s) const {
    for (int i = 0; i < Count(); ++i)
        if (WideCompareText(Get(i), s) == 0) return i;
    return -1;
}

// Only the part before the first equals sign is compared, without regard to case. Entries with no
// equals sign never match, and when a name occurs twice the first entry wins.
int TWideStrings::IndexOfName(const WideString& name) const {
    for (int i = 0; i < Count(); ++i) {
        const WideString s = Get(i);
        const std::size_t eq = s.find(u'=');
        if (eq != WideString::npos && WideCompareText(s.substr(0, eq), name) == 0) return i;
    }
    return -1;
}

// Objects are compared by address, so a null o finds the first entry that has no object.
int TWideStrings::IndexOfObject(TObject* o) const {
    for (int i = 0; i < Count(); ++i)
        if (GetObject(i) == o) return i;
    return -1;
}

// The result is empty both for an entry without an equals sign and for one that begins with it.
WideString TWideStrings::Names(int i) const {
    const WideString s = Get(i);
    const std::size_t eq = s.find(u'=');
    return eq == WideString::npos ? WideString() : s.substr(0, eq);
}

// A missing name and an empty value both give an empty string. The second find cannot fail, since
// IndexOfName matches only entries with an equals sign; "a=b=c" gives "b=c" for the name a.
WideString TWideStrings::Values(const WideString& name) const {
    const int i = IndexOfName(name);
    if (i < 0) return WideString();
    const WideString s = Get(i);
    return s.substr(s.find(u'=') + 1);
}

// A new name first gets an empty entry, so that Put can fill both cases the same way. An existing
// entry keeps its object but takes the letter case of the name passed in.
void TWideStrings::SetValues(const WideString& name, const WideString& value) {
    int i = IndexOfName(name);
    if (!value.empty()) {
        if (i < 0) i = Add(WideString());
        Put(i, name + u"=" + value);
    } else if (i >= 0) {
        Delete(i);
    }
}

void TWideStrings::Assign(TPersistent* Source) {
    if (auto* w = dynamic_cast<TWideStrings*>(Source)) {
        // Clearing the list would destroy the source when it is the list itself, so this test
        // comes before Clear.
        if (w == this) return;
        // AddStrings opens a bracket of its own inside this one. The count goes 0, 1, 2, 1, 0, so
        // SetUpdateState runs just once at each end of the whole assignment.
        BeginUpdate();
        try {
            Clear();
            AddStrings(w);
        } catch (...) {
            EndUpdate();
            throw;
        }
        EndUpdate();
        return;
    }
    if (auto* a = dynamic_cast<TStrings*>(Source)) {
        BeginUpdate();
        try {
            Clear();
            AddStrings(a);
        } catch (...) {
            EndUpdate();
            throw;
        }
        EndUpdate();
        return;
    }
    TPersistent::Assign(Source);
}

void TWideStrings::AssignTo(TPersistent* Dest) {
    if (auto* w = dynamic_cast<TWideStrings*>(Dest)) {
        // The target's Assign recognises this list as a wide one, so the call does not come back
        // here.
        w->Assign(this);
        return;
    }
    if (auto* a = dynamic_cast<TStrings*>(Dest)) {
        // The view already shows this list, and its Clear forwards to the list, so filling it
        // would first wipe the strings to be copied.
        if (a == ansi_.get()) return;
        a->BeginUpdate();
        try {
            a->Clear();
            for (int i = 0; i < Count(); ++i) a->AddObject(cp949::FromWide(Get(i)), GetObject(i));
        } catch (...) {
            a->EndUpdate();
            throw;
        }
        a->EndUpdate();
        return;
    }
    TPersistent::AssignTo(Dest);
}

// Objects take no part in the comparison, and a null list equals nothing, not even an empty list.
bool TWideStrings::Equals(const TWideStrings* s) const {
    if (!s || s->Count() != Count()) return false;
    for (int i = 0; i < Count(); ++i)
        if (Get(i) != s->Get(i)) return false;
    return true;
}

// The last string gets a line break too, so a single empty string gives CR LF while an empty list
// gives an empty text.
WideString TWideStrings::GetTextStr() const {
    WideString r;
    for (int i = 0; i < Count(); ++i) {
        r += Get(i);
        r += u"\r\n";
    }
    return r;
}

// A break ends a line and does not start one: "a" CR LF gives one entry, while "a" CR LF CR LF "b"
// gives "a", an empty string and "b".
void TWideStrings::SetTextStr(const WideString& s) {
    BeginUpdate();
    try {
        Clear();
        std::size_t i = 0;
        while (i < s.size()) {
            std::size_t j = i;
            while (j < s.size() && !IsLineBreak(s[j])) ++j;
            Add(s.substr(i, j - i));
            if (j < s.size()) {
                // CR LF is stepped over as one break; LF CR counts as two and leaves an empty
                // entry between them.
                if (s[j] == u'\r' && j + 1 < s.size() && s[j + 1] == u'\n') ++j;
                ++j;
            }
            i = j;
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// A null pointer counts as empty text and so clears the list.
void TWideStrings::SetText(const char16_t* s) {
    SetTextStr(s ? WideString(s) : WideString());
}

WideString TWideStrings::CommaText() const {
    // Without this case, one empty string would read the same as an empty list. SetCommaText turns
    // the two quotes back into one empty entry.
    if (Count() == 1 && Get(0).empty()) return u"\"\"";
    WideString r;
    for (int i = 0; i < Count(); ++i) {
        const WideString s = Get(i);
        // Quotes are needed for the characters that SetCommaText would treat as an end or a quote.
        // Zero is quoted as well, being below 32. Inner quotes are doubled, so a"b becomes "a""b".
        const bool quote = std::any_of(s.begin(), s.end(), [](char16_t c) { return c <= 32 || c == u'"' || c == u','; });
        if (i) r += u',';
        if (!quote) {
            r += s;
            continue;
        }
        r += u'"';
        for (char16_t c : s) {
            if (c == u'"') r += u'"';
            r += c;
        }
        r += u'"';
    }
    return r;
}

// Blanks separate bare entries just as commas do: a b,c gives three entries, and a,,b gives a, an
// empty string and b.
void TWideStrings::SetCommaText(const WideString& s) {
    BeginUpdate();
    try {
        Clear();
        std::size_t i = 0;
        auto skipBlanks = [&] {
            while (i < s.size() && IsBlank(s[i])) ++i;
        };
        skipBlanks();
        // Each pass must consume something or the loop would not end. A bare token is empty only
        // at a comma, which is then stepped over; this relies on IsBlank and the bare token's stop
        // test agreeing on what a blank is.
        while (i < s.size()) {
            WideString token;
            if (s[i] == u'"') {
                ++i;
                // A doubled quote stands for one quote character and a single one closes the
                // token. With no closing quote, the token runs to the end of the text.
                while (i < s.size()) {
                    if (s[i] == u'"') {
                        if (i + 1 < s.size() && s[i + 1] == u'"') {
                            token += u'"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    token += s[i++];
                }
            } else {
                // A zero character ends nothing: only blanks and commas end a bare token.
                while (i < s.size() && !(s[i] != 0 && s[i] <= 32) && s[i] != u',') token += s[i++];
            }
            Add(token);
            skipBlanks();
            if (i < s.size() && s[i] == u',') {
                ++i;
                skipBlanks();
            }
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Brackets nest, and only the outermost one reports. The count is already 1 when
// SetUpdateState(true) runs.
void TWideStrings::BeginUpdate() {
    if (updateCount_++ == 0) SetUpdateState(true);
}

// The count is back at 0 before SetUpdateState(false) runs. An EndUpdate without a matching
// BeginUpdate is ignored.
void TWideStrings::EndUpdate() {
    if (updateCount_ > 0 && --updateCount_ == 0) SetUpdateState(false);
}

// A list that is empty while its ancestor is not counts as different and is written as an empty
// list.
bool TWideStrings::ShouldWriteWideStrings(TPersistent* Ancestor) const {
    if (!Ancestor) return Count() > 0;
    auto* w = dynamic_cast<TWideStrings*>(Ancestor);
    return !w || !Equals(w);
}

void TWideStrings::WriteWideStrings(TWriter& Writer) const {
    Writer.WriteValue(vaList);
    for (int i = 0; i < Count(); ++i) Writer.WriteWideString(Get(i));
    Writer.WriteListEnd();
}

void TWideStrings::ReadWideStrings(TReader& Reader) {
    // The kind is checked before Clear, so a value that is no list leaves the strings untouched. A
    // bad entry further on throws after the old strings are gone.
    if (Reader.ReadValue() != vaList) throw EReadError("Invalid property value");
    BeginUpdate();
    try {
        Clear();
        while (!Reader.EndOfList()) {
            switch (Reader.NextValue()) {
            case vaString: case vaLString: case vaWString: case vaUTF8String:
                Add(Reader.ReadWideString());
                break;
            default: throw EReadError("Invalid property value");
            }
        }
        // Takes the end marker that WriteListEnd put after the strings, so the reader stands at
        // whatever follows.
        Reader.ReadListEnd();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TWideStrings::DefineProperties(TWriter& Writer, TPersistent* Ancestor) const {
    if (!ShouldWriteWideStrings(Ancestor)) return;
    Writer.WritePropName("WideStrings");
    WriteWideStrings(Writer);
}

// ---- TWideStringList --------------------------------------------------------------------
TWideStringList::~TWideStringList() {
    OnChange = nullptr;
    OnChanging = nullptr;
}

WideString TWideStringList::Get(int index) const {
    CheckIndex(index);
    return items_[std::size_t(index)].s;
}

// Clearing an empty list tells the handlers nothing.
void TWideStringList::Clear() {
    if (items_.empty()) return;
    Changing();
    items_.clear();
    Changed();
}

void TWideStringList::Delete(int index) {
    // The index is checked before Changing, so a bad index throws without any handler having been
    // called.
    CheckIndex(index);
    Changing();
    items_.erase(items_.begin() + index);
    Changed();
}

void TWideStringList::Insert(int index, const WideString& s) {
    // An index equal to Count() is allowed here and appends, which is why CheckIndex is not used.
    if (index < 0 || index > Count()) Error("List index out of bounds (%d)", index);
    Changing();
    items_.insert(items_.begin() + index, Item{s, nullptr});
    Changed();
}

// Writes in place, unlike the inherited version, so the object stays where it is and one pair of
// notices goes out instead of several.
void TWideStringList::Put(int index, const WideString& s) {
    CheckIndex(index);
    Changing();
    items_[std::size_t(index)].s = s;
    Changed();
}

TObject* TWideStringList::GetObject(int index) const {
    CheckIndex(index);
    return items_[std::size_t(index)].obj;
}

void TWideStringList::PutObject(int index, TObject* o) {
    CheckIndex(index);
    Changing();
    items_[std::size_t(index)].obj = o;
    Changed();
}

void TWideStringList::Exchange(int a, int b) {
    CheckIndex(a);
    CheckIndex(b);
    if (a == b) return;
    Changing();
    // String and object travel together in the item, so one swap moves both.
    std::swap(items_[std::size_t(a)], items_[std::size_t(b)]);
    Changed();
}

// Entries that differ only in case keep their order: b, A, a becomes A, a, b. Objects move with
// their strings.
void TWideStringList::Sort() {
    if (items_.size() < 2) return;
    Changing();
    std::stable_sort(items_.begin(), items_.end(),
                     [](const Item& x, const Item& y) { return WideCompareText(x.s, y.s) < 0; });
    Changed();
}

// Calls the handlers directly, since Changing would stay silent with the count already at 1.
// OnChange comes at the end of a bracket even if nothing was changed inside it.
void TWideStringList::SetUpdateState(bool Updating) {
    if (Updating) {
        if (OnChanging) OnChanging(this);
    } else if (OnChange) {
        OnChange(this);
    }
}

void TWideStringList::Changing() {
    if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TWideStringList::Changed() {
    if (UpdateCount() == 0 && OnChange) OnChange(this);
}

// ---- Wide windows ---------------------------------------------------------------------------
namespace {
// The state of one hook, shared by the Traps map and the hook itself. Once active is false the
// hook only forwards to prev.
struct TWinControlTrap {
    TWinControl* control = nullptr;
    TControl::TWndMethod prev;
    bool active = true;
};

// The record itself is what the control's WindowProc holds, so an unhook can tell whether
// it is still in front.
struct TTrapHook {
    std::shared_ptr<TWinControlTrap> trap;
    void operator()(TMessage& Message) const {
        std::shared_ptr<TWinControlTrap> t = trap;  // the hook may be swapped out inside
        if (t->active) {
            // Committed input-method text ends here; anything else goes on to the earlier
            // procedure, a WM_CHAR after narrowing.
            if (DeliverImeResult(t->control, Message)) return;
            if (Message.Msg == WM_CHAR) NarrowCharMessage(Message);
        }
        t->prev(Message);
    }
};

// Keyed by the control's address, so an entry has to be erased before its control is freed, or a
// later control at that address would pass for hooked.
std::map<TWinControl*, std::shared_ptr<TWinControlTrap>>& Traps() {
    static std::map<TWinControl*, std::shared_ptr<TWinControlTrap>> traps;
    return traps;
}
}  // namespace

// Default is used only when a holder has to be created; an existing holder keeps its caption. The
// control owns the new holder and frees it.
TWideCaptionHolder* CaptionHolderOf(TWinControl* Control, const WideString& Default) {
    for (int i = 0; i < Control->ComponentCount(); ++i)
        if (auto* h = dynamic_cast<TWideCaptionHolder*>(Control->Components(i))) return h;
    auto* h = new TWideCaptionHolder(Control);
    h->Caption = Default;
    return h;
}

void CreateWideWindow(TWinControl* Control) {
    if (!Control->HandleAllocated()) return;
    // What the control held before: the new window has its 8-bit form so far.
    WideString text = IsWideWindow(Control) ? GetWindowTextW(Control) : ReadWideWindowText(Control);
    // The held text has been read by now, as it must be: once the window is wide,
    // ReadWideWindowText asks the window and no longer the holder. The hook has to come after,
    // since it ignores a window that is not wide.
    SetWideWindow(Control);
    HookWideWindow(Control);
    // A window that already shows more than the 8-bit form (a combo's item keeps its UTF-16
    // text) keeps what it shows.
    const WideString shown = GetWindowTextW(Control);
    const AnsiString narrow = cp949::FromWide(text);
    // The window's text wins only if the held text survives a round trip through code page 949 and
    // both have the same 8-bit form. Held text with characters outside that code page is written
    // back over what the window shows.
    if (shown != text && cp949::ToWide(narrow) == text && cp949::FromWide(shown) == narrow) text = shown;
    WriteWideWindowText(Control, text);
}

// A second call does nothing, as hooking twice would put two records in front of one control.
void HookWideWindow(TWinControl* Control) {
    if (!IsWideWindow(Control) || Traps().count(Control)) return;
    auto t = std::make_shared<TWinControlTrap>();
    t->control = Control;
    t->prev = Control->WindowProc();
    Traps()[Control] = t;
    Control->SetWindowProc(TTrapHook{t});
}

void UnhookWideWindow(TWinControl* Control) {
    auto it = Traps().find(Control);
    if (it == Traps().end()) return;
    std::shared_ptr<TWinControlTrap> t = it->second;
    Traps().erase(it);
    // Cleared first, so that a hook left underneath a later procedure only passes messages on, and
    // a running DeliverImeResult stops typing.
    t->active = false;
    TControl::TWndMethod current = Control->WindowProc();
    // The earlier procedure is put back only if this very record is in front; otherwise that would
    // throw out a procedure installed later.
    if (const TTrapHook* h = current.target<TTrapHook>(); h && h->trap == t) Control->SetWindowProc(t->prev);
}

// Must run while the window still exists, since the text is read from it. The unhooking happens in
// either case, which keeps the map free of controls that are going away.
void ReleaseWideWindow(TWinControl* Control) {
    if (!(Control->ComponentState() & csDestroying) && IsWideWindow(Control))
        CaptionHolderOf(Control, WideString())->Caption = GetWindowTextW(Control);
    UnhookWideWindow(Control);
}

// Reading can add a holder to the control. If the holder's caption no longer narrows to the
// control's 8-bit text, that text was set by other means and replaces the caption.
WideString ReadWideWindowText(TWinControl* Control) {
    if (IsWideWindow(Control)) return GetWindowTextW(Control);
    const AnsiString narrow = Control->Text();
    TWideCaptionHolder* h = CaptionHolderOf(Control, cp949::ToWide(narrow));
    if (cp949::FromWide(h->Caption) != narrow) h->Caption = cp949::ToWide(narrow);
    return h->Caption;
}

void WriteWideWindowText(TWinControl* Control, const WideString& Text) {
    if (IsWideWindow(Control)) {
        if (Text == GetWindowTextW(Control)) return;
        SetWindowTextW(Control, Text);
        Control->Perform(CM_TEXTCHANGED);
        return;
    }
    TWideCaptionHolder* h = CaptionHolderOf(Control, WideString());
    Control->SetText(cp949::FromWide(Text));
    // Written after SetText, so the full wide text stands even if something read the control in
    // between and refreshed the holder from the 8-bit form.
    h->Caption = Text;
}

// For example, 0xAC00 becomes 0xAC0000FF. Codes up to 255 stay as they are, so narrowing a message
// twice changes nothing more.
void NarrowCharMessage(TMessage& Message) {
    if (Message.Msg != WM_CHAR) return;
    const WPARAM code = Message.WParam & 0xFFFF;
    if (code > 255 && ((Message.WParam >> 16) & 0xFFFF) == 0) Message.WParam = (code << 16) | 255;
}

void RestoreCharMessage(TMessage& Message) {
    if (Message.Msg != WM_CHAR) return;
    const WPARAM code = Message.WParam & 0xFFFF, high = (Message.WParam >> 16) & 0xFFFF;
    // 0xAC0000FF turns back into 0xAC00, while a plain 255 has no high word and stays 255. If a
    // handler has replaced the 255, say with 0 to drop the key, its value wins and the high word
    // is discarded.
    Message.WParam = (high && code == 255) ? high : code;
}

bool DeliverImeResult(TWinControl* Control, TMessage& Message) {
    if (Message.Msg != WM_IME_COMPOSITION || !(Message.LParam & GCS_RESULTSTR)) return false;
    HWND wnd = Control->HandleAllocated() ? Control->Handle() : nullptr;
    HIMC imc = ImmGetContext(wnd);
    if (!imc) return false;
    // With no buffer the call returns the size in bytes, hence the halving; a negative error code
    // counts as no text.
    const int bytes = ImmGetCompositionStringW(imc, DWORD(GCS_RESULTSTR), nullptr, 0);
    WideString text(std::size_t(std::max(bytes, 0)) / 2, u'\0');
    if (!text.empty()) ImmGetCompositionStringW(imc, DWORD(GCS_RESULTSTR), text.data(), DWORD(text.size() * 2));
    // Released before the typing starts, because a key handler may destroy the window.
    ImmReleaseContext(wnd, imc);
    // A key handler may free the control or take its window: stop typing then.
    std::shared_ptr<TWinControlTrap> guard;
    // Holding the record keeps its active flag readable even after the control is gone. A control
    // without a record has no such stop.
    if (auto it = Traps().find(Control); it != Traps().end()) guard = it->second;
    for (char16_t u : text) {
        if (guard && !guard->active) break;
        // One message goes out per UTF-16 unit, so a character beyond U+FFFF arrives as two.
        Control->Perform(WM_CHAR, WPARAM(u), 0);
    }
    Message.Result = 0;
    return true;
}

// ---- TComboBoxStrings -------------------------------------------------------------------------
int TComboBoxStrings::Count() const { return combo_->Items()->Count(); }

// The length leaves out the closing zero, so the buffer has one unit more, which the final resize
// cuts off again. A negative answer, as for a bad index, gives an empty string.
WideString TComboBoxStrings::Get(int index) const {
    const LRESULT len = PerformWide(combo_, CB_GETLBTEXTLEN, WPARAM(index), 0);
    if (len < 0) return WideString();
    WideString buf(std::size_t(len) + 1, u'\0');
    const LRESULT got = PerformWide(combo_, CB_GETLBTEXT, WPARAM(index), LPARAM(buf.data()));
    if (got < 0) return WideString();
    buf.resize(std::size_t(std::min<LRESULT>(got, len)));
    return buf;
}

TObject* TComboBoxStrings::GetObject(int index) const { return combo_->Items()->GetObject(index); }
void TComboBoxStrings::PutObject(int index, TObject* o) { combo_->Items()->PutObject(index, o); }

// Returns the window's own index, which in a sorted combo need not be the last; AddObject relies
// on it to attach the object to the right item.
int TComboBoxStrings::Add(const WideString& s) {
    const LRESULT r = PerformWide(combo_, CB_ADDSTRING, 0, LPARAM(s.c_str()));
    if (r < 0) throw EOutOfResources("Unable to insert a line");
    return int(r);
}

// The window does not sort on this message, even in a sorted combo, so the string lands exactly at
// index.
void TComboBoxStrings::Insert(int index, const WideString& s) {
    if (PerformWide(combo_, CB_INSERTSTRING, WPARAM(index), LPARAM(s.c_str())) < 0)
        throw EOutOfResources("Unable to insert a line");
}

void TComboBoxStrings::Delete(int index) { combo_->Items()->Delete(index); }

int TComboBoxStrings::IndexOf(const WideString& s) const {
    // Starting from -1 searches the whole list, and the window's error value is itself -1, so it
    // can be returned as it is.
    return int(PerformWide(combo_, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(s.c_str())));
}

void TComboBoxStrings::Clear() {
    // Resetting the content also empties the edit field, so the text is read before and written
    // back after.
    const WideString text = ReadWideWindowText(combo_);
    PerformWide(combo_, CB_RESETCONTENT);
    WriteWideWindowText(combo_, text);
    combo_->Update();
}

// Called only for the outermost bracket, so the combo's Items get one BeginUpdate for each
// EndUpdate.
void TComboBoxStrings::SetUpdateState(bool Updating) {
    if (Updating) combo_->Items()->BeginUpdate();
    else combo_->Items()->EndUpdate();
}
