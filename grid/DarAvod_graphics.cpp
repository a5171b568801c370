// Cell graphics: measuring a cell's graphic before its text is laid out, placing it beside
// the text and drawing each kind.
#include "grid/DarAvod.h"

struct ZIzeDavudaVeda::TGraphicBitmaps {};

void ZIzeDavudaVeda::TGraphicBitmapsDeleter::operator()(TGraphicBitmaps* p) const { delete p; }

TCellGraphic* ZIzeDavudaVeda::GetGraphicDetails(int ACol, int ARow, int& W, int& H, bool& ShowText,
                                                TCellHAlign& HAlign, TCellVAlign& VAlign) {
    W = H = 0;
    ShowText = true;
    HAlign = haLeft;
    VAlign = vaTop;
    return nullptr;
}

void ZIzeDavudaVeda::DrawCellGraphic(TCanvas*, int, int, TGridDrawState, TCellGraphic*, TRect, int,
                                     int, int, TAlignment, TVAlignment, int) {}
