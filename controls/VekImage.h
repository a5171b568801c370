#pragma once
// The plain picture graphic: a picture file's bytes, decoded whole (a GIF shows as stored)
// and drawn into the rectangle given. The panels' background pictures are of this kind.
#include "controls/PictureGraphic.h"

class TVekImage : public TPictureGraphic {
public:
    AnsiString ClassName() const override { return "TVekImage"; }
    void Assign(TPersistent* Source) override;
    void Draw(TCanvas* canvas, const TRect& r) override;
    TGraphic* CreateNew() const override { return new TVekImage(); }
    // Raises EResNotFound when the resource does not exist.
    void LoadFromResourceName(HINSTANCE Instance, const AnsiString& ResName);

protected:
    bool HasFrames() const override { return false; }
};
