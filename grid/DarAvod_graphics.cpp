// Cell graphics: measuring a cell's graphic before its text is laid out, placing it beside
// the text and drawing each kind, with the check-box and radio looks of every control style.
// Painting reads the cell store only through calls that create nothing.
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>
#include <string>

#include "grid/DarAvod.h"
#include "grid/RorArar.h"
#include "grid/Vekxpvs.h"
#include "platform/controls/ImgList.h"

using TStyle = TControlLook::TControlStyle;

namespace DarAvod {
// The bitmaps drawn at build time (GridBitmaps.cpp, written by zv_makegridbitmaps).
void ForEachGridBitmap(void (*Each)(const char* Name, const unsigned char* Data, unsigned Size));
// And the numbered cursors (pan, anchor, row, column and all select).
void ForEachGridCursor(void (*Each)(int Id, const unsigned char* Data, unsigned Size));

// Draws what a cell holds besides plain text: pictures, check boxes, radio groups, tree nodes,
// progress bars and buttons. GetGraphicDetails measures the graphic first, so that the text can be
// laid out around it; DrawCellGraphic then takes that size and the text's width, gets the place
// from GraphicPlace and draws by CellType. CellIndex, CellAngle, CellBoolean, CellBitmap and
// CellIcon change their meaning with CellType, so measuring and drawing must read them alike. The
// built-in bitmaps are registered once, before the first of them is loaded.
void RegisterGridBitmaps() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Built into the program: read where they are, not copied.
        ForEachGridBitmap([](const char* Name, const unsigned char* Data, unsigned Size) {
            RegisterStaticResource(Name, RT_BITMAP, Data, Size);
        });
        ForEachGridCursor([](int Id, const unsigned char* Data, unsigned Size) {
            // A cursor the program already has under this name is kept, and the built-in one is
            // not registered.
            if (!FindResource(CursorResourceName(Id), "CURSOR"))
                RegisterStaticResource(CursorResourceName(Id), "CURSOR", Data, Size);
        });
    });
}
}  // namespace DarAvod

// ---- The grid's bitmaps ---------------------------------------------------------------------

struct ZIzeDavudaVeda::TGraphicBitmaps {
    // Keyed by resource name. The pointers keep each bitmap at its address while the map grows, so
    // those handed out by GraphicBitmap stay good.
    std::map<std::string, std::unique_ptr<TBitmap>> Items;
};

// Deleting needs the complete type, which is defined just above.
void ZIzeDavudaVeda::TGraphicBitmapsDeleter::operator()(TGraphicBitmaps* p) const { delete p; }

// Loads a bitmap at its first use and keeps it for later paints. The grid owns the result, and
// callers must not delete it.
TBitmap* ZIzeDavudaVeda::GraphicBitmap(const char* Name) {
    if (!graphicBitmaps_) graphicBitmaps_.reset(new TGraphicBitmaps);
    // The index operator adds an empty slot for a new name, which the test below then fills.
    std::unique_ptr<TBitmap>& slot = graphicBitmaps_->Items[Name];
    if (!slot) {
        DarAvod::RegisterGridBitmaps();
        slot = std::make_unique<TBitmap>();
        slot->LoadFromResourceName(HInstance, Name);
    }
    return slot.get();
}

namespace {

// These kinds share the check-box placement in DrawCellGraphic and are drawn by DrawCheck.
bool IsCheckKind(TCellType t) {
    return t == ctCheckBox || t == ctDataCheckBox || t == ctVirtCheckBox || t == ctRowCheckBox;
}

// Bitmap at (X, Y) with the colour of its top-left pixel left out.
void DrawKeyed(TCanvas* Canvas, TBitmap* Bitmap, int X, int Y) {
    // A missing or empty bitmap draws nothing, and pixel (0, 0) is not read from it.
    if (!Bitmap || Bitmap->Empty()) return;
    const int w = Bitmap->Width(), h = Bitmap->Height();
    TransparentBlt(Canvas, X, Y, w, h, Bitmap->Canvas(), 0, 0, w, h, ColorToRGB(Bitmap->Canvas()->Pixels(0, 0)));
}

// A glyph of the user's with the bitmap's own transparent colour (bottom-left pixel unless
// fixed) left out.
void DrawGlyph(TCanvas* Canvas, TBitmap* Bitmap, int X, int Y) {
    if (!Bitmap || Bitmap->Empty()) return;
    const int w = Bitmap->Width(), h = Bitmap->Height();
    TransparentBlt(Canvas, X, Y, w, h, Bitmap->Canvas(), 0, 0, w, h, ColorToRGB(Bitmap->TransparentColor()));
}

// The pen stays at the second point, and callers carry on from there with LineTo.
void Line(TCanvas* Canvas, int X1, int Y1, int X2, int Y2) {
    Canvas->MoveTo(X1, Y1);
    Canvas->LineTo(X2, Y2);
}

// One part of the visual-style library's drawing; only with themes in use, which the
// platform never has.
void DrawThemed(TCanvas* Canvas, const char16_t* Class, int Part, int State, const TRect& R) {
    // The library's functions are pointers that may be null, and without all three nothing is
    // drawn.
    if (!Vekxpvs::OpenThemeData || !Vekxpvs::DrawThemeBackground || !Vekxpvs::CloseThemeData) return;
    Vekxpvs::HTHEME theme = Vekxpvs::OpenThemeData(nullptr, Class);
    Vekxpvs::DrawThemeBackground(theme, Canvas, Part, State, &R, nullptr);
    Vekxpvs::CloseThemeData(theme);
}

// Packs a colour into a pointer field, to be read back with ColorOf. The step through 32 unsigned
// bits keeps a colour with its top bit set from spreading ones into the upper half of a 64-bit
// pointer. The result points at no object and must never be followed.
TObject* ColorValue(TColor C) { return reinterpret_cast<TObject*>(std::uintptr_t(std::uint32_t(C))); }

}  // namespace

// ---- Measuring ------------------------------------------------------------------------------

TCellGraphic* ZIzeDavudaVeda::GetGraphicDetails(int ACol, int ARow, int& W, int& H, bool& ShowText,
                                                TCellHAlign& HAlign, TCellVAlign& VAlign) {
    // The results are set before the lookup, so a cell without a graphic reports no size, shown
    // text and top left alignment.
    W = H = 0;
    ShowText = true;
    HAlign = haLeft;
    VAlign = vaTop;
    TCellGraphic* g = GetCellGraphic(ACol, ARow);
    if (!g) return nullptr;
    HAlign = g->CellHAlign;
    VAlign = g->CellVAlign;
    TCustomImageList* images = ImageList();
    switch (g->CellType) {
        case ctBitmap: case ctIcon:
            // The cast also covers an empty field or an object of another class: the size then
            // stays 0.
            if (auto* pic = dynamic_cast<TGraphic*>(g->CellType == ctBitmap ? g->CellBitmap : g->CellIcon)) {
                W = pic->Width();
                H = pic->Height();
            }
            break;
        case ctImageList:
            if (images) {
                W = images->Width();
                H = images->Height();
            }
            break;
        // The cell's text is the image number here, so it is hidden, but only if there is an image
        // list to show it with.
        case ctDataImage:
            if (images) {
                W = images->Width();
                H = images->Height();
                ShowText = false;
            }
            break;
        // This kind keeps its text beside the box, while the three below show the box alone.
        case ctCheckBox:
            W = H = controlLook_->CheckSize();
            break;
        case ctDataCheckBox: case ctVirtCheckBox: case ctRowCheckBox:
            W = H = controlLook_->CheckSize();
            ShowText = false;
            break;
        // These are drawn over the whole cell rectangle, so they report no size and only hide the
        // text.
        case ctRotated: case ctRadio: case ctProgress: case ctRangeIndicator:
            ShowText = false;
            break;
        case ctImages:
            // CellBoolean lays the images in a row, otherwise in a column: three images of 16 by
            // 16 give 48 by 16 or 16 by 48. DrawCellGraphic steps the same way.
            if (auto* list = dynamic_cast<TIntList*>(g->CellBitmap); list && images) {
                const int n = list->Count();
                W = g->CellBoolean ? n * images->Width() : images->Width();
                H = g->CellBoolean ? images->Height() : n * images->Height();
            }
            break;
        case ctPicture: case ctFilePicture: {
            // CellSize takes a display column, while ACol is a real one. The picture's size can
            // depend on the cell's size and on whether there is text beside it.
            const TSize cell = CellSize(DisplColIndex(ACol), ARow);
            const TPoint p = g->GetPictureSize(cell.cx, cell.cy, !GetCellEx(ACol, ARow).empty());
            W = p.X;
            H = p.Y;
            break;
        }
        case ctButton: case ctBitButton:
            // The width sits in the low 16 bits and the height in the next 16: 0x00140050 is 80
            // wide and 20 high.
            W = g->CellIndex & 0xFFFF;
            H = (g->CellIndex >> 16) & 0xFFFF;
            break;
        case ctProgressPie:
            // The drawing of the pie uses the same 20 pixels, so the two must change together.
            W = H = 20;
            break;
        default:
            break;
    }
    return g;
}

// ---- Placement ------------------------------------------------------------------------------

TRect ZIzeDavudaVeda::GraphicPlace(const TRect& R, int W, int H, int S, TCellHAlign HAlign,
                                   TCellVAlign VAlign, TAlignment HA) {
    TRect P{};
    // Left-aligned text starts at the cell's edge and leaves no room before it, so the graphic
    // takes the left edge itself. Right-aligned text does the same on the other side.
    if (HAlign == haBeforeText && HA == taLeftJustify) HAlign = haLeft;
    if (HAlign == haAfterText && HA == taRightJustify) HAlign = haRight;
    // A graphic too wide to centre starts at the left, so that its beginning stays in sight.
    if (HAlign == haCenter && W >= R.Width()) HAlign = haLeft;
    switch (HAlign) {
        case haCenter: P.Left = R.Left + (R.Width() - W) / 2; break;
        case haBeforeText:
            // Counts back from the right over the text and the graphic: for a cell from 0 to 100
            // with S = 42 and W = 16, Left is 42. If that falls before the cell, the graphic
            // starts one pixel inside it.
            P.Left = R.Right - S - W;
            if (P.Left < R.Left) P.Left = R.Left + 1;
            break;
        // S is the text's width with its gap, so the graphic follows text that starts at the
        // cell's left.
        case haAfterText: P.Left = R.Left + S; break;
        case haRight: P.Left = R.Right - W - 1; break;
        case haFull: P.Left = R.Left; break;
        case haLeft: default: P.Left = R.Left + 1; break;
    }
    // haFull spans the cell whatever W is, and haRight keeps one pixel free at the right; the
    // others are W wide.
    P.Right = HAlign == haRight ? R.Right - 1 : HAlign == haFull ? R.Right : P.Left + W;

    switch (VAlign) {
        case vaBottom:
            P.Bottom = R.Bottom - 1;
            // One pixel stays free below: with R.Bottom at 20 and H = 16 the graphic runs from 3
            // to 19.
            P.Top = R.Bottom - H - 1;
            break;
        case vaCenter:
            // In a cell 20 high a graphic of 13 starts 3 below the top. One as high as the cell or
            // higher starts at the top instead of being cut at both ends.
            P.Top = H < R.Height() ? R.Top + (R.Height() - H) / 2 : R.Top + 1;
            P.Bottom = P.Top + H;
            break;
        case vaUnderText:
            // Unlike vaBottom this sits flush with the cell's bottom edge.
            P.Top = R.Bottom - H;
            P.Bottom = R.Bottom;
            break;
        case vaFull:
            P.Top = R.Top;
            P.Bottom = R.Bottom;
            break;
        case vaTop: case vaAboveText: default:
            P.Top = R.Top + 1;
            P.Bottom = P.Top + H;
            break;
    }
    return P;
}

TPoint ZIzeDavudaVeda::CalcTextPos(TCanvas* Canvas, TRect R, int Angle, TVAlignment VA, TAlignment HA,
                                   const AnsiString& Text) {
    const TSize size = Canvas->TextExtent(Text);
    // DrawCellGraphic insets its clipping rectangle by the same two pixels, so the two must stay
    // equal.
    InflateRect(R, -2, -2);
    // The same placing as printed rotated text, with the vertical terms positive (y down).
    const double a = Angle * std::numbers::pi / 180.0, ca = std::fabs(std::cos(a)), sa = std::fabs(std::sin(a));
    // The four lengths are the text's height and width projected on the axes. At 90 degrees a text
    // 40 wide and 12 high gives 0, 40, 12 and 0. The call moves R, whose Left and Top are then the
    // point to write at.
    PlaceRotatedText(R, HA, VA, int(ca * size.cy), int(sa * size.cx), int(sa * size.cy), int(ca * size.cx), Angle);
    return Point(R.Left, R.Top);
}

// ---- Drawing --------------------------------------------------------------------------------

int ZIzeDavudaVeda::PaintInt(int ACol, int ARow) {
    // A cell typed over with text must not stop every later paint of the grid.
    try {
        return GetInts(ACol, ARow);
    } catch (const EDarAvodError&) {
        // With 0 a data image falls back to the image at CellIndex. Other exceptions still go
        // through.
        return 0;
    }
}

void ZIzeDavudaVeda::DrawCellGraphic(TCanvas* Canvas, int ACol, int ARow, TGridDrawState AState,
                                     TCellGraphic* Graphic, TRect R, int W, int H, int TextWidth,
                                     TAlignment HA, TVAlignment VA, int SelRow) {
    if (!Graphic) return;
    TCellGraphic* g = Graphic;
    // The gap of two pixels is added only when there is text: a width of 40 gives 42, and no text
    // gives 0.
    const int s = TextWidth > 0 ? TextWidth + 2 : 0;
    TCellVAlign valign = g->CellVAlign;
    TRect P;
    if (IsCheckKind(g->CellType)) {
        // A cell whose vertical alignment differs from the grid's takes its box along with the
        // text; otherwise the graphic's own setting holds.
        if (FVAlignment != VA) valign = VA == vtaCenter ? vaCenter : VA == vtaBottom ? vaBottom : vaTop;
        // Only the vertical part of this place is kept, as Left and Right are set again below.
        P = GraphicPlace(R, W, H, s, haLeft, valign, HA);
        // The box goes by the text's alignment, left of a right-aligned or centred text.
        const int own = g->CellType == ctCheckBox ? s : 0;
        // Left-aligned text has the box at the cell's left edge, one pixel in.
        int left = R.Left + 1;
        if (HA == taRightJustify) {
            // For a cell from 0 to 100 with own = 42 and W = 15 the box starts at 42, just before
            // the text. It never starts left of the cell's first inner pixel.
            left = std::max(R.Right - own - W - 1, R.Left + 1);
        } else if (HA == taCenter) {
            // The centred text begins near (100 - 42) / 2 = 29, so a box of 15 starts at 14.
            // Without text the box itself is centred, at 42.
            left = own > 0 ? std::max(R.Left + std::max(0, R.Right - own - R.Left) / 2 - W, R.Left + 1)
                           : R.Left + std::max(0, R.Right - W - R.Left) / 2;
        }
        P.Left = left;
        P.Right = left + W;
    } else {
        P = GraphicPlace(R, W, H, s, g->CellHAlign, valign, HA);
    }

    TCustomImageList* images = ImageList();
    switch (g->CellType) {
        case ctBitmap: {
            auto* bmp = dynamic_cast<TBitmap*>(g->CellBitmap);
            if (!bmp || bmp->Empty()) break;
            if (!g->CellTransparent) {
                Canvas->Draw(P.Left, P.Top, bmp);
                break;
            }
            // The focused cell does not count as selected here, and a row selection colours only
            // the columns past the fixed ones.
            const bool selected =
                (AState.Contains(gdSelected) ||
                 (GetRowSelect(SelRow) && Options().Contains(goRowSelect) && ACol >= FixedCols())) &&
                !AState.Contains(gdFocused);
            // The bitmap is put together off screen on the cell's background colour, so the
            // left-out pixels show that colour and not whatever was on the canvas.
            TBitmap back(W, H);
            back.Canvas()->Brush()->SetColor(selected ? FSelectionColor : Canvas->Brush()->Color());
            back.Canvas()->FillRect(TRect{0, 0, W, H});
            TransparentBlt(back.Canvas(), 0, 0, W, H, bmp->Canvas(), 0, 0, bmp->Width(), bmp->Height(),
                           ColorToRGB(bmp->Canvas()->Pixels(0, 0)));
            Canvas->Draw(P.Left, P.Top, &back);
            break;
        }
        case ctIcon:
            if (auto* icon = dynamic_cast<TGraphic*>(g->CellIcon); icon && !icon->Empty())
                Canvas->Draw(P.Left, P.Top, icon);
            break;
        case ctImageList:
            if (images) images->Draw(Canvas, P.Left, P.Top, g->CellIndex, true);
            break;
        case ctDataImage:
            if (images) {
                const int index = DataImageIndex(ACol, ARow, g);
                // The index comes from the cell's data, so a number outside the list draws
                // nothing.
                if (index >= 0 && index < images->Count()) images->Draw(Canvas, P.Left, P.Top, index, true);
            }
            break;
        case ctCheckBox: case ctDataCheckBox: case ctVirtCheckBox: case ctRowCheckBox: {
            bool canEdit = true;
            GetCellReadOnly(ACol, ARow, canEdit);
            // These two kinds keep their state in CellBoolean; the other two are checked when the
            // cell's text equals the text GetCheckTrue gives.
            const bool checked = (g->CellType == ctCheckBox || g->CellType == ctRowCheckBox)
                                     ? g->CellBoolean
                                     : GetCellEx(ACol, ARow) == GetCheckTrue(ACol, ARow);
            DrawCheck(Canvas, P, checked, canEdit);
            break;
        }
        case ctRotated: {
            const AnsiString text = GetCellEx(ACol, ARow);
            // Must come before R is inset below, because CalcTextPos insets its own copy; the
            // other order would move the text by two more pixels.
            const TPoint at = CalcTextPos(Canvas, R, g->CellAngle, VA, HA, text);
            TFont old;
            // A copy of the font is kept so that the turn does not carry over to the cells drawn
            // next.
            old.Assign(Canvas->Font());
            TFont turned;
            turned.Assign(Canvas->Font());
            // The font counts in tenths of a degree, so 90 degrees becomes 900.
            turned.SetOrientation(g->CellAngle * 10);
            Canvas->SetFont(&turned);
            InflateRect(R, -2, -2);
            // With a clear brush the turned text leaves the background already painted behind it.
            Canvas->Brush()->SetStyle(bsClear);
            Canvas->TextRect(R, at.X, at.Y, text);
            Canvas->SetFont(&old);
            break;
        }
        case ctNode:
            // The node is placed by its row's indent, so it gets the whole cell and not P.
            DrawNodeGlyph(Canvas, ACol, ARow, g, R);
            break;
        case ctRadio:
            DrawRadioGroup(Canvas, ACol, ARow, AState, g, R);
            break;
        case ctImages:
            if (auto* list = dynamic_cast<TIntList*>(g->CellBitmap); list && images) {
                TPoint at{P.Left, P.Top};
                for (int i = 0; i < list->Count(); ++i) {
                    images->Draw(Canvas, at.X, at.Y, list->Items(i), true);
                    if (g->CellBoolean) at.X += images->Width();
                    else at.Y += images->Height();
                }
            }
            break;
        case ctPicture:
            if (auto* pic = dynamic_cast<TPicture*>(g->CellBitmap); pic && pic->Graphic()) {
                // For this kind CellAngle holds the stretch mode. Except with noStretch the
                // picture fills P, whose size came from GetPictureSize.
                if (g->CellAngle != noStretch) Canvas->StretchDraw(P, pic->Graphic());
                else Canvas->Draw(P.Left, P.Top, pic->Graphic());
            }
            break;
        case ctFilePicture:
            if (auto* pic = dynamic_cast<TFilePicture*>(g->CellBitmap)) {
                // The file is read at every paint; one that went missing leaves the cell empty
                // rather than failing every later paint.
                try {
                    pic->DrawPicture(Canvas, P);
                } catch (const Exception&) {
                }
            }
            break;
        case ctProgress:
            DrawProgressBar(Canvas, ACol, ARow, g, R);
            break;
        case ctComment:
            // With the look's comment colour at clNone no mark is drawn, not even for a cell with
            // a colour of its own.
            if (controlLook_->CommentColor() != clNone) {
                // For this kind CellAngle holds the cell's own colour, and clNone means the
                // look's.
                const TColor own = TColor(g->CellAngle);
                Canvas->Pen()->SetColor(own != clNone ? own : controlLook_->CommentColor());
                Canvas->Brush()->SetColor(Canvas->Pen()->Color());
                // A small triangle in the top right corner: for a cell with Right at 100 and Top
                // at 0 its points are (93, 1), (98, 1) and (98, 6).
                Canvas->Polygon({{R.Right - 7, R.Top + 1}, {R.Right - 2, R.Top + 1}, {R.Right - 2, R.Top + 6}});
                // The brush goes back to the grid's colour, so what is drawn next does not take on
                // the mark's.
                Canvas->Brush()->SetColor(Color());
            }
            break;
        case ctButton: case ctBitButton:
            DrawCellButton(Canvas, ACol, ARow, g, P);
            break;
        case ctProgressPie:
            RorArar::DrawProgressPie(Canvas, TRect{P.Left, P.Top, P.Left + 20, P.Top + 20},
                                     TCellGraphic::ColorOf(g->CellBitmap), g->CellAngle, false);
            break;
        case ctRangeIndicator:
            InflateRect(R, -controlLook_->ProgressMarginX(), -controlLook_->ProgressMarginY());
            // The fields are the ones AddRangeIndicator fills: CellIndex is the range, CellBoolean
            // shows the value, and CellBitmap and CellIcon carry the negative and the positive
            // colour.
            RorArar::DrawRangeIndicator(Canvas, R, PaintInt(ACol, ARow), g->CellIndex, g->CellBoolean,
                                        TCellGraphic::ColorOf(g->CellBitmap), TCellGraphic::ColorOf(g->CellIcon));
            break;
        default:
            break;
    }
}

void ZIzeDavudaVeda::DrawCheck(TCanvas* Canvas, const TRect& P, bool Checked, bool Enabled) {
    TControlLook* look = controlLook_.get();
    // Either setting makes a box that cannot be edited look enabled. Only the drawing changes.
    if (look->NoDisabledCheckRadioLook() || look->CheckAlwaysActive()) Enabled = true;
    const int size = look->CheckSize();
    switch (look->ControlStyle()) {
        case TControlLook::csClassic: case TControlLook::csFlat: {
            TRect box;
            // P can be larger than the box, as with vaFull: in a cell 21 high a box of 13 starts 4
            // below the top.
            box.Left = P.Left + (P.Width() - size) / 2;
            box.Top = P.Top + (P.Height() - size) / 2;
            box.Right = box.Left + size;
            box.Bottom = box.Top + size;
            unsigned state = DFCS_BUTTONCHECK;
            if (Checked) state |= DFCS_CHECKED;
            if (look->ControlStyle() == TControlLook::csFlat) state |= DFCS_FLAT;
            if (!Enabled) state |= DFCS_INACTIVE;
            DrawFrameControl(Canvas, box, DFC_BUTTON, state);
            break;
        }
        case TControlLook::csWinXP:
            // The first two names are the enabled box, checked and unchecked, and the last two the
            // disabled one.
            DrawKeyed(Canvas, GraphicBitmap(Enabled ? (Checked ? "ZEGCHK05" : "ZEGCHK06")
                                                    : (Checked ? "ZEGCHK07" : "ZEGCHK08")),
                      P.Left, P.Top);
            break;
        case TControlLook::csDOZ:
            DrawKeyed(Canvas, GraphicBitmap(Enabled ? (Checked ? "ZEGCHK01" : "ZEGCHK02")
                                                    : (Checked ? "ZEGCHK03" : "ZEGCHK04")),
                      P.Left, P.Top);
            break;
        case TControlLook::csBorland: {
            Canvas->Pen()->SetColor(clBtnFace);
            Canvas->Brush()->SetColor(Enabled ? clBtnFace : clBtnShadow);
            Canvas->Rectangle(P);
            Canvas->Pen()->SetColor(clBtnHighlight);
            // The edge is one run of the pen: up the left side and along the top in the light
            // colour, then down the right and back along the bottom in the shadow. Each LineTo
            // starts where the last one ended, so the order matters.
            Line(Canvas, P.Left, P.Bottom - 1, P.Left, P.Top);
            Canvas->LineTo(P.Right - 1, P.Top);
            Canvas->Pen()->SetColor(clBtnShadow);
            Canvas->LineTo(P.Right - 1, P.Bottom - 1);
            Canvas->LineTo(P.Left, P.Bottom - 1);
            if (Checked) {
                Canvas->Pen()->SetColor(Enabled ? look->Color() : TColor(0x808080));
                // The tick's short and long strokes are each drawn twice, one pixel apart, to make
                // them thicker.
                Line(Canvas, P.Left + 2, P.Top + size / 2, P.Left + 2, P.Bottom - 2);
                Line(Canvas, P.Left + 3, P.Top - 1 + size / 2, P.Left + 3, P.Bottom - 3);
                Line(Canvas, P.Left + 2, P.Bottom - 2, P.Right - 2, P.Top + 2);
                Line(Canvas, P.Left + 3, P.Bottom - 2, P.Right - 1, P.Top + 2);
            }
            break;
        }
        case TControlLook::csGlyph:
            DrawGlyph(Canvas, Checked ? look->CheckedGlyph() : look->UnCheckedGlyph(), P.Left, P.Top);
            break;
        case TControlLook::csTheme:
            // Without themes this style draws no box at all.
            if (themesInUse_)
                DrawThemed(Canvas, u"button", 3, Checked ? (Enabled ? 5 : 8) : (Enabled ? 1 : 4),
                           TRect{P.Left, P.Top, P.Left + size, P.Top + size});
            break;
    }
}

// Draws the options from first to last, each as a button with its text, side by side when
// CellBoolean is set and otherwise one below the other.
void ZIzeDavudaVeda::DrawRadioGroup(TCanvas* Canvas, int ACol, int ARow, TGridDrawState AState,
                                    TCellGraphic* Graphic, const TRect& R) {
    TStrings* options = GetRadioStrings(ACol, ARow);
    // No list counts as an empty one, and then nothing is drawn.
    const int count = options ? options->Count() : 0;
    if (count < 1) return;
    TControlLook* look = controlLook_.get();
    bool enabled = true;
    GetCellReadOnly(ACol, ARow, enabled);
    // As in DrawCheck, these settings change only the look and not whether the cell can be edited.
    if (look->NoDisabledCheckRadioLook() || look->RadioAlwaysActive()) enabled = true;
    const TStyle style = look->ControlStyle();
    const bool sized = style == TControlLook::csClassic || style == TControlLook::csFlat;
    const bool bitmapLook = style == TControlLook::csWinXP || style == TControlLook::csDOZ ||
                            style == TControlLook::csGlyph;
    // RadioSize applies only to the styles drawn by DrawFrameControl; the others have buttons of
    // 16 pixels.
    const int S = sized ? look->RadioSize() : 16;
    // Decides which option is on when CellIndex is -1: the one whose text equals the cell's.
    // Options with the same text would then all be on.
    const AnsiString cellText = GetCellEx(ACol, ARow);
    SetBkMode(Canvas, TRANSPARENT);
    // The two letters reach above and below the line, so the height suits ordinary text. It must
    // also hold a button of 16 in the styles of that size.
    int lineHeight = Canvas->TextHeight("gh");
    if (!sized) lineHeight = std::max(lineHeight, 16);
    int textSoFar = 0;

    for (int i = 1; i <= count; ++i) {
        if (AState.Contains(gdSelected) && FShowSelection) Canvas->Font()->SetColor(FSelectionTextColor);
        const AnsiString text = options->Get(i - 1);
        // An index past the options turns none of them on.
        const bool on = i == Graphic->CellIndex + 1 || (Graphic->CellIndex == -1 && text == cellText);

        int x, y;
        if (Graphic->CellBoolean) {
            // Both forms start two pixels in and move on by the buttons and texts already drawn.
            // With a first text 30 wide, the second button of 16 is at 18 + 30 = 48, right where
            // that text ends.
            x = (sized ? R.Left + 2 + (i - 1) * S : R.Left + 16 * i - 14) + textSoFar;
            y = R.Top + (R.Height() - S) / 2;
            if (bitmapLook) Canvas->TextOut(x + 16, y + 1, text);
            else Canvas->TextOut(x + S, y - 2, text);
            textSoFar += Canvas->TextWidth(text);
        } else {
            // Counted from i = 1, so the first option is at the top of the cell. Options that do
            // not fit run on below it.
            const int lineTop = R.Top + (i - 1) * lineHeight;
            y = lineTop + 2;
            if (!text.empty()) {
                x = R.Left + 2;
                if (sized) Canvas->TextOut(R.Left + S + 6, lineTop, text);
                else if (style == TControlLook::csBorland || style == TControlLook::csTheme)
                    Canvas->TextOut(R.Left + 20, lineTop, text);
                else Canvas->TextOut(R.Left + 18, y + 1, text);
            } else {
                // An option without text has its button centred in the cell.
                x = R.Left + (R.Width() - S) / 2;
            }
        }

        switch (style) {
            case TControlLook::csClassic: case TControlLook::csFlat: {
                // The flat button is drawn two pixels larger, though the text still goes by S.
                const int side = style == TControlLook::csFlat ? S + 2 : S;
                TRect box{x, y, x + side, y + side};
                unsigned state = DFCS_BUTTONRADIO;
                if (style == TControlLook::csFlat) state |= DFCS_FLAT;
                if (!enabled) state |= DFCS_INACTIVE;
                if (on) state |= DFCS_CHECKED;
                DrawFrameControl(Canvas, box, DFC_BUTTON, state);
                break;
            }
            case TControlLook::csBorland: {
                // The brush is put back after the diamond, so the next option's text meets the
                // colour it was set up with.
                const TColor brush = Canvas->Brush()->Color();
                Canvas->Brush()->SetColor(clBtnFace);
                Canvas->Pen()->SetColor(clBtnFace);
                Canvas->Polygon({{x + 2, y + 8}, {x + 8, y + 2}, {x + 14, y + 8}, {x + 8, y + 14}});
                // The two colours change places when the option is on, which turns the raised
                // diamond into a sunken one.
                Canvas->Pen()->SetColor(on ? TColor(0x808080) : clWhite);
                // One run of the pen from the bottom corner over the left one to the top, and then
                // in the second colour over the right one back to the bottom.
                Line(Canvas, x + 8, y + 14, x + 2, y + 8);
                Canvas->LineTo(x + 8, y + 2);
                Canvas->Pen()->SetColor(on ? clWhite : TColor(0x808080));
                Canvas->LineTo(x + 14, y + 8);
                Canvas->LineTo(x + 8, y + 14);
                if (on) {
                    Canvas->Pen()->SetColor(look->Color());
                    Canvas->Brush()->SetColor(look->Color());
                    // A smaller diamond in the look's colour marks the option that is on.
                    Canvas->Polygon({{x + 6, y + 8}, {x + 8, y + 6}, {x + 10, y + 8}, {x + 8, y + 10}});
                }
                Canvas->Brush()->SetColor(brush);
                break;
            }
            case TControlLook::csTheme:
                if (themesInUse_)
                    DrawThemed(Canvas, u"button", 2, on ? (enabled ? 5 : 8) : (enabled ? 1 : 4),
                               TRect{x, y, x + 16, y + 16});
                break;
            case TControlLook::csWinXP:
                DrawKeyed(Canvas, GraphicBitmap(enabled ? (on ? "ZEGRAD05" : "ZEGRAD06")
                                                        : (on ? "ZEGRAD07" : "ZEGRAD08")), x, y);
                break;
            case TControlLook::csDOZ:
                DrawKeyed(Canvas, GraphicBitmap(enabled ? (on ? "ZEGRAD01" : "ZEGRAD02")
                                                        : (on ? "ZEGRAD03" : "ZEGRAD04")), x, y);
                break;
            case TControlLook::csGlyph:
                DrawGlyph(Canvas, on ? look->RadioOnGlyph() : look->RadioOffGlyph(), x, y);
                break;
        }
    }
}

// Places the node by its row's indent, draws the tree lines first and then the glyph over them.
// The leaf, XP and user glyphs return early; the other types end in the small box at the bottom.
void ZIzeDavudaVeda::DrawNodeGlyph(TCanvas* Canvas, int ACol, int ARow, TCellGraphic* Graphic, TRect R) {
    TCellNode* node = cellNode_.get();
    const bool contracted = Graphic->CellBoolean;
    const int indent = NodeIndent(ARow);
    // The glyph stands in the last indent step before the row's text: with a step of 12 and a row
    // indent of 24, Left is 12 and the tree line runs at 12 + 6 + 2 = 20.
    R.Left = indent - node->NodeIndent();
    const int x = R.Left + node->NodeIndent() / 2 + 2;
    if (node->ShowTree() && ARow >= FixedRows()) {
        Canvas->Pen()->SetColor(node->TreeColor());
        Canvas->Pen()->SetWidth(1);
        // The last row has no next one, and 0 stops the line below it.
        const int next = ARow + 1 < RowCount() ? NodeIndent(ARow + 1) : 0;
        // The line runs down if the next row is indented too, but not from a contracted node whose
        // next row is less deep.
        if (next > 0 && !(contracted && next < indent)) Line(Canvas, x, R.Top + 6, x, R.Bottom);
        // The short line up joins this row to a previous one of the same depth or deeper.
        if (ARow > 0 && NodeIndent(ARow - 1) >= indent) Line(Canvas, x, R.Top, x, R.Top + 6);
    }
    const TGridLook lk = look_;
    // The looks listed here move the glyph one pixel to the right inside the fixed columns, unless
    // the grid is flat.
    if (ACol < FixedCols() && !FFlat && (lk == glSoft || lk == glDOZ || lk == glXP || lk == glListView))
        ++R.Left;
    if (node->NodeType() == cn3D) {
        Canvas->Brush()->SetColor(node->Color());
        Canvas->Rectangle(R);
        TRect frame = R;
        Frame3D(Canvas, frame, clWhite, TColor(0x808080), 1);
    }
    switch (node->NodeType()) {
        case cnLeaf:
            OffsetRect(R, 0, 2);
            RorArar::DrawBitmapTransp(Canvas, GraphicBitmap(contracted ? "ZEGLEAFCLOSE" : "ZEGLEAFOPEN"),
                                      Canvas->Brush()->Color(), R);
            return;
        case cnXP:
            OffsetRect(R, 4, 6);
            Canvas->Draw(R.Left, R.Top, GraphicBitmap(contracted ? "XPNODEC" : "XPNODEO"));
            return;
        case cnGlyph:
            // Both user bitmaps must be there. If either is empty the node falls back to the drawn
            // box, so its two states always match in style.
            if (!node->ExpandGlyph()->Empty() && !node->ContractGlyph()->Empty()) {
                RorArar::DrawBitmapTransp(Canvas, contracted ? node->ContractGlyph() : node->ExpandGlyph(),
                                          Canvas->Brush()->Color(), R);
                return;
            }
            break;
        default:
            break;
    }
    TRect box;
    box.Left = R.Left + 4;
    box.Right = R.Left + 12;
    // The box is 8 pixels high and centred: a row 20 high puts it 6 below the top. In a row lower
    // than 8 it starts at the top.
    box.Top = R.Top + std::max(0, R.Height() - 8) / 2;
    box.Bottom = box.Top + 8;
    Canvas->Brush()->SetColor(node->Color());
    if (node->NodeType() == cnFlat) {
        Canvas->Pen()->SetColor(node->NodeColor());
        Canvas->Rectangle(box.Left - 1, box.Top - 1, box.Right + 1, box.Bottom + 1);
        Line(Canvas, box.Left + 1, box.Top + 3, box.Left + 6, box.Top + 3);
        // The line above is the minus of an open node; this upright one makes it a plus when the
        // node is contracted.
        if (contracted) Line(Canvas, box.Left + 3, box.Top + 1, box.Left + 3, box.Top + 6);
    } else {
        // Here the edge shows the state: raised when contracted, sunken when open.
        DrawEdge(Canvas, box, contracted ? EDGE_RAISED : EDGE_SUNKEN, BF_RECT | BF_SOFT);
    }
}

// Serves the screen and the printer. PrintPX is the factor from screen pixels to print units, and
// 0 or less means the screen.
void ZIzeDavudaVeda::DrawProgressBar(TCanvas* Canvas, int ACol, int ARow, TCellGraphic* Graphic, TRect R,
                                     double PrintPX) {
    TControlLook* look = controlLook_.get();
    const int value = PaintInt(ACol, ARow);
    const TStyle style = look->ControlStyle();
    const bool printing = PrintPX > 0;
    // The themed bar is for the screen only and never shows the colours set on the cell.
    if (!printing && (style == TControlLook::csWinXP || style == TControlLook::csTheme) && themesInUse_ &&
        look->ProgressXP()) {
        InflateRect(R, -look->ProgressMarginX(), -look->ProgressMarginY());
        DrawThemed(Canvas, u"Progress", 1, 0, R);
        InflateRect(R, -2, -2);
        // The width is the value's share in percent: 40 in a bar 200 wide gives 80.
        R.Right = R.Left + int(std::lround(double(value) * R.Width() / 100));
        DrawThemed(Canvas, u"Progress", 3, 1, R);
        return;
    }
    // On the screen a length passes unchanged; with PrintPX at 4 a margin of 3 becomes 12.
    const auto scaled = [&](int px) { return printing ? int(Round(px * PrintPX)) : px; };
    // The vertical inset has the opposite sign in print, so it must not be merged with the
    // horizontal one.
    InflateRect(R, -scaled(2), printing ? scaled(2) : -2);
    const TColor color = TCellGraphic::ColorOf(Graphic->CellBitmap);
    const TColor back = TCellGraphic::ColorOf(Graphic->CellIcon);
    // With CellBoolean set, these two fields hold the text's colours over the bar and over its
    // background.
    TColor text = TColor(Graphic->CellIndex), backText = TColor(Graphic->CellAngle);
    if (!Graphic->CellBoolean) {
        // A bar given two colours writes its text in their opposites.
        text = TColor(ColorToRGB(color) ^ 0xFFFFFF);
        backText = TColor(ColorToRGB(back) ^ 0xFFFFFF);
    }
    RorArar::DrawProgressLin(Canvas, R, color, text, back, backText, value, scaled(look->ProgressMarginX()),
                             scaled(look->ProgressMarginY()), Graphic->CellErrFrom, Graphic->CellErrLen,
                             Graphic->CellText, look->ProgressBorderColor(), printing);
}

// The cell's number counts from CellIndex: a cell holding 2 with CellIndex 5 shows image 7.
int ZIzeDavudaVeda::DataImageIndex(int ACol, int ARow, const TCellGraphic* Graphic) {
    // Added in 64 bits, so a huge number in the cell cannot overflow. A sum outside the int range
    // becomes -1, which DrawCellGraphic does not draw.
    const long long index = (long long)PaintInt(ACol, ARow) + Graphic->CellIndex;
    return index >= 0 && index <= INT_MAX ? int(index) : -1;
}

void ZIzeDavudaVeda::DrawCellButton(TCanvas* Canvas, int ACol, int ARow, TCellGraphic* Graphic, TRect P) {
    // Where the button was drawn, for ButtonRect's click test.
    const TRect cell = CellRect(DisplColIndex(ACol), ARow);
    // Left goes into the low 16 bits and top into the next 16: an offset of 4 and 2 is stored as 4
    // + 2 * 65536 = 131076. A double holds every such value exactly. ButtonRect has to unpack it
    // the same way.
    Graphic->CellValue = double(unsigned(P.Left - cell.Left) & 0xFFFF) +
                         double(unsigned(P.Top - cell.Top) & 0xFFFF) * 65536.0;
    const COLORREF oldBack = SetBkColor(Canvas, ColorToRGB(clBtnFace));
    bool enabled = true;
    // When disabled buttons are not to look so, the cell is not even asked and the button is drawn
    // enabled.
    if (!controlLook_->NoDisabledButtonLook()) GetCellReadOnly(ACol, ARow, enabled);
    const bool pressed = Graphic->CellBoolean;
    if (themesInUse_) {
        if (Vekxpvs::IsThemeActive && Vekxpvs::IsThemeActive()) {
            DrawThemed(Canvas, u"button", 1, !enabled ? 4 : pressed ? 3 : 1, P);
            // P shrinks to the button's face, so the glyph and the caption below stay off its
            // border.
            InflateRect(P, pressed ? -3 : -2, pressed ? -3 : -2);
        }
    } else {
        unsigned state = DFCS_BUTTONPUSH;
        if (controlLook_->FlatButton()) state |= DFCS_FLAT;
        if (pressed) state |= DFCS_PUSHED;
        DrawFrameControl(Canvas, P, DFC_BUTTON, state);
        InflateRect(P, pressed ? -3 : -2, pressed ? -3 : -2);
    }
    if (Graphic->CellType == ctBitButton) {
        if (auto* glyph = dynamic_cast<TBitmap*>(Graphic->CellBitmap); glyph && !glyph->Empty()) {
            RorArar::DrawBitmapTransp(Canvas, glyph, clBtnFace, P);
            // The caption is centred in what the glyph leaves free, two pixels after it.
            P.Left += glyph->Width() + 2;
        }
    }
    SetBkMode(Canvas, TRANSPARENT);
    DrawText(Canvas, Graphic->CellText, -1, &P, DT_END_ELLIPSIS | DT_VCENTER | DT_CENTER);
    // The canvas is shared with the other cells, so its old background colour is put back.
    SetBkColor(Canvas, oldBack);
}

// ---- Range indicators ------------------------------------------------------------------------

void ZIzeDavudaVeda::AddRangeIndicator(int ACol, int ARow, int Range, TColor NegColor, TColor PosColor,
                                       bool ShowValue) {
    // A graphic the cell already has may be reused, so each field the indicator reads is set again
    // below.
    TCellGraphic* g = CreateCellGraphic(ACol, ARow);
    g->CellType = ctRangeIndicator;
    g->CellHAlign = haLeft;
    g->CellVAlign = vaTop;
    g->CellIndex = Range;
    // The colours travel in the two object fields, which for this kind must be read with ColorOf
    // only.
    g->CellBitmap = ColorValue(NegColor);
    g->CellIcon = ColorValue(PosColor);
    g->CellBoolean = ShowValue;
    // Repainting comes last, once the graphic is complete.
    RepaintStoreCell(ACol, ARow);
}
