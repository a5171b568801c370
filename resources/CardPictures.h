#pragma once
// The answer-card samples the card-type forms show, drawn with the program's canvas when the
// program folder is made. A sample shows as many answer rows as the card's entry in the card
// list names ("10(본사개별주관식40문항)": forty), so the picture and the list agree.
#include <vector>

#include "platform/graphics/Graphics.h"

struct TCardPicture {
    const char* File;  // in the ini folder
    int Type;          // card type
    int Width, Height;
    int Rows;          // answer rows where the card list names no count; else 0
};

// The card types with a picture of their own; card type 1 shows those of types 3 and 2.
extern const TCardPicture CardPictures[17];

// The question count a card type's card list entry names (the number before "문항"), 0
// when it names none or more than one.
int CardQuestionCount(int cardType);
// The answer rows the picture of the card shows.
int CardPictureRows(const TCardPicture& card);

namespace pictures {
// Fills r with color.
void Fill(TCanvas* c, const TRect& r, TColor color);
// Text in the pictures' face at (x, y), without a background.
void Text(TCanvas* c, int x, int y, const AnsiString& s, int size, TColor color, bool bold = false);
}  // namespace pictures

// Draws the card into bmp (resized to the picture); returns where each answer row is drawn,
// the first question first.
std::vector<TRect> DrawCardPicture(const TCardPicture& card, TBitmap& bmp);
