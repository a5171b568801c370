// The texts of the message dialogs. Kept free of Qt headers so that its literals are CP949.
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"

namespace {
// The letters press their buttons (Enter and Escape serve OK and Cancel). The answers are
// the modal results, which the box's IDs are too. Constants: no code runs for them before
// main or at exit.
struct TButtonText {
    const char* Text;
    int Id;
    operator TMessageBoxButton() const { return {Text, Id}; }
};
constexpr TButtonText kOk{"확인", IDOK}, kCancel{"취소", IDCANCEL}, kYes{"예(&Y)", IDYES},
    kNo{"아니오(&N)", IDNO}, kAbort{"중단(&A)", IDABORT}, kRetry{"다시 시도(&R)", IDRETRY},
    kIgnore{"무시(&I)", IDIGNORE}, kAll{"모두(&L)", mrAll}, kNoToAll{"모두 아니오(&O)", mrNoToAll},
    kYesToAll{"모두 예(&A)", mrYesToAll}, kHelp{"도움말(&H)", 0};
}  // namespace

std::vector<TMessageBoxButton> MessageDlgButtons(TMsgDlgButtons Buttons) {
    // In the order of TMsgDlgBtn.
    const TButtonText* const texts[] = {&kYes, &kNo, &kOk, &kCancel, &kAbort, &kRetry, &kIgnore,
                                        &kAll, &kNoToAll, &kYesToAll, &kHelp};
    std::vector<TMessageBoxButton> out;
    for (int b = mbYes; b <= mbHelp; ++b)
        if (Buttons.Contains(TMsgDlgBtn(b))) out.push_back(*texts[b]);
    return out;
}

std::vector<TMessageBoxButton> MessageBoxButtons(unsigned flags) {
    switch (flags & 0xF) {
    case MB_OKCANCEL: return {kOk, kCancel};
    case MB_ABORTRETRYIGNORE: return {kAbort, kRetry, kIgnore};
    case MB_YESNOCANCEL: return {kYes, kNo, kCancel};
    case MB_YESNO: return {kYes, kNo};
    case MB_RETRYCANCEL: return {kRetry, kCancel};
    default: return {kOk};
    }
}

AnsiString MessageDlgCaption(TMsgDlgType t) {
    switch (t) {
    case mtWarning: return "Warning";
    case mtError: return "Error";
    case mtInformation: return "Information";
    case mtConfirmation: return "Confirm";
    default: return AnsiString();
    }
}

AnsiString FileNotFoundText(const AnsiString& name) {
    return name + "\n파일을 찾을 수 없습니다.\n파일 이름을 확인한 뒤 다시 고르세요.";
}

AnsiString FolderNotFoundText(const AnsiString& folder) {
    return folder + "\n폴더를 찾을 수 없습니다.\n폴더 이름을 확인한 뒤 다시 고르세요.";
}
