/*
 * Loads pictures from the program's ini folder and gives components names unique within their
 * owner. Both loaders turn a missing file or a std::exception into an emptied target and false.
 */
#include "app/FormSupport.h"

#include "app/Main.h"

AnsiString PictureFile(const AnsiString& name) {
    return ExtractFilePath(ProgramFile()) + "ini\\" + name;
}

bool LoadPicture(TPicture* p, const AnsiString& name) {
    const AnsiString file = PictureFile(name);
    try {
        if (FileExists(file)) {
            p->LoadFromFile(file);
            return true;
        }
    } catch (const std::exception&) {
    }
    // Reached after a failed load as well, so no earlier or half-read picture stays.
    p->Assign(nullptr);
    return false;
}

bool LoadGlyph(TBitmap* b, const AnsiString& name) {
    const AnsiString file = PictureFile(name);
    try {
        if (FileExists(file)) {
            b->LoadFromFile(file);
            b->SetTransparent(true);
            return true;
        }
    } catch (const std::exception&) {
    }
    b->SetSize(0, 0);
    return false;
}

void SetUniqueName(TComponent* c, const AnsiString& name) {
    TComponent* owner = c->Owner();
    AnsiString candidate = name;
    // The suffix is added to the original name, so a third "MainForm" becomes "MainForm_2".
    // Finding c itself is no clash, and without an owner the name is kept.
    for (int n = 1; owner && owner->FindComponent(candidate) && owner->FindComponent(candidate) != c; ++n)
        candidate = name + "_" + IntToStr(n);
    c->SetName(candidate);
}
