#pragma once
// Drag and drop in the shape the components were written for: a drop target registered for a
// window, a drop source, data objects that enumerate their formats and hand out global memory
// blocks, and DoDragDrop. Underneath it is the toolkit's drag and drop: a registered window
// accepts drops, and its drag enter, move, leave and drop reach the target's calls with a data
// object that reads the dragged MIME data:
//   CF_TEXT          the text, in CP949          CF_UNICODETEXT   the text, UTF-16
//   "Rich Text Format"  text/rtf                 CF_HDROP         local file URLs
//   any other registered name  the clipboard's MIME type for that name ("Grid Column")
// The drop actions are the effects. DoDragDrop goes through a replaceable service: the
// toolkit's drag in the program, a scripted one in tests.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/controls/Clipbrd.h"
#include "platform/controls/Messages.h"

using HRESULT = long;

// Result codes with the platform's values (failures negative).
constexpr HRESULT MakeResult(std::uint32_t v) { return HRESULT(std::int32_t(v)); }
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = MakeResult(0x80004001u);
constexpr HRESULT E_FAIL = MakeResult(0x80004005u);
constexpr HRESULT E_INVALIDARG = MakeResult(0x80070057u);
constexpr HRESULT DV_E_FORMATETC = MakeResult(0x80040064u);
constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = MakeResult(0x80040003u);
constexpr HRESULT DRAGDROP_E_NOTREGISTERED = MakeResult(0x80040100u);
constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = MakeResult(0x80040101u);
constexpr HRESULT DRAGDROP_E_INVALIDHWND = MakeResult(0x80040102u);
constexpr HRESULT DRAGDROP_S_DROP = 0x00040100;
constexpr HRESULT DRAGDROP_S_CANCEL = 0x00040101;
constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;
inline bool Succeeded(HRESULT r) { return r >= 0; }

enum : DWORD { DROPEFFECT_NONE = 0, DROPEFFECT_COPY = 1, DROPEFFECT_MOVE = 2, DROPEFFECT_LINK = 4 };
enum : DWORD { DVASPECT_CONTENT = 1 };
enum : DWORD { TYMED_NULL = 0, TYMED_HGLOBAL = 1 };
enum : DWORD { DATADIR_GET = 1, DATADIR_SET = 2 };

// ---- Global memory blocks ---------------------------------------------------------------
using HGLOBAL = void*;
enum : unsigned { GMEM_MOVEABLE = 0x2, GMEM_ZEROINIT = 0x40, GMEM_SHARE = 0x2000 };
// A block of Size bytes (zero-filled with GMEM_ZEROINIT); nullptr when it cannot be had.
HGLOBAL GlobalAlloc(unsigned Flags, std::size_t Size);
void* GlobalLock(HGLOBAL Block);
bool GlobalUnlock(HGLOBAL Block);
std::size_t GlobalSize(HGLOBAL Block);  // 0 for nullptr
HGLOBAL GlobalFree(HGLOBAL Block);      // nullptr when freed
// A new block holding these bytes.
HGLOBAL GlobalFromBytes(const void* Data, std::size_t Size);

struct FORMATETC {
    TClipboardFormat cfFormat = 0;
    void* ptd = nullptr;
    DWORD dwAspect = DVASPECT_CONTENT;
    long lindex = -1;
    DWORD tymed = TYMED_HGLOBAL;
};

struct STGMEDIUM {
    DWORD tymed = TYMED_NULL;
    HGLOBAL hGlobal = nullptr;
    void* pUnkForRelease = nullptr;
};
// Frees the medium's block and empties it.
void ReleaseStgMedium(STGMEDIUM& Medium);

// The dropped-files block: a 20-byte header (offset of the names, point, non-client flag, wide
// flag) and the names, each zero-terminated, ended by an empty one.
struct DROPFILES {
    DWORD pFiles = 20;
    TPoint pt{};
    std::int32_t fNC = 0;
    std::int32_t fWide = 0;
};
// A CF_HDROP block of these CP949 names, written wide.
HGLOBAL MakeDropFiles(const std::vector<AnsiString>& Names);

// ---- Interfaces -------------------------------------------------------------------------
// Shared ownership stands for the reference count: an object lives while someone holds it.
class IEnumFORMATETC {
public:
    virtual ~IEnumFORMATETC() = default;
    virtual HRESULT Next(unsigned long Count, FORMATETC* Items, unsigned long* Fetched) = 0;
    virtual HRESULT Skip(unsigned long Count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(std::shared_ptr<IEnumFORMATETC>& Enum) = 0;
};

class IDataObject {
public:
    virtual ~IDataObject() = default;
    virtual HRESULT GetData(const FORMATETC& Format, STGMEDIUM& Medium) = 0;
    virtual HRESULT GetDataHere(const FORMATETC& Format, STGMEDIUM& Medium) = 0;
    virtual HRESULT QueryGetData(const FORMATETC& Format) = 0;
    virtual HRESULT GetCanonicalFormatEtc(const FORMATETC& In, FORMATETC& Out) = 0;
    virtual HRESULT SetData(const FORMATETC& Format, STGMEDIUM& Medium, bool Release) = 0;
    virtual HRESULT EnumFormatEtc(DWORD Direction, std::shared_ptr<IEnumFORMATETC>& Enum) = 0;
    virtual HRESULT DAdvise(const FORMATETC& Format, DWORD Flags, void* Sink, DWORD& Connection) = 0;
    virtual HRESULT DUnadvise(DWORD Connection) = 0;
    virtual HRESULT EnumDAdvise(void*& Enum) = 0;
};

// Key state arguments are MK_ flags (MK_CONTROL, MK_SHIFT, MK_LBUTTON ...); points are screen
// coordinates.
class IDropTarget {
public:
    virtual ~IDropTarget() = default;
    virtual HRESULT DragEnter(const std::shared_ptr<IDataObject>& Data, DWORD KeyState, TPoint Pt,
                              DWORD& Effect) = 0;
    virtual HRESULT DragOver(DWORD KeyState, TPoint Pt, DWORD& Effect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT Drop(const std::shared_ptr<IDataObject>& Data, DWORD KeyState, TPoint Pt,
                         DWORD& Effect) = 0;
};

class IDropSource {
public:
    virtual ~IDropSource() = default;
    virtual HRESULT QueryContinueDrag(bool EscapePressed, DWORD KeyState) = 0;
    virtual HRESULT GiveFeedback(DWORD Effect) = 0;
};

// ---- Registration -------------------------------------------------------------------------
// Makes the window accept drops for Target (the window is kept as long as it exists);
// DRAGDROP_E_INVALIDHWND for no window, DRAGDROP_E_ALREADYREGISTERED for a second one.
HRESULT RegisterDragDrop(HWND Window, std::shared_ptr<IDropTarget> Target);
// DRAGDROP_E_NOTREGISTERED when the window has no target.
HRESULT RevokeDragDrop(HWND Window);
// The target registered for the window, or nullptr.
std::shared_ptr<IDropTarget> RegisteredDropTarget(HWND Window);

// ---- Running a drag ---------------------------------------------------------------------
class IDragDropService {
public:
    virtual ~IDragDropService() = default;
    // Runs a drag of Data offering the OkEffects; Effect is what the drop did. DRAGDROP_S_DROP,
    // DRAGDROP_S_CANCEL or a failure.
    virtual HRESULT DoDragDrop(const std::shared_ptr<IDataObject>& Data,
                               const std::shared_ptr<IDropSource>& Source, DWORD OkEffects,
                               DWORD& Effect) = 0;
};
// The service in force: the toolkit's drag unless one was installed.
IDragDropService& DragDropService();
IDragDropService* SetDragDropService(IDragDropService* Service);  // nullptr restores the toolkit's

HRESULT DoDragDrop(const std::shared_ptr<IDataObject>& Data, const std::shared_ptr<IDropSource>& Source,
                   DWORD OkEffects, DWORD& Effect);

// A drag played by a script: each DoDragDrop runs Play (when set), else cancels. MoveOnto plays
// the usual course onto a registered window: enter, one move, the source's feedback and
// continue question, then the drop, or the leave when the target or the source refused.
class TScriptedDragDrop : public IDragDropService {
public:
    std::function<HRESULT(const std::shared_ptr<IDataObject>& Data, const std::shared_ptr<IDropSource>& Source,
                          DWORD OkEffects, DWORD& Effect)>
        Play;
    int Calls = 0;
    DWORD LastOkEffects = 0;
    std::shared_ptr<IDataObject> LastData;

    HRESULT DoDragDrop(const std::shared_ptr<IDataObject>& Data, const std::shared_ptr<IDropSource>& Source,
                       DWORD OkEffects, DWORD& Effect) override;
    // KeyState as the drop sees it (MK_CONTROL for a copy); Pt in screen coordinates.
    static HRESULT MoveOnto(HWND Window, TPoint Pt, DWORD KeyState, const std::shared_ptr<IDataObject>& Data,
                            const std::shared_ptr<IDropSource>& Source, DWORD OkEffects, DWORD& Effect);
};

// ---- Reading a data object ------------------------------------------------------------------
// The bytes of one format, read within the block's size; false when the object does not give it.
bool GetDataBytes(IDataObject& Data, TClipboardFormat Format, std::vector<Byte>& Out);

// What a data object that only hands its data out answers to the rest: no data into a given
// medium, no data set, no canonical format, no advise sinks.
class TReadOnlyDataObject : public IDataObject {
public:
    HRESULT GetDataHere(const FORMATETC&, STGMEDIUM&) override { return DV_E_FORMATETC; }
    HRESULT GetCanonicalFormatEtc(const FORMATETC&, FORMATETC& Out) override {
        Out.ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT SetData(const FORMATETC&, STGMEDIUM&, bool) override { return DV_E_FORMATETC; }
    HRESULT DAdvise(const FORMATETC&, DWORD, void*, DWORD&) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(void*& Enum) override {
        Enum = nullptr;
        return OLE_E_ADVISENOTSUPPORTED;
    }
};

// A data object over fixed blocks, as another program's drag offers them (tests, and drags
// made from plain values).
class TBlockDataObject : public TReadOnlyDataObject {
public:
    void Add(TClipboardFormat Format, std::vector<Byte> Block);
    HRESULT GetData(const FORMATETC& Format, STGMEDIUM& Medium) override;
    HRESULT QueryGetData(const FORMATETC& Format) override;
    HRESULT EnumFormatEtc(DWORD Direction, std::shared_ptr<IEnumFORMATETC>& Enum) override;

private:
    std::vector<std::pair<TClipboardFormat, std::vector<Byte>>> blocks_;
};

// An enumerator over a fixed list of entries.
class TFormatListEnum : public IEnumFORMATETC {
public:
    explicit TFormatListEnum(std::vector<FORMATETC> Items, std::size_t Pos = 0)
        : items_(std::move(Items)), pos_(Pos) {}
    HRESULT Next(unsigned long Count, FORMATETC* Items, unsigned long* Fetched) override;
    HRESULT Skip(unsigned long Count) override;
    HRESULT Reset() override;
    HRESULT Clone(std::shared_ptr<IEnumFORMATETC>& Enum) override;

private:
    std::vector<FORMATETC> items_;
    std::size_t pos_;
};
