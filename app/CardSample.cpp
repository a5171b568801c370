/*
 * Turns a card type number into a modal picture window. ShowCardSample first has CardSampleOf
 * classify the number; the two outcomes without a picture end in a beep and a message, and only
 * Picture goes on to CreateCardSampleForm. The base class here supplies the frame and wires each
 * picture added through AddPicture to close its form.
 */
#include "app/CardSample.h"

#include <memory>

#include "app/cardform1.h"
#include "app/cardform10.h"
#include "app/cardform19.h"
#include "app/cardform31.h"
#include "app/cardform4.h"
#include "app/cardform41.h"
#include "app/cardform42.h"
#include "app/cardform5.h"
#include "app/cardform52.h"
#include "app/cardform53.h"
#include "app/cardform54.h"
#include "app/cardform55.h"
#include "app/cardform59.h"
#include "app/cardform6.h"
#include "app/cardform64.h"
#include "app/cardform65.h"
#include "app/cardform66.h"
#include "app/cardform7.h"
#include "platform/controls/Dialogs.h"
#include "shared/FormSupport.h"

const char* const CardSampleCaption = "카드 이미지 (빨간부분은 앤드카드 표시 부분임)";

TCardSampleForm::TCardSampleForm(TComponent* AOwner, const AnsiString& name,
                                 const AnsiString& caption, int width, int height)
    : TForm(AOwner) {
    SetUniqueName(this, name);
    SetCaption(caption);
    SetBorderStyle(bsSingle);
    SetBorderIcons({});
    SetPosition(poScreenCenter);
    SetBounds(0, 0, width, height);
}

TImage* TCardSampleForm::AddPicture(const AnsiString& name, const AnsiString& file,
                                    TAlign align, bool stretch, int height) {
    auto* image = new TImage(this);
    image->SetName(name);
    image->SetParent(this);
    // Only a top-aligned picture takes the height argument; for other alignments it is ignored, so
    // the default of 0 does no harm.
    if (align == alTop) image->SetHeight(height);
    image->SetAlign(align);
    image->SetCenter(true);
    image->SetStretch(stretch);
    LoadPicture(image->Picture(), file);
    // Every picture gets the same three handlers whatever its name, so a form with several
    // pictures closes from any of them.
    image->OnClick = [this](TObject* s) { Image1Click(s); };
    image->OnDblClick = [this](TObject* s) { Image1DblClick(s); };
    image->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        Image1MouseUp(s, b, sh, x, y);
    };
    return image;
}

void TCardSampleForm::Image1Click(TObject*) { Close(); }
void TCardSampleForm::Image1DblClick(TObject*) { Close(); }
void TCardSampleForm::Image1MouseUp(TObject*, TMouseButton, TShiftState, int, int) { Close(); }

namespace {
// Card types the program is set up for but has no sample of.
constexpr int kWithoutPicture[] = {4, 11, 16, 21, 22, 32, 37, 60};
}  // namespace

// Class numbers do not always follow the card type: type 2 makes Tcardform5 and type 3 makes
// Tcardform4. The case labels must match the Picture list in CardSampleOf.
TForm* CreateCardSampleForm(int cardType, TComponent* AOwner) {
    switch (cardType) {
    case 1: return new Tcardform(AOwner);
    case 2: return new Tcardform5(AOwner);
    case 3: return new Tcardform4(AOwner);
    case 6: return new Tcardform6(AOwner);
    case 7: return new Tcardform7(AOwner);
    case 10: return new Tcardform10(AOwner);
    case 19: return new Tcardform19(AOwner);
    case 31: return new Tcardform31(AOwner);
    case 41: return new Tcardform41(AOwner);
    case 42: return new Tcardform42(AOwner);
    case 52: return new Tcardform52(AOwner);
    case 53: return new Tcardform53(AOwner);
    case 54: return new Tcardform54(AOwner);
    case 55: return new Tcardform55(AOwner);
    case 59: return new Tcardform59(AOwner);
    case 64: return new Tcardform64(AOwner);
    case 65: return new Tcardform65(AOwner);
    case 66: return new Tcardform66(AOwner);
    default: return nullptr;
    }
}

TCardSample CardSampleOf(int cardType) {
    // This list is searched first and wins over the switch below: 4 gives NoPicture, while 5 is in
    // neither list and gives NotSetUp.
    for (int t : kWithoutPicture)
        if (t == cardType) return TCardSample::NoPicture;
    switch (cardType) {
    // A number added here needs a case in CreateCardSampleForm too, or ShowCardSample would call
    // through a null form.
    case 1: case 2: case 3: case 6: case 7: case 10: case 19: case 31: case 41: case 42:
    case 52: case 53: case 54: case 55: case 59: case 64: case 65: case 66:
        return TCardSample::Picture;
    default:
        return TCardSample::NotSetUp;
    }
}

void ShowCardSample(int cardType) {
    switch (CardSampleOf(cardType)) {
    case TCardSample::NotSetUp:
        MessageBeep(MB_OK);
        ShowMessage("해당 카드번호는 현재 카드가 설정되어 있지 않습니다.");
        return;
    case TCardSample::NoPicture:
        MessageBeep(MB_OK);
        ShowMessage("해당 카드번호는 카드샘플이 없습니다.");
        return;
    case TCardSample::Picture:
        break;
    }
    // Application is the owner, but the unique_ptr ends the form's life on return or on an
    // exception, so samples do not pile up until the program exits.
    std::unique_ptr<TForm> form(CreateCardSampleForm(cardType, Application));
    // The constructor does not do this step, so it has to come between creation and showing.
    form->AfterConstruction();
    form->ShowModal();
}
