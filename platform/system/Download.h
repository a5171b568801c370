#pragma once
// Fetching what a web address names (http, https), for the units that load pictures and
// pages from the web. The toolkit's network classes do the work, in a module of the platform
// loaded on the first download (DownloadModule.h).
#include <functional>
#include <vector>

#include "platform/rtl/SysUtils.h"

struct TDownloadResult {
    bool Ok = false;
    bool Cancelled = false;  // Progress asked to stop
    int Status = 0;       // the HTTP status, 0 when no answer came
    AnsiString Error;     // English; empty when Ok
    std::vector<Byte> Bytes;
};

// Received and total bytes so far (total -1 while unknown); false cancels the transfer.
using TDownloadProgress = std::function<bool(Int64 Received, Int64 Total)>;

// Blocks the calling thread, which may be any thread, until the answer is complete, the
// transfer stalls for TimeoutMs, or Progress cancels. Redirects are followed unless they
// lead from https to http. Needs the application object to exist.
TDownloadResult DownloadURL(const AnsiString& URL, const TDownloadProgress& Progress, int TimeoutMs = 15000);

// The end of the process stops the downloads before it tears the toolkit down: what
// DownloadURL fetches then is given up (Cancelled), and the exit waits, running the threads'
// synchronized methods, until every thread that began a download work has ended it.
// DownloadWorkBegins, in the GUI thread before the thread starts, counts the thread in (the
// first readies the toolkit's network side, so that it outlives that wait);
// DownloadWorkEnds, the thread's last call, counts it out. A thread that ends its work once
// the process is ending is parked there until the process is gone.
void DownloadWorkBegins();
void DownloadWorkEnds();
// What the end of the process does; also for tests, in a process of their own.
void StopDownloads();
// True once the end of the process stopped the downloads: what a download thread still hands
// the GUI thread then is dropped, for the handlers it would run belong to an application that
// has gone (StopDownloads runs the threads' synchronized methods only to free the threads).
bool DownloadsStopped();
