// zv: utf-8 literals
// The input method switch: the mode rides on the control as a small owned component, and
// the widgets get the matching input-method hints.
#include <QGuiApplication>
#include <QInputMethod>
#include <QWidget>

#include <algorithm>
#include <cstring>

#include "platform/controls/ControlsQt.h"
#include "platform/controls/Ime.h"

namespace {
class TImeModeHolder : public TComponent {
public:
    explicit TImeModeHolder(TComponent* AOwner) : TComponent(AOwner) {}
    AnsiString ClassName() const override { return "TImeModeHolder"; }
    int Mode = 0;
};

TImeModeHolder* FindHolder(const TWinControl* c) {
    for (int i = 0; i < c->ComponentCount(); ++i)
        if (auto* h = dynamic_cast<TImeModeHolder*>(c->Components(i))) return h;
    return nullptr;
}

void ApplyHints(QWidget* w, int mode) {
    Qt::InputMethodHints hints = w->inputMethodHints();
    if (mode == IME_MODE_ALPHANUMERIC) hints |= Qt::ImhPreferLatin;
    else hints &= ~Qt::InputMethodHints(Qt::ImhPreferLatin | Qt::ImhLatinOnly);
    w->setInputMethodHints(hints);
}
}  // namespace

void SetImeMode(TWinControl* Control, int Mode) {
    if (!Control || (Mode != IME_MODE_HANGUL && Mode != IME_MODE_ALPHANUMERIC)) return;
    TImeModeHolder* h = FindHolder(Control);
    if (!h) h = new TImeModeHolder(Control);
    h->Mode = Mode;
    // Windows switches the input context the window and its children share; here each
    // widget that exists carries the hint.
    if (QWidget* w = Control->Widget()) {
        ApplyHints(w, Mode);
        for (QWidget* child : w->findChildren<QWidget*>()) ApplyHints(child, Mode);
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
TCompositionResult* gResult = nullptr;
}  // namespace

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

int ImmGetCompositionStringW(HIMC Context, DWORD Index, void* Buf, DWORD BufLen) {
    if (!Context || LPARAM(Index) != GCS_RESULTSTR || !gResult || gResult->window != Context) return 0;
    const DWORD bytes = DWORD(gResult->text.size() * sizeof(char16_t));
    if (!Buf) return int(bytes);
    const DWORD n = std::min(bytes, BufLen) / DWORD(sizeof(char16_t)) * DWORD(sizeof(char16_t));
    std::memcpy(Buf, gResult->text.data(), n);
    return int(n);
}

BOOL ImmReleaseContext(HWND, HIMC) { return 1; }
