#pragma once
// The notification area, a replaceable service: an icon with a tip per (window, id) whose
// mouse clicks come back to the window as its callback message (WParam the id, LParam the
// mouse message). The default is the desktop's tray; where the desktop has none, Available
// says so and adding fails. Tests install a scripted tray.
#include "platform/controls/Messages.h"
#include "platform/graphics/Graphics.h"

enum : DWORD { NIM_ADD = 0, NIM_MODIFY = 1, NIM_DELETE = 2 };
enum : UINT { NIF_MESSAGE = 1, NIF_ICON = 2, NIF_TIP = 4 };

struct NOTIFYICONDATA {
    DWORD cbSize = 88;
    HWND hWnd = nullptr;
    UINT uID = 0;
    UINT uFlags = 0;
    UINT uCallbackMessage = 0;
    TIcon* hIcon = nullptr;  // not owned; copied by the tray
    char szTip[64] = {};     // code page 949, zero-terminated
};

class ITrayService {
public:
    virtual ~ITrayService() = default;
    virtual bool Available() = 0;
    virtual bool Add(const NOTIFYICONDATA& Data) = 0;
    virtual bool Modify(const NOTIFYICONDATA& Data) = 0;
    virtual bool Delete(const NOTIFYICONDATA& Data) = 0;
};
ITrayService& Tray();
// Installs a service and returns the previous one (nullptr restores the default).
ITrayService* SetTrayService(ITrayService* Service);

bool Shell_NotifyIcon(DWORD Message, NOTIFYICONDATA* Data);
// Copies Text into a tip of 64 bytes: at most 63, never half a double-byte character.
void SetTrayTip(NOTIFYICONDATA& Data, const AnsiString& Text);
