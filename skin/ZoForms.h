#pragma once
// The form decorator: a component dropped on a form that takes the form's frame over through
// a window hook. It answers WM_NCCALCSIZE (so the form loses the window system's frame),
// paints frame, caption and caption buttons, answers hit tests, moves and sizes the form by
// its frame with edge snapping, keeps its own window states (normal, maximized, minimized,
// rolled up, in the tray) and lays translucency and a drop shadow over a copy of the screen.
//
// Geometry: width/height are the form's, full width/height the window's (the shadow band
// added at the right and bottom). Hit codes: 0 client, 1 caption, 2-5 left/top/right/bottom
// border, 7-10 corners (top-left, top-right, bottom-left, bottom-right), 11-16 the close,
// help, minimize, maximize, rollup and tray buttons, 17 the system menu icon, 18 none after
// an action.
#include <functional>
#include <memory>
#include <vector>

#include "platform/controls/Forms.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/Menus.h"
#include "platform/controls/TrayIcon.h"
#include "skin/ZoBitmap.h"
#include "skin/ZoHooks.h"
#include "skin/ZoOptions.h"
#include "skin/ZoThemes.h"

enum TZoBorderIcon { kbiClose, kbiSystemMenu, kbiMinimize, kbiMaximize, kbiHelp, kbiRollup, kbiTray };
using TZoBorderIcons = TFlagSet<TZoBorderIcon>;
enum TZoBorderStyle { kbsNone, kbsStandard, kbsToolWindow };
enum TZoWindowState { kwsNormal, kwsMaximized, kwsMinimized, kwsRollup, kwsTray };
enum TZoFormPerformance { ksfpNoBuffer, ksfpSharedBuffer, ksfpPersistentBuffer, ksfpDoubleBuffer };

// An action of the decorator; the handler may refuse it by clearing CallDefault.
using TZoFormActionEvent = std::function<void(TObject* Sender, bool& CallDefault)>;

enum : UINT {
    WM_TRAYNOTIFY = 1388,           // tray window: LParam the mouse message
    WM_UPDATENONCLIENTAREA = 1389,  // repaint the frame
    WM_MAXIMIZE = 1390,
    WM_STARTACTION = 1391,          // WParam 1 maximize, 2 minimize, 3 roll up, 4 tray
    CM_PAINTTOBITMAP = 45512        // frame and client into the canvas in LParam, origin in WParam
};

// Shared by every decorator, set up by the library's start-up (and again on a theme change).
extern TFont* CaptionFont;
extern TFont* SmCaptionFont;
extern TCustomImageList* FormGlyphs;  // 0 close, 1 minimize, 2 maximize, 3 restore, 4 rollup, 5 tray
extern int FrameWidth, CaptionHeight, SmCaptionHeight, CaptionButtonWidth, CaptionButtonHeight;
void InitFormDecoration();  // fonts, glyphs and metrics
void ReadFrameMetrics();    // fonts and metrics only
void DoneFormDecoration();
// A font made from one of the system's frame fonts (the platform default for nullptr).
struct TNonClientFont;
TFont* MakeNonClientFont(const TNonClientFont* Font);
// A new handle of the form's icon (else the application's, else the standard one) at the
// small icon size; the caller destroys it.
HICON CopySmallFormIcon(TCustomForm* Form);
// The soft shadow bands right of and below Client (Width the shadowed part's width) within
// FullWidth x FullHeight, laid over Under (the screen behind, same origin; may be empty).
void PaintShadowBands(TZoBitmap* Target, const TRect& Client, int Width, int FullWidth, int FullHeight, int Size,
                      TZoBitmap* Under);

// The menus the decorator works with live in the menus unit; it reaches them through these
// links, which that unit fills when it starts. Until then a decorator has no menu bar
// features and shows no popup menus (the system menu is still built as its entry list).
class TZoCustomMenuBar;
class TZoCustomItem;
class TZoCustomForm;
// The name every window menu entry starts with: the menus tell those items apart by it.
inline constexpr char kWindowItemName[] = "ksmdiwi_rty";
struct TZoSysMenuEntry {
    AnsiString Caption;  // "-" for a separator
    AnsiString ShortCut;
    int ImageIndex = -1;  // in FormGlyphs
};
struct TZoMenuLinks {
    bool (*IsShortCut)(TZoCustomMenuBar* Bar, TWMKey& Msg) = nullptr;
    void (*EnterLoop)(TZoCustomMenuBar* Bar) = nullptr;
    void (*ShowMDIItems)(TZoCustomMenuBar* Bar, TZoCustomForm* Child) = nullptr;
    void (*HideMDIItems)(TZoCustomMenuBar* Bar) = nullptr;
    // Shows the built-in system menu at P (screen); a click calls Form->DoSysMenu(caption).
    void (*PopupSystemMenu)(TZoCustomForm* Form, const std::vector<TZoSysMenuEntry>& Entries,
                            TPoint P, bool ForTray) = nullptr;
    // Pops a linked popup menu (system or tray menu link) up with the decorator's options.
    void (*PopupMenuLink)(TPopupMenu* Menu, TZoPopupMenuOptions* Options, TPoint P, bool ForTray) = nullptr;
    // Rebuilds Menu's entries from Parent->WindowMenuEntries(); a click calls
    // Parent->DoWindowItemClick(index).
    void (*SyncWindowMenu)(TZoCustomForm* Parent, TZoCustomItem* Menu) = nullptr;
};
extern TZoMenuLinks ZoMenuLinks;

class TZoCustomForm : public TZoHook {
public:
    explicit TZoCustomForm(TComponent* AOwner);
    ~TZoCustomForm() override;
    AnsiString ClassName() const override { return "TZoCustomForm"; }

    // ---- properties
    TZoBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TZoBorderStyle Value);
    TZoBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TZoBorderIcons Value);
    TZoWindowState WindowState() const { return windowState_; }
    void SetWindowState(TZoWindowState Value);
    TZoWindowState PreviousState() const { return previousState_; }
    TZoFormPerformance Performance() const { return performance_; }
    void SetPerformance(TZoFormPerformance Value) { performance_ = Value; }
    const WideString& Caption() const { return caption_; }
    void SetCaption(const WideString& Value);
    bool MinimizeApplication() const { return minimizeApplication_; }
    void SetMinimizeApplication(bool Value) { minimizeApplication_ = Value; }
    bool StayOnTop() const { return stayOnTop_; }
    void SetStayOnTop(bool Value);
    bool StretchBackground() const { return stretchBackground_; }
    void SetStretchBackground(bool Value) { stretchBackground_ = Value; }
    // The size limits: those of the form the decorator belongs to (read when they are
    // needed, so limits set on the form later count), its own without a form.
    TSizeConstraints* Constraints() const;
    void SetConstraints(TSizeConstraints* Value);
    TZoBlending* Blending() const { return blending_.get(); }
    TZoShadow* Shadow() const { return shadow_.get(); }
    TZoGravitation* Gravitation() const { return gravitation_.get(); }
    TZoDragging* Dragging() const { return dragging_.get(); }
    TZoAnimation* Animation() const { return animation_.get(); }
    TZoPopupMenuOptions* SystemMenuOptions() const { return systemMenuOptions_.get(); }
    TZoPopupMenuOptions* TrayMenuOptions() const { return trayMenuOptions_.get(); }
    void SetBlending(TZoBlending* Value) { blending_->Assign(Value); }
    void SetShadow(TZoShadow* Value) { shadow_->Assign(Value); }
    void SetGravitation(TZoGravitation* Value) { gravitation_->Assign(Value); }
    void SetDragging(TZoDragging* Value) { dragging_->Assign(Value); }
    void SetAnimation(TZoAnimation* Value) { animation_->Assign(Value); }

    // References, let go when what they name is freed. The menu bar and the window menu are
    // classes of the menus unit: the template takes them where they are complete.
    TZoCustomMenuBar* MenuBar() const { return menuBar_; }
    template <class T>
    void SetMenuBar(T* Value) { SetMenuBarLink(Value, Value); }
    void SetMenuBarLink(TZoCustomMenuBar* Bar, TComponent* AsComponent);
    TZoCustomItem* WindowMenu() const { return windowMenu_; }
    template <class T>
    void SetWindowMenu(T* Value) { SetWindowMenuLink(Value, Value); }
    void SetWindowMenuLink(TZoCustomItem* Item, TComponent* AsComponent);
    TPopupMenu* SystemMenuLink() const { return systemMenuLink_; }
    void SetSystemMenuLink(TPopupMenu* Value);
    TPopupMenu* TrayMenuLink() const { return trayMenuLink_; }
    void SetTrayMenuLink(TPopupMenu* Value);

    // The canvas OnPaint and PaintClientArea draw the client on (client coordinates).
    TCanvas* Canvas() const { return clientCanvas_; }
    TNotifyEvent OnPaint;
    TNotifyEvent OnCreate;
    TNotifyEvent OnResize;
    TZoFormActionEvent OnMinimize, OnClose, OnMaximize, OnMinToTray, OnRollup;
    // The skinned form's caption buttons with the custom action.
    std::function<void(TObject* Sender, class TZoSkinObject* SkinObject)> OnCustomAction;

    // ---- layout (virtual: the skinned form lays out and paints from a skin)
    virtual void ChangeSize();
    virtual HRGN GetRegion();
    virtual TRect GetCaptionButtonRect(TZoBorderIcon Icon);
    virtual TRect GetClientBounds();
    virtual TRect GetRollupRect();
    virtual TRect GetMinimizedRect();
    virtual TRect GetMaximizedRect();
    virtual TPoint GetMaxTrackSize();
    virtual TPoint GetMinTrackSize();
    virtual void PaintNonClientArea(TCanvas* Canvas);
    virtual void PaintClientArea();
    virtual int GetHitTest(int X, int Y);
    // An item of the decorator's own menus (the system menu); none means the plain item.
    virtual TZoCustomItem* CreateMenuItem(TComponent* AOwner) { return nullptr; }
    TRect GetClientRect();
    int Width() const { return width_; }
    int Height() const { return height_; }
    int FullWidth() const { return fullWidth_; }
    int FullHeight() const { return fullHeight_; }
    bool CaptionActive() const { return active_; }
    int HoverCode() const { return hoverCode_; }
    int DownCode() const { return downCode_; }
    TIcon* GetIcon();
    // Whether the frame is laid out for the visual style (UseThemes; a test may say).
    virtual bool Themed() { return UseThemes(); }

    // ---- painting
    void UpdateNonClientArea(unsigned Region = 0);
    void DrawCaption(TCanvas* Canvas);
    void DrawCaptionButton(TCanvas* Canvas, TRect& Rect, TZoBorderIcon Icon, bool Pressed, bool Hot);
    void InvalidateNow();
    void DisableDrawing() { drawingEnabled_ = false; }
    void EnableDrawing() { drawingEnabled_ = true; }
    bool DrawingEnabled() const { return drawingEnabled_; }
    // Makes the platform compute the frame again, keeping the client's size.
    void Update();

    // ---- mouse, moving and sizing
    virtual void NCMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void NCMouseMove(TShiftState Shift, int X, int Y);
    virtual void NCMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    TPoint NormalizePoint(TPoint P);
    // The screen point of the window's top-left corner, as NormalizePoint takes it.
    TPoint WindowOrigin();
    TRect GetParentRect();
    TRect ApplyGravitation(TRect R);
    void MoveWindow(const TRect& R);
    void MoveWindow(int X, int Y, int AWidth, int AHeight);
    void MoveWindowBy(int DX, int DY);
    void DrawDragFrame(const TRect& R);
    bool OutlineDragging() const { return outlineDrag_; }
    TRect DragFrameRect() const { return dragFrame_; }

    // ---- states, system menu, tray, MDI
    virtual void Maximize();
    virtual void Minimize();
    virtual void Rollup();
    virtual void MinToTray();
    virtual void Restore();
    virtual void Close();
    virtual void Help();
    virtual void SysMenu();
    std::vector<TZoSysMenuEntry> CreateSysMenu();
    // The clicked entry's caption picks the action.
    void DoSysMenu(const AnsiString& ItemCaption);
    void UpdateTrayIcon();
    void EndSession();
    const NOTIFYICONDATA& TrayIconData() const { return trayData_; }
    HWND TrayWindow() const { return trayWindow_; }
    TRect RestoreBounds() const { return restoreBounds_; }
    TCustomForm* GetMDIParentForm();
    TZoCustomForm* GetMDIParentZoForm();
    bool IsMDIChildMaximized();
    void ChangeMDIParentCaption();
    void RestoreMDIChildren();
    void Cascade();
    void Tile();
    // The MDI client window's procedure while this decorator has it subclassed (an MDI
    // parent's, from loading on): the form paints the client's background.
    void ClientWndProc(TMessage& Message);
    // The MDI parent form's client window (nullptr for other forms).
    TWinControl* MDIClient();
    // The window menu's entries for the MDI children (made with MakeItem, which the menus
    // unit supplies); each entry's click focuses its child through a link freed with it.
    struct TWindowMenuEntry {
        AnsiString Name;
        AnsiString Caption;
        bool Checked = false;
        TZoCustomForm* Child = nullptr;  // let go when the child's decorator is freed
    };
    const std::vector<TWindowMenuEntry>& WindowMenuEntries() const { return windowEntries_; }
    void UpdateWindowMenu();
    void DoWindowItemClick(int Index);

    // ---- screen copy, blending, shadow, show animation
    void CopyScreen(const TRect& R);
    void AnimationShow();
    TZoBitmap* ScreenCopy() const { return screenCopy_.get(); }
    TRect CapturedRect() const { return capturedRect_; }
    bool ShadowShown() const;
    // The shadow bands of a bitmap of full width x full height (the frame's first step).
    void PaintShadow(TZoBitmap* Target);

protected:
    // The client area painted on Canvas (OnPaint, else PaintClientArea on Canvas()).
    void PaintClient(TCanvas* Canvas);
    // After streaming (or building in code): hooks the owner, applies the start state.
    void DoLoaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void HookMessage(TMessage& Message) override;
    void DoAfterMessage(TMessage& Message, bool& Handled) override;
    bool Designing() const { return ComponentState() & csDesigning; }
    bool Loading() const { return ComponentState() & csLoading; }

private:
    friend struct TZoFormPainter;
    // messages
    void WMNCCalcSize(TMessage& m);
    void WMNCHitTest(TMessage& m);
    void WMNCActivate(TMessage& m);
    void WMWindowPosChanging(TMessage& m);
    void WMEraseBkgnd(TMessage& m);
    void WMSysCommand(TMessage& m);
    void WMNCMouse(TMessage& m);
    void WMClientMouse(TMessage& m);
    void CMPaintToBitmap(TMessage& m);
    void MDIActivate(TMessage& m);
    void MsgTrayWndProc(TMessage& m);
    // helpers
    bool CallAction(const TZoFormActionEvent& Event);
    // The limits the form's size is held to now: Constraints as the form's
    // OnConstrainedResize leaves them (0 for none).
    struct TSizeLimits {
        int MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0;
    };
    TSizeLimits SizeLimits();
    // The common start of the state actions: the form, its event's consent, and the same
    // action again restoring. True when the action goes on.
    bool BeginAction(const TZoFormActionEvent& Event, TZoWindowState State, bool RefusedWhenModal);
    void RememberRestoreBounds();
    void RestoreState();
    void HookApplicationEvents();
    void DoApplicationMinimize(TObject* Sender);
    void DoApplicationRestore(TObject* Sender);
    void DoFormShortCut(TWMKey& Msg, bool& Handled);
    void BlendUnder(TZoBitmap* Target, const TRect& R, int DX, int DY);
    // The form's region joined by the same moved down and right by the shadow, when it shows.
    HRGN GetShadowedRegion();
    bool MDIChild();
    bool MDIParent();
    // The MDI parent form of this child, or this MDI parent's own form (else nullptr).
    TCustomForm* MDIFrameForm();
    // The client rectangle of an MDI parent's client window (of the form when it has none).
    static TRect MDIClientRect(TCustomForm* Parent);
    // The parent's menu bar drops this child's MDI items; a child leaving its maximized
    // state also has the frame computed again and the other maximized children restored.
    void HideParentMDIItems();
    void LeaveMDIMaximized();
    // The width of the shadow band the window has beside the form in the present state.
    int ShadowBand() const;
    // The sizes of the form and the window (shadow band added) from the window's full size.
    void TakeWindowSize(int FullW, int FullH);
    // The window has the size the window system gave it: sizes, shape and client follow it in
    // the state the decorator is in now.
    void FollowWindowSize();
    // After WM_SIZE: a window the window system sized against the limits is held to them.
    void HoldWindowSize(const TMessage& Size);
    TZoWindowState StartState() const { return startState_; }
    void ClearStartState() { startState_ = kwsNormal; startPending_ = false; }

    TZoBorderStyle borderStyle_ = kbsStandard;
    TZoBorderIcons borderIcons_;
    TZoWindowState windowState_ = kwsNormal;
    TZoWindowState startState_ = kwsNormal;
    bool startPending_ = false;
    TZoWindowState previousState_ = kwsNormal;
    TZoFormPerformance performance_ = ksfpNoBuffer;
    WideString caption_;
    bool minimizeApplication_ = true;
    bool stayOnTop_ = false;
    bool stretchBackground_ = false;
    std::unique_ptr<TSizeConstraints> constraints_;
    std::unique_ptr<TZoBlending> blending_;
    std::unique_ptr<TZoShadow> shadow_;
    std::unique_ptr<TZoGravitation> gravitation_;
    std::unique_ptr<TZoDragging> dragging_;
    std::unique_ptr<TZoAnimation> animation_;
    std::unique_ptr<TZoPopupMenuOptions> systemMenuOptions_, trayMenuOptions_;
    std::unique_ptr<TZoBitmap> persistentBuffer_;
    std::unique_ptr<TZoBitmap> screenCopy_;
    std::unique_ptr<TZoBitmap> animationBitmap_;
    std::unique_ptr<TIcon> icon_;
    TZoCustomMenuBar* menuBar_ = nullptr;
    TComponent* menuBarComponent_ = nullptr;
    TZoCustomItem* windowMenu_ = nullptr;
    TComponent* windowMenuComponent_ = nullptr;
    TPopupMenu* systemMenuLink_ = nullptr;
    TPopupMenu* trayMenuLink_ = nullptr;
    std::vector<TWindowMenuEntry> windowEntries_;
    TPoint sysMenuPos_;
    bool animating_ = false;
    TPoint dragStart_, lastDrag_;
    // Where a move or size began: the pointer on the screen and the form's bounds. Every
    // motion is measured from there, not from the window's origin, which the window system
    // moves later than it is asked to.
    TPoint dragScreen_;
    TRect dragBounds_;
    TRect restoreBounds_;
    // The decorator is sizing or moving the window itself (MoveWindow, Update).
    bool ownMove_ = false;
    // The last size change made from outside (the window manager): the bounds before it,
    // the size asked and the size kept; whether it came in the normal state, and whether
    // the limits kept another size than the one asked.
    TRect outsideFrom_;
    TSize outsideAsked_{}, outsideTo_{};
    bool sizedOutside_ = false;
    bool holdSize_ = false;
    // Maximize follows the window manager's, which has sized the window already.
    bool systemMaximize_ = false;
    NOTIFYICONDATA trayData_;
    HWND trayWindow_ = nullptr;
    TNotifyEvent savedAppRestore_, savedAppMinimize_;
    bool appEventsHooked_ = false;
    bool drawingEnabled_ = true;
    bool active_ = false;
    int downCode_ = 0, hoverCode_ = 0;
    int width_ = 0, height_ = 0, fullWidth_ = 0, fullHeight_ = 0;
    TShiftState mouseButtons_;
    TRect capturedRect_;
    bool updating_ = false;
    bool dragging2_ = false;  // a move or size under way
    TRect dragFrame_;
    bool outlineDrag_ = false;
    TShortCutEvent savedShortCut_;
    bool inWindowItemClick_ = false;
    bool ncActivated_ = false;
    // Minimize posted SC_MINIMIZE for the window system; its arrival is no new minimize.
    bool minimizePosted_ = false;
    // The state put back without the actions' events (they ran for the action itself).
    bool quietActions_ = false;
    TCanvas* clientCanvas_ = nullptr;
    TControl::TWndMethod prevClientProc_;  // the MDI client's procedure before ours
};

// The first active decorator Form owns (nullptr for none, or for no form).
TZoCustomForm* FindActiveZoForm(TCustomForm* Form);
// The decorator of the form that holds Control (the first active one the form owns).
TZoCustomForm* GetParentZoForm(TControl* Control);
