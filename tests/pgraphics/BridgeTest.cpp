// The Qt side the windowing layer relies on: painting through an attached painter, text
// and colour conversion.
#include <QPainter>

#include "PaintFixture.h"
#include "platform/graphics/QtBridge.h"

TEST(QtBridge, AttachedPainterKeepsItsTransformUnderTheCanvasClip) {
    EnsureGuiApplication();
    QImage img(40, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.translate(10, 10);  // a child drawn inside its parent's surface
    TCanvas c;
    c.Attach(&p);
    EXPECT_TRUE(c.HandleAllocated());
    IntersectClipRect(&c, 0, 0, 5, 40);
    c.Brush()->SetColor(clRed);
    c.FillRect(Rect(0, 0, 10, 10));
    c.Detach();
    EXPECT_FALSE(c.HandleAllocated());
    c.FillRect(Rect(0, 0, 10, 10));  // without a surface nothing is drawn, and nothing fails
    p.end();
    EXPECT_EQ(img.pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(19, 19), qRgb(255, 255, 255));  // outside the canvas clip
    EXPECT_EQ(img.pixel(9, 9), qRgb(255, 255, 255));
}

TEST(QtBridge, TextAndColourConversions) {
    const AnsiString korean = "학생 성적표";
    QString q = ToQString(korean);
    EXPECT_EQ(q, QString::fromUtf8(reinterpret_cast<const char*>(u8"학생 성적표")));
    EXPECT_EQ(FromQString(q), korean);
    EXPECT_EQ(ToQColor(clBtnFace), QColor(212, 208, 200));
    EXPECT_EQ(ToQColor(clNone).alpha(), 0);
    EXPECT_EQ(FromQColor(QColor(1, 2, 3)), TColor(RGB(1, 2, 3)));
    TFont f;
    f.SetStyle(fsBold | fsItalic);
    QFont qf = ToQFont(f);
    EXPECT_EQ(qf.pixelSize(), 12);
    EXPECT_TRUE(qf.bold());
    EXPECT_TRUE(qf.italic());
    EXPECT_EQ(qf.family(), QStringLiteral("NanumGothic"));
}
