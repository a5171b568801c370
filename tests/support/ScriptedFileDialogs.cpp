/*
 * Stands in for the file-dialog service from construction to destruction, answering each dialog
 * from a queue and then putting the previous service back.
 */
#include "tests/support/ScriptedFileDialogs.h"

namespace zvtest {

TScriptedFileDialogs::TScriptedFileDialogs() : previous_(SetFileDialogService(this)) {}
TScriptedFileDialogs::~TScriptedFileDialogs() { SetFileDialogService(previous_); }

bool TScriptedFileDialogs::Execute(TFileDialogRequest& request) {
    Requests.push_back(request);
    if (WhileOpen) WhileOpen();
    if (choices_.empty()) return false;
    std::vector<AnsiString> files = std::move(choices_.front());
    choices_.pop_front();
    // An empty choice is used up too, and leaves the request's names as they were.
    if (files.empty()) return false;
    request.FileName = files.front();
    request.Files = std::move(files);
    return true;
}

}  // namespace zvtest
