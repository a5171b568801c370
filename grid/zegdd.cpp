// The grid set's drop target, drop source, drag data object and format reader.
#include "grid/zegdd.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/Assert.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/SysUtils.h"

namespace zegdd {

namespace {
// Carries text, rich text, files and grid columns into and out of drags. On the receiving side
// DragEnter inspects the offer through TEnumFormats and stores the verdict in accepted_, which
// DragOver and Drop rely on; Drop then reads the data afresh and calls the matching virtual
// method. On the sending side the Start functions wrap the data in a TSourceDataObject and run the
// drag through RunDrag, which also consults the source's last feedback. The flag here is shared by
// the whole process: it governs both taking rich text in a drop and delivering it from a drag.
bool rtfAware = false;
}

void SetRTFAware(bool On) { rtfAware = On; }
bool RTFAware() { return rtfAware; }

TClipboardFormat CF_RTF() {
    // Registered on the first call; later calls return the kept id.
    static const TClipboardFormat id = RegisterClipboardFormat("Rich Text Format");
    return id;
}

TClipboardFormat CF_GRIDCOL() {
    static const TClipboardFormat id = RegisterClipboardFormat("Grid Column");
    return id;
}

}  // namespace zegdd

TShiftState KeyStateToShift(DWORD KeyState) {
    TShiftState s;
    if (KeyState & MK_SHIFT) s << ssShift;
    if (KeyState & MK_CONTROL) s << ssCtrl;
    if (KeyState & MK_LBUTTON) s << ssLeft;
    return s;
}

DWORD StandardEffect(TShiftState Shift, DWORD Allowed) {
    // Only Ctrl is looked at: with move and copy allowed, a plain drag moves and a drag with Ctrl
    // copies.
    if (!Shift.Contains(ssCtrl) && (Allowed & DROPEFFECT_MOVE)) return DROPEFFECT_MOVE;
    return DROPEFFECT_COPY;
}

// ---- Format reader --------------------------------------------------------------------------

TEnumFormats::TEnumFormats(std::shared_ptr<IDataObject> Data) { SetDataObject(std::move(Data)); }

void TEnumFormats::SetDataObject(std::shared_ptr<IDataObject> Data) {
    data_ = std::move(Data);
    enum_.reset();
    valid_ = false;
    // Without data the reader stays empty: searches fail and Handle returns nullptr. An object
    // that gives no enumerator raises an exception instead.
    if (!data_) return;
    if (data_->EnumFormatEtc(DATADIR_GET, enum_) != S_OK || !enum_)
        throw EAssertionFailed("Cannot get the format enumerator (zegdd)");
    Reset();
}

bool TEnumFormats::Reset() {
    // After a rewind no entry is current, so Handle refuses until Next succeeds.
    valid_ = false;
    steps_ = 0;
    return enum_ && enum_->Reset() == S_OK;
}

bool TEnumFormats::Next() {
    // Failed tries count too: a search through three entries without a match leaves 4.
    ++steps_;
    unsigned long got = 0;
    valid_ = enum_ && enum_->Next(1, &current_, &got) == S_OK && got == 1;
    return valid_;
}

bool TEnumFormats::HasFormat(TClipboardFormat Cf) {
    // Each search starts from the front, so formats can be asked for in any order, but each search
    // also replaces the current entry of the one before.
    if (!Reset()) return false;
    while (Next())
        if (current_.cfFormat == Cf) return true;
    return false;
}

HGLOBAL TEnumFormats::Handle(DWORD Tymed) {
    // The entry must offer every medium asked for. An entry with TYMED_HGLOBAL and TYMED_ISTREAM
    // (1 | 4 = 5) passes for TYMED_HGLOBAL, as 5 & 1 is 1, and GetData is then asked for that one
    // alone.
    if (!valid_ || !data_ || (current_.tymed & Tymed) != Tymed) return nullptr;
    FORMATETC f = current_;
    f.tymed = Tymed & current_.tymed;
    STGMEDIUM m;
    if (data_->GetData(f, m) != S_OK) return nullptr;
    if (m.tymed != TYMED_HGLOBAL) {
        // The caller can only take over a memory handle, so a medium of another kind has to be
        // released here.
        ReleaseStgMedium(m);
        return nullptr;
    }
    return m.hGlobal;
}

std::vector<Byte> TEnumFormats::Block(TClipboardFormat Cf, bool& Found) {
    Found = false;
    std::vector<Byte> out;
    if (!HasFormat(Cf)) return out;
    HGLOBAL h = GlobalHandle();
    if (!h) return out;
    // Found means that a block was delivered, even one of size 0; the result is then empty all the
    // same.
    Found = true;
    const std::size_t n = GlobalSize(h);
    const Byte* p = static_cast<const Byte*>(GlobalLock(h));
    if (p && n) out.assign(p, p + n);
    GlobalUnlock(h);
    // Handle passed the ownership on, and the bytes have been copied by now.
    GlobalFree(h);
    return out;
}

int TEnumFormats::SomeInt(TClipboardFormat Cf) {
    bool found;
    const std::vector<Byte> b = Block(Cf, found);
    // A stored -1 can't be told from a missing block.
    if (!found || b.size() < 4) return -1;
    std::int32_t v;
    std::memcpy(&v, b.data(), 4);
    return v;
}

AnsiString TEnumFormats::SomeText(TClipboardFormat Cf) {
    bool found;
    const std::vector<Byte> b = Block(Cf, found);
    // A missing block is an empty vector, so the search ends at once and the text is empty; a
    // block without a zero byte is taken whole.
    const auto end = std::find(b.begin(), b.end(), Byte(0));
    return AnsiString(b.begin(), end);
}

bool TEnumFormats::SomeFiles(TStringList& List) {
    List.Clear();
    bool found;
    const std::vector<Byte> b = Block(CF_HDROP, found);
    // The DROPFILES header takes 20 bytes: the offset of the names stands at 0 and the wide flag
    // at 16.
    if (!found || b.size() < 20) return false;
    auto dword = [&](std::size_t at) {
        return DWORD(b[at]) | (DWORD(b[at + 1]) << 8) | (DWORD(b[at + 2]) << 16) | (DWORD(b[at + 3]) << 24);
    };
    std::size_t at = dword(0);
    const bool wide = dword(16) != 0;
    // Names follow one another, each ended by a zero, and an empty name ends the list. With narrow
    // names "a" and "b" at offset 20, the position goes 20, 22, 24, where the empty name stops the
    // loop. An offset past the block's end reads nothing.
    while (at < b.size()) {
        AnsiString name;
        if (wide) {
            WideString w;
            // Needs two whole bytes per unit; a single byte left at the end yields an empty name,
            // which ends the outer loop too.
            while (at + 1 < b.size()) {
                const char16_t u = char16_t(b[at] | (b[at + 1] << 8));
                at += 2;
                if (!u) break;
                w.push_back(u);
            }
            name = cp949::FromWide(w);
        } else {
            const auto begin = b.begin() + std::ptrdiff_t(at);
            const auto end = std::find(begin, b.end(), Byte(0));
            name.assign(begin, end);
            // For a last name without a zero this lands past the block's end, so the name is still
            // added and the loop stops.
            at = std::size_t(end - b.begin()) + 1;
        }
        if (name.empty()) break;
        List.Add(name);
    }
    return List.Count() > 0;
}

// ---- Drop target ------------------------------------------------------------------------------

HRESULT TZEGDropTarget::DragEnter(const std::shared_ptr<IDataObject>& Data, DWORD KeyState, TPoint,
                                  DWORD& Effect) {
    TEnumFormats f(Data);
    const bool text = f.HasText(), files = f.HasFile(), rtf = f.HasRTF(), col = f.HasCol();
    // Rich text needs both the process-wide flag and AcceptText.
    accepted_ = (text && AcceptText) || (files && AcceptFiles) || (rtf && zegdd::RTFAware() && AcceptText) ||
                (col && AcceptCols);
    // Records what is offered, whether accepted or not: text with rich text gives 1 | 8 = 9.
    formats_ = (text ? dfText : 0) | (files ? dfFile : 0) | (rtf ? dfRTF : 0) | (col ? dfCol : 0);
    // Effect comes in as the set of allowed effects and goes out as the single one chosen.
    Effect = accepted_ ? StandardEffect(KeyStateToShift(KeyState), Effect) : DROPEFFECT_NONE;
    DragMouseEnter();
    return S_OK;
}

HRESULT TZEGDropTarget::DragOver(DWORD KeyState, TPoint Pt, DWORD& Effect) {
    Effect = accepted_ ? StandardEffect(KeyStateToShift(KeyState), Effect) : DROPEFFECT_NONE;
    bool allow = Effect != DROPEFFECT_NONE;
    // The handler can veto this position by clearing allow. accepted_ stays untouched, so the next
    // move asks again; setting allow can't revive a refused drag.
    DragMouseMove(Pt, allow, formats_);
    if (!allow) Effect = DROPEFFECT_NONE;
    return S_OK;
}

HRESULT TZEGDropTarget::DragLeave() {
    DragMouseLeave();
    return S_OK;
}

HRESULT TZEGDropTarget::Drop(const std::shared_ptr<IDataObject>& Data, DWORD KeyState, TPoint Pt, DWORD& Effect) {
    if (!accepted_) {
        Effect = DROPEFFECT_NONE;
        return S_OK;
    }
    TEnumFormats f(Data);
    const bool col = f.HasCol();
    // A column wins over rich text and rich text over plain text, so one of these calls is made at
    // most. Files come on top unless a column was dropped: an offer of text and files makes two
    // calls.
    if (col) DropCol(Pt, f.Col());
    else if (f.HasRTF() && zegdd::RTFAware()) DropRTF(Pt, f.RTF());
    else if (f.HasText()) DropText(Pt, f.Text());
    if (!col && f.HasFile()) {
        TStringList files;
        f.SomeFiles(files);
        DropFiles(Pt, &files);
    }
    Effect = StandardEffect(KeyStateToShift(KeyState), Effect);
    return S_OK;
}

// ---- Drop source ------------------------------------------------------------------------------

HRESULT TZEGDropSource::QueryContinueDrag(bool EscapePressed, DWORD KeyState) {
    // Runs on every query, before the outcome is decided. Escape is tested ahead of the button, so
    // pressing it cancels even if the button has just been let go.
    QueryDrag();
    if (EscapePressed) return DRAGDROP_S_CANCEL;
    if (KeyState & MK_LBUTTON) return S_OK;
    return DRAGDROP_S_DROP;
}

HRESULT TZEGDropSource::GiveFeedback(DWORD Effect) {
    // Overwritten on each feedback, so after the drag it tells about the last one, which RunDrag
    // reads.
    lastNone_ = Effect == DROPEFFECT_NONE;
    CurrentEffect(Effect);
    return DRAGDROP_S_USEDEFAULTCURSORS;
}

// ---- Data object ------------------------------------------------------------------------------

std::vector<FORMATETC> TSourceEnumFormatEtc::Entries(bool HasCol) {
    std::vector<FORMATETC> v;
    // The list doesn't depend on the texts held; whether a format can be delivered is settled in
    // QueryGetData.
    for (TClipboardFormat cf : {TClipboardFormat(CF_TEXT), TClipboardFormat(CF_UNICODETEXT), zegdd::CF_RTF()}) {
        FORMATETC e;
        e.cfFormat = cf;
        v.push_back(e);
    }
    if (HasCol) {
        FORMATETC e;
        e.cfFormat = zegdd::CF_GRIDCOL();
        v.push_back(e);
    }
    return v;
}

HRESULT TSourceDataObject::QueryGetData(const FORMATETC& Format) {
    // The medium must be TYMED_HGLOBAL alone, not a set containing it; TEnumFormats::Handle
    // narrows its request to fit.
    if (Format.dwAspect != DVASPECT_CONTENT || Format.tymed != TYMED_HGLOBAL) return DV_E_FORMATETC;
    const TClipboardFormat cf = Format.cfFormat;
    // An empty text withdraws all three text formats, rich text included, so an object made for a
    // column delivers the column only.
    const bool hasText = !text_.empty();
    if (hasText && (cf == CF_TEXT || cf == CF_UNICODETEXT)) return S_OK;
    if (hasText && cf == zegdd::CF_RTF() && zegdd::RTFAware()) return S_OK;
    if (col_ != -1 && cf == zegdd::CF_GRIDCOL()) return S_OK;
    return DV_E_FORMATETC;
}

HRESULT TSourceDataObject::GetData(const FORMATETC& Format, STGMEDIUM& Medium) {
    // Cleared first, so a refused request leaves an empty medium behind.
    Medium = STGMEDIUM{};
    if (QueryGetData(Format) != S_OK) return DV_E_FORMATETC;
    std::vector<Byte> b;
    const TClipboardFormat cf = Format.cfFormat;
    if (cf == CF_TEXT) {
        b.assign(text_.begin(), text_.end());
        b.push_back(0);
    } else if (cf == CF_UNICODETEXT) {
        // Room for one unit per byte of the text: widening never needs more.
        b.assign(2 * text_.size() + 2, 0);
        std::size_t at = 0;
        // Low byte first. A two-byte CP949 character widens to one unit: it fills 2 of the 6 bytes
        // reserved, and the zeros after it end the text.
        for (char16_t u : cp949::ToWide(text_)) {
            b[at++] = Byte(u & 0xFF);
            b[at++] = Byte(u >> 8);
        }
    } else if (cf == zegdd::CF_RTF()) {
        // An empty rich text still hands over its terminating zero.
        b.assign(rtf_.begin(), rtf_.end());
        b.push_back(0);
    } else {
        // QueryGetData has let only known formats through, so this can only be the column. Its 4
        // bytes are what SomeInt reads back.
        const std::int32_t v = col_;
        b.resize(4);
        std::memcpy(b.data(), &v, 4);
    }
    Medium.hGlobal = GlobalFromBytes(b.data(), b.size());
    if (!Medium.hGlobal) return DV_E_FORMATETC;
    // Set only once the handle exists, so a failed allocation doesn't announce a medium.
    Medium.tymed = TYMED_HGLOBAL;
    return S_OK;
}

HRESULT TSourceDataObject::EnumFormatEtc(DWORD Direction, std::shared_ptr<IEnumFORMATETC>& Enum) {
    if (Direction != DATADIR_GET) {
        Enum = nullptr;
        return E_NOTIMPL;
    }
    // Each call gets its own enumerator, so readers don't move each other's position.
    Enum = std::make_shared<TSourceEnumFormatEtc>(col_ != -1);
    return S_OK;
}

// ---- Running a drag ---------------------------------------------------------------------------

namespace {
HRESULT RunDrag(const std::shared_ptr<TZEGDropSource>& Source, std::shared_ptr<IDataObject> Data, DWORD Allowed,
                DWORD& Effect) {
    const HRESULT r = DoDragDrop(Data, Source, Allowed, Effect);
    // A release over a place that showed no effect counts as cancelled, whatever DoDragDrop
    // returned. Effect is left as the drag set it.
    return Source && Source->LastFeedbackNone() ? DRAGDROP_S_CANCEL : r;
}
}  // namespace

HRESULT StartTextDoDragDrop(const std::shared_ptr<TZEGDropSource>& Source, const AnsiString& Text,
                            const AnsiString& RTF, DWORD& Effect, DWORD Allowed) {
    // The index -1 stands for no column.
    return RunDrag(Source, std::make_shared<TSourceDataObject>(Text, -1, RTF), Allowed, Effect);
}

HRESULT StartColDoDragDrop(const std::shared_ptr<TZEGDropSource>& Source, int Col, DWORD Allowed, DWORD& Effect) {
    // The empty text keeps the text formats from being delivered in a column drag.
    return RunDrag(Source, std::make_shared<TSourceDataObject>(AnsiString(), Col, AnsiString()), Allowed, Effect);
}
