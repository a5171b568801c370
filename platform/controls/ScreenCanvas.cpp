// zv: utf-8 literals
#include "platform/controls/ScreenCanvas.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include "platform/controls/ControlsQt.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GdiInternal.h"
#include "platform/graphics/QtBridge.h"

namespace {

// Takes neither mouse nor focus, so the windows beneath keep working while the drawing lies over
// them. Canvases draw into picture, and painting only copies it out.
class OverlayWidget : public QWidget {
public:
    OverlayWidget()
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool |
                               Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }
    QImage picture;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(0, 0, picture);
    }
};

// One overlay serves all screen canvases. painting counts those that hold a handle; screen is the
// untouched grab that picture is compared with.
struct Overlay {
    OverlayWidget* widget = nullptr;
    QImage screen;  // the copy the drawing started from; null while nothing is drawn
    int painting = 0;
};
Overlay& TheOverlay() {
    static Overlay o;
    return o;
}

class TGrabbingReader : public IScreenReader {
public:
    bool Readable() override {
        // A Wayland session does not let a program read the screen this way, and the offscreen
        // platform has none to read. The prefix test also covers names such as wayland-egl.
        return QGuiApplication::primaryScreen() &&
               QGuiApplication::platformName() != QLatin1String("offscreen") &&
               !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    }
    bool Read(TBitmap& Picture) override {
        if (!Readable()) return false;
        QScreen* s = QGuiApplication::primaryScreen();
        QImage img = s->grabWindow(0).toImage();
        // On a scaled display the grab has more pixels than the geometry: 960x540 at ratio 2 gives
        // 1920x1080. That is refused, and GrabScreen then falls back to white.
        if (img.size() != s->geometry().size()) return false;
        SetBitmapImage(&Picture, img.convertToFormat(QImage::Format_RGB32));
        return true;
    }
};

// Borrowed, not owned: nothing here deletes it.
IScreenReader* gReader = nullptr;
// The screen's own pixels unless a reader is set; made on first use.
IScreenReader& Reader() {
    if (gReader) return *gReader;
    static TGrabbingReader& grabbing = *new TGrabbingReader;  // never destroyed: the exit's handlers may still use it
    return grabbing;
}

QImage GrabScreen(const QRect& g) {
    TBitmap picture;
    QImage img;
    if (Reader().Read(picture)) img = BitmapImage(&picture);
    // A picture of another size is laid at the top left of a white one, cut or padded to fit, so
    // the result has the size asked for.
    if (img.size() != g.size()) {
        // A display that cannot be read gives a white screen.
        QImage white(g.size(), QImage::Format_RGB32);
        white.fill(Qt::white);
        if (!img.isNull()) {
            QPainter p(&white);
            p.drawImage(0, 0, img);
        }
        img = white;
    }
    return img.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

TScreenCanvas::~TScreenCanvas() { FreeHandle(); }

void TScreenCanvas::CreateHandle() {
    EnsureWidgetApplication();
    Overlay& o = TheOverlay();
    if (!o.widget) o.widget = new OverlayWidget;
    // Only the first canvas grabs the screen. Later ones go on with the same picture while a
    // drawing stands, so one canvas can erase what another drew.
    if (o.screen.isNull()) {
        QScreen* s = QGuiApplication::primaryScreen();
        const QRect g = s ? s->geometry() : QRect(0, 0, 800, 600);
        o.screen = GrabScreen(g);
        // A deep copy, since the canvas paints straight into picture and screen must stay as it
        // was for the comparison in FreeHandle.
        o.widget->picture = o.screen.copy();
        o.widget->setGeometry(g);
    }
    ++o.painting;
    CanvasAccess::PaintOn(this, o.widget->picture);
}

QImage* TScreenCanvas::SurfaceImage() {
    Overlay& o = TheOverlay();
    return o.widget && !o.screen.isNull() ? &o.widget->picture : nullptr;
}

void TScreenCanvas::FreeHandle() {
    // Asked before the base class gives up the handle; otherwise the count would never go down.
    const bool had = HandleAllocated();
    TCanvas::FreeHandle();
    Overlay& o = TheOverlay();
    if (!had || !o.widget) return;
    if (--o.painting > 0) return;
    // Pixels are compared: a drawing fully erased, as by a second XOR pass, leaves picture equal
    // to the grab. The overlay then goes away and the next canvas grabs a fresh screen. Otherwise
    // the drawing stays up after its canvas is gone.
    if (o.widget->picture == o.screen) {
        o.widget->hide();
        o.screen = QImage();
    } else {
        o.widget->show();
        o.widget->raise();
        o.widget->update();
    }
}

void TScreenCanvas::Changed() {
    TCanvas::Changed();
    Overlay& o = TheOverlay();
    if (!o.widget || o.screen.isNull()) return;
    o.widget->show();
    o.widget->raise();
    // repaint draws before it returns, so a drawing shows even while a loop keeps events waiting.
    o.widget->repaint();
}

// The signs are turned because a window origin is subtracted: after SetOrigin(100, 50), point (10,
// 10) lands on (110, 60).
void TScreenCanvas::SetOrigin(int X, int Y) { SetWindowOrgEx(this, -X, -Y, nullptr); }

bool ScreenOverlayShowing() {
    const Overlay& o = TheOverlay();
    return o.widget && o.widget->isVisible();
}

// Returns the reader set before, so a caller can put it back; null restores the built-in one. A
// screen already grabbed is not read again.
IScreenReader* SetScreenReader(IScreenReader* r) {
    IScreenReader* old = gReader;
    gReader = r;
    return old;
}

bool ScreenReadable() { return Reader().Readable(); }

void ScreenOverlayPicture(TBitmap& Picture) {
    const Overlay& o = TheOverlay();
    if (o.widget && o.widget->isVisible()) SetBitmapImage(&Picture, o.widget->picture);
    else Picture.SetSize(0, 0);
}

void ResetScreenOverlay() {
    Overlay& o = TheOverlay();
    // Does nothing while a canvas still holds the picture.
    if (o.painting > 0) return;
    if (o.widget) o.widget->hide();
    o.screen = QImage();
}

// ---- Feedback bar ---------------------------------------------------------------------------
namespace {

class FeedbackBarWidget : public QWidget {
public:
    explicit FeedbackBarWidget(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }
    bool dithered = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (!dithered) {
            p.fillRect(rect(), Qt::black);
            return;
        }
        p.fillRect(rect(), Qt::white);
        // Pixel by pixel from the parent's origin, so the dither does not crawl as it moves.
        p.setBrushOrigin(-pos());
        // The pattern leaves gaps, hence the white fill first. When the bar moves from x 10 to 11,
        // the origin goes from -10 to -11 and the same pixels of the parent stay black.
        p.fillRect(rect(), QBrush(Qt::black, Qt::Dense4Pattern));
    }
};

// The request is kept apart from the widget, so it can be reported even when no widget shows it.
// QPointer turns null when the host window deletes its child.
struct FeedbackBar {
    QPointer<FeedbackBarWidget> widget;
    TWinControl* parent = nullptr;
    TRect rect;
    bool dithered = false;
    bool showing = false;
};
FeedbackBar& TheBar() {
    static FeedbackBar b;
    return b;
}

}  // namespace

void ShowFeedbackBar(TWinControl* Parent, const TRect& R, bool Dithered) {
    FeedbackBar& b = TheBar();
    b.parent = Parent;
    b.rect = R;
    b.dithered = Dithered;
    b.showing = Parent != nullptr;
    // Without a window the request is still recorded, and FeedbackBarShowing reports it, but
    // nothing appears.
    QWidget* host = Parent && Parent->HandleAllocated() ? TWidgetLink::ClientOf(Parent) : nullptr;
    if (!host) {
        if (b.widget) b.widget->hide();
        return;
    }
    // A widget is reused only within the same host; R is in that host's client coordinates.
    if (!b.widget || b.widget->parentWidget() != host) {
        delete b.widget.data();
        b.widget = new FeedbackBarWidget(host);
    }
    b.widget->dithered = Dithered;
    b.widget->setGeometry(R.Left, R.Top, R.Width(), R.Height());
    b.widget->show();
    b.widget->raise();
    b.widget->update();
}

void HideFeedbackBar() {
    FeedbackBar& b = TheBar();
    b.showing = false;
    b.parent = nullptr;
    if (b.widget) b.widget->hide();
}

bool FeedbackBarShowing(TWinControl** Parent, TRect* R, bool* Dithered) {
    const FeedbackBar& b = TheBar();
    // Each output pointer may be null. A hidden bar gives a null parent and a default rectangle,
    // while Dithered keeps its last value.
    if (Parent) *Parent = b.showing ? b.parent : nullptr;
    if (R) *R = b.showing ? b.rect : TRect{};
    if (Dithered) *Dithered = b.dithered;
    return b.showing;
}
