#pragma once
// Drives controls the way Qt delivers input: synthesized Qt events sent to a control's
// window, and a look at what its widget holds. The test files stay free of Qt headers
// (and so keep CP949 literals); only QtDriver.cpp talks to Qt.
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"

namespace qtdrv {

// Qt key codes the tests type (checked against Qt's own in QtDriver.cpp).
constexpr int Key_A = 0x41;
constexpr int Key_1 = 0x31;
constexpr int Key_X = 0x58;
constexpr int Key_Space = 0x20;
constexpr int Key_Escape = 0x01000000;
constexpr int Key_Tab = 0x01000001;
constexpr int Key_Backspace = 0x01000003;
constexpr int Key_Return = 0x01000004;
constexpr int Key_Delete = 0x01000007;
constexpr int Key_Home = 0x01000010;
constexpr int Key_Left = 0x01000012;
constexpr int Key_Down = 0x01000015;
constexpr int Key_PageUp = 0x01000016;
constexpr int Key_F5 = 0x01000034;
constexpr int Key_Comma = 0x2c;
constexpr int Key_Asterisk = 0x2a;
constexpr int Key_Unknown = 0x01ffffff;
constexpr int Key_O = 0x4f;

enum Mods : unsigned { NoMod = 0, Shift = 1, Ctrl = 2, Alt = 4, Keypad = 8 };
enum Button { Left, Right };

// The modifier keys the platform takes as held down (as GetKeyState answers them) until the
// next call: NoMod releases them.
void HoldModifiers(unsigned mods);
// The widget that receives input for c (its handle is made when missing).
void SendKey(TWinControl* c, int qtKey, const AnsiString& textCP949, unsigned mods = NoMod);
void SendKeyRelease(TWinControl* c, int qtKey, unsigned mods = NoMod);
// Text committed by an input method (how Korean is typed).
void CommitText(TWinControl* c, const AnsiString& textCP949);
// The same with UTF-16 text (characters that code page 949 lacks).
void SendKeyWide(TWinControl* c, int qtKey, const WideString& text);
void CommitTextWide(TWinControl* c, const WideString& text);
// One input-method event as an input method sends it: the preedit (shown, not yet text) and
// a commit, either or both empty.
void SendInputMethod(TWinControl* c, const WideString& preedit, const WideString& commit);
// The same sent where an input method sends it: to the widget that has the focus now.
void SendInputMethodToFocus(const WideString& preedit, const WideString& commit);
// A key typed as the window system delivers it: to the widget that has the focus now (none:
// nothing happens).
void SendKeyToFocus(int qtKey, const AnsiString& textCP949, unsigned mods = NoMod);
// What the window answers the input method: whether it takes input, the cursor rectangle (in
// the window's coordinates) and whether Latin input is preferred.
struct TImeAnswers {
    bool enabled = false;
    TRect cursor{};
    bool preferLatin = false;
};
TImeAnswers QueryInputMethod(TWinControl* c);
// Qt's context-menu event on the window: by the mouse at (x, y) in the widget's coordinates,
// or from the keyboard.
void SendContextMenu(TWinControl* c, int x, int y, bool mouse);
// The focus arriving at (in) or leaving a control's window as a pop-up opens or closes
// (popup), or for another reason; the application's focus itself does not move.
void SendFocusEvent(TWinControl* c, bool in, bool popup);
// The margins of an edit's line (left, top, right, bottom).
TRect WidgetTextMargins(TWinControl* c);
// Mouse at (x, y) in the widget's coordinates.
void MousePress(TWinControl* c, int x, int y, Button b = Left);
void MouseRelease(TWinControl* c, int x, int y, Button b = Left);
void MouseMove(TWinControl* c, int x, int y);
void Click(TWinControl* c, int x, int y);
// A click as the window system delivers it: to the top-level window of c at (x, y) in c's
// coordinates, so that an open pop-up sees it first (and closes when it falls outside).
void WindowClick(TWinControl* c, int x, int y);
// One wheel notch as the window system delivers it: to the top-level window of c at (x, y) in
// c's coordinates, so that the widget under the mouse gets it first. notches > 0 turns the
// wheel away from the user (up), < 0 towards the user (down).
void WindowWheel(TWinControl* c, int x, int y, int notches);
// Whether a pop-up window (Qt::Popup) is open now, or a list shown over a window without
// taking the keyboard from it.
bool PopupOpen();

// Runs the pending events, the deferred deletions included.
void ProcessEvents();
// Resizes the window of a control as a user would (through Qt).
void UserResize(TWinControl* c, int w, int h);
// The window system gives a form's window a new size, as a window manager does when it
// maximises it: the window has it at once, Qt tells of it with the events processed next.
void WindowSystemResize(TCustomForm* f, int w, int h);
// A top-level form's window as the window system has it: its size, and the smallest and
// largest size the window manager is told it may give it.
struct TWindowSizes {
    TSize size, least, most;
};
TWindowSizes WindowSizes(TCustomForm* f);
// The window system puts a form's window in a state itself, as a window manager does from its
// window menu: it sizes a maximised or restored window first and then tells of the state; Qt
// tells of both with the events processed next.
void WindowSystemState(TCustomForm* f, TWindowState s);

// What the widget holds.
AnsiString WidgetText(TWinControl* c);  // QLineEdit, buttons, window title
// The form's title as the window system gets it: an MDI sub-window's title, or a top-level
// window's title the way the toolkit hands it to the display (it appends the application's
// display name when one is set).
AnsiString WindowSystemTitle(TWinControl* c);
// Whether the window system gives the form's window a title bar (not frameless).
bool WindowHasSystemTitleBar(TWinControl* c);
// What an edit's box shows (a password box: its echo characters).
AnsiString WidgetDisplayText(TWinControl* c);
// The style a memo's widget gives the character at index at (in characters, a line break
// one).
TFontStyles WidgetCharStyle(TWinControl* c, int at);
// Drops a combo box's list down and counts the rows it shows whole; -1 for no list.
int ComboDropDownRows(TWinControl* c);
// Drops a combo box's list down, renders its rows into a bitmap (in the rows' coordinates)
// and closes it again.
void GrabComboDropDown(TWinControl* c, TBitmap& out);
bool WidgetVisible(TWinControl* c);
// Whether a mouse press on the control's window gives that window the focus.
bool WidgetTakesClickFocus(TWinControl* c);
bool WidgetEnabled(TWinControl* c);
TRect WidgetGeometry(TWinControl* c);
int WidgetFontPixelSize(TWinControl* c);
bool WidgetChecked(TWinControl* c);
int WidgetComboIndex(TWinControl* c);
int WidgetComboCount(TWinControl* c);
// Sets the text of an edit's widget directly (as typing would leave it).
void SetWidgetText(TWinControl* c, const AnsiString& textCP949);
// Inserts text at the cursor as a paste does.
void InsertText(TWinControl* c, const AnsiString& textCP949);
// How many widgets exist that were made for controls (not yet deleted).
int LiveControlWidgets();

// Runs a scroll bar action on the window scroll bar of c (bar 0 horizontal, 1 vertical):
// a page down (or right) when pageForward, else a line up (or left).
bool TriggerScroll(TWinControl* c, int bar, bool pageForward);
// Renders the control's window (through its paint events) into a bitmap.
void Grab(TWinControl* c, TBitmap& out);
// A form's whole window, its frame included (a top-level window or an MDI sub-window).
void GrabFrame(TCustomForm* f, TBitmap& out);
// The mouse on a form's whole window at (x, y) in window coordinates (on its frame band,
// where a form that draws its own frame gets the non-client messages). kind: 0 move,
// 1 press, 2 release, 3 double click; the button held from press to release.
void FrameMouse(TCustomForm* f, int kind, int x, int y, Button b = Left);
// The same at screen point (x, y), as the window system reports it while it has not yet
// moved the window where it was asked: the point in the window is taken against the window's
// top-left corner at (wasX, wasY) on the screen, not against where it stands now.
void FrameMouseLagging(TCustomForm* f, int kind, int x, int y, int wasX, int wasY);
// Sends the window activation or deactivation a window manager would.
void FrameActivation(TCustomForm* f, bool active);
// The application loses the activation to another program's window (active false), or gets
// it back with the window of form f (active true), as the window system tells it.
void ApplicationActivation(TCustomForm* f, bool active);
// The window system asks a top-level form's window to close, as its close box does.
void WindowSystemClose(TCustomForm* f);

// Chooses entry index of the pop-up menu open now and closes it; false when none is open.
bool ChooseFromOpenPopup(int index);
// Clicks the button with this text on the message box open now; false when none is open.
bool AnswerOpenMessageBox(const AnsiString& buttonTextCP949);
// Types a key into the message box open now (to its focused button); false when none is open.
bool TypeIntoOpenMessageBox(int qtKey, const AnsiString& textCP949, unsigned mods = NoMod);
// Whether a message box is open and is the active window (it has the keyboard).
bool MessageBoxIsActive();
// The texts of the open message box's buttons from left to right as laid out (empty when
// none is open).
std::vector<AnsiString> OpenMessageBoxButtons();
// Closes the open message box as its close box or Alt+F4 do; false when none was open or
// the box stayed.
bool CloseOpenMessageBox();
// The open message box's place on the screen (its whole window); false when none is open.
bool OpenMessageBoxRect(TRect& out);
// Where the open message box's button with this text lies on the screen, and whether it can
// be clicked (shown and enabled); false when there is no such box or button.
bool OpenMessageBoxButtonRect(const AnsiString& buttonTextCP949, TRect& out, bool& clickable);
// The open message box's text, the place of what shows it (the text, or the area it scrolls
// in where it is longer than the screen holds) in the box's coordinates and whether it
// scrolls; false when none is open.
bool OpenMessageBoxText(AnsiString& text, TRect& shown, bool& scrolls);
// The middle of the close box a message box draws on its title bar, in the box's
// coordinates; false when none is open or it draws none.
bool OpenMessageBoxCloseBoxPoint(TPoint& out);
// The mouse on the open message box at (x, y) in its coordinates, as the window system
// delivers it: kind 0 move, 1 press, 2 release (the left button); false when none is open.
bool OpenMessageBoxMouse(int kind, int x, int y);
// A left-button drag on the open message box as a hand makes it: the pointer comes to (x, y)
// in the box's coordinates, presses, moves by (dx, dy) on the screen in steps, releases.
bool DragOpenMessageBox(int x, int y, int dx, int dy);
// The toolkit's file dialog open now, as a hand meets it: keys typed one by one as the window
// system delivers them (to its focused field, or to a pop-up open over it), a key such as Enter,
// a mouse click on its accept button (열기 or 저장); false when no file dialog is open.
bool TypeIntoOpenFileDialog(const AnsiString& textCP949);
bool KeyIntoOpenFileDialog(int qtKey);
bool ClickOpenFileDialogAccept();
// The same click as a quick hand makes it: the window system has the press and the release
// queued together, and hands both on before the program handles what the press posted.
bool QuickClickOpenFileDialogAccept();
// What it shows: the folder, the names listed there (sorted; those a pattern hides left out),
// its name field and whether the accept button can be pressed.
struct TFileDialogLook {
    AnsiString folder;
    std::vector<AnsiString> listed;
    AnsiString nameField;
    bool acceptEnabled = false;
    bool nameFieldTakesInput = false;  // keys and the input method's text go to the name field
};
bool OpenFileDialogLook(TFileDialogLook& out);
// Sends the mouse entering and leaving a control's window.
void MouseEnter(TWinControl* c);
void MouseLeave(TWinControl* c);
// Tells a control's window that the desktop's theme or its palette changed, as Qt does.
void ThemeChanged(TWinControl* c, bool palette);
// Tells a control's window that the application's (the desktop's) font changed.
void SystemFontChanged(TWinControl* c);

// What a top-level window's frame offers the user as the window manager is told it: a title
// bar, the close, minimise and maximise buttons, a border to drag; its width, and for a
// message box the width of its caption in a bold title font.
struct TWindowLook {
    bool title = false, close = false, minimize = false, maximize = false, sizeable = false;
    bool drawn = false;  // the form draws its frame (the window manager gives it none)
    int width = 0, captionWidth = 0;
};
// False for a window whose frame the platform left to the toolkit (a frameless window that
// draws no frame of its own, an MDI child).
bool WindowLook(TCustomForm* f, TWindowLook& out);
// The message box open now; false when none is. One that draws its own title bar is drawn,
// with a title when its caption band shows.
bool OpenMessageBoxLook(TWindowLook& out);

// What an MDI child's sub-window offers the user: its title-bar buttons and system-menu
// entries as Qt's sub-window shows them, and its width against the frame's MDI area.
struct TSubWindowLook {
    bool close = false, minimize = false, maximize = false, sizeable = false;
    bool frameless = false, visible = false;
    int width = 0, height = 0, areaWidth = 0;
    int left = 0, top = 0, areaHeight = 0;
    int titleHeight = 0;  // the title bar's (0: none)
};
// False when the form has no sub-window.
bool SubWindowLook(TCustomForm* child, TSubWindowLook& out);
// The entries of an MDI child's system menu (its title bar's icon) as it opens now, in
// order: the text ("-" a separator) and whether one can choose it.
struct TSystemMenuEntry {
    AnsiString text;
    bool enabled = false;
};
std::vector<TSystemMenuEntry> SubWindowSystemMenu(TCustomForm* child);
// Chooses the entry with this text and lets its work run; false when it cannot be chosen.
bool ChooseSubWindowSystemMenu(TCustomForm* child, const AnsiString& textCP949);
// The colour at the middle of the icon an MDI child's title bar shows; clNone for none.
TColor SubWindowIconColor(TCustomForm* child);
// Clicks the middle of where a button of the child's title bar sits (or would sit if the
// sub-window had it), with the mouse moving there first as a user's does.
enum SubWindowButton { CloseButton, MinimizeButton, MaximizeButton };
void ClickSubWindowButton(TCustomForm* child, SubWindowButton button);
// Screen points on an MDI child's sub-window: the middle of a title-bar button (as
// ClickSubWindowButton finds it), of the caption between the icon and the buttons, and the
// sub-window's outer rectangle.
TPoint SubWindowButtonPoint(TCustomForm* child, SubWindowButton button);
TPoint SubWindowCaptionPoint(TCustomForm* child);
TRect SubWindowScreenRect(TCustomForm* child);
// The mouse at screen point (x, y) as the window system delivers it to the top-level window
// that holds c (Qt passes it on to the widget under it, or to the one holding the button):
// kind 0 move, 1 press, 2 release; the left button held from press to release.
void ScreenMouse(TWinControl* c, int kind, int x, int y);
// A wheel turn at screen point (x, y) as the window system delivers it to the top-level window
// that holds c: to the widget under the point, passed on to its parents while none takes it;
// delta in eighths of a degree (120 a notch, positive away from the user).
void ScreenWheel(TWinControl* c, int x, int y, int delta);
// A left-button drag as a hand makes it: the pointer comes to (x, y), presses, moves by
// (dx, dy) in steps and releases there.
void ScreenDrag(TWinControl* c, int x, int y, int dx, int dy);

// A maximised child's controls in its MDI frame's menu bar, as shown there now.
struct TMdiMenuLook {
    bool icon = false, minimize = false, restore = false, close = false;
    int barHeight = 0;
};
TMdiMenuLook MdiMenuLook(TCustomForm* frame);
enum MdiMenuButton { MdiMinimize, MdiRestore, MdiClose };
// Clicks one of them with the mouse and lets the click's work run; false when it is not shown.
bool ClickMdiMenuButton(TCustomForm* frame, MdiMenuButton button);

// The QAction of a menu item.
bool ActionExists(TMenuItem* i);
bool ActionEnabled(TMenuItem* i);
bool ActionVisible(TMenuItem* i);
bool ActionChecked(TMenuItem* i);
AnsiString ActionText(TMenuItem* i);
void TriggerAction(TMenuItem* i);
// The mouse over an item; a sub-menu opened and closed again.
void HoverAction(TMenuItem* i);
void OpenAndCloseSubMenu(TMenuItem* parent);
int MenuBarActionCount(TCustomForm* f);

// Takes the application's wake-ups for the threads' synchronized methods while it lives:
// until Hold they run as the event loop would run them; from Hold on they are only counted,
// so a test can end the process with one certainly pending.
class TThreadWakes {
public:
    TThreadWakes();
    ~TThreadWakes();
    void Hold();
    int Held() const;
    // Runs the event loop until a wake-up has been held.
    void WaitForOneHeld();

private:
    struct TFilter;
    std::unique_ptr<TFilter> filter_;
};

}  // namespace qtdrv
