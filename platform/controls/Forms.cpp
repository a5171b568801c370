// zv: utf-8 literals
// TCustomForm: top-level windows, MDI frames and children, modal loops, closing.
#include <QApplication>
#include <QEventLoop>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

#include "platform/controls/ControlsQt.h"
#include "platform/controls/Forms.h"
#include "platform/controls/FormsQt.h"
#include "platform/controls/WindowFrame.h"
#include "platform/controls/Menus.h"
#include "platform/graphics/QtBridge.h"
#include "platform/rtl/Cp949.h"

bool IsAccel(Word VK, const AnsiString& Str) {
    AnsiString key = GetHotkey(Str);
    if (key.size() != 1 || VK > 0xFF) return false;
    return cp949::Upper(key) == cp949::Upper(AnsiString(1, char(VK)));
}


namespace {
constexpr const char* MdiCaptionProperty = "zvMdiCaption";

// An MDI frame's title is its caption, followed by " - [child caption]" while its current
// child is maximised: the only place a maximised child's caption shows.
void ShowMdiFrameTitle(QWidget* frame) {
    const QVariant caption = frame ? frame->property(MdiCaptionProperty) : QVariant();
    if (!caption.isValid()) return;
    QString title = caption.toString();
    if (auto* area = frame->findChild<QMdiArea*>()) {
        QMdiSubWindow* sub = area->currentSubWindow();
        if (sub && sub->isVisible() && sub->isMaximized() && !sub->windowTitle().isEmpty())
            title += QStringLiteral(" - [") + sub->windowTitle() + QStringLiteral("]");
    }
    if (frame->windowTitle() != title) frame->setWindowTitle(title);
}

// The frame shows what its maximised child lost with its caption bar: the caption in the
// frame's title, the icon and buttons in the frame's menu bar.
void FollowMdiChild(QWidget* frame);

// Keeps the frame's title and menu bar with its child: shown, hidden, maximised or restored,
// retitled.
class TMdiTitleWatch : public QObject {
public:
    explicit TMdiTitleWatch(QMdiSubWindow* sub) : QObject(sub) { sub->installEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        switch (e->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange:
        case QEvent::WindowTitleChange:
        case QEvent::WindowIconChange:
            if (QMdiArea* area = static_cast<QMdiSubWindow*>(o)->mdiArea()) FollowMdiChild(area->window());
            break;
        default:
            break;
        }
        return false;
    }
};

// A form's top-level window: the menu bar on top, the client area below.
class TZvFormFrame : public QWidget {
public:
    explicit TZvFormFrame(TCustomForm* form) : QWidget(nullptr, Qt::Window), form_(form) {}
    void Detach() { form_ = nullptr; }
    std::function<void()> OnLayout;

protected:
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        if (OnLayout) OnLayout();
    }
    // The toolkit's sub-windows write a maximised child's title into the frame's and put back
    // what they found when it goes, which can be a closed child's title or a caption from
    // before: the frame's own rule wins.
    void changeEvent(QEvent* e) override {
        QWidget::changeEvent(e);
        if (e->type() == QEvent::WindowTitleChange) ShowMdiFrameTitle(this);
    }

private:
    TCustomForm* form_;
};

void FollowMdiChild(QWidget* frame) {
    ShowMdiFrameTitle(frame);
    if (!frame) return;
    // The menu bar once the child is done with its change: a state change reaches the watch
    // before the sub-window has laid itself out for it.
    QMetaObject::invokeMethod(frame, [guard = QPointer<QWidget>(frame)] {
        // The bar's corner widgets may change its height: the client follows.
        if (guard && ShowMdiChildControls(guard))
            if (auto* own = dynamic_cast<TZvFormFrame*>(guard.data()); own && own->OnLayout) own->OnLayout();
    }, Qt::QueuedConnection);
}

// Runs a handler when the sub-window's state is about to change (the new state is set,
// the sub-window has not laid itself out for it yet).
class TMdiStateWatch : public QObject {
public:
    static constexpr const char* MaximiseNext = "zvMaximiseNext";
    TMdiStateWatch(QMdiSubWindow* sub, std::function<void()> handler)
        : QObject(sub), handler_(std::move(handler)) {
        sub->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::WindowStateChange) handler_();
        // A maximised child that goes leaves the frame in its maximised mode: the child
        // activated next is maximised (the toolkit only does so while the old one is active).
        // Only while another child is left to take its place: the next child opened in an
        // empty frame has the size it asks for.
        if (e->type() == QEvent::Hide) {
            auto* sub = static_cast<QMdiSubWindow*>(o);
            if (sub->isMaximized() && sub->mdiArea() && OthersShown(sub))
                sub->mdiArea()->setProperty(MaximiseNext, true);
        }
        return false;
    }

private:
    static bool OthersShown(QMdiSubWindow* sub) {
        for (QMdiSubWindow* w : sub->mdiArea()->subWindowList())
            if (w != sub && w->isVisible()) return true;
        return false;
    }
    std::function<void()> handler_;
};

// An MDI child's client window. The frame's cascade sizes each sub-window by what its widget
// asks for: the size it has, so that cascading moves the children and keeps their sizes.
class TMdiChildClient : public TZvWindow {
public:
    using TZvWindow::TZvWindow;
    QSize sizeHint() const override { return size(); }
};

// Where a form's window is to go, as WM_WINDOWPOSCHANGING and WM_NCCALCSIZE describe it.
WINDOWPOS WindowPosOf(TCustomForm* f, int x, int y, int cx, int cy, UINT flags) {
    WINDOWPOS wp;
    wp.hwnd = f->Widget();
    wp.x = x;
    wp.y = y;
    wp.cx = cx;
    wp.cy = cy;
    wp.flags = flags;
    return wp;
}

TCustomForm* FindMdiFrame() {
    if (Application && Application->MainForm() &&
        Application->MainForm()->FormStyle() == fsMDIForm)
        return Application->MainForm();
    if (Screen)
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (Screen->Forms(i)->FormStyle() == fsMDIForm) return Screen->Forms(i);
    return nullptr;
}

// The frame the platform draws for a window whose title bar has no button (no system menu):
// the window manager's frame would bring its own buttons. Classic metrics: a raised dialog
// edge and a caption band above the client.
constexpr int CaptionEdge = 3;
constexpr int CaptionHeight = 20;

bool DrawsOwnCaption(const TCustomForm* f, TBorderStyle style, TBorderIcons icons, bool dropDown,
                     bool captionRemoved) {
    const bool fixed = style == bsDialog || style == bsSingle || style == bsToolWindow;
    return f->FormStyle() != fsMDIChild && fixed && !icons.Contains(biSystemMenu) && !dropDown && !captionRemoved;
}

// Which part of the drawn frame a screen point is on.
int CaptionHitTest(TCustomForm* f, const TPoint& screen, bool sizeable) {
    const QWidget* frame = f->Widget() ? f->Widget()->window() : nullptr;
    if (!frame) return HTNOWHERE;
    const QPoint p = frame->mapFromGlobal(QPoint(screen.X, screen.Y));
    const TRect client = f->OwnClientRect();
    if (p.x() >= client.Left && p.x() < client.Right && p.y() >= client.Top && p.y() < client.Bottom)
        return HTCLIENT;
    if (sizeable) {
        const bool left = p.x() < CaptionEdge, right = p.x() >= frame->width() - CaptionEdge;
        const bool top = p.y() < CaptionEdge, bottom = p.y() >= frame->height() - CaptionEdge;
        if (top) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
        if (bottom) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
    }
    if (p.y() >= CaptionEdge && p.y() < client.Top) return HTCAPTION;
    return HTBORDER;
}

Qt::Edges EdgesOfHit(int hit) {
    switch (hit) {
    case HTLEFT: return Qt::LeftEdge;
    case HTRIGHT: return Qt::RightEdge;
    case HTTOP: return Qt::TopEdge;
    case HTBOTTOM: return Qt::BottomEdge;
    case HTTOPLEFT: return Qt::TopEdge | Qt::LeftEdge;
    case HTTOPRIGHT: return Qt::TopEdge | Qt::RightEdge;
    case HTBOTTOMLEFT: return Qt::BottomEdge | Qt::LeftEdge;
    case HTBOTTOMRIGHT: return Qt::BottomEdge | Qt::RightEdge;
    default: return {};
    }
}

void PaintCaption(TCustomForm* f, bool active) {
    HDC dc = GetWindowDC(f->Handle());
    if (!dc) return;
    const TRect whole{0, 0, f->Width(), f->Height()};
    TRect r = whole;
    dc->Brush()->SetStyle(bsSolid);
    dc->Brush()->SetColor(clBtnFace);
    dc->FillRect(r);
    DrawEdge(dc, r, EDGE_RAISED, BF_RECT);
    const TRect band{CaptionEdge, CaptionEdge, whole.Right - CaptionEdge, CaptionEdge + CaptionHeight - 1};
    GradientFillRect(dc, band, active ? clActiveCaption : clInactiveCaption,
                     active ? clGradientActiveCaption : clGradientInactiveCaption, false);
    dc->Font()->Assign(f->Font());
    dc->Font()->SetStyle(fsBold);
    dc->Font()->SetColor(active ? clCaptionText : clInactiveCaptionText);
    dc->Brush()->SetStyle(bsClear);
    TRect text = band;
    text.Left += 4;
    DrawText(dc, f->Caption(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    ReleaseDC(f->Handle(), dc);
}
}  // namespace

TCustomForm::TCustomForm(TComponent* AOwner)
    : TScrollingWinControl(AOwner), canvas_(std::make_unique<TControlCanvas>(this)),
      formLink_(std::make_unique<TFormLink>()), icon_(std::make_unique<TIcon>()) {
    SetVisible(false);
    SetColor(clBtnFace);
    SetBounds(0, 0, 320, 240);
    controlStyle_ = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption,
                     csDoubleClicks};
    if (Screen) Screen->AddForm(this);
}

TCustomForm::~TCustomForm() {
    SetDestroying();
    if (destroyedFlag_) *destroyedFlag_ = true;
    if (modalLoop_) modalLoop_->quit();
    try {
        DoDestroy();
    } catch (...) {
        HandleEventException(nullptr);
    }
    if (Screen) Screen->RemoveForm(this);
    if (Application) Application->FormDestroyed(this);
    if (menu_) {
        menu_->RemoveFreeNotification(this);
        menu_->AttachTo(nullptr);
        menu_ = nullptr;
    }
    // The children of an MDI frame lose their frame with its window.
    if (Screen)
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (Screen->Forms(i)->mdiParent_ == this) Screen->Forms(i)->mdiParent_ = nullptr;
    // Events still come while the base class frees the children: none reaches the form's part.
    delete formLink_->ownFrameFilter.data();
    formLink_->client.reset();
}

void TCustomForm::AfterConstruction() {
    if (created_) return;
    created_ = true;
    DoCreate();
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == menu_) menu_ = nullptr;
}

// ---- Events -----------------------------------------------------------------------------------
void TCustomForm::DoCreate() {
    if (OnCreate) OnCreate(this);
}
void TCustomForm::DoDestroy() {
    if (OnDestroy) OnDestroy(this);
}
void TCustomForm::DoShow() {
    if (OnShow) OnShow(this);
}
void TCustomForm::DoHide() {
    if (OnHide) OnHide(this);
}
void TCustomForm::DoClose(TCloseAction& Action) {
    if (OnClose) OnClose(this, Action);
}
void TCustomForm::Activate() {
    if (OnActivate) OnActivate(this);
}
void TCustomForm::Deactivate() {
    if (OnDeactivate) OnDeactivate(this);
}
void TCustomForm::Paint() {
    if (OnPaint) OnPaint(this);
}

void TCustomForm::PaintWindow(TCanvas* Canvas) {
    // The background first, as the window system erases before painting: WM_ERASEBKGND
    // with the canvas fills it with Color unless a procedure in front draws it.
    TDeliveryScope guard(this);
    Perform(WM_ERASEBKGND, WPARAM(Canvas), 0);
    if (guard.Freed()) return;
    Paint();
}

void TCustomForm::KeyDown(Word& Key, TShiftState Shift) { TWinControl::KeyDown(Key, Shift); }

// ---- The window -------------------------------------------------------------------------------
QWidget* TCustomForm::CreateWidget(QWidget*) {
    TWidgetLink* link = TWidgetLink::Of(this);
    if (formStyle_ == fsMDIChild) {
        TCustomForm* frame = mdiParent_ ? mdiParent_ : FindMdiFrame();
        if (!frame) throw EInvalidOperation("Cannot create form. No MDI forms are currently active");
        mdiParent_ = frame;
        frame->HandleNeeded();
        auto* client = new TMdiChildClient(this, nullptr);
        QMdiSubWindow* sub = frame->formLink_->mdiArea->addSubWindow(client);
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
        InstallMdiSystemMenu(sub);
        formLink_->subWindow = sub;
        link->Attach(client, sub);
        InstallOwnFrameFilter(this, sub);
        new TMdiTitleWatch(sub);
        // The window state follows the user's buttons. A fixed child's size limits give way
        // before the sub-window maximises or minimises, and return once it is back.
        new TMdiStateWatch(sub, [this, sub] {
            if (!Attached(sub) || !(sub->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
                return;
            FollowSubWindowState();
        });
        QObject::connect(sub, &QMdiSubWindow::windowStateChanged, sub, [this, sub] {
            if (Attached(sub)) FollowSubWindowState();
        });
        QObject::connect(frame->formLink_->mdiArea, &QMdiArea::subWindowActivated, sub,
                         [this, sub](QMdiSubWindow* w) {
                             if (!Attached(sub)) return;
                             // The area reports none while the application is inactive (the
                             // user is in another program's window, or a box of this one): the
                             // child stays the active one, and coming back is no activation.
                             if (!w && sub->isVisible()) return;
                             if (w != sub) {
                                 if (active_) {
                                     active_ = false;
                                     RunGuarded(this, [this] { Deactivate(); });
                                 }
                                 return;
                             }
                             if (!active_) {
                                 active_ = true;
                                 RunGuarded(this, [this] { Activate(); });
                             }
                         });
        return client;
    }
    auto* frame = new TZvFormFrame(this);
    auto* client = new TZvWindow(this, frame);
    link->Attach(client, frame);
    InstallOwnFrameFilter(this, frame);
    frame->OnLayout = [this, frame] {
        if (Attached(frame)) LayoutFrame();
    };
    if (formStyle_ == fsMDIForm) {
        auto* area = new QMdiArea(client);
        area->setBackground(QBrush(ToQColor(clAppWorkSpace)));
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        formLink_->mdiArea = area;
        // A maximised child has no title bar of its own: it fills the client area.
        frame->setAttribute(Qt::WA_CanHostQMdiSubWindowTitleBar);
        formLink_->client = std::make_unique<TMdiClientWindow>(area);
        // The frame's maximised mode passes to the child activated after a maximised one (the
        // one before it went, or is left behind), unless the user could not maximise that
        // child: a small fixed form keeps its size.
        area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
        auto last = std::make_shared<QPointer<QMdiSubWindow>>();
        QObject::connect(area, &QMdiArea::subWindowActivated, area, [area, last](QMdiSubWindow* w) {
            bool maximise = area->property(TMdiStateWatch::MaximiseNext).toBool();
            area->setProperty(TMdiStateWatch::MaximiseNext, false);
            if (QMdiSubWindow* before = *last; before && before != w && before->isVisible() && before->isMaximized())
                maximise = true;
            *last = w;
            FollowMdiChild(area->window());
            if (w && maximise && w->isVisible() && !w->isMaximized() && !w->isMinimized() &&
                w->windowFlags().testFlag(Qt::WindowMaximizeButtonHint))
                w->showMaximized();
            // A change of the active MDI child is an active-form change for those who follow it.
            if (Screen && Screen->OnActiveFormChange) Screen->OnActiveFormChange(Screen);
        });
    }
    return client;
}

int TCustomForm::MenuHeight() const {
    QMenuBar* bar = formLink_->menuBar;
    if (!bar || !menu_ || formStyle_ == fsMDIChild) return 0;
    return bar->sizeHint().height();
}

void TCustomForm::LayoutFrame() {
    TWidgetLink* link = TWidgetLink::Of(this);
    if (!link || !link->widget) return;
    if (formStyle_ == fsMDIChild) {
        // The sub-window's layout leaves the own frame's band around its widget. (The
        // sub-window's own margins are its title bar's and border's: it sets them itself.)
        if (QMdiSubWindow* sub = formLink_->subWindow; sub && sub->layout()) {
            if (ownFrame_)
                sub->layout()->setContentsMargins(ownClient_.Left, ownClient_.Top,
                                                  std::max(0, Width() - ownClient_.Right),
                                                  std::max(0, Height() - ownClient_.Bottom));
            else
                sub->layout()->setContentsMargins(QMargins());
        }
        return;
    }
    QWidget* frame = link->frame;
    if (ownFrame_) {
        if (formLink_->menuBar) formLink_->menuBar->setVisible(false);
        link->widget->setGeometry(ownClient_.Left, ownClient_.Top, std::max(0, ownClient_.Width()),
                                  std::max(0, ownClient_.Height()));
        return;
    }
    int mh = MenuHeight();
    if (formLink_->menuBar) {
        formLink_->menuBar->setGeometry(0, 0, frame->width(), mh);
        formLink_->menuBar->setVisible(mh > 0);
    }
    link->widget->setGeometry(0, mh, frame->width(), std::max(0, frame->height() - mh));
}


void TCustomForm::FollowSubWindowState() {
    QWidget* sub = formLink_->subWindow;
    if (!sub) return;
    windowState_ = sub->isMinimized() ? wsMinimized : sub->isMaximized() ? wsMaximized : wsNormal;
    ApplyWindowFlags();
}

void TCustomForm::ApplyWindowFlags() {
    TWidgetLink* link = TWidgetLink::Of(this);
    if (!link || !link->frame) return;
    QWidget* f = link->frame;
    const bool mdiChild = formStyle_ == fsMDIChild;
    const bool dialogLike = borderStyle_ == bsDialog || borderStyle_ == bsToolWindow ||
                            borderStyle_ == bsSizeToolWin;
    bool fixed = borderStyle_ == bsSingle || borderStyle_ == bsDialog || borderStyle_ == bsToolWindow;
    Qt::WindowFlags flags = mdiChild ? Qt::SubWindow : Qt::Window;
    if (!mdiChild) {
        if (borderStyle_ == bsDialog) flags = Qt::Dialog;
        else if (borderStyle_ == bsToolWindow || borderStyle_ == bsSizeToolWin) flags = Qt::Tool;
    }
    if (ownFrame_) {
        flags = (mdiChild ? Qt::SubWindow : Qt::Window) | Qt::FramelessWindowHint;
        fixed = false;
    } else if (borderStyle_ == bsNone || formLink_->captionRemoved) {
        flags |= Qt::FramelessWindowHint;
    } else {
        // Only the buttons of BorderIcons: a sub-window without biSystemMenu has no close
        // button, so the form's own closing checks are the only way out.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (borderIcons_.Contains(biSystemMenu)) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (!dialogLike) {
            if (borderIcons_.Contains(biMinimize)) flags |= Qt::WindowMinimizeButtonHint;
            if (borderIcons_.Contains(biMaximize)) flags |= Qt::WindowMaximizeButtonHint;
        }
    }
    if (formStyle_ == fsStayOnTop || formLink_->topMost) flags |= Qt::WindowStaysOnTopHint;
    if (dropDown_ && !mdiChild) flags = Qt::Popup | Qt::FramelessWindowHint;
    if (f->windowFlags() != flags) {
        bool shown = f->isVisible();
        f->setWindowFlags(flags);
        if (shown && !f->isVisible()) f->show();
    }
    if (!mdiChild) {
        // The window manager's frame shows exactly the border icons (the flags cannot say
        // "no close button" to it).
        const TFrameDecor decor = FrameDecorOf(borderStyle_, borderIcons_);
        // A title bar the platform draws has no system menu: the window manager is offered
        // nothing for the window but moving it (no minimise through its window menu).
        const TFrameDecor bare{false, false, false, false, false};
        const bool ownCaption =
            ownFrame_ && DrawsOwnCaption(this, borderStyle_, borderIcons_, dropDown_, formLink_->captionRemoved);
        SetFrameDecor(f, ownCaption ? &bare : flags.testFlag(Qt::FramelessWindowHint) ? nullptr : &decor);
    }
    // A fixed MDI child still maximises into its frame and minimises to its title: the
    // limits hold only in the normal state.
    if (mdiChild && fixed && (windowState_ != wsNormal || f->isMaximized() || f->isMinimized()))
        fixed = false;
    if (fixed) f->setFixedSize(Width(), Height());
    else if (!mdiChild) ApplySizeLimits(Width(), Height());
    else {
        f->setMinimumSize(0, 0);
        f->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    // A maximised child's buttons in the frame's menu bar follow its icons.
    if (mdiChild && mdiParent_ && mdiParent_->HandleAllocated()) FollowMdiChild(mdiParent_->FrameWidget());
}

bool TCustomForm::SizeLimitsHinted() const {
    const bool fixed = borderStyle_ == bsSingle || borderStyle_ == bsDialog || borderStyle_ == bsToolWindow;
    return HandleAllocated() && formStyle_ != fsMDIChild && (ownFrame_ || !fixed);
}

void TCustomForm::ApplySizeLimits(int w, int h) {
    TWidgetLink* link = TWidgetLink::Of(this);
    if (!link || !link->frame) return;
    auto limit = [](int v, int none) { return v > 0 ? std::min(v, QWIDGETSIZE_MAX) : none; };
    // The limits a resize would hold the form to, its OnConstrainedResize's among them: a
    // window manager that knows them maximizes to them and keeps the window maximized.
    const TSizeConstraints* k = Constraints();
    int minW = k->MinWidth, minH = k->MinHeight, maxW = k->MaxWidth, maxH = k->MaxHeight;
    ConstrainedResize(minW, minH, maxW, maxH);
    const QSize least(std::min(limit(minW, 0), w), std::min(limit(minH, 0), h));
    const QSize most(std::max(limit(maxW, QWIDGETSIZE_MAX), w), std::max(limit(maxH, QWIDGETSIZE_MAX), h));
    QWidget* f = link->frame;
    if (f->minimumSize() == least && f->maximumSize() == most) return;
    // The form is giving its window the size itself.
    const bool was = updatingWidget_;
    updatingWidget_ = true;
    f->setMinimumSize(least);
    f->setMaximumSize(most);
    updatingWidget_ = was;
}

bool TCustomForm::HoldWindowSystemSize(int& w, int& h) {
    if (!SizeLimitsHinted()) return true;
    const int givenW = w, givenH = h;
    TDeliveryScope guard(this);
    CheckNewSize(w, h);
    if (guard.Freed()) return false;
    if (w == givenW && h == givenH) return true;
    // Not a size the form may have: the window goes back within the limits.
    ApplySizeLimits(w, h);
    QWidget* f = FrameWidget();
    updatingWidget_ = true;
    f->resize(w, h);
    updatingWidget_ = false;
    w = f->width();
    h = f->height();
    return true;
}

void TCustomForm::ConstraintsChanged() {
    TWinControl::ConstraintsChanged();
    if (!Destroying() && SizeLimitsHinted()) ApplySizeLimits(Width(), Height());
}

void TCustomForm::InitWidget() {
    TWidgetLink* link = TWidgetLink::Of(this);
    TWinControl::InitWidget();
    QWidget* f = link->frame;
    // A click on its ground takes no focus (the scrolling window's rule), but an MDI child's
    // sub-window hands the focus it gets to its widget only where that one takes some: else
    // it passes it on to a window outside the child, and the child goes inactive.
    if (formStyle_ == fsMDIChild && link->widget) link->widget->setFocusPolicy(Qt::TabFocus);
    if (menu_ && formStyle_ != fsMDIChild) {
        formLink_->menuBar = new QMenuBar(f);
        menu_->AttachTo(formLink_->menuBar);
    }
    updatingWidget_ = true;
    ApplyWindowFlags();
    f->move(Left(), Top());
    f->resize(Width(), Height());
    updatingWidget_ = false;
    TextChanged();
    FrameChanged();
    LayoutFrame();
    if (requestedClientW_ >= 0) {
        int w = requestedClientW_, h = requestedClientH_;
        SetClientSize(w, h);
    }
    AlignChildren();
}

void TCustomForm::SaveWidgetState() {
    if (menu_) menu_->AttachTo(nullptr);
    formLink_->menuBar = nullptr;
    formLink_->client.reset();
    formLink_->mdiArea = nullptr;
    formLink_->subWindow = nullptr;
}

QWidget* TCustomForm::ClientWidget() const { return Widget(); }
QWidget* TCustomForm::FrameWidget() const { return TWinControl::FrameWidget(); }

TRect TCustomForm::ClientRect() const {
    TRect r{0, 0, Width(), Height()};
    if (!HandleAllocated()) {
    } else if (ownFrame_) {
        r = {0, 0, std::max(0, ownClient_.Width()), std::max(0, ownClient_.Height())};
    } else if (formStyle_ == fsMDIChild && formLink_->subWindow) {
        QMargins m = formLink_->subWindow->contentsMargins();
        r = {0, 0, std::max(0, Width() - m.left() - m.right()), std::max(0, Height() - m.top() - m.bottom())};
    } else {
        r = {0, 0, Width(), std::max(0, Height() - MenuHeight())};
    }
    // The window scroll bars (AutoScroll) take their room inside the client window.
    const TRect bars = NonClientInsets();
    r.Right = std::max(0, r.Right - bars.Left - bars.Right);
    r.Bottom = std::max(0, r.Bottom - bars.Top - bars.Bottom);
    return r;
}

bool TCustomForm::Scrolls() const {
    // An MDI frame's children live in its client window, which scrolls them itself.
    return TScrollingWinControl::Scrolls() && formStyle_ != fsMDIForm;
}

TPoint TCustomForm::ClientOrigin() const {
    if (QWidget* w = Widget()) {
        QPoint g = w->mapToGlobal(QPoint(0, 0));
        return {g.x(), g.y()};
    }
    return {Left(), Top()};
}

void TCustomForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    CheckNewSize(AWidth, AHeight);
    if (HandleAllocated() && !quietPos_ && !Destroying()) {
        WINDOWPOS wp = WindowPosOf(this, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        if (ALeft == Left() && ATop == Top()) wp.flags |= SWP_NOMOVE;
        if (AWidth == Width() && AHeight == Height()) wp.flags |= SWP_NOSIZE;
        TDeliveryScope guard(this);
        Perform(WM_WINDOWPOSCHANGING, 0, LPARAM(&wp));
        if (guard.Freed()) return;
        if (!(wp.flags & SWP_NOMOVE)) ALeft = wp.x, ATop = wp.y;
        if (!(wp.flags & SWP_NOSIZE)) AWidth = wp.cx, AHeight = wp.cy;
    }
    const bool sized = AWidth != Width() || AHeight != Height();
    if (sized && SizeLimitsHinted()) ApplySizeLimits(AWidth, AHeight);
    ChangeBounds(ALeft, ATop, AWidth, AHeight);
    if (HandleAllocated() && sized) FrameChanged();
    if (HandleAllocated()) {
        bool fixed = borderStyle_ == bsSingle || borderStyle_ == bsDialog || borderStyle_ == bsToolWindow;
        if (formStyle_ == fsMDIChild) ApplyWindowFlags();
        else if (fixed) FrameWidget()->setFixedSize(Width(), Height());
        LayoutFrame();
    }
}

void TCustomForm::SetClientSize(int w, int h) {
    if (!HandleAllocated()) {
        requestedClientW_ = w;
        requestedClientH_ = h;
        SetBounds(Left(), Top(), w, h);
        return;
    }
    requestedClientW_ = requestedClientH_ = -1;
    // Against the client area without the scroll bars: they go where the children fit the
    // size asked for, and show again (within it) where they do not.
    const TRect cr = ClientRect();
    const TRect ins = NonClientInsets();
    const int barW = ins.Right - ins.Left, barH = ins.Bottom - ins.Top;
    SetBounds(Left(), Top(), w + Width() - cr.Width() - barW, h + Height() - cr.Height() - barH);
}

void TCustomForm::AlignControls(TControl* AControl, TRect& Rect) {
    TScrollingWinControl::AlignControls(AControl, Rect);
    // An MDI frame's children live in what the aligned controls leave.
    if (formLink_->mdiArea)
        formLink_->mdiArea->setGeometry(Rect.Left, Rect.Top, std::max(0, Rect.Width()),
                                        std::max(0, Rect.Height()));
}

void TCustomForm::TextChanged() {
    QWidget* f = FrameWidget();
    if (!f) return;
    if (formStyle_ == fsMDIForm) {
        f->setProperty(MdiCaptionProperty, ToQString(Caption()));
        ShowMdiFrameTitle(f);
    } else {
        f->setWindowTitle(ToQString(Caption()));
    }
}

bool TCustomForm::Showing() const {
    if (!Visible() || !HandleAllocated()) return false;
    if (formStyle_ == fsMDIChild) return mdiParent_ && mdiParent_->Showing();
    return true;
}

void TCustomForm::PaintTo(TCanvas* Canvas, int X, int Y) { TWinControl::PaintTo(Canvas, X, Y); }

// ---- Style and state ----------------------------------------------------------------------
void TCustomForm::SetFormStyle(TFormStyle s) {
    if (s == formStyle_) return;
    if (s == fsMDIChild && position_ == poDesigned) position_ = poDefault;
    bool wasVisible = Visible();
    if (HandleAllocated()) DestroyHandle();
    formStyle_ = s;
    if (s == fsMDIChild) {
        mdiParent_ = FindMdiFrame();
        // An MDI child is always on screen.
        SetVisible(true);
    } else if (wasVisible) {
        TControl::SetVisible(false);
        SetVisible(true);
    }
}

void TCustomForm::SetBorderStyle(TBorderStyle s) {
    borderStyle_ = s;
    ApplyWindowFlags();
    FrameChanged();  // whose frame it is may change with it
}

void TCustomForm::SetBorderIcons(TBorderIcons b) {
    borderIcons_ = b;
    ApplyWindowFlags();
    FrameChanged();
}

TWindowState TCustomForm::WindowState() const {
    if (QWidget* f = FrameWidget(); f && f->isVisible()) {
        if (f->isMinimized()) return wsMinimized;
        if (f->isMaximized()) return wsMaximized;
        return wsNormal;
    }
    return windowState_;
}

void TCustomForm::SetWindowState(TWindowState s) {
    windowState_ = s;
    QWidget* f = FrameWidget();
    if (!f || !Visible()) return;
    if (formStyle_ == fsMDIChild) ApplyWindowFlags();
    switch (s) {
    case wsMaximized: f->showMaximized(); break;
    case wsMinimized: f->showMinimized(); break;
    default: f->showNormal(); break;
    }
}

void TCustomForm::SetMenu(TMainMenu* m) {
    if (m == menu_) return;
    if (menu_) {
        menu_->RemoveFreeNotification(this);
        menu_->AttachTo(nullptr);
    }
    menu_ = m;
    if (m) m->FreeNotification(this);
    if (HandleAllocated() && formStyle_ != fsMDIChild) {
        QWidget* f = FrameWidget();
        if (m) {
            if (!formLink_->menuBar) formLink_->menuBar = new QMenuBar(f);
            m->AttachTo(formLink_->menuBar);
        }
        if (formStyle_ == fsMDIForm) FollowMdiChild(f);
        LayoutFrame();
        AlignChildren();
    }
}

bool TCustomForm::IsShortCut(Word Key, TShiftState Shift) {
    // The MDI keys come before any other short cut: Ctrl+F4 closes the child (when it has a
    // close box), Ctrl+F6 activates the next one.
    if (formStyle_ == fsMDIChild && mdiParent_ && Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt)) {
        if (Key == VK_F4 && borderIcons_.Contains(biSystemMenu) && borderStyle_ != bsNone) {
            Perform(WM_SYSCOMMAND, SC_CLOSE, 0);
            return true;
        }
        if (Key == VK_F6) {
            mdiParent_->Next();
            return true;
        }
    }
    if (OnShortCut) {
        TMessage m;
        m.Msg = CN_KEYDOWN;
        m.WParam = Key;
        m.LParam = Shift.Contains(ssAlt) ? 0x20000000 : 0;
        bool handled = false;
        OnShortCut(reinterpret_cast<TWMKey&>(m), handled);
        if (handled) return true;
    }
    if (menu_ && menu_->IsShortCut(Key, Shift)) return true;
    if (formStyle_ == fsMDIChild && mdiParent_) return mdiParent_->IsShortCut(Key, Shift);
    return false;
}

void TCustomForm::SetActiveControl(TWinControl* c) {
    if (c == activeControl_) return;
    if (c && (c == this || GetParentForm(c) != this))
        throw EInvalidOperation("Invalid control: not a child of the form");
    activeControl_ = c;
    if (c && Visible() && HandleAllocated() && c->HandleAllocated() && c->CanFocus())
        c->Widget()->setFocus(ProgramFocusReason());
}

void TCustomForm::FocusControl(TWinControl* c) {
    if (c == activeControl_) return;
    TWinControl* old = activeControl_;
    activeControl_ = c;
    TDeliveryScope guard(c);
    {
        TDeliveryScope self(this);
        Perform(CM_FOCUSCHANGED, 0, LPARAM(c));
        if (self.Freed()) return;
    }
    if (guard.Freed() || activeControl_ != c) return;
    if (old) old->Perform(CM_EXIT);
    if (guard.Freed() || activeControl_ != c) return;
    c->Perform(CM_ENTER);
}

// ---- MDI --------------------------------------------------------------------------------------
int TCustomForm::MDIChildCount() const {
    if (formStyle_ != fsMDIForm || !Screen) return 0;
    int n = 0;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm* f = Screen->Forms(i);
        if (f->FormStyle() == fsMDIChild && f->mdiParent_ == this) ++n;
    }
    return n;
}

TCustomForm* TCustomForm::MDIChildren(int i) const {
    if (formStyle_ == fsMDIForm && Screen) {
        int n = 0;
        for (int k = 0; k < Screen->FormCount(); ++k) {
            TCustomForm* f = Screen->Forms(k);
            if (f->FormStyle() == fsMDIChild && f->mdiParent_ == this && n++ == i) return f;
        }
    }
    throw EListError(Format("List index out of bounds (%d)", i));
}

TCustomForm* TCustomForm::ActiveMDIChild() const {
    if (formStyle_ != fsMDIForm || !formLink_->mdiArea) return nullptr;
    QMdiSubWindow* sub = formLink_->mdiArea->activeSubWindow();
    if (!sub) return nullptr;
    return dynamic_cast<TCustomForm*>(ControlOfWidget(sub->widget()));
}

HWND TCustomForm::ClientHandle() const {
    return formLink_->client ? formLink_->client->Widget() : nullptr;
}

void TCustomForm::Cascade() {
    if (formLink_->mdiArea) formLink_->mdiArea->cascadeSubWindows();
}
void TCustomForm::Tile() {
    if (formLink_->mdiArea) formLink_->mdiArea->tileSubWindows();
}
void TCustomForm::Next() {
    if (formLink_->mdiArea) formLink_->mdiArea->activateNextSubWindow();
}
void TCustomForm::Previous() {
    if (formLink_->mdiArea) formLink_->mdiArea->activatePreviousSubWindow();
}

// ---- Showing and closing ---------------------------------------------------------------------
void TCustomForm::PlaceOnShow() {
    if (placed_) return;
    placed_ = true;
    TRect area{0, 0, Screen ? Screen->Width() : 800, Screen ? Screen->Height() : 600};
    TCustomForm* center = nullptr;
    switch (position_) {
    case poScreenCenter:
    case poDesktopCenter:
        break;
    case poMainFormCenter:
        if (Application && Application->MainForm() != this) center = Application->MainForm();
        break;
    case poOwnerFormCenter:
        center = dynamic_cast<TCustomForm*>(Owner());
        break;
    default:
        return;
    }
    if (center && center->Visible()) area = center->BoundsRect();
    int left = area.Left + (area.Width() - Width()) / 2, top = area.Top + (area.Height() - Height()) / 2;
    // A child is centred in its frame's client area, whichever centre it asks for, with its
    // title bar inside.
    if (formStyle_ == fsMDIChild && mdiParent_ && mdiParent_->formLink_->mdiArea) {
        const QWidget* view = mdiParent_->formLink_->mdiArea->viewport();
        left = std::max(0, (view->width() - Width()) / 2);
        top = std::max(0, (view->height() - Height()) / 2);
    }
    SetBounds(left, top, Width(), Height());
}

void TCustomForm::SetVisible(bool v) {
    QWidget* f = FrameWidget();
    if (v == Visible() && (!v || (f && f->isVisible()))) return;
    if (!v) {
        TDeliveryScope guard(this);
        if (Visible()) DoHide();
        if (guard.Freed()) return;
        TControl::SetVisible(false);
        if (QWidget* fr = FrameWidget()) fr->hide();
        if (Screen && Screen->ActiveForm() == this) Screen->SetActiveForm(nullptr);
        return;
    }
    if (Destroying()) return;
    HandleNeeded();
    PlaceOnShow();
    // The window manager learns the limits before the window is shown: OnConstrainedResize
    // may have been set since the window was made.
    if (SizeLimitsHinted()) ApplySizeLimits(Width(), Height());
    TDeliveryScope guard(this);
    if (!quietPos_) {
        WINDOWPOS wp = WindowPosOf(this, Left(), Top(), Width(), Height(),
                                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
        Perform(WM_WINDOWPOSCHANGING, 0, LPARAM(&wp));
        if (guard.Freed()) return;
    }
    TControl::SetVisible(true);
    DoShow();
    if (guard.Freed() || !Visible()) return;
    f = FrameWidget();
    switch (windowState_) {
    case wsMaximized: f->showMaximized(); break;
    case wsMinimized: f->showMinimized(); break;
    default: f->show(); break;
    }
    if (formStyle_ == fsMDIChild) {
        if (mdiParent_ && mdiParent_->formLink_->mdiArea)
            mdiParent_->formLink_->mdiArea->setActiveSubWindow(formLink_->subWindow);
    } else {
        // Activation (OnActivate, Screen->ActiveForm) follows when the window system
        // reports it, in the order it happens.
        f->raise();
        f->activateWindow();
    }
    if (guard.Freed()) return;
    TWinControl* given = nullptr;
    if (!activeControl_) given = FindNextControl(nullptr, true, true, false);
    else if (activeControl_->CanFocus() && activeControl_->Widget()) given = activeControl_;
    if (!given) return;
    // The focus the form gives itself shows its mark, as one the keyboard moved; the control's
    // window keeps that the user did not choose it (a drop-down list leaves the wheel to the
    // form then).
    if (QWidget* w = Widget()) w->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    given->HandleNeeded();
    NoteOpeningFocus(given->Widget());
    if (given == activeControl_) given->Widget()->setFocus(Qt::OtherFocusReason);
    else given->SetFocus();
}

void TCustomForm::Show() {
    SetVisible(true);
    BringToFront();
}

void TCustomForm::Hide() { SetVisible(false); }

void TCustomForm::BringToFront() {
    QWidget* f = FrameWidget();
    if (!f || !Visible()) return;
    if (formStyle_ == fsMDIChild) {
        if (mdiParent_ && mdiParent_->formLink_->mdiArea && formLink_->subWindow)
            mdiParent_->formLink_->mdiArea->setActiveSubWindow(formLink_->subWindow);
        return;
    }
    f->raise();
    f->activateWindow();
}

void TCustomForm::SetFocus() {
    BringToFront();
    if (activeControl_ && activeControl_->Widget()) activeControl_->Widget()->setFocus();
    else if (QWidget* w = Widget()) w->setFocus();
}

bool TCustomForm::CloseQuery() {
    if (formStyle_ == fsMDIForm) {
        for (int i = 0; i < MDIChildCount(); ++i)
            if (!MDIChildren(i)->CloseQuery()) return false;
    }
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::Close() {
    if (formState_.Contains(fsModal)) {
        SetModalResult(mrCancel);
        return;
    }
    TDeliveryScope guard(this);
    if (!CloseQuery() || guard.Freed()) return;
    TCloseAction action = caHide;
    if (formStyle_ == fsMDIChild) action = borderIcons_.Contains(biMinimize) ? caMinimize : caNone;
    DoClose(action);
    if (guard.Freed() || action == caNone) return;
    if (Application && Application->MainForm() == this) {
        Application->Terminate();
        return;
    }
    switch (action) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    case caFree: Release(); break;
    default: break;
    }
}

void TCustomForm::Release() {
    if (Application) Application->QueueRelease(this);
}

void TCustomForm::SetModalResult(TModalResult r) {
    modalResult_ = r;
    if (r != mrNone && modalLoop_) modalLoop_->quit();
}

void TCustomForm::CloseModal() {
    TCloseAction action = caNone;
    TDeliveryScope guard(this);
    if (CloseQuery()) {
        if (guard.Freed()) return;
        action = caHide;
        DoClose(action);
    }
    if (guard.Freed()) return;
    if (action == caNone) modalResult_ = mrNone;
    else if (action == caFree) Release();
}

// ---- Modal activation -------------------------------------------------------------------------
namespace {
class TActivateOnShow : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            w->raise();
            w->activateWindow();
        }
        return false;
    }
};

QWidget* ActiveProgramWindow() {
    if (QWidget* w = QApplication::activeWindow()) return w;
    // Nothing active (no window manager gave it): the form the program last saw active.
    TCustomForm* f = Screen ? Screen->ActiveForm() : nullptr;
    return f && f->Widget() ? f->Widget()->window() : nullptr;
}
}  // namespace

TModalActivation::TModalActivation(QWidget* modal)
    : window_(ActiveProgramWindow()), focus_(QApplication::focusWidget()) {
    if (!focus_ && window_) focus_ = window_->focusWidget();
    if (!modal) return;
    auto* watcher = new TActivateOnShow(modal);
    modal->installEventFilter(watcher);
    watcher_ = watcher;
}

TModalActivation::~TModalActivation() {
    delete watcher_.data();
    if (!window_ || !window_->isVisible()) return;
    window_->activateWindow();
    if (focus_ && focus_->window() == window_ && focus_->isVisible() && focus_->isEnabled())
        focus_->setFocus(Qt::ActiveWindowFocusReason);
}

int TCustomForm::ShowModal() {
    if (Visible() || !Enabled() || formState_.Contains(fsModal) || formStyle_ == fsMDIChild)
        throw EInvalidOperation("Cannot make a visible window modal");
    EnsureWidgetApplication();
    HandleNeeded();
    TModalActivation activation(FrameWidget());
    formState_ << fsModal;
    modalResult_ = mrNone;
    bool destroyed = false;
    destroyedFlag_ = &destroyed;
    FrameWidget()->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    modalLoop_ = &loop;
    TModalResult result = mrCancel;
    try {
        Show();
        while (!destroyed) {
            if (Application && Application->Terminated()) modalResult_ = mrCancel;
            if (modalResult_ == mrNone) loop.exec();
            if (destroyed) break;
            if (Application && Application->Terminated()) modalResult_ = mrCancel;
            if (modalResult_ != mrNone) {
                CloseModal();
                if (destroyed) break;
                if (modalResult_ != mrNone) break;
            }
        }
    } catch (...) {
        if (!destroyed) {
            modalLoop_ = nullptr;
            destroyedFlag_ = nullptr;
            formState_ >> fsModal;
            Hide();
            if (QWidget* f = FrameWidget()) f->setWindowModality(Qt::NonModal);
        }
        throw;
    }
    if (destroyed) return mrCancel;
    result = modalResult_;
    modalLoop_ = nullptr;
    destroyedFlag_ = nullptr;
    formState_ >> fsModal;
    // Hide while still modal: Qt keeps counting a window that turns non-modal while shown
    // as modal, and the rest of the application would stay blocked.
    Hide();
    if (QWidget* f = FrameWidget()) f->setWindowModality(Qt::NonModal);
    return result;
}

// ---- Messages ---------------------------------------------------------------------------------
void TCustomForm::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_CLOSE:
        Close();
        return;
    case WM_NCCALCSIZE:
        if (DrawsOwnCaption(this, borderStyle_, borderIcons_, dropDown_, formLink_->captionRemoved)) {
            auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam);
            p->rgrc[0].Left += CaptionEdge;
            p->rgrc[0].Top += CaptionEdge + CaptionHeight;
            p->rgrc[0].Right -= CaptionEdge;
            p->rgrc[0].Bottom -= CaptionEdge;
            return;
        }
        // The window system's frame: the form's own procedure did not answer.
        ncCalcDefault_ = true;
        return;
    case WM_NCPAINT:
    case WM_NCACTIVATE:
        if (ownFrame_ && DrawsOwnCaption(this, borderStyle_, borderIcons_, dropDown_, formLink_->captionRemoved)) {
            if (Message.Msg == WM_NCACTIVATE) {
                formLink_->captionActive = Message.WParam != 0;
                formLink_->surfaceValid = false;
                if (QWidget* f = FrameWidget()) f->update();
                Message.Result = 1;
                return;
            }
            PaintCaption(this, formLink_->captionActive);
            return;
        }
        TWinControl::Dispatch(Message);
        return;
    case WM_NCHITTEST:
        if (ownFrame_ && DrawsOwnCaption(this, borderStyle_, borderIcons_, dropDown_, formLink_->captionRemoved)) {
            const auto at = std::uintptr_t(Message.LParam);
            Message.Result = CaptionHitTest(this, {Smallint(LoWord(at)), Smallint(HiWord(at))},
                                            borderStyle_ == bsSizeable || borderStyle_ == bsSizeToolWin);
            return;
        }
        TWinControl::Dispatch(Message);
        return;
    case WM_NCLBUTTONDOWN:
        // The drawn caption moves the window, its edges size it, as the window manager's would.
        if (ownFrame_ && DrawsOwnCaption(this, borderStyle_, borderIcons_, dropDown_, formLink_->captionRemoved)) {
            QWidget* f = FrameWidget();
            if (!f || !f->windowHandle()) return;
            if (Message.WParam == HTCAPTION) f->windowHandle()->startSystemMove();
            else if (const Qt::Edges edges = EdgesOfHit(int(Message.WParam))) f->windowHandle()->startSystemResize(edges);
            return;
        }
        TWinControl::Dispatch(Message);
        return;
    case WM_SYSCOMMAND:
        switch (Message.WParam & 0xFFF0) {
        case SC_MINIMIZE: SetWindowState(wsMinimized); return;
        case SC_MAXIMIZE: SetWindowState(wsMaximized); return;
        case SC_RESTORE: SetWindowState(wsNormal); return;
        case SC_CLOSE: Close(); return;
        default: TWinControl::Dispatch(Message); return;
        }
    case WM_ACTIVATE:
        if (Message.WParam != WA_INACTIVE) {
            if (Screen && formStyle_ != fsMDIChild) Screen->SetActiveForm(this);
        } else if (active_ && formStyle_ != fsMDIChild) {
            active_ = false;
            Deactivate();
        }
        return;
    case WM_SIZE: {
        TDeliveryScope guard(this);
        TWinControl::Dispatch(Message);
        if (guard.Freed()) return;
        // An own frame is laid out for the size the window now has.
        if (ownFrame_) FrameChanged();
        if (guard.Freed()) return;
        LayoutFrame();
        return;
    }
    case CM_DIALOGKEY: {
        Word key = Word(Message.WParam);
        TShiftState shift = KeyDataToShiftState(int(Message.LParam));
        if (!shift.Contains(ssAlt)) {
            const bool tab = key == VK_TAB && !shift.Contains(ssCtrl);
            const bool arrow = (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) &&
                               activeControl_ && activeControl_->Parent();
            // The focus moved with the keyboard: the window's controls show it from now on,
            // buttons and drop-down lists too (the style marks them only after such a move).
            if ((tab || arrow) && Widget()) Widget()->window()->setAttribute(Qt::WA_KeyboardFocusChange);
            if (tab) {
                // A control that is no tab stop inside one that is (a grid's cell editor) goes
                // as that one: Shift+Tab leaves the grid rather than landing on it.
                TWinControl* from = activeControl_;
                if (from && !from->TabStop() && from->Parent() && from->Parent() != this &&
                    from->Parent()->TabStop())
                    from = from->Parent();
                SelectNext(from, !shift.Contains(ssShift), true);
                // Tabbed into: the user's choice now, whatever the form gave at opening.
                if (activeControl_) ForgetOpeningFocus(activeControl_);
                Message.Result = 1;
                return;
            }
            if (arrow) {
                activeControl_->Parent()->SelectNext(activeControl_, key == VK_RIGHT || key == VK_DOWN, false);
                Message.Result = 1;
                return;
            }
        }
        TWinControl::Dispatch(Message);
        return;
    }
    default:
        TScrollingWinControl::Dispatch(Message);
        return;
    }
}

// ---- Own frame ----------------------------------------------------------------------------------

void TCustomForm::FrameChanged() {
    if (!HandleAllocated() || Destroying()) return;
    WINDOWPOS wp = WindowPosOf(this, Left(), Top(), Width(), Height(), 0);
    NCCALCSIZE_PARAMS p;
    p.rgrc[0] = Bounds(Left(), Top(), Width(), Height());
    p.rgrc[1] = p.rgrc[2] = p.rgrc[0];
    p.lppos = &wp;
    ncCalcDefault_ = false;
    TDeliveryScope guard(this);
    Perform(WM_NCCALCSIZE, 1, LPARAM(&p));
    if (guard.Freed()) return;
    const bool own = !ncCalcDefault_;
    TRect client = own ? p.rgrc[0] : TRect{};
    if (own) OffsetRect(client, -Left(), -Top());
    if (own == ownFrame_ && client == ownClient_) return;
    const bool flagsChange = own != ownFrame_;
    ownFrame_ = own;
    ownClient_ = client;
    formLink_->surfaceValid = false;
    if (flagsChange) ApplyWindowFlags();
    LayoutFrame();
    AlignChildren();
    if (QWidget* f = FrameWidget()) f->update();
}
