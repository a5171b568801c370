// What drawing a large picture costs: the pixels that reach the canvas, not the picture's.
#include <QPainter>

#include "PaintFixture.h"
#include "platform/graphics/QtBridge.h"

namespace {

constexpr int kSide = 8192;

// A large picture in four quarters: red, green / blue, yellow.
TBitmap& LargePicture() {
    static TBitmap* picture = [] {
        auto* b = new TBitmap;
        b->SetPixelFormat(pf24bit);
        b->SetSize(kSide, kSide);
        const int h = kSide / 2;
        const struct {
            TRect r;
            TColor c;
        } quarters[] = {{Rect(0, 0, h, h), clRed}, {Rect(h, 0, kSide, h), clLime},
                        {Rect(0, h, h, kSide), clBlue}, {Rect(h, h, kSide, kSide), clYellow}};
        for (const auto& q : quarters) {
            b->Canvas()->Brush()->SetColor(q.c);
            b->Canvas()->FillRect(q.r);
        }
        return b;
    }();
    return *picture;
}

struct TSpot {
    int x, y;
    TColor colour;
};

}  // namespace

// An 8192 x 8192 picture drawn into an 800 x 600 area, stretched, clipped by the surface,
// by a clip region or by the painter of a control inside its parent, costs a few times
// the pixels of what is drawn (before: a copy of the whole picture, 67 million pixels,
// each time), and still draws the right pixels there.
TEST(DrawCost, ALargePictureCostsWhatReachesTheCanvas) {
    EnsureGuiApplication();
    TBitmap& picture = LargePicture();
    enum TWay { wStretch, wDraw, wDrawMoved, wClipped, wTransparent, wInverted, wMirrored, wChild };
    const struct {
        const char* name;
        TWay way;
        std::int64_t reached;  // the pixels of the canvas the drawing can change
        TSpot spots[2];
    } cases[] = {
        {"stretched", wStretch, 800 * 600, {{200, 150, clRed}, {600, 450, clYellow}}},
        {"at its size", wDraw, 800 * 600, {{10, 10, clRed}, {799, 599, clRed}}},
        {"moved to its middle", wDrawMoved, 800 * 600, {{399, 299, clRed}, {400, 300, clYellow}}},
        {"in a clip region", wClipped, 100 * 50, {{10, 10, clWhite}, {150, 120, clRed}}},
        {"transparent", wTransparent, 800 * 600, {{200, 450, clWhite}, {600, 150, clLime}}},
        {"inverted onto the page", wInverted, 800 * 600, {{200, 150, clAqua}, {600, 450, clBlue}}},
        {"mirrored", wMirrored, 800 * 600, {{200, 150, clLime}, {600, 450, clBlue}}},
        {"by a control's painter", wChild, 300 * 200, {{50, 50, clWhite}, {150, 150, clRed}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap sheet;
        sheet.SetPixelFormat(pf24bit);
        sheet.SetSize(800, 600);
        TCanvas* canvas = sheet.Canvas();
        canvas->Pixels(0, 0);  // the sheet's painter made before counting
        picture.SetTransparent(c.way == wTransparent);
        picture.SetTransparentColor(clBlue);
        const std::int64_t before = BlitPixelsMade();
        switch (c.way) {
            case wStretch: canvas->StretchDraw(Rect(0, 0, 800, 600), &picture); break;
            case wDraw: canvas->Draw(0, 0, &picture); break;
            case wDrawMoved: canvas->Draw(400 - kSide / 2, 300 - kSide / 2, &picture); break;
            case wClipped:
                IntersectClipRect(canvas, 100, 100, 200, 150);
                canvas->Draw(100, 100, &picture);
                break;
            case wTransparent: canvas->StretchDraw(Rect(0, 0, 800, 600), &picture); break;
            case wInverted:
                canvas->SetCopyMode(cmSrcInvert);
                canvas->StretchDraw(Rect(0, 0, 800, 600), &picture);
                break;
            case wMirrored:
                StretchBlt(canvas, 799, 0, -800, 600, picture.Canvas(), 0, 0, kSide, kSide, SRCCOPY);
                break;
            case wChild: {
                // A control at (100, 100) of its parent, 300 x 200, drawing the picture at its size.
                QImage& surface = BitmapImage(&sheet);
                QPainter p(&surface);
                p.translate(100, 100);
                p.setClipRect(0, 0, 300, 200);
                TCanvas child;
                child.Attach(&p);
                child.Draw(0, 0, &picture);
                child.Detach();
                break;
            }
        }
        const std::int64_t made = BlitPixelsMade() - before;
        EXPECT_GT(made, 0);
        EXPECT_LE(made, 3 * c.reached);
        const QImage& drawn = BitmapImage(&sheet);  // read whatever clip the canvas keeps
        for (const TSpot& s : c.spots)
            EXPECT_EQ(FromQColor(QColor(drawn.pixel(s.x, s.y))), s.colour) << s.x << ", " << s.y;
    }
    picture.SetTransparent(false);
}
