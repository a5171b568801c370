// Message boxes through the replaceable dialog service.
#include <algorithm>
#include <cstdio>

#include "platform/system/Windows.h"

namespace {

// Until the windowing layer installs its own, a box is a line on standard error and the
// answer is the first button, so a headless run never blocks.
class TStderrDialogs : public IDialogService {
public:
    int MessageBox(const AnsiString& text, const AnsiString& caption, unsigned flags) override {
        std::fprintf(stderr, "[%s] %s\n", cp949::ToUtf8(caption).c_str(),
                     cp949::ToUtf8(text).c_str());
        std::fflush(stderr);
        switch (flags & 0xF) {
        case MB_ABORTRETRYIGNORE: return IDABORT;
        case MB_YESNOCANCEL:
        case MB_YESNO: return IDYES;
        case MB_RETRYCANCEL: return IDRETRY;
        default: return IDOK;  // MB_OK, MB_OKCANCEL
        }
    }
};

TStderrDialogs& DefaultDialogs() {
    static TStderrDialogs d;
    return d;
}

IDialogService* g_dialogs = nullptr;  // nullptr: the default

}  // namespace

int IDialogService::ButtonBox(const AnsiString& text, const AnsiString& caption, unsigned flags,
                              const std::vector<TBoxButton>& buttons, int, int) {
    auto has = [&](int id) {
        return std::any_of(buttons.begin(), buttons.end(), [id](const TBoxButton& b) { return b.Id == id; });
    };
    unsigned type = MB_OK;
    if (has(IDYES) && has(IDNO) && has(IDCANCEL)) type = MB_YESNOCANCEL;
    else if (has(IDYES) && has(IDNO)) type = MB_YESNO;
    else if (has(IDABORT) && has(IDRETRY) && has(IDIGNORE)) type = MB_ABORTRETRYIGNORE;
    else if (has(IDRETRY) && has(IDCANCEL)) type = MB_RETRYCANCEL;
    else if (has(IDOK) && has(IDCANCEL)) type = MB_OKCANCEL;
    return MessageBox(text, caption, (flags & ~0xFu) | type);
}

IDialogService& Dialogs() { return g_dialogs ? *g_dialogs : DefaultDialogs(); }

IDialogService* SetDialogService(IDialogService* s) {
    IDialogService* previous = g_dialogs;
    g_dialogs = s;
    return previous;
}

int MessageBox(void*, const AnsiString& text, const AnsiString& caption, unsigned flags) {
    return Dialogs().MessageBox(text, caption, flags);
}
