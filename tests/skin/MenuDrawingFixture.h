#pragma once
// Menu items under one root, measured and drawn on a 300 x 60 picture through the views of a
// menu bar's row and of a drop-down.
#include <memory>

#include "skin/ZoMenuItems.h"
#include "skin/ZoMenuViews.h"
#include "tests/skin/SkinFixture.h"

template <class TItem>
class MenuDrawingTest : public SkinControlsTest {
protected:
    void SetUp() override {
        SkinControlsTest::SetUp();
        owner_ = new TComponent(nullptr);
        root_ = new TItem(owner_);
        bmp_ = std::make_unique<TBitmap>(300, 60, pf32bit);
        bar_ = std::make_unique<TZoItemView>(nullptr, true, voHorizontal);
        drop_ = std::make_unique<TZoItemView>(nullptr, false, voVertical);
    }
    void TearDown() override {
        FreeItems();
        SkinControlsTest::TearDown();
    }
    // The views and the items go, before whatever they were bound to; once is enough.
    void FreeItems() {
        bar_.reset();
        drop_.reset();
        delete owner_;
        owner_ = nullptr;
    }
    TItem* Item(const char16_t* caption) {
        auto* i = new TItem(owner_);
        i->SetCaption(caption);
        root_->Add(i);
        return i;
    }
    TCanvas* C() { return bmp_->Canvas(); }
    unsigned At(int x, int y) { return Rgb(C()->Pixels(x, y)); }

    TComponent* owner_ = nullptr;
    TItem* root_ = nullptr;
    std::unique_ptr<TBitmap> bmp_;
    std::unique_ptr<TZoItemView> bar_, drop_;
};
