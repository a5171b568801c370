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
#include "platform/controls/ActnList.h"
#include "platform/controls/Messages.h"
#include "platform/graphics/Graphics.h"

class QWidget;
class QEvent;
class QPainter;

// ---- Buttons, layout ---------------------------------------------------------------------
enum TMouseButton { mbLeft, mbRight, mbMiddle };

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = TFlagSet<TAnchorKind>;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };

// What the system locale says of text direction. MiddleEast (a right-to-left locale:
// Arabic, Hebrew, Persian, Urdu) comes from the environment's locale on first use, and
// only under it do controls lay out or read right to left.
struct TSysLocale {
    bool MiddleEast = false;
};
TSysLocale& SysLocale();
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
// The limits a resize is about to be held to (0: none); the handler may change them.
using TConstrainedResizeEvent = std::function<void(TObject* Sender, int& MinWidth, int& MinHeight,
                                                   int& MaxWidth, int& MaxHeight)>;
using TContextPopupEvent = std::function<void(TObject* Sender, TPoint MousePos, bool& Handled)>;

class TWinControl;
class TCustomForm;
class TControl;

// ---- Dragging over controls ------------------------------------------------------------------
// CM_DRAG carries a TDragMessage in WParam and a TDragRec* in LParam; for enter, move and
// leave the control answers whether it would accept a drop (Result 1).
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
enum TDragMessage { dmDragEnter, dmDragLeave, dmDragMove, dmDragDrop, dmDragCancel, dmFindTarget };
struct TDragRec {
    TPoint Pos;  // screen coordinates of the pointer
    TObject* Source = nullptr;
    TControl* Target = nullptr;
    // A dock drag: Source is the TDragDockObject, and a windowed target answers through
    // DockOver and DockDrop.
    bool Docking = false;
};
using TDragOverEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y,
                                          TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;
// A plain drag starts. DragObject comes in null; an object handed back is what the targets
// get as the drag's source in place of the control (the handler keeps it alive until the
// drag has ended).
using TStartDragEvent = std::function<void(TObject* Sender, TObject*& DragObject)>;

// ---- Size limits ---------------------------------------------------------------------------
// A control's smallest and largest width and height; 0 means no limit. Each limit reads as a
// number and is set by assignment, which tells the owner at once (OnChange): a control is
// held to a new limit as soon as it is set. A minimum above the maximum raises the maximum;
// a maximum below the minimum lowers the minimum; a negative limit is none.
class TSizeConstraints : public TPersistent {
public:
    class TConstraintSize {
    public:
        operator int() const { return value_; }
        TConstraintSize& operator=(int Value);
        TConstraintSize& operator=(const TConstraintSize& Other) { return *this = int(Other); }

    private:
        friend class TSizeConstraints;
        explicit TConstraintSize(TSizeConstraints* Owner) : owner_(Owner) {}
        TSizeConstraints* owner_;
        int value_ = 0;
    };

    TSizeConstraints() = default;
    TSizeConstraints(const TSizeConstraints&) = delete;
    TSizeConstraints& operator=(const TSizeConstraints&) = delete;
    AnsiString ClassName() const override { return "TSizeConstraints"; }
    void Assign(TPersistent* Source) override;
    TConstraintSize MinWidth{this}, MinHeight{this}, MaxWidth{this}, MaxHeight{this};
    // The size within the limits.
    void Apply(int& Width, int& Height) const;
    TNotifyEvent OnChange;

private:
    void Set(TConstraintSize& Limit, int Value);
};

// ---- Dragging and docking controls -------------------------------------------------------------
// BeginDrag starts a drag of the control. From then on the mouse messages that any control
// receives belong to the drag (as the captured mouse would), in screen terms: a move finds
// the target and sends it CM_DRAG enter/move/leave, the left button's release drops, Escape
// or the right button cancels. A plain drag (dkDrag) targets the control under the pointer;
// a dock drag (dkDock) targets the dock sites whose influence rectangle holds the pointer,
// and dropped anywhere else the control floats in a host form of its own.
enum TDragMode { dmManual, dmAutomatic };
enum TDragKind { dkDrag, dkDock };
class TDragDockObject : public TObject {
public:
    AnsiString ClassName() const override { return "TDragDockObject"; }
    TControl* Control = nullptr;
    TRect DockRect;                   // screen: where the control goes when dropped now
    TPoint DragPos;                   // screen: the pointer
    TPoint GrabOffset;                // the pointer's offset from the control's top-left
    TWinControl* DragTarget = nullptr;  // the site under the pointer, nullptr when none
    bool Accepted = false;            // what the target said to the last enter or move
    bool Dropped = false;             // the drag ended with a drop
};
using TStartDockEvent = std::function<void(TObject* Sender, TDragDockObject*& DragObject)>;
// Target: the site the control docked into, its floating host, or nullptr when cancelled.
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int X, int Y)>;
using TDockOverEvent = std::function<void(TObject* Sender, TDragDockObject* Source, int X, int Y,
                                          TDragState State, bool& Accept)>;
using TDockDropEvent = std::function<void(TObject* Sender, TDragDockObject* Source, int X, int Y)>;
using TGetSiteInfoEvent = std::function<void(TObject* Sender, TControl* DockClient, TRect& InfluenceRect,
                                             TPoint MousePos, bool& CanDock)>;
using TUnDockEvent = std::function<void(TObject* Sender, TControl* Client, TWinControl* NewTarget,
                                        bool& Allow)>;
class TPopupMenu;
class TControlCanvas;
class TControl;
class TControlActionLink;
struct TWidgetLink;
// Makes the link a control class keeps to its action.
using TControlActionLinkClass = TControlActionLink* (*)(TControl* Client);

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
    // Every resize (from code, alignment, anchors, auto-size) passes OnCanResize and then the
    // size limits, which OnConstrainedResize may change for that resize.
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
    // The smallest and largest size (0: none); a limit set later holds at once.
    TSizeConstraints* Constraints() const { return constraints_.get(); }
    void SetConstraints(TSizeConstraints* Value);  // copies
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
    // Right to left is mirroring only: there is no bidirectional text layout here.
    TBiDiMode BiDiMode() const { return biDiMode_; }
    void SetBiDiMode(TBiDiMode v);
    bool UseRightToLeftAlignment() const { return SysLocale().MiddleEast && biDiMode_ == bdRightToLeft; }
    bool UseRightToLeftReading() const { return SysLocale().MiddleEast && biDiMode_ != bdLeftToRight; }
    // DrawText flags for the control: DT_RIGHT taken off, or added where DT_CENTER is absent,
    // under right-to-left alignment; DT_RTLREADING added for right-to-left reading.
    unsigned DrawTextBiDiModeFlags(unsigned Flags) const;
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* m);
    // The action the control shows and runs on a click without an OnClick handler.
    TBasicAction* Action() const;
    void SetAction(TBasicAction* Value);
    TControlActionLink* ActionLink() const { return actionLink_.get(); }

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
    // Where the control's messages enter: WndProc until someone swaps in a procedure of its
    // own (an editor link subclassing the control), which passes on what it does not handle
    // to the one it replaced. Setting an empty procedure goes back to WndProc.
    using TWndMethod = std::function<void(TMessage&)>;
    TWndMethod WindowProc();
    void SetWindowProc(TWndMethod Proc) { SetWindowProc(std::move(Proc), nullptr); }
    // A procedure cannot be compared, so whoever installs one may tag it: a hook that wants
    // to step out asks whether the procedure in place is still its own.
    void SetWindowProc(TWndMethod Proc, const void* Owner) {
        windowProc_ = std::move(Proc);
        windowProcOwner_ = windowProc_ ? Owner : nullptr;
    }
    const void* WindowProcOwner() const { return windowProcOwner_; }
    void CallWindowProc(TMessage& Message) {
        if (windowProc_) windowProc_(Message);
        else WndProc(Message);
    }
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
    TConstrainedResizeEvent OnConstrainedResize;
    TContextPopupEvent OnContextPopup;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;

    // Dragging and docking (see TDragDockObject above).
    TDragKind DragKind() const { return dragKind_; }
    void SetDragKind(TDragKind v) { dragKind_ = v; }
    // Automatic: a left press starts a drag (BeginDrag(false)) instead of reaching the control.
    TDragMode DragMode() const { return dragMode_; }
    void SetDragMode(TDragMode v) { dragMode_ = v; }
    // The pointer's shape over a target that accepts a plain drag (crNoDrop elsewhere).
    TCursor DragCursor() const { return dragCursor_; }
    void SetDragCursor(TCursor v) { dragCursor_ = v; }
    // Immediate starts at once; otherwise once the pointer has moved Threshold pixels (5 when
    // negative) from where it was. A second drag while one runs is ignored.
    void BeginDrag(bool Immediate, int Threshold = -1);
    // Ends this control's drag: dropped where the pointer is, or cancelled. Called from
    // inside a drag message, it takes effect once that message has returned.
    void EndDrag(bool Drop);
    bool Dragging() const;
    // The control sits alone in a floating host form.
    bool Floating() const;
    // Floats the control in its host form (made when needed) so that its client area
    // covers ScreenRect.
    void ManualFloat(const TRect& ScreenRect);
    // Docks into Site as a drop there would, the control's top-left at Pos (Site's client
    // coordinates). False when the site or the control's current site refuses.
    bool ManualDock(TWinControl* Site, TPoint Pos);
    TStartDockEvent OnStartDock;
    TStartDragEvent OnStartDrag;
    TEndDragEvent OnEndDock;
    TEndDragEvent OnEndDrag;
    // A dock drag starts (OnStartDock may hand its own object) and ends (OnEndDock, OnEndDrag).
    virtual void DoStartDock(TDragDockObject*& DragObject);
    // A plain drag starts, before any target hears of it: OnStartDrag.
    virtual void DoStartDrag(TObject*& DragObject);
    virtual void DoEndDock(TObject* Target, int X, int Y);
    virtual void DoEndDrag(TObject* Target, int X, int Y);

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
    // The limits of a resize about to be applied: OnConstrainedResize may change them.
    virtual void ConstrainedResize(int& MinWidth, int& MinHeight, int& MaxWidth, int& MaxHeight);
    // Width and height held to Constraints as ConstrainedResize leaves them for this resize
    // (Constraints itself is not changed).
    void DoConstrainedResize(int& NewWidth, int& NewHeight);
    // The size a SetBounds asks for, checked: OnCanResize when it differs from the current
    // one (a refusal keeps the current size), then the limits.
    void CheckNewSize(int& NewWidth, int& NewHeight);
    // Stores bounds already checked and tells who needs to know (what SetBounds does after
    // CheckNewSize).
    void ChangeBounds(int ALeft, int ATop, int AWidth, int AHeight);
    // The limits changed: the control takes a size within them now.
    virtual void ConstraintsChanged();
    // Something dragged is over the control (client coordinates): accepted only when
    // OnDragOver is assigned and lets it.
    virtual void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept);
    // A plain drag was dropped on the control: OnDragDrop.
    virtual void DragDrop(TObject* Source, int X, int Y);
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
    virtual TControlActionLinkClass GetActionLinkClass() const;
    // The action's states become the control's: all of them, or with CheckDefaults only
    // those the control still has at their defaults.
    virtual void ActionChange(TObject* Sender, bool CheckDefaults);

    // Mouse message handlers; WndProc sends them here through Dispatch.
    void WMMouseButton(TMessage& Message, TMouseButton Button, bool down, bool dbl);
    void WMMouseMove(TMessage& Message);
    void WMMouseWheel(TMessage& Message);
    void CMDrag(TMessage& Message);

    AnsiString text_;
    TControlStyle controlStyle_;
    TControlState controlState_;
    bool inResize_ = false;

private:
    friend class TWinControl;
    void FontChangedCallback();
    TWndMethod windowProc_;
    const void* windowProcOwner_ = nullptr;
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
    TBiDiMode biDiMode_ = bdLeftToRight;
    TPopupMenu* popupMenu_ = nullptr;
    std::unique_ptr<TControlActionLink> actionLink_;
    std::unique_ptr<TSizeConstraints> constraints_;
    // The layout the control was placed in: its bounds and the parent's client size when
    // they were set (by code, by the user, on joining the parent). Anchors keep the distances
    // to the edges named in Anchors from it, so a parent that comes back to its size gives
    // the same bounds back whatever limits held in between.
    int anchorBaseW_ = -1, anchorBaseH_ = -1;
    TRect anchorPlace_{};
    bool anchoring_ = false;  // the parent is applying the anchors: the placement stays
    void NotePlacement();
    TDragKind dragKind_ = dkDrag;
    TDragMode dragMode_ = dmManual;
    TCursor dragCursor_ = crDrag;
    friend struct TWidgetLink;
};

// The link of a control to its action: a state is linked while the control shows the
// action's value.
class TControlActionLink : public TActionLink {
public:
    explicit TControlActionLink(TControl* AClient) : TActionLink(AClient), client_(AClient) {}
    AnsiString ClassName() const override { return "TControlActionLink"; }
    static TControlActionLink* Create(TControl* Client) { return new TControlActionLink(Client); }

    bool IsCaptionLinked() override;
    bool IsEnabledLinked() override;
    bool IsHintLinked() override;
    bool IsVisibleLinked() override;
    void SetCaption(const AnsiString& Value) override;
    void SetEnabled(bool Value) override;
    void SetHint(const AnsiString& Value) override;
    void SetVisible(bool Value) override;

protected:
    TControl* client_;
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
    // The direct child control of that name (case-insensitive), or nullptr.
    TControl* FindChildControl(const AnsiString& ControlName) const;
    void InsertControl(TControl* AControl);
    void RemoveControl(TControl* AControl);
    bool ContainsControl(TControl* c) const;
    // Sends Message to each child in turn until one answers with a non-zero Result.
    void Broadcast(TMessage& Message);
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
    // Whether a mouse press on the control's own window gives it the focus (set before the
    // window exists). Off for a part of another control that hands the focus on itself, as a
    // plain window of the system never takes the focus for a click.
    bool ClickFocus() const { return clickFocus_; }
    void SetClickFocus(bool v) { clickFocus_ = v; }
    // Without a parent: a frameless window above all others that never takes the
    // activation (a caption dragged along with the pointer); bounds in screen coordinates.
    bool FloatingWindow() const { return floating_; }
    void SetFloatingWindow(bool v) { floating_ = v; }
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
    // Sends CM_SHOWINGCHANGED to this control and its windowed children whose Showing differs
    // from what they were last told; the platform calls it on every change that may alter it.
    void UpdateShowing();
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
    // The control's own client drawing (PaintWindow: background and Paint, no children,
    // no border) on Canvas at the canvas's origin and clip, as into a device context it is
    // handed: what a see-through child copies from its parent.
    void PaintWindowTo(TCanvas* Canvas);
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

    // A dock site takes controls dropped by a dock drag.
    bool DockSite() const { return dockSite_; }
    void SetDockSite(bool v);
    // A dock drag is over the site (client coordinates); Accept comes in true.
    virtual void DockOver(TDragDockObject* Source, int X, int Y, TDragState State, bool& Accept);
    // Default: the control moves into the site at its dock rectangle; then OnDockDrop.
    virtual void DockDrop(TDragDockObject* Source, int X, int Y);
    // Where the site takes DockClient: default its bounds on screen grown by 10 pixels.
    virtual void GetSiteInfo(TControl* DockClient, TRect& InfluenceRect, TPoint MousePos, bool& CanDock);
    // Client is leaving the site for NewTarget (nullptr: floating); false keeps it.
    virtual bool DoUnDock(TWinControl* NewTarget, TControl* Client);
    TDockOverEvent OnDockOver;
    TDockDropEvent OnDockDrop;
    TGetSiteInfoEvent OnGetSiteInfo;
    TUnDockEvent OnUnDock;

    void WndProc(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;
    void DefaultHandler(TMessage& Message) override;

protected:
    // A control that answers WM_NCHITTEST itself gets an emulated non-client area (Qt gives
    // child widgets none): each mouse message first asks WM_NCHITTEST (screen point) and
    // sends WM_SETCURSOR; a non-client answer sends the WM_NC... form instead, and a left
    // press on HTCAPTION or a sizing edge runs the move/size loop: WM_ENTERSIZEMOVE, then per
    // mouse move WM_MOVING or WM_SIZING with the proposed bounds (a TRect* in screen
    // coordinates, which the handler may change) before they are applied, and
    // WM_EXITSIZEMOVE on the release.
    void SetNonClientHitTest(bool v) { ncHitTest_ = v; }
    // A control that draws its own frame gets WM_NCPAINT (WParam: a canvas on the whole
    // window, an HDC) after each paint, to draw over its border and the client's edge.
    void SetNonClientPaint(bool v) { ncPaint_ = v; }
    void NonClientPaint(QPainter* Painter);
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
    // A child moved or was resized (after its own alignment request).
    virtual void ControlBoundsChanged(TControl* AControl) {}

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
    bool clickFocus_ = true;
    TWindowBorder windowBorder_ = wbNone;
    TScrollStyle scrollBars_ = ssNone;
    int borderWidth_ = 0;
    int alignLevel_ = 0;
    bool alignPending_ = false;
    SCROLLINFO scroll_[2];
    bool scrollShown_[2] = {false, false};
    bool ncHitTest_ = false;
    bool floating_ = false;
    bool ncPaint_ = false;
    bool showing_ = false;  // what CM_SHOWINGCHANGED last told
    bool dockSite_ = false;
    bool NonClientMouse(TMessage& Message);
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

// ---- Drop-downs and hints -------------------------------------------------------------------
// A top-most, frameless window outside the window manager that never takes activation: the
// keyboard stays with the window that had it. Drop-down lists and menus, hint windows.
class TDropDownWindow : public TCustomControl {
public:
    explicit TDropDownWindow(TComponent* AOwner);
    AnsiString ClassName() const override { return "TDropDownWindow"; }
    // Shows the window at its bounds (screen coordinates), above the others.
    void ShowNoActivate();

protected:
    QWidget* CreateWidget(QWidget* ParentWidget) override;
    // The pointer passes through to what lies below (set before the window exists).
    void SetInputTransparent(bool v) { inputTransparent_ = v; }

private:
    bool inputTransparent_ = false;
};

class THintWindow : public TDropDownWindow {
public:
    explicit THintWindow(TComponent* AOwner);
    AnsiString ClassName() const override { return "THintWindow"; }
    // Shows the hint at Rect (screen coordinates).
    virtual void ActivateHint(const TRect& Rect, const AnsiString& AHint);
    // With the data the show-hint handler left in THintInfo::HintData.
    virtual void ActivateHintData(const TRect& Rect, const AnsiString& AHint, void* AData) {
        ActivateHint(Rect, AHint);
    }
    virtual TRect CalcHintRect(int MaxWidth, const AnsiString& AHint, void* AData);
    void ReleaseHandle() { DestroyHandle(); }

protected:
    void Paint() override;
};
using THintWindowClass = std::function<THintWindow*(TComponent* AOwner)>;

// What CM_HINTSHOW hands the control under the resting pointer (LParam points to it): the
// control may change any field, or answer non-zero to show no hint.
struct THintInfo {
    TControl* HintControl = nullptr;
    TPoint HintPos;        // screen coordinates of the hint window's top-left corner
    int HintMaxWidth = 0;  // the wrapping width handed to CalcHintRect
    TColor HintColor = clInfoBk;
    TRect CursorRect;      // client coordinates: the hint goes when the pointer leaves it
    TPoint CursorPos;      // client coordinates
    int HideTimeout = 0;   // milliseconds; 0 or below: until the pointer leaves
    AnsiString HintStr;
    void* HintData = nullptr;
};

// Tells whether the control was freed while the guard lived: code that runs a control's
// event handlers checks it before touching the control again.
class TControlFreeGuard {
public:
    explicit TControlFreeGuard(TControl* Control);
    ~TControlFreeGuard();
    TControlFreeGuard(const TControlFreeGuard&) = delete;
    TControlFreeGuard& operator=(const TControlFreeGuard&) = delete;
    bool Freed() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// ---- Free functions -----------------------------------------------------------------------
// The form that holds the control (nullptr when none).
TCustomForm* GetParentForm(TControl* Control);
// The control that owns a window (nullptr for foreign or freed windows).
TWinControl* FindControl(HWND Handle);
// The control under a screen point.
TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled);
// The window under a screen point: the innermost control's that has one there (nullptr over
// no window of this program).
HWND WindowFromPoint(const TPoint& Pos);
// The dock object of the dock drag that runs, nullptr when none.
TDragDockObject* DragDockObject();
// The running drag takes the mouse and Escape from whichever control receives them; true
// when the message was the drag's. Called first by the controls' WndProc.
bool DragMouseMessage(TControl* Receiver, TMessage& Message);
// A control being freed leaves the drag and the dock sites.
void DragControlFreed(TControl* Control);

LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM WParam, LPARAM LParam);
// The wide API: the message's strings are UTF-16 (char16_t buffers and lengths in units)
// for the text messages (WM_SETTEXT, WM_GETTEXT, WM_GETTEXTLENGTH), a combo box's item
// messages and EM_REPLACESEL; without a window the control still answers.
LRESULT PerformWide(TControl* Control, UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM WParam, LPARAM LParam);
// Whether a message being handled came through PerformWide or SendMessageW.
bool IsWideMessage(const TMessage& Message);
// WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH.
bool IsWindowTextMsg(UINT Msg);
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
// Sets the state GetKeyState answers from: 256 bytes, a key down when its high bit is set,
// toggled when its low bit is. Modifier keys set here count as held until the next input event.
void SetKeyboardState(const unsigned char* State);
TPoint GetCursorPos();
void SetCursorPos(int X, int Y);
HWND GetCapture();
HWND SetCapture(HWND hWnd);
void ReleaseCapture();
HWND GetFocus();
HWND SetFocus(HWND hWnd);
// The pointer's shape over a control until its next WM_SETCURSOR, and the last one set.
void SetCursorShape(TWinControl* Control, TCursor Cursor);
TCursor CursorShape();
// The pointer's input goes to the control's window until ReleasePointer: a press that goes
// on in another window than the one it began in (a band docked from a floating host).
void GrabPointer(TWinControl* Control);
void ReleasePointer();
// Height of a horizontal and width of a vertical window scroll bar, in pixels.
int ScrollBarSize();
