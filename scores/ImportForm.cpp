/*
 * Builds the common frame of the import forms and restores the names a failed load changed. The
 * constructor lays out the controls and connects closing and activation; DoCreate then runs the
 * inherited creation, widens the form to fit its top panel and last makes it an MDI child.
 * TLoadNames is a scope guard: its destructor writes the copied names back unless Loaded() came
 * first.
 */
#include "scores/ImportForm.h"

#include <algorithm>

#include "platform/controls/ComCtrls.h"
#include "shared/FormSupport.h"
#include "shared/MainState.h"

namespace {

const char* const DialogTitle = "보고서형태유지를 해제한 후 액셀파일로 저장하여 읽어옵니다.";


}  // namespace

TLoadNames::TLoadNames(TForm* form, TLabel* label, TOpenDialog* dialog)
    : form_(form), label_(label), dialog_(dialog), caption_(form->Caption()),
      labelText_(label ? label->Caption() : AnsiString()), fileName_(dialog->FileName) {}

TLoadNames::~TLoadNames() { PutBack(); }

// Acts at most once: it sets the same flag as Loaded(), so after an early call the destructor
// leaves the names alone.
void TLoadNames::PutBack() {
    if (loaded_) return;
    loaded_ = true;
    form_->SetCaption(caption_);
    if (label_) label_->SetCaption(labelText_);
    dialog_->FileName = fileName_;
}

// Changes only the remembered values; form, label and dialog take them at the next PutBack, so a
// call after that or after Loaded() has no visible effect.
void TLoadNames::ShowsNoFile(const AnsiString& caption, const AnsiString& dialogName) {
    caption_ = caption;
    labelText_.clear();
    fileName_ = dialogName;
}

TImportForm::TImportForm(TComponent* AOwner, const char* name, const char* caption, int topHeight, const char* hint)
    : TForm(AOwner) {
    SetUniqueName(this, name);
    SetCaption(caption);
    SetWindowState(wsMaximized);
    SetBounds(0, 0, 1000, 640);
    Font()->SetName("굴림체");
    Font()->SetCharset(HANGEUL_CHARSET);
    Font()->SetHeight(-13);

    Panel1 = MakePanel(this, "Panel1", alTop, topHeight);
    int left = 8;
    auto button = [&](const char* name, const char* caption) { return MakeBarButton(this, Panel1, name, caption, left); };
    SpeedButton1 = button("SpeedButton1", "닫기");
    SpeedButton2 = button("SpeedButton2", "불러오기");
    SpeedButton3 = button("SpeedButton3", "저장하기");
    buttonsRight_ = left;

    Panel3 = MakePanel(this, "Panel3", alBottom, 24);
    Panel3->SetAlignment(taLeftJustify);
    Panel3->SetCaption(hint);

    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->SetName("OpenDialog1");
    OpenDialog1->DefaultExt = "xls";
    OpenDialog1->FileName = "*.xls";
    OpenDialog1->Filter = "NEIS 출력액셀 파일|*.xls";
    OpenDialog1->Title = DialogTitle;
    OpenDialog1->Options = TOpenOptions{ofHideReadOnly, ofNoChangeDir, ofEnableSizing};

    Animate1 = new TAnimate(this);
    Animate1->SetName("Animate1");
    Animate1->SetParent(this);
    Animate1->SetCommonAVI(aviCopyFile);
    Animate1->SetBounds(300, 200, Animate1->Width(), Animate1->Height());
    Animate1->SetVisible(false);

    SpeedButton1->OnClick = [this](TObject* s) { SpeedButton1Click(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
}

void TImportForm::DoCreate() {
    try {
        // An exception here is reported and the form is still fitted and made a child; with no
        // Application to report it, the caller gets it.
        TForm::DoCreate();
    } catch (const std::exception&) {
        if (!Application) throw;
        Application->HandleException(this);
    }
    FitTopPanel();
    SetFormStyle(fsMDIChild);
}

void TImportForm::FitTopPanel() {
    int right = 0;
    for (int i = 0; i < Panel1->ControlCount(); ++i)
        if (TControl* c = Panel1->Controls(i); c->Visible()) right = std::max(right, c->Left() + c->Width());
    // Keeps 8 pixels free after the rightmost visible control: one ending at 1010 in a client
    // width of 1000 gives 18, and the form grows by 18. Zero or less changes nothing, so the form
    // never shrinks.
    const int missing = right + 8 - Panel1->ClientWidth();
    if (missing > 0) SetWidth(Width() + missing);
}

void TImportForm::FormActivate(TObject*) {
    ShowWebPanel(false);
    if (MainGrid()->CanFocus()) MainGrid()->SetFocus();
}

// caFree destroys the form after closing, so no pointer to it may be used afterwards.
void TImportForm::FormClose(TObject*, TCloseAction& Action) { Action = caFree; }

void TImportForm::SpeedButton1Click(TObject*) {
    ShowWebPanel(true);
    Close();
}

void TImportForm::StartAnimation() {
    Animate1->SetVisible(true);
    Animate1->SetActive(true);
}

void TImportForm::StopAnimation() {
    Animate1->SetActive(false);
    Animate1->SetVisible(false);
}

