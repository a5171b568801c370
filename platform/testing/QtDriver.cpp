// zv: utf-8 literals
// The Qt side of the tests: this unit is about driving Qt widgets, so it includes Qt.
#include "platform/testing/QtDriver.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QEnterEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTextEdit>
#include <QTreeView>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <QWidget>
#include <QWindow>

#include "platform/controls/ControlsQt.h"
#include "platform/controls/FormsQt.h"
#include "platform/graphics/QtBridge.h"

// Drives controls, forms and open dialogs the way a user or a window system would, and reads back
// what Qt shows for them. One group of calls builds an event and sends it straight to a control's
// widget, so its handlers have run when the call returns. Another goes through the top-level
// window, where Qt itself picks the receiver and keeps its own button bookkeeping. Calls about an
// open message box or file dialog take no handle: they look at the application's active modal
// widget. The key constants compared here are passed to Qt unconverted, hence the compile-time
// check.
static_assert(qtdrv::Key_A == Qt::Key_A && qtdrv::Key_1 == Qt::Key_1 && qtdrv::Key_X == Qt::Key_X &&
              qtdrv::Key_Space == Qt::Key_Space && qtdrv::Key_Escape == Qt::Key_Escape &&
              qtdrv::Key_Tab == Qt::Key_Tab && qtdrv::Key_Backspace == Qt::Key_Backspace &&
              qtdrv::Key_Return == Qt::Key_Return && qtdrv::Key_Delete == Qt::Key_Delete &&
              qtdrv::Key_Home == Qt::Key_Home && qtdrv::Key_Left == Qt::Key_Left &&
              qtdrv::Key_Down == Qt::Key_Down && qtdrv::Key_PageUp == Qt::Key_PageUp &&
              qtdrv::Key_F5 == Qt::Key_F5 && qtdrv::Key_Comma == Qt::Key_Comma &&
              qtdrv::Key_Asterisk == Qt::Key_Asterisk && qtdrv::Key_Unknown == Qt::Key_unknown &&
              qtdrv::Key_O == Qt::Key_O);

// Qt's own entry for the window system's mouse events, as its test library uses it.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);
// Declared by hand, so the parameter types must match Qt Gui's own definition exactly or the
// program does not link.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* w, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString& text, bool autorep, ushort count);

namespace qtdrv {
namespace {
// The handle is asked for first, so that a control can be driven before anything else has made its
// widget.
QWidget* W(TWinControl* c) {
    c->HandleNeeded();
    return c->Widget();
}

// The frame a form's widget shows in: its top-level window or its MDI sub-window.
QWidget* FrameOf(QWidget* f) {
    while (f->parentWidget() && !f->isWindow() && !qobject_cast<QMdiSubWindow*>(f)) f = f->parentWidget();
    // The climb also ends at a widget without a parent, which then counts as its own frame.
    return f;
}

// Each known bit is translated on its own and other bits are dropped: Shift | Ctrl gives Qt's
// shift and control flags, 0 gives none.
Qt::KeyboardModifiers QtMods(unsigned m) {
    Qt::KeyboardModifiers r;
    if (m & Shift) r |= Qt::ShiftModifier;
    if (m & Ctrl) r |= Qt::ControlModifier;
    if (m & Alt) r |= Qt::AltModifier;
    if (m & Keypad) r |= Qt::KeypadModifier;
    return r;
}

// The point is in w's own coordinates. held is the button state after the event, as Qt defines it:
// a press includes its button, a release no longer does. A button other than Left counts as the
// right one.
void SendMouseTo(QWidget* w, QEvent::Type t, int x, int y, Button b, Qt::MouseButtons held) {
    Qt::MouseButton button = t == QEvent::MouseMove ? Qt::NoButton
                             : b == Left            ? Qt::LeftButton
                                                    : Qt::RightButton;
    QPointF local(x, y);
    // The screen point is worked out from the widget's present place, so handlers that read the
    // global position agree with those that read the local one.
    QMouseEvent e(t, local, w->mapToGlobal(local), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

void SendMouse(TWinControl* c, QEvent::Type t, int x, int y, Button b, Qt::MouseButtons held) {
    SendMouseTo(W(c), t, x, y, b, held);
}
}  // namespace

// Sends no event: the modifiers are only noted as the current input state, with no mouse button
// down. Calling it with 0 notes that none is held.
void HoldModifiers(unsigned mods) { NoteInputState(QtMods(mods), Qt::NoButton); }

// Only this widget is told; the application's palette and style stay as they are, so just the
// reaction to the notice is exercised.
void ThemeChanged(TWinControl* c, bool palette) {
    QEvent e(palette ? QEvent::ApplicationPaletteChange : QEvent::ThemeChange);
    QCoreApplication::sendEvent(W(c), &e);
}

// The application font itself is not changed, only announced as changed to this one widget.
void SystemFontChanged(TWinControl* c) {
    QEvent e(QEvent::ApplicationFontChange);
    QCoreApplication::sendEvent(W(c), &e);
}

// Goes to the control whether or not it has the focus, and sends the press alone; the release is a
// separate SendKeyRelease.
void SendKey(TWinControl* c, int qtKey, const AnsiString& textCP949, unsigned mods) {
    QKeyEvent e(QEvent::KeyPress, qtKey, QtMods(mods), ToQString(textCP949));
    QCoreApplication::sendEvent(W(c), &e);
}

// Takes UTF-16, so characters that CP949 cannot hold can be typed too; no modifier is reported.
void SendKeyWide(TWinControl* c, int qtKey, const WideString& text) {
    QKeyEvent e(QEvent::KeyPress, qtKey, Qt::NoModifier, QString::fromStdU16String(text));
    QCoreApplication::sendEvent(W(c), &e);
}

// Delivers finished text as an input method does, with no key event, so key handlers do not see
// it.
void CommitTextWide(TWinControl* c, const WideString& text) {
    QInputMethodEvent e;
    e.setCommitString(QString::fromStdU16String(text));
    QCoreApplication::sendEvent(W(c), &e);
}

// One event can do both steps of composing: the commit text is inserted for good and the preedit
// replaces the composition shown. An empty preedit with a commit ends the composition.
void SendInputMethod(TWinControl* c, const WideString& preedit, const WideString& commit) {
    QInputMethodEvent e(QString::fromStdU16String(preedit), {});
    if (!commit.empty()) e.setCommitString(QString::fromStdU16String(commit));
    QCoreApplication::sendEvent(W(c), &e);
}

// The receiver is whatever has the focus at this moment, so a test also learns where the focus
// went. Without a focus object nothing is sent and nothing is reported.
void SendInputMethodToFocus(const WideString& preedit, const WideString& commit) {
    QObject* to = QGuiApplication::focusObject();
    if (!to) return;
    QInputMethodEvent e(QString::fromStdU16String(preedit), {});
    if (!commit.empty()) e.setCommitString(QString::fromStdU16String(commit));
    QCoreApplication::sendEvent(to, &e);
}

// Unlike SendKey it names no control: the key lands where the keyboard focus is, and is dropped
// when nothing has it.
void SendKeyToFocus(int qtKey, const AnsiString& textCP949, unsigned mods) {
    QObject* to = QGuiApplication::focusObject();
    if (!to) return;
    QKeyEvent e(QEvent::KeyPress, qtKey, QtMods(mods), ToQString(textCP949));
    QCoreApplication::sendEvent(to, &e);
}

// Asks the widget the way an input method would, with one event carrying three questions that the
// widget fills in.
TImeAnswers QueryInputMethod(TWinControl* c) {
    QInputMethodQueryEvent q(Qt::ImEnabled | Qt::ImCursorRectangle | Qt::ImHints);
    QCoreApplication::sendEvent(W(c), &q);
    TImeAnswers a;
    a.enabled = q.value(Qt::ImEnabled).toBool();
    const QRect r = q.value(Qt::ImCursorRectangle).toRect();
    // Right and bottom are computed as start plus size because QRect::right() is one less: left 10
    // and width 1 give 11 here, where right() gives 10.
    a.cursor = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    // The hints travel as an integer; a widget that leaves them unanswered yields 0, which reads
    // as no preference.
    a.preferLatin = Qt::InputMethodHints(q.value(Qt::ImHints).toInt()) & Qt::ImhPreferLatin;
    return a;
}

// The mouse flag sets only the reason a handler sees, by which it can tell a right click from the
// menu key; the point is in widget coordinates either way.
void SendContextMenu(TWinControl* c, int x, int y, bool mouse) {
    QWidget* w = W(c);
    QContextMenuEvent e(mouse ? QContextMenuEvent::Mouse : QContextMenuEvent::Keyboard, QPoint(x, y), w->mapToGlobal(QPoint(x, y)));
    QCoreApplication::sendEvent(w, &e);
}

void SendKeyRelease(TWinControl* c, int qtKey, unsigned mods) {
    QKeyEvent e(QEvent::KeyRelease, qtKey, QtMods(mods));
    QCoreApplication::sendEvent(W(c), &e);
}

// Only the event is sent; the real focus does not move. The popup reason is the one Qt gives when
// a menu or list takes or returns the focus, which handlers may treat as no real change.
void SendFocusEvent(TWinControl* c, bool in, bool popup) {
    QFocusEvent e(in ? QEvent::FocusIn : QEvent::FocusOut, popup ? Qt::PopupFocusReason : Qt::OtherFocusReason);
    QCoreApplication::sendEvent(W(c), &e);
}

// The result holds four margin widths, not a rectangle; a control that is no line edit gives all
// zeros.
TRect WidgetTextMargins(TWinControl* c) {
    auto* le = qobject_cast<QLineEdit*>(W(c));
    if (!le) return TRect{};
    const QMargins m = le->textMargins();
    return TRect{m.left(), m.top(), m.right(), m.bottom()};
}

void CommitText(TWinControl* c, const AnsiString& textCP949) {
    QInputMethodEvent e;
    e.setCommitString(ToQString(textCP949));
    QCoreApplication::sendEvent(W(c), &e);
}

void MousePress(TWinControl* c, int x, int y, Button b) {
    SendMouse(c, QEvent::MouseButtonPress, x, y, b, b == Left ? Qt::LeftButton : Qt::RightButton);
}

void MouseRelease(TWinControl* c, int x, int y, Button b) {
    SendMouse(c, QEvent::MouseButtonRelease, x, y, b, Qt::NoButton);
}

// The Left passed on has no effect, since a move names no button. With nothing held the widget
// sees hovering, not a drag.
void MouseMove(TWinControl* c, int x, int y) { SendMouse(c, QEvent::MouseMove, x, y, Left, Qt::NoButton); }

// Clicks through the top-level window instead of the widget, so Qt decides who receives it: the
// child under the point, or an open popup.
void WindowClick(TWinControl* c, int x, int y) {
    QWidget* w = W(c);
    QWidget* top = w->window();
    // Asking for the native id makes Qt create the window; windowHandle() may be null before that.
    top->winId();
    QPointer<QWindow> win = top->windowHandle();
    const QPointF global = w->mapToGlobal(QPointF(x, y));
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // Handlers of the press may destroy the window; the guarded pointer is then null and the
        // release is skipped.
        if (!win) return;
        const bool press = t == QEvent::MouseButtonPress;
        // The position is taken from the global point into window coordinates, because the
        // receiver is the window and not the control.
        QMouseEvent e(t, win->mapFromGlobal(global), global, Qt::LeftButton,
                      press ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(win, &e);
    }
}

void WindowWheel(TWinControl* c, int x, int y, int notches) {
    QWidget* w = W(c);
    QWidget* top = w->window();
    top->winId();
    QPointer<QWindow> win = top->windowHandle();
    if (!win) return;
    const QPointF global = w->mapToGlobal(QPointF(x, y));
    // Qt counts 120 units to a wheel notch: 2 notches give 240, and -1 gives -120, towards the
    // user. The pixel delta stays empty, as with an ordinary wheel.
    QWheelEvent e(win->mapFromGlobal(global), global, QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(win, &e);
}

bool PopupOpen() {
    // Covers windows that Qt itself registers as popups, such as menus.
    if (QApplication::activePopupWidget()) return true;
    // A list shown without taking the activation is no popup to Qt, so it is recognized by its
    // traits: a visible top-level item view with that attribute.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<QAbstractItemView*>(w) && w->testAttribute(Qt::WA_ShowWithoutActivating))
            return true;
    return false;
}

// Both events go straight to the widget without a hit test, so what lies over it does not matter;
// WindowClick is the variant that lets Qt choose.
void Click(TWinControl* c, int x, int y) {
    // The press may free c; the release still goes to its window, as Qt would send it.
    QPointer<QWidget> w = W(c);
    SendMouseTo(w, QEvent::MouseButtonPress, x, y, Left, Qt::LeftButton);
    if (w) SendMouseTo(w, QEvent::MouseButtonRelease, x, y, Left, Qt::NoButton);
}

void ProcessEvents() {
    QCoreApplication::processEvents();
    // Plain event processing can leave objects marked with deleteLater alive, since Qt ties those
    // deletions to the event loop level. Sending them explicitly frees them now, and the pass
    // after this one delivers what their destruction posted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Climbs from the control's widget to the nearest window or widget marked with zvControl, the
// starting widget included, and resizes that. The size excludes any frame the window system adds.
void UserResize(TWinControl* c, int w, int h) {
    W(c);
    // The frame of a form, else the control's own window.
    QWidget* f = c->Widget();
    while (f && !f->isWindow() && !f->property("zvControl").isValid()) f = f->parentWidget();
    if (f && f->isWindow()) f->resize(w, h);
    else if (f) f->resize(w, h);
    // Lets posted layout and resize work finish, so that a test can read the new geometry at once.
    QCoreApplication::processEvents();
}

// The first matching widget class decides which text is read. A button's text keeps its '&' marks,
// and a widget of none of these classes gives the title of the frame it sits in.
AnsiString WidgetText(TWinControl* c) {
    QWidget* w = W(c);
    if (auto* le = qobject_cast<QLineEdit*>(w)) return FromQString(le->text());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return FromQString(b->text());
    if (auto* cb = qobject_cast<QComboBox*>(w)) return FromQString(cb->currentText());
    if (auto* te = qobject_cast<QTextEdit*>(w)) return FromQString(te->toPlainText());
    // A form: the title of its frame (a top-level window or an MDI sub-window).
    return FromQString(FrameOf(w)->windowTitle());
}

// Judges by the window flags alone: a frame with the frameless hint has no title bar from the
// system, even when it draws one itself.
bool WindowHasSystemTitleBar(TWinControl* c) {
    return !(FrameOf(W(c))->windowFlags() & Qt::FramelessWindowHint);
}

// A sub-window's title is drawn inside the program, so it comes back as set; only top-level titles
// get the program name added.
AnsiString WindowSystemTitle(TWinControl* c) {
    QWidget* f = FrameOf(W(c));
    QString title = f->windowTitle();
    if (qobject_cast<QMdiSubWindow*>(f)) return FromQString(title);
    // Qt's rule for top-level titles: a display name set by the program is appended.
    const QString shown = QGuiApplication::applicationDisplayName();
    // Qt answers with the application name when no display name was set, so equality means there
    // is nothing to append. With display name "App" a title "Doc" gains a dash and "App", while
    // one already ending in "App" stays as it is.
    if (shown != QCoreApplication::applicationName() && !title.endsWith(shown))
        title += QString::fromUtf8(" \xe2\x80\x94 ") + shown;
    return FromQString(title);
}

// Gives the text as drawn, so a password field yields its mask characters where WidgetText yields
// the real text. Other controls give an empty string.
AnsiString WidgetDisplayText(TWinControl* c) {
    auto* le = qobject_cast<QLineEdit*>(W(c));
    return le ? FromQString(le->displayText()) : AnsiString();
}

// Combines the style flags of the one character at index at. The result 0 means a plain character
// or a control that is no plain text editor.
TFontStyles WidgetCharStyle(TWinControl* c, int at) {
    auto* te = qobject_cast<QPlainTextEdit*>(W(c));
    if (!te) return 0;
    QTextCursor cursor(te->document());
    cursor.setPosition(at + 1);  // a cursor's format is the character's before it
    const QFont f = cursor.charFormat().font();
    return (f.bold() ? fsBold : 0) | (f.italic() ? fsItalic : 0) | (f.underline() ? fsUnderline : 0) |
           (f.strikeOut() ? fsStrikeOut : 0);
}

// Opens the list, counts the rows that lie wholly inside it and closes it again; a row cut by the
// edge does not count. With 30 items and room for 8 whole rows the answer is 8. A control that is
// no combo box gives -1.
int ComboDropDownRows(TWinControl* c) {
    auto* cb = qobject_cast<QComboBox*>(W(c));
    if (!cb) return -1;
    cb->showPopup();
    // The popup has to be laid out before its rows are measured, so pending events run first.
    QApplication::processEvents();
    QAbstractItemView* view = cb->view();
    const QRect shown = view->viewport()->rect();
    int rows = 0;
    for (int i = 0; i < cb->count(); ++i)
        if (shown.contains(view->visualRect(cb->model()->index(i, 0)))) ++rows;
    cb->hidePopup();
    QApplication::processEvents();
    return rows;
}

// Pictures only the list's viewport, without its frame or scroll bar. For a control that is no
// combo box, out is left alone.
void GrabComboDropDown(TWinControl* c, TBitmap& out) {
    auto* cb = qobject_cast<QComboBox*>(W(c));
    if (!cb) return;
    cb->showPopup();
    QApplication::processEvents();
    SetBitmapImage(&out, cb->view()->viewport()->grab().toImage());
    cb->hidePopup();
    QApplication::processEvents();
}

// Visibility is judged relative to the parent, so a control on a form that was not shown yet still
// counts as visible unless it was hidden itself.
bool WidgetVisible(TWinControl* c) { return W(c)->isVisibleTo(W(c)->parentWidget() ? W(c)->parentWidget() : W(c)) && !W(c)->isHidden(); }
// A mask test, because Qt's strong and wheel policies contain the click bit as well; a policy of
// tab focus alone gives false.
bool WidgetTakesClickFocus(TWinControl* c) { return (W(c)->focusPolicy() & Qt::ClickFocus) != 0; }
// Qt also reports a widget as disabled when one of its ancestors is.
bool WidgetEnabled(TWinControl* c) { return W(c)->isEnabled(); }

TRect WidgetGeometry(TWinControl* c) { return FromQRect(W(c)->geometry()); }

int WidgetFontPixelSize(TWinControl* c) {
    QFont f = W(c)->font();
    // A font set in points reports a pixel size of -1, so its size is converted at 96 dots per
    // inch and rounded: 9 points give 12 pixels, 10 points give 13.
    return f.pixelSize() > 0 ? f.pixelSize() : int(f.pointSizeF() * 96 / 72 + 0.5);
}

bool WidgetChecked(TWinControl* c) {
    auto* b = qobject_cast<QAbstractButton*>(W(c));
    return b && b->isChecked();
}

// -2 marks a control that is no combo box, since -1 is Qt's own answer for no item chosen.
int WidgetComboIndex(TWinControl* c) {
    auto* cb = qobject_cast<QComboBox*>(W(c));
    return cb ? cb->currentIndex() : -2;
}

// -1 keeps a control that is no combo box apart from an empty one, which gives 0.
int WidgetComboCount(TWinControl* c) {
    auto* cb = qobject_cast<QComboBox*>(W(c));
    return cb ? cb->count() : -1;
}

// Replaces the whole text as program code would, so Qt reports a change of text but no edit by the
// user.
void SetWidgetText(TWinControl* c, const AnsiString& textCP949) {
    if (auto* le = qobject_cast<QLineEdit*>(W(c))) le->setText(ToQString(textCP949));
}

// Inserts at the cursor and replaces a selection, subject to the field's own length limit and
// validator.
void InsertText(TWinControl* c, const AnsiString& textCP949) {
    if (auto* le = qobject_cast<QLineEdit*>(W(c))) le->insert(ToQString(textCP949));
}

// Counts every widget of the process, Qt's internal ones included, so only the difference between
// two counts tells whether something leaked.
int LiveControlWidgets() { return int(QApplication::allWidgets().size()); }

// bar 0 is the horizontal bar and other values the vertical one. The two directions differ in
// size: forward moves a page, otherwise one single step back. False means the control has no such
// bar showing.
bool TriggerScroll(TWinControl* c, int bar, bool pageForward) {
    Qt::Orientation o = bar == 0 ? Qt::Horizontal : Qt::Vertical;
    // Only direct children are searched, so that a bar of a nested control is not scrolled by
    // mistake.
    for (QScrollBar* sb : W(c)->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly)) {
        if (sb->orientation() != o || sb->isHidden()) continue;
        // A triggered action passes through the slider's action signal like a user's click, which
        // setting the value directly would not.
        sb->triggerAction(pageForward ? QAbstractSlider::SliderPageStepAdd
                                      : QAbstractSlider::SliderSingleStepSub);
        return true;
    }
    return false;
}

void Grab(TWinControl* c, TBitmap& out) {
    QPixmap pm = W(c)->grab();
    SetBitmapImage(&out, pm.toImage());
}

namespace {
// For a form the frame comes from its widget link, so there is no climbing through parents as in
// the overload above.
QWidget* FrameOf(TCustomForm* f) {
    f->HandleNeeded();
    return TWidgetLink::Of(f)->frame.data();
}
}  // namespace

// Sends the close event alone. Unlike QWidget::close, nothing here hides the frame afterwards, so
// what happens is what the event's handler does.
void WindowSystemClose(TCustomForm* f) {
    QCloseEvent e;
    QCoreApplication::sendEvent(FrameOf(f), &e);
}

// Resizes the native window instead of the widget, so the new size reaches the widget from
// outside, as when the user drags the border. The window must already exist.
void WindowSystemResize(TCustomForm* f, int w, int h) { FrameOf(f)->windowHandle()->resize(w, h); }

TWindowSizes WindowSizes(TCustomForm* f) {
    QWindow* win = FrameOf(f)->windowHandle();
    TWindowSizes s;
    // A frame without a native window yet gives the default sizes.
    if (!win) return s;
    s.size = {win->width(), win->height()};
    s.least = {win->minimumWidth(), win->minimumHeight()};
    s.most = {win->maximumWidth(), win->maximumHeight()};
    return s;
}

void WindowSystemState(TCustomForm* f, TWindowState s) {
    const Qt::WindowState state = s == wsMaximized ? Qt::WindowMaximized
                                  : s == wsMinimized ? Qt::WindowMinimized
                                                     : Qt::WindowNoState;
    // Replaces the whole state of the native window, as a window manager would; a state other than
    // maximized or minimized means normal. The window must already exist.
    FrameOf(f)->windowHandle()->setWindowStates(state);
}

void GrabFrame(TCustomForm* f, TBitmap& out) {
    QPixmap pm = FrameOf(f)->grab();
    // Converting to RGB32 drops the alpha channel, so pictures compare by colour alone. The
    // system's own title bar is not part of the grab.
    SetBitmapImage(&out, pm.toImage().convertToFormat(QImage::Format_RGB32));
}

void FrameMouse(TCustomForm* f, int kind, int x, int y, Button b) {
    // kind is the index here: 0 move, 1 press, 2 release, 3 double click.
    static const QEvent::Type types[] = {QEvent::MouseMove, QEvent::MouseButtonPress,
                                         QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick};
    const Qt::MouseButton button = b == Left ? Qt::LeftButton : Qt::RightButton;
    // Kept between calls, and for all forms together: after a press the following moves carry the
    // button and look like a drag, until a call with kind 2 clears it.
    static Qt::MouseButtons held;
    if (kind == 1 || kind == 3) held = button;
    if (kind == 2) held = Qt::NoButton;
    // The mask keeps the index inside the four entries.
    SendMouseTo(FrameOf(f), types[kind & 3], x, y, b, held);
}

// Takes a screen point plus the place the frame had when the event arose, to imitate an event that
// reaches a frame which has moved since. With the frame once at (100, 50), the point (130, 60) is
// delivered as local (30, 10) wherever the frame is now.
void FrameMouseLagging(TCustomForm* f, int kind, int x, int y, int wasX, int wasY) {
    static const QEvent::Type types[] = {QEvent::MouseMove, QEvent::MouseButtonPress,
                                         QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick};
    const QEvent::Type t = types[kind & 3];
    const Qt::MouseButton button = t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    // Apart from the release, each kind reports the left button as held, so a move here is always
    // part of a drag.
    const Qt::MouseButtons held = kind == 2 ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(t, QPointF(x - wasX, y - wasY), QPointF(x, y), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(FrameOf(f), &e);
}

// Sends only the notice to the frame; which window Qt regards as active does not change.
// ApplicationActivation goes further.
void FrameActivation(TCustomForm* f, bool active) {
    QEvent e(active ? QEvent::WindowActivate : QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(FrameOf(f), &e);
}

// The form matters only when activating; deactivating leaves no window active.
void ApplicationActivation(TCustomForm* f, bool active) {
    // The toolkit's own steps for a change of the focus window to none or back: the active
    // window, then the application's state and its (de)activation event.
    QApplication::setActiveWindow(active ? FrameOf(f)->window() : nullptr);
    QApplicationStateChangeEvent state(active ? Qt::ApplicationActive : Qt::ApplicationInactive);
    QCoreApplication::sendEvent(qApp, &state);
    QEvent change(active ? QEvent::ApplicationActivate : QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(qApp, &change);
    QCoreApplication::processEvents();
}

// index addresses the menu's whole action list, so separators and hidden entries count. True means
// that an entry was addressed: Qt ignores the trigger of a disabled one.
bool ChooseFromOpenPopup(int index) {
    auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!m || index < 0 || index >= m->actions().size()) return false;
    QAction* a = m->actions()[index];
    a->trigger();
    m->hide();
    return true;
}

namespace {
// The frame a window's Motif hints give it.
TWindowLook LookOfHints(const QWidget* w) {
    // A button counts only when its function is allowed and its decoration is asked for. Functions
    // 2+8 with decorations 4+8+32 give a title, a minimize button and a sizeable border, but
    // neither close nor maximize.
    const TMotifHints h = FrameMotifHints(w);
    TWindowLook look;
    look.title = h.Decorations & 8;
    look.close = (h.Functions & 32) && (h.Decorations & 16);
    look.minimize = (h.Functions & 8) && (h.Decorations & 32);
    look.maximize = (h.Functions & 16) && (h.Decorations & 64);
    look.sizeable = (h.Functions & 2) && (h.Decorations & 4);
    look.width = w->width();
    return look;
}
}  // namespace

// The text must match the button's exactly, '&' included. The first match is clicked, and its
// handlers have run on return.
bool AnswerOpenMessageBox(const AnsiString& buttonTextCP949) {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return false;
    for (QAbstractButton* b : box->buttons())
        if (b->text() == ToQString(buttonTextCP949)) {
            b->click();
            // Returns at once, since the click may have closed the box and the list of its buttons
            // must not be used any further.
            return true;
        }
    return false;
}

bool TypeIntoOpenMessageBox(int qtKey, const AnsiString& textCP949, unsigned mods) {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return false;
    // The key goes to the child that would get it from the keyboard, or to the box itself when no
    // child has the focus.
    QWidget* to = box->focusWidget() ? box->focusWidget() : box;
    QKeyEvent e(QEvent::KeyPress, qtKey, QtMods(mods), ToQString(textCP949));
    QCoreApplication::sendEvent(to, &e);
    return true;
}

bool OpenMessageBoxLook(TWindowLook& out) {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Without hints there is nothing to judge the frame by, so out is left untouched.
    if (!box || FrameMotifHints(box).Flags == 0) return false;
    out = LookOfHints(box);
    if (box->windowFlags().testFlag(Qt::FramelessWindowHint)) {
        // A box that draws its own title bar: the caption band's colour across its top.
        out.drawn = true;
        const QImage picture = box->grab().toImage();
        // A point near the top left corner, where a drawn caption band shows its plain colour.
        const QColor band = picture.pixelColor(4, 8);
        // Allows small differences: the three channel distances are added and must stay below 24,
        // so a colour off by 4 in each channel (12 in all) still matches.
        auto near = [&band](TColor c) {
            const QColor q = ToQColor(c);
            return std::abs(band.red() - q.red()) + std::abs(band.green() - q.green()) + std::abs(band.blue() - q.blue()) < 24;
        };
        // Overrides what the hints said; both colours count, as the box may be drawn active or
        // inactive.
        out.title = near(clActiveCaption) || near(clInactiveCaption);
    }
    // The caption is measured in bold, so the width can be compared with the room the box gives
    // its title.
    QFont font = box->font();
    font.setBold(true);
    out.captionWidth = QFontMetrics(font).horizontalAdvance(box->windowTitle());
    return true;
}

// Modal and active are separate things to Qt: a box can block the program while another window, or
// none, is active.
bool MessageBoxIsActive() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return box && QApplication::activeWindow() == box;
}

std::vector<AnsiString> OpenMessageBoxButtons() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return {};
    QList<QAbstractButton*> buttons = box->buttons();
    // Gives the order the user sees, from left to right, whatever order Qt lists the buttons in.
    // Positions are mapped to the box because the buttons sit in a container of their own.
    std::stable_sort(buttons.begin(), buttons.end(), [box](QAbstractButton* a, QAbstractButton* b) {
        return a->mapTo(box, QPoint()).x() < b->mapTo(box, QPoint()).x();
    });
    std::vector<AnsiString> out;
    for (QAbstractButton* b : buttons)
        if (b->isVisible()) out.push_back(FromQString(b->text()));
    return out;
}

namespace {
// The mouse at a screen point through the window system's queue (delivered at once), as the
// platform plug-in hands the display's events on to the top-level window: Qt's own dispatch
// follows, with its enter, leave and button bookkeeping. A second apart each, so that no two
// presses make a double click.
void WindowSystemMouse(QWidget* top, int kind, const QPointF& global) {
    top->winId();
    QWindow* win = top->windowHandle();
    if (!win) return;
    // Shared by all callers, since there is one mouse: a press leaves the left button down, so
    // later moves are drags until a release.
    static Qt::MouseButtons held;
    static int time = 0;
    time += 1000;
    const QEvent::Type type = kind == 1 ? QEvent::MouseButtonPress : kind == 2 ? QEvent::MouseButtonRelease : QEvent::MouseMove;
    if (kind == 1) held = Qt::LeftButton;
    if (kind == 2) held = Qt::NoButton;
    ::qt_handleMouseEvent(win, win->mapFromGlobal(global), global, held, kind == 0 ? Qt::NoButton : Qt::LeftButton, type,
                          Qt::NoModifier, time);
    // Runs what the handlers posted, so a box may be gone when this returns; callers guard their
    // pointers between steps.
    QCoreApplication::processEvents();
}
}  // namespace

bool CloseOpenMessageBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // close() gives false when the box ignores the request, as QMessageBox does when it has no
    // button to stand for Escape.
    return box && box->close();
}

bool OpenMessageBoxRect(TRect& out) {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return false;
    // Screen coordinates, with the frame of the window system included.
    const QRect g = box->frameGeometry();
    out = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    return true;
}

bool OpenMessageBoxButtonRect(const AnsiString& buttonTextCP949, TRect& out, bool& clickable) {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return false;
    for (QAbstractButton* b : box->buttons())
        if (b->text() == ToQString(buttonTextCP949)) {
            const QPoint at = b->mapToGlobal(QPoint(0, 0));
            out = {at.x(), at.y(), at.x() + b->width(), at.y() + b->height()};
            // The visible region is checked too, because a button can be shown and enabled and yet
            // be cut off entirely by its parents.
            clickable = b->isVisible() && b->isEnabled() && !b->visibleRegion().isEmpty();
            return true;
        }
    return false;
}

// The rectangle is in the box's own coordinates, unlike that of OpenMessageBoxRect, which is on
// the screen.
bool OpenMessageBoxText(AnsiString& text, TRect& shown, bool& scrolls) {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Qt's own object name for the label that holds a message box's text.
    auto* label = box ? box->findChild<QLabel*>("qt_msgbox_label") : nullptr;
    if (!label) return false;
    // Carriage returns are dropped, so a text with Windows line ends compares equal to one with
    // plain line feeds.
    text = FromQString(label->text().remove(u'\r'));
    // A text longer than the screen holds scrolls in an area that took the label's place.
    auto* area = box->findChild<QScrollArea*>();
    QWidget* field = area ? static_cast<QWidget*>(area) : label;
    const QRect g(field->mapTo(box, QPoint(0, 0)), field->size());
    shown = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    // The bar must both show and have a range to move in.
    scrolls = area && area->verticalScrollBar()->isVisible() && area->verticalScrollBar()->maximum() > 0;
    return true;
}

bool OpenMessageBoxCloseBoxPoint(TPoint& out) {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // A box that draws its own title bar records its close box in this property; for others the
    // rectangle is empty and the answer is false. The point is in box coordinates, as
    // OpenMessageBoxMouse expects.
    const QRect r = box ? box->property("zvCloseBox").toRect() : QRect();
    if (r.isEmpty()) return false;
    out = {r.center().x(), r.center().y()};
    return true;
}

bool OpenMessageBoxMouse(int kind, int x, int y) {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return false;
    WindowSystemMouse(box, kind, box->mapToGlobal(QPointF(x, y)));
    return true;
}

bool DragOpenMessageBox(int x, int y, int dx, int dy) {
    // Each step runs events and may close the box, so the pointer is guarded and checked before
    // the next one.
    QPointer<QMessageBox> box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return false;
    const QPointF from = box->mapToGlobal(QPointF(x, y));
    const int steps = 6;
    WindowSystemMouse(box, 0, from);
    if (box) WindowSystemMouse(box, 1, from);
    // Points are counted from the start on the screen, so the box moving under the mouse does not
    // shift them. Whole-number division still ends exactly at the target: dx 10 gives 1, 3, 5, 6,
    // 8, 10.
    for (int i = 1; i <= steps && box; ++i) WindowSystemMouse(box, 0, from + QPointF(dx * i / steps, dy * i / steps));
    if (box) WindowSystemMouse(box, 2, from + QPointF(dx, dy));
    return true;
}

namespace {
// Null also while something else is modal on top of the dialog, such as a question it asks.
QFileDialog* OpenFileDialog() { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); }

// A key pressed and released through the window system's queue (delivered at once).
void WindowSystemKey(QWidget* top, int key, const QString& text) {
    // The window must exist natively before keys can be handed to it; Qt then finds the focused
    // widget by itself.
    top->winId();
    QWindow* win = top->windowHandle();
    if (!win) return;
    ::qt_handleKeyEvent(win, QEvent::KeyPress, key, Qt::NoModifier, text, false, 1);
    ::qt_handleKeyEvent(win, QEvent::KeyRelease, key, Qt::NoModifier, text, false, 1);
    QCoreApplication::processEvents();
}

QPushButton* AcceptButton(QFileDialog* dlg) {
    // Found by the name Qt's own dialog gives its button row. A dialog for opening has an Open
    // button and one for saving a Save button, so one is tried after the other.
    auto* box = dlg->findChild<QDialogButtonBox*>("buttonBox");
    if (!box) return nullptr;
    QPushButton* b = box->button(QDialogButtonBox::Open);
    return b ? b : box->button(QDialogButtonBox::Save);
}
}  // namespace

bool TypeIntoOpenFileDialog(const AnsiString& textCP949) {
    for (const QChar ch : ToQString(textCP949)) {
        // Looked up again for each character, since a key may close the dialog or bring up
        // another.
        QPointer<QFileDialog> dlg = OpenFileDialog();
        if (!dlg) return false;
        // Qt's key code of a printable character is its upper-case code.
        WindowSystemKey(dlg, int(ch.toUpper().unicode()), QString(ch));
    }
    // True only if the dialog survived the typing; with an empty text it just tells whether one is
    // open.
    return OpenFileDialog() != nullptr;
}

bool KeyIntoOpenFileDialog(int qtKey) {
    QFileDialog* dlg = OpenFileDialog();
    if (!dlg) return false;
    // Return carries a carriage return as its text, as the real key does; other keys carry none,
    // so characters belong in TypeIntoOpenFileDialog.
    WindowSystemKey(dlg, qtKey, qtKey == Qt::Key_Return ? QStringLiteral("\r") : QString());
    return true;
}

bool ClickOpenFileDialogAccept() {
    QPointer<QFileDialog> dlg = OpenFileDialog();
    QPushButton* button = dlg ? AcceptButton(dlg) : nullptr;
    if (!button) return false;
    // Taken before the first step, because the button may be gone once events have run.
    const QPointF at = button->mapToGlobal(QPointF(button->rect().center()));
    for (int kind : {0, 1, 2})
        if (dlg) WindowSystemMouse(dlg, kind, at);
    return true;
}

// Unlike ClickOpenFileDialogAccept, no events are processed between press and release, so work
// posted by the press has not run when the release arrives.
bool QuickClickOpenFileDialogAccept() {
    QPointer<QFileDialog> dlg = OpenFileDialog();
    QPushButton* button = dlg ? AcceptButton(dlg) : nullptr;
    if (!button) return false;
    const QPointF at = button->mapToGlobal(QPointF(button->rect().center()));
    QWindow* win = dlg->windowHandle();
    if (!win) return false;
    WindowSystemMouse(dlg, 0, at);
    // Both delivered at once, whichever window the press goes to; far in time from any other.
    static int time = 500000000;
    // Successive calls lie 100000 ms apart, so two of them are not taken for a double click.
    time += 100000;
    QPointer<QWindow> guard(win);
    ::qt_handleMouseEvent(win, win->mapFromGlobal(at), at, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
                          Qt::NoModifier, time);
    // The press may destroy the window; the release follows 80 ms later by the event's clock only
    // if it is still there.
    if (guard)
        ::qt_handleMouseEvent(win, win->mapFromGlobal(at), at, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease,
                              Qt::NoModifier, time + 80);
    QCoreApplication::processEvents();
    return true;
}

bool OpenFileDialogLook(TFileDialogLook& out) {
    QFileDialog* dlg = OpenFileDialog();
    if (!dlg) return false;
    // Starts from an empty answer, so a part the dialog lacks leaves its field at the default.
    out = {};
    out.folder = NativeToAnsiPath(dlg->directory().absolutePath().toStdString());
    if (auto* tree = dlg->findChild<QTreeView*>("treeView")) {
        const QModelIndex root = tree->rootIndex();
        // Rows the view hides are skipped. Qt's file model fills in the background, so a test
        // asking too early may see fewer names.
        for (int r = 0; r < tree->model()->rowCount(root); ++r)
            if (!tree->isRowHidden(r, root)) out.listed.push_back(FromQString(tree->model()->index(r, 0, root).data().toString()));
        // Sorted here, so the result does not depend on the column the view is sorted by.
        std::sort(out.listed.begin(), out.listed.end());
    }
    if (auto* edit = dlg->findChild<QLineEdit*>("fileNameEdit")) {
        out.nameField = FromQString(edit->text());
        out.nameFieldTakesInput = QGuiApplication::focusObject() == edit;
    }
    QPushButton* button = AcceptButton(dlg);
    out.acceptEnabled = button && button->isEnabled();
    return true;
}

void MouseEnter(TWinControl* c) {
    QWidget* w = W(c);
    QEnterEvent e(QPointF(1, 1), QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)));
    QCoreApplication::sendEvent(w, &e);
}

void MouseLeave(TWinControl* c) {
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(W(c), &e);
}

namespace {
// Starts at the form's own widget and climbs; null means that the form is not shown as an MDI
// child.
QMdiSubWindow* SubWindowOf(TCustomForm* child) {
    for (QWidget* w = W(child); w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) return sub;
    return nullptr;
}

// Whether the sub-window's system menu lets one choose the entry (by its name).
bool MenuEntryShown(QMdiSubWindow* sub, const char* name) {
    // Entry states are refreshed first, as they may lag behind the window. Entries are matched by
    // object name, which does not change with the wording of the menu.
    UpdateMdiSystemMenu(sub);
    for (QAction* a : sub->systemMenu()->actions())
        if (a->objectName() == QLatin1String(name)) return a->isVisible() && a->isEnabled();
    return false;
}
}  // namespace

TColor SubWindowIconColor(TCustomForm* child) {
    QWidget* w = W(child);
    while (w && !qobject_cast<QMdiSubWindow*>(w)) w = w->parentWidget();
    if (!w) return clNone;
    const QImage icon = w->windowIcon().pixmap(16, 16).toImage();
    if (icon.isNull()) return clNone;
    // Samples the middle of the 16 by 16 picture; clNone stands both for a missing icon and for a
    // form that is no MDI child.
    const QColor c = icon.pixelColor(8, 8);
    return TColor(RGB(c.red(), c.green(), c.blue()));
}

// Answers for top-level forms only; SubWindowLook serves MDI children. On false, out is left
// unchanged.
bool WindowLook(TCustomForm* f, TWindowLook& out) {
    QWidget* frame = W(f) ? W(f)->window() : nullptr;
    if (!frame || SubWindowOf(f)) return false;
    if (frame->windowFlags().testFlag(Qt::FramelessWindowHint)) {
        // A frame the form draws: what its hit test answers on the caption band and the edge.
        if (!f->OwnFrame()) return false;
        auto hit = [&](int x, int y) {
            const QPoint g = frame->mapToGlobal(QPoint(x, y));
            // The message takes screen coordinates, hence the mapping above.
            return int(f->Perform(WM_NCHITTEST, 0, MakeLParam(g.x(), g.y())));
        };
        out = TWindowLook{};
        out.drawn = true;
        // Probes at mid-width and about half the caption's height: a client area starting at 30 is
        // tested at y 16.
        out.title = hit(frame->width() / 2, f->OwnClientRect().Top / 2 + 1) == HTCAPTION;
        out.sizeable = hit(0, frame->height() / 2) == HTLEFT;
        out.width = frame->width();
        return true;
    }
    if (FrameMotifHints(frame).Flags == 0) return false;
    out = LookOfHints(frame);
    return true;
}

bool SubWindowLook(TCustomForm* child, TSubWindowLook& out) {
    QMdiSubWindow* sub = SubWindowOf(child);
    if (!sub) return false;
    // The sub-window keeps its title bar in its top margin, so the margin gives the height.
    out.titleHeight = sub->contentsMargins().top();
    out.left = sub->x();
    out.top = sub->y();
    out.areaHeight = sub->mdiArea() ? sub->mdiArea()->viewport()->height() : 0;
    // Buttons are judged by the system menu: an entry that is missing, hidden or disabled counts
    // as no button.
    out.close = MenuEntryShown(sub, "zvSysClose");
    out.minimize = MenuEntryShown(sub, "zvSysMinimize");
    out.maximize = MenuEntryShown(sub, "zvSysMaximize");
    out.frameless = sub->windowFlags().testFlag(Qt::FramelessWindowHint);
    // A frameless sub-window has no border to drag.
    out.sizeable = !out.frameless && sub->minimumSize() != sub->maximumSize();
    out.visible = sub->isVisible();
    out.width = sub->width();
    out.height = sub->height();
    out.areaWidth = sub->mdiArea() ? sub->mdiArea()->viewport()->width() : 0;
    return true;
}

// Hidden entries are left out and separators come back as "-". A form without a sub-window or menu
// gives an empty list.
std::vector<TSystemMenuEntry> SubWindowSystemMenu(TCustomForm* child) {
    std::vector<TSystemMenuEntry> out;
    QMdiSubWindow* sub = SubWindowOf(child);
    if (!sub || !sub->systemMenu()) return out;
    QMenu* menu = sub->systemMenu();
    // As it is about to open.
    emit menu->aboutToShow();
    for (QAction* a : menu->actions())
        if (a->isVisible()) out.push_back({a->isSeparator() ? AnsiString("-") : FromQString(a->text()), a->isEnabled()});
    return out;
}

bool ChooseSubWindowSystemMenu(TCustomForm* child, const AnsiString& textCP949) {
    QMdiSubWindow* sub = SubWindowOf(child);
    if (!sub || !sub->systemMenu()) return false;
    // Emitted so that whoever updates the menu on opening does so before the entries are examined.
    emit sub->systemMenu()->aboutToShow();
    for (QAction* a : sub->systemMenu()->actions())
        if (a->text() == ToQString(textCP949)) {
            // A user could not pick such an entry, so it is refused instead of triggered.
            if (!a->isEnabled() || !a->isVisible()) return false;
            a->trigger();
            QApplication::processEvents();
            return true;
        }
    return false;
}

namespace {
// Where a title-bar part of the sub-window sits, in its coordinates (whether it has the button
// or not).
QPoint SubWindowPartAt(QMdiSubWindow* sub, SubWindowButton button) {
    // Rebuilds the style's description of the title bar and asks the style where the part lies, so
    // the point follows the style in use.
    QStyleOptionTitleBar opt;
    opt.initFrom(sub);
    const Qt::WindowFlags wanted = button == CloseButton      ? Qt::WindowSystemMenuHint
                                   : button == MinimizeButton ? Qt::WindowMinimizeButtonHint
                                                              : Qt::WindowMaximizeButtonHint;
    const QStyle::SubControl part = button == CloseButton      ? QStyle::SC_TitleBarCloseButton
                                    : button == MinimizeButton ? QStyle::SC_TitleBarMinButton
                                                               : QStyle::SC_TitleBarMaxButton;
    // The button's own hint is added so that the style reserves a place for it even when the
    // window has no such button.
    opt.titleBarFlags = sub->windowFlags() | wanted | Qt::WindowTitleHint;
    opt.titleBarState = sub->windowState();
    opt.subControls = QStyle::SC_All;
    opt.rect = QRect(0, 0, sub->width(), sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, sub));
    return sub->style()->subControlRect(QStyle::CC_TitleBar, &opt, part, sub).center();
}
}  // namespace

// A screen point, fit for ScreenMouse; (0, 0) when the form is no MDI child.
TPoint SubWindowButtonPoint(TCustomForm* child, SubWindowButton button) {
    QMdiSubWindow* sub = SubWindowOf(child);
    if (!sub) return {};
    const QPoint g = sub->mapToGlobal(SubWindowPartAt(sub, button));
    return {g.x(), g.y()};
}

TPoint SubWindowCaptionPoint(TCustomForm* child) {
    QMdiSubWindow* sub = SubWindowOf(child);
    if (!sub) return {};
    QStyleOptionTitleBar opt;
    opt.initFrom(sub);
    // The real flags are used without additions, because the width of the label depends on the
    // buttons actually there.
    opt.titleBarFlags = sub->windowFlags();
    opt.titleBarState = sub->windowState();
    opt.subControls = QStyle::SC_All;
    opt.rect = QRect(0, 0, sub->width(), sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, sub));
    const QPoint g = sub->mapToGlobal(sub->style()->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarLabel, sub).center());
    return {g.x(), g.y()};
}

TRect SubWindowScreenRect(TCustomForm* child) {
    QMdiSubWindow* sub = SubWindowOf(child);
    if (!sub) return {};
    const QPoint g = sub->mapToGlobal(QPoint(0, 0));
    return {g.x(), g.y(), g.x() + sub->width(), g.y() + sub->height()};
}


// The control only selects the top-level window; x and y are screen coordinates, and 0, 1 and 2
// stand for move, press and release.
void ScreenMouse(TWinControl* c, int kind, int x, int y) { WindowSystemMouse(W(c)->window(), kind, QPointF(x, y)); }

void ScreenWheel(TWinControl* c, int x, int y, int delta) {
    QWidget* top = W(c)->window();
    const QPoint global(x, y);
    // Finds the innermost child under the point; over bare window area the window itself takes the
    // turn. delta is in raw units, 120 to a notch, not in notches as for WindowWheel.
    QWidget* under = top->childAt(top->mapFromGlobal(global));
    if (!under) under = top;
    // Spontaneous, as from the window system: Qt passes only such a turn on to the parents.
    QWheelEvent e(QPointF(under->mapFromGlobal(global)), QPointF(global), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    // (sendEvent would take that back, so the event goes to the application's notify, as the
    // toolkit's test library sends it.)
    QSpontaneKeyEvent::setSpontaneous(&e);
    QCoreApplication::instance()->notify(under, &e);
    QCoreApplication::processEvents();
}

void ScreenDrag(TWinControl* c, int x, int y, int dx, int dy) {
    // Handlers may destroy the control, so c is used again only while its widget lives.
    QPointer<QWidget> guard(W(c));
    const int steps = 5;
    ScreenMouse(c, 0, x, y);
    if (guard) ScreenMouse(c, 1, x, y);
    // Five steps counted from the start, the last exactly on the target: dx 12 gives 2, 4, 7, 9,
    // 12.
    for (int i = 1; i <= steps && guard; ++i) ScreenMouse(c, 0, x + dx * i / steps, y + dy * i / steps);
    if (guard) ScreenMouse(c, 2, x + dx, y + dy);
}

void ClickSubWindowButton(TCustomForm* child, SubWindowButton button) {
    QMdiSubWindow* sub = SubWindowOf(child);
    if (!sub) return;
    const QPoint p = SubWindowPartAt(sub, button);
    QPointer<QMdiSubWindow> guard(sub);
    // The move has to come first: QMdiSubWindow learns from it which title-bar part lies under the
    // mouse, and the press acts on that part.
    QMouseEvent move(QEvent::MouseMove, QPointF(p), sub->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(sub, &move);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), sub->mapToGlobal(QPointF(p)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    if (guard) QCoreApplication::sendEvent(sub, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), sub->mapToGlobal(QPointF(p)), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    if (guard) QCoreApplication::sendEvent(sub, &release);
}

namespace {
QMenuBar* FrameMenuBar(TCustomForm* frame) {
    QWidget* w = frame ? FrameOf(frame) : nullptr;
    // Only a direct child counts, so the menu bar of a form nested inside is not mistaken for the
    // frame's.
    return w ? w->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// Null both when the bar has no such child and when the child is hidden, so callers can treat the
// two alike.
QWidget* ShownMenuBarChild(QMenuBar* bar, const char* name) {
    auto* w = bar ? bar->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
    return w && w->isVisible() ? w : nullptr;
}
}  // namespace

TMdiMenuLook MdiMenuLook(TCustomForm* frame) {
    TMdiMenuLook look;
    QMenuBar* bar = FrameMenuBar(frame);
    if (!bar) return look;
    look.barHeight = bar->height();
    look.icon = ShownMenuBarChild(bar, "zvMdiSystemMenu");
    look.minimize = ShownMenuBarChild(bar, "zvMdiMinimize");
    look.restore = ShownMenuBarChild(bar, "zvMdiRestore");
    look.close = ShownMenuBarChild(bar, "zvMdiClose");
    return look;
}

// A value other than minimize and restore means close. False tells that the button is not showing.
bool ClickMdiMenuButton(TCustomForm* frame, MdiMenuButton button) {
    const char* name = "zvMdiClose";
    if (button == MdiMinimize) name = "zvMdiMinimize";
    else if (button == MdiRestore) name = "zvMdiRestore";
    QWidget* b = ShownMenuBarChild(FrameMenuBar(frame), name);
    if (!b) return false;
    const QPointF p(b->width() / 2.0, b->height() / 2.0);
    QPointer<QWidget> guard(b);
    QMouseEvent press(QEvent::MouseButtonPress, p, b->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(b, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, b->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    if (guard) QCoreApplication::sendEvent(b, &release);
    // Deferred deletions run here as well, so a child closed by the click is gone when the call
    // returns.
    ProcessEvents();
    return true;
}

bool ActionExists(TMenuItem* i) { return i->Action() != nullptr; }
bool ActionEnabled(TMenuItem* i) { return i->Action() && i->Action()->isEnabled(); }
bool ActionVisible(TMenuItem* i) { return i->Action() && i->Action()->isVisible(); }
bool ActionChecked(TMenuItem* i) { return i->Action() && i->Action()->isChecked(); }
AnsiString ActionText(TMenuItem* i) { return i->Action() ? FromQString(i->Action()->text()) : AnsiString(); }
// Reports the entry as pointed at without triggering it or opening a submenu.
void HoverAction(TMenuItem* i) {
    if (QAction* a = i->Action()) a->hover();
}

void OpenAndCloseSubMenu(TMenuItem* parent) {
    QAction* a = parent->Action();
    if (!a || !a->menu()) return;
    // popup() returns at once, where exec() would wait for a choice; handlers that run on opening
    // still get their turn.
    a->menu()->popup(QPoint(0, 0));
    QApplication::processEvents();
    a->menu()->hide();
    QApplication::processEvents();
}

void TriggerAction(TMenuItem* i) {
    if (i->Action()) i->Action()->trigger();
}

// -1 means there is no menu bar; 0 is a bar without entries. Separators and hidden entries are
// counted.
int MenuBarActionCount(TCustomForm* f) {
    if (!f->Menu() || !f->Menu()->MenuBar()) return -1;
    return int(f->Menu()->MenuBar()->actions().size());
}

// Sits in front of the application object and takes over each queued call sent to it, treating it
// as a wake from a worker thread. Normally it answers by running CheckSynchronize; while holding
// it only counts, so a test can look at the moment between wake and work.
struct TThreadWakes::TFilter : QObject {
    bool Holding = false;
    int Held = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != QCoreApplication::instance() || event->type() != QEvent::MetaCall) return false;
        if (Holding) ++Held;
        else CheckSynchronize();
        // Consumed in both cases: a held wake is not delivered later, and its work waits for
        // another CheckSynchronize.
        return true;
    }
};

// The application object must exist already, since the filter is installed on it.
TThreadWakes::TThreadWakes() : filter_(std::make_unique<TFilter>()) {
    QCoreApplication::instance()->installEventFilter(filter_.get());
}

TThreadWakes::~TThreadWakes() {
    // The application may have ended first, and then there is nothing left to detach from.
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(filter_.get());
}

// Nothing here switches holding off again, so it lasts as long as the object.
void TThreadWakes::Hold() { filter_->Holding = true; }

int TThreadWakes::Held() const { return filter_->Held; }

// Call Hold first: otherwise the count stays 0 and the wait does not end. It sleeps between events
// instead of spinning, and returns at once if a wake was already counted.
void TThreadWakes::WaitForOneHeld() {
    while (filter_->Held == 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace qtdrv

