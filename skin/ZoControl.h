#pragma once
// The bases of every self-drawn control: TZoCustomControl (windowed) and TZoGraphicControl
// (windowless). Both paint through one pipeline: into no buffer, the one shared buffer or a
// private bitmap; the parent's background first when transparent (WM_ERASEBKGND with a
// TEraseBackgroundInfo in LParam, answered by windowed controls with their whole picture);
// border and bevels; the control's own content (PaintBuffer); blending over the parent's
// background at a fixed opacity; then one copy to the window.
#include <functional>
#include <memory>

#include "platform/controls/Controls.h"
#include "skin/ZoBitmap.h"
#include "skin/ZoOptions.h"
#include "skin/ZoUtils.h"

enum TZoPerformance { kspNoBuffer, kspSharedBuffer, kspDoubleBuffer };
enum TZoBevelCut { kbvNone, kbvLowered, kbvRaised, kbvSpace, kbvBorder, kbvFlatBorder };
enum TZoBevelKind { kbkNone, kbkSingle, kbkTile, kbkSoft, kbkBorder, kbkFlat };
enum TZoEraseBackgroundAction { keaInvalidateRect, keaPaintBackground };

#pragma pack(push, 1)
struct TEraseBackgroundInfo {
    Byte Action;  // TZoEraseBackgroundAction
    TRect Rect;   // the asking control's bounds in its parent's client coordinates
};
#pragma pack(pop)
static_assert(sizeof(TEraseBackgroundInfo) == 17);
using PEraseBackgroundInfo = TEraseBackgroundInfo*;

extern const TZoBevelCut OuterBevelKind[6];
extern const TZoBevelCut InnerBevelKind[6];
extern const TColor OuterBevelRaisedColor[6];
extern const TColor OuterBevelSunkenColor[6];
extern const TColor InnerBevelRaisedColor[6];
extern const TColor InnerBevelSunkenColor[6];

// The one bitmap of kspSharedBuffer painting, empty until first needed, and its size: the
// screen plus a margin, fixed at library start-up (2000 x 2000 before).
extern TZoBitmap* SharedBuffer;
extern int SharedBufferWidth;
extern int SharedBufferHeight;
extern int SharedBufferMargin;
void InitSharedBuffer();

// Stores a control's wide caption and gives the platform its text (for accelerators and
// whoever reads Text()), flagging the echo so it is not taken for a caption change. False
// when the caption was already s.
bool AssignWideCaption(TControl* Control, WideString& Caption, bool& Setting, const WideString& s);

class TBasicAction;
// An action's image from its list's images, on magenta (the transparent colour), sized as
// the images; false, and Glyph untouched, when the action has no image in range.
bool ActionImageGlyph(TBasicAction* Action, TBitmap* Glyph);

// Logical (dx, dy) of dc becomes what (0, 0) was: the asking control's origin in its
// parent's coordinates maps onto the buffer's origin.
void MoveWindowOrg(TCanvas* dc, int dx, int dy);
// Asks parent for the picture behind a control of bounds b (parent's client coordinates),
// drawn on dc at b's origin; at design time a form's colour fills it instead.
void AskParent(TWinControl* parent, TCanvas* dc, const TRect& b, bool designFill);

// Each code's ordinal is the platform's scroll request code of the same meaning.
enum TZoScrollCode : int {
    kscLineUp, kscLineDown, kscPageUp, kscPageDown, kscPosition, kscTrack, kscTop, kscBottom,
    kscEndScroll
};
// The handler may change ScrollPos.
using TZoScrollEvent = std::function<void(TObject* Sender, TZoScrollCode ScrollCode, int& ScrollPos)>;
class TZoCustomScrollBar;

class TZoCustomControl : public TCustomControl {
public:
    explicit TZoCustomControl(TComponent* AOwner);
    ~TZoCustomControl() override;
    AnsiString ClassName() const override { return "TZoCustomControl"; }

    TZoPerformance Performance() const { return performance_; }
    void SetPerformance(TZoPerformance p);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);
    TZoBlending* Blending() const { return blending_.get(); }
    void SetBlending(TZoBlending* b);
    bool IsFocused() const { return isFocused_; }
    bool MouseInControl() const { return mouseInControl_; }
    TFont* PaintFont() const { return paintFont_.get(); }

    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int v);
    TZoBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TZoBevelCut v);
    TZoBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TZoBevelCut v);
    TZoBevelSides BevelSides() const { return bevelSides_; }
    void SetBevelSides(TZoBevelSides v);
    TZoBevelKind BevelKind() const { return bevelKind_; }
    void SetBevelKind(TZoBevelKind v);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int v);
    bool UseThemedBorder() const { return useThemedBorder_; }
    void SetUseThemedBorder(bool v) { useThemedBorder_ = v; }

    // Built-in scroll bars, made when the control is placed on a parent.
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle s);
    TZoCustomScrollBar* HorzScrollBar() const { return hBar_; }
    TZoCustomScrollBar* VertScrollBar() const { return vBar_; }
    int GetScrollPos(int bar) const;
    void GetScrollRange(int bar, int& min, int& max) const;
    bool GetScrollInfo(int bar, SCROLLINFO& info) const;
    void SetScrollPos(int bar, int pos, bool redraw);
    void SetScrollRange(int bar, int min, int max, bool redraw);
    void SetScrollInfo(int bar, const SCROLLINFO& info, bool redraw);

    // The inside of the border and bevels, and that less the built-in scroll bars (the
    // platform's ClientRect stays the whole window, which the pipeline paints).
    virtual TRect GetBorderRect() const;
    virtual TRect GetClientRect() const;
    int CurrentWidth() const { return curWidth_; }
    int CurrentHeight() const { return curHeight_; }

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void SetParent(TWinControl* AParent) override;
    void InvalidateBorder();
    void Dispatch(TMessage& Message) override;

protected:
    void Paint() override;
    void PaintWindow(TCanvas* Canvas) override;
    void CreateWnd() override;
    void DoLoaded() override;
    virtual void PaintBuffer();
    virtual void PaintBorder();
    virtual TZoCustomScrollBar* CreateScrollBar();
    virtual int GetScrollBarHeight() const;
    virtual void BorderChanged() {}
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual void HasFocus();
    virtual void KillFocus();
    virtual void DoBlendingChanged();
    // The parent's picture behind the control, drawn on dc at the control's origin.
    void PaintOwnerBackground(TCanvas* dc);
    void InitScrollBars();
    void UpdateScrollBars();
    bool Designing() const { return ComponentState() & csDesigning; }
    bool Loading() const { return ComponentState() & csLoading; }

    TZoPerformance performance_ = kspNoBuffer;
    std::unique_ptr<TZoBitmap> blendBackground_;
    bool isFocused_ = false;
    bool transparent_ = false;
    bool mouseInControl_ = false;

private:
    void DoHScroll(TObject* Sender, TZoScrollCode code, int& pos);
    void DoVScroll(TObject* Sender, TZoScrollCode code, int& pos);
    void EraseBackground(TMessage& Message);
    TZoCustomScrollBar* hBar_ = nullptr;
    TZoCustomScrollBar* vBar_ = nullptr;
    TScrollStyle scrollBars_ = ssNone;
    std::unique_ptr<TFont> paintFont_;
    int borderWidth_ = 0;
    TZoBevelCut bevelInner_ = kbvLowered;
    TZoBevelCut bevelOuter_ = kbvLowered;
    TZoBevelSides bevelSides_ = kbsAllSides;
    TZoBevelKind bevelKind_ = kbkNone;
    int bevelWidth_ = 0;
    std::unique_ptr<TZoBlending> blending_;
    bool useThemedBorder_ = true;
    int curWidth_ = 0;
    int curHeight_ = 0;
};

class TZoGraphicControl : public TGraphicControl {
public:
    explicit TZoGraphicControl(TComponent* AOwner);
    ~TZoGraphicControl() override;
    AnsiString ClassName() const override { return "TZoGraphicControl"; }

    TZoPerformance Performance() const { return performance_; }
    void SetPerformance(TZoPerformance p);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);
    TZoBlending* Blending() const { return blending_.get(); }
    void SetBlending(TZoBlending* b);
    bool MouseInControl() const { return mouseInControl_; }
    TFont* PaintFont() const { return paintFont_.get(); }
    virtual TRect GetClientRect() const { return {0, 0, Width(), Height()}; }
    void Dispatch(TMessage& Message) override;

protected:
    void Paint() override;
    void DoLoaded() override;
    virtual void PaintBuffer();
    virtual void MouseEnter();
    virtual void MouseLeave();
    void PaintOwnerBackground(TCanvas* dc);
    bool Designing() const { return ComponentState() & csDesigning; }

    TZoPerformance performance_ = kspNoBuffer;
    bool mouseInControl_ = false;

private:
    std::unique_ptr<TZoBitmap> blendBackground_;
    bool transparent_ = false;
    std::unique_ptr<TFont> paintFont_;
    std::unique_ptr<TZoBlending> blending_;
};

// The form decorator of the control's form (ZoForms.cpp); nullptr when it has none.
class TZoCustomForm;
TZoCustomForm* GetParentZoForm(TControl* control);
