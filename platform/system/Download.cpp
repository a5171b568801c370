// zv: utf-8 literals
#include "platform/system/Download.h"

#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/classes/Classes.h"
#include "platform/system/DownloadModule.h"
#include "platform/system/Modules.h"

namespace {
// A DownloadURL in progress, in its thread's loop.
struct TActiveDownload {
    const TDownloadModule* Module = nullptr;
    void* Transfer = nullptr;
    bool Stopped = false;  // given up because the process ends
};

// Never freed: the end of the process still reads it after the statics of this unit.
struct TDownloads {
    std::mutex Lock;
    std::vector<TActiveDownload*> Active;
    int Works = 0;
    bool Ending = false;
};

TDownloads& Downloads() {
    static auto* d = new TDownloads;
    return *d;
}

// Waits this long at most for the downloads to end: an abort ends a transfer at once, so
// only a thread stuck elsewhere keeps the process from ending, and not for long.
constexpr UInt64 kStopWaitMs = 3000;

constexpr const char* StoppedText = "Download stopped: the program is ending";
constexpr const char* ModuleName = "libzv_download.so";

// The module of this process, loaded once, by the first download.
const TModuleTable<TDownloadModule>& TheModule() {
    static const TModuleTable<TDownloadModule> loaded = [] {
        TModuleTable<TDownloadModule> m;
        m.Table = LoadDownloadModule(DownloadModulePlaces(), m.Error);
        return m;
    }();
    return loaded;
}

// Registers a transfer with the end of the process, which may give it up.
class TActiveWatch final : public TDownloadWatch {
public:
    explicit TActiveWatch(const TDownloadModule* Module) { active_.Module = Module; }
    bool Begun(void* Transfer) override {
        // What the first request built beyond the warm-up is torn down after the handler,
        // too: handlers run in the reverse order of their registration.
        static std::once_flag again;
        std::call_once(again, [] { std::atexit(StopDownloads); });
        TDownloads& d = Downloads();
        std::lock_guard<std::mutex> hold(d.Lock);
        active_.Transfer = Transfer;
        if (d.Ending) active_.Stopped = true;
        else d.Active.push_back(&active_);
        return !active_.Stopped;
    }
    bool Over(void*) override {
        TDownloads& d = Downloads();
        std::lock_guard<std::mutex> hold(d.Lock);
        std::erase(d.Active, &active_);
        return active_.Stopped;
    }

private:
    TActiveDownload active_;
};

// Fills Result and says true when URL is no web address or the process is ending.
bool Refused(const AnsiString& URL, TDownloadResult& Result) {
    const QUrl url(QString::fromUtf8(URL.data(), qsizetype(URL.size())));
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        Result.Error = "Not a web address: " + URL;
        return true;
    }
    std::lock_guard<std::mutex> hold(Downloads().Lock);
    if (Downloads().Ending) {
        Result.Cancelled = true;
        Result.Error = StoppedText;
        return true;
    }
    return false;
}

}  // namespace

std::vector<AnsiString> DownloadModulePlaces() {
    return ModulePlaces(ModuleName);
}

const TDownloadModule* LoadDownloadModule(const std::vector<AnsiString>& Places, AnsiString& Error) {
    TModuleTable<TDownloadModule> m = LoadModuleTable<TDownloadModule>(Places, ZV_DOWNLOAD_MODULE_ENTRY, ModuleName);
    Error = m.Error;
    return m.Table;
}

void DownloadWorkBegins() {
    TDownloads& d = Downloads();
    static const bool ready = [] {
        // The toolkit's network side, made here, is then older than the exit's handler and
        // torn down after it (handlers and statics go in the reverse order of their making).
        if (const TDownloadModule* m = TheModule().Table) m->Warm();
        std::atexit(StopDownloads);
        return true;
    }();
    (void)ready;
    std::lock_guard<std::mutex> hold(d.Lock);
    ++d.Works;
}

void DownloadWorkEnds() {
    TDownloads& d = Downloads();
    bool ending;
    {
        std::lock_guard<std::mutex> hold(d.Lock);
        --d.Works;
        ending = d.Ending;
    }
    // The exit goes on without this thread, which must not meet the toolkit's teardown.
    if (ending)
        for (;;) ::pause();
}

void StopDownloads() {
    TDownloads& d = Downloads();
    {
        std::lock_guard<std::mutex> hold(d.Lock);
        d.Ending = true;
        for (TActiveDownload* a : d.Active) {
            a->Stopped = true;
            a->Module->Abort(a->Transfer);
        }
    }
    const UInt64 until = GetTickCount64() + kStopWaitMs;
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(d.Lock);
            if (d.Works <= 0 && d.Active.empty()) return;
        }
        if (GetTickCount64() >= until) return;
        // A thread may be waiting for this one to run its progress or its end.
        CheckSynchronize();
        ::usleep(1000);
    }
}

bool DownloadsStopped() {
    TDownloads& d = Downloads();
    std::lock_guard<std::mutex> hold(d.Lock);
    return d.Ending;
}

TDownloadResult DownloadWith(const TDownloadModule* Module, const AnsiString& LoadError, const AnsiString& URL,
                             const TDownloadProgress& Progress, int TimeoutMs) {
    TDownloadResult result;
    if (Refused(URL, result)) return result;
    if (!Module) {
        result.Error = "Download of " + URL + " failed: " + LoadError;
        return result;
    }
    TActiveWatch watch(Module);
    Module->Fetch(URL, Progress, TimeoutMs, watch, result);
    if (result.Cancelled && result.Error.empty()) result.Error = StoppedText;
    return result;
}

TDownloadResult DownloadURL(const AnsiString& URL, const TDownloadProgress& Progress, int TimeoutMs) {
    // What is refused anyway does not load the module.
    TDownloadResult refused;
    if (Refused(URL, refused)) return refused;
    const TModuleTable<TDownloadModule>& loaded = TheModule();
    return DownloadWith(loaded.Table, loaded.Error, URL, Progress, TimeoutMs);
}
