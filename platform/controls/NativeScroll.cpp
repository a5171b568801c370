// zv: utf-8 literals
// The window scroll bars of native scroll areas (the toolkit's own bars of a memo, tree or
// list view) made to answer as a window's scroll bars do, and where any window's bars lie.
#include <QAbstractScrollArea>
#include <QEvent>
#include <QLineEdit>
#include <QScrollBar>

#include "platform/controls/ControlsQt.h"
#include "platform/controls/ScrollBarInfo.h"

namespace {
QAbstractScrollArea* ScrollArea(const TWinControl* c) {
    return c ? qobject_cast<QAbstractScrollArea*>(c->Widget()) : nullptr;
}

// Watches an area's bars. Not every change is signalled (the area pages itself with the
// bar's signals blocked), so the bars are also looked at whenever the viewport paints.
class TBarWatcher : public QObject {
public:
    TBarWatcher(TWinControl* c, QAbstractScrollArea* sa)
        : QObject(sa), control_(c), area_(sa), viewport_(sa->viewport()) {
        for (int bar : {SB_HORZ, SB_VERT}) {
            QScrollBar* sb = Bar(bar);
            QObject::connect(sb, &QAbstractSlider::rangeChanged, this, [this, bar] { Check(bar); });
            QObject::connect(sb, &QAbstractSlider::valueChanged, this, [this, bar] { Check(bar); });
            sb->installEventFilter(this);
            last_[bar] = State(bar);
        }
        sa->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        const QEvent::Type t = e->type();
        // Compared with the viewport kept: events still come while the area is being freed.
        if (o == viewport_) {
            if (t == QEvent::Paint) {
                Check(SB_HORZ);
                Check(SB_VERT);
            }
        } else if (t == QEvent::Show || t == QEvent::Hide) {
            Check(o == Bar(SB_HORZ) ? SB_HORZ : SB_VERT);
        }
        return false;
    }

private:
    struct TState {
        int min = 0, max = 0, page = 0, value = 0;
        bool hidden = true;
        bool operator==(const TState&) const = default;
    };
    QScrollBar* Bar(int bar) const {
        return bar == SB_HORZ ? area_->horizontalScrollBar() : area_->verticalScrollBar();
    }
    TState State(int bar) const {
        const QScrollBar* sb = Bar(bar);
        return {sb->minimum(), sb->maximum(), sb->pageStep(), sb->value(), sb->isHidden()};
    }
    void Check(int bar) {
        if (!Attached(area_)) return;
        const TState now = State(bar);
        if (now == last_[bar]) return;
        last_[bar] = now;
        TWinControl* c = control_;
        RunGuarded(c, [c, bar] { TWidgetLink::NotifyScrollBarChanged(c, bar); });
    }
    TWinControl* control_;
    QAbstractScrollArea* area_;
    QWidget* viewport_;
    TState last_[2];
};
}  // namespace

QScrollBar* NativeScrollBar(const TWinControl* c, int bar) {
    QAbstractScrollArea* sa = ScrollArea(c);
    if (!sa || (bar != SB_HORZ && bar != SB_VERT)) return nullptr;
    return bar == SB_HORZ ? sa->horizontalScrollBar() : sa->verticalScrollBar();
}

// Qt's range ends where the last page starts; a window's range ends at the last line.
void GetNativeScrollInfo(const QScrollBar* sb, SCROLLINFO& si) {
    const int page = sb->pageStep();
    if (si.fMask & SIF_RANGE) {
        si.nMin = sb->minimum();
        si.nMax = sb->maximum() + (page > 0 ? page - 1 : 0);
    }
    if (si.fMask & SIF_PAGE) si.nPage = UINT(std::max(0, page));
    if (si.fMask & SIF_POS) si.nPos = sb->value();
    if (si.fMask & SIF_TRACKPOS) si.nTrackPos = sb->sliderPosition();
}

int SetNativeScrollInfo(QScrollBar* sb, const SCROLLINFO& si) {
    SCROLLINFO cur;
    cur.fMask = SIF_ALL;
    GetNativeScrollInfo(sb, cur);
    if (si.fMask & SIF_RANGE) {
        cur.nMin = si.nMin;
        cur.nMax = std::max(si.nMin, si.nMax);
    }
    if (si.fMask & SIF_PAGE) cur.nPage = si.nPage;
    const int page = int(std::min<UINT>(cur.nPage, INT_MAX));
    if (si.fMask & (SIF_RANGE | SIF_PAGE)) {
        const Int64 last = Int64(cur.nMax) - (page > 0 ? page - 1 : 0);
        sb->setRange(cur.nMin, int(std::max<Int64>(cur.nMin, last)));
        if (page > 0) sb->setPageStep(page);
    }
    if (si.fMask & SIF_POS) sb->setValue(si.nPos);
    else if (si.fMask & SIF_TRACKPOS) sb->setSliderPosition(si.nTrackPos);
    return sb->value();
}

void WatchNativeScrollBars(TWinControl* c, QAbstractScrollArea* sa) { new TBarWatcher(c, sa); }

bool NativeScrollDefault(TWinControl* c, const TMessage& m) {
    if (m.Msg != WM_HSCROLL && m.Msg != WM_VSCROLL) return false;
    QScrollBar* sb = NativeScrollBar(c, m.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT);
    if (!sb) return false;
    const int code = int(m.WParam & 0xFFFF);
    switch (code) {
    case SB_LINEUP: sb->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case SB_LINEDOWN: sb->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case SB_PAGEUP: sb->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case SB_PAGEDOWN: sb->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case SB_TOP: sb->triggerAction(QAbstractSlider::SliderToMinimum); break;
    case SB_BOTTOM: sb->triggerAction(QAbstractSlider::SliderToMaximum); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // The word holds only 16 bits of the position: the track position set beforehand
        // stands for it when its low word agrees.
        const Word word = Word(m.WParam >> 16);
        const int track = sb->sliderPosition();
        sb->setValue(Word(track) == word ? track : int(word));
        break;
    }
    default: return false;
    }
    return true;
}

bool PaintNativeFrameNow(TWinControl* c, const TMessage& m) {
    QAbstractScrollArea* sa = ScrollArea(c);
    if (!sa) return false;
    TDeliveryFrame* f = CurrentDelivery();
    for (; f; f = f->prev)
        if (f->message == &m) break;
    if (!f || !f->event || f->event->type() != QEvent::Paint || f->receiver != sa) return false;
    if (!f->qtDone) {
        // The toolkit paints after the handler as a rule; here it must paint first, once,
        // and the filter then takes the event as done.
        f->qtDone = true;
        f->receiver->event(f->event);
        f->defaultReached = false;
    }
    return true;
}

void ReserveNativeEdge(QWidget* w) {
    auto* sa = qobject_cast<QAbstractScrollArea*>(w);
    if (!sa || sa->frameShape() == QFrame::NoFrame || sa->frameWidth() >= 2) return;
    // Two pixels all round for the edge the control draws, outside the viewport.
    sa->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    sa->setLineWidth(2);
}

// ---- Free functions ----------------------------------------------------------------------
bool GetScrollBarInfo(HWND hWnd, int idObject, SCROLLBARINFO* Info) {
    TWinControl* c = FindControl(hWnd);
    if (!c || !Info || Info->cbSize != sizeof(SCROLLBARINFO)) return false;
    if (idObject != OBJID_HSCROLL && idObject != OBJID_VSCROLL) return false;
    const int bar = idObject == OBJID_HSCROLL ? SB_HORZ : SB_VERT;
    QScrollBar* sb = NativeScrollBar(c, bar);
    if (!sb) {
        TWidgetLink* link = TWidgetLink::Of(c);
        if (link && link->selfDrawn && TWidgetLink::ScrollShown(c, bar)) sb = link->bars[bar];
    }
    const bool shown = sb && !sb->isHidden() && sb->isVisibleTo(c->Widget());
    *Info = SCROLLBARINFO{};
    if (!shown) {
        Info->rgstate[0] = STATE_SYSTEM_INVISIBLE;
        return true;
    }
    const QPoint tl = sb->mapToGlobal(QPoint(0, 0));
    Info->rcScrollBar = {tl.x(), tl.y(), tl.x() + sb->width(), tl.y() + sb->height()};
    Info->dxyLineButton = ScrollBarSize();
    if (!sb->isEnabled()) Info->rgstate[0] = STATE_SYSTEM_UNAVAILABLE;
    return true;
}

bool GetScrollInfo(HWND hWnd, int Bar, SCROLLINFO* Info) {
    TWinControl* c = FindControl(hWnd);
    return c && Info && c->GetScrollInfo(Bar, *Info);
}

int SetScrollInfo(HWND hWnd, int Bar, const SCROLLINFO* Info, bool Redraw) {
    TWinControl* c = FindControl(hWnd);
    return c && Info ? c->SetScrollInfo(Bar, *Info, Redraw) : 0;
}

TRect WindowClientArea(TWinControl* Control) {
    if (!Control) return {};
    if (QAbstractScrollArea* sa = ScrollArea(Control)) {
        const QRect g = sa->viewport()->geometry();
        return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    }
    if (auto* le = qobject_cast<QLineEdit*>(Control->Widget()); le && le->hasFrame()) {
        // A bordered edit's client area lies inside its two-pixel edge.
        TRect r{0, 0, le->width(), le->height()};
        InflateRect(r, -2, -2);
        return r;
    }
    TRect r = Control->ClientRect();
    const TRect ins = Control->NonClientInsets();
    OffsetRect(r, ins.Left, ins.Top);
    return r;
}
