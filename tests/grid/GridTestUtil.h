#pragma once
// Helpers for the grid tests: a grid that counts its repaints, and cell labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "grid/DarAvod.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/GuiInit.h"
#include "tests/support/WidgetApplication.h"

namespace gridtest {

// Most grids are never shown; fonts still want the application object, and the few
// windowed tests want the widget application.
using GuiEnvironment = zvtest::WidgetApplicationFirst;

class CountingGrid : public ZIzeDavudaVeda {
public:
    explicit CountingGrid(TComponent* owner = nullptr) : ZIzeDavudaVeda(owner) {}
    void Invalidate() override {
        ++invalidations;
        ZIzeDavudaVeda::Invalidate();
    }
    void Repaint() override {
        ++repaints;
        ZIzeDavudaVeda::Repaint();
    }
    int invalidations = 0;
    int repaints = 0;
    void ResetCounts() { invalidations = repaints = 0; }
    using ZIzeDavudaVeda::StoreColCount;
};

// "c:r", the label every filled cell gets.
// LibreOffice's option for a profile of its own in folder Dir, quoted for the shell: its
// value is a URL, so a space in the path is written %20.
inline std::string OfficeProfileOption(const std::string& Dir) {
    std::string url;
    for (char ch : Dir + "/profile") url += ch == ' ' ? std::string("%20") : std::string(1, ch);
    return "'-env:UserInstallation=file://" + url + "'";
}

inline AnsiString Label(int c, int r) { return IntToStr(c) + ":" + IntToStr(r); }

// Fills every cell of the store (hidden columns included) with its label.
inline void FillLabels(ZIzeDavudaVeda& g) {
    for (int r = 0; r < g.RowCount(); ++r)
        for (int c = 0; c < g.TotalColCount(); ++c) g.SetCellEx(c, r, Label(c, r));
}

// A grid without fixed cells holding rows of texts (every row as long as the first).
inline void Fill(ZIzeDavudaVeda& g, const std::vector<std::vector<AnsiString>>& rows) {
    g.SetFixedCols(0);
    g.SetFixedRows(0);
    g.SetRowCount(int(rows.size()));
    g.SetColCount(int(rows[0].size()));
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) g.SetCellEx(int(c), int(r), rows[r][c]);
}

// The bounding box of the pixels that pass the test (Left = -1 when none does).
inline TRect InkBox(TCanvas* c, const TRect& area, const std::function<bool(TColor)>& test) {
    TRect box{-1, -1, -1, -1};
    for (int y = area.Top; y < area.Bottom; ++y)
        for (int x = area.Left; x < area.Right; ++x) {
            if (!test(c->Pixels(x, y))) continue;
            if (box.Left < 0) box = TRect{x, y, x + 1, y + 1};
            box.Left = std::min(box.Left, x);
            box.Top = std::min(box.Top, y);
            box.Right = std::max(box.Right, x + 1);
            box.Bottom = std::max(box.Bottom, y + 1);
        }
    return box;
}

}  // namespace gridtest
