#pragma once
// What the card-type sample forms share: their frame and their pictures, each of which
// closes the form on a click, a double click or the release of a mouse button; and the
// showing of a card type's sample.
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"

// The caption of most card samples: the red parts are the end-card marks.
extern const char* const CardSampleCaption;

// A card type's sample: a fixed frame without border icons, centred, and pictures that close
// it. Each sample form sets its caption, size and pictures.
class TCardSampleForm : public TForm {
public:
    TImage* Image1 = nullptr;

    void Image1Click(TObject* Sender);
    void Image1DblClick(TObject* Sender);
    void Image1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

protected:
    TCardSampleForm(TComponent* AOwner, const AnsiString& name, const AnsiString& caption,
                    int width, int height);
    // A centred picture of the ini folder; height is used when aligned to the top.
    TImage* AddPicture(const AnsiString& name, const AnsiString& file, TAlign align,
                       bool stretch, int height = 0);
};

// What the program knows of a card type's sample.
enum class TCardSample {
    NotSetUp,   // not a card type the program is set up for
    NoPicture,  // set up, but without a sample picture
    Picture,    // one of the eighteen sample forms
};
TCardSample CardSampleOf(int cardType);

// A new instance of the sample form of a card type with a picture (owned by AOwner, not yet
// constructed through AfterConstruction); nullptr for the others.
TForm* CreateCardSampleForm(int cardType, TComponent* AOwner);

// The school form's "카드종류별 카드이미지보기": the sample of the card type as a modal dialog,
// made for the showing and freed after it; for a card type without one, a beep and the
// message saying why.
void ShowCardSample(int cardType);
