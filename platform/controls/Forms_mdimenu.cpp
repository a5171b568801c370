// zv: utf-8 literals
// A maximised MDI child's controls in its frame's menu bar: the child has no caption bar of
// its own then, so its icon (with its system menu) and its minimise, restore and close
// buttons move into the bar, and leave it when the child is restored, hidden or gone.
#include <QAbstractButton>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QToolButton>

#include "platform/controls/FormsQt.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/QtBridge.h"

namespace {

// A caption button as the window system draws it (DrawFrameControl), pushed while held.
class TCaptionButton : public QAbstractButton {
public:
    TCaptionButton(QWidget* parent, unsigned kind) : QAbstractButton(parent), kind_(kind) {}

protected:
    void paintEvent(QPaintEvent*) override {
        TBitmap picture(width(), height(), pf24bit);
        TRect r{0, 0, width(), height()};
        DrawFrameControl(picture.Canvas(), r, DFC_CAPTION, kind_ | (isDown() ? DFCS_PUSHED : 0u));
        QPainter(this).drawImage(0, 0, BitmapImage(&picture));
    }

private:
    unsigned kind_;
};

// The size of a caption button in the bar: small enough to leave the bar's height alone.
constexpr int ButtonWidth = 16;
constexpr int ButtonHeight = 14;

class TMdiMenuControls : public QObject {
public:
    explicit TMdiMenuControls(QMenuBar* bar) : QObject(bar), bar_(bar) {
        setObjectName(Name());
        icon_ = new QToolButton(bar);
        icon_->setObjectName(QStringLiteral("zvMdiSystemMenu"));
        icon_->setAutoRaise(true);
        icon_->setFocusPolicy(Qt::NoFocus);
        icon_->setFixedSize(ButtonWidth, ButtonHeight);
        icon_->setIconSize(QSize(ButtonHeight - 2, ButtonHeight - 2));
        icon_->hide();
        QObject::connect(icon_, &QToolButton::clicked, this, [this] {
            if (!sub_) return;
            if (QMenu* menu = sub_->systemMenu()) menu->popup(icon_->mapToGlobal(QPoint(0, icon_->height())));
        });
        buttons_ = new QWidget(bar);
        buttons_->setObjectName(QStringLiteral("zvMdiButtons"));
        auto* row = new QHBoxLayout(buttons_);
        row->setContentsMargins(0, 0, 2, 0);
        row->setSpacing(0);
        minimize_ = Button(row, "zvMdiMinimize", DFCS_CAPTIONMIN, [](QMdiSubWindow* s) { s->showMinimized(); });
        restore_ = Button(row, "zvMdiRestore", DFCS_CAPTIONRESTORE, [](QMdiSubWindow* s) { s->showNormal(); });
        row->addSpacing(2);
        close_ = Button(row, "zvMdiClose", DFCS_CAPTIONCLOSE, [](QMdiSubWindow* s) { s->close(); });
        buttons_->hide();
    }

    // The bar's controls (made with force), else nullptr. Found by name: the class has no
    // meta-object of its own to find it by.
    static TMdiMenuControls* Of(QMenuBar* bar, bool force) {
        if (auto* c = bar->findChild<QObject*>(Name(), Qt::FindDirectChildrenOnly))
            return static_cast<TMdiMenuControls*>(c);
        return force ? new TMdiMenuControls(bar) : nullptr;
    }

    // The controls of this child (nullptr: none). True when the bar changed.
    bool Show(QMdiSubWindow* sub) {
        const bool was = sub_ != nullptr;
        sub_ = sub;
        if (!sub) {
            if (!was && icon_->isHidden() && buttons_->isHidden()) return false;
            Place(nullptr, Qt::TopLeftCorner, icon_);
            Place(nullptr, Qt::TopRightCorner, buttons_);
            icon_->hide();
            buttons_->hide();
            return true;
        }
        // Only the buttons the child's border icons give it.
        const Qt::WindowFlags flags = sub->windowFlags();
        const bool frameless = flags.testFlag(Qt::FramelessWindowHint);
        const bool system = !frameless && flags.testFlag(Qt::WindowSystemMenuHint);
        icon_->setIcon(sub->windowIcon());
        minimize_->setVisible(!frameless && flags.testFlag(Qt::WindowMinimizeButtonHint));
        restore_->setVisible(!frameless && flags.testFlag(Qt::WindowMaximizeButtonHint));
        close_->setVisible(system && flags.testFlag(Qt::WindowCloseButtonHint));
        const bool anyButton = !minimize_->isHidden() || !restore_->isHidden() || !close_->isHidden();
        Place(system ? icon_ : nullptr, Qt::TopLeftCorner, icon_);
        Place(anyButton ? buttons_ : nullptr, Qt::TopRightCorner, buttons_);
        icon_->setVisible(system);
        buttons_->setVisible(anyButton);
        return true;
    }

private:
    static QString Name() { return QStringLiteral("zvMdiMenuControls"); }
    QAbstractButton* Button(QHBoxLayout* row, const char* name, unsigned kind, void (*action)(QMdiSubWindow*)) {
        auto* b = new TCaptionButton(buttons_, kind);
        b->setObjectName(QString::fromLatin1(name));
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(ButtonWidth, ButtonHeight);
        row->addWidget(b);
        // Queued: the child may be freed by what the click starts, and the button with it.
        QObject::connect(b, &QToolButton::clicked, this, [this, action] {
            if (QPointer<QMdiSubWindow> sub = sub_) action(sub);
        }, Qt::QueuedConnection);
        return b;
    }

    void Place(QWidget* w, Qt::Corner corner, QWidget* own) {
        if (bar_->cornerWidget(corner) == w) return;
        // Another corner widget is the program's: it is not taken away.
        if (!w && bar_->cornerWidget(corner) != own) return;
        bar_->setCornerWidget(w, corner);
    }

    QMenuBar* bar_;
    QPointer<QMdiSubWindow> sub_;
    QToolButton* icon_ = nullptr;
    QWidget* buttons_ = nullptr;
    QAbstractButton* minimize_ = nullptr;
    QAbstractButton* restore_ = nullptr;
    QAbstractButton* close_ = nullptr;
};

}  // namespace

bool ShowMdiChildControls(QWidget* Frame) {
    if (!Frame) return false;
    auto* bar = Frame->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    auto* area = Frame->findChild<QMdiArea*>();
    if (!bar || !area) return false;
    QMdiSubWindow* sub = area->currentSubWindow();
    const bool maximised = sub && sub->isVisible() && sub->isMaximized();
    TMdiMenuControls* controls = TMdiMenuControls::Of(bar, maximised);
    return controls && controls->Show(maximised ? sub : nullptr);
}
