// The picture container and the picture cache: look-ups, URL loading, animation steps.
#include "controls/PictureContainer.h"
#include "tests/pictures/PictureFixture.h"

using namespace pictest;

TEST(PictureContainer, FindsByNameWithoutRegardToCase) {
    TPictureContainer box(nullptr);
    const char* names[] = {"LOGO", "logo", "학교A", "Empty"};
    for (const char* n : names) box.Items()->Add()->SetName(n);
    const struct { const char* look; int item; } cases[] = {
        {"logo", 0},      // two items match: the first in order wins
        {"Logo", 0},
        {"학교a", 2},     // Korean characters kept whole, the Latin letter folded
        {"EMPTY", 3},
        {"logo ", -1},
        {"", -1},
    };
    for (const auto& c : cases) {
        THTMLPicture* want = c.item < 0 ? nullptr : box.Items()->Items(c.item)->Picture();
        EXPECT_EQ(box.FindPicture(c.look), want) << c.look;
    }
    EXPECT_EQ(box.Version(), "1.0.0.0");
}

TEST(PictureContainer, IndexesOutOfRangeRaiseListErrors) {
    TPictureContainer box(nullptr);
    box.Items()->Add();
    THTMLPictureCache cache;
    cache.AddPicture();
    for (int i : {-1, 1, 5}) {
        EXPECT_THROW(box.Items()->Items(i), EListError) << i;
        EXPECT_THROW(cache.GetPicture(i), EListError) << i;
    }
    EXPECT_NO_THROW(cache.GetPicture(0));
}

TEST(PictureContainer, ItemsAssignOnlyItems) {
    TPictureContainer box(nullptr);
    TPictureItem* a = box.Items()->Add();
    TPictureItem* b = box.Items()->Add();
    a->SetName("A");
    a->SetTag(7);
    LoadBytes(a->Picture(), MakeBmp(5, 3, clRed));
    b->Assign(a);
    EXPECT_EQ(b->Name(), "A");
    EXPECT_EQ(b->Tag(), 7);
    EXPECT_EQ(b->Picture()->Width(), 5);
    EXPECT_EQ(b->Picture()->Data(), a->Picture()->Data());
    EXPECT_THROW(b->Assign(a->Picture()), EInvalidCast);
}

TEST(PictureCache, LooksUpByTheExactAddressAndLoadsEachOnce) {
    zvtest::TTempDir dir;
    const std::string file = dir.Path() + "/a.bmp";
    auto bmp = MakeBmp(6, 4, clRed);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), long(bmp.size()));
    RegisterResource("PICTURETEST", RT_RCDATA, bmp);
    THTMLPictureCache cache;
    TPictureContainer box(nullptr);
    box.Items()->Add()->SetName("plain");
    const struct { std::string name; bool found, empty; int cached; } cases[] = {
        {"plain", true, true, 0},                        // the container's
        {"FILE://" + file, true, false, 1},
        {"file://" + file, true, false, 2},              // another address, another picture
        {"FILE://" + file, true, false, 2},              // found again, not added
        {"res://picturetest", true, false, 3},
        {"RES://nothere", true, true, 4},                // the address is kept though empty
        {"http://example.invalid/x.gif", true, true, 5},
        {"http://example.invalid/x.gif", true, true, 5},
        {"a:b", false, true, 5},                         // a colon but no address
    };
    for (const auto& c : cases) {
        THTMLPicture* p = FindHTMLPicture(c.name, &box, &cache);
        EXPECT_EQ(p != nullptr, c.found) << c.name;
        if (p) EXPECT_EQ(p->Empty(), c.empty) << c.name;
        EXPECT_EQ(cache.Count(), c.cached) << c.name;
    }
    EXPECT_EQ(cache.GetPicture(3)->DownloadURL(), "");
    EXPECT_EQ(cache.GetPicture(4)->DownloadURL(), "http://example.invalid/x.gif");
}

TEST(PictureCache, AnAsynchronousAddressIsOnlyRecordedForDownload) {
    THTMLPictureCache cache;
    THTMLPicture* p = cache.AddPicture();
    p->LoadFromURL("http://example.invalid/a.gif");
    EXPECT_TRUE(p->DownloadBusy());
    EXPECT_EQ(p->DownloadURL(), "http://example.invalid/a.gif");
    EXPECT_EQ(cache.FindPicture("http://example.invalid/a.gif"), nullptr);
    p->LoadFromURL("http://example.invalid/b.gif");  // busy: ignored
    EXPECT_EQ(p->DownloadURL(), "http://example.invalid/a.gif");
}

TEST(PictureCache, StepFollowsTheDelays) {
    // Delays 30, 10, 20 hundredths: one step stands for a tenth of a second.
    const std::vector<GifFrame> frames = {
        {0, 0, 4, 4, 30, 0, 1}, {0, 0, 4, 4, 10, 0, 2}, {0, 0, 4, 4, 20, 0, 3}};
    THTMLPictureCache cache;
    LoadBytes(cache.AddPicture(), MakeBmp(4, 4, clRed));
    EXPECT_FALSE(cache.Animate()) << "a picture without frames";
    THTMLPicture* p = cache.AddPicture();
    LoadBytes(p, MakeGif(4, 4, frames));
    ASSERT_EQ(p->GetFrameCount(), 3);
    std::string seen;
    for (int i = 0; i < 12; ++i) {
        bool changed = cache.Animate();
        seen += changed ? char('0' + p->Frame()) : '.';
    }
    // The second step switches; later ones where step x 10 reaches the running sum of the
    // delays of the frames switched to, minus one: 9, 29, 59, 69, 89.
    EXPECT_EQ(seen, ".23.1..23.1.");
}

TEST(PictureCache, FrameNextAndPrevWrapAround) {
    THTMLPicture p;
    LoadBytes(&p, MakeGif(4, 4, {{0, 0, 4, 4, 1, 0, 1}, {0, 0, 4, 4, 1, 0, 2}}));
    p.GetFrameCount();
    const char* moves = "nnnppp";
    std::string frames;
    for (const char* m = moves; *m; ++m) {
        *m == 'n' ? p.FrameNext() : p.FramePrev();
        frames += char('0' + p.Frame());
    }
    EXPECT_EQ(frames, "212121");
}
