// zv: utf-8 literals
// The lock wait's hook on the window's thread: a notice that blocks input to every other
// window, and the paint and timer events handled while the wait goes on.
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThread>

#include <memory>

#include "platform/controls/ControlsQt.h"
#include "platform/controls/FileWaits.h"
#include "platform/controls/FormsQt.h"
#include "platform/graphics/QtBridge.h"
#include "platform/rtl/FileLock.h"

namespace {

// Made on first use, never destroyed: nothing of this unit runs before main or at exit.
QPointer<QMessageBox>& Notice() {
    static QPointer<QMessageBox>& notice = *new QPointer<QMessageBox>;
    return notice;
}
bool gStop = false;
int gDepth = 0;  // turns given inside a turn (a timer's handler that waits too)
// From the first turn to the end of the wait: a posted box must not open inside it.
std::unique_ptr<filewait::TUnderWay>& UnderWay() {
    static std::unique_ptr<filewait::TUnderWay>& underWay = *new std::unique_ptr<filewait::TUnderWay>;
    return underWay;
}

bool OnWindowThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

void ShowNotice() {
    const TFileWaitTexts& texts = FileWaitTexts();
    auto* box = new QMessageBox(QMessageBox::Information, ToQString(texts.Caption), ToQString(texts.Text));
    // Application-modal, shown without a loop of its own: the waiting code keeps the thread,
    // the other windows paint but take no input.
    box->setWindowModality(Qt::ApplicationModal);
    QPushButton* stop = box->addButton(ToQString(texts.Stop), QMessageBox::RejectRole);
    box->setEscapeButton(stop);
    box->setDefaultButton(stop);
    QObject::disconnect(stop, &QAbstractButton::clicked, nullptr, nullptr);
    QObject::connect(stop, &QAbstractButton::clicked, [] { gStop = true; });
    // Closed by the window manager: stopping, as the button.
    QObject::connect(box, &QDialog::rejected, [] { gStop = true; });
    // A dialog's frame: a title bar and its close box (which stops too), nothing to size.
    const TFrameDecor frame {true, true, false, false, false};
    SetFrameDecor(box, &frame);
    gStop = false;
    Notice() = box;
    box->show();
    box->raise();
    box->activateWindow();
}

// Called by a waiting thread about every tenth of a second past the live-save bound.
bool WaitTurn() {
    if (!OnWindowThread()) return true;
    if (!UnderWay()) UnderWay() = std::make_unique<filewait::TUnderWay>();
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr && !Notice() && gDepth == 0)
        ShowNotice();
    ++gDepth;
    // Input reaches the notice alone while it is modal; paint, timers and posted work run.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    --gDepth;
    return !gStop;
}

void WaitEnded() {
    if (!OnWindowThread() || gDepth > 0) return;
    if (Notice()) {
        QMessageBox* box = Notice();
        Notice() = nullptr;
        box->disconnect();
        box->hide();
        delete box;
    }
    gStop = false;
    UnderWay().reset();
}

}  // namespace

void FileWaitsStartUp() { filewait::SetHook(&WaitTurn, &WaitEnded); }

void FileWaitsShutDown() {
    filewait::SetHook(nullptr);
    WaitEnded();
}
