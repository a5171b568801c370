// zv: utf-8 literals
// Conversions to and from Qt, and the GUI application object fonts need.
#include "platform/graphics/QtBridge.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>

#include <cmath>

#include "platform/graphics/GuiInit.h"

QColor ToQColor(TColor c) {
    if (c == clNone) return QColor(0, 0, 0, 0);
    COLORREF rgb = ColorToRGB(c);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor FromQColor(const QColor& c) {
    return TColor(RGB(Byte(c.red()), Byte(c.green()), Byte(c.blue())));
}

namespace {

// Pixel size whose ascent + descent is cellHeight (a positive Windows font height).
int PixelSizeForCell(const QString& family, int cellHeight) {
    static QHash<QString, double> ratio;  // em size / cell height, per family
    auto it = ratio.find(family);
    if (it == ratio.end()) {
        QFont probe(family);
        probe.setPixelSize(100);
        QFontMetrics fm(probe);
        double r = fm.height() > 0 ? 100.0 / fm.height() : 1.0;
        it = ratio.insert(family, r);
    }
    return std::max(1, int(std::lround(cellHeight * it.value())));
}

}  // namespace

QFont ToQFont(const TFont& f) {
    EnsureGuiApplication();
    QString family = QString::fromLatin1(TFont::MapFaceName(f.Name()).c_str());
    QFont q(family);
    q.setFamilies({family});
    if (f.Pitch() == fpFixed) q.setFixedPitch(true);
    int h = f.Height();
    if (h < 0) q.setPixelSize(-h);
    else if (h > 0) q.setPixelSize(PixelSizeForCell(family, h));
    else q.setPixelSize(12);
    // A fixed-pitch face has a character cell of whole pixels, half its height rounded down,
    // and a Korean character two cells: 6 and 12 pixels at 13 pixels high, the widths the
    // forms' columns are laid out for ("코드" fills a 26-pixel title with the grid's 2-pixel
    // inset). The substitute face's cell is half the height exactly; at an odd height it is
    // narrowed to the whole cell.
    static const QString fixedPitch = QString::fromLatin1(TFont::MapFaceName("GulimChe").c_str());
    if (const int px = q.pixelSize(); px > 1 && px % 2 && family == fixedPitch) q.setStretch(100 * (px - 1) / px);
    TFontStyles st = f.Style();
    q.setBold(st & fsBold);
    q.setItalic(st & fsItalic);
    q.setUnderline(st & fsUnderline);
    q.setStrikeOut(st & fsStrikeOut);
    q.setKerning(false);  // GDI text is not kerned; widths must add up
    return q;
}

QString ToQString(const AnsiString& s) {
    bool ascii = true;
    for (unsigned char c : s)
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) return QString::fromLatin1(s.data(), qsizetype(s.size()));
    WideString w = cp949::ToWide(s);
    return QString::fromUtf16(w.data(), qsizetype(w.size()));
}

AnsiString FromQString(const QString& s) { return cp949::FromWide(ToWideString(s)); }

QString ToQString(const WideString& s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }

WideString ToWideString(const QString& s) {
    return WideString(reinterpret_cast<const char16_t*>(s.utf16()), std::size_t(s.size()));
}

// ---- The application object -------------------------------------------------------------
void EnsureGuiApplication() {
    if (QCoreApplication::instance()) return;
    // Qt keeps references to argc and argv for the life of the application.
    static int argc = 1;
    static char name[] = "zevuvirovuv";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Keys go through the input method one at a time, as on Windows, where the input method
    // has each key before the next message is taken: a key still with the input method when
    // the user clicks elsewhere would otherwise land in the window that has the focus then.
    if (!qEnvironmentVariableIsSet("IBUS_ENABLE_SYNC_MODE")) qputenv("IBUS_ENABLE_SYNC_MODE", "1");
    if (ZvMakeWindowingApplication) ZvMakeWindowingApplication(argc, argv);
    else new QGuiApplication(argc, argv);  // lives until the process ends
}
