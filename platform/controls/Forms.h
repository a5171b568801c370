#pragma once
// Forms (normal, modal, MDI frame and children), the application object and the screen.
#include <exception>
#include <functional>
#include <vector>

#include "platform/controls/Controls.h"

class TMainMenu;
class QEventLoop;
struct TFormLink;

// ---- Modal results ------------------------------------------------------------------------
using TModalResult = int;
enum : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6,
    mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10
};

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TPosition {
    poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter,
    poDesktopCenter, poMainFormCenter, poOwnerFormCenter
};
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TFlagSet<TBorderIcon>;
enum TFormStateItem { fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild, fsActivated };
using TFormState = TFlagSet<TFormStateItem>;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

// True when the caption's accelerator ('&' marker) is the character VK, case-insensitively;
// a double-byte accelerator never matches.
bool IsAccel(Word VK, const AnsiString& Str);

// A key the form's menus may take as a short cut (CN_KEYDOWN as a TWMKey).
using TShortCutEvent = std::function<void(TWMKey& Msg, bool& Handled)>;

// ---- Scrolling windows ----------------------------------------------------------------------
// A window whose children may reach past its client area: with AutoScroll its window scroll
// bars show while they do, and WM_HSCROLL/WM_VSCROLL move the children by the bars' step. A
// child counts along an axis where it stays put when the window shrinks: not aligned and
// anchored to the left (top) edge only, or aligned to that edge; one aligned to the opposite
// edge adds its width (height).
class TScrollingWinControl : public TWinControl {
public:
    explicit TScrollingWinControl(TComponent* AOwner);
    AnsiString ClassName() const override { return "TScrollingWinControl"; }
    // How far the children are scrolled, in pixels.
    int ScrollPos(int Bar) const { return Bar == SB_HORZ ? scrolled_.X : scrolled_.Y; }
    bool AutoScroll() const { return autoScroll_; }
    // Off: no bars, the children back where they were placed.
    void SetAutoScroll(bool v);
    // Scrolls the window so that the control (a child or a child's child) shows whole, or as
    // much of it as the view holds from its top left corner.
    void ScrollInView(TControl* AControl);
    // WM_MOUSEWHEEL scrolls the window where its bars show (the vertical one first).
    void Dispatch(TMessage& Message) override;

protected:
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void BoundsChanged(bool sizeChanged) override;
    void ControlBoundsChanged(TControl* AControl) override;
    // Whether the bars follow the children now (a form that is an MDI frame: never).
    virtual bool Scrolls() const { return autoScroll_; }
    // Sets the bars' range from the children's extent.
    void UpdateScrollBars();
    void ScrollTo(int Bar, int Pos);
    // A line of the bars' arrows, in pixels.
    static constexpr int ScrollLine = 8;

private:
    TPoint scrolled_{};
    bool scrolling_ = false;
    bool autoScroll_ = true;
    int wheelRest_ = 0;
    // Scrolls by a wheel turn; false when no bar shows.
    bool WheelScroll(int WheelDelta);
};

class TScrollBox : public TScrollingWinControl {
public:
    explicit TScrollBox(TComponent* AOwner);
    AnsiString ClassName() const override { return "TScrollBox"; }
    TBorderStyle BorderStyle() const { return borderStyle_; }
    // bsSingle: a sunken two-pixel edge.
    void SetBorderStyle(TBorderStyle b);

private:
    TBorderStyle borderStyle_ = bsSingle;
};

class TCustomFrame : public TScrollingWinControl {
public:
    explicit TCustomFrame(TComponent* AOwner);
    AnsiString ClassName() const override { return "TCustomFrame"; }
};

class TFrame : public TCustomFrame {
public:
    explicit TFrame(TComponent* AOwner) : TCustomFrame(AOwner) {}
    AnsiString ClassName() const override { return "TFrame"; }
};

// ---- Forms -------------------------------------------------------------------------------
// A top-level window: a QMainWindow (menu bar, client area), a QMdiSubWindow for an MDI
// child, and an MDI frame keeps a QMdiArea in the client area that aligned controls leave.
// Forms scroll their children (AutoScroll) where the window is smaller than they need.
class TCustomForm : public TScrollingWinControl {
public:
    explicit TCustomForm(TComponent* AOwner);
    ~TCustomForm() override;
    AnsiString ClassName() const override { return "TCustomForm"; }

    // Fires OnCreate once. TApplication::CreateForm calls it after the constructor; code
    // that creates a form with new calls it when the form is built.
    void AfterConstruction();

    // Show/Hide make the form visible; ShowModal runs a nested event loop until
    // ModalResult is set and the form agrees to close, and returns ModalResult.
    void Show();
    void Hide();
    virtual int ShowModal();
    // Asks OnCloseQuery, then OnClose decides: hide, free (later), minimise or stay.
    void Close();
    virtual bool CloseQuery();
    // Frees the form once the events being handled are done.
    void Release();
    void BringToFront();
    void SetFocus() override;
    bool Active() const { return active_; }

    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult r);
    TFormState FormState() const { return formState_; }
    bool Modal() const { return formState_.Contains(fsModal); }

    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle s);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition p) { position_ = p; }
    TWindowState WindowState() const;
    void SetWindowState(TWindowState s);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle s);
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons b);
    TMainMenu* Menu() const { return menu_; }
    void SetMenu(TMainMenu* m);
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool v) { keyPreview_ = v; }
    // A drop-down form (set before its window exists): a frameless pop-up above the others
    // that has the pointer and the keys while it shows. A click outside it closes it, and
    // the form hears that as WM_ACTIVATE(WA_INACTIVE); it is hidden afterwards if its
    // answer left it showing.
    bool DropDown() const { return dropDown_; }
    void SetDropDown(bool v) { dropDown_ = v; }
    TWinControl* ActiveControl() const { return activeControl_; }
    void SetActiveControl(TWinControl* c);
    // Called by a control that received the focus: OnExit of the old, OnEnter of the new.
    void FocusControl(TWinControl* c);
    // The form's menu (and an MDI child's frame menu) runs the item with this short cut.
    bool IsShortCut(Word Key, TShiftState Shift);

    // MDI frame: the children in creation order, the active one.
    int MDIChildCount() const;
    TCustomForm* MDIChildren(int i) const;
    TCustomForm* ActiveMDIChild() const;
    // The MDI client window the children live in (made with the frame's window); nullptr
    // for other forms and before the window exists.
    HWND ClientHandle() const;
    void Cascade();
    void Tile();
    void Next();
    void Previous();

    TRect ClientRect() const override;
    TPoint ClientOrigin() const override;
    bool Showing() const override;
    void SetVisible(bool v) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void SetClientSize(int w, int h) override;
    TCanvas* Canvas() const { return canvas_.get(); }
    void PaintTo(TCanvas* Canvas, int X, int Y) override;

    // The form's own frame (platform/controls/WindowFrame.h): true while its procedure
    // answers WM_NCCALCSIZE itself; the client rectangle it gave, in window coordinates.
    bool OwnFrame() const { return ownFrame_; }
    TRect OwnClientRect() const { return ownClient_; }
    // Asks WM_NCCALCSIZE again and lays the window out by the answer.
    void FrameChanged();
    // The form's own icon (empty: the application's shows).
    TIcon* Icon() const { return icon_.get(); }

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    // Runs from the form's destructor, after the destructors of derived classes: a handler
    // must not use members of a derived form.
    TNotifyEvent OnDestroy;
    TNotifyEvent OnPaint;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    // Asked before the menus with each key that may be a short cut.
    TShortCutEvent OnShortCut;

    void Dispatch(TMessage& Message) override;

protected:
    // The form's own start: OnCreate after the constructor of the derived form built it.
    virtual void DoCreate();
    virtual void DoDestroy();
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& Action);
    virtual void Activate();
    virtual void Deactivate();
    virtual void Paint();
    void PaintWindow(TCanvas* Canvas) override;
    QWidget* CreateWidget(QWidget* ParentWidget) override;
    void InitWidget() override;
    void SaveWidgetState() override;
    QWidget* ClientWidget() const override;
    QWidget* FrameWidget() const override;
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void TextChanged() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void ConstraintsChanged() override;
    bool Scrolls() const override;
    TControlCanvas* OwnCanvas() const override { return canvas_.get(); }

private:
    friend class TApplication;
    friend class TScreen;
    friend class TWinControl;
    friend struct TFormLink;
    friend struct TFormFrameAccess;
    void PlaceOnShow();
    void CloseModal();
    void ApplyWindowFlags();
    // The window manager is told the size limits of a top-level window it may size (widened
    // to take in the size w x h the form is about to have).
    void ApplySizeLimits(int w, int h);
    // The window system gave the top-level window the size w x h: held to the limits as a
    // SetBounds would be (OnConstrainedResize asked), the window going back within them.
    // False when the form was freed meanwhile.
    bool HoldWindowSystemSize(int& w, int& h);
    bool SizeLimitsHinted() const;
    // An MDI child's sub-window changed its state (the user's buttons).
    void FollowSubWindowState();
    void LayoutFrame();
    int MenuHeight() const;
    TModalResult modalResult_ = mrNone;
    TFormState formState_;
    TFormStyle formStyle_ = fsNormal;
    TPosition position_ = poDesigned;
    TWindowState windowState_ = wsNormal;
    TBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_{biSystemMenu, biMinimize, biMaximize};
    TMainMenu* menu_ = nullptr;
    bool keyPreview_ = false;
    bool dropDown_ = false;
    bool active_ = false;
    bool placed_ = false;
    bool created_ = false;
    bool* destroyedFlag_ = nullptr;     // set by the destructor while ShowModal runs
    int requestedClientW_ = -1, requestedClientH_ = -1;
    TWinControl* activeControl_ = nullptr;
    TCustomForm* mdiParent_ = nullptr;
    QEventLoop* modalLoop_ = nullptr;
    std::unique_ptr<TControlCanvas> canvas_;
    std::unique_ptr<TFormLink> formLink_;
    std::unique_ptr<TIcon> icon_;
    bool ownFrame_ = false;
    bool ncCalcDefault_ = false;  // WM_NCCALCSIZE reached the default handling
    bool quietPos_ = false;       // SetWindowPos sent WM_WINDOWPOSCHANGING already
    TRect ownClient_;
};

class TForm : public TCustomForm {
public:
    explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
    AnsiString ClassName() const override { return "TForm"; }
};

// ---- Application ---------------------------------------------------------------------------
using TExceptionEvent = std::function<void(TObject* Sender, const std::exception& E)>;
using TMessageEvent = std::function<void(TMessage& Msg, bool& Handled)>;
// Asked before each hint shows: may change the text and any field, or refuse it.
using TShowHintEvent = std::function<void(AnsiString& HintStr, bool& CanShow, THintInfo& HintInfo)>;

class TTimer;

class TApplication : public TComponent {
public:
    explicit TApplication(TComponent* AOwner);
    ~TApplication() override;
    AnsiString ClassName() const override { return "TApplication"; }

    // Makes sure the Qt application exists and installs the Qt dialog service.
    void Initialize();
    // Creates a form with this application as owner, fires its OnCreate, and makes the
    // first form created the main form.
    template <class F>
    F* CreateForm() {
        Initialize();
        F* f = new F(this);
        f->AfterConstruction();
        FormCreated(f);
        return f;
    }
    template <class F>
    void CreateForm(F*& Reference) { Reference = CreateForm<F>(); }
    // Registers a form made elsewhere (the first one becomes the main form).
    void FormCreated(TCustomForm* f);
    TCustomForm* MainForm() const { return mainForm_; }
    void SetMainForm(TCustomForm* f) { mainForm_ = f; }

    // Shows the main form and runs the event loop until Terminate (or the main form closes).
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Handles the pending events and returns.
    void ProcessMessages();
    // Handles the pending events except the user's input, which waits for the loop: a long
    // wait on this thread keeps the windows painted and the timers going without running a
    // click or a key meant for after it.
    void ProcessPaintMessages();
    // Waits for one event and handles it.
    void HandleMessage();

    const AnsiString& Title() const { return title_; }
    void SetTitle(const AnsiString& t);
    // Asks the help system for a topic; there is none here, so nothing shows (false).
    bool HelpContext(int Context) { (void)Context; return false; }
    // The program's icon, shown by its windows' title bars (MDI children's included).
    TIcon* Icon() const { return icon_.get(); }
    AnsiString ExeName() const;
    const AnsiString& Hint() const { return hint_; }
    void SetHint(const AnsiString& h);
    bool ShowHint() const { return showHint_; }
    // Turning hints off frees the hint window, so the next one is made of the
    // HintWindowClass then in force.
    void SetShowHint(bool v);
    int HintPause = 500;
    // The pause instead of HintPause when the pointer moves on from a control whose hint
    // showed to another with a hint (no press, no CancelHint, no hint-less control between).
    int HintShortPause = 50;
    int HintHidePause = 2500;
    THintWindowClass HintWindowClass;
    // The pointer resting HintPause ms on a control with ShowHint and a Hint (its own or a
    // parent's) shows the short hint in a window of HintWindowClass, after the control's
    // CM_HINTSHOW; the window goes on a button press, when the pointer leaves the cursor
    // rectangle, after the hide timeout, or by CancelHint. Controls call HintMouseMessage
    // with their mouse messages.
    void HintMouseMessage(TControl* Control, const TMessage& Message);
    void CancelHint();
    // Shows at once the hint of the control under CursorPos (screen coordinates), as if the
    // pointer had rested there.
    void ActivateHint(const TPoint& CursorPos);
    // The window of the hint on show (nullptr before the first one).
    THintWindow* HintWindow() const { return hintWindow_; }

    // Reports an exception caught by the event loop: OnException when set, else ShowException.
    void HandleException(TObject* Sender);
    void HandleException(TObject* Sender, const std::exception& E);
    void ShowException(const std::exception& E);
    // Through the dialog service in force (platform/system/Windows.h Dialogs()).
    int MessageBox(const AnsiString& Text, const AnsiString& Caption, unsigned Flags = 0);
    void Minimize();
    void Restore();
    void BringToFront();
    bool Active() const;
    // The application's hidden window, which owns the top-level forms other than the main
    // form (made on first use).
    HWND Handle() const;
    bool Minimized() const { return minimized_; }

    TNotifyEvent OnHint;
    TNotifyEvent OnMinimize;
    TNotifyEvent OnRestore;
    TExceptionEvent OnException;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnIdle;
    TMessageEvent OnMessage;
    TShowHintEvent OnShowHint;

    // Frees released forms whose events are done (called from the event loop).
    void FreeReleased();

private:
    friend class TCustomForm;
    void QueueRelease(TCustomForm* f);
    void FormDestroyed(TCustomForm* f);
    QEventLoop* runLoop_ = nullptr;
    TCustomForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool minimized_ = false;
    mutable HWND handle_ = nullptr;
    bool running_ = false;
    bool initialized_ = false;
    AnsiString title_;
    std::unique_ptr<TIcon> icon_;
    AnsiString hint_;
    bool showHint_ = true;
    std::vector<TCustomForm*> released_;
    // hints
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void ShowHintNow();
    void SetHintControl(TControl* c);
    TControl* hintControl_ = nullptr;
    THintWindow* hintWindow_ = nullptr;
    TTimer* hintTimer_ = nullptr;
    TTimer* hideTimer_ = nullptr;
    TRect hintCursorRect_;  // screen coordinates, while a hint shows
    TPoint hintPoint_;      // the pointer at the last move, screen coordinates
    bool hintShown_ = false;
    bool hintReshow_ = false;  // a hint showed and the pointer went on without a press
};

// ---- Screen --------------------------------------------------------------------------------
class TScreen : public TComponent {
public:
    explicit TScreen(TComponent* AOwner);
    ~TScreen() override;
    AnsiString ClassName() const override { return "TScreen"; }

    int Width() const;
    int Height() const;
    int PixelsPerInch() const { return 96; }
    // What the desktop's panels leave of the primary screen.
    TRect WorkAreaRect() const;
    int WorkAreaWidth() const { return WorkAreaRect().Width(); }
    int WorkAreaHeight() const { return WorkAreaRect().Height(); }
    // The widths of the window manager's frame around the form's window in its normal state
    // (Left, Top, Right, Bottom: the title bar's height in Top); zeros where there is none.
    TRect FrameExtents(TCustomForm* Form) const;

    // The application-wide cursor (crDefault: each control's own).
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor c);
    // Custom cursors by index: a picture and its hot spot.
    void SetCursors(int Index, const TBitmap* Image, int HotX, int HotY);
    // A cursor handle: its picture with its clear pixels and its hot spot (the screen keeps
    // a copy; nullptr removes the cursor).
    void SetCursors(int Index, HCURSOR Cursor);
    // The hot spot of a cursor set at Index; (0, 0) for none.
    TPoint CursorHotSpot(int Index) const;
    bool HasCursor(int Index) const;

    TCustomForm* ActiveForm() const { return activeForm_; }
    // The control whose window has the keyboard focus (the last one while the focus is
    // outside the program's windows); OnActiveControlChange follows each change.
    TWinControl* ActiveControl() const { return activeControl_; }
    int FormCount() const { return int(forms_.size()); }
    TCustomForm* Forms(int i) const;
    // Names of the installed fonts.
    TStrings* Fonts();
    TNotifyEvent OnActiveFormChange;
    TNotifyEvent OnActiveControlChange;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TCustomForm;
    friend class TApplication;
    void AddForm(TCustomForm* f);
    void RemoveForm(TCustomForm* f);
    void SetActiveForm(TCustomForm* f);
    // The focus moved to the window of c (nullptr: to no window of a control).
    void FocusMoved(TWinControl* c);
    TCursor cursor_ = crDefault;
    TCustomForm* activeForm_ = nullptr;
    TWinControl* activeControl_ = nullptr;
    std::vector<TCustomForm*> forms_;
    std::unique_ptr<TStringList> fonts_;
};

// The desktop as the window system describes it, a replaceable service: tests script a
// screen, its panels and the window manager's frames.
class IDesktopService {
public:
    virtual ~IDesktopService() = default;
    virtual TRect ScreenRect() = 0;
    virtual TRect WorkArea() = 0;
    virtual TRect FrameExtents(TCustomForm* Form) = 0;
};
// Installs a service and returns the previous one (nullptr restores the window system's).
IDesktopService* SetDesktopService(IDesktopService* Service);

// The entries of an MDI child's system menu, in their order, and their texts (CP949).
enum TMdiSystemEntry { mseRestore, mseMove, mseSize, mseMinimize, mseMaximize, mseClose, mseNext };
AnsiString MdiSystemMenuText(TMdiSystemEntry Entry);

// The application and the screen; made by InitForms (WinMain's start-up list), freed by
// DoneForms. Both exist for the whole run.
extern TApplication* Application;
extern TScreen* Screen;
void InitForms();
void DoneForms();
