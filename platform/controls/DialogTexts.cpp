// The texts of the message dialogs. Kept free of Qt headers so that its literals are CP949.
#include "platform/controls/Dialogs.h"

std::vector<TMessageBoxButton> MessageBoxButtons(unsigned flags) {
    // The letters press their buttons (Enter and Escape serve OK and Cancel).
    const TMessageBoxButton ok{"확인", IDOK}, cancel{"취소", IDCANCEL}, yes{"예(&Y)", IDYES},
        no{"아니오(&N)", IDNO}, abort{"중단(&A)", IDABORT}, retry{"다시 시도(&R)", IDRETRY},
        ignore{"무시(&I)", IDIGNORE};
    switch (flags & 0xF) {
    case MB_OKCANCEL: return {ok, cancel};
    case MB_ABORTRETRYIGNORE: return {abort, retry, ignore};
    case MB_YESNOCANCEL: return {yes, no, cancel};
    case MB_YESNO: return {yes, no};
    case MB_RETRYCANCEL: return {retry, cancel};
    default: return {ok};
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
