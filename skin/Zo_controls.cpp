/*
 * Paints a button from a skin: the button keeps its own copy of a named object in the engine's
 * source and sets state and bounds on that copy at each paint. SetSkinEngine builds the copy, and
 * the paint methods ask UseSkin first, falling back to the plain button when it says no. Skin
 * messages drop the copy before a change and rebuild it afterwards, while the free notice clears
 * the engine pointer when the engine goes.
 */
#include "skin/Zo_controls.h"

#include "skin/ZoSkinEngine.h"
#include "skin/ZoSkinObjects.h"
#include "skin/ZoThemes.h"

TZoSkinButton::TZoSkinButton(TComponent* AOwner) : TZoCustomButton(AOwner) {}

TZoSkinButton::~TZoSkinButton() {
    // Takes the button off the engine's notice list, so that the engine does not later notify a
    // destroyed button.
    if (engine_) engine_->RemoveFreeNotification(this);
    copy_.reset();
}

void TZoSkinButton::SetSkinEngine(TZoSkinEngine* engine) {
    // Registered for the engine's free notice: an engine owned by another component still
    // tells this button when it goes.
    if (engine != engine_) {
        // The old engine must be released before engine_ is overwritten below. Passing the same
        // engine again skips this and only rebuilds the copy.
        if (engine_) engine_->RemoveFreeNotification(this);
        if (engine) engine->FreeNotification(this);
    }
    engine_ = engine;
    TZoSkinSource* source = engine_ ? engine_->Source() : nullptr;
    if (source && !source->Changing && source->GetCount() > 0) {
        copy_.reset();
        if (TZoSkinObject* element = source->GetObjectByName(skinObject_)) {
            copy_.reset(element->CreateCopy(nullptr));
            if (copy_) {
                copy_->SetParentControl(this);
                if (auto* face = dynamic_cast<TZoBitmapObject*>(copy_->FindObjectByName("Face")))
                    SetTransparent(face->Masked || face->MaskedBorder || face->MaskedAngles);
            }
        }
    } else {
        copy_.reset();
    }
    Invalidate();
}

// Looks the name up again as well as checking copy_, so a button whose object has left the source
// goes back to plain painting.
bool TZoSkinButton::UseSkin() const {
    if (ComponentState() & (csDestroying | csLoading)) return false;
    if (!engine_ || !copy_) return false;
    TZoSkinSource* source = engine_->Source();
    return source && !source->Changing && source->GetCount() > 0 &&
           source->GetObjectByName(skinObject_);
}

// The first match wins: a pressed button under the mouse is ssPressed, not ssHot.
int TZoSkinButton::SkinState() const {
    if (!Enabled()) return ssDisabled;
    if (State() == kbsPressed) return ssPressed;
    if (MouseInControl()) return ssHot;
    if (IsFocused() || ActiveDefault()) return ssFocused;
    return ssNormal;
}

void TZoSkinButton::DoLoaded() {
    TZoCustomButton::DoLoaded();
    Invalidate();
}

void TZoSkinButton::Notification(TComponent* AComponent, TOperation Operation) {
    TZoCustomButton::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == engine_) {
        // Cleared first, so that SetSkinEngine sees no change of engine and does not call
        // RemoveFreeNotification on the one being destroyed.
        engine_ = nullptr;
        SetSkinEngine(nullptr);
    }
}

void TZoSkinButton::PaintFace() {
    if (!UseSkin()) return TZoCustomButton::PaintFace();
    TZoSkinObject* face = copy_->FindObjectByName("Face");
    if (!face) face = copy_.get();
    face->SetState(TZoState(SkinState()));
    // Set at every paint, so the face follows a resized button.
    face->SetBoundsRect({0, 0, CurrentWidth(), CurrentHeight()});
    face->Draw(Canvas());
}

void TZoSkinButton::PaintGlyph() {
    if (!UseSkin() || showGlyph_) TZoCustomButton::PaintGlyph();
}

void TZoSkinButton::PaintText() {
    if (!UseSkin() || !showCaption_) return TZoCustomButton::PaintText();
    TCanvas* c = Canvas();
    if (TZoSkinObject* text = copy_->FindObjectByName("Text")) {
        // The state goes in before the font is read, so that the font fetched can be the one for
        // that state.
        text->SetState(TZoState(SkinState()));
        c->SetFont(text->GetFont());
    } else {
        c->SetFont(copy_->GetFont());
    }
    const unsigned F = WordWraps[WordWrap()];
    TRect T = TextBox(F);
    // No embossing: the skin's disabled font stands for it.
    DrawText(c, Caption(), T, F | DT_CENTER);
}

void TZoSkinButton::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_SKINCHANGE:
        // The non-zero test keeps a message without an engine from matching a button that has
        // none.
        if (Message.LParam && Message.LParam == LPARAM(engine_)) SetSkinEngine(engine_);
        break;
    case WM_BEFORECHANGE:
        // Until WM_SKINCHANGE rebuilds the copy, UseSkin is false and the button paints plain.
        if (Message.LParam && Message.LParam == LPARAM(engine_)) copy_.reset();
        break;
    case WM_INVALIDATESKINOBJECT:
        Invalidate();
        break;
    default:
        break;
    }
    TZoCustomButton::Dispatch(Message);
}
