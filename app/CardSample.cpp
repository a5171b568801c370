#include "app/CardSample.h"

#include "app/FormSupport.h"

const char* const CardSampleCaption = "카드 이미지 (빨간부분은 앤드카드 표시 부분임)";

void SetUpCardForm(TForm* form, const AnsiString& name, const AnsiString& caption, int width,
                   int height) {
    SetUniqueName(form, name);
    form->SetCaption(caption);
    form->SetBorderStyle(bsSingle);
    form->SetBorderIcons({});
    form->SetPosition(poScreenCenter);
    form->SetBounds(0, 0, width, height);
}

TImage* AddCardPicture(TForm* form, const AnsiString& name, const AnsiString& file, TAlign align,
                       bool stretch, int height) {
    auto* image = new TImage(form);
    image->SetName(name);
    image->SetParent(form);
    if (align == alTop) image->SetHeight(height);
    image->SetAlign(align);
    image->SetCenter(true);
    image->SetStretch(stretch);
    LoadPicture(image->Picture(), file);
    return image;
}
