// zv: utf-8 literals
#include "platform/controls/TrayIcon.h"

#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <map>
#include <memory>

#include "platform/controls/ControlsQt.h"
#include "platform/graphics/QtBridge.h"
#include "platform/rtl/Cp949.h"

namespace {

// Keeps the desktop's tray icons behind a replaceable service. Shell_NotifyIcon passes each
// request to the service Tray picks: the installed one, else a desktop tray built on first use.
// That tray holds one Qt icon and one callback message per window and id, and turns the icon's
// mouse events into posted messages. Both maps use the same key, so an icon and its message are
// found and removed together.
class TDesktopTray : public ITrayService {
public:
    bool Available() override {
        EnsureWidgetApplication();
        return QSystemTrayIcon::isSystemTrayAvailable();
    }
    bool Add(const NOTIFYICONDATA& d) override {
        if (!Available()) return false;
        // Adding a pair that is already there reuses its icon, so the click handler is connected
        // once and the new data is applied on top.
        auto& slot = icons_[{d.hWnd, d.uID}];
        if (!slot) {
            slot = std::make_unique<QSystemTrayIcon>();
            const HWND wnd = d.hWnd;
            const UINT id = d.uID;
            QSystemTrayIcon* icon = slot.get();
            QObject::connect(icon, &QSystemTrayIcon::activated, icon,
                             [this, wnd, id](QSystemTrayIcon::ActivationReason why) {
                                 // The message is looked up at the time of the click, so one
                                 // changed by Modify takes effect without reconnecting. With none
                                 // recorded, or zero, the click is dropped.
                                 auto it = callbacks_.find({wnd, id});
                                 if (it == callbacks_.end() || !it->second) return;
                                 int mouse = 0;
                                 switch (why) {
                                 case QSystemTrayIcon::DoubleClick: mouse = WM_LBUTTONDBLCLK; break;
                                 case QSystemTrayIcon::Context: mouse = WM_RBUTTONUP; break;
                                 case QSystemTrayIcon::Trigger: mouse = WM_LBUTTONUP; break;
                                 default: return;
                                 }
                                 PostMessage(wnd, it->second, id, mouse);
                             });
        }
        // The picture and tip are set before the icon is shown, so it does not appear blank.
        Apply(*slot, d);
        slot->show();
        return true;
    }
    bool Modify(const NOTIFYICONDATA& d) override {
        auto it = icons_.find({d.hWnd, d.uID});
        if (it == icons_.end()) return false;
        Apply(*it->second, d);
        return true;
    }
    bool Delete(const NOTIFYICONDATA& d) override {
        callbacks_.erase({d.hWnd, d.uID});
        return icons_.erase({d.hWnd, d.uID}) > 0;
    }

private:
    // Only the fields named in uFlags are taken; the others keep what an earlier call gave. A null
    // or empty picture leaves the current one in place.
    void Apply(QSystemTrayIcon& icon, const NOTIFYICONDATA& d) {
        if (d.uFlags & NIF_MESSAGE) callbacks_[{d.hWnd, d.uID}] = d.uCallbackMessage;
        if ((d.uFlags & NIF_ICON) && d.hIcon && !d.hIcon->Empty())
            icon.setIcon(QIcon(QPixmap::fromImage(RasterImage(d.hIcon))));
        if (d.uFlags & NIF_TIP) icon.setToolTip(ToQString(AnsiString(d.szTip)));
    }
    using Key = std::pair<HWND, UINT>;
    std::map<Key, std::unique_ptr<QSystemTrayIcon>> icons_;
    std::map<Key, UINT> callbacks_;
};

// Not owned; nullptr stands for the desktop's tray.
ITrayService* gTray = nullptr;

}  // namespace

ITrayService& Tray() {
    if (gTray) return *gTray;
    // The desktop's tray, made with the first icon.
    static TDesktopTray& desktop = *new TDesktopTray;  // never destroyed: the exit's handlers may still use it
    return desktop;
}

// The caller keeps ownership of both services, and can pass the returned pointer back later to
// undo the change.
ITrayService* SetTrayService(ITrayService* s) {
    ITrayService* old = gTray;
    gTray = s;
    return old;
}

bool Shell_NotifyIcon(DWORD Message, NOTIFYICONDATA* Data) {
    if (!Data) return false;
    switch (Message) {
    case NIM_ADD: return Tray().Add(*Data);
    case NIM_MODIFY: return Tray().Modify(*Data);
    case NIM_DELETE: return Tray().Delete(*Data);
    default: return false;
    }
}

// 62 single-byte letters followed by a double-byte character make 64 bytes and are cut to the 62
// letters. The result has at most 63 bytes, so the closing zero lands at index 63 at the latest.
void SetTrayTip(NOTIFYICONDATA& Data, const AnsiString& Text) {
    const AnsiString tip = cp949::CutToWidth(Text, sizeof(Data.szTip) - 1);
    std::copy(tip.begin(), tip.end(), Data.szTip);
    Data.szTip[tip.size()] = 0;
}
