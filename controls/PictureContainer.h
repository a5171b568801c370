#pragma once
// Pictures for the mini-HTML renderers: the picture container (named pictures kept with a
// form) and the picture cache (pictures named by URL, each loaded once), both holding
// THTMLPicture values; and THTMLImage, a control showing one of them.
#include <memory>
#include <vector>

#include "controls/PictureGraphic.h"
#include "platform/controls/Controls.h"

using TDownloadErrorEvent = std::function<void(TObject* Sender, const AnsiString& err)>;
using TDownloadCompleteEvent = std::function<void(TObject* Sender)>;
using TDownloadCancelEvent = std::function<void(TObject* Sender, bool& Cancel)>;
using TDownloadProgressEvent =
    std::function<void(TObject* Sender, Cardinal dwSize, Cardinal dwTotSize)>;

class TDownLoadThread;
struct TDownloadResult;

// Starts at frame 1; with Stretch off it draws at its natural size.
class THTMLPicture : public TPictureGraphic {
public:
    THTMLPicture();
    // A download still running goes on without the picture and is told to stop.
    ~THTMLPicture() override;
    AnsiString ClassName() const override { return "THTMLPicture"; }
    // Resets the frame state and shows frame 1 of the old data first, then copies.
    void Assign(TPersistent* Source) override;
    void Draw(TCanvas* canvas, const TRect& r) override;
    TGraphic* CreateNew() const override { return new THTMLPicture(); }
    // Silent when the resource does not exist.
    void LoadFromResourceName(HINSTANCE Instance, const AnsiString& ResName);

    // "RES://name" and "FILE://path" (prefix in any case) record the URL key and load;
    // any other address is recorded: as the URL key too with Asynchronous off (nothing
    // loads), and with it on as the download URL of a TDownLoadThread, unless one is busy.
    // The download's end loads the bytes and clears DownloadBusy in the GUI thread.
    void LoadFromURL(const AnsiString& url);
    const AnsiString& URL() const { return url_; }
    const AnsiString& DownloadURL() const { return downloadUrl_; }
    bool Asynchronous() const { return asynchronous_; }
    void SetAsynchronous(bool v) { asynchronous_ = v; }
    bool DownloadBusy() const { return downloadBusy_; }

    void FrameNext();
    void FramePrev();
    // One step of a host timer (a step stands for 100 ms); true when the frame changed.
    bool Step();

    void DownLoadError(const AnsiString& err);
    void DownLoadComplete();
    void DownLoadCancel(bool& Cancel);
    void DownLoadProgress(Cardinal dwSize, Cardinal dwTotSize);

    TDownloadErrorEvent OnDownLoadError;
    TDownloadCompleteEvent OnDownLoadComplete;
    TDownloadCancelEvent OnDownLoadCancel;
    TDownloadProgressEvent OnDownLoadProgress;

private:
    friend class TDownLoadThread;
    // In the GUI thread, at the end of the download.
    void DownloadDone(const TDownloadResult& result);
    AnsiString url_;
    AnsiString downloadUrl_;
    bool asynchronous_ = true;
    bool downloadBusy_ = false;
    TDownLoadThread* download_ = nullptr;
    int nextSwitch_ = -1;
    int stepCount_ = -1;
};

// Fetches a picture's download URL in a thread of its own and hands progress, cancellation,
// the bytes and errors to the picture in the GUI thread. Created running; it frees itself.
class TDownLoadThread : public TThread {
public:
    explicit TDownLoadThread(THTMLPicture* Picture);
    AnsiString ClassName() const override { return "TDownLoadThread"; }

protected:
    void Execute() override;

private:
    friend class THTMLPicture;
    THTMLPicture* picture_;  // cleared (in the GUI thread) when the picture goes first
    const AnsiString url_;
};

class TPictureItem : public TCollectionItem {
public:
    explicit TPictureItem(TCollection* Collection);
    ~TPictureItem() override;
    AnsiString ClassName() const override { return "TPictureItem"; }
    // Another TPictureItem only; anything else raises EInvalidCast.
    void Assign(TPersistent* Source) override;
    THTMLPicture* Picture() const { return picture_.get(); }
    void SetPicture(THTMLPicture* p) { picture_->Assign(p); }
    const AnsiString& Name() const { return name_; }
    void SetName(const AnsiString& v) { name_ = v; }
    int Tag() const { return tag_; }
    void SetTag(int v) { tag_ = v; }

private:
    std::unique_ptr<THTMLPicture> picture_;
    AnsiString name_;
    int tag_ = 0;
};

class TPictureCollection : public TCollection {
public:
    explicit TPictureCollection(TComponent* AOwner);
    AnsiString ClassName() const override { return "TPictureCollection"; }
    TComponent* GetOwner() const { return owner_; }
    TPictureItem* Add();
    TPictureItem* Insert(int index);
    TPictureItem* Items(int index) const;  // raises EListError out of range
    void SetItems(int index, TPictureItem* value);
    bool Animate();  // Step on every picture; true when one changed frame

private:
    TComponent* owner_;
};

class TPictureContainer : public TComponent {
public:
    explicit TPictureContainer(TComponent* AOwner);
    ~TPictureContainer() override;
    AnsiString ClassName() const override { return "TPictureContainer"; }
    TPictureCollection* Items() const { return items_.get(); }
    // The first item whose name is the same without regard to case; nullptr for none.
    virtual THTMLPicture* FindPicture(const AnsiString& name);
    AnsiString Version() const;
    void SetVersion(const AnsiString&) {}

private:
    std::unique_ptr<TPictureCollection> items_;
};

// Owns its pictures, in the order they were added.
class THTMLPictureCache {
public:
    THTMLPictureCache();
    ~THTMLPictureCache();
    int Count() const { return int(pictures_.size()); }
    THTMLPicture* GetPicture(int index) const;  // raises EListError out of range
    THTMLPicture* AddPicture();
    // The first picture whose URL key is exactly url; nullptr for none.
    THTMLPicture* FindPicture(const AnsiString& url) const;
    void ClearPictures();
    bool Animate();

private:
    std::vector<std::unique_ptr<THTMLPicture>> pictures_;
};

// The picture a name in mini-HTML stands for: a plain name from the container, an address
// from the cache (added and loaded once, without downloading). nullptr when there is none.
THTMLPicture* FindHTMLPicture(const AnsiString& name, TPictureContainer* container,
                              THTMLPictureCache* cache);

class THTMLImage : public TGraphicControl {
public:
    // Its own positions; the panel and the picture control have theirs under the same names.
    enum TPicturePosition {
        bpTopLeft, bpTopRight, bpBottomLeft, bpBottomRight, bpCenter, bpTiled, bpStretched
    };
    explicit THTMLImage(TComponent* AOwner);
    ~THTMLImage() override;
    AnsiString ClassName() const override { return "THTMLImage"; }
    THTMLPicture* HTMLPicture() const { return picture_.get(); }
    void SetHTMLPicture(THTMLPicture* p);
    TPicturePosition PicturePosition() const { return position_; }
    void SetPicturePosition(TPicturePosition v);


    TDownloadErrorEvent OnDownLoadError;
    TDownloadCompleteEvent OnDownLoadComplete;
    TDownloadCancelEvent OnDownLoadCancel;
    TDownloadProgressEvent OnDownLoadProgress;

protected:
    void DoLoaded() override;
    void Paint() override;

private:
    std::unique_ptr<THTMLPicture> picture_;
    TPicturePosition position_ = bpTopLeft;
};
