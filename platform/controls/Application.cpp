// zv: utf-8 literals
// TApplication (event loop, released forms, exceptions, message boxes) and TScreen.
#include <unistd.h>

#include <climits>
#include <map>
#include <vector>

#include <QApplication>
#include <QEventLoop>
#include <QFontDatabase>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QScreen>
#include <QTranslator>

#include "platform/controls/ControlsQt.h"
#include "platform/controls/WindowFrame.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/controls/FormsQt.h"
#include "platform/controls/Ime.h"
#include "platform/graphics/QtBridge.h"

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {
// The toolkit's message boxes, made when the application starts (not before main).
TQtDialogService& QtDialogs() {
    static TQtDialogService& service = *new TQtDialogService;  // never destroyed: the exit's handlers may still use it
    return service;
}

// Other programs' windows are those of the X server the program shows on; other displays
// (offscreen) offer no list.
void InstallDisplayWindows() {
    static std::unique_ptr<IDisplayWindows> x11;
    if (x11 || QGuiApplication::platformName() != QLatin1String("xcb")) return;
    x11 = OpenX11DisplayWindows("");
    if (!x11) return;
    // A list installed before (a test's) stays.
    if (IDisplayWindows* previous = SetDisplayWindows(x11.get())) SetDisplayWindows(previous);
}

// The system the program was made for speaks Korean: the toolkit's own texts (the standard
// dialogs and their buttons, edit menus, file types) come from its Korean translation, and
// its conventions are Korea's. Once per toolkit application.
void SpeakKorean() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app->property("zvKorean").isValid()) return;
    app->setProperty("zvKorean", true);
    const QLocale korean(QLocale::Korean, QLocale::SouthKorea);
    QLocale::setDefault(korean);
    auto* translator = new QTranslator(app);
    if (translator->load(korean, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}
}

void InitForms() {
    if (!Screen) Screen = new TScreen(nullptr);
    if (!Application) Application = new TApplication(nullptr);
    Application->Initialize();
}

void DoneForms() {
    delete Application;
    Application = nullptr;
    delete Screen;
    Screen = nullptr;
}

// ---- TApplication -------------------------------------------------------------------------
namespace {
void ApplyIcon(const TIcon* icon) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QApplication::setWindowIcon(icon->Empty() ? QIcon() : QIcon(QPixmap::fromImage(RasterImage(icon))));
}
}  // namespace

TApplication::TApplication(TComponent* AOwner)
    : TComponent(AOwner), icon_(std::make_unique<TIcon>()) {
    HintWindowClass = [](TComponent* owner) { return new THintWindow(owner); };
    icon_->OnChange = [this](TObject*) { ApplyIcon(icon_.get()); };
}

TApplication::~TApplication() {
    SetDestroying();
    // Forms go before the application object they belong to.
    DestroyComponents();
    released_.clear();
    if (handle_) DeallocateHWnd(handle_);
}

HWND TApplication::Handle() const {
    if (!handle_) handle_ = AllocateHWnd([](TMessage&) {});
    return handle_;
}

void TApplication::Initialize() {
    EnsureWidgetApplication();
    if (initialized_) return;
    initialized_ = true;
    // The Qt message box replaces only the default service: one installed before (a
    // test's scripted dialogs) stays.
    if (IDialogService* previous = SetDialogService(&QtDialogs())) SetDialogService(previous);
    InstallDisplayWindows();
    SpeakKorean();
    WatchDestroyedWindows();
    ApplyIcon(icon_.get());
    QApplication::setQuitOnLastWindowClosed(false);
    // Screen->ActiveControl follows the focus; the hook is made once per Qt application
    // and serves whichever screen object exists when the focus moves.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app->property("zvFocusHook").isValid()) {
        app->setProperty("zvFocusHook", true);
        QObject::connect(qApp, &QApplication::focusChanged, app, [](QWidget*, QWidget* now) {
            if (Screen) Screen->FocusMoved(ControlOfWidget(now));
        });
    }
}

void TApplication::FormCreated(TCustomForm* f) {
    if (!mainForm_ && f) mainForm_ = f;
}

void TApplication::FormDestroyed(TCustomForm* f) {
    if (mainForm_ == f) mainForm_ = nullptr;
    std::erase(released_, f);
}

void TApplication::Run() {
    Initialize();
    if (terminated_) return;
    running_ = true;
    if (mainForm_) {
        try {
            mainForm_->Show();
        } catch (...) {
            HandleEventException(this);
        }
    }
    QEventLoop loop;
    runLoop_ = &loop;
    while (!terminated_) loop.exec();
    runLoop_ = nullptr;
    running_ = false;
}

void TApplication::Terminate() {
    terminated_ = true;
    if (runLoop_) runLoop_->quit();
    if (Screen)
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (QEventLoop* l = Screen->Forms(i)->modalLoop_) l->quit();
}

void TApplication::ProcessMessages() {
    EnsureWidgetApplication();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // A thread's method handed over before the application object existed woke nobody.
    CheckSynchronize();
    FreeReleased();
}

void TApplication::ProcessPaintMessages() {
    EnsureWidgetApplication();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    CheckSynchronize();
}

void TApplication::HandleMessage() {
    EnsureWidgetApplication();
    if (!QCoreApplication::instance()) return;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    if (OnIdle) {
        try {
            OnIdle(this);
        } catch (...) {
            HandleEventException(this);
        }
    }
}

void TApplication::QueueRelease(TCustomForm* f) {
    if (std::find(released_.begin(), released_.end(), f) != released_.end()) return;
    released_.push_back(f);
    EnsureWidgetApplication();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { if (Application) Application->FreeReleased(); },
        Qt::QueuedConnection);
}

void TApplication::FreeReleased() {
    if (released_.empty()) return;
    std::vector<TCustomForm*> list = released_;
    bool kept = false;
    for (TCustomForm* f : list) {
        if (std::find(released_.begin(), released_.end(), f) == released_.end()) continue;
        // A form whose events are still being handled goes on the next turn.
        if (InDelivery(f) || f->modalLoop_) {
            kept = true;
            continue;
        }
        std::erase(released_, f);
        delete f;
    }
    if (kept)
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { if (Application) Application->FreeReleased(); },
            Qt::QueuedConnection);
}

void TApplication::SetTitle(const AnsiString& t) {
    title_ = t;
}

AnsiString TApplication::ExeName() const {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return AnsiString();
    return cp949::FromUtf8(std::string(buf, std::size_t(n)));
}

void TApplication::SetHint(const AnsiString& h) {
    if (h == hint_) return;
    hint_ = h;
    if (OnHint) {
        try {
            OnHint(this);
        } catch (...) {
            HandleEventException(this);
        }
    }
}


void TApplication::HandleException(TObject* Sender) {
    try {
        throw;
    } catch (const std::exception& e) {
        HandleException(Sender, e);
    }
}

void TApplication::HandleException(TObject* Sender, const std::exception& E) {
    if (dynamic_cast<const EAbort*>(&E)) return;
    if (OnException) OnException(Sender, E);
    else ShowException(E);
}

void TApplication::ShowException(const std::exception& E) {
    AnsiString msg = E.what();
    if (!msg.empty() && Byte(msg.back()) > '.') msg += '.';
    MessageBox(msg, title_, MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const AnsiString& Text, const AnsiString& Caption, unsigned Flags) {
    // What the box's answer leads to may end the edit a syllable is being composed in.
    CommitComposition();
    return Dialogs().MessageBox(Text, Caption.empty() ? title_ : Caption, Flags);
}

namespace {
// The application's window owns the top-level forms: they go and come back with it.
void SetTopLevelFormsState(TWindowState from, TWindowState to) {
    if (!Screen) return;
    std::vector<TCustomForm*> forms;
    for (int i = 0; i < Screen->FormCount(); ++i) forms.push_back(Screen->Forms(i));
    for (TCustomForm* f : forms)
        if (f->FormStyle() != fsMDIChild && f->Visible() && f->WindowState() != to &&
            (to != wsNormal || f->WindowState() == from))
            f->SetWindowState(to);
}
}  // namespace

void TApplication::Minimize() {
    if (minimized_) return;
    minimized_ = true;
    if (mainForm_) mainForm_->SetWindowState(wsMinimized);
    SetTopLevelFormsState(wsNormal, wsMinimized);
    if (OnMinimize) OnMinimize(this);
}

void TApplication::Restore() {
    if (!minimized_) return;
    minimized_ = false;
    if (mainForm_) mainForm_->SetWindowState(wsNormal);
    SetTopLevelFormsState(wsMinimized, wsNormal);
    if (OnRestore) OnRestore(this);
}

void TApplication::BringToFront() {
    if (mainForm_) mainForm_->BringToFront();
}

bool TApplication::Active() const {
    return QCoreApplication::instance() && QApplication::activeWindow() != nullptr;
}

// ---- TScreen ------------------------------------------------------------------------------
namespace {
std::map<int, QCursor>& CustomCursors() {
    static std::map<int, QCursor> m;
    return m;
}
}  // namespace

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

TScreen::~TScreen() {
    if (Screen == this) Screen = nullptr;
}

namespace {
// The primary screen as the toolkit reports it; the frame from the window manager.
class TWindowSystemDesktop : public IDesktopService {
public:
    TRect ScreenRect() override {
        EnsureWidgetApplication();
        QScreen* s = QGuiApplication::primaryScreen();
        return s ? FromQRect(s->geometry()) : TRect{0, 0, 800, 600};
    }
    TRect WorkArea() override {
        EnsureWidgetApplication();
        QScreen* s = QGuiApplication::primaryScreen();
        return s ? FromQRect(s->availableGeometry()) : TRect{0, 0, 800, 600};
    }
    TRect FrameExtents(TCustomForm* Form) override {
        if (!Form || Form->FormStyle() == fsMDIChild || !WindowManagerFramesKnown()) return {};
        Form->HandleNeeded();
        const QMargins m = WindowManagerFrame(Form->Widget() ? Form->Widget()->window() : nullptr);
        return {m.left(), m.top(), m.right(), m.bottom()};
    }
};

// The window system's desktop, made on first use.
TWindowSystemDesktop& WindowSystemDesktop() {
    static TWindowSystemDesktop& service = *new TWindowSystemDesktop;  // never destroyed: the exit's handlers may still use it
    return service;
}
IDesktopService* gDesktop = nullptr;

IDesktopService& Desktop() { return gDesktop ? *gDesktop : WindowSystemDesktop(); }
}  // namespace

IDesktopService* SetDesktopService(IDesktopService* Service) {
    IDesktopService* old = gDesktop ? gDesktop : &WindowSystemDesktop();
    gDesktop = Service;
    return old;
}

int TScreen::Width() const { return Desktop().ScreenRect().Width(); }

int TScreen::Height() const { return Desktop().ScreenRect().Height(); }

TRect TScreen::WorkAreaRect() const { return Desktop().WorkArea(); }

TRect TScreen::FrameExtents(TCustomForm* Form) const { return Desktop().FrameExtents(Form); }

void TScreen::SetCursor(TCursor c) {
    if (c == cursor_) return;
    cursor_ = c;
    EnsureWidgetApplication();
    if (c == crDefault) {
        while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
    } else if (QGuiApplication::overrideCursor()) {
        QGuiApplication::changeOverrideCursor(CursorForQt(c));
    } else {
        QGuiApplication::setOverrideCursor(CursorForQt(c));
    }
}

void TScreen::SetCursors(int Index, const TBitmap* Image, int HotX, int HotY) {
    EnsureWidgetApplication();
    if (!Image) {
        CustomCursors().erase(Index);
        return;
    }
    CustomCursors()[Index] = QCursor(QPixmap::fromImage(BitmapImage(Image)), HotX, HotY);
}

void TScreen::SetCursors(int Index, HCURSOR Cursor) {
    EnsureWidgetApplication();
    if (!Cursor) {
        CustomCursors().erase(Index);
        return;
    }
    const TPoint hot = GetIconHotSpot(Cursor);
    CustomCursors()[Index] = QCursor(QPixmap::fromImage(IconHandleImage(Cursor)), hot.X, hot.Y);
}

TPoint TScreen::CursorHotSpot(int Index) const {
    auto it = CustomCursors().find(Index);
    if (it == CustomCursors().end()) return TPoint{0, 0};
    return TPoint{it->second.hotSpot().x(), it->second.hotSpot().y()};
}

bool TScreen::HasCursor(int Index) const { return CustomCursors().count(Index) > 0; }

void TScreen::FocusMoved(TWinControl* c) {
    // Focus leaving for a window that is not a control's (another program, a message box)
    // keeps the last control, as the focus comes back to it.
    if (!c || c == activeControl_) return;
    // Windows of a form being freed pass the focus among themselves: nothing to report.
    for (TControl* p = c; p; p = p->Parent())
        if (p->Destroying()) return;
    if (activeControl_) activeControl_->RemoveFreeNotification(this);
    activeControl_ = c;
    c->FreeNotification(this);
    if (!OnActiveControlChange) return;
    try {
        OnActiveControlChange(this);
    } catch (...) {
        HandleEventException(this);
    }
}

void TScreen::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == activeControl_) activeControl_ = nullptr;
}

TCustomForm* TScreen::Forms(int i) const {
    if (i < 0 || i >= int(forms_.size()))
        throw EListError(Format("List index out of bounds (%d)", i));
    return forms_[std::size_t(i)];
}

TStrings* TScreen::Fonts() {
    if (!fonts_) {
        EnsureWidgetApplication();
        fonts_ = std::make_unique<TStringList>();
        for (const QString& f : QFontDatabase::families()) fonts_->Add(FromQString(f));
        fonts_->SetSorted(true);
    }
    return fonts_.get();
}

void TScreen::AddForm(TCustomForm* f) { forms_.push_back(f); }

void TScreen::RemoveForm(TCustomForm* f) {
    std::erase(forms_, f);
    const bool wasActive = activeForm_ == f;
    if (wasActive) activeForm_ = nullptr;
    // An MDI child leaving changes the frame's active child too; menus that follow the
    // children count only what is left.
    if ((wasActive || f->FormStyle() == fsMDIChild) && OnActiveFormChange) OnActiveFormChange(this);
}

void TScreen::SetActiveForm(TCustomForm* f) {
    if (f == activeForm_) {
        if (f && !f->active_) {
            f->active_ = true;
            RunGuarded(f, [f] { f->Activate(); });
        }
        return;
    }
    TCustomForm* old = activeForm_;
    activeForm_ = f;
    if (old && old->active_) {
        old->active_ = false;
        RunGuarded(old, [old] { old->Deactivate(); });
    }
    if (f && activeForm_ == f && !f->active_) {
        f->active_ = true;
        RunGuarded(f, [f] { f->Activate(); });
    }
    if (OnActiveFormChange) OnActiveFormChange(this);
}

QCursor CustomCursorFor(TCursor c, bool& found) {
    auto it = CustomCursors().find(c);
    found = it != CustomCursors().end();
    return found ? it->second : QCursor();
}
