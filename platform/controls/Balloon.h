#pragma once
// The balloon tool tip: a top-level window with rounded corners and a stem that points at the
// pointer, showing a title (with an icon) above a text. It serves one tool, the window of a
// control, whose mouse messages it watches. When the pointer has rested on the tool for the
// initial delay, it asks the tool for the text with WM_NOTIFY (TTN_NEEDTEXT, LParam an
// NMTTDISPINFO*) and shows it when the answer is not empty (TTN_SHOW); it goes when the
// auto-pop delay ends, the pointer leaves the tool, a button or key is pressed, or Pop is
// called (TTN_POP). Within one tool a shown tip stays as the pointer moves: the tool pops it
// itself when the text should change.
#include "platform/controls/Controls.h"

class TTimer;

// Notification codes of the tool tip, in the header's code.
enum : int { TTN_NEEDTEXT = -520, TTN_SHOW = -521, TTN_POP = -522 };
// Title icons; anything else shows none.
enum : int { TTI_NONE = 0, TTI_INFO = 1, TTI_WARNING = 2, TTI_ERROR = 3 };
// Delays (milliseconds). Automatic sets the three from one value: initial = v, auto-pop =
// 10 v, reshow = v / 5; a negative value gives the default (from the double-click time).
enum : int { TTDT_AUTOMATIC = 0, TTDT_RESHOW = 1, TTDT_AUTOPOP = 2, TTDT_INITIAL = 3 };
// Window styles and tool flags the tool tip honours.
enum : UINT { TTS_ALWAYSTIP = 0x01, TTS_NOPREFIX = 0x02, TTS_BALLOON = 0x40 };
enum : UINT { TTF_IDISHWND = 0x01, TTF_SUBCLASS = 0x10 };

// What TTN_NEEDTEXT hands the tool: the tool points lpszText at text it keeps (it must live
// until the notification returns), or copies up to 79 bytes into szText.
struct NMTTDISPINFO {
    NMHDR hdr;
    const char* lpszText = nullptr;
    char szText[80] = {};
    UINT uFlags = 0;
    LPARAM lParam = 0;
};

class TBalloonToolTip : public TCustomControl {
public:
    explicit TBalloonToolTip(TComponent* AOwner, UINT Style = TTS_ALWAYSTIP | TTS_BALLOON);
    ~TBalloonToolTip() override;
    AnsiString ClassName() const override { return "TBalloonToolTip"; }

    // The one tool: Tool's whole client area. With TTF_SUBCLASS the tip puts itself in front
    // of Tool's window procedure (and takes itself out again when freed); without it the
    // owner hands the mouse messages to RelayEvent. Notifications go to Tool.
    void AddTool(TWinControl* Tool, UINT Flags);
    TWinControl* Tool() const { return tool_; }
    UINT ToolFlags() const { return toolFlags_; }
    UINT Style() const { return style_; }
    // A message of the tool's window: moves (re)start the initial delay, leaving, buttons and
    // keys pop the tip.
    void RelayEvent(const TMessage& Message);

    // The title and its icon; an icon outside TTI_NONE..TTI_ERROR becomes TTI_NONE. The
    // icon shows only beside a title.
    void SetTitle(int Icon, const AnsiString& Title);
    const AnsiString& Title() const { return title_; }
    int TitleIcon() const { return icon_; }
    void SetDelayTime(int Which, int Milliseconds);
    int DelayTime(int Which) const;
    // clNone goes back to the tip's own colours (clInfoText on clInfoBk).
    void SetTipTextColor(TColor Value);
    void SetTipBkColor(TColor Value);
    TColor TipTextColor() const { return textColor_; }
    TColor TipBkColor() const { return bkColor_; }
    // The window's opacity, 255 opaque (the layered window's alpha).
    void SetAlpha(Byte Value);
    Byte Alpha() const { return alpha_; }
    // Text wider than this many pixels wraps at word breaks.
    void SetMaxTipWidth(int Value) { maxTipWidth_ = Value; }
    int MaxTipWidth() const { return maxTipWidth_; }

    // Shows the tip now for the pointer's last position on the tool, as if it had rested
    // there; false when the tool gave no text. Pop hides it.
    bool Popup();
    void Pop();
    bool TipShown() const { return shown_; }
    // The text the tool gave for the tip on show.
    const AnsiString& TipText() const { return tipText_; }
    // The pointer's last position on the tool, in the tool's client coordinates.
    TPoint ToolPoint() const { return toolPoint_; }
    // Where the stem points (screen coordinates) and whether it points up from the top edge.
    TPoint StemTip() const { return stemTip_; }
    bool StemOnTop() const { return stemOnTop_; }
    // The tip's place in front of the tool's window procedure (Balloon.cpp).
    struct THook;

protected:
    void Paint() override;
    QWidget* CreateWidget(QWidget* ParentWidget) override;
    void InitWidget() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // Sends the tool a notification; false when the tool went meanwhile.
    void NotifyTool(NMHDR& Header);
    void StartWait(bool Reshow);
    // Size of the title row and of the text for the current font and width.
    void Measure(TSize& TitleRow, TSize& Text);
    void Place(const TPoint& At);
    void ApplyShape();
    void ApplyAlpha();
    void Unhook();

    UINT style_;
    TWinControl* tool_ = nullptr;
    UINT toolFlags_ = 0;
    std::shared_ptr<THook> hook_;
    AnsiString title_;
    int icon_ = TTI_NONE;
    AnsiString tipText_;
    int initial_, autoPop_, reshow_;
    TColor textColor_ = clNone, bkColor_ = clNone;
    Byte alpha_ = 255;
    int maxTipWidth_ = 400;
    bool shown_ = false;
    bool inside_ = false;         // the pointer is on the tool
    unsigned long long lastPop_ = 0;  // when the last tip went, for the reshow delay
    TPoint toolPoint_{0, 0};
    TPoint stemTip_{0, 0};
    bool stemOnTop_ = true;
    int stemX_ = 0;               // the stem's x in the window
    TTimer* waitTimer_ = nullptr;
    TTimer* popTimer_ = nullptr;
};
