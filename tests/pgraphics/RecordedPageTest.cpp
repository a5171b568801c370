// zv: utf-8 literals
// Text drawn on a recorded page (QPicture, as a print preview keeps its pages) and played back.
#include <QPainter>
#include <QPicture>

#include "PaintFixture.h"

// A print preview records its pages (QPicture) and plays them back later: clipped text must
// survive the recording when the painter had no clip of its own.
TEST(QtBridge, ClippedTextShowsOnARecordedPage) {
    EnsureGuiApplication();
    QPicture pic;
    QPainter rec(&pic);
    TCanvas c;
    c.Attach(&rec);
    c.Font()->SetHeight(-20);
    c.Font()->SetColor(clBlack);
    SetBkMode(&c, TRANSPARENT);
    TRect r{10, 10, 200, 40};
    DrawText(&c, "WWWW", -1, &r, DT_SINGLELINE);
    c.Brush()->SetColor(clWhite);
    c.TextRect(TRect{10, 60, 200, 90}, 10, 60, "WWWW");
    c.Detach();
    rec.end();
    QImage img(220, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter play(&img);
    play.setClipRect(QRect(0, 0, 220, 100));  // as a preview page clips to itself
    play.scale(0.9, 0.9);
    pic.play(&play);
    play.end();
    auto ink = [&](int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 220; ++x) n += qGray(img.pixel(x, y)) < 128;
        return n;
    };
    EXPECT_GT(ink(5, 40), 10) << "DrawText";
    EXPECT_GT(ink(50, 90), 10) << "TextRect";
}
