// zv: utf-8 literals
// The default beep through Qt (the display's bell).
#include <QApplication>

#include "platform/controls/Dialogs.h"

namespace {
std::function<void(unsigned)>& BeepHandler() {
    static std::function<void(unsigned)> handler;
    return handler;
}
}  // namespace

void MessageBeep(unsigned Type) {
    if (BeepHandler()) {
        BeepHandler()(Type);
        return;
    }
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

void SetMessageBeepHandler(std::function<void(unsigned Type)> Handler) {
    BeepHandler() = std::move(Handler);
}
