#pragma once
// The skinned form: a form decorator that draws frame and client background from a copy of
// the skin's form element (or of the element named SkinObject). The element tree gives the
// window's shape, the client area and the hit test; the mouse on the frame reaches the
// elements (caption buttons act from there, so they answer HTBORDER and the platform starts
// no move or size on them); a 100 ms timer tells elements when the pointer enters and
// leaves them. Without a usable skin every operation is the plain decorator's.
//
// Around a skin change the engine sends WM_BEFORECHANGE (the copy and every element
// reference are dropped, here and in the skinned items of the form's menu bar) and
// WM_SKINCHANGE (all of them taken again from the new skin).
#include <memory>
#include <vector>

#include "skin/ZoForms.h"
#include "skin/ZoSkinEngine.h"

class TTimer;
class TZoSkinEngine;
class TZoSkinObject;

class TZoSkinForm : public TZoCustomForm {
public:
    explicit TZoSkinForm(TComponent* AOwner);
    ~TZoSkinForm() override;
    AnsiString ClassName() const override { return "TZoSkinForm"; }

    TZoSkinEngine* SkinEngine() const { return engine_; }
    void SetSkinEngine(TZoSkinEngine* Value);
    // The element to use; "Form" (the skin's form element) by default. Read at the next
    // SetSkinEngine.
    const AnsiString& SkinObject() const { return skinObject_; }
    void SetSkinObject(const AnsiString& Value) { skinObject_ = Value; }
    TZoSkinVersion Version() const { return "3.3.0"; }
    void SetVersion(const TZoSkinVersion&) {}

    bool UseSkin();
    TZoSkinObject* FormObject() const { return formObject_.get(); }
    TZoSkinObject* ClientObject() const { return client_; }
    TZoSkinObject* TitleObject() const { return title_; }
    TZoSkinObject* HoverObject() const { return hover_; }
    TZoSkinObject* PressedObject() const { return pressed_; }
    TTimer* HoverTimer() const { return timer_.get(); }

    void InvalidateObject(TZoSkinObject* Element);
    void UpdateForm();
    // Every control of the form repaints from the skin (WM_INVALIDATESKINOBJECT).
    void UpdateControls();
    // Places the controls named by the skin's link elements over them.
    void UpdateLinkedObject();
    // One tick of the hover timer: the element under the pointer gets MouseHover, the one it
    // left MouseLeave.
    void DoTimer(TObject* Sender);

    TZoCustomItem* CreateMenuItem(TComponent* AOwner) override;
    HRGN GetRegion() override;
    TRect GetCaptionButtonRect(TZoBorderIcon Icon) override;
    TRect GetClientBounds() override;
    TRect GetMaximizedRect() override;
    TPoint GetMinTrackSize() override;
    void PaintNonClientArea(TCanvas* Canvas) override;
    void PaintClientArea() override;
    int GetHitTest(int X, int Y) override;
    void NCMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void NCMouseMove(TShiftState Shift, int X, int Y) override;
    void NCMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

protected:
    void DoLoaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void HookMessage(TMessage& Message) override;

private:
    TCustomForm* OwnerForm() const;
    bool MaximizedMDIChild();
    // The element under (X, Y) in window coordinates, with the point in its coordinates.
    TZoSkinObject* ElementAt(int X, int Y, int& EX, int& EY);
    void DropSkin();
    void BindMenus(bool Drop);
    // A skin without a client element fixes the form's size to the form element's.
    void TakeFixedSize();
    void LayOut();
    // The element tree takes the active flag and the window state (which shows and hides the
    // caption buttons).
    void FollowWindowState();
    // After an element's action (a panel of the skin rolled beside the client): the elements
    // line up again, and the window asks for its frame again when the client element no
    // longer lies where the frame was last calculated.
    void FollowClientElement();

    TZoSkinEngine* engine_ = nullptr;
    bool reframing_ = false;
    std::unique_ptr<TTimer> timer_;
    AnsiString skinObject_ = "Form";
    std::unique_ptr<TZoSkinObject> formObject_;
    // The window's shape as the element tree gave it last (window coordinates, no shadow).
    std::vector<TRect> shape_;
    TZoSkinObject* hover_ = nullptr;
    TZoSkinObject* pressed_ = nullptr;
    TZoSkinObject* client_ = nullptr;
    TZoSkinObject* title_ = nullptr;
};
