#pragma once
// The library's message boxes and input boxes: modal dialogs built from the library's own
// push buttons, label and edit on a plain form that a form decorator frames, so that they
// look like the application's decorated forms. A message component sets their fonts,
// options and the factories of their parts; the global one (made at the library's start-up,
// or on demand) serves every call that names none. The platform's own message boxes stay
// what the program's forms use.
//
// Sizes are in dialog units of the font: H(n) = n x the average letter width / 4 and
// V(n) = n x the letter height / 8, the letters "A".."Z" and "a".."z" measured once per
// dialog. A message wraps at half the screen's width.
#include <memory>

#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/SysUtils.h"
#include "skin/ZoForms.h"

// A font's dialog units: the average width of the letters "A".."Z", "a".."z" and their height.
struct TDialogUnits {
    int cx = 1, cy = 1;
    int H(int n) const;  // n x cx / 4, rounded
    int V(int n) const;  // n x cy / 8, rounded
};
TDialogUnits MeasureDialogUnits(TCanvas* Canvas);

class TZoCustomButton;
class TZoCustomCheckBox;
class TZoCustomEdit;
class TZoCustomLabel;
class TZoCustomMessage;

// The dialog form; its decorator is made by the message component's CreateForm.
class TZoMessageForm : public TForm {
public:
    TZoMessageForm(TComponent* AOwner, TZoCustomMessage* AMessage);
    ~TZoMessageForm() override;
    AnsiString ClassName() const override { return "TZoMessageForm"; }
    TZoCustomForm* Decorator() const { return decorator_; }
    int HelpContext = 0;
    AnsiString HelpFile;
    // The help button: the application's help for the dialog's context (none here).
    void HelpButtonClick(TObject* Sender);

private:
    TZoCustomForm* decorator_ = nullptr;
};

class TZoCustomMessage : public TComponent {
public:
    explicit TZoCustomMessage(TComponent* AOwner);
    ~TZoCustomMessage() override;
    AnsiString ClassName() const override { return "TZoCustomMessage"; }

    TZoAnimation* Animation() const { return animation_.get(); }
    void SetAnimation(TZoAnimation* Value) { animation_->Assign(Value); }
    TZoBlending* Blending() const { return blending_.get(); }
    void SetBlending(TZoBlending* Value) { blending_->Assign(Value); }
    TZoDragging* Dragging() const { return dragging_.get(); }
    void SetDragging(TZoDragging* Value) { dragging_->Assign(Value); }
    TZoShadow* Shadow() const { return shadow_.get(); }
    void SetShadow(TZoShadow* Value) { shadow_->Assign(Value); }
    TFont* ButtonFont() const { return buttonFont_.get(); }
    void SetButtonFont(TFont* Value) { buttonFont_->Assign(Value); }
    TFont* MessageFont() const { return messageFont_.get(); }
    void SetMessageFont(TFont* Value) { messageFont_->Assign(Value); }
    TZoBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TZoBorderIcons Value) { borderIcons_ = Value; }
    TPosition Position() const { return position_; }
    void SetPosition(TPosition Value) { position_ = Value; }
    bool ShowButtonGlyph() const { return showButtonGlyph_; }
    void SetShowButtonGlyph(bool Value) { showButtonGlyph_ = Value; }
    bool ShowIconImage() const { return showIconImage_; }
    void SetShowIconImage(bool Value) { showIconImage_ = Value; }
    bool ShowHints() const { return showHints_; }
    void SetShowHints(bool Value) { showHints_ = Value; }
    bool CanMove() const { return canMove_; }
    void SetCanMove(bool Value) { canMove_ = Value; }
    // The component every call without one uses. Switched on, this one takes the role (a
    // default the library made is freed; a component of the program only loses the role);
    // switched off on the global one, the role goes back to a default made on demand.
    bool Global() const { return global_; }
    void SetGlobal(bool Value);

    // The dialog's parts, each made with the given owner.
    virtual TZoCustomButton* CreateButton(TComponent* AOwner);
    virtual TZoCustomEdit* CreateEdit(TComponent* AOwner);
    virtual TZoCustomForm* CreateForm(TComponent* AOwner);
    virtual TZoCustomLabel* CreateLabel(TComponent* AOwner);
    virtual TZoCustomCheckBox* CreateCheckBox(TComponent* AOwner);

    TZoMessageForm* CreateMessageDialog(const WideString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons);
    int MessageDlg(const WideString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx);
    int MessageDlgPos(const WideString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, int X, int Y);
    int MessageDlgPosHelp(const WideString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, int X,
                          int Y, const WideString& HelpFileName);
    void ShowMessage(const WideString& Msg);
    void ShowMessagePos(const WideString& Msg, int X, int Y);
    bool InputQuery(const WideString& ACaption, const WideString& APrompt, WideString& Value);
    WideString InputBox(const WideString& ACaption, const WideString& APrompt, const WideString& ADefault);

    // Made by the library (start-up or on demand), so the library may free it.
    bool LibraryMade = false;

private:
    std::unique_ptr<TZoAnimation> animation_;
    std::unique_ptr<TZoBlending> blending_;
    std::unique_ptr<TZoDragging> dragging_;
    std::unique_ptr<TZoShadow> shadow_;
    std::unique_ptr<TFont> buttonFont_;
    std::unique_ptr<TFont> messageFont_;
    TZoBorderIcons borderIcons_{kbiClose, kbiSystemMenu};
    TPosition position_ = poScreenCenter;
    bool showButtonGlyph_ = true;
    bool showIconImage_ = true;
    bool showHints_ = false;
    bool canMove_ = false;
    bool global_ = false;
};

// The global message component, or none.
extern TZoCustomMessage* GlobalMsgComp;
// AMessage, else the global component (made with the application as owner when there is none).
TZoCustomMessage* ZoMessageComponent(TZoCustomMessage* AMessage = nullptr);

// The dialog built and returned unshown; the caller owns it.
TZoMessageForm* ZoCreateMessageDialog(TZoCustomMessage* AMessage, const WideString& Msg, TMsgDlgType DlgType,
                                      TMsgDlgButtons Buttons);
TZoMessageForm* ZoCreateMessageDialog(const WideString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons);
// Shown modally and freed (also when showing fails); the modal result. X and Y both
// negative: placed by the component's Position; otherwise at X (and/or Y) where given.
int ZoMessageDlgPosHelp(TZoCustomMessage* AMessage, const WideString& Msg, TMsgDlgType DlgType,
                        TMsgDlgButtons Buttons, int HelpCtx, int X, int Y, const WideString& HelpFileName);
int ZoMessageDlgPos(TZoCustomMessage* AMessage, const WideString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                    int HelpCtx, int X, int Y);
int ZoMessageDlgPos(const WideString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, int X, int Y);
int ZoMessageDlg(TZoCustomMessage* AMessage, const WideString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                 int HelpCtx);
int ZoMessageDlg(const WideString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx);
void ZoShowMessagePos(TZoCustomMessage* AMessage, const WideString& Msg, int X, int Y);
void ZoShowMessagePos(const WideString& Msg, int X, int Y);
void ZoShowMessage(TZoCustomMessage* AMessage, const WideString& Msg);
void ZoShowMessage(const WideString& Msg);
// The format as 8-bit text through the platform's Format, the result shown as a message.
template <class... A>
void ZoShowMessageFmt(TZoCustomMessage* AMessage, const WideString& Fmt, const A&... Args) {
    ZoShowMessage(AMessage, cp949::ToWide(Format(cp949::FromWide(Fmt), Args...)));
}
template <class... A>
void ZoShowMessageFmt(const WideString& Fmt, const A&... Args) {
    ZoShowMessageFmt(nullptr, Fmt, Args...);
}
// A prompt, an edit of at most 255 characters holding Value (all selected), OK and Cancel.
// True after OK, with Value the edited text; false (Value untouched) otherwise.
bool ZoInputQuery(TZoCustomMessage* AMessage, const WideString& ACaption, const WideString& APrompt,
                  WideString& Value);
bool ZoInputQuery(const WideString& ACaption, const WideString& APrompt, WideString& Value);
// The edited text after OK, else ADefault.
WideString ZoInputBox(TZoCustomMessage* AMessage, const WideString& ACaption, const WideString& APrompt,
                      const WideString& ADefault);
WideString ZoInputBox(const WideString& ACaption, const WideString& APrompt, const WideString& ADefault);

// The widths measured for each button kind (0 until first used; kept for the process) and
// the button height factor (14; 17 once a dialog is built under visual styles).
extern int MsgDlgButtonWidths[11];
extern int MsgDlgButtonHeightFactor;
// Clears the width cache and makes the global component; shut-down frees it while the
// application still owns it.
void ZoMessagesStartUp();
void ZoMessagesShutDown();
