/*
 * Holds the pictures that marked-up text refers to, fetches them by address, animates them, and
 * shows one in a control of its own. A picture loads at once from a local address or starts a
 * worker thread for a remote one. The thread passes progress and the result back through
 * Synchronize, and picture and thread hold raw pointers to each other, each cleared when the other
 * side ends. Animation is driven from outside: repeated Animate calls on a collection or cache
 * step every picture, and a true result means some picture changed frame. FindHTMLPicture chooses
 * between named pictures and cached addresses.
 */
#include "controls/PictureContainer.h"

#include <algorithm>

#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/Version.h"
#include "platform/system/Download.h"

// ---- THTMLPicture -----------------------------------------------------------------------
THTMLPicture::THTMLPicture() { frame_ = 1; }

THTMLPicture::~THTMLPicture() {
    // The thread may outlive the picture, so it loses its back pointer here and later callbacks
    // find null and return. Terminate makes the next progress callback stop the transfer.
    if (download_) {
        download_->picture_ = nullptr;
        download_->Terminate();
    }
}

// Resets the animation clock and frame before taking the data, so the old picture's timing does
// not carry over to the new one.
void THTMLPicture::Assign(TPersistent* Source) {
    nextSwitch_ = -1;
    stepCount_ = -1;
    SetFrame(1);
    AssignData(Source);
}

void THTMLPicture::Draw(TCanvas* canvas, const TRect& r) {
    if (Empty() || !Decoded()) return;
    if (Stretch()) {
        Render(canvas, r);
        return;
    }
    // HIMETRIC units are 2540 to the inch, so a width of 5080 on a 96 dpi canvas gives 192 pixels.
    // Unstretched drawing uses only the left and top of r.
    const int w = MulDiv(Decoded()->HimetricWidth(), GetDeviceCaps(canvas, LOGPIXELSX), 2540);
    const int h = MulDiv(Decoded()->HimetricHeight(), GetDeviceCaps(canvas, LOGPIXELSY), 2540);
    Render(canvas, TRect{r.Left, r.Top, r.Left + w, r.Top + h});
}

void THTMLPicture::LoadFromResourceName(HINSTANCE, const AnsiString& ResName) {
    LoadResourceIfPresent(ResName);
}

void THTMLPicture::LoadFromURL(const AnsiString& url) {
    if (LoadFromLocalURL(url, url_)) return;
    // Without asynchronous_ the address is only recorded here and no thread starts. With it, a
    // call made while a download is running is ignored.
    if (!asynchronous_) {
        downloadUrl_ = url;
        url_ = url;
    } else if (!downloadBusy_) {
        downloadUrl_ = url;
        downloadBusy_ = true;
        // Must come before the thread is created: the thread starts in its own constructor and
        // ends with the matching DownloadWorkEnds. downloadUrl_ must be set by then too, as that
        // constructor reads it.
        DownloadWorkBegins();
        download_ = new TDownLoadThread(this);
    }
}

void THTMLPicture::DownloadDone(const TDownloadResult& result) {
    // Cleared before any event fires, so a handler can already start another download and the
    // destructor no longer reaches for a thread that frees itself.
    download_ = nullptr;
    downloadBusy_ = false;
    if (!result.Ok) {
        // A cancel that the picture's handler asked for is no error.
        if (!result.Cancelled) DownLoadError(result.Error);
        return;
    }
    // Bytes that arrived but cannot be taken as a picture leave it marked empty and are reported
    // through the same event as a failed transfer.
    try {
        TakeData(result.Bytes);
    } catch (const Exception& e) {
        empty_ = true;
        DownLoadError(e.Message());
        return;
    }
    Changed();
    DownLoadComplete();
}

// ---- TDownLoadThread --------------------------------------------------------------------
TDownLoadThread::TDownLoadThread(THTMLPicture* Picture) : picture_(Picture), url_(Picture->DownloadURL()) {
    FreeOnTerminate = true;
    Start();
}

// The picture is touched only in the GUI thread, where it may also have gone meanwhile, and
// not at all once the end of the process stopped the download.
void TDownLoadThread::Execute() {
    // Last of all, also when a handler raised: the end of the process waits for it.
    auto ended = ScopeExit([] { DownloadWorkEnds(); });
    const TDownloadResult result = DownloadURL(url_, [this](Int64 received, Int64 total) {
        bool cancel = false;
        // Synchronize waits for the GUI thread, so cancel is set by the time it is read below.
        Synchronize([&] {
            if (!picture_ || DownloadsStopped()) return;
            // Negative counts are held at 0, since the cast to unsigned would turn them into huge
            // sizes.
            picture_->DownLoadProgress(Cardinal(std::max<Int64>(received, 0)), Cardinal(std::max<Int64>(total, 0)));
            picture_->DownLoadCancel(cancel);
        });
        return !cancel && !Terminated();
    });
    Synchronize([&] {
        if (!picture_ || DownloadsStopped()) return;
        picture_->DownloadDone(result);
    });
}

// Moves only the frame number, wrapping to 1 after the last; the caller has to call LoadPicture to
// get the frame's image.
void THTMLPicture::FrameNext() {
    frame_ = frame_ + 1 <= CachedFrameCount() ? frame_ + 1 : 1;
}

void THTMLPicture::FramePrev() {
    frame_ = frame_ > 1 ? frame_ - 1 : CachedFrameCount();
}

bool THTMLPicture::Step() {
    // The cached count only: a picture nobody counted does not animate.
    if (CachedFrameCount() < 2 || Empty()) return false;
    bool changed = false;
    if (nextSwitch_ == -1) GetFrameTime(frame_);
    // Each call counts as 10 units of frame time. With nextSwitch_ at 99 the switch comes at
    // stepCount_ 10; if the new frame lasts 50, the next is due at 149, reached at stepCount_ 15.
    if (stepCount_ * 10 >= nextSwitch_) {
        FrameNext();
        LoadPicture();
        nextSwitch_ += GetFrameTime(frame_);
        changed = true;
    }
    ++stepCount_;
    return changed;
}

void THTMLPicture::DownLoadError(const AnsiString& err) {
    if (OnDownLoadError) OnDownLoadError(this, err);
}
void THTMLPicture::DownLoadComplete() {
    if (OnDownLoadComplete) OnDownLoadComplete(this);
}
void THTMLPicture::DownLoadCancel(bool& Cancel) {
    if (OnDownLoadCancel) OnDownLoadCancel(this, Cancel);
}
void THTMLPicture::DownLoadProgress(Cardinal dwSize, Cardinal dwTotSize) {
    if (OnDownLoadProgress) OnDownLoadProgress(this, dwSize, dwTotSize);
}

// ---- TPictureItem, TPictureCollection ---------------------------------------------------
TPictureItem::TPictureItem(TCollection* Collection)
    : TCollectionItem(Collection), picture_(std::make_unique<THTMLPicture>()) {}
TPictureItem::~TPictureItem() = default;

void TPictureItem::Assign(TPersistent* Source) {
    auto* item = dynamic_cast<TPictureItem*>(Source);
    // A null source ends here too, because the cast yields null for it.
    if (!item) throw EInvalidCast("Invalid class typecast");
    name_ = item->name_;
    tag_ = item->tag_;
    picture_->Assign(item->picture_.get());
}

// The factory makes every item a TPictureItem, which the static casts below rely on.
TPictureCollection::TPictureCollection(TComponent* AOwner)
    : TCollection([](TCollection* c) { return new TPictureItem(c); }), owner_(AOwner) {}

TPictureItem* TPictureCollection::Add() { return static_cast<TPictureItem*>(TCollection::Add()); }
TPictureItem* TPictureCollection::Insert(int index) {
    return static_cast<TPictureItem*>(TCollection::Insert(index));
}
TPictureItem* TPictureCollection::Items(int index) const {
    return static_cast<TPictureItem*>(TCollection::Items(index));
}
void TPictureCollection::SetItems(int index, TPictureItem* value) { Items(index)->Assign(value); }

bool TPictureCollection::Animate() {
    bool changed = false;
    // Step stands before the ||, so a picture that changed does not keep later ones from being
    // stepped.
    for (int i = 0; i < Count(); ++i) changed = Items(i)->Picture()->Step() || changed;
    return changed;
}

// ---- TPictureContainer ------------------------------------------------------------------
TPictureContainer::TPictureContainer(TComponent* AOwner)
    : TComponent(AOwner), items_(std::make_unique<TPictureCollection>(this)) {}
TPictureContainer::~TPictureContainer() = default;

// Ignores case, and the first of several equal names wins.
THTMLPicture* TPictureContainer::FindPicture(const AnsiString& name) {
    const AnsiString key = AnsiUpperCase(name);
    for (int i = 0; i < items_->Count(); ++i)
        if (AnsiUpperCase(items_->Items(i)->Name()) == key) return items_->Items(i)->Picture();
    return nullptr;
}

AnsiString TPictureContainer::Version() const { return VersionText(0x01000000); }

// ---- THTMLPictureCache ------------------------------------------------------------------
THTMLPictureCache::THTMLPictureCache() = default;
THTMLPictureCache::~THTMLPictureCache() = default;

THTMLPicture* THTMLPictureCache::GetPicture(int index) const {
    if (index < 0 || index >= Count()) RaiseFmt<EListError>("List index out of bounds (%d)", index);
    return pictures_[std::size_t(index)].get();
}

// The cache owns the picture. The pointer stays valid as the list grows, but not past
// ClearPictures.
THTMLPicture* THTMLPictureCache::AddPicture() {
    pictures_.push_back(std::make_unique<THTMLPicture>());
    return pictures_.back().get();
}

// Compares addresses exactly, case included.
THTMLPicture* THTMLPictureCache::FindPicture(const AnsiString& url) const {
    for (const auto& p : pictures_)
        if (p->URL() == url) return p.get();
    return nullptr;
}

void THTMLPictureCache::ClearPictures() { pictures_.clear(); }

bool THTMLPictureCache::Animate() {
    bool changed = false;
    for (const auto& p : pictures_) changed = p->Step() || changed;
    return changed;
}

// A name without a colon is looked up in the container, one with "://" in the cache, where a
// missing one is added. Anything else, such as "c:\a.bmp", gives null.
THTMLPicture* FindHTMLPicture(const AnsiString& name, TPictureContainer* container,
                              THTMLPictureCache* cache) {
    if (name.find(':') == AnsiString::npos) return container ? container->FindPicture(name) : nullptr;
    if (name.find("://") == AnsiString::npos || !cache) return nullptr;
    if (THTMLPicture* found = cache->FindPicture(name)) return found;
    THTMLPicture* added = cache->AddPicture();
    // Synchronous mode makes LoadFromURL record the address at once, so the lookup below can match
    // it.
    added->SetAsynchronous(false);
    added->LoadFromURL(name);
    return cache->FindPicture(name);
}

// ---- THTMLImage -------------------------------------------------------------------------
THTMLImage::THTMLImage(TComponent* AOwner)
    : TGraphicControl(AOwner), picture_(std::make_unique<THTMLPicture>()) {
    SetBounds(Left(), Top(), 100, 100);
    // The handlers capture this, which holds because the control owns the picture. Download events
    // are passed on with the control as sender.
    picture_->OnChange = [this](TObject*) { Invalidate(); };
    picture_->OnDownLoadError = [this](TObject*, const AnsiString& err) {
        if (OnDownLoadError) OnDownLoadError(this, err);
    };
    picture_->OnDownLoadComplete = [this](TObject*) {
        if (OnDownLoadComplete) OnDownLoadComplete(this);
    };
    picture_->OnDownLoadCancel = [this](TObject*, bool& Cancel) {
        if (OnDownLoadCancel) OnDownLoadCancel(this, Cancel);
    };
    picture_->OnDownLoadProgress = [this](TObject*, Cardinal size, Cardinal total) {
        if (OnDownLoadProgress) OnDownLoadProgress(this, size, total);
    };
}

THTMLImage::~THTMLImage() = default;

void THTMLImage::SetHTMLPicture(THTMLPicture* p) {
    // Assigns into the existing picture object, so the handlers set in the constructor stay
    // connected.
    picture_->Assign(p);
    Invalidate();
}

void THTMLImage::SetPicturePosition(TPicturePosition v) {
    if (v == position_) return;
    position_ = v;
    Invalidate();
}

void THTMLImage::DoLoaded() {
    TGraphicControl::DoLoaded();
    picture_->SetPixelsPerInch(GetDeviceCaps(Canvas(), LOGPIXELSX), GetDeviceCaps(Canvas(), LOGPIXELSY));
}

void THTMLImage::Paint() {
    if (picture_->Empty()) return;
    const int W = Width(), H = Height();
    const int w = picture_->Width(), h = picture_->Height();
    TCanvas* c = Canvas();
    switch (position_) {
        case bpTopLeft: c->Draw(0, 0, picture_.get()); break;
        // The offsets are held at 0 or more, so a picture larger than the control keeps its top
        // left corner visible. Centred, a width of 40 in 100 starts at 30, and 140 in 100 starts
        // at 0.
        case bpTopRight: c->Draw(std::max(0, W - w), 0, picture_.get()); break;
        case bpBottomLeft: c->Draw(0, std::max(0, H - h), picture_.get()); break;
        case bpBottomRight: c->Draw(std::max(0, W - w), std::max(0, H - h), picture_.get()); break;
        case bpCenter: c->Draw(std::max(0, W - w) / 2, std::max(0, H - h) / 2, picture_.get()); break;
        case bpTiled: TileGraphic(c, picture_.get(), w, h, W, H); break;
        case bpStretched: c->StretchDraw(TRect{0, 0, W, H}, picture_.get()); break;
    }
}
