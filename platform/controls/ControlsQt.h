#pragma once
// The Qt side of the controls: the widget of a TWinControl, the event filter that turns Qt
// events into messages, and the bookkeeping that lets a control be freed inside one of its
// own events. Platform code only.
//
// How a native control keeps Qt out of its header (TCustomEdit in StdCtrls.cpp is the model):
// - Its state lives in plain members. Setters only cache while there is no window, and push
//   the one value to the widget when there is.
// - CreateWidget makes the Qt widget and connects its signals; InitWidget pushes every cached
//   value onto the new widget; SaveWidgetState pulls back what the user may have changed
//   (text, selection, check state) before the widget goes, so a new window shows it again.
// - What Qt-side code needs of the control's private members goes through one friend link
//   struct per control (TEditWidgetLink), declared in the header, defined in the source.
// - Code that works on the widget sits in an adaptor class in the source's anonymous
//   namespace (TEditWidget), so the control's methods stay short whatever the widget is.
// - Changes made by the control itself are not echoed back as events (a setting flag).
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "platform/controls/Controls.h"

class QScrollBar;
class QKeyEvent;
class QMouseEvent;
class QAbstractScrollArea;

// Creates the widget application unless one exists.
void EnsureWidgetApplication();
// Gives a window scroll bar the flat look its control asked for (FlatSB.cpp); a bar of a
// window without flat bars keeps the platform's look.
void ApplyFlatScrollBarLook(TWinControl* Control, int Bar, QScrollBar* ScrollBar);
// The style every control is drawn with (made once with the widget application).
void InstallPlatformStyle();
// The dynamic property of an edit's widget that holds its password character.
inline constexpr const char* PasswordCharProperty = "zvPasswordChar";

// ---- Modal windows ------------------------------------------------------------------------
// Nothing but the program activates its windows when no window manager runs: a modal
// window takes the keyboard once it shows, and for the scope's life; at its end the window
// and the widget that had the keyboard before get it back, as the system gives an owner
// window its activation back when a modal box closes.
class TModalActivation {
public:
    explicit TModalActivation(QWidget* modal);
    ~TModalActivation();
    TModalActivation(const TModalActivation&) = delete;
    TModalActivation& operator=(const TModalActivation&) = delete;

private:
    QPointer<QWidget> window_, focus_;
    QPointer<QObject> watcher_;
};

// ---- Delivery -----------------------------------------------------------------------------
// One frame per message delivered from a Qt event (or from a signal). A control freed while
// a frame names it marks the frame; the code that delivered checks before touching it again.
struct TDeliveryFrame {
    TControl* control = nullptr;
    TMessage* message = nullptr;
    QEvent* event = nullptr;        // the Qt event behind the message, if any
    QObject* receiver = nullptr;    // whose event() runs the default handling
    bool deferQt = false;           // keys: the filter runs Qt's handling after WM_CHAR
    bool defaultReached = false;
    bool qtDone = false;
    bool freed = false;
    TDeliveryFrame* prev = nullptr;
};

class TDeliveryScope {
public:
    TDeliveryScope(TControl* c, TMessage* m = nullptr, QEvent* e = nullptr,
                   QObject* receiver = nullptr, bool deferQt = false);
    ~TDeliveryScope();
    TDeliveryScope(const TDeliveryScope&) = delete;
    TDeliveryScope& operator=(const TDeliveryScope&) = delete;
    bool Freed() const { return frame_.freed; }
    TDeliveryFrame& Frame() { return frame_; }

private:
    TDeliveryFrame frame_;
};

// The innermost frame, and whether any delivery is under way.
TDeliveryFrame* CurrentDelivery();
bool DeliveryActive();
// Marks the frames naming c (called by ~TControl).
void MarkFreed(TControl* c);
// True when a frame names c or one of its (windowed) children.
bool InDelivery(TControl* c);

// Qt's own handling of a mouse message sent from code (Perform) to a control with a native
// widget, as a Windows control's window procedure handles one: WM_LBUTTONDOWN and
// WM_LBUTTONUP click a button, a press takes the focus. Self-drawn windows have none.
void NativeMouseDefault(TWinControl* c, const TMessage& m);

// Sends m to c->WndProc inside a frame; exceptions go to Application->HandleException.
// Returns false when c was freed meanwhile.
bool Deliver(TControl* c, TMessage& m, QEvent* e = nullptr, QObject* receiver = nullptr,
             bool deferQt = false, bool* defaultReached = nullptr);
// Runs code for a control from a Qt signal (clicked, textChanged): frame and exception
// guard. Returns false when the control was freed inside.
bool RunGuarded(TControl* c, const std::function<void()>& code);
// Reports an exception caught at the event loop's edge.
void HandleEventException(TObject* sender);

// While a wide window's WM_IME_COMPOSITION is handled: the text ImmGetCompositionStringW
// gives as the window's result string.
class TImeResultScope {
public:
    TImeResultScope(HWND Window, const WideString& Text);
    ~TImeResultScope();
    TImeResultScope(const TImeResultScope&) = delete;
    TImeResultScope& operator=(const TImeResultScope&) = delete;

private:
    void* prev_;
    void* own_;
};

// The composition of a self-drawn window that wants characters (Ime.cpp): whether it composes
// through the input method, whether a composition runs and its string, and the answers to
// Qt's input-method questions for it (WA_InputMethodEnabled is set on the way).
class QInputMethodQueryEvent;
bool WantsImeComposition(TWinControl* c);
bool ImeComposing(TWinControl* c);
WideString ImeCompositionString(TWinControl* c);
void SetImeComposition(TWinControl* c, bool Composing, const WideString& Text);
bool AnswerImeQuery(TWinControl* c, QWidget* w, QInputMethodQueryEvent* e);
// The reason the program's own focus moves give Qt. While a window hands its composition on
// (WidgetLink.cpp), a reason under which Qt does not commit the preedit first, so that the
// composition goes on in the window that gets the focus.
Qt::FocusReason ProgramFocusReason();

// ---- Wide windows --------------------------------------------------------------------------
class TCustomComboBox;
class QLineEdit;
// A combo box's wide window text: the edit field's, or a pick-only list's chosen item
// (StdLists.cpp); setting it picks the item whose text it is.
WideString ComboWindowTextW(const TCustomComboBox* Combo);
void SetComboWindowTextW(TCustomComboBox* Combo, const WideString& Text);
// The edit field of an editable combo box's window (nullptr for none).
QLineEdit* ComboLineEdit(const TCustomComboBox* Combo);

// ---- One-line fields (StdCtrls.cpp) -----------------------------------------------------------
// What a one-line field (an edit's, a combo box's) keeps of text inserted into it: s is its
// text with the insertion, prev the text before. The inserted part is cut at its first line
// end (with stopAtTab at its first TAB too) and, when maxBytes is above 0, to the CP949
// bytes left; pos goes behind it. False when the text around the insertion is over the limit.
bool CutInsertedText(QString& s, int& pos, const QString& prev, bool stopAtTab, int maxBytes);

// ---- The message queue (MessageQueue.cpp) ----------------------------------------------------
// PostMessage's entry.
void QueuePostedMessage(HWND h, UINT Msg, WPARAM WParam, LPARAM LParam);
// While a queue reader runs: the input event queued for c's window (true), else false.
bool QueueInputEvent(TWinControl* c, QEvent* e);
// The mouse message of a Qt mouse event (0 for a button without one).
UINT MouseMessageOf(const QMouseEvent* e);
// Ends the paintings BeginPaint opened on w and nobody ended (at the end of w's paint event).
void EndOpenPaints(QWidget* w);

// ---- Input translation ----------------------------------------------------------------------
Word VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers mods, const QString& text);
int QtKeyFromVirtualKey(Word vk);
TShiftState ShiftFromQt(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons);
Word MouseKeysFromQt(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons);
// Keyboard and mouse state as last seen by the filter (GetKeyState).
void NoteInputState(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons);
void NoteKey(Word vk, bool down);

// ---- The window of a control ----------------------------------------------------------------
// A plain widget painted by its control (WM_PAINT), with optional window scroll bars and
// a self-drawn border around the client area.
class TZvWindow : public QWidget {
public:
    TZvWindow(TWinControl* control, QWidget* parent);
    TWinControl* Control() const { return control_; }
    void Detach() { control_ = nullptr; }

protected:
    void paintEvent(QPaintEvent*) override {}
    bool focusNextPrevChild(bool) override { return false; }
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    TWinControl* control_;
};

class TWidgetFilter;

struct TWidgetLink {
    TWinControl* control = nullptr;
    QPointer<QWidget> widget;   // the control's window (client area and input)
    QPointer<QWidget> frame;    // what bounds move (a form's frame; else the widget)
    // The filters are children of the widgets they watch: Qt may free them first.
    QPointer<QObject> filter;
    QPointer<QObject> frameFilter;
    QPointer<QObject> viewFilter;
    QScrollBar* bars[2] = {nullptr, nullptr};
    bool selfDrawn = false;     // painted through PaintHandler rather than by Qt
    bool destroying = false;

    // Installs the filters and remembers the widgets.
    void Attach(QWidget* w, QWidget* f);
    // Cuts every tie to the control and frees the widgets (later, while events run).
    void Release();
    // Places or hides the window scroll bars by the control's state.
    void LayoutScrollBars();
    void SyncScrollBar(int bar);

    static TWidgetLink* Of(const TWinControl* c) { return c->link_.get(); }
    static std::unique_ptr<TWidgetLink>& Slot(TWinControl* c) { return c->link_; }
    // Cached bounds access for the filter (user moved or sized the window): a place of the
    // control's own, as bounds set by code are.
    static void SetCachedBounds(TControl* c, int l, int t, int w, int h) {
        c->left_ = l; c->top_ = t; c->width_ = w; c->height_ = h;
        if (!c->anchoring_) c->NotePlacement();
    }
    static bool Updating(TWinControl* c) { return c->updatingWidget_; }
    // Where the control's children's widgets go.
    static QWidget* ClientOf(const TWinControl* c) { return c->ClientWidget(); }
    static TControl*& MouseControl(TWinControl* c) { return c->mouseControl_; }
    static TControl*& CaptureControl(TWinControl* c) { return c->captureControl_; }
    static SCROLLINFO& Scroll(TWinControl* c, int bar) { return c->scroll_[bar]; }
    static bool& ScrollShown(TWinControl* c, int bar) { return c->scrollShown_[bar]; }
    static void NotifyScrollBarChanged(TWinControl* c, int bar) { c->ScrollBarChanged(bar); }
};

// ---- Native scroll areas (NativeScroll.cpp) -------------------------------------------------
// The toolkit's bar of a control whose window is a native scroll area (nullptr otherwise).
QScrollBar* NativeScrollBar(const TWinControl* c, int bar);
void GetNativeScrollInfo(const QScrollBar* sb, SCROLLINFO& si);
int SetNativeScrollInfo(QScrollBar* sb, const SCROLLINFO& si);
// Range, page, position and visibility changes of the area's bars reach ScrollBarChanged.
void WatchNativeScrollBars(TWinControl* c, QAbstractScrollArea* sa);
// WM_HSCROLL/WM_VSCROLL sent from code work the area's bars; false for other messages.
bool NativeScrollDefault(TWinControl* c, const TMessage& m);
// When m is the area's own paint (its frame and corner), the toolkit paints it now, so that
// WM_NCPAINT can draw over it; false for any other message.
bool PaintNativeFrameNow(TWinControl* c, const TMessage& m);
// A bordered native scroll area whose control draws its own edge gets a frame two pixels
// wide, so that the viewport leaves the edge uncovered.
void ReserveNativeEdge(QWidget* w);

// True while w is still the window of a control (a window being freed later is not): the
// handlers of signals from w's children check it before touching their control.
inline bool Attached(const QWidget* w) { return w && w->property("zvControl").isValid(); }

// Whether the focus a window is being told of now (WM_SETFOCUS) came with a mouse click.
bool FocusArrivesByMouse();

// A form gave the control's window the focus as it opened: the user has not chosen the control
// yet (until it is clicked, typed into or tabbed into).
inline void NoteOpeningFocus(QWidget* w) { if (w) w->setProperty("zvOpeningFocus", true); }
inline bool HasOpeningFocus(const TWinControl* c) {
    const QWidget* w = c->Widget();
    return w && w->property("zvOpeningFocus").toBool();
}
inline void ForgetOpeningFocus(const TWinControl* c) {
    if (QWidget* w = c->Widget()) w->setProperty("zvOpeningFocus", QVariant());
}

// The control whose window a widget is (nullptr for foreign widgets).
TWinControl* ControlOfWidget(QWidget* w);
// The window a focus message names for a widget: its control's, else the widget itself.
HWND FocusHandleOf(QWidget* w);
// Widget position of a control's client origin inside its parent's client widget.
QPoint WidgetPosInParent(const TControl* c);
// The pointer over a hit-test answer: a sizing edge's arrows, else crDefault.
TCursor CursorForHit(int hit);
// Converts a TCursor to a Qt cursor shape (custom ones through Screen).
QCursor CursorForQt(TCursor c);
// A cursor registered with TScreen::SetCursors.
QCursor CustomCursorFor(TCursor c, bool& found);
