#pragma once
// The thread's message queue. PostMessage puts a message here; the event loop hands each to
// its window on a later turn. A loop of its own (a menu's) reads the queue instead: while a
// TQueueReader lives, mouse and key input on the program's windows is queued too (as the
// WM_ messages a window would get, with client coordinates of the window under the pointer,
// or of the focused window for keys), and the event loop delivers nothing; what the reader
// leaves in the queue reaches its window once the last reader has ended.
#include "platform/controls/Controls.h"

struct TMsg {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    TPoint pt;  // the pointer when the message was queued, screen coordinates
};

enum : UINT { PM_NOREMOVE = 0, PM_REMOVE = 1 };

// The first queued message for hWnd (any window when null) within [FilterMin, FilterMax]
// (all when both are 0); input and timers pending in the toolkit are taken in first.
// Messages of windows freed meanwhile are dropped. False when none.
bool PeekMessage(TMsg& Msg, HWND hWnd, UINT FilterMin, UINT FilterMax, UINT RemoveMsg);
// Waits until a message is queued and removes it; false for WM_QUIT.
bool GetMessage(TMsg& Msg, HWND hWnd, UINT FilterMin, UINT FilterMax);
// Waits until the toolkit has input or a timer (the queue may still be empty afterwards).
void WaitMessage();
// Sends the message to its window's procedure; 0 without a window.
LRESULT DispatchMessage(const TMsg& Msg);
// Key messages queued from input already carry their WM_CHAR: nothing to add (false).
bool TranslateMessage(const TMsg& Msg);
// Messages waiting (tests).
int QueuedMessageCount();

class TQueueReader {
public:
    TQueueReader();
    ~TQueueReader();
    TQueueReader(const TQueueReader&) = delete;
    TQueueReader& operator=(const TQueueReader&) = delete;
};
// Whether a reader runs.
bool QueueReaderActive();
