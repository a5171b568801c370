#pragma once
// Controls and their windows. A TControl is a plain object; a TWinControl gets its Qt
// widget only when something needs it (HandleNeeded). Qt events reach the controls as
// messages (TMessage with WM_/CM_ numbers and Windows virtual-key codes) through the
// virtual WndProc -> Dispatch -> handler chain, with DefaultHandler last.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/classes/Classes.h"
#include "platform/graphics/Graphics.h"

class QWidget;
class QEvent;
class QPainter;

// ---- Handles and message words ----------------------------------------------------------
using HWND = void*;
using UINT = unsigned int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

inline Word LoWord(std::uintptr_t v) { return Word(v & 0xFFFF); }
inline Word HiWord(std::uintptr_t v) { return Word((v >> 16) & 0xFFFF); }
inline LPARAM MakeLParam(int lo, int hi) { return LPARAM(Cardinal(Word(lo)) | (Cardinal(Word(hi)) << 16)); }

// ---- A small set of enum values (the class library's Set) -------------------------------
template <class E>
class TFlagSet {
public:
    constexpr TFlagSet() = default;
    constexpr TFlagSet(std::initializer_list<E> items) {
        for (E e : items) bits_ |= Bit(e);
    }
    static constexpr TFlagSet FromBits(unsigned b) { TFlagSet s; s.bits_ = b; return s; }
    constexpr unsigned Bits() const { return bits_; }
    constexpr bool Contains(E e) const { return bits_ & Bit(e); }
    constexpr bool Empty() const { return bits_ == 0; }
    TFlagSet& operator<<(E e) { bits_ |= Bit(e); return *this; }
    TFlagSet& operator>>(E e) { bits_ &= ~Bit(e); return *this; }
    TFlagSet& Clear() { bits_ = 0; return *this; }
    friend constexpr TFlagSet operator+(TFlagSet a, TFlagSet b) { return FromBits(a.bits_ | b.bits_); }
    friend constexpr TFlagSet operator-(TFlagSet a, TFlagSet b) { return FromBits(a.bits_ & ~b.bits_); }
    friend constexpr TFlagSet operator*(TFlagSet a, TFlagSet b) { return FromBits(a.bits_ & b.bits_); }
    friend constexpr bool operator==(TFlagSet a, TFlagSet b) { return a.bits_ == b.bits_; }

private:
    static constexpr unsigned Bit(E e) { return 1u << unsigned(e); }
    unsigned bits_ = 0;
};

// ---- Messages -----------------------------------------------------------------------------
enum : UINT {
    WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003,
    WM_SIZE = 0x0005, WM_ACTIVATE = 0x0006, WM_SETFOCUS = 0x0007, WM_KILLFOCUS = 0x0008,
    WM_ENABLE = 0x000A, WM_SETREDRAW = 0x000B, WM_SETTEXT = 0x000C, WM_GETTEXT = 0x000D,
    WM_GETTEXTLENGTH = 0x000E, WM_PAINT = 0x000F, WM_CLOSE = 0x0010,
    WM_QUERYENDSESSION = 0x0011, WM_QUIT = 0x0012, WM_ERASEBKGND = 0x0014,
    WM_SYSCOLORCHANGE = 0x0015, WM_SHOWWINDOW = 0x0018, WM_ACTIVATEAPP = 0x001C,
    WM_SETCURSOR = 0x0020, WM_MOUSEACTIVATE = 0x0021, WM_GETMINMAXINFO = 0x0024,
    WM_WINDOWPOSCHANGING = 0x0046, WM_WINDOWPOSCHANGED = 0x0047, WM_NOTIFY = 0x004E,
    WM_NCCALCSIZE = 0x0083, WM_NCHITTEST = 0x0084, WM_NCPAINT = 0x0085,
    WM_NCACTIVATE = 0x0086, WM_GETDLGCODE = 0x0087, WM_NCMOUSEMOVE = 0x00A0,
    WM_NCLBUTTONDOWN = 0x00A1, WM_NCLBUTTONUP = 0x00A2, WM_NCLBUTTONDBLCLK = 0x00A3,
    WM_NCRBUTTONDOWN = 0x00A4, WM_NCRBUTTONUP = 0x00A5, WM_NCMBUTTONDBLCLK = 0x00A9,
    WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_CHAR = 0x0102, WM_DEADCHAR = 0x0103,
    WM_SYSKEYDOWN = 0x0104, WM_SYSKEYUP = 0x0105, WM_SYSCHAR = 0x0106,
    WM_SYSDEADCHAR = 0x0107, WM_IME_STARTCOMPOSITION = 0x010D,
    WM_IME_ENDCOMPOSITION = 0x010E, WM_IME_COMPOSITION = 0x010F, WM_INITDIALOG = 0x0110,
    WM_COMMAND = 0x0111, WM_SYSCOMMAND = 0x0112, WM_TIMER = 0x0113, WM_HSCROLL = 0x0114,
    WM_VSCROLL = 0x0115, WM_INITMENUPOPUP = 0x0117, WM_MENUSELECT = 0x011F,
    WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201, WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203, WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206, WM_MBUTTONDOWN = 0x0207, WM_MBUTTONUP = 0x0208,
    WM_MBUTTONDBLCLK = 0x0209, WM_MOUSEWHEEL = 0x020A, WM_PARENTNOTIFY = 0x0210,
    WM_ENTERMENULOOP = 0x0211, WM_EXITMENULOOP = 0x0212, WM_MDIACTIVATE = 0x0222,
    WM_ENTERSIZEMOVE = 0x0231, WM_EXITSIZEMOVE = 0x0232, WM_DROPFILES = 0x0233,
    WM_IME_SETCONTEXT = 0x0281, WM_IME_NOTIFY = 0x0282, WM_IME_CHAR = 0x0286,
    WM_MOUSEHOVER = 0x02A1, WM_MOUSELEAVE = 0x02A3, WM_CUT = 0x0300, WM_COPY = 0x0301,
    WM_PASTE = 0x0302, WM_CLEAR = 0x0303, WM_UNDO = 0x0304, WM_THEMECHANGED = 0x031A,
    WM_USER = 0x0400, WM_APP = 0x8000
};

// Messages of the class library itself.
enum : UINT {
    CM_BASE = 0xB000,
    CM_ACTIVATE = CM_BASE + 0, CM_DEACTIVATE, CM_GOTFOCUS, CM_LOSTFOCUS, CM_CANCELMODE,
    CM_DIALOGKEY, CM_DIALOGCHAR, CM_FOCUSCHANGED, CM_PARENTFONTCHANGED,
    CM_PARENTCOLORCHANGED, CM_HITTEST, CM_VISIBLECHANGED, CM_ENABLEDCHANGED,
    CM_COLORCHANGED, CM_FONTCHANGED, CM_CURSORCHANGED, CM_TEXTCHANGED, CM_MOUSEENTER,
    CM_MOUSELEAVE, CM_MENUCHANGED, CM_BUTTONPRESSED, CM_SHOWINGCHANGED, CM_ENTER, CM_EXIT,
    CM_WANTSPECIALKEY, CM_RELEASE, CM_SHOWHINTCHANGED, CM_PARENTSHOWHINTCHANGED,
    CM_SYSCOLORCHANGE, CM_TABSTOPCHANGED, CM_CONTROLLISTCHANGE, CM_CHILDKEY, CM_HINTSHOW,
    CM_RECREATEWND, CM_INVALIDATE, CM_SYSFONTCHANGED, CM_CONTROLCHANGE, CM_CHANGED,
    CM_BORDERCHANGED, CM_MOUSEWHEEL,
    // A windowed control's notifications, reflected back to it by its parent.
    CN_BASE = 0xBC00,
    CN_COMMAND = CN_BASE + WM_COMMAND, CN_NOTIFY = CN_BASE + WM_NOTIFY,
    CN_KEYDOWN = CN_BASE + WM_KEYDOWN, CN_KEYUP = CN_BASE + WM_KEYUP,
    CN_CHAR = CN_BASE + WM_CHAR, CN_HSCROLL = CN_BASE + WM_HSCROLL,
    CN_VSCROLL = CN_BASE + WM_VSCROLL
};

// WM_SIZE kinds, WM_ACTIVATE states, WM_GETDLGCODE answers, mouse key flags.
enum : int { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };
enum : int { WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2 };
enum : int {
    DLGC_WANTARROWS = 0x1, DLGC_WANTTAB = 0x2, DLGC_WANTALLKEYS = 0x4,
    DLGC_WANTMESSAGE = 0x4, DLGC_HASSETSEL = 0x8, DLGC_WANTCHARS = 0x80
};
enum : int {
    MK_LBUTTON = 0x1, MK_RBUTTON = 0x2, MK_SHIFT = 0x4, MK_CONTROL = 0x8, MK_MBUTTON = 0x10
};
// Scroll bars: bars, requests (WM_HSCROLL/WM_VSCROLL LoWord(WParam)), SCROLLINFO masks.
enum : int { SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2, SB_BOTH = 3 };
enum : int {
    SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1, SB_PAGEUP = 2,
    SB_PAGELEFT = 2, SB_PAGEDOWN = 3, SB_PAGERIGHT = 3, SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5, SB_TOP = 6, SB_LEFT = 6, SB_BOTTOM = 7, SB_RIGHT = 7, SB_ENDSCROLL = 8
};
enum : UINT {
    SIF_RANGE = 0x1, SIF_PAGE = 0x2, SIF_POS = 0x4, SIF_DISABLENOSCROLL = 0x8,
    SIF_TRACKPOS = 0x10, SIF_ALL = 0x17
};
struct SCROLLINFO {
    UINT cbSize = sizeof(SCROLLINFO);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};
using TScrollInfo = SCROLLINFO;

// The generic message. The cracked views below (TWMKey, TWMMouse, ...) overlay it: take one
// with reinterpret_cast<TWMKey&>(Message); their fields sit where the Windows fields do.
struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
    Word WParamLo() const { return LoWord(WParam); }
    Word WParamHi() const { return HiWord(WParam); }
    Word LParamLo() const { return LoWord(std::uintptr_t(LParam)); }
    Word LParamHi() const { return HiWord(std::uintptr_t(LParam)); }
};

#define ZV_MESSAGE_VIEW struct __attribute__((may_alias))

ZV_MESSAGE_VIEW TWMKey {
    UINT Msg;
    UINT MsgFiller;
    Word CharCode;  // virtual-key code (WM_KEYDOWN/UP) or the CP949 byte (WM_CHAR)
    Word Unused;
    UINT WParamFiller;
    Integer KeyData;
    UINT LParamFiller;
    LRESULT Result;
};
using TWMKeyDown = TWMKey;
using TWMKeyUp = TWMKey;
using TWMChar = TWMKey;
using TWMSysKeyDown = TWMKey;
using TWMSysChar = TWMKey;
using TCMDialogKey = TWMKey;
using TCMDialogChar = TWMKey;
using TCMWantSpecialKey = TWMKey;

ZV_MESSAGE_VIEW TWMMouse {
    UINT Msg;
    UINT MsgFiller;
    Integer Keys;  // MK_ flags
    UINT WParamFiller;
    Smallint XPos;  // client coordinates
    Smallint YPos;
    UINT LParamFiller;
    LRESULT Result;
    TPoint Pos() const { return {XPos, YPos}; }
};
using TWMLButtonDown = TWMMouse;
using TWMLButtonUp = TWMMouse;
using TWMLButtonDblClk = TWMMouse;
using TWMRButtonDown = TWMMouse;
using TWMRButtonUp = TWMMouse;
using TWMMButtonDown = TWMMouse;
using TWMMouseMove = TWMMouse;
using TWMNCHitMessage = TWMMouse;

ZV_MESSAGE_VIEW TWMMouseWheel {
    UINT Msg;
    UINT MsgFiller;
    Smallint Keys;
    Smallint WheelDelta;  // multiples of WHEEL_DELTA, positive away from the user
    UINT WParamFiller;
    Smallint XPos;  // screen coordinates, as Windows sends them
    Smallint YPos;
    UINT LParamFiller;
    LRESULT Result;
};
enum : int { WHEEL_DELTA = 120 };

ZV_MESSAGE_VIEW TWMSize {
    UINT Msg;
    UINT MsgFiller;
    Integer SizeType;  // SIZE_RESTORED, SIZE_MAXIMIZED, SIZE_MINIMIZED
    UINT WParamFiller;
    Word Width;  // client size
    Word Height;
    UINT LParamFiller;
    LRESULT Result;
};

ZV_MESSAGE_VIEW TWMMove {
    UINT Msg;
    UINT MsgFiller;
    Integer Unused;
    UINT WParamFiller;
    Smallint XPos;
    Smallint YPos;
    UINT LParamFiller;
    LRESULT Result;
};

ZV_MESSAGE_VIEW TWMScroll {
    UINT Msg;
    UINT MsgFiller;
    Smallint ScrollCode;  // SB_ request
    Smallint Pos;         // thumb position for SB_THUMBTRACK/SB_THUMBPOSITION
    UINT WParamFiller;
    LPARAM ScrollBar;     // 0 for a window's own scroll bar
    LRESULT Result;
};
using TWMHScroll = TWMScroll;
using TWMVScroll = TWMScroll;

ZV_MESSAGE_VIEW TWMSetFocus {
    UINT Msg;
    UINT MsgFiller;
    WPARAM FocusedWnd;  // the window losing focus (a HWND), may be 0
    LPARAM Unused;
    LRESULT Result;
};
ZV_MESSAGE_VIEW TWMKillFocus {
    UINT Msg;
    UINT MsgFiller;
    WPARAM FocusedWnd;  // the window receiving focus, may be 0
    LPARAM Unused;
    LRESULT Result;
};

ZV_MESSAGE_VIEW TWMPaint {
    UINT Msg;
    UINT MsgFiller;
    WPARAM DC;  // a TCanvas* when the painting goes to a given canvas, else 0
    LPARAM Unused;
    LRESULT Result;
};
ZV_MESSAGE_VIEW TWMEraseBkgnd {
    UINT Msg;
    UINT MsgFiller;
    WPARAM DC;
    LPARAM Unused;
    LRESULT Result;
};

ZV_MESSAGE_VIEW TWMActivate {
    UINT Msg;
    UINT MsgFiller;
    Smallint Active;  // WA_ACTIVE, WA_CLICKACTIVE, WA_INACTIVE
    Word Minimized;
    UINT WParamFiller;
    LPARAM ActiveWindow;
    LRESULT Result;
};

ZV_MESSAGE_VIEW TWMCommand {
    UINT Msg;
    UINT MsgFiller;
    Word ItemID;
    Word NotifyCode;
    UINT WParamFiller;
    LPARAM Ctl;
    LRESULT Result;
};

ZV_MESSAGE_VIEW TWMGetDlgCode {
    UINT Msg;
    UINT MsgFiller;
    WPARAM Unused1;
    LPARAM Unused2;
    LRESULT Result;  // DLGC_ flags
};
using TWMNoParams = TWMGetDlgCode;
using TWMCancelMode = TWMGetDlgCode;

#undef ZV_MESSAGE_VIEW

static_assert(sizeof(TWMKey) == sizeof(TMessage) && sizeof(TWMMouse) == sizeof(TMessage) &&
              sizeof(TWMMouseWheel) == sizeof(TMessage) && sizeof(TWMScroll) == sizeof(TMessage),
              "message views must overlay TMessage");

// ---- Virtual-key codes --------------------------------------------------------------------
// Letters and digits are their upper-case ASCII codes ('A', '0').
enum : Word {
    VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_CANCEL = 0x03, VK_MBUTTON = 0x04,
    VK_BACK = 0x08, VK_TAB = 0x09, VK_CLEAR = 0x0C, VK_RETURN = 0x0D, VK_SHIFT = 0x10,
    VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14,
    VK_HANGUL = 0x15, VK_HANJA = 0x19, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21,
    VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26,
    VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_SELECT = 0x29, VK_PRINT = 0x2A, VK_EXECUTE = 0x2B,
    VK_SNAPSHOT = 0x2C, VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_HELP = 0x2F,
    VK_LWIN = 0x5B, VK_RWIN = 0x5C, VK_APPS = 0x5D,
    VK_NUMPAD0 = 0x60, VK_NUMPAD1, VK_NUMPAD2, VK_NUMPAD3, VK_NUMPAD4, VK_NUMPAD5,
    VK_NUMPAD6, VK_NUMPAD7, VK_NUMPAD8, VK_NUMPAD9, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B,
    VK_SEPARATOR = 0x6C, VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F,
    VK_F1 = 0x70, VK_F2, VK_F3, VK_F4, VK_F5, VK_F6, VK_F7, VK_F8, VK_F9, VK_F10, VK_F11,
    VK_F12, VK_F13, VK_F14, VK_F15, VK_F16, VK_F17, VK_F18, VK_F19, VK_F20, VK_F21, VK_F22,
    VK_F23, VK_F24,
    VK_NUMLOCK = 0x90, VK_SCROLL = 0x91, VK_LSHIFT = 0xA0, VK_RSHIFT = 0xA1,
    VK_LCONTROL = 0xA2, VK_RCONTROL = 0xA3, VK_LMENU = 0xA4, VK_RMENU = 0xA5,
    VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD,
    VK_OEM_PERIOD = 0xBE, VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB,
    VK_OEM_5 = 0xDC, VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE, VK_PROCESSKEY = 0xE5
};

// ---- Shift state, buttons, layout -----------------------------------------------------------
enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TFlagSet<TShiftStateItem>;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = TFlagSet<TAnchorKind>;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TFormBorderStyle = TBorderStyle;
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop,
                   scBottom, scEndScroll };

// The control's nature and passing state (the class library's ControlStyle/ControlState).
enum TControlStyleItem {
    csAcceptsControls, csCaptureMouse, csDesignInteractive, csClickEvents, csFramed,
    csSetCaption, csOpaque, csDoubleClicks, csFixedWidth, csFixedHeight, csNoDesignVisible,
    csReplicatable, csNoStdEvents, csDisplayDragImage, csReflector, csActionClient,
    csMenuEvents
};
using TControlStyle = TFlagSet<TControlStyleItem>;
enum TControlStateItem {
    csLButtonDown, csClicked, csPalette, csReadingState, csAlignmentNeeded, csFocusing,
    csCreating, csPaintCopy, csCustomPaint, csDestroyingHandle, csDocking
};
using TControlState = TFlagSet<TControlStateItem>;

// ---- Cursors ----------------------------------------------------------------------------
using TCursor = int;
enum : int {
    crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSizeNESW = -6,
    crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10, crHourGlass = -11,
    crDrag = -12, crNoDrop = -13, crHSplit = -14, crVSplit = -15, crMultiDrag = -16,
    crSQLWait = -17, crNo = -18, crAppStart = -19, crHelp = -20, crHandPoint = -21,
    crSizeAll = -22, crSize = -22
};

// ---- Events -------------------------------------------------------------------------------
using TKeyEvent = std::function<void(TObject* Sender, Word& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift,
                                       int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TMouseWheelEvent = std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta,
                                            TPoint MousePos, bool& Handled)>;
using TMouseWheelUpDownEvent = std::function<void(TObject* Sender, TShiftState Shift,
                                                  TPoint MousePos, bool& Handled)>;
using TCanResizeEvent = std::function<void(TObject* Sender, int& NewWidth, int& NewHeight,
                                           bool& Resize)>;
using TContextPopupEvent = std::function<void(TObject* Sender, TPoint MousePos, bool& Handled)>;

class TWinControl;
class TCustomForm;
class TPopupMenu;
class TControlCanvas;
struct TWidgetLink;

// ---- TControl ------------------------------------------------------------------------------
class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;
    AnsiString ClassName() const override { return "TControl"; }

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* AParent);

    // Bounds in the parent's client coordinates.
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
    void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
    // The client area, origin (0, 0): the bounds less borders and scroll bars.
    virtual TRect ClientRect() const;
    int ClientWidth() const { return ClientRect().Width(); }
    int ClientHeight() const { return ClientRect().Height(); }
    void SetClientWidth(int v) { SetClientSize(v, ClientHeight()); }
    void SetClientHeight(int v) { SetClientSize(ClientWidth(), v); }
    virtual void SetClientSize(int w, int h);
    // Screen position of the client origin; without windows it adds up the parents' offsets.
    virtual TPoint ClientOrigin() const;
    TPoint ClientToScreen(const TPoint& p) const;
    TPoint ScreenToClient(const TPoint& p) const;

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool v);
    void Show();
    void Hide();
    // Visible with every parent up to a top-level form, and that form shown.
    virtual bool Showing() const;
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool v);

    TColor Color() const { return color_; }
    void SetColor(TColor c);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool v);
    TFont* Font() const { return font_.get(); }
    void SetFont(TFont* f);  // copies
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool v);

    // The control's text; Caption and Text are the same property.
    AnsiString Caption() const { return GetText(); }
    void SetCaption(const AnsiString& s) { SetText(s); }
    AnsiString Text() const { return GetText(); }
    virtual void SetText(const AnsiString& s);

    TAlign Align() const { return align_; }
    void SetAlign(TAlign a);
    TAnchors Anchors() const { return anchors_; }
    void SetAnchors(TAnchors a);
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor c);
    const AnsiString& Hint() const { return hint_; }
    // "short|long": the short part is the tool tip, the long part goes to Application->Hint
    // while the mouse is over the control.
    void SetHint(const AnsiString& s);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool v);
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool v) { parentShowHint_ = v; }
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* m);

    TControlStyle ControlStyle() const { return controlStyle_; }
    void SetControlStyle(TControlStyle s) { controlStyle_ = s; }
    TControlState ControlState() const { return controlState_; }
    void SetControlState(TControlState s) { controlState_ = s; }

    // Repainting: Invalidate queues it, Update paints what is queued now, Repaint does both.
    virtual void Invalidate();
    virtual void Update();
    virtual void Repaint();
    void Refresh() { Repaint(); }
    void InvalidateRect(const TRect& r);  // client coordinates
    void BringToFront();
    void SendToBack();

    // Sends a message to this control now and returns its Result.
    LRESULT Perform(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
    virtual void WndProc(TMessage& Message);
    virtual void Dispatch(TMessage& Message);
    virtual void DefaultHandler(TMessage& Message);

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnResize;
    TCanResizeEvent OnCanResize;
    TContextPopupEvent OnContextPopup;

    // The control's own messages, usable by derived classes' Dispatch.
    bool MouseCapture() const;
    void SetMouseCapture(bool v);

protected:
    // Windowed controls with an editable widget read the text from it.
    virtual AnsiString GetText() const { return text_; }
    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos);
    virtual bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos);
    virtual bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos);
    virtual void Resize();
    virtual bool CanResize(int& NewWidth, int& NewHeight);
    virtual void ChangeScale(int M, int D) {}
    // Called when the font, colour, text or enabled state changed (before repainting).
    virtual void FontChanged();
    virtual void ColorChanged() {}
    virtual void TextChanged() {}
    virtual void EnabledChanged() {}
    virtual void VisibleChanged() {}
    // A parent's font or colour changed; the control follows when ParentFont/ParentColor.
    virtual void ParentFontChanged();
    virtual void ParentColorChanged();
    // Bounds changed; windowed controls move their widget, graphic ones repaint the parent.
    virtual void BoundsChanged(bool sizeChanged);
    virtual void RequestAlign();
    void Notification(TComponent* AComponent, TOperation Operation) override;

    // Mouse message handlers; WndProc sends them here through Dispatch.
    void WMMouseButton(TMessage& Message, TMouseButton Button, bool down, bool dbl);
    void WMMouseMove(TMessage& Message);
    void WMMouseWheel(TMessage& Message);

    AnsiString text_;
    TControlStyle controlStyle_;
    TControlState controlState_;
    bool inResize_ = false;

private:
    friend class TWinControl;
    void FontChangedCallback();
    TWinControl* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    TColor color_;
    bool parentColor_ = true;
    std::unique_ptr<TFont> font_;
    bool parentFont_ = true;
    bool fontFromParent_ = false;  // guard while following the parent's font
    TAlign align_ = alNone;
    TAnchors anchors_{akLeft, akTop};
    TCursor cursor_ = crDefault;
    AnsiString hint_;
    bool showHint_ = false;
    bool parentShowHint_ = true;
    TPopupMenu* popupMenu_ = nullptr;
    // The parent's client size when the bounds were last set: anchors keep the distances
    // to the edges named in Anchors when the parent's client area changes.
    int anchorBaseW_ = -1, anchorBaseH_ = -1;
    friend struct TWidgetLink;
};

// ---- TWinControl ---------------------------------------------------------------------------
// The window border drawn by the control itself, outside its client area.
enum TWindowBorder { wbNone, wbSingle, wbSunken3D };

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    // Frees the child controls, then the widget (later, when inside one of its events).
    ~TWinControl() override;
    AnsiString ClassName() const override { return "TWinControl"; }

    int ControlCount() const { return int(controls_.size()); }
    TControl* Controls(int index) const;
    void InsertControl(TControl* AControl);
    void RemoveControl(TControl* AControl);
    bool ContainsControl(TControl* c) const;
    // The visible control under p (client coordinates): graphic children first, as Windows
    // lets them sit on top of their windowed siblings only when not covered.
    TControl* ControlAtPos(const TPoint& p, bool allowDisabled, bool allowWinControls = false);

    // The window. Handle() creates it when needed; Widget() never does.
    HWND Handle();
    QWidget* Widget() const;
    bool HandleAllocated() const;
    void HandleNeeded();
    void DestroyHandle();
    void RecreateWnd();

    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool v) { tabStop_ = v; }
    int TabOrder() const;
    void SetTabOrder(int v);
    virtual bool CanFocus() const;
    virtual bool Focused() const;
    virtual void SetFocus();
    void SelectFirst();
    // The next focusable control in tab order after CurControl (or the first one).
    TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                 bool CheckParent);
    void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);
    void GetTabOrderList(std::vector<TWinControl*>& list);

    // Self-drawn window border (bsSingle edits and grids) and window scroll bars.
    TWindowBorder WindowBorder() const { return windowBorder_; }
    void SetWindowBorder(TWindowBorder b);
    TScrollStyle WindowScrollBars() const { return scrollBars_; }
    void SetWindowScrollBars(TScrollStyle s);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int v);
    TRect ClientRect() const override;
    TPoint ClientOrigin() const override;
    bool Showing() const override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void SetVisible(bool v) override;
    void SetText(const AnsiString& s) override;

    // The widths of the window's border and scroll bars around the client area.
    TRect NonClientInsets() const;

    // Window scroll bar state; cached before the window exists.
    bool GetScrollInfo(int Bar, SCROLLINFO& si) const;
    int SetScrollInfo(int Bar, const SCROLLINFO& si, bool Redraw);
    void ShowScrollBar(int Bar, bool Show);

    // Paints the control (and its children) into Canvas at (X, Y) without a window: a
    // test or a print preview can look at the picture.
    virtual void PaintTo(TCanvas* Canvas, int X, int Y);
    void Invalidate() override;
    void Update() override;
    void Repaint() override;

    void DisableAlign();
    void EnableAlign();
    void Realign();
    bool AlignDisabled() const { return alignLevel_ > 0; }

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;
    TMouseWheelEvent OnMouseWheel;
    TMouseWheelUpDownEvent OnMouseWheelDown;
    TMouseWheelUpDownEvent OnMouseWheelUp;

    void WndProc(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;
    void DefaultHandler(TMessage& Message) override;

protected:
    // Window life: CreateWnd makes the widget (CreateWidget) and pushes the cached state
    // (InitWidget); DestroyWnd pulls state back (SaveWidgetState) and frees the widget.
    virtual void CreateWnd();
    virtual void DestroyWnd();
    virtual QWidget* CreateWidget(QWidget* ParentWidget);
    virtual void InitWidget();
    virtual void SaveWidgetState() {}
    // Where child widgets go (a form's client area, a group box's inside).
    virtual QWidget* ClientWidget() const;
    // The widget that Qt moves and sizes for this control (a form's frame, else Widget()).
    virtual QWidget* FrameWidget() const;
    virtual void CreateHandle() { CreateWnd(); }

    virtual void KeyDown(Word& Key, TShiftState Shift);
    virtual void KeyUp(Word& Key, TShiftState Shift);
    virtual void KeyPress(char& Key);
    virtual void DoEnter();
    virtual void DoExit();
    // Asked for CM_DIALOGKEY before a key reaches a control: Tab, Enter, Escape, arrows.
    virtual bool WantsKey(Word Key, TShiftState Shift) const;
    virtual void AlignControls(TControl* AControl, TRect& Rect);
    virtual void AdjustClientRect(TRect& Rect) const;
    // Paints the graphic children in the client coordinates of Canvas.
    void PaintControls(TCanvas* Canvas, TControl* First);
    // Paints the control itself; default: fills with Color (native widgets use Qt).
    virtual void PaintWindow(TCanvas* Canvas);
    virtual void PaintHandler(TMessage& Message);
    // The canvas Paint draws on (TCustomControl's Canvas); nullptr: a passing one.
    virtual TControlCanvas* OwnCanvas() const { return nullptr; }
    // Draws the self-drawn border (WindowBorder) around the client area.
    void PaintBorder(QPainter* Painter);
    void BoundsChanged(bool sizeChanged) override;
    void FontChanged() override;
    void ColorChanged() override;
    void EnabledChanged() override;
    void VisibleChanged() override;
    void TextChanged() override;
    void RequestAlign() override;
    void ParentFontChanged() override;
    void ParentColorChanged() override;
    virtual void ScrollBarChanged(int Bar) {}

    bool updatingWidget_ = false;  // set while our own code moves or changes the widget

    // Lays the aligned and anchored children out in the client area now.
    void AlignChildren();

private:
    friend struct TWidgetLink;
    friend class TControl;
    void NotifyChildren(UINT msg);
    std::vector<TControl*> controls_;
    std::unique_ptr<TWidgetLink> link_;
    bool tabStop_ = false;
    TWindowBorder windowBorder_ = wbNone;
    TScrollStyle scrollBars_ = ssNone;
    int borderWidth_ = 0;
    int alignLevel_ = 0;
    bool alignPending_ = false;
    SCROLLINFO scroll_[2];
    bool scrollShown_[2] = {false, false};
    TControl* mouseControl_ = nullptr;    // graphic child under the mouse
    TControl* captureControl_ = nullptr;  // graphic child holding the mouse
};

// ---- Painted controls ------------------------------------------------------------------
// The canvas of a control: during painting it draws on the control's window (or on the
// canvas given to PaintTo); outside painting it measures text and draws nothing.
class TControlCanvas : public TCanvas {
public:
    explicit TControlCanvas(TControl* control) : control_(control) {}
    TControl* Control() const { return control_; }

private:
    TControl* control_;
};

class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* AOwner);
    ~TCustomControl() override;
    AnsiString ClassName() const override { return "TCustomControl"; }
    TCanvas* Canvas() const { return canvas_.get(); }
    void PaintTo(TCanvas* Canvas, int X, int Y) override;

protected:
    virtual void Paint();
    void PaintWindow(TCanvas* Canvas) override;
    TControlCanvas* OwnCanvas() const override { return canvas_.get(); }

private:
    std::unique_ptr<TControlCanvas> canvas_;
};

// A control without a window, painted by its parent and fed mouse messages by it.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* AOwner);
    ~TGraphicControl() override;
    AnsiString ClassName() const override { return "TGraphicControl"; }
    TCanvas* Canvas() const { return canvas_.get(); }
    // Paints the control into Canvas with its top-left corner at (X, Y).
    void PaintTo(TCanvas* Canvas, int X, int Y);

protected:
    friend class TWinControl;
    virtual void Paint();

private:
    std::unique_ptr<TControlCanvas> canvas_;
};

// ---- Hints --------------------------------------------------------------------------------
class THintWindow : public TCustomControl {
public:
    explicit THintWindow(TComponent* AOwner);
    AnsiString ClassName() const override { return "THintWindow"; }
    // Shows the hint at Rect (screen coordinates).
    virtual void ActivateHint(const TRect& Rect, const AnsiString& AHint);
    virtual TRect CalcHintRect(int MaxWidth, const AnsiString& AHint, void* AData);
    void ReleaseHandle() { DestroyHandle(); }

protected:
    void Paint() override;
    QWidget* CreateWidget(QWidget* ParentWidget) override;
};
using THintWindowClass = std::function<THintWindow*(TComponent* AOwner)>;

// ---- Free functions -----------------------------------------------------------------------
// The form that holds the control (nullptr when none).
TCustomForm* GetParentForm(TControl* Control);
// The control that owns a window (nullptr for foreign or freed windows).
TWinControl* FindControl(HWND Handle);
// The control under a screen point.
TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled);

LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM WParam, LPARAM LParam);
// Queued for the next turn of the event loop; dropped when the window is gone by then.
bool PostMessage(HWND hWnd, UINT Msg, WPARAM WParam, LPARAM LParam);

// The parts of a hint "short|long" (both the whole text when there is no '|').
AnsiString GetShortHint(const AnsiString& Hint);
AnsiString GetLongHint(const AnsiString& Hint);

// Keyboard and mouse state as the last input event left it.
short GetKeyState(int VirtKey);  // high bit set while down
short GetAsyncKeyState(int VirtKey);
TShiftState KeysToShiftState(Word Keys);
TShiftState KeyDataToShiftState(int KeyData);
TShiftState KeyboardStateToShiftState();
TPoint GetCursorPos();
void SetCursorPos(int X, int Y);
HWND GetCapture();
HWND SetCapture(HWND hWnd);
void ReleaseCapture();
HWND GetFocus();
HWND SetFocus(HWND hWnd);
// Height of a horizontal and width of a vertical window scroll bar, in pixels.
int ScrollBarSize();
