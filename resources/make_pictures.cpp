// zv_makepictures <folder>: draws the pictures the forms show into the program folder's ini
// folder: the log-in banner, the tool bar's background and glyphs, the answer-card samples
// of the card types and the import's progress animation. Everything is drawn here, with the
// program's own canvas.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/GuiInit.h"
#include "platform/graphics/Jpeg.h"
#include "resources/CardPictures.h"

namespace {

// Set once in main before anything is drawn. It carries no trailing delimiter, because Target puts
// the backslash in.
AnsiString g_folder;

AnsiString Target(const char* name) { return g_folder + "\\" + name; }

void SaveJpeg(TBitmap& bmp, const char* name) {
    TJPEGImage jpg;
    jpg.SetCompressionQuality(88);
    jpg.Assign(&bmp);
    jpg.SaveToFile(Target(name));
}

using pictures::Fill;
using pictures::Text;

// ---- The log-in banner and the tool bar ----------------------------------------------------
void DrawLogInBanner() {
    TBitmap bmp(400, 90, pf24bit);
    TCanvas* c = bmp.Canvas();
    GradientFillRect(c, {0, 0, 400, 90}, TColor(RGB(24, 60, 120)), TColor(RGB(90, 150, 210)), false);
    // A stack of answer cards at the right.
    for (int i = 0; i < 3; ++i) {
        // Each card lies 12 right of and 8 below the one before and partly covers it. The third
        // spans 314 to 394 and 30 to 82, still inside the 400 by 90 banner.
        const int x = 290 + i * 12, y = 14 + i * 8;
        Fill(c, {x, y, x + 80, y + 52}, TColor(RGB(250, 240, 215)));
        c->Brush()->SetColor(TColor(RGB(200, 60, 60)));
        c->FrameRect({x, y, x + 80, y + 52});
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 6; ++col) {
                c->Pen()->SetColor(TColor(RGB(200, 60, 60)));
                // Adding i shifts the pattern of black bubbles, so the three cards do not look
                // alike.
                c->Brush()->SetColor((row + col + i) % 4 == 0 ? clBlack : TColor(RGB(250, 240, 215)));
                c->Ellipse(x + 8 + col * 11, y + 8 + row * 10, x + 15 + col * 11, y + 15 + row * 10);
            }
    }
    Text(c, 18, 16, "zevuvirovuv", 20, clWhite, true);
    Text(c, 20, 56, "중학교 성적처리 - 사용자 권한 검사", 10, TColor(RGB(230, 240, 255)));
    SaveJpeg(bmp, "login.jpg");
}

void DrawToolBarBackground() {
    TBitmap bmp(1024, 58, pf24bit);
    TCanvas* c = bmp.Canvas();
    GradientFillRect(c, {0, 0, 1024, 58}, TColor(RGB(235, 242, 250)), TColor(RGB(170, 195, 225)), true);
    c->Pen()->SetColor(TColor(RGB(120, 150, 190)));
    // Row 57 is the last of the 58 rows, so the line closes the bar's lower edge.
    c->MoveTo(0, 57);
    c->LineTo(1024, 57);
    Text(c, 760, 18, "zevuvirovuv", 16, TColor(RGB(90, 120, 170)), true);
    SaveJpeg(bmp, "toolbar.jpg");
}

// ---- Tool bar glyphs ------------------------------------------------------------------------
const TColor kKey = TColor(RGB(255, 0, 255));  // the see-through colour

enum class TGlyphState { Normal, Hot, Down, Disabled };

// The glyph's colour in a state: brighter when hot, darker when pressed, grey disabled.
TColor Tint(TColor c, TGlyphState s) {
    // ColorToRGB turns a system colour into real red, green and blue parts; the arithmetic below
    // needs those.
    const COLORREF rgb = ColorToRGB(c);
    int r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
    switch (s) {
    case TGlyphState::Hot:
        // Moves each part a third of the way to 255: 0 becomes 85, 255 stays, and nothing can
        // overflow.
        r += (255 - r) / 3, g += (255 - g) / 3, b += (255 - b) / 3;
        break;
    case TGlyphState::Down:
        // Multiplied before dividing, so that whole-number division keeps three quarters: 200
        // becomes 150.
        r = r * 3 / 4, g = g * 3 / 4, b = b * 3 / 4;
        break;
    case TGlyphState::Disabled: {
        // The weights add up to 100. Halving the brightness and adding 100 squeezes it into a
        // narrow band: black gives 100, white gives 227.
        const int grey = (r * 30 + g * 59 + b * 11) / 100 / 2 + 100;
        r = g = b = grey;
        break;
    }
    case TGlyphState::Normal:
        break;
    }
    // Every branch leaves the parts between 0 and 255, so the casts lose nothing.
    return TColor(RGB(Byte(r), Byte(g), Byte(b)));
}

void GlyphCard(TCanvas* c, TGlyphState s) {
    Fill(c, {8, 6, 40, 42}, Tint(TColor(RGB(250, 236, 200)), s));
    c->Brush()->SetColor(Tint(clMaroon, s));
    c->FrameRect({8, 6, 40, 42});
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 4; ++col) {
            c->Pen()->SetColor(Tint(clMaroon, s));
            c->Brush()->SetColor((row + col) % 3 == 0 ? Tint(clBlack, s) : Tint(clWhite, s));
            c->Ellipse(12 + col * 7, 10 + row * 6, 17 + col * 7, 15 + row * 6);
        }
    Fill(c, {10, 38, 38, 41}, Tint(clRed, s));
}

void GlyphListen(TCanvas* c, TGlyphState s) {
    const TColor ink = Tint(TColor(RGB(30, 60, 140)), s);
    // The band: the upper half of a thick ring.
    c->Pen()->SetColor(ink);
    c->Pen()->SetWidth(4);
    // With a clear brush only the ring itself is drawn and its inside keeps the key colour. The
    // next Fill makes the brush solid again.
    c->Brush()->SetStyle(bsClear);
    c->Ellipse(10, 6, 38, 40);
    c->Pen()->SetWidth(1);
    // Wipes the lower half of the ring with the key colour, untinted, since a tinted key would no
    // longer match the see-through colour. The cups come afterwards because this rectangle covers
    // their place.
    Fill(c, {6, 23, 44, 46}, kKey);
    // The ear cups.
    Fill(c, {6, 22, 16, 42}, ink);
    Fill(c, {32, 22, 42, 42}, ink);
}

void GlyphAnswer(TCanvas* c, TGlyphState s) {
    Fill(c, {10, 4, 38, 44}, Tint(clWhite, s));
    c->Brush()->SetColor(Tint(clNavy, s));
    c->FrameRect({10, 4, 38, 44});
    for (int i = 0; i < 5; ++i) Fill(c, {14, 10 + i * 6, 34, 12 + i * 6}, Tint(clGray, s));
    // The tick is drawn last so that it lies over the text lines. The pen goes back to width 1
    // once it is done.
    c->Pen()->SetColor(Tint(clGreen, s));
    c->Pen()->SetWidth(3);
    c->MoveTo(16, 36);
    c->LineTo(22, 41);
    c->LineTo(34, 30);
    c->Pen()->SetWidth(1);
}

void GlyphTotal(TCanvas* c, TGlyphState s) {
    // Bar heights measured up from the base line at 42: a height of 14 starts at y 28, one of 34
    // at y 8.
    const int heights[] = {14, 26, 20, 34};
    const TColor colors[] = {clBlue, clGreen, clOlive, clRed};
    for (int i = 0; i < 4; ++i)
        Fill(c, {8 + i * 9, 42 - heights[i], 15 + i * 9, 42}, Tint(colors[i], s));
    Fill(c, {6, 42, 44, 44}, Tint(clBlack, s));
}

void GlyphExit(TCanvas* c, TGlyphState s) {
    Fill(c, {12, 6, 34, 44}, Tint(TColor(RGB(150, 90, 40)), s));
    // The order builds the door from back to front: frame, leaf, knob, then the arrow across them.
    Fill(c, {15, 9, 31, 44}, Tint(TColor(RGB(90, 50, 20)), s));
    Fill(c, {27, 24, 30, 27}, Tint(clYellow, s));
    c->Pen()->SetColor(Tint(clRed, s));
    c->Pen()->SetWidth(4);
    c->MoveTo(26, 16);
    c->LineTo(44, 16);
    c->MoveTo(38, 10);
    c->LineTo(44, 16);
    c->LineTo(38, 22);
    c->Pen()->SetWidth(1);
}

// A diskette: the blue case, the metal shutter at the top, the white label below.
void GlyphSave(TCanvas* c, TGlyphState s) {
    Fill(c, {8, 6, 40, 42}, Tint(TColor(RGB(40, 70, 160)), s));
    Fill(c, {15, 6, 33, 18}, Tint(TColor(RGB(200, 205, 215)), s));
    // The slot takes the case's colour and must follow the shutter, which would otherwise cover
    // it.
    Fill(c, {27, 8, 31, 16}, Tint(TColor(RGB(40, 70, 160)), s));
    Fill(c, {12, 24, 36, 40}, Tint(clWhite, s));
    for (int y = 28; y < 38; y += 4) Fill(c, {15, y, 33, y + 1}, Tint(clGray, s));
}

// Saves one bitmap for each pair of glyph and state, 6 by 4, so 24 files. The name is the glyph's
// plus the state's suffix: tb_card.bmp, tb_card_hot.bmp and so on.
void DrawGlyphs() {
    struct TGlyph {
        const char* Name;
        void (*Draw)(TCanvas*, TGlyphState);
    };
    const TGlyph glyphs[] = {{"tb_card", GlyphCard},
                             {"tb_listen", GlyphListen},
                             {"tb_answer", GlyphAnswer},
                             {"tb_total", GlyphTotal},
                             {"tb_exit", GlyphExit},
                             {"tb_save", GlyphSave}};
    const std::pair<TGlyphState, const char*> states[] = {{TGlyphState::Normal, ""},
                                                          {TGlyphState::Hot, "_hot"},
                                                          {TGlyphState::Down, "_down"},
                                                          {TGlyphState::Disabled, "_disabled"}};
    for (const auto& glyph : glyphs)
        for (const auto& [state, suffix] : states) {
            // A new bitmap for each pair, so that no pixels, pen or brush settings carry over from
            // the glyph before.
            TBitmap bmp(48, 48, pf24bit);
            Fill(bmp.Canvas(), {0, 0, 48, 48}, kKey);
            glyph.Draw(bmp.Canvas(), state);
            // Set after the glyph is drawn, so that the bottom left pixel holds the key colour
            // whatever a glyph paints.
            bmp.Canvas()->SetPixels(0, 47, kKey);  // the key colour is read here
            bmp.SaveToFile(Target((std::string(glyph.Name) + suffix + ".bmp").c_str()));
        }
}

// ---- Answer-card samples ----------------------------------------------------------------------
void DrawCards() {
    for (const TCardPicture& card : CardPictures) {
        TBitmap bmp;
        // Sizes the empty bitmap itself. The row positions it returns are not needed for saving
        // the picture.
        DrawCardPicture(card, bmp);
        SaveJpeg(bmp, card.File);
    }
}

// ---- The import's progress animation -------------------------------------------------------
// A film strip (frames side by side, each as wide as the strip is tall) that the animation
// control plays: a sheet in the middle of a ring of dots whose bright dot goes round.
void DrawProgressStrip() {
    // There are as many frames as dots, so the bright dot moves one place a frame and the last
    // frame leads back into the first.
    constexpr int kFrames = 12, kSize = 64, kDots = 12;
    TBitmap bmp(kFrames * kSize, kSize, pf24bit);
    TCanvas* c = bmp.Canvas();
    Fill(c, {0, 0, kFrames * kSize, kSize}, clBtnFace);
    for (int f = 0; f < kFrames; ++f) {
        const int x0 = f * kSize, cx = x0 + kSize / 2, cy = kSize / 2;
        c->Pen()->SetColor(clBlack);
        c->Brush()->SetColor(clWhite);
        c->Rectangle(cx - 10, cy - 13, cx + 10, cy + 13);
        c->Pen()->SetColor(TColor(RGB(40, 110, 60)));
        for (int line = 0; line < 5; ++line) {
            c->MoveTo(cx - 7, cy - 9 + line * 4);
            // The last line is 6 pixels shorter, like the end of a paragraph.
            c->LineTo(cx + 7 - (line == 4 ? 6 : 0), cy - 9 + line * 4);
        }
        for (int d = 0; d < kDots; ++d) {
            const double a = 2 * M_PI * d / kDots;
            // Sine for x and minus cosine for y put dot 0 at the top and count clockwise: dot 3
            // lies 24 pixels to the right of the centre.
            const int dx = cx + int(std::lround(24 * std::sin(a))), dy = cy - int(std::lround(24 * std::cos(a)));
            // Adding kDots keeps the remainder from going negative: frame 2 and dot 11 give (2 -
            // 11 + 12) % 12 = 3, a dot passed three frames ago.
            const int age = (f - d + kDots) % kDots;  // 0: the bright dot
            // Older dots fade from 40 in steps of 18; only age 11, which would reach 238, is held
            // at 230.
            const int shade = std::min(230, 40 + age * 18);
            c->Pen()->SetColor(TColor(RGB(shade, shade, 255)));
            c->Brush()->SetColor(TColor(RGB(shade, shade, 255)));
            const int r = age == 0 ? 4 : 3;
            // The right and lower bounds are exclusive, so the extra 1 centres the dot on its
            // point.
            c->Ellipse(dx - r, dy - r, dx + r + 1, dy + r + 1);
        }
    }
    bmp.SaveToFile(Target("Progress.vi"));
}

}  // namespace

// Returns 2 for a wrong call, 1 when a step throws and 0 when every picture is written. A failure
// skips the pictures still to come, while those already saved stay in the folder.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zv_makepictures <folder>\n");
        return 2;
    }
    try {
        // Comes before the first bitmap, since all the drawing below uses the program's canvas.
        EnsureGuiApplication();
        g_folder = ExcludeTrailingPathDelimiter(NativeToAnsiPath(argv[1]));
        // The folder has to exist before the first picture is saved into it.
        ForceDirectories(g_folder);
        DrawLogInBanner();
        DrawToolBarBackground();
        DrawGlyphs();
        DrawCards();
        DrawProgressStrip();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zv_makepictures: %s\n", e.what());
        return 1;
    }
    return 0;
}
