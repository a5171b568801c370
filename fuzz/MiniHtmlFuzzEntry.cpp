#include <stdexcept>

#include "FuzzEntries.h"
#include "controls/VekPanel.h"
#include "grid/MiniHtml.h"
#include "platform/rtl/Cp949.h"
#include "platform/graphics/GuiInit.h"

// The first byte picks the switches and the point, the rest is the text. The text is laid
// out three ways (measured, hit-tested, drawn into a small bitmap, sometimes as printed) and
// run through the text helpers; a highlight must come off again without a trace.
int ZvFuzzMiniHtmlInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    EnsureGuiApplication();
    const std::uint8_t flags = data[0];
    const AnsiString text(reinterpret_cast<const char*>(data + 1), size - 1);

    static TBitmap* bmp = [] {
        auto* b = new TBitmap(64, 48, pf24bit);
        return b;
    }();
    TImageList images(4, 4);
    TBitmap strip(8, 4, pf24bit);
    images.Add(&strip, nullptr);
    const bool wrap = flags & 1;
    const int px = (flags >> 1 & 7) * 8, py = (flags >> 4 & 7) * 6;
    for (int pass = 0; pass < 3; ++pass) {
        TRect r = Rect(0, 0, 64, pass == 0 ? 0 : 48);
        AnsiString anchor, plain, focused, title, id = flags & 0x80 ? "a" : "", value, type;
        int w = 0, h = 0, count = 0, index = 0;
        TRect anchorRect, controlRect;
        HTMLDrawEx(bmp->Canvas(), text, r, &images, px, py, flags & 2 ? 0 : -1, 1, 1, pass == 1,
                   pass == 0, pass == 2 && (flags & 4), flags & 8, flags & 16, flags & 32, wrap,
                   flags & 64, flags & 4 ? 2.5 : 1.0,
                   clBlue, flags & 4 ? clYellow : clNone, clNone, clGray, anchor, plain, focused,
                   title, w, h, count, index, anchorRect, controlRect, id, value, type, nullptr,
                   nullptr, nullptr);
        if (w < 0 || h <= 0 || count < 0) throw std::logic_error("negative size or count");
    }

    // The panel's dialect over the same engine: measured in a rectangle of width 0 (it
    // must still end), then drawn with line spacing.
    for (int pass = 0; pass < 2; ++pass) {
        AnsiString anchor, plain, focused;
        int w = 0, h = 0, count = 0, index = 0;
        TRect anchorRect;
        DrawPanelHTML(bmp->Canvas(), text, Rect(0, 0, pass == 0 ? 0 : 64, 48), &images, px, py,
                      -1, 1, 2, flags & 2, pass == 0, false, false, false, flags & 32, wrap, 1.0,
                      clBlue, clNone, clNone, clGray, anchor, plain, focused, w, h, count, index,
                      anchorRect, nullptr, nullptr, flags & 4 ? 3 : 0);
        if (w < 0 || h < 0 || count < 0) throw std::logic_error("negative size or count");
    }
    PanelPlainText(text);
    HTMLStrip(text);
    FixMarkup(text);
    FixNonBreaking(text);
    if (cp949::Upper(text).find("Q>") == AnsiString::npos &&
        UnHiLight(HiLight(text, text.substr(0, flags % 3 + 1), "q", flags & 1), "q") != text)
        throw std::logic_error("highlight did not come off");
    AnsiString id, value;
    for (int i = 0; i < 8; ++i) {
        id = GetNextControlID(text, id);
        if (id.empty()) break;
    }
    GetControlValue(text, id, value);
    GetControlProp(text, id);
    AnsiString rewritten = text;
    SetControlValue(rewritten, id, "v<&\"");
    return 0;
}
