// zv: utf-8 literals
// Qt events to messages: the event filter, the delivery frames, key and mouse translation.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPaintEvent>
#include <QMoveEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include "platform/controls/ControlsQt.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/controls/Forms.h"
#include "platform/controls/FormsQt.h"
#include "platform/controls/Ime.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/GuiInit.h"
#include "platform/graphics/QtBridge.h"

// ---- Application object -------------------------------------------------------------------
// A program with windows has one application object, the kind windows need, whoever asks
// for it first: a font measured before any window exists makes it too.
extern "C" void ZvMakeWindowingApplication(int& argc, char** argv) {
    new QApplication(argc, argv);
    InstallPlatformStyle();
}

void EnsureWidgetApplication() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    if (QCoreApplication::instance())
        qFatal("A plain application object was made before the windowing one: windows cannot be made");
    EnsureGuiApplication();
}

// ---- Delivery frames ----------------------------------------------------------------------
namespace {
TDeliveryFrame* gTop = nullptr;
}

TDeliveryScope::TDeliveryScope(TControl* c, TMessage* m, QEvent* e, QObject* receiver,
                               bool deferQt) {
    frame_.control = c;
    frame_.message = m;
    frame_.event = e;
    frame_.receiver = receiver;
    frame_.deferQt = deferQt;
    frame_.prev = gTop;
    gTop = &frame_;
}

TDeliveryScope::~TDeliveryScope() { gTop = frame_.prev; }

TDeliveryFrame* CurrentDelivery() { return gTop; }
bool DeliveryActive() { return gTop != nullptr; }

void MarkFreed(TControl* c) {
    for (TDeliveryFrame* f = gTop; f; f = f->prev)
        if (f->control == c) {
            f->freed = true;
            f->control = nullptr;
        }
}

struct TControlFreeGuard::Impl {
    explicit Impl(TControl* c) : scope(c) {}
    TDeliveryScope scope;
};
TControlFreeGuard::TControlFreeGuard(TControl* Control) : impl_(std::make_unique<Impl>(Control)) {}
TControlFreeGuard::~TControlFreeGuard() = default;
bool TControlFreeGuard::Freed() const { return impl_->scope.Freed(); }

bool InDelivery(TControl* c) {
    for (TDeliveryFrame* f = gTop; f; f = f->prev)
        for (TControl* p = f->control; p; p = p->Parent())
            if (p == c) return true;
    return false;
}

void HandleEventException(TObject* sender) {
    try {
        throw;
    } catch (const std::exception& e) {
        if (Application) Application->HandleException(sender, e);
        else std::fprintf(stderr, "%s\n", e.what());
    } catch (...) {
        if (Application) Application->HandleException(sender, Exception("Unknown exception"));
    }
}

bool Deliver(TControl* c, TMessage& m, QEvent* e, QObject* receiver, bool deferQt,
             bool* defaultReached) {
    TDeliveryScope scope(c, &m, e, receiver, deferQt);
    try {
        c->CallWindowProc(m);
    } catch (...) {
        HandleEventException(scope.Freed() ? nullptr : c);
    }
    if (defaultReached) *defaultReached = scope.Frame().defaultReached;
    // Qt's own handling of the event still runs when the control let it through and
    // nobody asked for it yet (a handler that never called DefaultHandler eats it).
    return !scope.Freed();
}

bool RunGuarded(TControl* c, const std::function<void()>& code) {
    TDeliveryScope scope(c);
    try {
        code();
    } catch (...) {
        HandleEventException(scope.Freed() ? nullptr : c);
    }
    return !scope.Freed();
}

// ---- Keyboard and mouse state ---------------------------------------------------------------
namespace {
Qt::KeyboardModifiers gMods;
Qt::MouseButtons gButtons;
bool gKeyDown[256];
bool gToggled[256];
}  // namespace

void NoteInputState(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
    gMods = mods;
    gButtons = buttons;
}

void NoteKey(Word vk, bool down) {
    if (vk < 256) {
        if (down && !gKeyDown[vk]) gToggled[vk] = !gToggled[vk];
        gKeyDown[vk] = down;
    }
}

short GetKeyState(int vk) {
    bool down = false;
    switch (vk) {
    case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT: down = gMods & Qt::ShiftModifier; break;
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL: down = gMods & Qt::ControlModifier; break;
    case VK_MENU: case VK_LMENU: case VK_RMENU: down = gMods & Qt::AltModifier; break;
    case VK_LBUTTON: down = gButtons & Qt::LeftButton; break;
    case VK_RBUTTON: down = gButtons & Qt::RightButton; break;
    case VK_MBUTTON: down = gButtons & Qt::MiddleButton; break;
    default: down = vk >= 0 && vk < 256 && gKeyDown[vk]; break;
    }
    short r = down ? short(0x8000) : 0;
    if (vk >= 0 && vk < 256 && gToggled[vk]) r |= 1;
    return r;
}

void SetKeyboardState(const unsigned char* State) {
    Qt::KeyboardModifiers mods;
    for (int vk = 0; vk < 256; ++vk) {
        gKeyDown[vk] = State[vk] & 0x80;
        gToggled[vk] = State[vk] & 1;
    }
    auto held = [&](int a, int b, int c) { return gKeyDown[a] || gKeyDown[b] || gKeyDown[c]; };
    if (held(VK_SHIFT, VK_LSHIFT, VK_RSHIFT)) mods |= Qt::ShiftModifier;
    if (held(VK_CONTROL, VK_LCONTROL, VK_RCONTROL)) mods |= Qt::ControlModifier;
    if (held(VK_MENU, VK_LMENU, VK_RMENU)) mods |= Qt::AltModifier;
    gMods = mods;
}

short GetAsyncKeyState(int vk) { return GetKeyState(vk) & short(0x8000); }

TShiftState ShiftFromQt(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
    TShiftState s;
    if (mods & Qt::ShiftModifier) s << ssShift;
    if (mods & Qt::ControlModifier) s << ssCtrl;
    if (mods & Qt::AltModifier) s << ssAlt;
    if (buttons & Qt::LeftButton) s << ssLeft;
    if (buttons & Qt::RightButton) s << ssRight;
    if (buttons & Qt::MiddleButton) s << ssMiddle;
    return s;
}

Word MouseKeysFromQt(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
    Word k = 0;
    if (buttons & Qt::LeftButton) k |= MK_LBUTTON;
    if (buttons & Qt::RightButton) k |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) k |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier) k |= MK_SHIFT;
    if (mods & Qt::ControlModifier) k |= MK_CONTROL;
    return k;
}

TShiftState KeysToShiftState(Word keys) {
    TShiftState s;
    if (keys & MK_SHIFT) s << ssShift;
    if (keys & MK_CONTROL) s << ssCtrl;
    if (keys & MK_LBUTTON) s << ssLeft;
    if (keys & MK_RBUTTON) s << ssRight;
    if (keys & MK_MBUTTON) s << ssMiddle;
    if (GetKeyState(VK_MENU) < 0) s << ssAlt;
    return s;
}

TShiftState KeyDataToShiftState(int keyData) {
    TShiftState s;
    if (GetKeyState(VK_SHIFT) < 0) s << ssShift;
    if (GetKeyState(VK_CONTROL) < 0) s << ssCtrl;
    if (keyData & 0x20000000) s << ssAlt;
    return s;
}

TShiftState KeyboardStateToShiftState() {
    TShiftState s = ShiftFromQt(gMods, gButtons);
    return s;
}

// ---- Key codes --------------------------------------------------------------------------
namespace {
struct KeyPair {
    int qt;
    Word vk;
};
const KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB}, {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Clear, VK_CLEAR}, {Qt::Key_Return, VK_RETURN}, {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT}, {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE}, {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Hangul, VK_HANGUL},
    {Qt::Key_Hangul_Hanja, VK_HANJA}, {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR}, {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME}, {Qt::Key_Left, VK_LEFT}, {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT}, {Qt::Key_Down, VK_DOWN}, {Qt::Key_Select, VK_SELECT},
    {Qt::Key_Printer, VK_PRINT}, {Qt::Key_Execute, VK_EXECUTE}, {Qt::Key_Print, VK_SNAPSHOT},
    {Qt::Key_Insert, VK_INSERT}, {Qt::Key_Delete, VK_DELETE}, {Qt::Key_Help, VK_HELP},
    {Qt::Key_Meta, VK_LWIN}, {Qt::Key_Super_L, VK_LWIN}, {Qt::Key_Super_R, VK_RWIN},
    {Qt::Key_Menu, VK_APPS}, {Qt::Key_NumLock, VK_NUMLOCK}, {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_Semicolon, VK_OEM_1}, {Qt::Key_Colon, VK_OEM_1}, {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS}, {Qt::Key_Comma, VK_OEM_COMMA}, {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS}, {Qt::Key_Underscore, VK_OEM_MINUS},
    {Qt::Key_Period, VK_OEM_PERIOD}, {Qt::Key_Greater, VK_OEM_PERIOD},
    {Qt::Key_Slash, VK_OEM_2}, {Qt::Key_Question, VK_OEM_2}, {Qt::Key_QuoteLeft, VK_OEM_3},
    {Qt::Key_AsciiTilde, VK_OEM_3}, {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_BraceLeft, VK_OEM_4}, {Qt::Key_Backslash, VK_OEM_5}, {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6}, {Qt::Key_BraceRight, VK_OEM_6},
    {Qt::Key_Apostrophe, VK_OEM_7}, {Qt::Key_QuoteDbl, VK_OEM_7},
    // Shifted digits of the US layout are the digit keys.
    {Qt::Key_Exclam, '1'}, {Qt::Key_At, '2'}, {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'}, {Qt::Key_Percent, '5'}, {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'}, {Qt::Key_Asterisk, '8'}, {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
};
}  // namespace

Word VirtualKeyFromQt(int key, Qt::KeyboardModifiers mods, const QString& text) {
    if (mods & Qt::KeypadModifier) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9) return Word(VK_NUMPAD0 + (key - Qt::Key_0));
        switch (key) {
        case Qt::Key_Asterisk: return VK_MULTIPLY;
        case Qt::Key_Plus: return VK_ADD;
        case Qt::Key_Minus: return VK_SUBTRACT;
        case Qt::Key_Period: case Qt::Key_Comma: return VK_DECIMAL;
        case Qt::Key_Slash: return VK_DIVIDE;
        default: break;
        }
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return Word('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return Word('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return Word(VK_F1 + (key - Qt::Key_F1));
    for (const KeyPair& k : kKeys)
        if (k.qt == key) return k.vk;
    // A key Qt does not name: use its character when it is a Latin letter or digit.
    if (text.size() == 1) {
        QChar ch = text.at(0).toUpper();
        if ((ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9')) return Word(ch.unicode());
    }
    return 0;
}

int QtKeyFromVirtualKey(Word vk) {
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
    if (vk >= VK_F1 && vk <= VK_F24) return Qt::Key_F1 + (vk - VK_F1);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return Qt::Key_0 + (vk - VK_NUMPAD0);
    switch (vk) {
    case VK_MULTIPLY: return Qt::Key_Asterisk;
    case VK_ADD: return Qt::Key_Plus;
    case VK_SUBTRACT: return Qt::Key_Minus;
    case VK_DECIMAL: return Qt::Key_Period;
    case VK_DIVIDE: return Qt::Key_Slash;
    default: break;
    }
    for (const KeyPair& k : kKeys)
        if (k.vk == vk) return k.qt;
    return 0;
}

// ---- Widgets ------------------------------------------------------------------------------
TZvWindow::TZvWindow(TWinControl* control, QWidget* parent) : QWidget(parent), control_(control) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

// Windows gives a window's input to that window only: nothing goes on to the parent.
void TZvWindow::mousePressEvent(QMouseEvent* e) { e->accept(); }
void TZvWindow::mouseReleaseEvent(QMouseEvent* e) { e->accept(); }
void TZvWindow::mouseDoubleClickEvent(QMouseEvent* e) { e->accept(); }
void TZvWindow::mouseMoveEvent(QMouseEvent* e) { e->accept(); }
void TZvWindow::keyPressEvent(QKeyEvent* e) { e->accept(); }
void TZvWindow::keyReleaseEvent(QKeyEvent* e) { e->accept(); }

TWinControl* ControlOfWidget(QWidget* w) {
    for (QWidget* p = w; p; p = p->parentWidget()) {
        QVariant v = p->property("zvControl");
        if (v.isValid()) return static_cast<TWinControl*>(v.value<void*>());
        if (p->isWindow()) break;
    }
    return nullptr;
}

HWND FocusHandleOf(QWidget* w) {
    if (!w) return nullptr;
    // A control's inner widget (a combo's line edit) stands for the control's window.
    if (TWinControl* c = ControlOfWidget(w); c && c->HandleAllocated()) return c->Handle();
    return w;
}

QPoint WidgetPosInParent(const TControl* c) {
    QPoint p(c->Left(), c->Top());
    // Children sit in the parent's client area, which starts inside its border.
    if (TWinControl* parent = c->Parent()) {
        TRect ins = parent->NonClientInsets();
        p += QPoint(ins.Left, ins.Top);
    }
    return p;
}

// ---- Mouse messages sent from code ---------------------------------------------------------
namespace {
// The event NativeMouseDefault is sending: the filters let it through to Qt untouched.
QEvent* gNativeEvent = nullptr;
}  // namespace

void NativeMouseDefault(TWinControl* c, const TMessage& m) {
    TWidgetLink* link = TWidgetLink::Of(c);
    if (!link || link->selfDrawn || link->destroying || !link->widget) return;
    QEvent::Type type = QEvent::MouseButtonPress;
    Qt::MouseButton button = Qt::NoButton;
    switch (m.Msg) {
    case WM_MOUSEMOVE: type = QEvent::MouseMove; break;
    case WM_LBUTTONDOWN: button = Qt::LeftButton; break;
    case WM_RBUTTONDOWN: button = Qt::RightButton; break;
    case WM_MBUTTONDOWN: button = Qt::MiddleButton; break;
    case WM_LBUTTONDBLCLK: type = QEvent::MouseButtonDblClick; button = Qt::LeftButton; break;
    case WM_RBUTTONDBLCLK: type = QEvent::MouseButtonDblClick; button = Qt::RightButton; break;
    case WM_MBUTTONDBLCLK: type = QEvent::MouseButtonDblClick; button = Qt::MiddleButton; break;
    case WM_LBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::LeftButton; break;
    case WM_RBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::RightButton; break;
    case WM_MBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::MiddleButton; break;
    default: return;
    }
    const Word keys = LoWord(m.WParam);
    Qt::MouseButtons held;
    if (keys & MK_LBUTTON) held |= Qt::LeftButton;
    if (keys & MK_RBUTTON) held |= Qt::RightButton;
    if (keys & MK_MBUTTON) held |= Qt::MiddleButton;
    if (type == QEvent::MouseButtonRelease) held &= ~Qt::MouseButtons(button);
    else if (button != Qt::NoButton) held |= button;
    Qt::KeyboardModifiers mods;
    if (keys & MK_SHIFT) mods |= Qt::ShiftModifier;
    if (keys & MK_CONTROL) mods |= Qt::ControlModifier;

    QPointer<QWidget> w = link->widget.data();
    QPoint p(Smallint(LoWord(std::uintptr_t(m.LParam))), Smallint(HiWord(std::uintptr_t(m.LParam))));
    // A press takes the focus first, as Qt does for the mouse of the window system.
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonRelease && w->isEnabled() &&
        (w->focusPolicy() & Qt::ClickFocus) && !w->hasFocus()) {
        w->setFocus(Qt::MouseFocusReason);
        if (!w || !Attached(w)) return;
    }
    QPointer<QWidget> target = w.data();
    if (auto* sa = qobject_cast<QAbstractScrollArea*>(w.data())) {
        target = sa->viewport();
        p = target->mapFrom(w.data(), p);
    }
    QMouseEvent e(type, QPointF(p), QPointF(target->mapToGlobal(p)), button, held, mods);
    // The message went to this control only: an unhandled event goes no further up.
    const bool propagated = !target->testAttribute(Qt::WA_NoMousePropagation);
    target->setAttribute(Qt::WA_NoMousePropagation, true);
    QEvent* outer = gNativeEvent;
    gNativeEvent = &e;
    QCoreApplication::sendEvent(target, &e);
    gNativeEvent = outer;
    if (target && propagated) target->setAttribute(Qt::WA_NoMousePropagation, false);
}

// ---- The filter -------------------------------------------------------------------------
class TWidgetFilter : public QObject {
public:
    TWidgetFilter(TWinControl* c, bool isFrame, QObject* parent, bool isViewport = false)
        : QObject(parent), control(c), isFrame(isFrame), isViewport(isViewport) {}
    TWinControl* control;
    bool isFrame;
    bool isViewport;  // a scroll area's viewport: only the mouse
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool Key(QWidget* w, QKeyEvent* e);
    bool KeyUp(QWidget* w, QKeyEvent* e);
    bool InputMethod(QWidget* w, QInputMethodEvent* e);
    // A self-drawn window's composition: the preedit and the commit as WM_IME_ messages.
    bool Compose(QWidget* w, QInputMethodEvent* e);
    // Sends the composition message for the string now composed or committed; false when
    // the control went meanwhile.
    bool CompositionMessage(QWidget* w, QEvent* e, LPARAM kind, const QString& text);
    // Ends a running composition; a preedit left is committed first.
    bool EndComposition(QWidget* w, QEvent* e);
    // Commits what is composed in w, the control's window, to it; false when the control went.
    bool CommitComposed(QWidget* w);
    friend void CommitComposition();
    bool Mouse(QWidget* w, QMouseEvent* e);
    bool Wheel(QWidget* w, QWheelEvent* e);
    bool Simple(QWidget* w, QEvent* e, UINT msg, WPARAM wp = 0, LPARAM lp = 0);
    bool Passive(QWidget* w, QEvent* e, TMessage& m);
    // Sends the bytes of text as WM_CHAR; returns the bytes that got through.
    bool Chars(QWidget* w, QEvent* e, const QString& text, QString& out, bool& allPassed);
    // The same for a wide window: one WM_CHAR per UTF-16 unit.
    bool WideChars(QWidget* w, QEvent* e, const QString& text, QString& out, bool& allPassed);
};

namespace {
// Qt's own handling of an event, run once, bypassing the filters.
void RunQt(QObject* receiver, QEvent* e) { receiver->event(e); }
}  // namespace

bool TWidgetFilter::Simple(QWidget* w, QEvent* e, UINT msg, WPARAM wp, LPARAM lp) {
    TMessage m;
    m.Msg = msg;
    m.WParam = wp;
    m.LParam = lp;
    return Passive(w, e, m);
}

bool TWidgetFilter::Passive(QWidget* w, QEvent* e, TMessage& m) {
    // Qt's own handling (and the other filters) run after the handler, when it reached
    // DefaultHandler; a control freed meanwhile gets nothing more.
    bool reached = false;
    if (!Deliver(control, m, e, w, true, &reached)) return true;
    if (!e) return true;
    if (!reached) e->accept();
    return !reached;
}

bool TWidgetFilter::Chars(QWidget* w, QEvent* e, const QString& text, QString& out,
                          bool& allPassed) {
    if (IsWideWindow(control)) return WideChars(w, e, text, out, allPassed);
    AnsiString bytes = FromQString(text);
    AnsiString kept;
    allPassed = true;
    for (unsigned char b : bytes) {
        // The control may have given its widget up on the way (a style change recreates it).
        if (!control) return false;
        TMessage m;
        m.Msg = WM_CHAR;
        m.WParam = b;
        // Bit 22 of the key data: the key has the keypad's scan codes (its decimal key).
        if (auto* k = dynamic_cast<QKeyEvent*>(e); k && (k->modifiers() & Qt::KeypadModifier))
            m.LParam = LPARAM(1) << 22;
        bool reached = false;
        if (!Deliver(control, m, e, w, true, &reached)) return false;
        if (!reached || (m.WParam & 0xFF) == 0) {
            allPassed = false;
            continue;
        }
        if (Byte(m.WParam) != b) allPassed = false;
        kept += char(Byte(m.WParam));
    }
    // A double-byte character that lost one of its bytes is dropped whole.
    AnsiString clean;
    for (std::size_t i = 0; i < kept.size();) {
        if (cp949::IsLeadByte(Byte(kept[i]))) {
            if (i + 1 < kept.size()) clean += kept.substr(i, 2);
            i += 2;
        } else {
            clean += kept[i++];
        }
    }
    out = ToQString(clean);
    return true;
}

bool TWidgetFilter::WideChars(QWidget* w, QEvent* e, const QString& text, QString& out,
                              bool& allPassed) {
    QString kept;
    allPassed = true;
    for (QChar u : text) {
        if (!control) return false;
        TMessage m;
        m.Msg = WM_CHAR;
        m.WParam = u.unicode();
        if (auto* k = dynamic_cast<QKeyEvent*>(e); k && (k->modifiers() & Qt::KeypadModifier))
            m.LParam = LPARAM(1) << 22;
        bool reached = false;
        if (!Deliver(control, m, e, w, true, &reached)) return false;
        const char16_t got = char16_t(m.WParam & 0xFFFF);
        if (!reached || got == 0) {
            allPassed = false;
            continue;
        }
        if (got != u.unicode()) allPassed = false;
        kept += QChar(got);
    }
    // A surrogate pair that lost one of its halves is dropped whole.
    QString clean;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        if (kept[i].isHighSurrogate() && i + 1 < kept.size() && kept[i + 1].isLowSurrogate()) {
            clean += kept[i];
            clean += kept[++i];
        } else if (!kept[i].isSurrogate()) {
            clean += kept[i];
        }
    }
    out = clean;
    return true;
}

bool TWidgetFilter::Key(QWidget* w, QKeyEvent* e) {
    TWinControl* c = control;
    NoteInputState(e->modifiers(), QGuiApplication::mouseButtons());
    Word vk = VirtualKeyFromQt(e->key(), e->modifiers(), e->text());
    NoteKey(vk, true);
    int keyData = (e->isAutoRepeat() ? 0x40000000 : 0) |
                  ((e->modifiers() & Qt::AltModifier) ? 0x20000000 : 0) | 1;
    e->accept();
    if (vk) {
        // The form's turn first: menu short cuts and dialog keys (Tab, Enter, Escape).
        TMessage cn;
        cn.Msg = CN_KEYDOWN;
        cn.WParam = vk;
        cn.LParam = keyData;
        if (!Deliver(c, cn)) return true;
        if (cn.Result || !control) return true;
    }
    bool keyDefault = true;
    int qtKey = e->key();
    if (vk) {
        TMessage m;
        m.Msg = (e->modifiers() & Qt::AltModifier) ? WM_SYSKEYDOWN : WM_KEYDOWN;
        m.WParam = vk;
        m.LParam = keyData;
        if (!Deliver(c, m, e, w, true, &keyDefault)) return true;
        if (!control) return true;  // the widget was taken from its control meanwhile
        if (m.WParam == 0) keyDefault = false;
        // An arrow the handler turned into another arrow moves the cursor as that one.
        const auto arrow = [](WPARAM k) { return k >= VK_LEFT && k <= VK_DOWN; };
        if (arrow(vk) && arrow(m.WParam) && m.WParam != vk) qtKey = QtKeyFromVirtualKey(Word(m.WParam));
    }
    QString text = e->text();
    // Ctrl+Enter types a line feed, as Windows has it: a multi-line edit takes it as a line
    // break, and nothing that waits for Enter's carriage return sees it.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && (e->modifiers() & Qt::ControlModifier))
        text = QStringLiteral("\n");
    bool hasChar = !text.isEmpty() && !(e->modifiers() & Qt::AltModifier) &&
                   text.at(0).unicode() != 0x7F;
    QString newText = text;
    bool charsPassed = true;
    if (hasChar) {
        if (!Chars(w, e, text, newText, charsPassed)) return true;
    }
    if (!keyDefault && !(hasChar && !newText.isEmpty())) return true;
    if (keyDefault && (!hasChar || charsPassed) && qtKey == e->key()) {
        RunQt(w, e);
    } else {
        QKeyEvent ne(e->type(), keyDefault ? qtKey : Qt::Key_unknown, e->modifiers(),
                     hasChar ? newText : QString(), e->isAutoRepeat(), e->count());
        RunQt(w, &ne);
    }
    e->accept();
    return true;
}

bool TWidgetFilter::KeyUp(QWidget* w, QKeyEvent* e) {
    NoteInputState(e->modifiers(), QGuiApplication::mouseButtons());
    Word vk = VirtualKeyFromQt(e->key(), e->modifiers(), e->text());
    NoteKey(vk, false);
    e->accept();
    if (!vk || !control) return false;
    TMessage m;
    m.Msg = (e->modifiers() & Qt::AltModifier) ? WM_SYSKEYUP : WM_KEYUP;
    m.WParam = vk;
    m.LParam = LPARAM(0xC0000001);
    bool reached = false;
    if (!Deliver(control, m, e, w, true, &reached)) return true;
    if (reached && m.WParam) RunQt(w, e);
    return true;
}

namespace {
// Input methods such as ibus-hangul flush their preedit once more when the focus leaves: the
// syllable the window that lost the focus has committed already comes again, as a bare
// commit, to the window that got it. The last syllable committed as the focus left is kept
// for a moment so that this echo is recognised and dropped.
struct TFocusFlush {
    const QWidget* from = nullptr;  // compared only: the window may be gone by the echo
    QString text;
    UInt64 at = 0;
    bool anywhere = false;  // committed by the program: the echo may come to the same window
};
// Both made on first use, with the first composition.
TFocusFlush& LastCommit() {  // the last commit that ended a composition
    static TFocusFlush& commit = *new TFocusFlush;  // never destroyed: the exit's handlers may still use it
    return commit;
}
bool gFocusByMouse = false;  // the focus arriving now comes with a click
bool gHandingOver = false;  // a composition's start is being handled (it may move the focus)
TFocusFlush& Flushed() {  // that commit, when the focus left right after it
    static TFocusFlush& flushed = *new TFocusFlush;  // never destroyed: the exit's handlers may still use it
    return flushed;
}
constexpr UInt64 kFlushEchoMs = 1000;

void NoteFocusLeft(QWidget* w) {
    if (Flushed().anywhere && Flushed().from == w) return;  // committed by the program: awaited already
    if (LastCommit().from == w && GetTickCount64() - LastCommit().at <= 100) Flushed() = LastCommit();
}

bool IsFlushEcho(QWidget* w, QInputMethodEvent* e) {
    // Empty events (sent as the focus moves) leave it waiting.
    if (e->preeditString().isEmpty() && e->commitString().isEmpty()) return false;
    TFocusFlush f = Flushed();
    Flushed() = {};
    return f.from && (f.anywhere || f.from != w) && GetTickCount64() - f.at <= kFlushEchoMs &&
           e->preeditString().isEmpty() && !e->commitString().isEmpty() && e->commitString() == f.text;
}

// The window an input method composes in now (its filter): what CommitComposition commits.
struct TComposer {
    QPointer<TWidgetFilter> filter;
    QPointer<QWidget> widget;
};
TComposer& Composer() {
    static TComposer& composer = *new TComposer;  // never destroyed: the exit's handlers may still use it
    return composer;
}
}  // namespace

void CommitComposition() {
    const TComposer c = Composer();
    QWidget* w = c.widget;
    if (!w || !c.filter || !c.filter->control || !ImeComposing(c.filter->control)) return;
    const QString text = QString::fromStdU16String(ImeCompositionString(c.filter->control));
    // The input method's own commit first, where it composes for that window: it then
    // forgets the syllable too (else the next key would go on composing it).
    if (QGuiApplication::focusObject() == w) QGuiApplication::inputMethod()->commit();
    if (!c.widget || !c.filter || !c.filter->control) return;
    if (ImeComposing(c.filter->control)) {
        if (!c.filter->CommitComposed(w) || !c.widget) return;
        if (QGuiApplication::focusObject() == w) QGuiApplication::inputMethod()->reset();
    }
    // An input method that flushes its preedit once more on being reset sends it late, to
    // whatever has the focus then, this window included.
    if (!text.isEmpty()) Flushed() = {w, text, GetTickCount64(), true};
}

bool FocusArrivesByMouse() { return gFocusByMouse; }

Qt::FocusReason ProgramFocusReason() { return gHandingOver ? Qt::PopupFocusReason : Qt::OtherFocusReason; }

bool TWidgetFilter::CompositionMessage(QWidget* w, QEvent* e, LPARAM kind, const QString& text) {
    TMessage m;
    m.Msg = WM_IME_COMPOSITION;
    m.LParam = kind;
    if (kind != GCS_RESULTSTR) {
        SetImeComposition(control, true, text.toStdU16String());
        return Deliver(control, m, e, w, true);
    }
    bool reached = false;
    {
        TImeResultScope result(control->Widget(), text.toStdU16String());
        if (!Deliver(control, m, e, w, true, &reached)) return false;
    }
    if (!control) return false;
    LastCommit() = {w, text, GetTickCount64()};
    // Unhandled, the result is typed (as the window's own input method would).
    QString kept;
    bool allPassed = true;
    if (reached && !Chars(w, e, text, kept, allPassed)) return false;
    return control != nullptr;
}

bool TWidgetFilter::CommitComposed(QWidget* w) {
    if (!ImeComposing(control)) return true;
    if (WantsImeComposition(control)) return EndComposition(w, nullptr) && control;
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromStdU16String(ImeCompositionString(control)));
    QPointer<QWidget> self(w);
    QCoreApplication::sendEvent(w, &commit);
    return self && control;
}

bool TWidgetFilter::EndComposition(QWidget* w, QEvent* e) {
    const QString left = QString::fromStdU16String(ImeCompositionString(control));
    if (!left.isEmpty() && !CompositionMessage(w, e, GCS_RESULTSTR, left)) return false;
    SetImeComposition(control, false, {});
    TMessage end;
    end.Msg = WM_IME_ENDCOMPOSITION;
    return Deliver(control, end, e, w, true) && control;
}

bool TWidgetFilter::Compose(QWidget* w, QInputMethodEvent* e) {
    e->accept();
    const QString commit = e->commitString(), preedit = e->preeditString();
    const bool composing = ImeComposing(control);
    if (commit.isEmpty() && preedit.isEmpty() && !composing) return true;
    if (!composing) {
        SetImeComposition(control, true, {});
        TMessage start;
        start.Msg = WM_IME_STARTCOMPOSITION;
        // The window may hand the composition on (a grid opens its in-place editor and gives
        // it the focus): the focus then moves without committing the preedit, and the
        // composition goes on in the window that has the focus now.
        const bool outer = gHandingOver;
        gHandingOver = true;
        const bool delivered = Deliver(control, start, e, w, true) && control;
        gHandingOver = outer;
        if (!delivered) return true;
        QWidget* now = QApplication::focusWidget();
        if (now && now != w) {
            SetImeComposition(control, false, {});
            QCoreApplication::sendEvent(now, e);
            return true;
        }
    }
    Composer() = {this, w};
    if (!commit.isEmpty()) {
        SetImeComposition(control, true, {});
        if (!CompositionMessage(w, e, GCS_RESULTSTR, commit)) return true;
        if (preedit.isEmpty()) {
            EndComposition(w, e);
            return true;
        }
    }
    // An empty preedit without a commit (ibus sends one between the last preedit and its
    // commit) empties the string and ends nothing.
    CompositionMessage(w, e, GCS_COMPSTR | GCS_CURSORPOS, preedit);
    return true;
}

bool TWidgetFilter::InputMethod(QWidget* w, QInputMethodEvent* e) {
    if (IsFlushEcho(w, e)) {
        e->accept();
        return true;
    }
    if (WantsImeComposition(control)) return Compose(w, e);
    QString commit = e->commitString();
    // The toolkit's edit shows the preedit; it is kept here too, so that an edit that ends
    // while composing keeps what was composed (below, at the focus's leaving).
    SetImeComposition(control, !e->preeditString().isEmpty(), e->preeditString().toStdU16String());
    if (!e->preeditString().isEmpty()) Composer() = {this, w};
    if (!commit.isEmpty() && e->preeditString().isEmpty()) LastCommit() = {w, commit, GetTickCount64()};
    if (commit.isEmpty()) return false;
    if (IsWideWindow(control)) {
        // The committed text is offered whole first; a handler that takes it types it itself.
        TMessage m;
        m.Msg = WM_IME_COMPOSITION;
        m.LParam = GCS_RESULTSTR;
        bool reached = false;
        {
            TImeResultScope result(control->Widget(), commit.toStdU16String());
            if (!Deliver(control, m, e, w, true, &reached)) return true;
        }
        if (!reached) {
            QInputMethodEvent ne(e->preeditString(), e->attributes());
            RunQt(w, &ne);
            return true;
        }
        if (!control) return true;
    }
    QString kept;
    bool allPassed = true;
    if (!Chars(w, e, commit, kept, allPassed)) return true;
    if (allPassed) {
        RunQt(w, e);
    } else {
        QInputMethodEvent ne(e->preeditString(), e->attributes());
        ne.setCommitString(kept, e->replacementStart(), e->replacementLength());
        RunQt(w, &ne);
    }
    return true;
}

bool TWidgetFilter::Mouse(QWidget* w, QMouseEvent* e) {
    NoteInputState(e->modifiers(), e->buttons());
    const UINT msg = MouseMessageOf(e);
    if (!msg) return false;
    // A press ends the syllable being composed first, where it was typed: elsewhere (a button
    // that takes no focus, another cell) the edit may end, and in the window itself the input
    // method would commit it and flush it once more.
    if (e->type() != QEvent::MouseMove && e->type() != QEvent::MouseButtonRelease) {
        CommitComposition();
        if (!control) return true;
    }
    TWinControl* c = control;
    QPoint p = e->position().toPoint();
    // Client coordinates: the border of a self-drawn window is outside the client area.
    TRect nc = {};
    if (TWidgetLink* l = TWidgetLink::Of(c); l && l->selfDrawn && w == l->widget.data())
        nc = c->NonClientInsets();
    TMessage m;
    m.Msg = msg;
    m.WParam = MouseKeysFromQt(e->modifiers(), e->buttons());
    m.LParam = MakeLParam(p.x() - nc.Left, p.y() - nc.Top);
    return Passive(w, e, m);
}

bool TWidgetFilter::Wheel(QWidget* w, QWheelEvent* e) {
    NoteInputState(e->modifiers(), e->buttons());
    int delta = e->angleDelta().y();
    if (delta == 0) return false;
    // The wheel may move the cell being edited: the syllable being composed goes in first.
    CommitComposition();
    if (!control) return true;
    QPoint g = e->globalPosition().toPoint();
    TMessage m;
    m.Msg = WM_MOUSEWHEEL;
    m.WParam = WPARAM(MouseKeysFromQt(e->modifiers(), e->buttons())) |
               (WPARAM(Word(Smallint(delta))) << 16);
    m.LParam = MakeLParam(g.x(), g.y());
    return Passive(w, e, m);
}

bool TWidgetFilter::eventFilter(QObject* o, QEvent* e) {
    if (e == gNativeEvent) return false;
    TWinControl* c = control;
    if (!c || !o->isWidgetType()) return false;
    TWidgetLink* link = TWidgetLink::Of(c);
    if (!link || link->destroying) return false;
    // A loop of its own reads the queue: input waits there for it.
    if (QueueInputEvent(c, e)) return true;
    QWidget* w = static_cast<QWidget*>(o);
    bool sameWidget = link->frame == link->widget;

    if (isViewport) {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return Mouse(w, static_cast<QMouseEvent*>(e));
        case QEvent::Wheel:
            return Wheel(w, static_cast<QWheelEvent*>(e));
        default:
            return false;
        }
    }

    if (isFrame && !sameWidget) {
        // A form's frame: size, position, closing, activation.
        switch (e->type()) {
        case QEvent::Resize: {
            // The size the frame has now: a late event may tell an older one (the window
            // manager's maximising applied before Qt delivers the size asked just before),
            // and the form must not keep that.
            QSize s = w->size();
            if (TWidgetLink::Updating(c) || (s.width() == c->Width() && s.height() == c->Height()))
                return false;
            if (auto* form = dynamic_cast<TCustomForm*>(c)) {
                // A window manager's size is a resize like any other: the form's limits hold.
                int cw = s.width(), ch = s.height();
                if (!TFormFrameAccess::HoldWindowSystemSize(form, cw, ch)) return true;
                s = QSize(cw, ch);
                if (s.width() == c->Width() && s.height() == c->Height()) return true;
                // Sized by the window system (an MDI tile, a sub-window's own buttons): the
                // form hears the new size first, as SetWindowPos would tell it. The size stands.
                WINDOWPOS wp;
                wp.hwnd = c->Widget();
                wp.x = c->Left();
                wp.y = c->Top();
                wp.cx = s.width();
                wp.cy = s.height();
                wp.flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
                TMessage pos;
                pos.Msg = WM_WINDOWPOSCHANGING;
                pos.LParam = LPARAM(&wp);
                if (!Deliver(c, pos)) return true;
            }
            return Simple(w, e, WM_SIZE, SIZE_RESTORED, MakeLParam(s.width(), s.height()));
        }
        case QEvent::Move: {
            if (TWidgetLink::Updating(c)) return false;
            QPoint p = w->pos();
            if (p.x() == c->Left() && p.y() == c->Top()) return false;
            return Simple(w, e, WM_MOVE, 0, MakeLParam(p.x(), p.y()));
        }
        case QEvent::Close:
            e->ignore();
            if (auto* f = dynamic_cast<TCustomForm*>(c); f && f->DropDown()) {
                // Qt closes a pop-up on a click outside it: for the form that is losing
                // the activation, and the pop-up goes whatever the form answered.
                TDeliveryScope guard(c);
                Simple(w, nullptr, WM_ACTIVATE, WA_INACTIVE);
                if (!guard.Freed() && f->Visible()) f->Hide();
                return true;
            }
            // The close may end an edit (its question, the form's save) before the focus leaves it.
            CommitComposition();
            if (control) Simple(w, nullptr, WM_CLOSE);
            return true;
        case QEvent::WindowActivate:
            return Simple(w, e, WM_ACTIVATE, WA_ACTIVE);
        case QEvent::WindowDeactivate:
            return Simple(w, e, WM_ACTIVATE, WA_INACTIVE);
        default:
            return false;
        }
    }

    switch (e->type()) {
    case QEvent::Paint:
        return Simple(w, e, WM_PAINT);
    case QEvent::KeyPress:
        return Key(w, static_cast<QKeyEvent*>(e));
    case QEvent::KeyRelease:
        return KeyUp(w, static_cast<QKeyEvent*>(e));
    case QEvent::InputMethod:
        return InputMethod(w, static_cast<QInputMethodEvent*>(e));
    case QEvent::InputMethodQuery:
        if (!link->selfDrawn || w != link->widget) return false;
        return AnswerImeQuery(c, w, static_cast<QInputMethodQueryEvent*>(e));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return Mouse(w, static_cast<QMouseEvent*>(e));
    case QEvent::Wheel:
        return Wheel(w, static_cast<QWheelEvent*>(e));
    case QEvent::Enter:
        return Simple(w, e, CM_MOUSEENTER);
    case QEvent::Leave:
        return Simple(w, e, CM_MOUSELEAVE);
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        // A pop-up (a dropped list, a calendar, a menu) never takes the focus on Windows:
        // its opening and closing are no focus change for the control.
        if (static_cast<QFocusEvent*>(e)->reason() == Qt::PopupFocusReason && !gHandingOver) return false;
        // As on Windows, the message names the other window: the one the focus came from
        // (WM_SETFOCUS) or goes to (WM_KILLFOCUS).
        static QPointer<QWidget> lastLost;
        if (e->type() == QEvent::FocusOut) {
            lastLost = w;
            // A composition does not outlive the focus: what is composed is kept, in the
            // window it was typed in (an input method that commits it itself has done so
            // by now).
            if (!CommitComposed(w)) return true;
            NoteFocusLeft(w);
            return Simple(w, e, WM_KILLFOCUS, WPARAM(FocusHandleOf(QApplication::focusWidget())));
        }
        QWidget* from = lastLost.data();
        lastLost = nullptr;
        const bool outer = gFocusByMouse;
        gFocusByMouse = static_cast<QFocusEvent*>(e)->reason() == Qt::MouseFocusReason;
        const TScopeExit restore([outer] { gFocusByMouse = outer; });
        return Simple(w, e, WM_SETFOCUS, WPARAM(from && from != w ? FocusHandleOf(from) : nullptr));
    }
    case QEvent::Resize: {
        if (!sameWidget) {
            // A form's client area changed with its frame: lay the children out again.
            RunGuarded(c, [c] { c->Realign(); });
            return false;
        }
        QSize s = w->size();  // not the event's, which may be late (see the frame's)
        link->LayoutScrollBars();
        if (TWidgetLink::Updating(c) || (s.width() == c->Width() && s.height() == c->Height()))
            return false;
        return Simple(w, e, WM_SIZE, SIZE_RESTORED, MakeLParam(s.width(), s.height()));
    }
    case QEvent::Move: {
        if (!sameWidget || TWidgetLink::Updating(c) || !w->isWindow()) return false;
        QPoint p = w->pos();
        if (p.x() == c->Left() && p.y() == c->Top()) return false;
        return Simple(w, e, WM_MOVE, 0, MakeLParam(p.x(), p.y()));
    }
    case QEvent::ThemeChange:
    case QEvent::ApplicationPaletteChange:
    case QEvent::ApplicationFontChange:
        // Every widget hears of it; the top-level control passes it down its children once.
        if (!c->Parent()) {
            TMessage theme;
            theme.Msg = WM_THEMECHANGED;
            TMessage notice;
            notice.Msg = CM_SYSFONTCHANGED;
            if (e->type() == QEvent::ApplicationFontChange || Deliver(c, theme)) Deliver(c, notice);
        }
        return false;
    case QEvent::ContextMenu: {
        TPopupMenu* pm = c->PopupMenu();
        auto* ce = static_cast<QContextMenuEvent*>(e);
        if (!pm) {
            // Screen coordinates, or -1, -1 from the keyboard; unhandled, the parent's turn.
            const QPoint g = ce->globalPos();
            const LPARAM at = ce->reason() == QContextMenuEvent::Mouse ? MakeLParam(g.x(), g.y()) : LPARAM(-1);
            return Simple(w, e, WM_CONTEXTMENU, WPARAM(c->Widget()), at);
        }
        // Right-button handling in TControl shows the menu; Qt's own menu stays away.
        if (ce->reason() == QContextMenuEvent::Mouse) return true;
        return false;
    }
    default:
        return false;
    }
}

// ---- TWidgetLink ------------------------------------------------------------------------
void TWidgetLink::Attach(QWidget* w, QWidget* f) {
    widget = w;
    frame = f ? f : w;
    w->setProperty("zvControl", QVariant::fromValue<void*>(control));
    w->setMouseTracking(true);
    filter = new TWidgetFilter(control, false, w);
    w->installEventFilter(filter);
    if (auto* sa = qobject_cast<QAbstractScrollArea*>(w)) {
        viewFilter = new TWidgetFilter(control, false, sa->viewport(), true);
        sa->viewport()->installEventFilter(viewFilter);
        sa->viewport()->setMouseTracking(true);
        WatchNativeScrollBars(control, sa);
    }
    if (frame != widget) {
        frame->setProperty("zvControl", QVariant::fromValue<void*>(control));
        frameFilter = new TWidgetFilter(control, true, frame.data());
        frame->installEventFilter(frameFilter);
    }
}

void TWidgetLink::Release() {
    destroying = true;
    QWidget* top = frame ? frame.data() : widget.data();
    for (QObject* f : {filter.data(), frameFilter.data(), viewFilter.data()}) {
        auto* wf = static_cast<TWidgetFilter*>(f);
        if (!wf) continue;
        wf->control = nullptr;
        if (wf->parent()) wf->parent()->removeEventFilter(wf);
    }
    if (widget) {
        widget->setProperty("zvControl", QVariant());
        if (auto* zw = dynamic_cast<TZvWindow*>(widget.data())) zw->Detach();
        QObject::disconnect(widget, nullptr, nullptr, nullptr);
    }
    if (frame && frame != widget) {
        frame->setProperty("zvControl", QVariant());
        QObject::disconnect(frame, nullptr, nullptr, nullptr);
    }
    widget = nullptr;
    frame = nullptr;
    filter = frameFilter = viewFilter = nullptr;
    bars[0] = bars[1] = nullptr;
    if (!top) return;
    top->hide();
    if (DeliveryActive()) {
        // An event of this window (or of a child) may be on the stack: free it later.
        top->setParent(nullptr);
        top->deleteLater();
    } else {
        delete top;
    }
}

int ScrollBarSize() { return 16; }

void TWidgetLink::SyncScrollBar(int bar) {
    QScrollBar* sb = bars[bar];
    if (!sb || !widget) return;
    const SCROLLINFO& si = Scroll(control, bar);
    QSignalBlocker block(sb);
    int page = int(si.nPage);
    int max = si.nMax - (page > 0 ? page - 1 : 0);
    if (max < si.nMin) max = si.nMin;
    sb->setRange(si.nMin, max);
    sb->setPageStep(page > 0 ? page : 1);
    sb->setValue(si.nPos);
}

void TWidgetLink::LayoutScrollBars() {
    if (!widget || !selfDrawn) return;
    int sz = ScrollBarSize();
    QWidget* w = widget;
    for (int bar = 0; bar < 2; ++bar) {
        bool shown = ScrollShown(control, bar);
        if (!shown) {
            if (bars[bar]) bars[bar]->hide();
            continue;
        }
        if (!bars[bar]) {
            auto* sb = new QScrollBar(bar == SB_HORZ ? Qt::Horizontal : Qt::Vertical, w);
            sb->setFocusPolicy(Qt::NoFocus);
            bars[bar] = sb;
            TWinControl* c = control;
            UINT msg = bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
            QObject::connect(sb, &QAbstractSlider::actionTriggered, sb, [c, sb, msg](int action) {
                if (!Attached(sb->parentWidget())) return;
                int code = -1;
                switch (action) {
                case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
                case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
                case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
                case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
                case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
                case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
                case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
                default: return;
                }
                int pos = sb->sliderPosition();
                // Windows leaves the bar where it was; the control moves it with SetScrollInfo.
                int old = sb->value();
                QSignalBlocker block(sb);
                sb->setSliderPosition(code == SB_THUMBTRACK ? pos : old);
                TMessage m;
                m.Msg = msg;
                m.WParam = WPARAM(Word(code)) | (WPARAM(Word(pos)) << 16);
                Deliver(c, m);
            });
            QObject::connect(sb, &QAbstractSlider::sliderReleased, sb, [c, sb, msg] {
                if (!Attached(sb->parentWidget())) return;
                TMessage m;
                m.Msg = msg;
                m.WParam = WPARAM(Word(SB_THUMBPOSITION)) | (WPARAM(Word(sb->sliderPosition())) << 16);
                if (!Deliver(c, m)) return;
                TMessage end;
                end.Msg = msg;
                end.WParam = SB_ENDSCROLL;
                Deliver(c, end);
            });
            SyncScrollBar(bar);
            ApplyFlatScrollBarLook(control, bar, sb);
        }
        QScrollBar* sb = bars[bar];
        int wBorder = 0;
        switch (control->WindowBorder()) {
        case wbSingle: wBorder = 1; break;
        case wbSunken3D: wBorder = 2; break;
        default: break;
        }
        int W = w->width(), H = w->height();
        if (bar == SB_HORZ)
            sb->setGeometry(wBorder, H - wBorder - sz, W - 2 * wBorder - (ScrollShown(control, SB_VERT) ? sz : 0), sz);
        else
            sb->setGeometry(W - wBorder - sz, wBorder, sz, H - 2 * wBorder - (ScrollShown(control, SB_HORZ) ? sz : 0));
        sb->show();
    }
}

QCursor CursorForQt(TCursor c) {
    if (c > 0) {
        bool found = false;
        QCursor custom = CustomCursorFor(c, found);
        if (found) return custom;
    }
    switch (c) {
    case crNone: return QCursor(Qt::BlankCursor);
    case crCross: return QCursor(Qt::CrossCursor);
    case crIBeam: return QCursor(Qt::IBeamCursor);
    case crSizeNESW: return QCursor(Qt::SizeBDiagCursor);
    case crSizeNS: return QCursor(Qt::SizeVerCursor);
    case crSizeNWSE: return QCursor(Qt::SizeFDiagCursor);
    case crSizeWE: return QCursor(Qt::SizeHorCursor);
    case crUpArrow: return QCursor(Qt::UpArrowCursor);
    case crHourGlass: case crSQLWait: return QCursor(Qt::WaitCursor);
    case crDrag: case crMultiDrag: return QCursor(Qt::DragCopyCursor);
    case crNoDrop: case crNo: return QCursor(Qt::ForbiddenCursor);
    case crHSplit: return QCursor(Qt::SplitHCursor);
    case crVSplit: return QCursor(Qt::SplitVCursor);
    case crAppStart: return QCursor(Qt::BusyCursor);
    case crHelp: return QCursor(Qt::WhatsThisCursor);
    case crHandPoint: return QCursor(Qt::PointingHandCursor);
    case crSizeAll: return QCursor(Qt::SizeAllCursor);
    default: return QCursor(Qt::ArrowCursor);
    }
}
