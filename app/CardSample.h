#pragma once
// What the card-type sample forms share: their frame and their pictures, each of which
// closes the form on a click, a double click or the release of a mouse button.
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"

// The caption of most card samples: the red parts are the end-card marks.
extern const char* const CardSampleCaption;

// Caption, outer size, no border icons (the pictures close the form), centred.
void SetUpCardForm(TForm* form, const AnsiString& name, const AnsiString& caption, int width,
                   int height);
// A centred picture of the ini folder on the form; height is used when aligned to the top.
TImage* AddCardPicture(TForm* form, const AnsiString& name, const AnsiString& file, TAlign align,
                       bool stretch, int height = 0);
