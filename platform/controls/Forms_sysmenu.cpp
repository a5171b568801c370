// zv: utf-8 literals
// An MDI child's system menu, as the window system gives one: restore, move, size, minimise,
// maximise, close (Ctrl+F4) and next (Ctrl+F6), in the Korean desktop's words, each greyed
// when the child's state or border icons do not allow it. The toolkit's own menu offers
// "stay on top" and its own close key instead; its move and size entries are kept (only they
// can start the sub-window's own moving and sizing), the rest is made here.
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

#include "platform/controls/FormsQt.h"
#include "platform/graphics/QtBridge.h"

namespace {

using TSysEntry = TMdiSystemEntry;
constexpr TSysEntry SysRestore = mseRestore, SysMove = mseMove, SysSize = mseSize, SysMinimize = mseMinimize,
                    SysMaximize = mseMaximize, SysClose = mseClose, SysNext = mseNext;
constexpr int SysEntries = mseNext + 1;

QString TextOf(TSysEntry e) { return ToQString(MdiSystemMenuText(e)); }

const char* const EntryNames[SysEntries] = {"zvSysRestore", "zvSysMove", "zvSysSize", "zvSysMinimize",
                                            "zvSysMaximize", "zvSysClose", "zvSysNext"};

QAction* Entry(QMenu* menu, TSysEntry e) {
    if (!menu) return nullptr;
    for (QAction* a : menu->actions())
        if (a->objectName() == QLatin1String(EntryNames[e])) return a;
    return nullptr;
}

// A click's work once the menu is gone: what it starts may free the child.
void Later(QMdiSubWindow* sub, void (*action)(QMdiSubWindow*)) {
    QMetaObject::invokeMethod(sub, [guard = QPointer<QMdiSubWindow>(sub), action] {
        if (guard) action(guard);
    }, Qt::QueuedConnection);
}

QAction* Add(QMenu* menu, QMdiSubWindow* sub, TSysEntry e, void (*action)(QMdiSubWindow*)) {
    auto* a = new QAction(TextOf(e), menu);
    a->setObjectName(QLatin1String(EntryNames[e]));
    QObject::connect(a, &QAction::triggered, sub, [sub, action] { Later(sub, action); });
    menu->addAction(a);
    return a;
}

}  // namespace

void InstallMdiSystemMenu(QMdiSubWindow* Sub) {
    QMenu* menu = Sub ? Sub->systemMenu() : nullptr;
    if (!menu || Entry(menu, SysRestore)) return;
    // The toolkit's move and size entries stay with the sub-window; the others go.
    const QString moveText = QMdiSubWindow::tr("&Move"), sizeText = QMdiSubWindow::tr("&Size");
    QAction* move = nullptr;
    QAction* size = nullptr;
    for (QAction* a : menu->actions()) {
        if (!move && a->text() == moveText) move = a;
        else if (!size && a->text() == sizeText) size = a;
    }
    for (QAction* a : menu->actions()) {
        menu->removeAction(a);
        if (a == move || a == size) a->setParent(Sub);
        else delete a;
    }
    Add(menu, Sub, SysRestore, [](QMdiSubWindow* s) { s->showNormal(); });
    for (auto [a, e] : {std::pair{move, SysMove}, std::pair{size, SysSize}}) {
        if (!a) a = new QAction(Sub);  // a toolkit without them: the entry does nothing
        a->setObjectName(QLatin1String(EntryNames[e]));
        a->setText(TextOf(e));
        a->setIcon(QIcon());
        menu->addAction(a);
    }
    Add(menu, Sub, SysMinimize, [](QMdiSubWindow* s) { s->showMinimized(); });
    Add(menu, Sub, SysMaximize, [](QMdiSubWindow* s) { s->showMaximized(); });
    menu->addSeparator();
    // The keys are shown only: the form takes them (TCustomForm::IsShortCut), as the frame
    // takes them from any control of the child.
    Add(menu, Sub, SysClose, [](QMdiSubWindow* s) { s->close(); });
    menu->addSeparator();
    Add(menu, Sub, SysNext, [](QMdiSubWindow* s) {
        if (QMdiArea* area = s->mdiArea()) area->activateNextSubWindow();
    });
    QObject::connect(menu, &QMenu::aboutToShow, Sub, [Sub] { UpdateMdiSystemMenu(Sub); });
    UpdateMdiSystemMenu(Sub);
}

void UpdateMdiSystemMenu(QMdiSubWindow* Sub) {
    QMenu* menu = Sub ? Sub->systemMenu() : nullptr;
    if (!Entry(menu, SysRestore)) return;
    const Qt::WindowFlags flags = Sub->windowFlags();
    const bool minimized = Sub->isMinimized(), maximized = !minimized && Sub->isMaximized();
    const bool normal = !minimized && !maximized;
    // A fixed child's limits hold only in the normal state (TCustomForm::ApplyWindowFlags).
    const bool sizeable = Sub->minimumSize() != Sub->maximumSize();
    const bool enabled[SysEntries] = {
        !normal,
        !maximized,
        normal && sizeable,
        flags.testFlag(Qt::WindowMinimizeButtonHint) && !minimized,
        flags.testFlag(Qt::WindowMaximizeButtonHint) && !maximized,
        flags.testFlag(Qt::WindowCloseButtonHint),
        true,
    };
    for (int e = 0; e < SysEntries; ++e)
        if (QAction* a = Entry(menu, TSysEntry(e))) {
            // The toolkit hides entries it thinks do not apply: these are greyed instead.
            a->setVisible(true);
            a->setEnabled(enabled[e]);
        }
}
