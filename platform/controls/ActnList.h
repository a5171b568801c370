#pragma once
// Actions: one command with its caption, checked, enabled and visible states, shown by any
// number of controls. A link object ties one client to one action. The action hands each
// change of a state to its links before storing it, and a link passes it on to its client
// only while the client still shows the action's old value (the "is linked" tests), so a
// control whose caption was changed by hand keeps it.
#include <vector>

#include "platform/classes/Classes.h"

class TBasicAction;

class TBasicActionLink : public TObject {
public:
    explicit TBasicActionLink(TObject* AClient) : client_(AClient) {}
    ~TBasicActionLink() override;
    AnsiString ClassName() const override { return "TBasicActionLink"; }

    TBasicAction* Action() const { return action_; }
    void SetAction(TBasicAction* Value);
    // Runs the action for Target; false when it has no handler.
    virtual bool Execute(TComponent* Target = nullptr);
    virtual bool IsOnExecuteLinked() { return true; }
    // Told after each change of the action's states (a client that copies them all).
    TNotifyEvent OnChange;

protected:
    friend class TBasicAction;
    TObject* client_;

private:
    TBasicAction* action_ = nullptr;
};

class TBasicAction : public TComponent {
public:
    explicit TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}
    ~TBasicAction() override;
    AnsiString ClassName() const override { return "TBasicAction"; }

    // Fires OnExecute; false when there is none.
    virtual bool Execute();
    // The component whose click ran the action last.
    TComponent* ActionComponent() const { return actionComponent_; }
    void SetActionComponent(TComponent* v) { actionComponent_ = v; }
    int ClientCount() const { return int(clients_.size()); }

    TNotifyEvent OnExecute;
    TNotifyEvent OnChange;

protected:
    // Fires OnChange once a state has changed (and reached the linked clients).
    virtual void Change();
    // A copy: a link may leave while it is told.
    std::vector<TBasicActionLink*> Clients() const { return clients_; }

private:
    friend class TBasicActionLink;
    std::vector<TBasicActionLink*> clients_;
    TComponent* actionComponent_ = nullptr;
};

class TCustomImageList;

// The list actions belong to; it carries the image list their image indexes point into.
class TCustomActionList : public TComponent {
public:
    explicit TCustomActionList(TComponent* AOwner) : TComponent(AOwner) {}
    AnsiString ClassName() const override { return "TCustomActionList"; }
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* Value);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TCustomImageList* images_ = nullptr;
};

class TCustomAction : public TBasicAction {
public:
    explicit TCustomAction(TComponent* AOwner) : TBasicAction(AOwner) {}
    AnsiString ClassName() const override { return "TCustomAction"; }

    TCustomActionList* ActionList() const { return actionList_; }
    void SetActionList(TCustomActionList* Value);
    // -1: no image.
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int Value);
    // The action's image, when its list has images and the index lies within them.
    TCustomImageList* ImagesWithIndex() const;

    const AnsiString& Caption() const { return caption_; }
    void SetCaption(const AnsiString& Value);
    bool Checked() const { return checked_; }
    void SetChecked(bool Value);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool Value);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int Value);
    const AnsiString& Hint() const { return hint_; }
    void SetHint(const AnsiString& Value);
    bool Visible() const { return visible_; }
    void SetVisible(bool Value);
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int Value);
    // A key with modifiers (the menus' TShortCut).
    Word ShortCut() const { return shortCut_; }
    void SetShortCut(Word Value);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TCustomActionList* actionList_ = nullptr;
    int helpContext_ = 0;
    Word shortCut_ = 0;
    int imageIndex_ = -1;
    AnsiString caption_;
    bool checked_ = false;
    bool enabled_ = true;
    int groupIndex_ = 0;
    AnsiString hint_;
    bool visible_ = true;
};
using TAction = TCustomAction;

// A link to a TCustomAction: the base tests answer whether the action is one; derived
// links add their client's side and pass linked changes on.
class TActionLink : public TBasicActionLink {
public:
    using TBasicActionLink::TBasicActionLink;
    AnsiString ClassName() const override { return "TActionLink"; }

    virtual bool IsCaptionLinked();
    virtual bool IsCheckedLinked();
    virtual bool IsEnabledLinked();
    virtual bool IsGroupIndexLinked();
    virtual bool IsHintLinked();
    virtual bool IsVisibleLinked();
    virtual bool IsHelpContextLinked();
    virtual bool IsImageIndexLinked();
    virtual bool IsShortCutLinked();

    virtual void SetCaption(const AnsiString& Value) {}
    virtual void SetChecked(bool Value) {}
    virtual void SetEnabled(bool Value) {}
    virtual void SetGroupIndex(int Value) {}
    virtual void SetHint(const AnsiString& Value) {}
    virtual void SetVisible(bool Value) {}
    virtual void SetHelpContext(int Value) {}
    virtual void SetImageIndex(int Value) {}
    virtual void SetShortCut(Word Value) {}

protected:
    TCustomAction* CustomAction() const { return dynamic_cast<TCustomAction*>(Action()); }
};
