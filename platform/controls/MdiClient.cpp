// zv: utf-8 literals
// The MDI client window: the area an MDI frame's children live in, as a window with messages.
#include <QApplication>
#include <QMdiArea>
#include <QPaintEvent>
#include <QPainter>

#include "platform/controls/ControlsQt.h"
#include "platform/controls/FormsQt.h"
#include "platform/controls/WindowFrame.h"

namespace {
class TMdiClientFilter : public QObject {
public:
    TMdiClientFilter(QObject* Parent, std::function<bool(QObject*, QEvent*)> Filter)
        : QObject(Parent), filter_(std::move(Filter)) {}
    bool eventFilter(QObject* o, QEvent* e) override { return filter_(o, e); }

private:
    std::function<bool(QObject*, QEvent*)> filter_;
};

// The form a sub-window shows (none once it is being freed).
TCustomForm* ChildForm(QMdiSubWindow* sub) {
    return sub && Attached(sub) ? dynamic_cast<TCustomForm*>(ControlOfWidget(sub->widget())) : nullptr;
}

void Tell(TCustomForm* form, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!form) return;
    TMessage m;
    m.Msg = msg;
    m.WParam = wParam;
    m.LParam = lParam;
    Deliver(form, m);
}
}  // namespace

TMdiClientWindow::TMdiClientWindow(QMdiArea* Area) : TWinControl(nullptr), area_(Area) {
    // The area is the frame's widget (freed with it): the window only names it.
    std::unique_ptr<TWidgetLink>& link = TWidgetLink::Slot(this);
    link = std::make_unique<TWidgetLink>();
    link->control = this;
    link->widget = Area;
    link->frame = Area;
    Area->setProperty("zvControl", QVariant::fromValue<void*>(static_cast<TWinControl*>(this)));
    Area->viewport()->setMouseTracking(true);
    auto* filter = new TMdiClientFilter(Area, [this](QObject* o, QEvent* e) { return Filter(o, e); });
    Area->installEventFilter(filter);
    Area->viewport()->installEventFilter(filter);
    // The frame's activation is its active child's caption's too.
    frameWindow_ = Area->window();
    if (frameWindow_ && frameWindow_ != Area) frameWindow_->installEventFilter(filter);
    filter_ = filter;
    QObject::connect(Area, &QMdiArea::subWindowActivated, filter,
                     [this](QMdiSubWindow* sub) { SubWindowActivated(sub); });
    ApplyFrame();
    SyncBounds();
}

TMdiClientWindow::~TMdiClientWindow() {
    delete filter_.data();
    if (area_) area_->setProperty("zvControl", QVariant());
    TWidgetLink::Slot(this).reset();
}

TRect TMdiClientWindow::ClientRect() const {
    if (!area_) return {0, 0, 0, 0};
    const QWidget* view = area_->viewport();
    return {0, 0, view->width(), view->height()};
}

TPoint TMdiClientWindow::ClientOrigin() const {
    if (!area_) return {0, 0};
    const QPoint g = area_->viewport()->mapToGlobal(QPoint(0, 0));
    return {g.x(), g.y()};
}

void TMdiClientWindow::Invalidate() {
    if (area_) area_->viewport()->update();
}

void TMdiClientWindow::Update() {
    if (area_ && area_->isVisible()) area_->viewport()->repaint();
}

void TMdiClientWindow::ApplyFrame() {
    if (!area_) return;
    // A sunken edge two pixels wide, as the window system draws WS_EX_CLIENTEDGE.
    if (exStyle_ & WS_EX_CLIENTEDGE) area_->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    else area_->setFrameStyle(QFrame::NoFrame);
}

void TMdiClientWindow::SyncBounds() {
    if (!area_) return;
    const QRect g = area_->geometry();
    TWidgetLink::SetCachedBounds(this, g.x(), g.y(), g.width(), g.height());
}

void TMdiClientWindow::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_ERASEBKGND:
        // The window class's brush: the area's background.
        if (auto* dc = reinterpret_cast<HDC>(Message.WParam); dc && dc->Painter() && area_) {
            const TRect r = ClientRect();
            dc->Painter()->fillRect(QRect(0, 0, r.Width(), r.Height()), area_->background());
        }
        Message.Result = 1;
        return;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(Handle(), ps);
        EndPaint(Handle(), ps);
        Message.Result = 0;
        return;
    }
    case WM_NCHITTEST:
        Message.Result = HTCLIENT;
        return;
    case WM_MDICLIENTFRAME:
    case WM_MOUSEMOVE: case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK:
        Message.Result = 0;
        return;
    default:
        TWinControl::WndProc(Message);
    }
}

void TMdiClientWindow::SubWindowActivated(QMdiSubWindow* Sub) {
    // The area reports none while the frame is inactive: the child stays the active one, and
    // its caption follows the frame's activation (FrameActivation).
    if (!Sub) return;
    if (Sub == activeSub_) {
        FrameActivation(true);
        return;
    }
    // Every handler may free forms: each step looks them up again.
    QPointer<QMdiSubWindow> previous = activeSub_, next = Sub;
    activeSub_ = Sub;
    captionActive_ = true;
    const TCustomForm* was = ChildForm(previous);
    const TCustomForm* now = ChildForm(next);
    const WPARAM losing = WPARAM(was ? was->Widget() : nullptr);
    const LPARAM getting = LPARAM(now ? now->Widget() : nullptr);
    Tell(ChildForm(previous), WM_NCACTIVATE, 0, 0);
    Tell(ChildForm(previous), WM_MDIACTIVATE, losing, getting);
    Tell(ChildForm(next), WM_NCACTIVATE, 1, 0);
    Tell(ChildForm(next), WM_MDIACTIVATE, losing, getting);
}

void TMdiClientWindow::FrameActivation(bool Active) {
    if (Active == captionActive_) return;
    captionActive_ = Active;
    Tell(ChildForm(activeSub_), WM_NCACTIVATE, Active, 0);
}

bool TMdiClientWindow::Mouse(QMouseEvent* Event) {
    const UINT msg = MouseMessageOf(Event);
    if (!msg) return false;
    const QPoint g = Event->globalPosition().toPoint();
    TMessage hit;
    hit.Msg = WM_NCHITTEST;
    hit.LParam = MakeLParam(g.x(), g.y());
    if (!Deliver(this, hit)) return true;
    if (hit.Result == HTTRANSPARENT) {
        // The window beneath, the frame, has it: Qt hands an ignored event to the parent.
        Event->ignore();
        return false;
    }
    const QPoint p = Event->position().toPoint();
    TMessage m;
    m.Msg = msg;
    m.WParam = MouseKeysFromQt(Event->modifiers(), Event->buttons());
    m.LParam = MakeLParam(p.x(), p.y());
    Event->accept();
    Deliver(this, m, Event, area_ ? area_->viewport() : nullptr);
    return true;
}

bool TMdiClientWindow::Filter(QObject* Watched, QEvent* Event) {
    if (!area_) return false;
    QWidget* view = area_->viewport();
    if (Watched == frameWindow_ && Watched != area_) {
        // A pop-up of the program (a menu dropped from the frame) leaves the caption active.
        if (Event->type() == QEvent::WindowActivate) FrameActivation(true);
        else if (Event->type() == QEvent::WindowDeactivate && !QApplication::activePopupWidget())
            FrameActivation(false);
        return false;
    }
    if (Watched == area_) {
        if (Event->type() == QEvent::Move) SyncBounds();
        if (Event->type() != QEvent::Resize) return false;
        SyncBounds();
        TMessage m;
        m.Msg = WM_MDICLIENTFRAME;
        Deliver(this, m);
        return false;
    }
    if (Watched != view) return false;
    switch (Event->type()) {
    case QEvent::Paint: {
        TMessage m;
        m.Msg = WM_PAINT;
        Deliver(this, m, Event, view);
        // A painting left open by a procedure that never called EndPaint ends with the event.
        EndOpenPaints(view);
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        if (QueueInputEvent(this, Event)) return true;
        return Mouse(static_cast<QMouseEvent*>(Event));
    default:
        return false;
    }
}
