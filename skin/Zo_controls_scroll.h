#pragma once
// The library's scroll bar laid over a standard control's own bars. The host keeps its bars,
// which still hold the range, page and position and take the scroll requests; an in-place
// bar is a window of the host's parent lying over one of them, raised above the host, with
// a drawn bar as its face. Working the face sends the host its scroll requests; the host's
// paint, erase and scroll messages (and its bars' changes) copy the host's bar into the face.
#include <functional>
#include <memory>

#include "platform/controls/Controls.h"
#include "platform/controls/ScrollBarInfo.h"
#include "skin/ZoScrollBar.h"

// Makes the face of an in-place bar; it may leave ScrollBar empty for the plain one.
using TZoCreateScrollBarEvent = std::function<void(TZoCustomScrollBar*& ScrollBar, TComponent* Owner)>;

// Where the bars lie; the platform's own, unless a test takes it away (then the in-place
// bars stay hidden).
using TGetScrollBarInfoProc = bool (*)(HWND, int, SCROLLBARINFO*);
extern TGetScrollBarInfoProc ZoGetScrollBarInfo;

class TZoInplaceScrollBar : public TWinControl {
public:
    TZoInplaceScrollBar(TComponent* AOwner, TZoCreateScrollBarEvent CreateScrollBar);
    ~TZoInplaceScrollBar() override;
    AnsiString ClassName() const override { return "TZoInplaceScrollBar"; }

    TScrollBarKind GetKind() const;
    void SetKind(TScrollBarKind Kind);
    TWinControl* Control() const { return control_; }
    void SetControl(TWinControl* Control);
    TZoCustomScrollBar* Face() const { return face_; }

    // A message of the host: paints, erases and scrolls bring the face up to date, a change
    // of the host's visibility shows or hides this window at once. Never changes Message.
    void ScrollBarWndProc(TMessage& Message);
    // Copies the host's bar into the face (hidden while the host's bar is).
    void ScrollBarUpdate();
    // Whether messages of the host may touch this window now: the host's window and our
    // parent's exist.
    bool Ready() const;
    void Dispatch(TMessage& Message) override;

protected:
    // The face's scroll event: the step goes to the host.
    virtual void DoScroll(TObject* Sender, TZoScrollCode ScrollCode, int& ScrollPos);
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    int Bar() const { return GetKind() == sbVertical ? SB_VERT : SB_HORZ; }
    TZoCustomScrollBar* face_ = nullptr;
    TWinControl* control_ = nullptr;
    TZoCreateScrollBarEvent createScrollBar_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The pair of in-place bars a host owns. It has no owner; the host frees it.
class TZoSubScrollBar : public TComponent {
public:
    TZoSubScrollBar(TWinControl* Control, TZoCreateScrollBarEvent CreateScrollBar);
    ~TZoSubScrollBar() override;
    AnsiString ClassName() const override { return "TZoSubScrollBar"; }

    TZoInplaceScrollBar* VertBar() const { return vert_; }
    TZoInplaceScrollBar* HorzBar() const { return horz_; }
    TWinControl* Control() const { return control_; }
    // None takes both bars off their parent, which frees their windows.
    void SetControl(TWinControl* Control);
    // The host's new parent becomes the bars' (none is ignored).
    void SetParent(TWinControl* Parent);
    void SubWndProc(TMessage& Message);
    // A bar of the host changed without a message (a native scroll area scrolled itself).
    void ScrollBarChanged(int Bar);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    bool HostReady() const;
    TWinControl* control_ = nullptr;
    TZoInplaceScrollBar* vert_ = nullptr;
    TZoInplaceScrollBar* horz_ = nullptr;
};
