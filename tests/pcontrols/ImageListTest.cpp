// Image lists: cutting strips, masks, drawing through them and telling listeners.
#include "tests/support/ControlsFixture.h"
#include "platform/controls/ImgList.h"

namespace {

// Both sides of a comparison go through ColorToRGB, so a system colour such as clBtnShadow and a
// plain colour compare as the same kind of value.
COLORREF At(TBitmap& b, int x, int y) { return ColorToRGB(b.Canvas()->Pixels(x, y)); }

// A strip of n 4 x 4 images: image k is filled with colours[k] but for its top-left pixel,
// which is fuchsia (the mask colour of the tests).
std::unique_ptr<TBitmap> Strip(const std::vector<TColor>& colours, int extra = 0) {
    // Three colours with extra 3 make a bitmap 15 pixels wide. The extra columns at the right are
    // never painted here, so no test may rely on their colour.
    auto b = std::make_unique<TBitmap>(int(colours.size()) * 4 + extra, 4, pf24bit);
    for (std::size_t k = 0; k < colours.size(); ++k) {
        b->Canvas()->Brush()->SetColor(colours[k]);
        b->Canvas()->FillRect(Rect(int(k) * 4, 0, int(k) * 4 + 4, 4));
        // Set after the fill, which would otherwise cover it.
        b->Canvas()->SetPixels(int(k) * 4, 0, clFuchsia);
    }
    return b;
}

// A white sheet larger than the 4 x 4 images. A pixel that is still white after a draw was left
// out by the mask or lies outside the image.
std::unique_ptr<TBitmap> Paper() {
    auto b = std::make_unique<TBitmap>(12, 12, pf24bit);
    b->Canvas()->Brush()->SetColor(clWhite);
    b->Canvas()->FillRect(Rect(0, 0, 12, 12));
    return b;
}

}  // namespace

using ImageList = ControlsTest;

TEST_F(ImageList, StripsAreCutIntoImagesOfTheListWidth) {
    TImageList list(4, 4);
    auto three = Strip({clRed, clLime, clBlue}, 3);  // a 3-pixel rest is dropped
    // AddMasked returns the index of the first image it added: 15 pixels give three whole images
    // from index 0, so the yellow one added next gets 3.
    EXPECT_EQ(list.AddMasked(three.get(), clFuchsia), 0);
    auto one = Strip({clYellow});
    EXPECT_EQ(list.AddMasked(one.get(), clFuchsia), 3);
    EXPECT_EQ(list.Count(), 4);
    TBitmap narrow(3, 4, pf24bit);
    // Three pixels hold no whole image of width 4, so nothing is added and the result is -1, as it
    // is for no bitmap at all.
    EXPECT_EQ(list.Add(&narrow, nullptr), -1);
    EXPECT_EQ(list.Add(nullptr, nullptr), -1);
    EXPECT_EQ(list.Count(), 4);

    const struct { int index; COLORREF body; } cases[] = {
        {0, ColorToRGB(clRed)}, {1, ColorToRGB(clLime)}, {2, ColorToRGB(clBlue)},
        {3, ColorToRGB(clYellow)}};
    for (const auto& c : cases) {
        // Drawn at (2, 3), the image covers x 2 to 5 and y 3 to 6. So (5, 6) is its last pixel,
        // and (6, 6) and (5, 7) are the first ones outside.
        auto paper = Paper();
        list.Draw(paper->Canvas(), 2, 3, c.index);
        EXPECT_EQ(At(*paper, 2, 3), ColorToRGB(clWhite)) << c.index;  // masked pixel left out
        EXPECT_EQ(At(*paper, 3, 3), c.body) << c.index;
        EXPECT_EQ(At(*paper, 5, 6), c.body) << c.index;
        EXPECT_EQ(At(*paper, 6, 6), ColorToRGB(clWhite)) << c.index;  // right of the image
        EXPECT_EQ(At(*paper, 5, 7), ColorToRGB(clWhite)) << c.index;  // below it
    }
}

TEST_F(ImageList, MaskBitmapsAndTheMaskedSwitch) {
    TImageList list(4, 4);
    auto image = Strip({clRed});
    TBitmap mask(4, 4, pf24bit);
    mask.Canvas()->Brush()->SetColor(clBlack);
    mask.Canvas()->FillRect(Rect(0, 0, 4, 4));
    // Black in the mask means drawn and white means left out. The mask alone decides: no key
    // colour is given, so the fuchsia corner shows.
    mask.Canvas()->SetPixels(3, 3, clWhite);  // bottom-right left out, the fuchsia corner drawn
    ASSERT_EQ(list.Add(image.get(), &mask), 0);
    struct Case { bool masked; int x, y; TColor want; };
    const Case cases[] = {
        {true, 0, 0, clFuchsia}, {true, 3, 3, clWhite}, {true, 1, 1, clRed},
        {false, 0, 0, clFuchsia}, {false, 3, 3, clRed},
    };
    for (const Case& c : cases) {
        // The switch works on images already in the list. At (3, 3) the paper shows through while
        // masked, and the red of the stored picture appears once masking is off.
        list.SetMasked(c.masked);
        auto paper = Paper();
        list.Draw(paper->Canvas(), 0, 0, 0);
        EXPECT_EQ(At(*paper, c.x, c.y), ColorToRGB(c.want)) << c.masked << " " << c.x << "," << c.y;
    }
}

TEST_F(ImageList, BadIndexesDrawAndChangeNothing) {
    TImageList list(4, 4);
    auto image = Strip({clRed, clBlue});
    list.AddMasked(image.get(), clDefault);  // bottom-left pixel: red, so image 0 is all holes
    // One below the first index, one past the last (the list holds two images), and one far
    // beyond.
    for (int index : {-1, 2, 99}) {
        auto paper = Paper();
        list.Draw(paper->Canvas(), 0, 0, index);
        EXPECT_EQ(At(*paper, 1, 1), ColorToRGB(clWhite)) << index;
        list.Delete(index);
        // The final count of 2 shows that a bad index neither removes an image nor appends one.
        list.Replace(index, image.get(), nullptr);
        TBitmap out;
        EXPECT_FALSE(list.GetBitmap(index, &out));
    }
    EXPECT_EQ(list.Count(), 2);
    auto paper = Paper();
    list.Draw(paper->Canvas(), 0, 0, 0);
    EXPECT_EQ(At(*paper, 1, 1), ColorToRGB(clWhite));  // the red key left out
    // The same paper serves again: image 0 left (1, 1) white, so the blue found there can only
    // come from image 1.
    list.Draw(paper->Canvas(), 0, 0, 1);
    EXPECT_EQ(At(*paper, 1, 1), ColorToRGB(clBlue));
}

TEST_F(ImageList, GetBitmapReplaceAndDelete) {
    TImageList list(4, 4);
    auto image = Strip({clRed, clBlue, clLime});
    list.AddMasked(image.get(), clFuchsia);
    // Later images move down: lime goes from index 2 to 1, and the list is now red, lime.
    list.Delete(1);
    auto yellow = Strip({clYellow});
    list.Replace(0, yellow.get(), nullptr);
    ASSERT_EQ(list.Count(), 2);
    TBitmap out;
    // The empty bitmap takes the size of one image, 4 x 4, and is used again for the next image.
    ASSERT_TRUE(list.GetBitmap(0, &out));
    EXPECT_EQ(out.Width(), 4);
    EXPECT_EQ(out.Height(), 4);
    EXPECT_EQ(At(out, 2, 2), ColorToRGB(clYellow));
    EXPECT_EQ(At(out, 0, 0), ColorToRGB(clFuchsia));  // the picture as added
    ASSERT_TRUE(list.GetBitmap(1, &out));
    EXPECT_EQ(At(out, 2, 2), ColorToRGB(clLime));
}

TEST_F(ImageList, DisabledImagesAreNotDrawnInTheirColours) {
    TImageList list(4, 4);
    auto image = Strip({clRed});
    list.AddMasked(image.get(), clFuchsia);
    auto paper = Paper();
    // The last argument asks for the disabled look. The highlight is the same shape moved one
    // pixel right and down, so image pixel (3, 3) lands on (4, 4), outside the image's own square.
    // The masked corner stays white in both layers.
    list.Draw(paper->Canvas(), 0, 0, 0, false);
    EXPECT_EQ(At(*paper, 1, 1), ColorToRGB(clBtnShadow));
    EXPECT_EQ(At(*paper, 4, 4), ColorToRGB(clBtnHighlight));  // the relief below-right
    EXPECT_EQ(At(*paper, 0, 0), ColorToRGB(clWhite));
}

TEST_F(ImageList, ChangesReachEveryLinkUntilItGoes) {
    auto list = std::make_unique<TImageList>(4, 4);
    int fromLink = 0, fromEvent = 0;
    TChangeLink link;
    link.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, list.get());
        ++fromLink;
    };
    list->OnChange = [&](TObject*) { ++fromEvent; };
    list->RegisterChanges(&link);
    list->RegisterChanges(&link);  // once is enough
    EXPECT_EQ(link.Sender(), list.get());
    auto image = Strip({clRed, clBlue});
    list->AddMasked(image.get(), clFuchsia);  // one change for the whole strip
    list->Delete(0);
    // The one image left goes with the change of width, and clearing and resizing together count
    // as one change. That makes three: add, delete, resize.
    list->SetWidth(8);  // clears
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(fromLink, 3);
    EXPECT_EQ(fromEvent, 3);
    {
        // Leaves its scope while still registered, so its end must take it off the list, or the
        // next Clear would call a dead object.
        TChangeLink shortLived;
        int calls = 0;
        shortLived.OnChange = [&](TObject*) { ++calls; };
        list->RegisterChanges(&shortLived);
        list->Clear();
        EXPECT_EQ(calls, 1);
    }
    list->Clear();  // the freed link is no longer called
    // Three from before plus the two calls to Clear. The list was already empty at both, so Clear
    // tells its listeners even when there is nothing to remove.
    EXPECT_EQ(fromLink, 5);
    // Here the list goes first and the link lives on, the reverse of the case above. The link must
    // not keep a pointer to it.
    list.reset();
    EXPECT_EQ(link.Sender(), nullptr);  // the list told the link it went
}
