// Draws the string grid's small bitmaps (check boxes and radio buttons of the bitmap looks,
// the leaf and XP node glyphs, the filter glyph, the search bar's glyphs) with the program's
// own canvas and writes them as BMP bytes into a C++ source that the grid library compiles in.
//   zv_makegridbitmaps <output.cpp>
// Every picture with see-through parts has the key colour in its corners: the grid draws
// them with the top-left (or bottom-left) pixel's colour left out.
#include <cmath>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "tools/GeneratedSource.h"

namespace {

constexpr TColor Key = TColor(RGB(255, 0, 255));

std::vector<TOutput> g_out;
std::vector<TOutput> g_cursors;

void Keep(const char* name, TBitmap& bmp) { KeepBitmap(g_out, name, bmp); }

TBitmap* Blank(TBitmap& bmp, TColor back) {
    TCanvas* c = bmp.Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(back);
    c->FillRect(TRect{0, 0, bmp.Width(), bmp.Height()});
    return &bmp;
}

void Line(TCanvas* c, TColor color, int x1, int y1, int x2, int y2) {
    c->Pen()->SetColor(color);
    c->Pen()->SetWidth(1);
    c->MoveTo(x1, y1);
    c->LineTo(x2, y2);
}

// Vertical bands from top to bottom inside r.
void Shade(TCanvas* c, const TRect& r, TColor from, TColor to) {
    GradientFillRect(c, r, from, to, true);
}

// The tick of a box whose inside starts at (x, y): three pixels thick, as the bitmap looks
// draw it.
void Tick(TCanvas* c, int x, int y, int scale, TColor color) {
    for (int t = 0; t < 3; ++t) {
        Line(c, color, x, y + 2 * scale + t, x + 2 * scale, y + 4 * scale + t);
        Line(c, color, x + 2 * scale, y + 4 * scale + t, x + 6 * scale + 1, y + t - 1);
    }
}

// ---- Check boxes ----------------------------------------------------------------------------
// The DOZ look: 20 x 20, a rounded box with a soft gradient.
void DozCheck(const char* name, bool checked, bool enabled) {
    TBitmap bmp(20, 20, pf24bit);
    TCanvas* c = Blank(bmp, Key)->Canvas();
    const TColor border = enabled ? TColor(RGB(112, 112, 112)) : TColor(RGB(176, 176, 176));
    c->Pen()->SetColor(border);
    c->Brush()->SetColor(enabled ? clWhite : TColor(RGB(236, 236, 236)));
    c->RoundRect(2, 2, 18, 18, 4, 4);
    if (enabled) Shade(c, TRect{4, 4, 16, 16}, TColor(RGB(220, 220, 220)), clWhite);
    if (checked) Tick(c, 5, 6, 1, enabled ? TColor(RGB(40, 40, 40)) : TColor(RGB(160, 160, 160)));
    Keep(name, bmp);
}

// The XP look: 16 x 16 with a 13 x 13 box.
void XPCheck(const char* name, bool checked, bool enabled) {
    TBitmap bmp(16, 16, pf24bit);
    TCanvas* c = Blank(bmp, Key)->Canvas();
    c->Pen()->SetColor(enabled ? TColor(RGB(28, 81, 128)) : TColor(RGB(202, 200, 187)));
    c->Brush()->SetColor(clWhite);
    c->Rectangle(1, 1, 14, 14);
    if (enabled)
        Shade(c, TRect{2, 2, 13, 13}, TColor(RGB(220, 220, 215)), clWhite);
    if (checked) Tick(c, 4, 5, 1, enabled ? TColor(RGB(33, 161, 33)) : TColor(RGB(202, 200, 187)));
    Keep(name, bmp);
}

// ---- Radio buttons -----------------------------------------------------------------------------
void Radio(const char* name, bool on, bool enabled, bool xp) {
    TBitmap bmp(16, 16, pf24bit);
    TCanvas* c = Blank(bmp, Key)->Canvas();
    TColor ring = xp ? TColor(RGB(28, 81, 128)) : TColor(RGB(112, 112, 112));
    if (!enabled) ring = xp ? TColor(RGB(202, 200, 187)) : TColor(RGB(176, 176, 176));
    c->Pen()->SetColor(ring);
    c->Brush()->SetColor(enabled ? clWhite : TColor(RGB(236, 236, 236)));
    c->Ellipse(1, 1, 14, 14);
    if (enabled) {
        c->Pen()->SetColor(TColor(RGB(226, 226, 222)));
        c->Brush()->SetColor(TColor(RGB(236, 236, 232)));
        c->Ellipse(3, 3, 12, 12);
    }
    if (on) {
        TColor dot = xp ? TColor(RGB(33, 161, 33)) : TColor(RGB(40, 40, 40));
        if (!enabled) dot = TColor(RGB(170, 170, 170));
        c->Pen()->SetColor(dot);
        c->Brush()->SetColor(dot);
        c->Ellipse(5, 5, 10, 10);
    }
    Keep(name, bmp);
}

// ---- Node glyphs ---------------------------------------------------------------------------------
// A green leaf with a plus (closed) or a minus (open) on it.
void Leaf(const char* name, bool closed) {
    TBitmap bmp(16, 16, pf24bit);
    TCanvas* c = Blank(bmp, Key)->Canvas();
    c->Pen()->SetColor(TColor(RGB(46, 110, 40)));
    c->Brush()->SetColor(closed ? TColor(RGB(120, 190, 90)) : TColor(RGB(170, 220, 140)));
    c->Polygon({{2, 13}, {3, 6}, {7, 2}, {14, 1}, {13, 8}, {9, 12}});
    Line(c, TColor(RGB(46, 110, 40)), 1, 15, 6, 10);
    Line(c, clBlack, 6, 7, 11, 7);
    if (closed) Line(c, clBlack, 8, 5, 8, 10);
    Keep(name, bmp);
}

// The XP tree's 9 x 9 box: a grey frame, a light gradient, a plus or a minus.
void XPNode(const char* name, bool contracted) {
    TBitmap bmp(9, 9, pf24bit);
    TCanvas* c = Blank(bmp, clWhite)->Canvas();
    Shade(c, TRect{1, 1, 8, 8}, clWhite, TColor(RGB(198, 194, 178)));
    c->Brush()->SetColor(TColor(RGB(120, 152, 181)));
    c->FrameRect(TRect{0, 0, 9, 9});
    Line(c, clBlack, 2, 4, 7, 4);
    if (contracted) Line(c, clBlack, 4, 2, 4, 7);
    Keep(name, bmp);
}

// The filter funnel of a header cell.
void Filter() {
    TBitmap bmp(16, 16, pf24bit);
    TCanvas* c = Blank(bmp, Key)->Canvas();
    c->Pen()->SetColor(TColor(RGB(64, 64, 64)));
    c->Brush()->SetColor(TColor(RGB(240, 240, 240)));
    c->Polygon({{2, 3}, {13, 3}, {9, 8}, {9, 13}, {6, 13}, {6, 8}});
    Keep("ZEGFILT", bmp);
}

// ---- The search bar's glyphs ----------------------------------------------------------------------
// A 16 x 16 arrow pointing down or up; the disabled one in grey.
void Arrow(const char* name, bool down, bool enabled) {
    TBitmap bmp(16, 16, pf24bit);
    TCanvas* c = Blank(bmp, Key)->Canvas();
    const TColor fill = enabled ? TColor(RGB(40, 90, 170)) : TColor(RGB(170, 170, 170));
    c->Pen()->SetColor(enabled ? TColor(RGB(20, 50, 110)) : TColor(RGB(140, 140, 140)));
    c->Brush()->SetColor(fill);
    if (down) c->Polygon({{6, 2}, {9, 2}, {9, 8}, {13, 8}, {7, 14}, {2, 8}, {6, 8}});
    else c->Polygon({{7, 1}, {13, 7}, {9, 7}, {9, 13}, {6, 13}, {6, 7}, {2, 7}});
    Keep(name, bmp);
}

// The close cross, 12 x 12: normal, hot (red) and pressed (dark red).
void Close(const char* name, TColor color) {
    TBitmap bmp(12, 12, pf24bit);
    TCanvas* c = Blank(bmp, Key)->Canvas();
    for (int t = 0; t < 2; ++t) {
        Line(c, color, 2 + t, 2, 10 + t, 10);
        Line(c, color, 9 + t, 2, 1 + t, 10);
    }
    Keep(name, bmp);
}

// The highlight marker: a yellow band under a dark text stroke; grey when disabled.
void HighlightMarker(const char* name, bool enabled) {
    TBitmap bmp(16, 16, pf24bit);
    TCanvas* c = Blank(bmp, Key)->Canvas();
    c->Brush()->SetColor(enabled ? TColor(RGB(255, 230, 60)) : TColor(RGB(220, 220, 220)));
    c->FillRect(TRect{1, 5, 15, 13});
    const TColor ink = enabled ? TColor(RGB(30, 30, 30)) : TColor(RGB(150, 150, 150));
    Line(c, ink, 3, 11, 6, 3);  // an "A"
    Line(c, ink, 6, 3, 9, 11);
    Line(c, ink, 4, 8, 8, 8);
    Line(c, ink, 10, 11, 14, 11);
    Keep(name, bmp);
}

// The spin edit's arrows, 9 x 6 in 16 colours: a black triangle on an olive ground that the
// bottom-left pixel makes see-through.
void SpinArrow(const char* name, bool up) {
    TBitmap bmp(9, 6, pf4bit);
    TCanvas* c = Blank(bmp, clOlive)->Canvas();
    for (int i = 0; i < 4; ++i) {
        const int y = up ? 1 + i : 4 - i;
        for (int x = 4 - i; x <= 4 + i; ++x) c->SetPixels(x, y, clBlack);
    }
    Keep(name, bmp);
}

// The panning origin's marker, 32 x 32: a ring around a dot with arrows for the directions
// the pan can take (both, horizontal only, vertical only).
void PanMarker(const char* name, bool horizontal, bool vertical) {
    TBitmap bmp(32, 32, pf24bit);
    TCanvas* c = Blank(bmp, Key)->Canvas();
    const TColor ink = TColor(RGB(40, 40, 40));
    c->Pen()->SetColor(ink);
    c->Brush()->SetColor(clWhite);
    c->Ellipse(4, 4, 28, 28);
    c->Brush()->SetColor(ink);
    c->Ellipse(14, 14, 18, 18);
    auto arrow = [&](int tipX, int tipY, int dx, int dy) {
        // A filled triangle pointing along (dx, dy) with its tip at (tipX, tipY).
        for (int i = 0; i < 4; ++i)
            for (int j = -i; j <= i; ++j) {
                const int x = tipX - dx * i + (dy != 0 ? j : 0), y = tipY - dy * i + (dx != 0 ? j : 0);
                c->SetPixels(x, y, ink);
            }
    };
    if (vertical) {
        arrow(16, 7, 0, -1);
        arrow(16, 24, 0, 1);
    }
    if (horizontal) {
        arrow(7, 16, -1, 0);
        arrow(24, 16, 1, 0);
    }
    Keep(name, bmp);
}

// ---- Cursors ---------------------------------------------------------------------------------
// Numbered cursors, 32 x 32 in black and white: pan (8000), pan directions (8001-8008),
// anchor (8009), row select (8010), column select (8011), select all and resize (8012).
// Drawn on the key colour; black and white pixels are the cursor, the rest is clear.

// An arrow pointing along the angle (degrees, 0 right, 90 down) with its tip at (tx, ty):
// a black body with a white rim.
void ArrowShape(TCanvas* c, int tx, int ty, double degrees, int length) {
    const double a = degrees * 3.14159265358979 / 180.0, ca = std::cos(a), sa = std::sin(a);
    // The arrow pointing right with its tip at the origin.
    const double shape[][2] = {{0, 0}, {-7, -6}, {-7, -2}, {-double(length), -2},
                               {-double(length), 2}, {-7, 2}, {-7, 6}};
    std::vector<TPoint> pts;
    for (const auto& p : shape)
        pts.push_back({tx + int(std::lround(p[0] * ca - p[1] * sa)), ty + int(std::lround(p[0] * sa + p[1] * ca))});
    c->Pen()->SetColor(clWhite);
    c->Brush()->SetColor(clBlack);
    c->Polygon(pts);
}

void KeepCursor(int id, TBitmap& bmp, int hotX, int hotY) {
    TCanvas* c = bmp.Canvas();
    const std::vector<Byte> bytes = MonochromeCursorFile(
        [c](int x, int y) {
            const TColor p = c->Pixels(x, y);
            if (p == clBlack) return 1;
            if (p == clWhite) return 2;
            return 0;
        },
        hotX, hotY);
    g_cursors.push_back({IntToStr(id), AnsiString(bytes.begin(), bytes.end())});
}

// The pan cursors: a ring with a dot, and for a direction an arrow leaving it that way.
void PanCursor(int id, int dx, int dy) {
    TBitmap bmp(32, 32, pf24bit);
    TCanvas* c = Blank(bmp, Key)->Canvas();
    c->Pen()->SetColor(clBlack);
    c->Brush()->SetColor(clWhite);
    c->Ellipse(11, 11, 22, 22);
    c->Brush()->SetColor(clBlack);
    c->Ellipse(15, 15, 18, 18);
    if (dx == 0 && dy == 0) {
        for (int d = 0; d < 360; d += 90) {
            const double a = d * 3.14159265358979 / 180.0;
            ArrowShape(c, 16 + int(std::lround(std::cos(a) * 15)), 16 + int(std::lround(std::sin(a) * 15)), d, 8);
        }
    } else {
        const double deg = std::atan2(double(dy), double(dx)) * 180.0 / 3.14159265358979;
        const double a = deg * 3.14159265358979 / 180.0;
        ArrowShape(c, 16 + int(std::lround(std::cos(a) * 15)), 16 + int(std::lround(std::sin(a) * 15)), deg, 9);
    }
    KeepCursor(id, bmp, 16, 16);
}

void HandCursor(int id) {
    TBitmap bmp(32, 32, pf24bit);
    TCanvas* c = Blank(bmp, Key)->Canvas();
    c->Pen()->SetColor(clBlack);
    c->Brush()->SetColor(clWhite);
    // A finger up from a fist.
    c->Polygon({{6, 1}, {9, 1}, {9, 8}, {17, 9}, {19, 11}, {19, 19}, {16, 23}, {7, 23}, {2, 15},
                {2, 12}, {4, 12}, {6, 14}});
    KeepCursor(id, bmp, 7, 1);
}

void SelectCursor(int id, double degrees, int tx, int ty) {
    TBitmap bmp(32, 32, pf24bit);
    TCanvas* c = Blank(bmp, Key)->Canvas();
    ArrowShape(c, tx, ty, degrees, 14);
    KeepCursor(id, bmp, tx, ty);
}

AnsiString SourceText() {
    AnsiString s =
        "// Generated by zv_makegridbitmaps from tools/make_grid_bitmaps.cpp; not to be edited.\n"
        "#include \"grid/DarAvod.h\"\n\nnamespace {\n";
    AppendArrays(s, "bitmap", g_out);
    AppendArrays(s, "cursor", g_cursors);
    s += "}  // namespace\n\nnamespace DarAvod {\n\n";
    AppendForEach(s, "void ForEachGridBitmap(void (*Each)(const char* Name, const unsigned char* Data, unsigned Size))",
                  "bitmap", g_out);
    s += "\n";
    AppendForEach(s, "void ForEachGridCursor(void (*Each)(int Id, const unsigned char* Data, unsigned Size))", "cursor",
                  g_cursors);
    s += "\n}  // namespace DarAvod\n";
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    return RunPictureTool(argc, argv, [] {
        DozCheck("ZEGCHK01", true, true);
        DozCheck("ZEGCHK02", false, true);
        DozCheck("ZEGCHK03", true, false);
        DozCheck("ZEGCHK04", false, false);
        XPCheck("ZEGCHK05", true, true);
        XPCheck("ZEGCHK06", false, true);
        XPCheck("ZEGCHK07", true, false);
        XPCheck("ZEGCHK08", false, false);
        Radio("ZEGRAD01", true, true, false);
        Radio("ZEGRAD02", false, true, false);
        Radio("ZEGRAD03", true, false, false);
        Radio("ZEGRAD04", false, false, false);
        Radio("ZEGRAD05", true, true, true);
        Radio("ZEGRAD06", false, true, true);
        Radio("ZEGRAD07", true, false, true);
        Radio("ZEGRAD08", false, false, true);
        Leaf("ZEGLEAFOPEN", false);
        Leaf("ZEGLEAFCLOSE", true);
        XPNode("XPNODEC", true);
        XPNode("XPNODEO", false);
        Filter();
        Arrow("ZEGARDOWN", true, true);
        Arrow("ZEGARDOWND", true, false);
        Arrow("ZEGARUP", false, true);
        Arrow("ZEGARUPD", false, false);
        Close("ZEGCLOSE", TColor(RGB(90, 90, 90)));
        Close("ZEGCLOSEH", TColor(RGB(220, 40, 40)));
        Close("ZEGCLOSED", TColor(RGB(140, 20, 20)));
        HighlightMarker("ZEGHI", true);
        HighlightMarker("ZEGHID", false);
        SpinArrow("ZegSpinUp", true);
        SpinArrow("ZegSpinDown", false);
        PanMarker("INTLI1", true, true);
        PanMarker("INTLI2", true, false);
        PanMarker("INTLI3", false, true);
        PanCursor(8000, 0, 0);
        const int pan[][2] = {{0, 1}, {-1, 0}, {1, 0}, {0, -1}, {1, -1}, {-1, -1}, {1, 1}, {-1, 1}};
        for (int i = 0; i < 8; ++i) PanCursor(8001 + i, pan[i][0], pan[i][1]);
        HandCursor(8009);
        SelectCursor(8010, 0, 30, 16);
        SelectCursor(8011, 90, 16, 30);
        SelectCursor(8012, 45, 26, 26);
        return SourceText();
    });
}
