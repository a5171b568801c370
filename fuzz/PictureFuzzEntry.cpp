/*
 * Feeds the same bytes to the GIF frame scanner and to the picture class, then draws the picture
 * whole and frame by frame. Refusals by EInvalidGraphic while loading or changing frames are
 * normal; a frame starting outside the data is an error.
 */
#include "controls/PictureContainer.h"
#include "fuzz/FuzzEntries.h"

int ZvFuzzPictureInput(const std::uint8_t* data, std::size_t size) {
    const auto frames = ScanGifFrames(data, size);
    for (const TGifFrame& f : frames)
        if (f.Start >= size) throw std::logic_error("a frame starts past the data");
    TMemoryStream m;
    m.WriteBuffer(data, Int64(size));
    m.SetPosition(0);
    THTMLPicture p;
    try {
        p.LoadFromStream(&m);
    } catch (const EInvalidGraphic&) {
    }
    TBitmap sheet(64, 64, pf24bit);
    p.SetStretch(true);
    p.Draw(sheet.Canvas(), TRect{0, 0, 64, 64});
    // The first frames, one past the last, and back to the stored data.
    const int count = p.GetFrameCount();
    // With 2 frames k runs from 1 to 3, the last out of range; with 10 it stops at 5.
    for (int k = 1; k <= std::min(count, 4) + 1; ++k) {
        // Caught per frame, so one refusal does not end the loop.
        try {
            p.SetFrame(k);
            p.GetFrameTime(k);
            p.Draw(sheet.Canvas(), TRect{0, 0, 64, 64});
        } catch (const EInvalidGraphic&) {
        }
    }
    return 0;
}
