// The start and the end the skin library's demo programs share.
#pragma once

#include "platform/controls/Forms.h"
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
