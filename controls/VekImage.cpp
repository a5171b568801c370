/*
 * Draws a picture when there is one; loading from a resource shares the stream loader.
 */
#include "controls/VekImage.h"

void TVekImage::Assign(TPersistent* Source) {
    // A null source that AssignData turns down still signals a change.
    if (!AssignData(Source) && !Source) Changed();
}

void TVekImage::Draw(TCanvas* canvas, const TRect& r) {
    if (!Empty()) Render(canvas, r);
}

void TVekImage::LoadFromResourceName(HINSTANCE, const AnsiString& ResName) {
    TResourceStream stream(ResName, RT_RCDATA);
    LoadFromStream(&stream);
}
