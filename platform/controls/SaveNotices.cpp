// zv: utf-8 literals
// The journal's words reach the window's thread through its event loop: an open may run on any
// thread, and a box inside it would stop the open half-way.
#include <QCoreApplication>
#include <QMetaObject>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "platform/controls/Forms.h"
#include "platform/controls/SaveNotices.h"
#include "platform/rtl/SaveJournal.h"
#include "platform/system/Windows.h"

namespace {

// Made on first use, never destroyed: an open at exit may still say something.
std::mutex& PendingMutex() {
    static std::mutex& m = *new std::mutex;
    return m;
}
std::vector<std::string>& Pending() {
    static std::vector<std::string>& p = *new std::vector<std::string>;
    return p;
}
bool gPosted = false;   // a turn of the loop will show what is pending (under the mutex)
bool gShowing = false;  // a box is up (window's thread only): what comes meanwhile follows it

std::string TakePending() {
    std::lock_guard<std::mutex> hold(PendingMutex());
    gPosted = false;
    std::string text;
    for (std::string t : Pending()) {
        while (!t.empty() && t.back() == ' ') t.pop_back();
        if (!text.empty()) text += "\n\n";
        text += t;
    }
    Pending().clear();
    return text;
}

void ShowPending() {
    if (gShowing) return;
    for (std::string text = TakePending(); !text.empty(); text = TakePending()) {
        if (!Application) {
            std::fprintf(stderr, "%s\n", text.c_str());
            continue;
        }
        gShowing = true;
        Application->MessageBox(text, SaveNoticeCaption(), MB_OK | MB_ICONWARNING);
        gShowing = false;
    }
}

void Said(const std::string& text) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return;
    }
    std::lock_guard<std::mutex> hold(PendingMutex());
    Pending().push_back(text);
    if (gPosted) return;
    gPosted = true;
    QMetaObject::invokeMethod(app, &ShowPending, Qt::QueuedConnection);
}

}  // namespace

void SaveNoticesStartUp() { savejournal::SetSayHook(&Said); }

void SaveNoticesShutDown() {
    savejournal::SetSayHook(nullptr);
    const std::string text = TakePending();
    if (!text.empty()) std::fprintf(stderr, "%s\n", text.c_str());
}
