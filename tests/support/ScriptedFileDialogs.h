#pragma once
// A scripted file-dialog service: each dialog takes the next queued choice (none queued: the
// user cancels) and is recorded as it was asked.
#include <deque>
#include <functional>
#include <vector>

#include "platform/controls/Dialogs.h"

namespace zvtest {

class TScriptedFileDialogs : public IFileDialogService {
public:
    TScriptedFileDialogs();
    ~TScriptedFileDialogs() override;
    // The names chosen in the next dialog (the first is its FileName); empty: cancelled.
    void QueueChoice(std::vector<AnsiString> files) { choices_.push_back(std::move(files)); }
    bool Execute(TFileDialogRequest& request) override;

    std::vector<TFileDialogRequest> Requests;  // as asked
    std::function<void()> WhileOpen;           // runs while a dialog is open

private:
    std::deque<std::vector<AnsiString>> choices_;
    IFileDialogService* previous_;
};

}  // namespace zvtest
