/*
 * Cuts bitmaps into equally sized pictures and draws them by index, with left-out pixels
 * transparent. Both ways of adding, and Replace, run through AddCut, which prepares for each
 * picture the bitmaps Draw needs, so drawing an enabled image takes only whole-bitmap copies.
 * Changes to the pictures or the masked setting end in Change, which tells the registered links
 * and then the list's own OnChange. List and links point at each other without owning, and
 * whichever is destroyed first clears the other's pointer.
 */
#include "platform/controls/ImgList.h"

#include <algorithm>

TChangeLink::~TChangeLink() {
    if (sender_) sender_->UnRegisterChanges(this);
}

void TChangeLink::Change() {
    // The handler receives the list as its sender, not the link.
    if (OnChange) OnChange(sender_);
}

// The picture as added, the mask (black drawn, white left out) and the picture with the
// left-out pixels black, which the OR step of a masked draw needs.
struct TCustomImageList::Item {
    TBitmap image;
    TBitmap mask;
    TBitmap cut;
    // False lets Draw use one plain copy instead of the two masked steps.
    bool hasHoles = false;
};

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;

void Blank(TBitmap& b, int w, int h) {
    b.SetPixelFormat(pf24bit);
    b.SetSize(w, h);
}

}  // namespace

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}

// Created without an owner, so whoever makes the list must free it. Sizes of at least 1 keep the
// division in AddCut valid.
TCustomImageList::TCustomImageList(int AWidth, int AHeight) : TComponent(nullptr) {
    width_ = std::max(1, AWidth);
    height_ = std::max(1, AHeight);
}

TCustomImageList::~TCustomImageList() {
    // Links may outlive the list; with sender_ cleared, their destructors do not call into it.
    for (TChangeLink* link : links_) link->sender_ = nullptr;
}

void TCustomImageList::SetWidth(int v) {
    // Raised to 1 before comparing, so a 0 given to a list already 1 wide does not clear it.
    v = std::max(1, v);
    if (v == width_) return;
    width_ = v;
    Clear();
}

void TCustomImageList::SetHeight(int v) {
    v = std::max(1, v);
    if (v == height_) return;
    height_ = v;
    Clear();
}

void TCustomImageList::SetMasked(bool v) {
    if (v == masked_) return;
    masked_ = v;
    Change();
}

// Holes come from the key colour when keyed, else from the mask's white pixels, else there are
// none. An image 50 wide in a list 16 wide gives three pictures and drops 2 columns; with 4
// pictures present they become 4 to 6 and 4 is returned.
int TCustomImageList::AddCut(TBitmap* Image, TBitmap* Mask, bool keyed, TColor key) {
    if (!Image || Image->Empty() || Image->Width() < width_ || Image->Height() < height_)
        return -1;
    const int first = Count();
    const int n = Image->Width() / width_;
    TCanvas* src = Image->Canvas();
    TCanvas* msrc = Mask && !Mask->Empty() ? Mask->Canvas() : nullptr;
    // A TColor may name a system colour, while GetPixel returns plain RGB, so the key is resolved
    // before comparing.
    const COLORREF keyRgb = ColorToRGB(key);
    for (int k = 0; k < n; ++k) {
        auto item = std::make_unique<Item>();
        Blank(item->image, width_, height_);
        Blank(item->mask, width_, height_);
        Blank(item->cut, width_, height_);
        const int x0 = k * width_;
        BitBlt(item->image.Canvas(), 0, 0, width_, height_, src, x0, 0, SRCCOPY);
        // Starts as a second copy and has its holes blackened below; image keeps its original
        // colours for unmasked drawing and GetBitmap.
        BitBlt(item->cut.Canvas(), 0, 0, width_, height_, src, x0, 0, SRCCOPY);
        TCanvas* mc = item->mask.Canvas();
        TCanvas* cc = item->cut.Canvas();
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                bool hole = false;
                if (keyed) {
                    hole = GetPixel(item->image.Canvas(), x, y) == keyRgb;
                } else if (msrc) {
                    // A mask narrower than the image leaves the rest drawn.
                    const COLORREF m = GetPixel(msrc, x0 + x, y);
                    hole = m != CLR_INVALID && m == kWhite;
                }
                SetPixel(mc, x, y, hole ? kWhite : 0);
                if (hole) {
                    SetPixel(cc, x, y, 0);
                    item->hasHoles = true;
                }
            }
        images_.push_back(std::move(item));
    }
    // Told once, after the whole strip is in.
    Change();
    return first;
}

int TCustomImageList::Add(TBitmap* Image, TBitmap* Mask) { return AddCut(Image, Mask, false, clNone); }

int TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
    if (!Image || Image->Empty()) return -1;
    if (MaskColor == clDefault) MaskColor = Image->Canvas()->Pixels(0, Image->Height() - 1);
    return AddCut(Image, nullptr, true, MaskColor);
}

void TCustomImageList::Replace(int Index, TBitmap* Image, TBitmap* Mask) {
    if (Index < 0 || Index >= Count()) return;
    // A temporary list of the same size does the cutting. Its change notice reaches nobody, only
    // its first picture is taken, and when nothing fits the old picture stays.
    TCustomImageList scratch(width_, height_);
    if (scratch.AddCut(Image, Mask, false, clNone) < 0) return;
    images_[std::size_t(Index)] = std::move(scratch.images_.front());
    Change();
}

void TCustomImageList::Delete(int Index) {
    if (Index < 0 || Index >= Count()) return;
    images_.erase(images_.begin() + Index);
    Change();
}

void TCustomImageList::Clear() {
    images_.clear();
    Change();
}

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled) {
    if (!Canvas || Index < 0 || Index >= Count()) return;
    Item& it = *images_[std::size_t(Index)];
    const bool holes = masked_ && it.hasHoles;
    if (!Enabled) {
        // The dark pixels in relief: highlight one pixel down-right, shadow over it.
        const COLORREF hi = ColorToRGB(clBtnHighlight), sh = ColorToRGB(clBtnShadow);
        // All highlights are drawn before any shadow. In a single pass, the highlight of one pixel
        // would cover the shadow of its neighbour down-right.
        for (int pass = 0; pass < 2; ++pass)
            for (int y = 0; y < height_; ++y)
                for (int x = 0; x < width_; ++x) {
                    if (holes && GetPixel(it.mask.Canvas(), x, y) == kWhite) continue;
                    const COLORREF c = GetPixel(it.image.Canvas(), x, y);
                    // Light pixels are skipped from a channel sum of 576 on: (200, 200, 200) sums
                    // to 600 and is left out, pure red with 255 is drawn.
                    if (GetRValue(c) + GetGValue(c) + GetBValue(c) >= 3 * 192) continue;
                    if (pass == 0) SetPixel(Canvas, X + x + 1, Y + y + 1, hi);
                    else SetPixel(Canvas, X + x, Y + y, sh);
                }
        return;
    }
    if (holes) {
        // For a drawn pixel the black mask clears the target and the OR puts the colour in. For a
        // hole the white mask keeps the target and ORing black changes nothing.
        BitBlt(Canvas, X, Y, width_, height_, it.mask.Canvas(), 0, 0, SRCAND);
        BitBlt(Canvas, X, Y, width_, height_, it.cut.Canvas(), 0, 0, SRCPAINT);
    } else {
        BitBlt(Canvas, X, Y, width_, height_, it.image.Canvas(), 0, 0, SRCCOPY);
    }
}

bool TCustomImageList::GetBitmap(int Index, TBitmap* Image) {
    if (!Image || Index < 0 || Index >= Count()) return false;
    Image->SetSize(width_, height_);
    // Copies the picture with its left-out pixels in their original colours; the mask is not
    // applied.
    BitBlt(Image->Canvas(), 0, 0, width_, height_, images_[std::size_t(Index)]->image.Canvas(),
           0, 0, SRCCOPY);
    return true;
}

void TCustomImageList::RegisterChanges(TChangeLink* Value) {
    if (!Value || std::find(links_.begin(), links_.end(), Value) != links_.end()) return;
    // A link listens to one list at a time, so it is taken off its former list first. Registering
    // it twice here has no effect, so it is called once per change.
    if (Value->sender_) Value->sender_->UnRegisterChanges(Value);
    Value->sender_ = this;
    links_.push_back(Value);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* Value) {
    auto it = std::find(links_.begin(), links_.end(), Value);
    if (it == links_.end()) return;
    (*it)->sender_ = nullptr;
    links_.erase(it);
}

void TCustomImageList::Change() {
    // A link may unregister itself from its handler.
    const std::vector<TChangeLink*> links = links_;
    // Walks the copy but checks each link against the live list, so one that an earlier handler
    // removed, or even freed, is compared by address and not called. Links added meanwhile wait
    // for the next change.
    for (TChangeLink* link : links)
        if (std::find(links_.begin(), links_.end(), link) != links_.end()) link->Change();
    if (OnChange) OnChange(this);
}
