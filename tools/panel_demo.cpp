// A small window to try the containers and text controls by hand: a panel that rolls up
// (animated) under a header whose sections resize and reorder, a panel with a hide button,
// a group box whose check box enables its children, and labels (one disabled, one with an
// accelerator for an edit). The bottom label names the last thing that happened.
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/Cp949.h"
#include "skin/ZoHeader.h"
#include "skin/ZoHints.h"
#include "skin/ZoLabel.h"
#include "skin/ZoGroupBox.h"
#include "skin/ZoPanel.h"
#include "tools/SkinDemo.h"

namespace {

// The constructor builds the whole window and attaches lambdas that turn control events into text
// for Say, which writes it to the status label. Each control takes the form as its owner, while
// SetParent decides which container it sits in, so a label can belong to the form yet live inside
// a panel. The handlers capture this and read the member pointers when they fire. Those pointers
// start null and status_ is filled near the end, so no reporting event may fire before then.
class TDemoForm : public TForm {
public:
    explicit TDemoForm(TComponent* AOwner) : TForm(AOwner) {
        SetCaption("Panels");
        SetBounds(60, 40, 640, 440);

        header_ = new TZoCustomHeaderControl(this);
        header_->SetParent(this);
        header_->SetBounds(0, 0, 640, 17);
        header_->SetDragReorder(true);
        for (const char16_t* t : {u"Class", u"Number", u"Name", u"Score"}) {
            TZoHeaderSection* s = header_->Sections()->Add();
            s->SetText(t);
            s->SetWidth(90);
            s->SetMinWidth(20);
        }
        header_->OnSectionClick = [this](TZoCustomHeaderControl*, TZoHeaderSection* s) {
            // Section captions are wide but Say takes an AnsiString, so the text passes through
            // code page 949 and back; a caption needs characters that page can hold.
            Say("Clicked " + cp949::FromWide(s->Text()));
        };
        header_->OnSectionResize = [this](TZoCustomHeaderControl*, TZoHeaderSection* s) {
            Say(cp949::FromWide(s->Text()) + " is " + IntToStr(s->Width()) + " wide");
        };
        // Walks the sections by index and puts a space after each, so the starting list would read
        // "Order: Class Number Name Score " with a trailing space.
        header_->OnSectionEndDrag = [this](TObject*) {
            AnsiString order;
            for (int i = 0; i < header_->Sections()->Count(); ++i)
                order += cp949::FromWide(header_->Sections()->Items(i)->Text()) + " ";
            Say("Order: " + order);
        };

        roll_ = new TZoCustomPanel(this);
        roll_->SetParent(this);
        roll_->SetBounds(10, 30, 280, 160);
        roll_->SetCaption(u"Rolling panel");
        roll_->SetAnimateRoll(true);
        roll_->SetButtonHint("Roll up or down");
        roll_->SetCaptionHint("The caption bar");
        roll_->SetHint("The panel's body");
        roll_->SetShowHint(true);
        // One event serves both directions, so the handler asks the panel for its state to choose
        // the wording.
        roll_->OnRollup = [this](TObject*) { Say(roll_->Rolled() ? "Rolled up" : "Rolled down"); };
        auto* inside = new TZoCustomLabel(this);
        inside->SetParent(roll_);
        // With auto-sizing off, the label keeps its 250 by 60 box, which gives the word wrap a
        // fixed width to break at.
        inside->SetAutoSize(false);
        inside->SetBounds(10, 30, 250, 60);
        inside->SetWordWrap(true);
        inside->SetCaption(u"This text lives in the panel and goes when it rolls up. 학생 명부");

        hide_ = new TZoCustomPanel(this);
        hide_->SetParent(this);
        hide_->SetBounds(10, 200, 280, 100);
        hide_->SetCaption(u"Hide me");
        hide_->SetButtonKind(pbkHide);
        hide_->OnHide = [this](TObject*) { Say("Hidden"); };

        group_ = new TZoCustomGroupBox(this);
        group_->SetParent(this);
        group_->SetBounds(310, 30, 300, 160);
        group_->SetCaption(u"Use scores");
        group_->SetUseCheckBox(true);
        group_->OnCheckBoxClick = [this](TObject*) { Say(group_->Checked() ? "Group on" : "Group off"); };
        auto* name = new TZoCustomLabel(this);
        name->SetParent(group_);
        name->SetBounds(12, 40, 60, 17);
        name->SetCaption(u"&Name:");
        auto* edit = new TEdit(this);
        edit->SetParent(group_);
        edit->SetBounds(80, 36, 150, 24);
        // The ampersand in the caption makes N the accelerator, and this link sends the focus to
        // the edit, so the edit has to exist first.
        name->SetFocusControl(edit);
        auto* box = new TCheckBox(this);
        box->SetParent(group_);
        box->SetBounds(12, 80, 150, 20);
        box->SetCaption("Round the marks");

        auto* plain = new TZoCustomGroupBox(this);
        plain->SetParent(this);
        plain->SetBounds(310, 200, 300, 100);
        plain->SetCaption(u"Labels");
        auto* off = new TZoCustomLabel(this);
        off->SetParent(plain);
        off->SetBounds(12, 30, 100, 17);
        off->SetCaption(u"A disabled label");
        off->SetEnabled(false);
        auto* right = new TZoCustomLabel(this);
        right->SetParent(plain);
        right->SetAlignment(taRightJustify);
        right->SetBounds(150, 60, 130, 17);
        right->SetCaption(u"Right-justified");

        auto* full = new TCheckBox(this);
        full->SetParent(this);
        full->SetBounds(10, 320, 200, 20);
        full->SetCaption("Header: full drag");
        full->SetChecked(true);
        // The local pointer full is captured by value because the handler outlives the
        // constructor; a reference to it would dangle.
        full->OnClick = [this, full](TObject*) { header_->SetFullDrag(full->Checked()); };

        status_ = new TZoCustomLabel(this);
        status_->SetParent(this);
        status_->SetBounds(10, 400, 600, 17);
        status_->SetCaption(u"Nothing yet");

        hint_ = new TZoCustomHint(this);
        hint_->SetActive(true);
    }

private:
    // Replaces the previous message, so only the latest event shows. It expects code page 949
    // bytes, and status_ must already be set.
    void Say(const AnsiString& s) { status_->SetCaption(cp949::ToWide(s)); }
    // Handlers run after the constructor returns, so the controls they read are kept here rather
    // than in locals.
    TZoCustomHeaderControl* header_ = nullptr;
    TZoCustomPanel* roll_ = nullptr;
    TZoCustomPanel* hide_ = nullptr;
    TZoCustomGroupBox* group_ = nullptr;
    TZoCustomLabel* status_ = nullptr;
    TZoCustomHint* hint_ = nullptr;
};

}  // namespace

int main() { return RunSkinDemoForm<TDemoForm>(); }
