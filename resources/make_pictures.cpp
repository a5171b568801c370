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

namespace {

AnsiString g_folder;

AnsiString Target(const char* name) { return g_folder + "\\" + name; }

void SaveJpeg(TBitmap& bmp, const char* name) {
    TJPEGImage jpg;
    jpg.SetCompressionQuality(88);
    jpg.Assign(&bmp);
    jpg.SaveToFile(Target(name));
}

void Fill(TCanvas* c, const TRect& r, TColor color) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(color);
    c->FillRect(r);
}

void Text(TCanvas* c, int x, int y, const AnsiString& s, int size, TColor color, bool bold = false) {
    c->Font()->SetName("굴림");
    c->Font()->SetSize(size);
    c->Font()->SetColor(color);
    c->Font()->SetStyle(bold ? TFontStyles(fsBold) : TFontStyles(0));
    c->Brush()->SetStyle(bsClear);
    c->TextOut(x, y, s);
    c->Brush()->SetStyle(bsSolid);
}

// ---- The log-in banner and the tool bar ----------------------------------------------------
void DrawLogInBanner() {
    TBitmap bmp(400, 90, pf24bit);
    TCanvas* c = bmp.Canvas();
    GradientFillRect(c, {0, 0, 400, 90}, TColor(RGB(24, 60, 120)), TColor(RGB(90, 150, 210)), false);
    // A stack of answer cards at the right.
    for (int i = 0; i < 3; ++i) {
        const int x = 290 + i * 12, y = 14 + i * 8;
        Fill(c, {x, y, x + 80, y + 52}, TColor(RGB(250, 240, 215)));
        c->Brush()->SetColor(TColor(RGB(200, 60, 60)));
        c->FrameRect({x, y, x + 80, y + 52});
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 6; ++col) {
                c->Pen()->SetColor(TColor(RGB(200, 60, 60)));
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
    const COLORREF rgb = ColorToRGB(c);
    int r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
    switch (s) {
    case TGlyphState::Hot:
        r += (255 - r) / 3, g += (255 - g) / 3, b += (255 - b) / 3;
        break;
    case TGlyphState::Down:
        r = r * 3 / 4, g = g * 3 / 4, b = b * 3 / 4;
        break;
    case TGlyphState::Disabled: {
        const int grey = (r * 30 + g * 59 + b * 11) / 100 / 2 + 100;
        r = g = b = grey;
        break;
    }
    case TGlyphState::Normal:
        break;
    }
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
    c->Brush()->SetStyle(bsClear);
    c->Ellipse(10, 6, 38, 40);
    c->Pen()->SetWidth(1);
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
    c->Pen()->SetColor(Tint(clGreen, s));
    c->Pen()->SetWidth(3);
    c->MoveTo(16, 36);
    c->LineTo(22, 41);
    c->LineTo(34, 30);
    c->Pen()->SetWidth(1);
}

void GlyphTotal(TCanvas* c, TGlyphState s) {
    const int heights[] = {14, 26, 20, 34};
    const TColor colors[] = {clBlue, clGreen, clOlive, clRed};
    for (int i = 0; i < 4; ++i)
        Fill(c, {8 + i * 9, 42 - heights[i], 15 + i * 9, 42}, Tint(colors[i], s));
    Fill(c, {6, 42, 44, 44}, Tint(clBlack, s));
}

void GlyphExit(TCanvas* c, TGlyphState s) {
    Fill(c, {12, 6, 34, 44}, Tint(TColor(RGB(150, 90, 40)), s));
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
    Fill(c, {27, 8, 31, 16}, Tint(TColor(RGB(40, 70, 160)), s));
    Fill(c, {12, 24, 36, 40}, Tint(clWhite, s));
    for (int y = 28; y < 38; y += 4) Fill(c, {15, y, 33, y + 1}, Tint(clGray, s));
}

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
            TBitmap bmp(48, 48, pf24bit);
            Fill(bmp.Canvas(), {0, 0, 48, 48}, kKey);
            glyph.Draw(bmp.Canvas(), state);
            bmp.Canvas()->SetPixels(0, 47, kKey);  // the key colour is read here
            bmp.SaveToFile(Target((std::string(glyph.Name) + suffix + ".bmp").c_str()));
        }
}

// ---- Answer-card samples ----------------------------------------------------------------------
struct TCard {
    const char* File;
    int Type;
    int Width, Height;
    int Items;  // answer rows of five choices
};

const TColor kCardFace = TColor(RGB(252, 246, 228));
const TColor kCardInk = TColor(RGB(205, 70, 90));

void Bubble(TCanvas* c, int x, int y, int d, bool marked) {
    c->Pen()->SetColor(kCardInk);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(marked ? clBlack : kCardFace);
    c->Ellipse(x, y, x + d, y + d);
}

// A card: the candidate fields at the left (grade, class, number, subject code, each with
// its digit bubbles), the answer grid at the right, timing marks along the lower edge and
// the end-card marks in red at the right end.
void DrawCard(const TCard& card) {
    TBitmap bmp(card.Width, card.Height, pf24bit);
    TCanvas* c = bmp.Canvas();
    const int w = card.Width, h = card.Height;
    Fill(c, {0, 0, w, h}, kCardFace);
    c->Brush()->SetColor(kCardInk);
    c->FrameRect({2, 2, w - 2, h - 2});

    const int scale = h >= 400 ? 2 : 1;
    const int title = 20 * scale;
    Fill(c, {3, 3, w - 3, 3 + title}, TColor(RGB(245, 215, 215)));
    Text(c, 10, 5 + (scale - 1) * 6, Format("OMR 답안카드  %d형  (%d문항)", card.Type, card.Items),
         9 * scale, kCardInk, true);

    // Candidate fields.
    const char* const fields[] = {"학년", "반", "번호", "과목"};
    const int digitsPer[] = {1, 2, 2, 2};
    const int bubble = 7 * scale, pitch = 9 * scale;
    const int top = 3 + title + 4 * scale;
    const int bottomMarks = 10 * scale;
    int x = 10;
    for (int f = 0; f < 4; ++f) {
        c->Font()->SetSize(7 * scale);
        const int boxW = std::max(digitsPer[f] * (bubble + 4) + 8, c->TextWidth(fields[f]) + 6);
        const int boxH = h - top - bottomMarks - 10;
        c->Brush()->SetColor(kCardInk);
        c->FrameRect({x, top, x + boxW, top + boxH});
        Text(c, x + 2, top + 2, fields[f], 7 * scale, kCardInk);
        const int rows = std::min(10, (boxH - 16 * scale) / pitch);
        for (int d = 0; d < digitsPer[f]; ++d)
            for (int r = 0; r < rows; ++r)
                Bubble(c, x + 4 + d * (bubble + 4), top + 14 * scale + r * pitch, bubble,
                       r == (card.Type + f * 3 + d * 5) % rows);
        x += boxW + 4;
    }

    // Answer grid: columns of rows "nn ①②③④⑤".
    const int gridLeft = x + 8;
    const int gridTop = top;
    const int gridBottom = h - bottomMarks - 12;
    const int rowsPerColumn = std::max(1, (gridBottom - gridTop) / pitch);
    const int columns = (card.Items + rowsPerColumn - 1) / rowsPerColumn;
    const int columnW = std::max(1, (w - 30 - gridLeft) / std::max(1, columns));
    for (int item = 0; item < card.Items; ++item) {
        const int col = item / rowsPerColumn, row = item % rowsPerColumn;
        const int cx = gridLeft + col * columnW, cy = gridTop + row * pitch;
        Text(c, cx, cy - 1, Format("%2d", item + 1), 6 * scale, kCardInk);
        for (int choice = 0; choice < 5; ++choice)
            Bubble(c, cx + 14 * scale + choice * (bubble + 2), cy, bubble,
                   choice == (item * 7 + card.Type) % 5);
    }

    // Timing marks, and the end-card marks in red.
    for (int mx = 12; mx < w - 40; mx += 9 * scale) Fill(c, {mx, h - bottomMarks - 4, mx + 4 * scale, h - 6}, clBlack);
    Fill(c, {w - 26, 8, w - 8, 8 + 12 * scale}, clRed);
    Fill(c, {w - 26, h - bottomMarks - 4, w - 8, h - 6}, clRed);
    SaveJpeg(bmp, card.File);
}

void DrawCards() {
    const TCard cards[] = {
        {"card02.jpg", 2, 538, 232, 30},  {"card03.jpg", 3, 538, 227, 50},
        {"card06.jpg", 6, 578, 240, 40},  {"card07.jpg", 7, 580, 238, 25},
        {"card10.jpg", 10, 580, 238, 20}, {"card19.jpg", 19, 539, 238, 45},
        {"card31.jpg", 31, 580, 238, 60}, {"card41.jpg", 41, 535, 238, 35},
        {"card42.jpg", 42, 580, 238, 80}, {"card52.jpg", 52, 831, 565, 50},
        {"card53.jpg", 53, 831, 565, 50}, {"card54.jpg", 54, 831, 429, 40},
        {"card55.jpg", 55, 597, 234, 50}, {"card59.jpg", 59, 831, 565, 60},
        {"card64.jpg", 64, 565, 433, 45}, {"card65.jpg", 65, 831, 565, 100},
        {"card66.jpg", 66, 673, 364, 50},
    };
    for (const TCard& card : cards) DrawCard(card);
}

// ---- The import's progress animation -------------------------------------------------------
// A film strip (frames side by side, each as wide as the strip is tall) that the animation
// control plays: a sheet in the middle of a ring of dots whose bright dot goes round.
void DrawProgressStrip() {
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
            c->LineTo(cx + 7 - (line == 4 ? 6 : 0), cy - 9 + line * 4);
        }
        for (int d = 0; d < kDots; ++d) {
            const double a = 2 * M_PI * d / kDots;
            const int dx = cx + int(std::lround(24 * std::sin(a))), dy = cy - int(std::lround(24 * std::cos(a)));
            const int age = (f - d + kDots) % kDots;  // 0: the bright dot
            const int shade = std::min(230, 40 + age * 18);
            c->Pen()->SetColor(TColor(RGB(shade, shade, 255)));
            c->Brush()->SetColor(TColor(RGB(shade, shade, 255)));
            const int r = age == 0 ? 4 : 3;
            c->Ellipse(dx - r, dy - r, dx + r + 1, dy + r + 1);
        }
    }
    bmp.SaveToFile(Target("Progress.vi"));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zv_makepictures <folder>\n");
        return 2;
    }
    try {
        EnsureGuiApplication();
        g_folder = ExcludeTrailingPathDelimiter(NativeToAnsiPath(argv[1]));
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
