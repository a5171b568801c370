/*
 * Draws sample answer cards from a table of sizes and supplies the fill and text helpers that
 * other pictures use too. The number of answer rows comes from the card type's text when that
 * names one clear count, and from the table otherwise. DrawCardPicture lays a card out from left
 * to right: the candidate boxes push x along, and the answer grid takes the width left before the
 * end marks. Brush, pen and font settings stay on the canvas between calls, so a colour has to be
 * set before the shape that uses it.
 */
#include "resources/CardPictures.h"

#include <algorithm>

#include "shared/SchoolRecord.h"

namespace pictures {

// Leaves the brush solid and in this colour, so a FrameRect that follows needs its own brush
// colour first.
void Fill(TCanvas* c, const TRect& r, TColor color) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(color);
    c->FillRect(r);
}

void Text(TCanvas* c, int x, int y, const AnsiString& s, int size, TColor color, bool bold) {
    c->Font()->SetName("굴림");
    c->Font()->SetSize(size);
    c->Font()->SetColor(color);
    c->Font()->SetStyle(bold ? TFontStyles(fsBold) : TFontStyles(0));
    // A clear brush keeps TextOut from painting a box behind the letters. It is made solid again
    // afterwards because later shapes share the brush.
    c->Brush()->SetStyle(bsClear);
    c->TextOut(x, y, s);
    c->Brush()->SetStyle(bsSolid);
}

}  // namespace pictures

using pictures::Fill;
using pictures::Text;

// The last number counts only where the card type's text gives no single count; a 0 there then
// means a sample without answer rows.
const TCardPicture CardPictures[17] = {
    {"card02.jpg", 2, 538, 232, 0},   {"card03.jpg", 3, 538, 227, 0},
    {"card06.jpg", 6, 578, 240, 40},  {"card07.jpg", 7, 580, 238, 0},
    {"card10.jpg", 10, 580, 238, 0},  {"card19.jpg", 19, 539, 238, 45},
    {"card31.jpg", 31, 580, 238, 0},  {"card41.jpg", 41, 535, 238, 0},
    {"card42.jpg", 42, 580, 238, 0},  {"card52.jpg", 52, 831, 565, 0},
    {"card53.jpg", 53, 831, 565, 0},  {"card54.jpg", 54, 831, 429, 0},
    {"card55.jpg", 55, 597, 234, 0},  {"card59.jpg", 59, 831, 565, 60},
    {"card64.jpg", 64, 565, 433, 45}, {"card65.jpg", 65, 831, 565, 100},
    {"card66.jpg", 66, 673, 364, 50},
};

int CardQuestionCount(int cardType) {
    const AnsiString text = school::CardTypeText(cardType);
    const AnsiString unit = "문항";
    int count = 0;
    for (std::size_t at = text.find(unit); at != AnsiString::npos; at = text.find(unit, at + 1)) {
        // Only digits directly before the unit count. In "10(본사개별주관식40문항)" the scan steps back
        // over 0 and 4 and stops, so the result is 40 and the leading 10 is ignored.
        std::size_t digits = at;
        while (digits > 0 && text[digits - 1] >= '0' && text[digits - 1] <= '9') --digits;
        if (digits == at) continue;
        if (count) return 0;  // two counts: a card shared by two layouts
        count = std::stoi(text.substr(digits, at - digits));
    }
    return count;
}

int CardPictureRows(const TCardPicture& card) {
    const int named = CardQuestionCount(card.Type);
    return named ? named : card.Rows;
}

namespace {
const TColor kCardFace = TColor(RGB(252, 246, 228));
const TColor kCardInk = TColor(RGB(205, 70, 90));

void Bubble(TCanvas* c, int x, int y, int d, bool marked) {
    c->Pen()->SetColor(kCardInk);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(marked ? clBlack : kCardFace);
    c->Ellipse(x, y, x + d, y + d);
}
}  // namespace

// The candidate fields at the left (grade, class, number, subject code, each with its digit
// bubbles), the answer grid at the right, timing marks along the lower edge and the end-card
// marks in red at the right end.
std::vector<TRect> DrawCardPicture(const TCardPicture& card, TBitmap& bmp) {
    const int w = card.Width, h = card.Height, items = CardPictureRows(card);
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(w, h);
    TCanvas* c = bmp.Canvas();
    Fill(c, {0, 0, w, h}, kCardFace);
    c->Brush()->SetColor(kCardInk);
    c->FrameRect({2, 2, w - 2, h - 2});

    // Cards at least 400 pixels high are drawn at double size: a height of 565 gives 2, one of 364
    // gives 1.
    const int scale = h >= 400 ? 2 : 1;
    const int title = 20 * scale;
    Fill(c, {3, 3, w - 3, 3 + title}, TColor(RGB(245, 215, 215)));
    Text(c, 10, 5 + (scale - 1) * 6, "OMR 답안카드  " + school::CardTypeText(card.Type), 9 * scale,
         kCardInk, true);

    // Candidate fields.
    const char* const fields[] = {"학년", "반", "번호", "과목"};
    const int digitsPer[] = {1, 2, 2, 2};
    const int bubble = 7 * scale, pitch = 9 * scale;
    const int top = 3 + title + 4 * scale;
    const int bottomMarks = 10 * scale;
    int x = 10;
    for (int f = 0; f < 4; ++f) {
        // TextWidth measures with the current font, so the size has to be set before the box width
        // is worked out.
        c->Font()->SetSize(7 * scale);
        const int boxW = std::max(digitsPer[f] * (bubble + 4) + 8, c->TextWidth(fields[f]) + 6);
        const int boxH = h - top - bottomMarks - 10;
        c->Brush()->SetColor(kCardInk);
        c->FrameRect({x, top, x + boxW, top + boxH});
        Text(c, x + 2, top + 2, fields[f], 7 * scale, kCardInk);
        // In a box too short for one bubble this is 0 or less; the loop body is then skipped, so
        // the remainder by rows never divides by zero.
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
    const int rowW = 14 * scale + 5 * (bubble + 2);
    // At height 240 and scale 1 the grid runs from 27 to 218, and 191 / 9 gives 21 rows a column.
    const int rowsPerColumn = std::max(1, (gridBottom - gridTop) / pitch);
    // Rounded up: 40 items at 21 a column need (40 + 20) / 21 = 2 columns. Without items this is
    // 0, hence the inner max in the next line's divisor.
    const int columns = (items + rowsPerColumn - 1) / rowsPerColumn;
    const int columnW = std::max(1, (w - 30 - gridLeft) / std::max(1, columns));
    std::vector<TRect> rows;
    for (int item = 0; item < items; ++item) {
        // Questions run down a column before the next one begins: with 21 rows a column, item 21
        // lands in column 1, row 0.
        const int col = item / rowsPerColumn, row = item % rowsPerColumn;
        const int cx = gridLeft + col * columnW, cy = gridTop + row * pitch;
        Text(c, cx, cy - 1, Format("%2d", item + 1), 6 * scale, kCardInk);
        for (int choice = 0; choice < 5; ++choice)
            Bubble(c, cx + 14 * scale + choice * (bubble + 2), cy, bubble,
                   choice == (item * 7 + card.Type) % 5);
        rows.push_back({cx, cy, cx + rowW, cy + bubble});
    }

    // Timing marks, and the end-card marks in red.
    for (int mx = 12; mx < w - 40; mx += 9 * scale)
        Fill(c, {mx, h - bottomMarks - 4, mx + 4 * scale, h - 6}, clBlack);
    // The timing marks start left of w - 40 and are at most 8 wide, so they end short of the red
    // marks.
    Fill(c, {w - 26, 8, w - 8, 8 + 12 * scale}, clRed);
    Fill(c, {w - 26, h - bottomMarks - 4, w - 8, h - 6}, clRed);
    return rows;
}
