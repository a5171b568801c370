// The start and the end the skin library's demo programs share.
#pragma once

#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "skin/ZoMenuItems.h"
#include "skin/ZoStartUp.h"

// Starts the forms, the application (titled when Title is given) and the skin library.
inline void StartSkinDemo(const char* Title = nullptr) {
    InitForms();
    Application->Initialize();
    if (Title) Application->SetTitle(Title);
    ZoControlsStartUp();
}

// Runs the application until its main form closes, then stops what StartSkinDemo started.
inline int RunSkinDemo() {
    Application->Run();
    ZoControlsShutDown();
    DoneForms();
    return 0;
}

// A demo that is one form class.
template <class TMainForm>
int RunSkinDemoForm(const char* Title = nullptr) {
    StartSkinDemo(Title);
    Application->CreateForm<TMainForm>();
    return RunSkinDemo();
}

// A menu item of class TItem, owned by Owner, added to Parent; ShortCut as text ("" for none).
template <class TItem = TZoCustomItem>
TItem* AddDemoItem(TComponent* Owner, TZoCustomItem* Parent, const char16_t* Caption, const char* ShortCut = "") {
    auto* i = new TItem(Owner);
    i->SetCaption(Caption);
    if (*ShortCut) i->SetShortCut(TextToShortCut(ShortCut));
    Parent->Add(i);
    return i;
}
