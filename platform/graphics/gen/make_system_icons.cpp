// Draws the system's message icons (stop, question, exclamation, information) as 32 x 32 PNG
// pictures and writes them as bytes into a source of the graphics library, where LoadIcon
// answers them by their IDI_ number.
//   zv_makesystemicons <output.cpp>
// Plain shapes only: no font of the build machine shows in them.
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <string>

#include "platform/rtl/gen/WriteSource.h"

namespace {

// A clear 32 x 32 picture with what Paint draws on it, antialiased.
template <class F>
QImage Picture(F Paint) {
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    Paint(p);
    p.end();
    return img;
}

// A round badge with a dark rim and a soft shadow below right.
void Badge(QPainter& p, QColor face, QColor rim) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawEllipse(QRectF(3, 3, 28, 28));
    p.setPen(QPen(rim, 1.5));
    p.setBrush(face);
    p.drawEllipse(QRectF(1.5, 1.5, 27, 27));
}

QImage Hand() {
    return Picture([](QPainter& p) {
        Badge(p, QColor(214, 40, 40), QColor(120, 0, 0));
        p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 10), QPointF(20, 20));
        p.drawLine(QPointF(20, 10), QPointF(10, 20));
    });
}

QImage Question() {
    return Picture([](QPainter& p) {
        Badge(p, QColor(40, 96, 200), QColor(10, 40, 110));
        p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        QPainterPath hook;
        hook.moveTo(10.5, 11.5);
        hook.cubicTo(10.5, 5.5, 19.5, 5.5, 19.5, 11);
        hook.cubicTo(19.5, 14.5, 15, 15, 15, 18.5);
        p.drawPath(hook);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(13, 21, 4, 4));
    });
}

QImage Exclamation() {
    return Picture([](QPainter& p) {
        QPainterPath tri;
        tri.moveTo(16, 2);
        tri.lineTo(30.5, 28.5);
        tri.lineTo(1.5, 28.5);
        tri.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 60));
        p.drawPath(tri.translated(1.5, 1.5));
        p.setPen(QPen(QColor(120, 90, 0), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(250, 204, 40));
        p.drawPath(tri);
        p.setPen(QPen(Qt::black, 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16, 10), QPointF(16, 19));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(QRectF(14, 22, 4, 4));
    });
}

QImage Asterisk() {
    return Picture([](QPainter& p) {
        Badge(p, QColor(40, 96, 200), QColor(10, 40, 110));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(13, 6, 4, 4));
        p.drawRoundedRect(QRectF(13.25, 12, 3.5, 12), 1, 1);
    });
}

std::string Bytes(const QImage& img) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    std::string out;
    for (int i = 0; i < png.size(); ++i) {
        out += std::to_string(unsigned(static_cast<unsigned char>(png[i])));
        out += (i % 24 == 23) ? ",\n" : ",";
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.cpp>\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    const struct {
        int id;
        QImage (*draw)();
    } icons[] = {{32513, Hand}, {32514, Question}, {32515, Exclamation}, {32516, Asterisk}};
    std::string text = "// Written by zv_makesystemicons; do not edit.\n#include <cstddef>\n\n";
    std::string table = "struct TSystemIconPng { int Id; const unsigned char* Bytes; std::size_t Size; };\n"
                        "extern const TSystemIconPng SystemIconPngs[4] = {\n";
    for (const auto& icon : icons) {
        const std::string name = "kIcon" + std::to_string(icon.id);
        text += "static const unsigned char " + name + "[] = {\n" + Bytes(icon.draw()) + "};\n";
        table += "    {" + std::to_string(icon.id) + ", " + name + ", sizeof(" + name + ")},\n";
    }
    text += "\n" + table + "};\n";
    return WriteGeneratedSource(argv[1], text) ? 0 : 1;
}
