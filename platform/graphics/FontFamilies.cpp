// zv: utf-8 literals
// The font families with the pitch and outline bits the font enumeration reports.
#include <QFontDatabase>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/GuiInit.h"
#include "platform/graphics/QtBridge.h"

std::vector<TFontFamily> EnumFontFamilies() {
    EnsureGuiApplication();
    std::vector<TFontFamily> out;
    for (const QString& f : QFontDatabase::families()) {
        TFontFamily fam{FromQString(f), 0};
        if (QFontDatabase::isFixedPitch(f)) fam.PitchAndFamily |= FF_MODERN;
        else fam.PitchAndFamily |= TMPF_FIXED_PITCH;
        if (QFontDatabase::isSmoothlyScalable(f)) fam.PitchAndFamily |= TMPF_TRUETYPE;
        out.push_back(std::move(fam));
    }
    return out;
}
