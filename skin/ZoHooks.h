#pragma once
// Window hooks: a component that watches and may take over the messages of a window that
// belongs to somebody else (as a rule its own form), without deriving from its class. Each
// window is subclassed once however many hooks watch it; the newest hook sees a message
// first, before the window's procedure and again after it.
#include <memory>
#include <vector>

#include "platform/controls/Controls.h"
#include "platform/controls/Forms.h"

class TControlHook;

class TZoHook : public TComponent {
public:
    explicit TZoHook(TComponent* AOwner);
    ~TZoHook() override;
    AnsiString ClassName() const override { return "TZoHook"; }

    bool Active() const { return active_; }
    void SetActive(bool Value);
    TWinControl* GetWinControl() const;
    void SetWinControl(TWinControl* Value);
    TCustomForm* GetForm() const;
    HWND GetHandle() const;
    // The hook list's hidden window (0 while there is no list).
    HWND GetHookHandle() const;

    // Called by a handler to stop the message: the window's procedure, the older hooks and
    // the after handlers then do not see it.
    void MessageHandled() { handled_ = true; }

protected:
    friend class TControlHook;
    virtual void DoAfterMessage(TMessage& Message, bool& Handled);
    // Hands the message to HookMessage with the handled flag in place.
    virtual void DoBeforeMessage(TMessage& Message, bool& Handled);
    // The hook's own handlers; nothing by default.
    virtual void HookMessage(TMessage& Message) { (void)Message; }
    void Notification(TComponent* AComponent, TOperation Operation) override;

    void HookControl();
    TControlHook* DoUnhookControl();
    void UnhookControl();
    // Tells code that runs handlers which may free the hook whether it still lives (the
    // token keeps the answer alive, never the hook).
    class TAliveToken {
    public:
        explicit TAliveToken(std::shared_ptr<bool> flag) : flag_(std::move(flag)) {}
        bool expired() const { return !*flag_; }

    private:
        std::shared_ptr<bool> flag_;
    };
    TAliveToken AliveToken() const { return TAliveToken(alive_); }

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool active_ = true;
    TWinControl* control_ = nullptr;
    TControlHook* controlHook_ = nullptr;
    bool handled_ = false;
};

// One per hooked window: the replacement procedure, the one it replaced and the hooks.
class TControlHook {
public:
    TControlHook() = default;
    ~TControlHook();
    TControlHook(const TControlHook&) = delete;
    TControlHook& operator=(const TControlHook&) = delete;

    void AddHook(TZoHook* hook);
    void RemoveHook(TZoHook* hook);
    void SetControl(TWinControl* control);
    void HookWindow();
    void UnhookWindow();
    TWinControl* Control() const { return control_; }
    int HookCount() const { return int(hooks_.size()); }
    bool Hooked() const;
    // Freed at once, or when the message now in its procedure is done.
    void Release();
    // The control is going: nothing of it is touched any more.
    void ControlFreed();

private:
    struct Link;  // what the installed procedure reaches; outlives the record
    void HookedWndProc(TMessage& Message);
    void CallHooks(int phase, TMessage& Message, bool& Handled);

    TWinControl* control_ = nullptr;
    std::shared_ptr<Link> link_;
    std::vector<TZoHook*> hooks_;
    bool destroying_ = false;
    int depth_ = 0;
    bool releasePending_ = false;
};

// The records of all hooked windows.
class THookList {
public:
    THookList();
    ~THookList();
    // The hidden window: WM_REHOOK subclasses a record's window again, WM_FREEHOOK frees a
    // record without hooks (LParam the record; ignored once it left the list).
    HWND Window() const { return window_; }
    TControlHook* FindControlHook(TWinControl* control) const;
    TControlHook* GetControlHook(TWinControl* control);
    int Count() const { return int(records_.size()); }
    void Remove(TControlHook* record);
    bool Contains(TControlHook* record) const;

private:
    void WndProc(TMessage& Message);
    std::vector<TControlHook*> records_;
    HWND window_ = nullptr;
};

enum : UINT { WM_REHOOK = 45278, WM_FREEHOOK = 45279 };

// Made on first use; FreeHookList at finalisation leaves none, so later code finds no list.
THookList* HookList();
THookList* HookListIfAny();
void FreeHookList();
