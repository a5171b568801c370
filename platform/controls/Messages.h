#pragma once
// Window handles, message numbers, the cracked message views, virtual-key codes and shift
// states: what a control, a form and a message handler share without the control classes.
#include <cstdint>
#include <initializer_list>

#include "platform/classes/Classes.h"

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
    WM_CANCELMODE = 0x001F,
    WM_SIZE = 0x0005, WM_ACTIVATE = 0x0006, WM_SETFOCUS = 0x0007, WM_KILLFOCUS = 0x0008,
    WM_ENABLE = 0x000A, WM_SETREDRAW = 0x000B, WM_SETTEXT = 0x000C, WM_GETTEXT = 0x000D,
    WM_GETTEXTLENGTH = 0x000E, WM_PAINT = 0x000F, WM_CLOSE = 0x0010,
    WM_QUERYENDSESSION = 0x0011, WM_QUIT = 0x0012, WM_ERASEBKGND = 0x0014, WM_ENDSESSION = 0x0016,
    WM_SYSCOLORCHANGE = 0x0015, WM_SHOWWINDOW = 0x0018, WM_ACTIVATEAPP = 0x001C,
    WM_SETCURSOR = 0x0020, WM_MOUSEACTIVATE = 0x0021, WM_GETMINMAXINFO = 0x0024,
    WM_WINDOWPOSCHANGING = 0x0046, WM_WINDOWPOSCHANGED = 0x0047, WM_NOTIFY = 0x004E,
    WM_CONTEXTMENU = 0x007B,
    WM_NCCALCSIZE = 0x0083, WM_NCHITTEST = 0x0084, WM_NCPAINT = 0x0085,
    WM_NCACTIVATE = 0x0086, WM_GETDLGCODE = 0x0087, WM_NCMOUSEMOVE = 0x00A0,
    WM_NCLBUTTONDOWN = 0x00A1, WM_NCLBUTTONUP = 0x00A2, WM_NCLBUTTONDBLCLK = 0x00A3,
    WM_NCRBUTTONDOWN = 0x00A4, WM_NCRBUTTONUP = 0x00A5, WM_NCRBUTTONDBLCLK = 0x00A6, WM_NCMBUTTONDBLCLK = 0x00A9,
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
    WM_SIZING = 0x0214, WM_MOVING = 0x0216,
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
    CM_RECREATEWND, CM_INVALIDATE, CM_CONTROLCHANGE, CM_CHANGED,
    CM_BORDERCHANGED, CM_MOUSEWHEEL,
    // A grid's scroll range changed (rows, columns or their sizes): bars drawn by the control
    // itself follow.
    CM_SCROLLRANGE = CM_BASE + 41,
    // Drag and drop between controls: WParam a TDragMessage, LParam a TDragRec* (Controls.h).
    CM_DRAG = CM_BASE + 47,
    // The desktop's font changed, or its visual style or palette (then after WM_THEMECHANGED).
    CM_SYSFONTCHANGED = 0xB035,
    // A windowed control's notifications, reflected back to it by its parent.
    CN_BASE = 0xBC00,
    CN_COMMAND = CN_BASE + WM_COMMAND, CN_NOTIFY = CN_BASE + WM_NOTIFY,
    CN_KEYDOWN = CN_BASE + WM_KEYDOWN, CN_KEYUP = CN_BASE + WM_KEYUP,
    CN_CHAR = CN_BASE + WM_CHAR, CN_HSCROLL = CN_BASE + WM_HSCROLL,
    CN_VSCROLL = CN_BASE + WM_VSCROLL
};

// Edit messages (offsets are CP949 byte offsets into the text).
enum : UINT {
    EM_GETSEL = 0x00B0, EM_SETSEL = 0x00B1, EM_SETRECTNP = 0x00B4, EM_GETLINECOUNT = 0x00BA,
    EM_LINEFROMCHAR = 0x00C9, EM_SETPASSWORDCHAR = 0x00CC, EM_CHARFROMPOS = 0x00D7
};
// Rich edit: character formats (only the vertical offset is kept) and the size request its
// content makes (CN_NOTIFY with EN_REQUESTRESIZE, LParam a REQRESIZE).
enum : UINT { EM_GETCHARFORMAT = 0x043A, EM_SETCHARFORMAT = 0x0444 };
// A combo box's item messages (strings in LParam, item indexes in WParam) and EM_REPLACESEL.
// Sent with PerformWide or SendMessageW their strings are UTF-16.
enum : UINT {
    EM_GETRECT = 0x00B2, EM_REPLACESEL = 0x00C2,
    CB_ADDSTRING = 0x0143, CB_DELETESTRING = 0x0144, CB_GETCOUNT = 0x0146, CB_GETCURSEL = 0x0147,
    CB_GETLBTEXT = 0x0148, CB_GETLBTEXTLEN = 0x0149, CB_INSERTSTRING = 0x014A,
    CB_RESETCONTENT = 0x014B, CB_SETCURSEL = 0x014E, CB_FINDSTRINGEXACT = 0x0158
};
enum : LRESULT { CB_ERR = -1 };
enum : int { SCF_SELECTION = 1, EN_REQUESTRESIZE = 0x0701 };
// An edit's notification in WM_COMMAND's high word: its text changed.
enum : Word { EN_CHANGE = 0x0300 };
enum : DWORD { CFM_OFFSET = 0x10000000 };
struct CHARFORMAT {
    DWORD dwMask = 0;
    int yOffset = 0;  // twips; positive raises the characters
};
// Date and time picker notification (the code of WM_NOTIFY's header).
enum : int { DTN_DATETIMECHANGE = -759 };
// The header every WM_NOTIFY carries in its LParam.
struct NMHDR {
    HWND hwndFrom = nullptr;
    WPARAM idFrom = 0;
    int code = 0;
};

struct REQRESIZE {
    NMHDR nmhdr;
    TRect rc;
};

// WM_NCHITTEST answers; WM_SIZING's edge (WParam).
enum : int {
    HTERROR = -2, HTTRANSPARENT = -1, HTNOWHERE = 0, HTCLIENT = 1, HTCAPTION = 2,
    HTLEFT = 10, HTRIGHT = 11, HTTOP = 12, HTTOPLEFT = 13, HTTOPRIGHT = 14, HTBOTTOM = 15,
    HTBOTTOMLEFT = 16, HTBOTTOMRIGHT = 17
};
// The answers of the caption's buttons and of a border without sizing.
enum : int {
    HTSYSMENU = 3, HTMINBUTTON = 8, HTMAXBUTTON = 9, HTBORDER = 18, HTCLOSE = 20, HTHELP = 21
};
// WM_SYSCOMMAND's command (WParam, low four bits masked off).
enum : WPARAM {
    SC_SIZE = 0xF000, SC_MOVE = 0xF010, SC_MINIMIZE = 0xF020, SC_MAXIMIZE = 0xF030,
    SC_CLOSE = 0xF060, SC_MOUSEMENU = 0xF090, SC_KEYMENU = 0xF100, SC_RESTORE = 0xF120,
    SC_CONTEXTHELP = 0xF180
};
// SetWindowPos and WM_WINDOWPOSCHANGING: where the window is to go; a handler of the message
// may change x, y, cx, cy and flags before they take effect.
enum : UINT {
    SWP_NOSIZE = 0x1, SWP_NOMOVE = 0x2, SWP_NOZORDER = 0x4, SWP_NOREDRAW = 0x8,
    SWP_NOACTIVATE = 0x10, SWP_FRAMECHANGED = 0x20, SWP_SHOWWINDOW = 0x40,
    SWP_HIDEWINDOW = 0x80, SWP_NOCOPYBITS = 0x100
};
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(std::intptr_t(-1));
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(std::intptr_t(-2));
struct WINDOWPOS {
    HWND hwnd = nullptr;
    HWND hwndInsertAfter = nullptr;
    int x = 0, y = 0, cx = 0, cy = 0;
    UINT flags = 0;
};
// WM_NCCALCSIZE with WParam 1: rgrc[0] holds the proposed window rectangle (the parent's
// client coordinates) and comes back as the client rectangle.
struct NCCALCSIZE_PARAMS {
    TRect rgrc[3];
    WINDOWPOS* lppos = nullptr;
};
enum : int { GWL_HWNDPARENT = -8, GWL_STYLE = -16, GWL_EXSTYLE = -20 };
// Extended style bits (GWL_EXSTYLE): the MDI client window's sunken edge.
enum : LPARAM { WS_EX_CLIENTEDGE = 0x00000200 };
// Sent to an MDI client window before it lays out its edge again (after a size change): a
// procedure in front may take the edge away there.
enum : UINT { WM_MDICLIENTFRAME = 0x003F };
// Window style bits a form reports and takes (GWL_STYLE).
enum : LPARAM {
    WS_MAXIMIZEBOX = 0x00010000, WS_MINIMIZEBOX = 0x00020000, WS_THICKFRAME = 0x00040000,
    WS_SYSMENU = 0x00080000, WS_CAPTION = 0x00C00000, WS_VISIBLE = 0x10000000
};
enum : int {
    WMSZ_LEFT = 1, WMSZ_RIGHT = 2, WMSZ_TOP = 3, WMSZ_TOPLEFT = 4, WMSZ_TOPRIGHT = 5,
    WMSZ_BOTTOM = 6, WMSZ_BOTTOMLEFT = 7, WMSZ_BOTTOMRIGHT = 8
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

// ---- Shift state -------------------------------------------------------------------------
enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TFlagSet<TShiftStateItem>;
