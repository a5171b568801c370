// zv: utf-8 literals
// Drag and drop over the toolkit's: registered windows, data objects over MIME data, the drag
// service, and the global memory blocks the data objects hand out.
#include <algorithm>
#include <cstring>
#include <map>

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "platform/controls/Controls.h"
#include "platform/controls/ControlsQt.h"
#include "platform/controls/DragDrop.h"
#include "platform/graphics/QtBridge.h"

// ---- Global memory ----------------------------------------------------------------------

namespace {
// An HGLOBAL is the address of one of these, so the handle and the bytes GlobalLock gives out are
// different pointers; GlobalSize and GlobalFree take the handle.
struct TGlobalBlock {
    std::vector<Byte> bytes;
};
const char* const kRtfName = "Rich Text Format";
}  // namespace

// The flags are ignored: GMEM_MOVEABLE or any other value gives the same kind of block. Running
// out of memory comes back as nullptr rather than as an exception, so callers check the handle.
HGLOBAL GlobalAlloc(unsigned, std::size_t Size) {
    try {
        // Blocks are always zero-filled: nobody reads what another block left behind.
        auto* b = new TGlobalBlock;
        b->bytes.assign(Size, 0);
        return b;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// A block of size 0 has no bytes to point at and answers its own address instead, so that nullptr
// still means "no block". Nothing may be read or written through that pointer; check GlobalSize
// first.
void* GlobalLock(HGLOBAL Block) {
    if (!Block) return nullptr;
    auto* b = static_cast<TGlobalBlock*>(Block);
    return b->bytes.empty() ? static_cast<void*>(b) : b->bytes.data();
}

// Locks are not counted and bytes never move, so there is nothing to undo; the pointer from
// GlobalLock lasts until GlobalFree.
bool GlobalUnlock(HGLOBAL) { return true; }

std::size_t GlobalSize(HGLOBAL Block) { return Block ? static_cast<TGlobalBlock*>(Block)->bytes.size() : 0; }

HGLOBAL GlobalFree(HGLOBAL Block) {
    delete static_cast<TGlobalBlock*>(Block);
    return nullptr;
}

HGLOBAL GlobalFromBytes(const void* Data, std::size_t Size) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, Size);
    if (h && Size) std::memcpy(GlobalLock(h), Data, Size);
    return h;
}

// With pUnkForRelease set the block belongs to someone else and is left alone. The reset
// afterwards keeps the medium from holding a handle that is already freed.
void ReleaseStgMedium(STGMEDIUM& Medium) {
    if (Medium.tymed == TYMED_HGLOBAL && !Medium.pUnkForRelease) GlobalFree(Medium.hGlobal);
    Medium = STGMEDIUM{};
}

// Lays out a DROPFILES block: a 20-byte header whose first field is the offset of the names, then
// each name in UTF-16 with its own zero, then one more zero that ends the list. The names "a" and
// "b" take 20 + 4 + 4 + 2 = 30 bytes.
HGLOBAL MakeDropFiles(const std::vector<AnsiString>& Names) {
    std::vector<Byte> b(20, 0);
    b[0] = 20;
    b[16] = 1;  // wide names
    // Low byte first: 0xAC00 is stored as 00 AC.
    auto put16 = [&](char16_t u) {
        b.push_back(Byte(u & 0xFF));
        b.push_back(Byte(u >> 8));
    };
    for (const AnsiString& n : Names) {
        for (char16_t u : ToWideString(ToQString(n))) put16(u);
        put16(0);
    }
    // The empty name that closes the list; without it a reader would run past the end of the
    // block.
    put16(0);
    return GlobalFromBytes(b.data(), b.size());
}

// ---- Enumerators and block data objects ---------------------------------------------------

HRESULT TFormatListEnum::Next(unsigned long Count, FORMATETC* Items, unsigned long* Fetched) {
    // S_OK means that exactly Count items were delivered. With 3 items and pos_ at 2, Next(2)
    // copies one, sets Fetched to 1 and answers S_FALSE. A null Items copies nothing and leaves
    // the position where it was.
    unsigned long n = 0;
    while (n < Count && pos_ < items_.size() && Items) Items[n++] = items_[pos_++];
    if (Fetched) *Fetched = n;
    return n == Count ? S_OK : S_FALSE;
}

HRESULT TFormatListEnum::Skip(unsigned long Count) {
    // Compared with what remains rather than by adding to pos_, so a huge Count cannot wrap
    // around. With 5 items at position 3, Skip(4) finds 4 > 2, stops at the end and answers
    // S_FALSE.
    if (Count > items_.size() - pos_) {
        pos_ = items_.size();
        return S_FALSE;
    }
    pos_ += Count;
    return S_OK;
}

HRESULT TFormatListEnum::Reset() {
    pos_ = 0;
    return S_OK;
}

HRESULT TFormatListEnum::Clone(std::shared_ptr<IEnumFORMATETC>& Enum) {
    // The clone goes on from the current position, not from the first item.
    Enum = std::make_shared<TFormatListEnum>(items_, pos_);
    return S_OK;
}

// A format added twice is kept twice and enumerated twice, but GetData stops at the first match,
// so the earlier block wins.
void TBlockDataObject::Add(TClipboardFormat Format, std::vector<Byte> Block) {
    blocks_.emplace_back(Format, std::move(Block));
}

HRESULT TBlockDataObject::QueryGetData(const FORMATETC& Format) {
    // tymed is a set of bits: a caller that accepts several media is served as long as
    // TYMED_HGLOBAL is among them.
    if (Format.dwAspect != DVASPECT_CONTENT || !(Format.tymed & TYMED_HGLOBAL)) return DV_E_FORMATETC;
    for (auto& [f, b] : blocks_)
        if (f == Format.cfFormat) return S_OK;
    return DV_E_FORMATETC;
}

// Hands out a fresh copy of the block, which the caller must give to ReleaseStgMedium. The medium
// is cleared first, so after a failure it holds nothing from an earlier use.
HRESULT TBlockDataObject::GetData(const FORMATETC& Format, STGMEDIUM& Medium) {
    Medium = STGMEDIUM{};
    if (QueryGetData(Format) != S_OK) return DV_E_FORMATETC;
    for (auto& [f, b] : blocks_) {
        if (f != Format.cfFormat) continue;
        Medium.hGlobal = GlobalFromBytes(b.data(), b.size());
        if (!Medium.hGlobal) return E_FAIL;
        Medium.tymed = TYMED_HGLOBAL;
        return S_OK;
    }
    return DV_E_FORMATETC;
}

HRESULT TBlockDataObject::EnumFormatEtc(DWORD Direction, std::shared_ptr<IEnumFORMATETC>& Enum) {
    Enum = nullptr;
    if (Direction != DATADIR_GET) return E_NOTIMPL;
    std::vector<FORMATETC> items;
    for (auto& [f, b] : blocks_) {
        FORMATETC e;
        // The other fields keep the defaults of FORMATETC. They have to be ones QueryGetData
        // accepts, since GetDataBytes asks with the same defaults.
        e.cfFormat = f;
        items.push_back(e);
    }
    Enum = std::make_shared<TFormatListEnum>(std::move(items));
    return S_OK;
}

// True means that the object delivered the format, even when its block is empty; Out is then empty
// as well. On false Out has been cleared too, so no bytes of an earlier call remain.
bool GetDataBytes(IDataObject& Data, TClipboardFormat Format, std::vector<Byte>& Out) {
    Out.clear();
    FORMATETC f;
    f.cfFormat = Format;
    STGMEDIUM m;
    if (Data.GetData(f, m) != S_OK) return false;
    const std::size_t n = GlobalSize(m.hGlobal);
    const Byte* p = static_cast<const Byte*>(GlobalLock(m.hGlobal));
    // Copied before ReleaseStgMedium, which may free the block p points into. The test of n
    // matters because an empty block still locks to a non-null address.
    if (p && n) Out.assign(p, p + n);
    GlobalUnlock(m.hGlobal);
    ReleaseStgMedium(m);
    return true;
}

// ---- MIME data both ways ------------------------------------------------------------------

namespace {

// Text formats carry their length by a closing zero, which MIME data lacks. UntilZero takes it off
// again on the way back.
std::vector<Byte> Terminated(const QByteArray& b) {
    std::vector<Byte> v(b.begin(), b.end());
    v.push_back(0);
    return v;
}

std::vector<Byte> Terminated(const AnsiString& s) {
    std::vector<Byte> v(s.begin(), s.end());
    v.push_back(0);
    return v;
}

// Up to the first zero, within the block.
QByteArray UntilZero(const std::vector<Byte>& b) {
    // A block without a zero is taken whole, as find then answers the end.
    const auto end = std::find(b.begin(), b.end(), Byte(0));
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(end - b.begin()));
}

// Qt's spelling for a named Windows clipboard format: the name stands between this prefix and a
// closing quote. Both directions below use it, so a private format keeps its name through a drag.
constexpr QStringView kCustomPrefix = u"application/x-qt-windows-mime;value=\"";

// What another program (or this one) drags, read once as blocks: the MIME data is gone after
// the event.
std::shared_ptr<IDataObject> DataObjectFromMime(const QMimeData* md) {
    auto d = std::make_shared<TBlockDataObject>();
    if (!md) return d;
    QStringList files;
    for (const QUrl& u : md->urls())
        if (u.isLocalFile()) files << u.toLocalFile();
    // A file manager adds the paths as text as well: a file drop is a file drop.
    if (md->hasText() && files.isEmpty()) {
        const QString t = md->text();
        d->Add(CF_TEXT, Terminated(FromQString(t)));
        std::vector<Byte> w;
        for (char16_t u : t.toStdU16String()) {
            w.push_back(Byte(u & 0xFF));
            w.push_back(Byte(u >> 8));
        }
        w.push_back(0);
        w.push_back(0);
        d->Add(CF_UNICODETEXT, std::move(w));
    }
    // The same rich text may be offered under both names; the first one found is taken and the
    // loop left, so it is added once.
    for (const char* rtf : {"text/rtf", "application/rtf"}) {
        if (!md->hasFormat(QLatin1String(rtf))) continue;
        d->Add(RegisterClipboardFormat(kRtfName), Terminated(md->data(QLatin1String(rtf))));
        break;
    }
    for (const QString& f : md->formats()) {
        if (!f.startsWith(kCustomPrefix) || !f.endsWith(u'"')) continue;
        const QString name = f.mid(kCustomPrefix.size(), f.size() - kCustomPrefix.size() - 1);
        const QByteArray b = md->data(f);
        // Private formats are copied byte for byte, without an added zero, since their contents
        // need not be text.
        d->Add(RegisterClipboardFormat(FromQString(name)), std::vector<Byte>(b.begin(), b.end()));
    }
    if (!files.isEmpty()) {
        std::vector<AnsiString> names;
        for (const QString& f : files) names.push_back(FromQString(f));
        HGLOBAL h = MakeDropFiles(names);
        const Byte* p = static_cast<const Byte*>(GlobalLock(h));
        d->Add(CF_HDROP, std::vector<Byte>(p, p + GlobalSize(h)));
        GlobalFree(h);
    }
    return d;
}

// The formats a data object enumerates, as MIME data for the toolkit's drag.
QMimeData* MimeFromDataObject(IDataObject& Data) {
    auto* md = new QMimeData;
    std::shared_ptr<IEnumFORMATETC> en;
    if (Data.EnumFormatEtc(DATADIR_GET, en) != S_OK || !en) return md;
    bool wide = false;
    FORMATETC e;
    unsigned long got = 0;
    std::vector<Byte> b;
    // Asking for one item at a time makes S_FALSE mean the end of the list. A format that is
    // listed but cannot be delivered is skipped, and the others still go.
    while (en->Next(1, &e, &got) == S_OK && got == 1) {
        if (!GetDataBytes(Data, e.cfFormat, b)) continue;
        if (e.cfFormat == CF_UNICODETEXT) {
            std::u16string s;
            // Stops at the first zero unit, and an odd last byte is ignored: 5 bytes give at most
            // 2 units.
            for (std::size_t i = 0; i + 1 < b.size(); i += 2) {
                const char16_t u = char16_t(b[i] | (b[i + 1] << 8));
                if (!u) break;
                s.push_back(u);
            }
            md->setText(QString::fromStdU16String(s));
            wide = true;
        } else if (e.cfFormat == CF_TEXT) {
            // Wide text wins whichever comes first: if it was already set, this is skipped, and if
            // it comes later, its setText replaces this one.
            if (!wide) md->setText(ToQString(AnsiString(UntilZero(b).toStdString())));
        } else if (e.cfFormat == CF_HDROP) {
            continue;  // the grids offer no files
        } else {
            const AnsiString name = ClipboardFormatName(e.cfFormat);
            if (name.empty()) continue;
            if (SameText(name, kRtfName)) md->setData(QStringLiteral("text/rtf"), UntilZero(b));
            else md->setData(kCustomPrefix.toString() + ToQString(name) + u'"',
                             QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())));
        }
    }
    return md;
}

DWORD EffectsOf(Qt::DropActions a) {
    DWORD e = DROPEFFECT_NONE;
    if (a & Qt::CopyAction) e |= DROPEFFECT_COPY;
    if (a & Qt::MoveAction) e |= DROPEFFECT_MOVE;
    if (a & Qt::LinkAction) e |= DROPEFFECT_LINK;
    return e;
}

// Qt takes a single action, so a set of effects is reduced in the order move, copy, link:
// DROPEFFECT_COPY with DROPEFFECT_MOVE becomes a move.
Qt::DropAction ActionOf(DWORD e) {
    if (e & DROPEFFECT_MOVE) return Qt::MoveAction;
    if (e & DROPEFFECT_COPY) return Qt::CopyAction;
    if (e & DROPEFFECT_LINK) return Qt::LinkAction;
    return Qt::IgnoreAction;
}

Qt::DropActions ActionsOf(DWORD e) {
    Qt::DropActions a;
    if (e & DROPEFFECT_COPY) a |= Qt::CopyAction;
    if (e & DROPEFFECT_MOVE) a |= Qt::MoveAction;
    if (e & DROPEFFECT_LINK) a |= Qt::LinkAction;
    return a;
}

// ---- Registered windows ---------------------------------------------------------------------

class TDropFilter;
// The entry keeps the target alive. The filter belongs to its widget, and the QPointer turns null
// when it is destroyed, which tells a live registration from a stale one.
struct TRegistration {
    std::shared_ptr<IDropTarget> target;
    QPointer<QObject> filter;
};
std::map<HWND, TRegistration>& Registry() {
    static std::map<HWND, TRegistration> r;
    return r;
}

// Turns the window's drag events into the registered target's calls.
class TDropFilter : public QObject {
public:
    // Made a child of the widget, so it is destroyed along with the window even if RevokeDragDrop
    // is never called.
    TDropFilter(QWidget* w, HWND h) : QObject(w), window_(h) { w->installEventFilter(this); }
    ~TDropFilter() override {
        // Erases the entry only if it is still this filter's own: RevokeDragDrop has already taken
        // it out, and the handle may have been registered anew.
        auto it = Registry().find(window_);
        if (it != Registry().end() && it->second.filter == this) Registry().erase(it);
    }

    bool eventFilter(QObject* o, QEvent* e) override {
        if (o != parent()) return false;
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::DragLeave:
        case QEvent::Drop: break;
        default: return false;
        }
        auto it = Registry().find(window_);
        if (it == Registry().end()) return false;
        std::shared_ptr<IDropTarget> target = it->second.target;  // alive through the call
        TWinControl* control = FindControl(window_);
        auto* w = static_cast<QWidget*>(parent());
        // Without a control for the window the call runs bare, and an exception from the target
        // would leave through this event filter.
        auto run = [&](const std::function<void()>& code) {
            if (control) RunGuarded(control, code);
            else code();
        };
        // Handled before the cast below, because a QDragLeaveEvent is not a QDropEvent and has
        // neither position nor actions.
        if (e->type() == QEvent::DragLeave) {
            data_.reset();
            run([&] { target->DragLeave(); });
            return true;
        }
        auto* de = static_cast<QDropEvent*>(e);
        const DWORD keys = MouseKeysFromQt(de->modifiers(), de->buttons());
        // The event's position is relative to the widget; the target is given screen coordinates.
        const QPoint g = w->mapToGlobal(de->position().toPoint());
        const TPoint pt{g.x(), g.y()};
        // Starts as everything the source allows; the target narrows it through the reference, and
        // what is left decides between accept and ignore.
        DWORD effect = EffectsOf(de->possibleActions());
        if (e->type() == QEvent::DragEnter) {
            data_ = DataObjectFromMime(de->mimeData());
            run([&] { target->DragEnter(data_, keys, pt, effect); });
        } else if (e->type() == QEvent::DragMove) {
            run([&] { target->DragOver(keys, pt, effect); });
        } else {
            // The object read at DragEnter is reused, and the MIME data is read again only if
            // there is none. The member is released before the call, so the filter does not hold
            // on to the data after the drop.
            std::shared_ptr<IDataObject> d = data_ ? data_ : DataObjectFromMime(de->mimeData());
            data_.reset();
            // A drop that raised changed nothing the user asked for: it shows as refused.
            const DWORD offered = effect;
            bool done = false;
            run([&] {
                target->Drop(d, keys, pt, effect);
                done = true;
            });
            if (!done) effect = DROPEFFECT_NONE;
            // An answer that was not offered counts as a refusal: with only copy offered, a target
            // that answers move ends up with DROPEFFECT_NONE.
            effect &= offered;
        }
        if (effect != DROPEFFECT_NONE) {
            de->setDropAction(ActionOf(effect));
            de->accept();
        } else {
            de->ignore();
        }
        return true;
    }

private:
    HWND window_;
    std::shared_ptr<IDataObject> data_;
};

}  // namespace

HRESULT RegisterDragDrop(HWND Window, std::shared_ptr<IDropTarget> Target) {
    // The handle is cast to a QWidget further down, so it must first be known to belong to a
    // control.
    if (!Window || !Target || !FindControl(Window)) return DRAGDROP_E_INVALIDHWND;
    auto it = Registry().find(Window);
    if (it != Registry().end()) {
        if (it->second.filter) return DRAGDROP_E_ALREADYREGISTERED;
        Registry().erase(it);  // the window went and its handle came back for another
    }
    auto* w = static_cast<QWidget*>(Window);
    w->setAcceptDrops(true);
    TRegistration r;
    r.target = std::move(Target);
    r.filter = new TDropFilter(w, Window);
    Registry()[Window] = std::move(r);
    return S_OK;
}

HRESULT RevokeDragDrop(HWND Window) {
    auto it = Registry().find(Window);
    if (it == Registry().end()) return DRAGDROP_E_NOTREGISTERED;
    // Copied out before the erase, which destroys the entry. Erasing comes before deleting, so the
    // filter's destructor finds no entry of its own to remove.
    QPointer<QObject> f = it->second.filter;
    Registry().erase(it);
    if (f) {
        if (auto* w = qobject_cast<QWidget*>(f->parent())) w->setAcceptDrops(false);
        delete f.data();
    }
    return S_OK;
}

std::shared_ptr<IDropTarget> RegisteredDropTarget(HWND Window) {
    auto it = Registry().find(Window);
    return it == Registry().end() || !it->second.filter ? nullptr : it->second.target;
}

// ---- The drag service ---------------------------------------------------------------------

namespace {

class TQtDragDropService : public IDragDropService {
public:
    // Blocks until the drag is over. The source hears of each change of action through
    // GiveFeedback and is polled for cancelling meanwhile; the final effect is reported to it once
    // more before the return.
    HRESULT DoDragDrop(const std::shared_ptr<IDataObject>& Data, const std::shared_ptr<IDropSource>& Source,
                       DWORD OkEffects, DWORD& Effect) override {
        Effect = DROPEFFECT_NONE;
        if (!Data || !Source) return E_INVALIDARG;
        EnsureWidgetApplication();
        // QDrag needs a source object: the widget under the pointer, else the active window, else
        // the application itself.
        QObject* origin = QApplication::widgetAt(QCursor::pos());
        if (!origin) origin = QApplication::activeWindow();
        if (!origin) origin = qApp;
        auto* drag = new QDrag(origin);
        // The QDrag takes ownership of the MIME data.
        drag->setMimeData(MimeFromDataObject(*Data));
        QObject::connect(drag, &QDrag::actionChanged,
                         [Source](Qt::DropAction a) { Source->GiveFeedback(EffectsOf(a)); });
        // The source may end the drag while it runs (it asks to cancel).
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [Source] {
            const DWORD keys = MouseKeysFromQt(QGuiApplication::keyboardModifiers(), QGuiApplication::mouseButtons());
            // Only a cancel is acted on; the release of the button is noticed by Qt itself. After
            // the cancel exec returns Qt::IgnoreAction, which becomes DROPEFFECT_NONE and so
            // DRAGDROP_S_CANCEL below.
            if (Source->QueryContinueDrag(false, keys) == DRAGDROP_S_CANCEL) QDrag::cancel();
        });
        poll.start();
        const Qt::DropActions ok = ActionsOf(OkEffects);
        const Qt::DropAction a = drag->exec(ok, ok & Qt::MoveAction ? Qt::MoveAction : Qt::CopyAction);
        poll.stop();
        drag->deleteLater();
        // An action outside OkEffects is masked away, so the source never acts on an effect it did
        // not allow, such as deleting its data for a move.
        Effect = EffectsOf(a) & OkEffects;
        Source->GiveFeedback(Effect);
        return Effect == DROPEFFECT_NONE ? DRAGDROP_S_CANCEL : DRAGDROP_S_DROP;
    }
};

// The toolkit's drag and drop, made on first use.
TQtDragDropService& QtDrag() {
    static TQtDragDropService& service = *new TQtDragDropService;  // never destroyed: the exit's handlers may still use it
    return service;
}
IDragDropService* gDrag = nullptr;

}  // namespace

IDragDropService& DragDropService() { return gDrag ? *gDrag : QtDrag(); }

// nullptr brings the Qt service back. The result is never null, as the Qt service stands in when
// none was set, so a test can pass it back to restore the earlier state. The service is not owned
// here and must outlive its installation.
IDragDropService* SetDragDropService(IDragDropService* Service) {
    IDragDropService* old = gDrag ? gDrag : &QtDrag();
    gDrag = Service;
    return old;
}

HRESULT DoDragDrop(const std::shared_ptr<IDataObject>& Data, const std::shared_ptr<IDropSource>& Source,
                   DWORD OkEffects, DWORD& Effect) {
    return DragDropService().DoDragDrop(Data, Source, OkEffects, Effect);
}

HRESULT TScriptedDragDrop::DoDragDrop(const std::shared_ptr<IDataObject>& Data,
                                      const std::shared_ptr<IDropSource>& Source, DWORD OkEffects,
                                      DWORD& Effect) {
    // Recorded before Play runs, so a test can examine the call even when it is cancelled.
    // LastData also keeps the data object alive until the next call.
    ++Calls;
    LastOkEffects = OkEffects;
    LastData = Data;
    Effect = DROPEFFECT_NONE;
    if (!Play) return DRAGDROP_S_CANCEL;
    return Play(Data, Source, OkEffects, Effect);
}

// Plays a whole drag onto one registered window: enter, over, feedback, the source's decision,
// then either Drop or DragLeave, so the target sees each enter closed by one of the two.
HRESULT TScriptedDragDrop::MoveOnto(HWND Window, TPoint Pt, DWORD KeyState, const std::shared_ptr<IDataObject>& Data,
                                    const std::shared_ptr<IDropSource>& Source, DWORD OkEffects, DWORD& Effect) {
    Effect = DROPEFFECT_NONE;
    std::shared_ptr<IDropTarget> target = RegisteredDropTarget(Window);
    if (!target) {
        if (Source) Source->GiveFeedback(DROPEFFECT_NONE);
        return DRAGDROP_S_CANCEL;
    }
    DWORD e = OkEffects;
    target->DragEnter(Data, KeyState | MK_LBUTTON, Pt, e);
    // Offered afresh before each call, since the target narrows e: with copy and move allowed and
    // only copy left by DragEnter, DragOver is still offered both.
    e = OkEffects;
    target->DragOver(KeyState | MK_LBUTTON, Pt, e);
    e &= OkEffects;
    if (Source) Source->GiveFeedback(e);
    // KeyState goes without the MK_LBUTTON added above: to the source the button now looks
    // released, which is its cue to answer DRAGDROP_S_DROP. Any other answer, including one to
    // continue, ends in DragLeave.
    const HRESULT go = Source ? Source->QueryContinueDrag(false, KeyState) : DRAGDROP_S_DROP;
    if (e == DROPEFFECT_NONE || go != DRAGDROP_S_DROP) {
        target->DragLeave();
        return DRAGDROP_S_CANCEL;
    }
    e = OkEffects;
    target->Drop(Data, KeyState, Pt, e);
    Effect = e & OkEffects;
    return Effect == DROPEFFECT_NONE ? DRAGDROP_S_CANCEL : DRAGDROP_S_DROP;
}
