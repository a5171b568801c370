// zv: utf-8 literals
// The journal's words reach the window's thread through its event loop: an open may run on any
// thread, and a box inside it would stop the open half-way.
#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/controls/Forms.h"
#include "platform/controls/SaveNotices.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/FileLock.h"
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
// Every notice said this run (under the mutex): one that comes again is not shown again.
std::set<std::string>& Said() {
    static std::set<std::string>& s = *new std::set<std::string>;
    return s;
}
bool gPosted = false;   // a turn of the loop will show what is pending (under the mutex)
bool gShowing = false;  // a box is up (window's thread only): what comes meanwhile follows it
bool gHeld = false;     // the start holds the boxes (under the mutex)

void ShowPending();

// Under the mutex: a turn of the loop is asked to show what is pending.
void PostLocked() {
    QCoreApplication* app = QCoreApplication::instance();
    if (gPosted || gHeld || Pending().empty() || !app) return;
    gPosted = true;
    QMetaObject::invokeMethod(app, &ShowPending, Qt::QueuedConnection);
}

std::string Joined(const std::vector<std::string>& notices, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to; ++i) {
        if (!text.empty()) text += "\n\n";
        text += notices[i];
    }
    return text;
}

// A notice as the box shows it: one of thousands of sentences (an open that met as many
// planted journals) would make the box's text a heavy scroll of names.
std::string Shown(const std::string& notice) {
    if (notice.size() <= kSaveNoticeBytes) return notice;
    std::size_t at = 0;
    while (at < notice.size()) {
        const std::size_t next = at + std::max<std::size_t>(cp949::CharLength(notice, at), 1);
        if (next > kSaveNoticeBytes) break;
        at = next;
    }
    return notice.substr(0, at) + SaveNoticeCutMark();
}

// What is pending, as one box says it, and what the box leaves out (for standard error);
// empty when nothing is pending, or while a wait is under way (shown once it is over).
bool TakePending(std::string& text, std::string& left) {
    std::lock_guard<std::mutex> hold(PendingMutex());
    gPosted = false;
    if (gHeld || Pending().empty() || filewait::UnderWay()) return false;
    const std::vector<std::string> notices = std::move(Pending());
    Pending().clear();
    const std::size_t shown = std::min<std::size_t>(notices.size(), kSaveNoticesShown);
    std::vector<std::string> inBox;
    for (std::size_t i = 0; i < shown; ++i) {
        inBox.push_back(Shown(notices[i]));
        if (inBox.back().size() != notices[i].size()) left += notices[i] + "\n\n";
    }
    text = Joined(inBox, 0, shown);
    left += Joined(notices, shown, notices.size());
    if (shown < notices.size()) text += "\n\n" + SaveNoticesMore(int(notices.size() - shown));
    return true;
}

void ShowPending() {
    if (gShowing) return;
    for (std::string text, left; TakePending(text, left);) {
        // What the box leaves out is not lost: it goes where an administrator finds it.
        if (!left.empty()) std::fprintf(stderr, "%s\n", left.c_str());
        if (!Application) {
            std::fprintf(stderr, "%s\n", text.c_str());
            continue;
        }
        gShowing = true;
        Application->MessageBox(text, SaveNoticeCaption(), MB_OK | MB_ICONWARNING);
        gShowing = false;
    }
}

void AllWaitsOver() {
    std::lock_guard<std::mutex> hold(PendingMutex());
    PostLocked();
}

}  // namespace

void SaveNoticesSay(const std::string& text) {
    std::vector<std::string> notices;
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::size_t first = at, last = end;
        while (first < last && (text[first] == ' ' || text[first] == '\r')) ++first;
        while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\r')) --last;
        if (last > first) notices.push_back(text.substr(first, last - first));
        at = end + 1;
    }
    if (!QCoreApplication::instance()) {
        std::lock_guard<std::mutex> hold(PendingMutex());
        for (const std::string& n : notices)
            if (Said().insert(n).second) std::fprintf(stderr, "%s\n", n.c_str());
        return;
    }
    std::lock_guard<std::mutex> hold(PendingMutex());
    for (std::string& n : notices)
        if (Said().insert(n).second) Pending().push_back(std::move(n));
    PostLocked();
}

void SaveNoticesHold() {
    std::lock_guard<std::mutex> hold(PendingMutex());
    gHeld = true;
}

void SaveNoticesRelease() {
    std::lock_guard<std::mutex> hold(PendingMutex());
    gHeld = false;
    PostLocked();
}

void SaveNoticesStartUp() {
    savejournal::SetSayHook(&SaveNoticesSay);
    filewait::SetAllOver(&AllWaitsOver);
}

void SaveNoticesShutDown() {
    savejournal::SetSayHook(nullptr);
    filewait::SetAllOver(nullptr);
    std::lock_guard<std::mutex> hold(PendingMutex());
    gHeld = false;
    const std::string text = Joined(Pending(), 0, Pending().size());
    Pending().clear();
    if (!text.empty()) std::fprintf(stderr, "%s\n", text.c_str());
}
