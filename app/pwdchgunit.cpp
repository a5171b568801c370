/*
 * Builds the password form in code and leads the user through the first password box, its
 * confirmation, the name, the description and the save. UpdateControlItems keeps the later three
 * boxes disabled while the first has the focus, and the save button stays off until a key is
 * pressed in the description box. A save checks for empty boxes, for a match and with
 * CheckPasswordInput, in that order, before three values go to VEDivIniFile; switching the
 * password off writes the same three keys without these checks. From FormCreate until its
 * destructor the form occupies the global Screen's OnActiveControlChange.
 */
#include "app/pwdchgunit.h"

#include "app/Main.h"
#include "platform/system/Windows.h"
#include "shared/FormSupport.h"
#include "shared/ZvCommon.h"

namespace {

const char* const MismatchText = "새 암호와 확인된 암호가 일치하지 않습니다.암호를 다시 입력하십시오.";
const char* const MismatchCaption = "암호 불일치!";
const char* const SaveErrorCaption = "저장에러";

TEdit* MakeEdit(TForm* form, const AnsiString& name, int top) {
    auto* e = new TEdit(form);
    e->SetName(name);
    e->SetParent(form);
    e->SetBounds(112, top, 180, 21);
    e->SetText("");
    return e;
}

TSpeedButton* MakeSpeedButton(TForm* form, const AnsiString& name, const AnsiString& caption,
                              const AnsiString& hint, int top) {
    auto* b = new TSpeedButton(form);
    b->SetName(name);
    b->SetParent(form);
    b->SetBounds(316, top, 84, 72);
    b->SetCaption(caption);
    b->SetFlat(true);
    b->SetLayout(blGlyphTop);
    // A VCL hint holds two texts split by '|': the short one for the tooltip and the long one for
    // a status line.
    b->SetHint(hint);
    b->SetShowHint(true);
    return b;
}

}  // namespace

Tpwdchgform::Tpwdchgform(TComponent* AOwner) : TForm(AOwner) { BuildForm(); }

// BuildForm sets no OnDestroy handler, so the clean-up is called by hand here.
Tpwdchgform::~Tpwdchgform() { FormDestroy(this); }

void Tpwdchgform::BuildForm() {
    SetUniqueName(this, "pwdchgform");
    SetCaption("사용자 암호 변경 작업");
    SetBorderStyle(bsSingle);
    SetBorderIcons({biSystemMenu});
    SetPosition(poScreenCenter);
    SetClientSize(420, 250);

    Panel1 = new TPanel(this);
    Panel1->SetName("Panel1");
    Panel1->SetParent(this);
    Panel1->SetAlign(alTop);
    Panel1->SetHeight(30);
    Panel1->SetBevelOuter(bvNone);
    Panel1->SetColor(clNavy);
    Panel1->Font()->SetColor(clWhite);
    Panel1->Font()->SetStyle(fsBold);
    Panel1->SetCaption("암호는 영문자 또는 숫자로 10자 이내");

    Label1 = MakeLabel(this, this, "모든 내용이 입력되어야 저장버튼이 활성화됩니다.", 16, 40);
    Label2 = MakeLabel(this, this, "새암호 입력후 반드시 엔터키를 쳐주시기 바랍니다.", 16, 58);

    Label3 = MakeLabel(this, this, "새암호", 20, 90);
    ed_pwd1 = MakeEdit(this, "ed_pwd1", 86);
    Label4 = MakeLabel(this, this, "새암호확인", 20, 120);
    ed_pwd2 = MakeEdit(this, "ed_pwd2", 116);
    Label5 = MakeLabel(this, this, "사용자 이름:", 20, 150);
    ed_username = MakeEdit(this, "ed_username", 146);
    Label6 = MakeLabel(this, this, "사용자 설명:", 20, 180);
    ed_userexplain = MakeEdit(this, "ed_userexplain", 176);
    // Both boxes get the same case and length rules, so equal typing gives equal texts when the
    // two are compared.
    for (TEdit* e : {ed_pwd1, ed_pwd2}) {
        e->SetCharCase(ecLowerCase);
        e->SetMaxLength(int(PasswordMaxBytes));
        e->SetPasswordChar('*');
    }

    SpeedButton2 = MakeSpeedButton(this, "SpeedButton2", "닫기", "종료하기|작업을 종료합니다", 80);
    LoadGlyph(SpeedButton2->Glyph(), "tb_exit.bmp");
    SpeedButton1 = MakeSpeedButton(this, "SpeedButton1", "저장", "저장하기|패스워드를 저장합니다", 158);
    LoadGlyph(SpeedButton1->Glyph(), "tb_save.bmp");

    SeSkinButton1 = MakeSkinButton(this, "SeSkinButton1", u"암호 사용 안함", 112, 212, 180, 25);

    ed_pwd1->OnKeyDown = [this](TObject* s, Word& k, TShiftState sh) { ed_pwd1KeyDown(s, k, sh); };
    ed_pwd1->OnKeyPress = [this](TObject* s, char& k) { ed_pwd1KeyPress(s, k); };
    ed_pwd2->OnKeyDown = [this](TObject* s, Word& k, TShiftState sh) { ed_pwd2KeyDown(s, k, sh); };
    ed_pwd2->OnKeyPress = [this](TObject* s, char& k) { ed_pwd2KeyPress(s, k); };
    ed_username->OnKeyPress = [this](TObject* s, char& k) { ed_usernameKeyPress(s, k); };
    ed_userexplain->OnKeyPress = [this](TObject* s, char& k) { ed_userexplainKeyPress(s, k); };
    // The boxes follow the focus of the first one; the platform's screen does not report
    // every change of the active control, the first box's own focus events do.
    ed_pwd1->OnEnter = [this](TObject* s) { UpdateControlItems(s); };
    ed_pwd1->OnExit = [this](TObject* s) { UpdateControlItems(s); };
    SpeedButton1->OnClick = [this](TObject* s) { SpeedButton1Click(s); };
    SpeedButton2->OnClick = [this](TObject* s) { SpeedButton2Click(s); };
    SeSkinButton1->OnClick = [this](TObject* s) { SeSkinButton1Click(s); };

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    // Set last: an MDI child shows itself, so the controls and handlers have to be in place by
    // then.
    SetFormStyle(fsMDIChild);
}

// The assignment replaces whatever handler Screen had. The lambda holds this form, so FormDestroy
// must clear it, or the next focus change after the form is gone would call into freed memory.
void Tpwdchgform::FormCreate(TObject*) {
    if (Screen) Screen->OnActiveControlChange = [this](TObject* s) { UpdateControlItems(s); };
}

void Tpwdchgform::FormDestroy(TObject*) {
    if (Screen) Screen->OnActiveControlChange = nullptr;
}

// Each activation starts the entry over at the first box. Text typed earlier stays, but the save
// button needs another key press in the description box.
void Tpwdchgform::FormActivate(TObject*) {
    ShowWebPanel(false);
    SpeedButton1->SetEnabled(false);
    for (TEdit* e : {ed_pwd2, ed_username, ed_userexplain}) EnableBox(e, false);
    ed_pwd1->SetFocus();
}

void Tpwdchgform::EnableBox(TEdit* box, bool enabled) {
    box->SetEnabled(enabled);
    box->SetColor(enabled ? clWindow : clBtnFace);
}

void Tpwdchgform::UpdateControlItems(TObject*) {
    // With no active control at all the comparison is true as well, and the three boxes are
    // enabled.
    const bool others = ActiveControl() != ed_pwd1;
    for (TEdit* e : {ed_pwd2, ed_username, ed_userexplain}) EnableBox(e, others);
}

void Tpwdchgform::FocusNext(TWinControl* from) { SelectNext(from, true, true); }

// ---- Keys -----------------------------------------------------------------------------------
void Tpwdchgform::ed_pwd1KeyDown(TObject*, Word& Key, TShiftState) {
    if (Key != VK_RETURN) return;
    // The confirmation box has to be enabled before the focus moves: SelectNext passes over
    // disabled controls, and the later boxes are off while this one has the focus.
    EnableBox(ed_pwd2, true);
    FocusNext(ed_pwd1);
}

// Enter did its work in KeyDown; the character itself would only beep.
void Tpwdchgform::ed_pwd1KeyPress(TObject*, char& Key) {
    if (Key == '\r') Key = 0;
}

// Enter moves on only when both texts match. Leaving the box by Tab or mouse skips this check, and
// the save compares again.
void Tpwdchgform::ed_pwd2KeyDown(TObject*, Word& Key, TShiftState) {
    if (Key != VK_RETURN) return;
    if (ed_pwd2->Text() != ed_pwd1->Text()) {
        RefuseMismatch();
        return;
    }
    FocusNext(ed_pwd2);
}

void Tpwdchgform::ed_pwd2KeyPress(TObject*, char& Key) {
    if (Key == '\r') Key = 0;
}

void Tpwdchgform::ed_usernameKeyPress(TObject*, char& Key) {
    if (Key != '\r') return;
    Key = 0;
    FocusNext(ed_username);
}

// The first character typed here turns the save button on. Enter saves directly, even in an empty
// box, where RefuseEmpty then stops it.
void Tpwdchgform::ed_userexplainKeyPress(TObject* Sender, char& Key) {
    SpeedButton1->SetEnabled(true);
    if (Key != '\r') return;
    Key = 0;
    SpeedButton1Click(Sender);
}

void Tpwdchgform::RefuseMismatch() {
    Application->MessageBox(MismatchText, MismatchCaption, MB_OK | MB_ICONSTOP);
    ed_pwd2->SetText("");
    ed_pwd2->SetFocus();
}

bool Tpwdchgform::RefuseEmpty(TEdit* box, const AnsiString& message) {
    // The text is not trimmed, so a single space counts as filled.
    if (!box->Text().empty()) return false;
    Application->MessageBox(message, SaveErrorCaption, MB_OK | MB_ICONSTOP);
    box->SetFocus();
    return true;
}

// ---- Buttons --------------------------------------------------------------------------------
void Tpwdchgform::SpeedButton1Click(TObject*) {
    // The question comes before the checks: Cancel leaves the boxes and the settings file as they
    // were.
    if (Application->MessageBox("암호가 변경되었습니다", "저장", MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    if (RefuseEmpty(ed_pwd2, "사용자 암호를 입력하세요")) return;
    if (RefuseEmpty(ed_username, "사용자 이름을 입력하세요")) return;
    if (RefuseEmpty(ed_userexplain, "사용자 설명을 입력하세요")) return;
    // Whatever key or button saves, the confirmation must match what was typed first.
    if (ed_pwd2->Text() != ed_pwd1->Text()) {
        RefuseMismatch();
        return;
    }
    // A password the settings file cannot hold would lock the user out at the next log-in.
    const AnsiString problem = CheckPasswordInput(ed_pwd2->Text());
    // An empty problem text means the password is accepted. Otherwise both password boxes are
    // emptied and the entry begins again at the first, while the name and description stay.
    if (!problem.empty()) {
        Application->MessageBox(problem, SaveErrorCaption, MB_OK | MB_ICONSTOP);
        ed_pwd1->SetText("");
        ed_pwd2->SetText("");
        ed_pwd1->SetFocus();
        return;
    }

    // Every check has passed by now, so a refusal above leaves the three stored values untouched.
    WriteIni(VEDivIniFile, iniPassword, EncodePassword(ed_pwd2->Text()));
    WriteIni(VEDivIniFile, iniUserName, ed_username->Text());
    WriteIni(VEDivIniFile, iniUserExplain, ed_userexplain->Text());

    for (TEdit* e : {ed_pwd1, ed_pwd2, ed_username, ed_userexplain}) e->SetText("");
    ed_pwd1->SetFocus();
    SpeedButton1->SetEnabled(false);
    Close();
}

void Tpwdchgform::SpeedButton2Click(TObject*) {
    ShowWebPanel(true);
    Close();
}

// Asks nothing beforehand and checks nothing: the name and description are stored as they stand,
// so boxes left blank replace what was stored. The message comes after the writes.
void Tpwdchgform::SeSkinButton1Click(TObject*) {
    WriteIni(VEDivIniFile, iniPassword, "");
    WriteIni(VEDivIniFile, iniUserName, ed_username->Text());
    WriteIni(VEDivIniFile, iniUserExplain, ed_userexplain->Text());
    Application->MessageBox("암호 사용 안함 확인~!", "저장", MB_OK | MB_ICONWARNING);
    Close();
}

// caFree has the form destroyed once it is closed, which runs the destructor and releases Screen's
// event.
void Tpwdchgform::FormClose(TObject*, TCloseAction& Action) { Action = caFree; }
