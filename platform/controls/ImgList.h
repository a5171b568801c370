#pragma once
// An image list: pictures of one size, each with its mask, drawn by index. The grid's image
// cells and the mini-HTML renderer's "IDX:" pictures draw from one.
//
// Each image keeps a colour bitmap and a mask (black = drawn, white = left out). Draw puts
// the image through its mask the way a device context does it: the mask ANDed onto the
// target, then the image (black where masked) ORed on, so a list draws alike on a bitmap and
// on a window.
#include <memory>
#include <vector>

#include "platform/graphics/Graphics.h"

class TCustomImageList;

// A listener for changes of one image list; freed links unregister themselves.
class TChangeLink {
public:
    TChangeLink() = default;
    ~TChangeLink();
    TChangeLink(const TChangeLink&) = delete;
    TChangeLink& operator=(const TChangeLink&) = delete;
    TCustomImageList* Sender() const { return sender_; }
    TNotifyEvent OnChange;
    virtual void Change();

private:
    friend class TCustomImageList;
    TCustomImageList* sender_ = nullptr;
};

class TCustomImageList : public TComponent {
public:
    explicit TCustomImageList(TComponent* AOwner);
    TCustomImageList(int AWidth, int AHeight);  // CreateSize
    ~TCustomImageList() override;
    AnsiString ClassName() const override { return "TCustomImageList"; }

    // Changing a size clears the list (its images no longer fit). Default 16 x 16; values
    // below 1 count 1.
    int Width() const { return width_; }
    void SetWidth(int v);
    int Height() const { return height_; }
    void SetHeight(int v);
    int Count() const { return int(images_.size()); }
    // Off: images are drawn whole, their masks ignored. On by default.
    bool Masked() const { return masked_; }
    void SetMasked(bool v);

    // Cuts Image into Width-wide images from the left (a rest narrower than Width is
    // dropped; rows below Height too); Mask, when given, is cut alike and marks what is left
    // out by its white pixels. Returns the index of the first image added, -1 when none fits.
    int Add(TBitmap* Image, TBitmap* Mask);
    // As Add, the pixels of MaskColor left out (clDefault: the colour of the bottom-left
    // pixel of Image).
    int AddMasked(TBitmap* Image, TColor MaskColor);
    // Out-of-range indexes change nothing.
    void Replace(int Index, TBitmap* Image, TBitmap* Mask);
    void Delete(int Index);
    void Clear();

    // Draws image Index with its top-left corner at (X, Y); an index out of range draws
    // nothing. Disabled images are drawn as a grey embossed silhouette.
    void Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled = true);
    // Image Index drawn onto Image, resized to Width x Height; false for a bad index.
    bool GetBitmap(int Index, TBitmap* Image);

    void RegisterChanges(TChangeLink* Value);
    void UnRegisterChanges(TChangeLink* Value);
    TNotifyEvent OnChange;

protected:
    virtual void Change();

private:
    struct Item;
    int AddCut(TBitmap* Image, TBitmap* Mask, bool keyed, TColor key);
    std::vector<std::unique_ptr<Item>> images_;
    std::vector<TChangeLink*> links_;
    int width_ = 16;
    int height_ = 16;
    bool masked_ = true;
};

class TImageList : public TCustomImageList {
public:
    using TCustomImageList::TCustomImageList;
    AnsiString ClassName() const override { return "TImageList"; }
};
