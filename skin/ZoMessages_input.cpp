// The input box: a prompt, a one-line edit and OK and Cancel on a decorated dialog.
#include <algorithm>

#include "platform/graphics/Gdi.h"
#include "skin/ZoButtons.h"
#include "skin/ZoEdit.h"
#include "skin/ZoLabel.h"
#include "skin/ZoMessages.h"

// Called by ZoInputQuery through the component, so a derived class can supply its own edit.
TZoCustomEdit* TZoCustomMessage::CreateEdit(TComponent* AOwner) { return new TZoCustomEdit(AOwner); }

bool TZoCustomMessage::InputQuery(const WideString& ACaption, const WideString& APrompt, WideString& Value) {
    return ZoInputQuery(this, ACaption, APrompt, Value);
}

WideString TZoCustomMessage::InputBox(const WideString& ACaption, const WideString& APrompt,
                                      const WideString& ADefault) {
    return ZoInputBox(this, ACaption, APrompt, ADefault);
}

bool ZoInputQuery(TZoCustomMessage* AMessage, const WideString& ACaption, const WideString& APrompt,
                  WideString& Value) {
    TZoCustomMessage* m = ZoMessageComponent(AMessage);
    std::unique_ptr<TZoMessageForm> dialog(new TZoMessageForm(Application, m));
    TBitmap measure(1, 1);
    // The scale comes from the dialog's own font, whereas a message box takes it from the
    // component's button font.
    measure.Canvas()->SetFont(dialog->Font());
    const TDialogUnits u = MeasureDialogUnits(measure.Canvas());
    dialog->Decorator()->SetCaption(ACaption);
    // The 30 and 20 are the fixed insets, 15 pixels at each side and 10 at top and bottom, that
    // the positions below allow for. With cx = 6 and cy = 13 the client area is 300 by 122.
    dialog->SetClientWidth(u.H(180) + 30);
    dialog->SetClientHeight(u.V(63) + 20);
    dialog->SetPosition(m->Position());

    TZoCustomLabel* prompt = m->CreateLabel(dialog.get());
    prompt->SetName("Prompt");
    prompt->SetTransparent(true);
    prompt->SetParent(dialog.get());
    prompt->Font()->Assign(m->MessageFont());
    prompt->SetAutoSize(true);
    prompt->SetLeft(u.H(8) + 15);
    prompt->SetTop(u.V(8) + 10);
    prompt->SetCaption(APrompt);

    TZoCustomEdit* edit = m->CreateEdit(dialog.get());
    edit->SetAnchors({akLeft, akTop, akRight});
    edit->SetName("Edit");
    edit->SetParent(dialog.get());
    edit->SetLeft(prompt->Left());
    edit->SetMaxLength(255);
    edit->SetText(Value);
    edit->Font()->Assign(m->MessageFont());
    edit->SetTop(u.V(19) + 10);
    // With cx = 6 the edit runs from 27 to 273 in a width of 300, so both sides keep 27 pixels.
    edit->SetWidth(u.H(164));
    // After SetText, so that what the user types replaces the whole old value.
    edit->SelectAll();

    const int top = u.V(41) + 10, width = u.H(50), height = u.V(14);
    // Builds either button with the shared top and size. The glyph is removed after SetKind,
    // because the kind brings it.
    auto button = [&](const char* name, TBitBtnKind kind, const char16_t* caption, int left) {
        TZoCustomButton* b = m->CreateButton(dialog.get());
        b->SetName(name);
        b->SetParent(dialog.get());
        b->SetKind(kind);
        b->SetCaption(caption);
        if (!m->ShowButtonGlyph()) b->SetGlyph(nullptr);
        b->Font()->Assign(m->ButtonFont());
        b->SetTransparent(true);
        b->SetBounds(left, top, width, height);
        return b;
    };
    // With cx = 6 OK covers 72 to 147 and Cancel starts at 168.
    button("OK", bkOK, u"OK", u.H(38) + 15)->SetDefault(true);
    // The cancel button stands 15 pixels further right than its dialog units say.
    TZoCustomButton* cancel = button("Cancel", bkCancel, u"Cancel", u.H(92) + 30);
    cancel->SetDefault(false);
    cancel->Cancel = true;

    if (Application) Application->ProcessMessages();
    dialog->Decorator()->Update();
    // Gives the edit the focus, so that typing reaches it as soon as the dialog opens.
    dialog->SetActiveControl(edit);
    if (dialog->ShowModal() != mrOk) return false;
    // The edit belongs to the dialog, which is freed only on return, so its text can still be read
    // here.
    Value = edit->WideText();
    return true;
}

bool ZoInputQuery(const WideString& ACaption, const WideString& APrompt, WideString& Value) {
    return ZoInputQuery(nullptr, ACaption, APrompt, Value);
}

WideString ZoInputBox(TZoCustomMessage* AMessage, const WideString& ACaption, const WideString& APrompt,
                      const WideString& ADefault) {
    WideString value = ADefault;
    // The result needs no check: value is still the copy of ADefault unless OK was pressed.
    ZoInputQuery(AMessage, ACaption, APrompt, value);
    return value;
}

WideString ZoInputBox(const WideString& ACaption, const WideString& APrompt, const WideString& ADefault) {
    return ZoInputBox(nullptr, ACaption, APrompt, ADefault);
}
