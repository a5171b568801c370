// zv: utf-8 literals
// The input method switch: the mode rides on the control as a small owned component, and
// the widgets get the matching input-method hints. The same component keeps a self-drawn
// window's composition: its string, window and font.
#include <QFont>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodQueryEvent>
#include <QWidget>

#include <algorithm>
#include <cstring>

#include "platform/controls/Caret.h"
#include "platform/controls/ControlsQt.h"
#include "platform/controls/Ime.h"
#include "platform/graphics/QtBridge.h"

namespace {
// Input method state attached to one control. The control owns it as a component, so it is freed
// with the control and needs no table of its own. The has flags tell a form or font that was set
// from the default values.
class TImeModeHolder : public TComponent {
public:
    explicit TImeModeHolder(TComponent* AOwner) : TComponent(AOwner) {}
    AnsiString ClassName() const override { return "TImeModeHolder"; }
    int Mode = 0;
    bool composing = false;
    WideString composition;
    COMPOSITIONFORM form;
    bool hasForm = false;
    LOGFONTA font;
    bool hasFont = false;
};

// The control's holder; none for no control.
TImeModeHolder* FindHolder(const TWinControl* c) {
    if (!c) return nullptr;
    // Looks only, without creating, so that asking about a control attaches nothing to it. Holder
    // adds one only when this finds none, which keeps it to one per control.
    for (int i = 0; i < c->ComponentCount(); ++i)
        if (auto* h = dynamic_cast<TImeModeHolder*>(c->Components(i))) return h;
    return nullptr;
}

// Alphanumeric adds the Latin preference and leaves the other hints alone. The other mode also
// clears ImhLatinOnly, since a widget restricted to Latin could not take Hangul.
void ApplyHints(QWidget* w, int mode) {
    Qt::InputMethodHints hints = w->inputMethodHints();
    if (mode == IME_MODE_ALPHANUMERIC) hints |= Qt::ImhPreferLatin;
    else hints &= ~Qt::InputMethodHints(Qt::ImhPreferLatin | Qt::ImhLatinOnly);
    w->setInputMethodHints(hints);
}

TImeModeHolder* Holder(TWinControl* c) {
    TImeModeHolder* h = FindHolder(c);
    // The new holder belongs to c, so callers must not delete it.
    return h ? h : new TImeModeHolder(c);
}

// A context is the window handle itself, as ImmGetContext returns it. A handle without a control
// gives null; otherwise a holder is made when missing, even for the Get calls.
TImeModeHolder* HolderOf(HIMC Context) {
    TWinControl* c = FindControl(Context);
    return c ? Holder(c) : nullptr;
}
}  // namespace

void SetImeMode(TWinControl* Control, int Mode) {
    if (!Control || (Mode != IME_MODE_HANGUL && Mode != IME_MODE_ALPHANUMERIC)) return;
    TImeModeHolder* h = Holder(Control);
    // Stored before the widget is looked at, so GetImeMode answers correctly for a control that
    // has no widget yet.
    h->Mode = Mode;
    // Windows switches the input context the window and its children share; here each
    // widget that exists carries the hint.
    if (QWidget* w = Control->Widget()) {
        ApplyHints(w, Mode);
        for (QWidget* child : w->findChildren<QWidget*>()) ApplyHints(child, Mode);
        // Makes the input method ask for the hints again; without an application object there is
        // none to tell.
        if (QGuiApplication::instance()) QGuiApplication::inputMethod()->update(Qt::ImHints);
    }
}

void SetImeMode(HWND Handle, int Mode) { SetImeMode(FindControl(Handle), Mode); }

int GetImeMode(const TWinControl* Control) {
    if (!Control) return 0;
    TImeModeHolder* h = FindHolder(Control);
    return h ? h->Mode : 0;
}

// ---- The composition result ---------------------------------------------------------------
namespace {
struct TCompositionResult {
    HWND window = nullptr;
    WideString text;
};
// The result of the innermost living TImeResultScope, null outside of one.
TCompositionResult* gResult = nullptr;
}  // namespace

// Scopes nest like a stack: each one puts its own result in front and remembers the one before.
// They must end in reverse order, or gResult would be set back to a result already deleted.
TImeResultScope::TImeResultScope(HWND Window, const WideString& Text) : prev_(gResult) {
    auto* r = new TCompositionResult{Window, Text};
    gResult = r;
    own_ = r;
}

TImeResultScope::~TImeResultScope() {
    delete static_cast<TCompositionResult*>(own_);
    gResult = static_cast<TCompositionResult*>(prev_);
}

HIMC ImmGetContext(HWND Handle) { return FindControl(Handle) ? Handle : nullptr; }

// Picks the string for Index and reports sizes in bytes, not characters. A null Buf asks for the
// length and ignores BufLen. No terminator is written, so the caller must add one from the
// returned count.
int ImmGetCompositionStringW(HIMC Context, DWORD Index, void* Buf, DWORD BufLen) {
    if (!Context) return 0;
    const WideString* text = nullptr;
    // The committed text is given out only for the window the scope was opened for.
    if (LPARAM(Index) == GCS_RESULTSTR && gResult && gResult->window == Context) text = &gResult->text;
    // For another index c stays null, FindHolder then returns null, and a running composition
    // cannot replace the result string.
    TWinControl* c = LPARAM(Index) == GCS_COMPSTR ? FindControl(Context) : nullptr;
    TImeModeHolder* h = FindHolder(c);
    if (h && h->composing) text = &h->composition;
    if (!text) return 0;
    const DWORD bytes = DWORD(text->size() * sizeof(char16_t));
    if (!Buf) return int(bytes);
    // Rounded down to whole UTF-16 units: three characters are 6 bytes, and with a BufLen of 5 the
    // copy is 4 bytes, two characters.
    const DWORD n = std::min(bytes, BufLen) / DWORD(sizeof(char16_t)) * DWORD(sizeof(char16_t));
    std::memcpy(Buf, text->data(), n);
    return int(n);
}

// ImmGetContext allocates nothing, so there is nothing to give back.
BOOL ImmReleaseContext(HWND, HIMC) { return 1; }

BOOL ImmSetCompositionWindow(HIMC Context, const COMPOSITIONFORM* Form) {
    TImeModeHolder* h = HolderOf(Context);
    if (!h || !Form) return 0;
    h->form = *Form;
    // CFS_DEFAULT withdraws the position: ImmGetCompositionWindow then reports none and
    // AnswerImeQuery goes back to the caret.
    h->hasForm = Form->dwStyle != CFS_DEFAULT;
    if (QGuiApplication::instance()) QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
    return 1;
}

BOOL ImmGetCompositionWindow(HIMC Context, COMPOSITIONFORM* Form) {
    TImeModeHolder* h = HolderOf(Context);
    // On failure the caller's structure is left as it was.
    if (!h || !Form || !h->hasForm) return 0;
    *Form = h->form;
    return 1;
}

LOGFONTA LogFontOf(const TFont* Font) {
    LOGFONTA lf;
    // No font gives the structure's defaults, all zeros.
    if (!Font) return lf;
    lf.lfHeight = Font->Height();
    lf.lfWeight = (Font->Style() & fsBold) ? 700 : 400;
    lf.lfItalic = (Font->Style() & fsItalic) ? 1 : 0;
    lf.lfUnderline = (Font->Style() & fsUnderline) ? 1 : 0;
    lf.lfStrikeOut = (Font->Style() & fsStrikeOut) ? 1 : 0;
    const AnsiString& name = Font->Name();
    // At most 31 bytes are copied into the zeroed 32-byte field, so the name always ends in a zero
    // byte.
    std::memcpy(lf.lfFaceName, name.data(), std::min<std::size_t>(name.size(), sizeof(lf.lfFaceName) - 1));
    return lf;
}

BOOL ImmSetCompositionFontA(HIMC Context, const LOGFONTA* Font) {
    TImeModeHolder* h = HolderOf(Context);
    if (!h || !Font) return 0;
    h->font = *Font;
    h->hasFont = true;
    // The input method may hold an earlier answer; this makes it ask AnswerImeQuery again.
    if (QGuiApplication::instance()) QGuiApplication::inputMethod()->update(Qt::ImFont);
    return 1;
}

BOOL ImmGetCompositionFontA(HIMC Context, LOGFONTA* Font) {
    TImeModeHolder* h = HolderOf(Context);
    if (!h || !Font || !h->hasFont) return 0;
    *Font = h->font;
    return 1;
}

// ---- Self-drawn windows that compose ----------------------------------------------------------
bool WantsImeComposition(TWinControl* c) {
    TWidgetLink* l = c ? TWidgetLink::Of(c) : nullptr;
    // The order matters: l is null for a null c, so Perform is reached only with a control. The
    // window is asked afresh on each call, so its answer may change over time.
    return l && l->selfDrawn && (c->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS);
}

bool ImeComposing(TWinControl* c) {
    TImeModeHolder* h = FindHolder(c);
    return h && h->composing;
}

WideString ImeCompositionString(TWinControl* c) {
    TImeModeHolder* h = FindHolder(c);
    return h && h->composing ? h->composition : WideString();
}

// Composing with an empty Text still counts as composing; only a false Composing ends it, and that
// also drops the string.
void SetImeComposition(TWinControl* c, bool Composing, const WideString& Text) {
    if (!c) return;
    TImeModeHolder* h = Holder(c);
    h->composing = Composing;
    h->composition = Composing ? Text : WideString();
}

// Answers Qt's questions for a self-drawn window from its holder and the caret. The event is
// accepted in both outcomes; a window that does not want characters only reports the input method
// as disabled.
bool AnswerImeQuery(TWinControl* c, QWidget* w, QInputMethodQueryEvent* e) {
    if (!WantsImeComposition(c)) {
        e->setValue(Qt::ImEnabled, false);
        e->accept();
        return true;
    }
    // Qt commits a preedit to this window before the focus leaves it only when it knows.
    w->setAttribute(Qt::WA_InputMethodEnabled, true);
    TImeModeHolder* h = FindHolder(c);
    // Form and caret are in client coordinates, Qt expects widget coordinates. A form at (10, 5)
    // with insets of 2 left and 20 top gives a cursor at (12, 25).
    const TRect nc = c->NonClientInsets();
    QRect cursor;
    const TCaretInfo caret = GetCaretInfo();
    // The caret may belong to another window; its height then counts as 0.
    const int caretHeight = caret.Window == c->Widget() ? caret.Rect.Bottom - caret.Rect.Top : 0;
    if (h && h->hasForm) {
        // The caret's height comes first, then that of rcArea. An empty rcArea still gives 1, so
        // the rectangle is never flat.
        const int height = caretHeight > 0 ? caretHeight : std::max(1, h->form.rcArea.Bottom - h->form.rcArea.Top);
        cursor = QRect(h->form.ptCurrentPos.X + nc.Left, h->form.ptCurrentPos.Y + nc.Top, 1, height);
    } else if (caret.Window == c->Widget()) {
        const TRect& r = caret.Rect;
        cursor = QRect(r.Left + nc.Left, r.Top + nc.Top, r.Right - r.Left, r.Bottom - r.Top);
    }
    // One event can carry several queries as bits, so each bit asked for gets its own answer.
    for (int bit = 0; bit < 32; ++bit) {
        const auto q = Qt::InputMethodQuery(1 << bit);
        if (!(e->queries() & q)) continue;
        switch (q) {
        case Qt::ImEnabled: e->setValue(q, true); break;
        case Qt::ImCursorRectangle:
        case Qt::ImAnchorRectangle:
        case Qt::ImInputItemClipRectangle: e->setValue(q, q == Qt::ImInputItemClipRectangle ? QRect(w->rect()) : cursor); break;
        case Qt::ImHints: e->setValue(q, int(w->inputMethodHints())); break;
        case Qt::ImFont:
            if (h && h->hasFont) {
                QFont f(ToQString(AnsiString(h->font.lfFaceName)));
                // A negative height stands for character height, so the sign is dropped: -16 and
                // 16 both give 16 pixels. Zero keeps the default size.
                if (h->font.lfHeight) f.setPixelSize(std::abs(h->font.lfHeight));
                e->setValue(q, f);
            } else {
                e->setValue(q, w->font());
            }
            break;
        case Qt::ImCursorPosition:
        // Position 0 is the only one that fits the empty surrounding text answered below.
        case Qt::ImAnchorPosition: e->setValue(q, 0); break;
        case Qt::ImSurroundingText:
        case Qt::ImCurrentSelection:
        case Qt::ImTextBeforeCursor:
        case Qt::ImTextAfterCursor: e->setValue(q, QString()); break;
        default: break;
        }
    }
    e->accept();
    return true;
}
