// The message component, the dialog form, building and running message dialogs, and the
// global component's life.
#include "skin/ZoMessages.h"

#include <algorithm>

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/SystemInfo.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/ScopeExit.h"
#include "skin/ZoButtons.h"
#include "skin/ZoCheckBox.h"
#include "skin/ZoLabel.h"
#include "skin/ZoThemes.h"

// Points at the component without owning it: a default made here belongs to the Application. The
// component's destructor and SetGlobal(false) clear the pointer, and ZoMessageComponent fills it
// again on demand.
TZoCustomMessage* GlobalMsgComp = nullptr;
int MsgDlgButtonWidths[11] = {};
int MsgDlgButtonHeightFactor = 14;

namespace {

// One row per button, found by the ordinal of TMsgDlgBtn, so the rows must stay in the order of
// that enum. A nonzero modalResult replaces the one of the kind; NoToAll and YesToAll need this
// because they borrow bkNo and bkYes.
struct TButtonInfo {
    const char* name;
    const char16_t* caption;
    TBitBtnKind kind;
    int modalResult;  // 0: the kind's
};
// By TMsgDlgBtn.
const TButtonInfo kButtons[11] = {
    {"Yes", u"&Yes", bkYes, 0},          {"No", u"&No", bkNo, 0},
    {"OK", u"OK", bkOK, 0},              {"Cancel", u"Cancel", bkCancel, 0},
    {"Abort", u"&Abort", bkAbort, 0},    {"Retry", u"&Retry", bkRetry, 0},
    {"Ignore", u"&Ignore", bkIgnore, 0}, {"All", u"&All", bkAll, 0},
    {"NoToAll", u"N&o to All", bkNo, mrNoToAll}, {"YesToAll", u"Yes to &All", bkYes, mrYesToAll},
    {"Help", u"&Help", bkHelp, 0},
};

struct TTypeInfo {
    const char16_t* caption;  // none: the application's title
    int icon;                 // 0: none
};
// By TMsgDlgType.
const TTypeInfo kTypes[5] = {
    {u"Warning", IDI_EXCLAMATION}, {u"Error", IDI_HAND}, {u"Information", IDI_ASTERISK},
    {u"Confirm", IDI_QUESTION},    {nullptr, 0},
};

int ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

}  // namespace

// MulDiv rounds to the nearest whole pixel: with cx = 7, H(50) is 350 / 4 = 87.5, which gives 88.
int TDialogUnits::H(int n) const { return MulDiv(n, cx, 4); }
int TDialogUnits::V(int n) const { return MulDiv(n, cy, 8); }

// Divides the width of the 52 letters by 52 and drops the fraction, so 338 pixels give cx = 6. The
// floor of 1 keeps the units from being zero if nothing could be measured, since s starts as
// zeros.
TDialogUnits MeasureDialogUnits(TCanvas* Canvas) {
    TSize s{};
    GetTextExtentPoint32(Canvas, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", &s);
    return {std::max(1, s.cx / 52), std::max(1, s.cy)};
}

// ---- TZoMessageForm ------------------------------------------------------------------------------
TZoMessageForm::TZoMessageForm(TComponent* AOwner, TZoCustomMessage* AMessage) : TForm(AOwner) {
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    TZoCustomMessage* m = ZoMessageComponent(AMessage);
    // The virtual factory lets a derived component supply its own decorator, and the form as owner
    // frees it.
    decorator_ = m->CreateForm(this);
    decorator_->SetBlending(m->Blending());
    decorator_->SetDragging(m->Dragging());
    decorator_->SetShadow(m->Shadow());
    decorator_->SetAnimation(m->Animation());
    decorator_->SetBorderIcons(m->BorderIcons());
    decorator_->SetActive(true);
    decorator_->Loaded();
}

TZoMessageForm::~TZoMessageForm() { SetDestroying(); }

// Reads HelpContext at the moment of the click, so it may be set after the dialog is built, as
// ZoMessageDlgPosHelp does.
void TZoMessageForm::HelpButtonClick(TObject*) {
    if (Application) Application->HelpContext(HelpContext);
}

// ---- TZoCustomMessage ----------------------------------------------------------------------------
TZoCustomMessage::TZoCustomMessage(TComponent* AOwner)
    : TComponent(AOwner),
      animation_(std::make_unique<TZoAnimation>()),
      blending_(std::make_unique<TZoBlending>()),
      dragging_(std::make_unique<TZoDragging>()),
      shadow_(std::make_unique<TZoShadow>()),
      buttonFont_(std::make_unique<TFont>()),
      messageFont_(std::make_unique<TFont>()) {
    // The parts of a message dialog get fixed bounds when it is built, so sizing is off unless the
    // program turns it on through Dragging.
    dragging_->Sizeable = false;
}

TZoCustomMessage::~TZoCustomMessage() {
    SetDestroying();
    // Without this the next ZoMessageComponent call would return a dead pointer. It also covers a
    // default that the Application frees as its owner.
    if (GlobalMsgComp == this) GlobalMsgComp = nullptr;
}

void TZoCustomMessage::SetGlobal(bool Value) {
    if (Value == global_) return;
    global_ = Value;
    if (!Value) {
        // The role goes back to a default, made when next asked for.
        if (GlobalMsgComp == this) GlobalMsgComp = nullptr;
        return;
    }
    TZoCustomMessage* old = GlobalMsgComp;
    // Set before old is deleted: the destructor clears GlobalMsgComp only if it still points at
    // the dying component, so the new holder keeps the role.
    GlobalMsgComp = this;
    // old == this happens for a library-made default, which holds the role while its global_ is
    // still false.
    if (!old || old == this) return;
    old->global_ = false;
    // Only what the library made is the library's to free; the program's stays alive.
    if (old->LibraryMade) delete old;
}

// This and the next three factories are virtual so that a derived component can swap in its own
// parts. The builders pass the dialog as owner, so the parts are freed with it.
TZoCustomButton* TZoCustomMessage::CreateButton(TComponent* AOwner) { return new TZoCustomButton(AOwner); }
TZoCustomForm* TZoCustomMessage::CreateForm(TComponent* AOwner) { return new TZoCustomForm(AOwner); }
TZoCustomLabel* TZoCustomMessage::CreateLabel(TComponent* AOwner) { return new TZoCustomLabel(AOwner); }
TZoCustomCheckBox* TZoCustomMessage::CreateCheckBox(TComponent* AOwner) { return new TZoCustomCheckBox(AOwner); }

TZoMessageForm* TZoCustomMessage::CreateMessageDialog(const WideString& Msg, TMsgDlgType DlgType,
                                                      TMsgDlgButtons Buttons) {
    return ZoCreateMessageDialog(this, Msg, DlgType, Buttons);
}
int TZoCustomMessage::MessageDlg(const WideString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
    return ZoMessageDlg(this, Msg, DlgType, Buttons, HelpCtx);
}
int TZoCustomMessage::MessageDlgPos(const WideString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx,
                                    int X, int Y) {
    return ZoMessageDlgPos(this, Msg, DlgType, Buttons, HelpCtx, X, Y);
}
int TZoCustomMessage::MessageDlgPosHelp(const WideString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                                        int HelpCtx, int X, int Y, const WideString& HelpFileName) {
    return ZoMessageDlgPosHelp(this, Msg, DlgType, Buttons, HelpCtx, X, Y, HelpFileName);
}
void TZoCustomMessage::ShowMessage(const WideString& Msg) { ZoShowMessage(this, Msg); }
void TZoCustomMessage::ShowMessagePos(const WideString& Msg, int X, int Y) { ZoShowMessagePos(this, Msg, X, Y); }
TZoCustomMessage* ZoMessageComponent(TZoCustomMessage* AMessage) {
    if (AMessage) return AMessage;
    if (!GlobalMsgComp) {
        GlobalMsgComp = new TZoCustomMessage(Application);
        GlobalMsgComp->LibraryMade = true;
    }
    return GlobalMsgComp;
}

// ---- Building a message dialog -------------------------------------------------------------------
TZoMessageForm* ZoCreateMessageDialog(TZoCustomMessage* AMessage, const WideString& Msg, TMsgDlgType DlgType,
                                      TMsgDlgButtons Buttons) {
    TZoCustomMessage* m = ZoMessageComponent(AMessage);
    // Must come before buttonHeight is worked out. With cy = 16 a button is 34 pixels high instead
    // of 28, and the factor is not set back for later dialogs.
    if (UseThemes()) MsgDlgButtonHeightFactor = 17;
    // Held by a smart pointer until the end, so an exception in a step below frees the form and
    // the parts it owns.
    auto dialog = std::make_unique<TZoMessageForm>(Application, m);
    const unsigned reading = dialog->UseRightToLeftReading() ? DT_RTLREADING : 0;
    TBitmap measure(1, 1);
    TCanvas* c = measure.Canvas();
    c->SetFont(m->ButtonFont());
    const TDialogUnits u = MeasureDialogUnits(c);
    const int hMargin = u.H(30), vMargin = u.V(15), hSpacing = u.H(10), vSpacing = u.V(10);
    // A lower bound that grows to the widest caption, and every button takes the result. With cx =
    // 6 it starts at 75; a caption cached as 88 makes all of them 88 wide.
    int buttonWidth = u.H(50);
    int count = 0;
    for (int b = 0; b < 11; ++b) {
        if (!Buttons.Contains(TMsgDlgBtn(b))) continue;
        ++count;
        // Measured once, with the first dialog's font, for the life of the program.
        if (MsgDlgButtonWidths[b] == 0) {
            TRect r{0, 0, 0, 0};
            DrawTextW(c, WideString(kButtons[b].caption), -1, &r, DT_CALCRECT | DT_SINGLELINE | reading);
            MsgDlgButtonWidths[b] = r.Right - r.Left + 8;
        }
        buttonWidth = std::max(buttonWidth, MsgDlgButtonWidths[b]);
    }
    const int buttonHeight = u.V(MsgDlgButtonHeightFactor), buttonSpacing = u.H(4);

    c->SetFont(m->MessageFont());
    // The width given is only the limit for wrapping: DT_CALCRECT writes back the size really
    // needed, narrower for a short message and wider if one word does not fit.
    TRect text{0, 0, ScreenWidth() / 2, 0};
    DrawTextW(c, Msg, -1, &text, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | reading);
    const TTypeInfo& type = kTypes[DlgType];
    const bool icon = type.icon && m->ShowIconImage();
    int iconTextWidth = text.Right, iconTextHeight = text.Bottom;
    if (icon) {
        iconTextWidth += 32 + hSpacing;
        iconTextHeight = std::max(iconTextHeight, 32);
    }
    // Gaps lie only between buttons: three of 75 with gaps of 6 need 225 + 12 = 237. With no
    // buttons the formula would go negative, hence the 0.
    const int groupWidth = count > 0 ? count * buttonWidth + (count - 1) * buttonSpacing : 0;
    dialog->SetClientWidth(std::max(iconTextWidth, groupWidth) + 2 * hMargin);
    // Top margin, message, gap, buttons, bottom margin. With cy = 16, a 32 pixel message and the
    // factor 14 this is 32 + 28 + 20 + 60 = 140.
    dialog->SetClientHeight(iconTextHeight + buttonHeight + vSpacing + 2 * vMargin);
    dialog->SetLeft(ScreenWidth() / 2 - dialog->Width() / 2);
    dialog->SetTop(ScreenHeight() / 2 - dialog->Height() / 2);
    dialog->Decorator()->SetCaption(type.caption ? WideString(type.caption)
                                                 : cp949::ToWide(Application ? Application->Title() : AnsiString()));

    if (icon) {
        auto* image = new TImage(dialog.get());
        image->SetName("Image");
        image->SetParent(dialog.get());
        TIcon glyph;
        glyph.SetHandle(LoadIcon(nullptr, type.icon));
        image->Picture()->SetGraphic(&glyph);
        image->SetBounds(hMargin, vMargin, 32, 32);
    }
    TZoCustomLabel* label = m->CreateLabel(dialog.get());
    label->SetName("Message");
    label->SetParent(dialog.get());
    label->SetWordWrap(true);
    label->SetTransparent(true);
    label->SetCaption(Msg);
    label->SetBiDiMode(dialog->BiDiMode());
    label->Font()->Assign(m->MessageFont());
    // The difference is the icon and its gap, or 0 without an icon. With cx = 6 an icon puts the
    // text at 32 + 15 + 45 = 92.
    int left = iconTextWidth - text.Right + hMargin;
    if (label->UseRightToLeftAlignment()) left = dialog->ClientWidth() - left - text.Right;
    label->SetBounds(left, vMargin, text.Right, text.Bottom);

    // If the last fallback is not in the set either, no button gets the role: Abort, Retry and
    // Ignore make Retry the default and leave no cancel button. OK alone takes both roles.
    const TMsgDlgBtn defaultButton = Buttons.Contains(mbOK) ? mbOK : Buttons.Contains(mbYes) ? mbYes : mbRetry;
    const TMsgDlgBtn cancelButton = Buttons.Contains(mbCancel) ? mbCancel : Buttons.Contains(mbNo) ? mbNo : mbOK;
    int x = (dialog->ClientWidth() - groupWidth) / 2;
    for (int b = 0; b < 11; ++b) {
        const auto btn = TMsgDlgBtn(b);
        if (!Buttons.Contains(btn)) continue;
        const TButtonInfo& info = kButtons[b];
        TZoCustomButton* button = m->CreateButton(dialog.get());
        button->SetName(info.name);
        button->SetParent(dialog.get());
        // The kind brings glyph and modal result; the caption and roles are the dialog's.
        button->SetKind(info.kind);
        button->SetCaption(info.caption);
        // Has to follow SetKind, or NoToAll would answer as a plain No.
        if (info.modalResult) button->SetModalResult(info.modalResult);
        button->Font()->Assign(m->ButtonFont());
        button->SetShowHint(m->ShowHints());
        button->SetTransparent(true);
        if (!m->ShowButtonGlyph()) button->SetGlyph(nullptr);
        button->SetDefault(btn == defaultButton);
        button->Cancel = btn == cancelButton;
        button->SetBounds(x, iconTextHeight + vMargin + vSpacing, buttonWidth, buttonHeight);
        if (btn == mbHelp) {
            // The handler keeps the plain pointer, because the smart pointer is emptied on return.
            // The form owns the button and so outlives its handler.
            TZoMessageForm* form = dialog.get();
            button->OnClick = [form](TObject* s) { form->HelpButtonClick(s); };
        }
        x += buttonWidth + buttonSpacing;
    }
    return dialog.release();
}

TZoMessageForm* ZoCreateMessageDialog(const WideString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons) {
    return ZoCreateMessageDialog(nullptr, Msg, DlgType, Buttons);
}

// ---- Running one -----------------------------------------------------------------------------------
int ZoMessageDlgPosHelp(TZoCustomMessage* AMessage, const WideString& Msg, TMsgDlgType DlgType,
                        TMsgDlgButtons Buttons, int HelpCtx, int X, int Y, const WideString& HelpFileName) {
    TZoCustomMessage* m = ZoMessageComponent(AMessage);
    std::unique_ptr<TZoMessageForm> dialog(ZoCreateMessageDialog(m, Msg, DlgType, Buttons));
    dialog->HelpContext = HelpCtx;
    dialog->HelpFile = cp949::FromWide(HelpFileName);
    // Negative means not given, so no dialog can be sent to a negative coordinate, such as on a
    // monitor left of the primary one. With X = 100 and Y = -1 only Left is set here.
    if (X < 0 && Y < 0) {
        dialog->SetPosition(m->Position());
    } else {
        dialog->SetPosition(poDefault);
        if (X >= 0) dialog->SetLeft(X);
        if (Y >= 0) dialog->SetTop(Y);
    }
    // Handles messages already waiting, so other handlers of the program can run here before the
    // dialog appears.
    if (Application) Application->ProcessMessages();
    dialog->Decorator()->Update();
    return dialog->ShowModal();
}

int ZoMessageDlgPos(TZoCustomMessage* AMessage, const WideString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                    int HelpCtx, int X, int Y) {
    return ZoMessageDlgPosHelp(AMessage, Msg, DlgType, Buttons, HelpCtx, X, Y, WideString());
}
int ZoMessageDlgPos(const WideString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, int X, int Y) {
    return ZoMessageDlgPos(nullptr, Msg, DlgType, Buttons, HelpCtx, X, Y);
}
int ZoMessageDlg(TZoCustomMessage* AMessage, const WideString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                 int HelpCtx) {
    return ZoMessageDlgPos(AMessage, Msg, DlgType, Buttons, HelpCtx, -1, -1);
}
int ZoMessageDlg(const WideString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
    return ZoMessageDlg(nullptr, Msg, DlgType, Buttons, HelpCtx);
}
void ZoShowMessagePos(TZoCustomMessage* AMessage, const WideString& Msg, int X, int Y) {
    // mtCustom brings no icon and the application's title. The result is dropped, as OK is the
    // only button.
    ZoMessageDlgPos(AMessage, Msg, mtCustom, {mbOK}, 0, X, Y);
}
void ZoShowMessagePos(const WideString& Msg, int X, int Y) { ZoShowMessagePos(nullptr, Msg, X, Y); }
void ZoShowMessage(TZoCustomMessage* AMessage, const WideString& Msg) { ZoShowMessagePos(AMessage, Msg, -1, -1); }
void ZoShowMessage(const WideString& Msg) { ZoShowMessage(nullptr, Msg); }

// ---- Start-up ----------------------------------------------------------------------------------------
void ZoMessagesStartUp() {
    std::fill(std::begin(MsgDlgButtonWidths), std::end(MsgDlgButtonWidths), 0);
    ZoMessageComponent();
}

// The destructor clears GlobalMsgComp, so a second call finds nothing to delete.
void ZoMessagesShutDown() {
    // Only the library's own default is freed here; one the program made global is the
    // program's (its destructor lets go of the role).
    if (GlobalMsgComp && GlobalMsgComp->LibraryMade && GlobalMsgComp->Owner() == Application) delete GlobalMsgComp;
}
