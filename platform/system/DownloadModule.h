#pragma once
// The downloads' network side lives in a module of its own, loaded on the first download: a
// process that never downloads (a grid import, a print) never maps the toolkit's network
// library and the libraries it brings, which every start would pay for. Both sides include
// this header and are built by one compiler, so plain C++ types cross between them.
#include <vector>

#include "platform/system/Download.h"

// What the program learns of a transfer, in the transfer's thread.
class TDownloadWatch {
public:
    // The transfer has begun; false: give it up at once (the process is ending).
    virtual bool Begun(void* Transfer) = 0;
    // Its loop has ended; true when the end of the process gave it up.
    virtual bool Over(void* Transfer) = 0;

protected:
    ~TDownloadWatch() = default;
};

struct TDownloadModule {
    // Readies the toolkit's network side, in the GUI thread.
    void (*Warm)();
    // One transfer of a checked web address in the calling thread. Fills Result's Status and
    // Ok and Bytes, or Error, or Cancelled (an Error only when Progress cancelled).
    void (*Fetch)(const AnsiString& URL, const TDownloadProgress& Progress, int TimeoutMs, TDownloadWatch& Watch,
                  TDownloadResult& Result);
    // Stops a transfer that Begun named, from any thread: its loop ends.
    void (*Abort)(void* Transfer);
};

// The module's one entry, looked up by this name.
#define ZV_DOWNLOAD_MODULE_ENTRY "ZvDownloadModule"
extern "C" const TDownloadModule* ZvDownloadModule();

// Where the program looks for the module (ModulePlaces).
std::vector<AnsiString> DownloadModulePlaces();
// The module from the first place that holds one; nullptr and the reason in Error otherwise.
const TDownloadModule* LoadDownloadModule(const std::vector<AnsiString>& Places, AnsiString& Error);
// DownloadURL with the module given: a null Module fails the download, saying LoadError.
TDownloadResult DownloadWith(const TDownloadModule* Module, const AnsiString& LoadError, const AnsiString& URL,
                             const TDownloadProgress& Progress, int TimeoutMs);
